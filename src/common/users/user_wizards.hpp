#pragma once
// The wizards that create users: units (each optionally with a receiver under it), groups
// of units, and the GSM panel's group of units; with the numeric edit of their pages, the
// numbering of call codes and the receiver types a unit page offers.
//
//   dialog_user_wizard_t        N units of a unit type under the drop target, numbered
//                               descriptions, call codes, receiver names and SIP suffixes
//   dialog_users_wizard_t       1 to 128 groups, each holding N units (the unit page)
//   dialog_gsm_users_wizard_t   one GSM group with its units
//
// Each wizard kind keeps the values of its last run in a process-wide record, so the
// next run proposes the description, call code, receiver name and SIP suffix that follow
// the last units made. A build runs inside the caller's action (one undo step); when it
// fails, the whole action is rolled back, so a refused run leaves nothing behind.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/build_wizard_fwd.hpp"
#include "users/sip_suffix.hpp"
#include "devtypes/buildwizards.hpp"
#include "gui/aspects.hpp"
#include "gui/container.hpp"

namespace plant {


} // namespace plant

namespace gui {

// ---- numbering and lookups ---------------------------------------------------------------

// The value after a numbered text. With keep_zeros, a text of decimal digits only that
// begins with '0' keeps its length where it can ("007" -> "008", "099" -> "100",
// "0999" -> "1000"); every other text follows increment_description ("12" -> "13",
// "A9" -> "A10", "01A2" -> "01A3", "0A" -> "1A", "Flat" -> "Flat 1"). Digits are counted
// as text: a long run never wraps around.
std::wstring increment_value_text(const std::wstring& text, bool keep_zeros);

// The display name of the type registered under the key; empty when none is.
std::wstring device_type_display_name(const std::wstring& key);

// The receiver types a unit page offers for a unit type, in display order, with the
// position chosen last (in the list as a document filters it), remembered for the
// process.
struct receiver_table_t {
    int position = 0;
    std::vector<const wchar_t*> keys;
};
// "user_marlo": the 29 receiver types; "user-ip": the 8 IP receiver types; any other key:
// an empty table.
receiver_table_t& receiver_types_for(const std::wstring& unit_key);

// The prefix of the SIP user name of an IP receiver type ("007001", "004012", "007000");
// empty for "receiver-ip", for no type and for the others.
std::wstring sip_prefix_for(const std::wstring& receiver_key);

// The process-wide creation records: units (name, call code in extra1, receiver name in
// extra2, SIP suffix in extra3), groups of units, GSM groups. The first caller's name
// starts the unit and group records; later arguments are ignored.
doc::node_init_t& user_node_init(const std::wstring& first_name);
doc::node_init_t& users_node_init(const std::wstring& first_name);
doc::node_init_t& gsm_users_node_init();

// ---- edit_value_t ------------------------------------------------------------------------

// A numeric edit around a single-line edit of a widget factory, which it owns; the text,
// selection, position and visibility aspects go to that edit. It keeps no number: every
// read parses the edit's text.
template <class T>
class edit_value_t;

template <>
class edit_value_t<int> : public edit_t {
public:
    explicit edit_value_t(edit_t* inner);
    ~edit_value_t() override;

    // The whole text as a signed decimal int; throws doc::conversion_error_t otherwise.
    int get_value();
    // get_value, or `fallback` when the text is not a number.
    int get_value_or(int fallback);
    void set_value(int value);

    edit_t& inner() { return *inner_; }

    void detach_native() override;
    std::wstring get_text() override;
    void set_text(const std::wstring& text) override;
    void set_focus() override;
    std::pair<int, int> get_selection() override;
    void set_selection(const std::pair<int, int>& range) override;
    bool is_visible() override;
    void show(bool visible) override;
    bool is_enabled() override;
    void enable(bool enabled) override;
    void set_tooltip(const std::wstring& text) override;
    void set_callback(callback_t function) override;
    void fire() override;
    geo::rect_t<int> get_rect() override;
    void set_rect(const geo::rect_t<int>& rect) override;
    geo::point_t<int> get_best_size(int width) override;

private:
    edit_t* inner_;
};

// ---- the unit wizard ------------------------------------------------------------------------

class dialog_user_wizard_t : public dialog_wizard_t {
public:
    // unit_key: the type of the units (a receiver table is chosen by it).
    explicit dialog_user_wizard_t(const wchar_t* unit_key);
    ~dialog_user_wizard_t() override;

