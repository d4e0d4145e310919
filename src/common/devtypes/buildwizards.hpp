#pragma once
// Build wizards: the dialogs that ask for a new node's details before the node is built.
//
//   dialog_wizard_t                    modal dialog with "Cancel" and "Ok"; commit() may
//                                      refuse the input ("Invalid value")
//   dialog_description_base_t          asks a description (the new node's name)
//   dialog_description_t<KEY>          ... of one registered type, one device per run
//   dialog_description_value_base_t    ... and how many devices to build (1 to N)
//   dialog_description_value_t<KEY,N>  the description wizard of one registered type; the
//                                      last description carries over to the next run
//   dialog_description_chained_t<G,P>  a group (or selector) of type G from a description
//                                      of its own, then page P's devices under it
//   dialog_plate_wizard_t<KEY,N>       ... that also wires a new entrance panel into
//                                      the plant after it is linked
//
// The handler that starts a wizard (doc::dragndrop_handler_t) calls set_name/set_text2,
// then run, then build once. Every build rolls the document's open transaction back when
// it fails, so a refused or failed creation leaves nothing behind.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "base/hook.hpp"
#include "base/assert.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "gui/container.hpp"
#include "core/view.hpp"
#include "core/wizard_proposals.hpp"
#include "gui/dialog.hpp"

namespace plant {
class vertex_data_t;
} // namespace plant

