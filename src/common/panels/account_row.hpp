#pragma once
// The "SIP Username" row of the pages of IP devices: the SIP user name split into its fixed
// part (the first six characters, shown in a disabled edit) and the editable rest, which
// the user types as exactly five digits.
//
// A page part derives from properties_account_aspect_t, streams the row with
// add_account_row and calls show and apply with the node whose SIP user name it edits (a
// class with format_address() and set_account(text)). The check that the new name is not
// taken is the deriving page's (account_duplicate_check).
#include <string>

#include "core/nodes.hpp"
#include "gui/container.hpp"
#include "panels/ip_validation.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

class plant_t;
using vertex_handle_t = void*;

// The length of the fixed part of a SIP user name and of the part typed after it.
inline constexpr std::size_t sip_fixed_part_length = 6;
inline constexpr std::size_t sip_suffix_length = 5;

// Whether the text is exactly five decimal digits.
bool is_sip_suffix(const std::wstring& suffix);
// Whether the vertex is joined to a pad of the IP block category (its SIP account is the
// block's business, not its page's).
bool is_on_ip_block(const plant_t& plant, vertex_handle_t vertex);

class properties_account_aspect_t {
public:
    virtual ~properties_account_aspect_t() = default;

    // The label "SIP Username", then on one line the fixed-part edit (disabled) and the
    // edit of the rest.
    void add_account_row(gui::container_t& container);
    // Shows or hides the label and both edits together.
    void show_rows(bool visible);
    // The row is shown for every device type but "sip_gw_ext".
    static bool is_account_shown(const node_named_t& node);

    // The name's first six characters into the fixed-part edit; the rest, when there is
    // any, into the other edit (a name of six characters or fewer leaves it as it is).
    void show_account(const std::wstring& name, bool visible);
    // Reads the row into `name` (the copy's current SIP user name). Nothing when the panel
    // hangs on an IP block. The typed rest must be five digits, or the apply ends with a
    // document error; the fixed part followed by it is then checked with `taken` (a refusal
    // is reported naming the row, and the name stays). True when the name changed.
    bool apply_account(const plant_t& plant, vertex_handle_t vertex, std::wstring& name,
                       const doc::text_check_t& taken) const;

    template <class Node>
    void show(Node& node, doc::document_t&, vertex_handle_t)
    {
        show_account(node.format_address(), is_account_shown(node));
    }
    template <class Node>
    void apply(Node& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::edit_slot_t suffix_edit_;
    gui::label_slot_t account_label_;
    gui::edit_slot_t prefix_edit_;

protected:
    // The check of a new SIP user name against the other devices; none here.
    virtual doc::text_check_t account_duplicate_check(const doc::document_t& document, vertex_handle_t vertex) const;
};

} // namespace plant

#include "core/document.hpp"

namespace plant {

template <class Node>
void properties_account_aspect_t::apply(Node& copy, doc::document_t& document, vertex_handle_t vertex)
{
    std::wstring name = copy.format_address();
    if (apply_account(document.plant_, vertex, name, account_duplicate_check(document, vertex)))
        copy.set_account(name);
}

} // namespace plant