    // The unit page: heading, "Description", "How many Unit?", "Call code:" and, outside
    // the GSM plant when the unit type has receivers, "Receiver type:", "Receiver name:"
    // and (IP receivers) the SIP user name.
    void create_controls(widget_factory_t& factory) override;

    // Keeps the document for the page (the receiver types it offers), then runs the dialog.
    bool run(doc::document_t& document) override;

    using dialog_wizard_t::build;
    // Builds the units under the target (see the file comment); a refused call code
    // throws the check's message before anything is made.
    void build(doc::document_t& document, void* target, doc::build_source_t& rule) override;

    virtual std::wstring get_unit_key() const { return unit_key_; }
    // The unit record.
    virtual doc::node_init_t& node_init();
    // The description edit's text becomes the record's name.
    virtual void store_description();
    void* get_last_parent() const { return last_parent_; }
    void set_last_parent(void* vertex) { last_parent_ = vertex; }
    std::wstring get_server_key() const { return server_key_; }
    void set_server_key(std::wstring key) { server_key_ = std::move(key); }
    std::wstring get_block_key() const { return block_key_; }
    void set_block_key(std::wstring key) { block_key_ = std::move(key); }

    // "How many Unit?" as a number; 1 when it is not one.
    int get_number_or_one();
    // The receiver rows follow the chosen receiver type.
    void on_receiver_type_changed();
    // Enables or disables the unit rows together ("Add units" of the group pages).
    void enable_unit_rows(bool enabled);

    edit_slot_t& description_edit() { return description_edit_; }
    edit_slot_t& call_code_edit() { return call_code_edit_; }
    combo_slot_t& receiver_type_combo() { return receiver_type_combo_; }
    edit_slot_t& receiver_name_edit() { return receiver_name_edit_; }
    edit_slot_t& sip_prefix_edit() { return sip_prefix_edit_; }
    edit_slot_t& sip_suffix_edit() { return sip_suffix_edit_; }
    edit_value_t<int>* unit_count_edit() const { return unit_count_edit_; }

protected:
    // The units of one build under the target, through the rule's category `link`.
    // check_codes: the call codes handed out are checked against the plant first.
    void build_units(doc::document_t& document, void* target, doc::build_source_t& rule, int link,
                     bool check_codes);
    // The call codes the next build_units with that first-build state would hand out,
    // `count` of them; none without a call code.
    std::vector<std::wstring> planned_call_codes(doc::document_t& document, bool first_build, int count);
    // Refuses the run ("Duplicate value: <code>") when a unit of the plant has one of the codes.
    static void check_call_codes(doc::document_t& document, const std::vector<std::wstring>& codes);
    // Whether the page was made for a GSM plant (no receiver rows).
    bool is_gsm_title(const std::wstring& title) const;
    // The first receiver key of the unit type's table, empty in a GSM plant.
    std::wstring first_receiver_key(const std::wstring& title) const;
    // A new group hangs on its own pad of category 39 when it has one (colour 0, no
    // update strategy).
    static void attach_to_own_user_visible_pad(doc::document_t& document, void* group);