namespace gui {

// Appends a full-width horizontal line as a row of its own.
void add_separator_line(container_t& container);

// The proposal for the description after `text`: a leading display name of a registered
// device type (the longest one that matches) is kept as it is; the last decimal digit
// after it ends a run of digits, reaching back into that name, whose value is incremented
// as decimal text and written back without leading zeros ("Door 9" -> "Door 10",
// "Door 007" -> "Door 8", never wrapped), or " 1" is appended when there is none.
std::wstring increment_description(const std::wstring& text);
// The record's name becomes increment_description of it; its identifier is emptied.
void increment_description(doc::node_init_t& init);

// The creation record of one wizard page type (Page): made from `first` on the first call,
// later calls ignore their argument. It carries the last description from one run to the
// next, and goes back to `first` when a plant is made or opened.
template <class Page>
doc::node_init_t& persistent_creation_record(doc::node_init_t first)
{
    static doc::node_init_t record = std::move(first);
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

// Services of later layers the wizards call; an empty function does nothing.
struct wizard_services_t {
    // Gives a GSM telephone user its position (decimal text); false when the data is not
    // such a user.
    lz::hook_t<bool(plant::vertex_data_t& data, const std::wstring& order)> set_phone_user_order;
    // Attaches the new node, through its pads of the listed categories, to the nearest
    // ancestor of `start` that accepts one of them (the entrance-panel layer's rule).
    lz::hook_t<void(doc::document_t& document, void* start, void* vertex, const plant::category_mask_t& categories)>
        connect_to_ancestor;
};

wizard_services_t& wizard_services();

// ---- dialog_wizard_t ---------------------------------------------------------------------

class dialog_wizard_t : public dialog_base_t, public doc::build_wizard_t {
public:
    // A new top-level modal dialog, without a parent window.
    dialog_wizard_t();
    ~dialog_wizard_t() override;

    // The title is the document's system title; true when the dialog closed with a
    // result other than 0.
    bool run(doc::document_t& document) override;
    std::wstring get_name() const override { return name_text_; }
    std::wstring get_text2() const override { return text2_; }
    void set_name(std::wstring text) override { name_text_ = std::move(text); }
    void set_text2(std::wstring text) override { text2_ = std::move(text); }

    using doc::build_wizard_t::build;
    // The page's controls, a separator line, then "Cancel" and, flush right, "Ok".
    void build(widget_factory_t& factory) override;

    // The page's own controls. Here: none.
    virtual void create_controls(widget_factory_t& factory);
    // Takes the controls' values; throws to refuse them. Here: nothing.
    virtual void commit();
    virtual std::wstring get_title() const { return title_; }

    // The "Ok" handler: commit, then end with 1; a refused commit shows "Invalid value"
    // and keeps the dialog open.
    void on_ok();

protected:
    std::wstring title_;
    std::wstring name_text_;
    std::wstring text2_;
    button_slot_t cancel_;
    button_slot_t ok_;
};

// ---- description wizards ---------------------------------------------------------------------

class dialog_description_base_t : public dialog_wizard_t {
public:
    explicit dialog_description_base_t(doc::device_type_info_t* type);

    // "Description:" and the description edit, filled with the init's name.
    void create_controls(widget_factory_t& factory) override;
    // The record the wizard creates nodes with.
    virtual doc::node_init_t& node_init() = 0;
    // The record's name becomes increment_description of it; its identifier is emptied.
    virtual void advance_description();
    // The description edit's text becomes the init's name.
    virtual void store_description();

    using dialog_wizard_t::build;
    // Builds one device: c = accepts(parent) (0 stops), store_description, create through
    // the handler's type with node_init (null stops), before_link, link through c,
    // after_link, the type's update strategy flags the vertex, increment_description.
    void build(doc::document_t& document, void* parent, doc::build_source_t& handler) override;

    doc::device_type_info_t* device_type() const { return device_type_; }
    edit_slot_t& description_edit() { return description_edit_; }

protected:
    // The description edit's text (the record's name while the edit does not exist).
    std::wstring description_text();

    edit_slot_t description_edit_;
    doc::device_type_info_t* device_type_;
};

class dialog_description_value_base_t : public dialog_description_base_t {
public:
    dialog_description_value_base_t(doc::device_type_info_t* type, int max_count);

    // The description row, then "How many?" and the count combo (1 to N, the first
    // selected, enabled only when N is 2 or more).
    void create_controls(widget_factory_t& factory) override;
    // Nothing: the count build stores the description once itself.
    void store_description() override;

    using dialog_description_base_t::build;
    // build_devices.
    void build(doc::document_t& document, void* parent, doc::build_source_t& handler) override;
    // Stores the description, then builds min(capacity, chosen count) devices when that
    // is at most N; otherwise shows "Invalid value entered." and builds nothing.
    void build_devices(doc::document_t& document, void* parent, doc::build_source_t& handler);

    // The count the user chose: the selected entry's number; without a selection the
    // decimal number the typed text starts with ("2 panels" is 2), where 0 and a text that
    // does not start with a digit count as the largest 32-bit value.
    std::uint32_t chosen_count();
    int max_count() const { return max_count_; }
    combo_slot_t& count() { return count_; }

protected:
    // The group rows of a chained page: the group type's display name with the group edit
    // (showing the group record's name), then the member type's display name on its own row.
    void add_group_rows(const doc::device_type_info_t& group_type, edit_slot_t& group_edit,
                        const doc::node_init_t& group);
    // The chained build: c = accepts(parent) (0 stops); the group record takes the group
    // edit's text; the handler's type creates the group (null stops), linked through c; a
    // fresh wizard of the group type runs its after_link on it; the group record advances;
    // then build_devices under the group with the document's handler of the page's type
    // (none: no members); finally the group is flagged through its type's strategy.
    void build_chained(doc::document_t& document, void* parent, doc::build_source_t& handler,
                       doc::node_init_t& group, edit_slot_t& group_edit);

    combo_slot_t count_;
    int max_count_;
};

// Numbers a new GSM telephone user under the parent (before_link of the description
// wizards): its position is one more than the children on the parent's category-23 pads,
// or, when there are none, on its category-71 pads.
void number_phone_user(doc::document_t& document, void* parent, void* vertex);

// Wires a new entrance panel (after_link of the panel wizards): through the parent's
// category-32 pad (when the panel may hang on category 32), its category-33 pad (a full pad
// is left alone), then
// connect_to_ancestor with {16, 21, 24, 39}.
void wire_new_plate(doc::document_t& document, void* parent, void* vertex);

// The device type registered under the key; a document error naming the key when none is.
doc::device_type_info_t* registered_type(const wchar_t* key);

// The creation record of the page class Page, seeded on first use with the type's display
// name.
template <class Page>
doc::node_init_t& record_of(const doc::device_type_info_t* type)
{
    doc::node_init_t first;
    if (type)
        first.name = type->get_display_name();
    return persistent_creation_record<Page>(std::move(first));
}

// The plain description page: one device of the dropped type per run, named with the
// description; the record is the page class's own.
template <const wchar_t* KEY>
class dialog_description_t : public dialog_description_base_t {
public:
    dialog_description_t() : dialog_description_base_t(registered_type(KEY)) {}

    doc::node_init_t& node_init() override { return record_of<dialog_description_t>(device_type_); }
};

template <const wchar_t* KEY, int N>
class dialog_description_value_t : public dialog_description_value_base_t {
public:
    dialog_description_value_t() : dialog_description_value_base_t(registered_type(KEY), N) {}

    // One record per instance for the whole process: the last description typed is the
    // starting text of the next run.
    doc::node_init_t& node_init() override { return record_of<dialog_description_value_t>(device_type_); }

    void before_link(doc::document_t& document, void* parent, void* vertex) override
    {
        number_phone_user(document, parent, vertex);
    }
};

template <class T>
struct is_description_value_page : std::false_type {};
template <const wchar_t* KEY, int N>
struct is_description_value_page<dialog_description_value_t<KEY, N>> : std::true_type {};

// The owner of the member record of chained pages over a Next that is not itself a
// dialog_description_value_t: one record per Next, shared by those chained pages.
template <class Next>
struct chained_members_t;

// A group (or selector) of type GROUP_KEY from a description of its own, then up to the
// chosen number of Next's devices under the new group. The page's device type and N are
// Next's; so are its before_link and after_link, which run for each member.
template <const wchar_t* GROUP_KEY, class Next>
class dialog_description_chained_t : public Next {
    static_assert(std::is_base_of_v<dialog_description_value_base_t, Next>);

public:
    dialog_description_chained_t() = default;

    // The group rows, then Next's rows (member description, "How many?").
    void create_controls(widget_factory_t& factory) override
    {
        this->add_group_rows(*registered_type(GROUP_KEY), group_edit_, group_node_init());
        Next::create_controls(factory);
    }

    // The member record: Next's own when Next is a value page, else one shared by the
    // chained pages over Next.
    doc::node_init_t& node_init() override
    {
        if constexpr (is_description_value_page<Next>::value)
            return Next::node_init();
        else
            return record_of<chained_members_t<Next>>(this->device_type_);
    }

    // The group record of this page class, seeded with the group type's display name.
    virtual doc::node_init_t& group_node_init()
    {
        return record_of<dialog_description_chained_t>(registered_type(GROUP_KEY));
    }

    using Next::build;
    void build(doc::document_t& document, void* parent, doc::build_source_t& handler) override
    {
        this->build_chained(document, parent, handler, group_node_init(), group_edit_);
    }

    edit_slot_t& group_edit() { return group_edit_; }

private:
    edit_slot_t group_edit_;
};

template <const wchar_t* KEY, int N>
class dialog_plate_wizard_t : public dialog_description_value_t<KEY, N> {
public:
    void after_link(doc::document_t& document, void* parent, void* vertex) override
    {
        wire_new_plate(document, parent, vertex);
    }
};

} // namespace gui

namespace doc {

// A document's record of a device type it offers (doc_typeinfo_handler_t): the type's drop
// handler, owned by the record.
class dragndrop_record_t : public typeinfo_record_t {
public:
    explicit dragndrop_record_t(std::unique_ptr<build_source_t> handler);
    ~dragndrop_record_t() override;
    build_source_t* handler() const { return handler_.get(); }

private:
    std::unique_ptr<build_source_t> handler_;
};

// The drop handler the document registered for the type key, or null.
build_source_t* find_registered_handler(const document_t& document, const std::wstring& key);

} // namespace doc
