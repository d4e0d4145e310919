#pragma once
// The "SIP Username" row of the pages of IP devices: the SIP user name split into its fixed
// part (the first six characters, shown in a disabled edit) and the editable rest, which
// the user types as exactly five digits.
//
// A page part derives from properties_account_aspect_t, streams the row with
// add_account_row and calls show and apply with the node whose SIP user name it edits (a
// class with format_address() and set_account(text) or exchange_account(text)). The check
// that the new name is not taken is the deriving page's (account_duplicate_check). A page
// that sets keep_unchanged_row_ leaves the name alone, unchecked, while the typed part
// still holds what show put there (a hidden row, or a name that does not end in five
// digits, then never stops its apply).
#include <string>

#include "core/nodes.hpp"
#include "gui/container.hpp"
#include "panel_catalogue/panel_ip_validation.hpp"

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
    void set_row_visible(bool visible) { show_rows(visible); }
    // The row is shown for every device type but "sip_gw_ext".
    static bool is_account_shown(const node_named_t& node);

    // The name's first six characters into the fixed-part edit; the rest, when there is
    // any, into the other edit (a name of six characters or fewer leaves it as it is).
    void show_account(const std::wstring& name, bool visible);
    // Reads the row into `name` (the copy's current SIP user name). Nothing when the panel
    // hangs on an IP block, nor (keep_unchanged_row_) while the typed part is as shown. The typed rest must be five digits, or the apply ends with a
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
    // Whether an unchanged typed part stores and checks nothing (the IP devices' pages).
    bool keep_unchanged_row_ = false;
    // The typed part as show_account left it.
    std::wstring shown_suffix_;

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
    if (!apply_account(document.plant_, vertex, name, account_duplicate_check(document, vertex)))
        return;
    if constexpr (requires { copy.exchange_account(name); })
        copy.exchange_account(name);
    else
        copy.set_account(name);
}

} // namespace plant