    edit_slot_t description_edit_;
    combo_slot_t receiver_type_combo_;
    edit_value_t<int>* unit_count_edit_ = nullptr;
    const wchar_t* unit_key_;
    edit_slot_t call_code_edit_;
    edit_slot_t receiver_name_edit_;
    label_slot_t sip_label_;
    edit_slot_t sip_prefix_edit_;
    edit_slot_t sip_suffix_edit_;
    void* last_parent_ = nullptr;
    doc::document_t* document_ = nullptr;
    std::wstring block_key_ = L"block-ip";
    std::wstring server_key_ = L"server_sip";

private:
    // The record as the build will use it (the page's texts taken in as the rules say).
    doc::node_init_t planned_record(doc::document_t& document, bool first_build);
    // The receiver types offered by the combo, parallel to its entries ("None" first: null).
    std::vector<doc::device_type_info_t*> offered_receivers_;
};

// ---- the several-units wizard ---------------------------------------------------------------

class dialog_users_wizard_t : public dialog_user_wizard_t {
public:
    dialog_users_wizard_t(const wchar_t* group_key, const wchar_t* unit_key);
    ~dialog_users_wizard_t() override;

    // Heading, "Description", "How many?" (1 to 128), "Add units", then the unit page.
    void create_controls(widget_factory_t& factory) override;
    // The group record.
    doc::node_init_t& node_init() override;
    // The group description edit's text becomes the group record's name.
    void store_description() override;

    using dialog_user_wizard_t::build;
    // Builds the groups (each with its units when "Add units" is checked).
    void build(doc::document_t& document, void* target, doc::build_source_t& rule) override;
    // A new group hangs on its own pad of category 39 when it has one.
    void after_link(doc::document_t& document, void* parent, void* vertex) override;

    std::wstring get_group_key() const { return group_key_; }
    void* get_last_group_parent() const { return last_group_parent_; }
    void set_last_group_parent(void* vertex) { last_group_parent_ = vertex; }
    // The chosen position of "How many?" plus 1; without a selection the typed number,
    // -1 for 0 or a text that is not a number.
    int get_count();

    checkbox_slot_t& add_units_check() { return add_units_check_; }
    edit_slot_t& group_description_edit() { return group_description_edit_; }
    combo_slot_t& group_count_combo() { return group_count_combo_; }

protected:
    // The groups of one build (with their units) under the target.
    void build_groups(doc::document_t& document, void* target, doc::build_source_t& rule);
    // The unit record (the groups' units use it).
    doc::node_init_t& unit_node_init() { return dialog_user_wizard_t::node_init(); }
    // The group section's rows (heading, description, count, "Add units", line).
    void create_group_rows(widget_factory_t& factory);

    checkbox_slot_t add_units_check_;
    edit_slot_t group_description_edit_;
    const wchar_t* group_key_;
    combo_slot_t group_count_combo_;
    void* last_group_parent_ = nullptr;
};

// ---- the GSM-users wizard ---------------------------------------------------------------------

class dialog_gsm_users_wizard_t : public dialog_user_wizard_t {
public:
    dialog_gsm_users_wizard_t();
    ~dialog_gsm_users_wizard_t() override;

    // "<group type>:" with the group description, "Add units", then the unit page.
    void create_controls(widget_factory_t& factory) override;

    using dialog_user_wizard_t::build;
    // One GSM group, with its units when "Add units" is checked.
    void build(doc::document_t& document, void* target, doc::build_source_t& rule) override;
    void after_link(doc::document_t& document, void* parent, void* vertex) override;

    std::wstring get_group_key() const { return group_key_; }
    checkbox_slot_t& add_units_check() { return add_units_check_; }
    edit_slot_t& group_description_edit() { return group_description_edit_; }

protected:
    checkbox_slot_t add_units_check_;
    edit_slot_t group_description_edit_;
    const wchar_t* group_key_;
};

// The document's drop handler for the type key: the one its palette registered; for a
// document without a palette, one the registered type makes for it when the document
// offers the type; null otherwise.
std::shared_ptr<doc::build_source_t> document_rule_for(doc::document_t& document, const std::wstring& key);

// The wizard of "user_marlo", "gsm_user", "users" and "gsm_users"; null for other keys.
doc::build_wizard_t* make_user_wizard(const std::wstring& key);

} // namespace gui
