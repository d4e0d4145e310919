#include "panel_catalogue/root_page.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/validation.hpp"
#include "panels/code_list_editors.hpp"
#include "panel_catalogue/duplicate_check.hpp"
#include "panels/root_updates.hpp"
#include "shell/encryption.hpp"

namespace plant {

namespace {

const combo_entry_t root_code_sizes[] = {{L"1", 1}, {L"2", 2}, {L"3", 3}, {L"4", 4},        {L"5", 5},
                                         {L"6", 6}, {L"7", 7}, {L"Disabled", 8}, {nullptr, 0}};
const combo_entry_t root_parallel_calls[] = {{L"Sequential", 0}, {L"Parallel", 1}, {nullptr, 0}};
const combo_entry_t root_remote_commands[] = {{L"Cmd_Disabled", 0}, {L"Cmd_Enabled", 1}, {nullptr, 0}};
const combo_entry_t root_sectors[] = {{L"0", 0},   {L"1", 1},   {L"2", 2},   {L"3", 3},   {L"4", 4},   {L"5", 5},
                                      {L"6", 6},   {L"7", 7},   {L"8", 8},   {L"9", 9},   {L"10", 10}, {L"11", 11},
                                      {L"12", 12}, {L"13", 13}, {L"14", 14}, {L"15", 15}, {nullptr, 0}};

void root_page_enable(gui::object_t* widget, bool enabled)
{
    if (auto* visible = gui::query<gui::aspect_visible_t>(widget))
        visible->enable(enabled);
}

void root_page_show(gui::object_t* widget)
{
    if (auto* visible = gui::query<gui::aspect_visible_t>(widget))
        visible->show(true);
}

bool root_page_checked(gui::checkbox_t* box) { return box && box->is_checked(); }

void root_page_check(gui::checkbox_t* box, bool checked)
{
    if (box)
        box->set_checked(checked);
}

// Empties the combo, then lists the table with `value` selected.
void root_page_fill(gui::combo_t* combo, const combo_entry_t* table, int value)
{
    if (!combo)
        return;
    combo->clear();
    gui::combo_handler_t(table).fill(combo, value);
}

int root_page_value(gui::combo_t* combo, const combo_entry_t* table)
{
    return gui::combo_handler_t(table).get_value(combo);
}

// The box's state after a click; a box just checked is confirmed with the message.
bool root_page_confirm(gui::checkbox_t* box, const wchar_t* message)
{
    const bool on = root_page_checked(box);
    if (on)
        msg_box_t(mb_ok_e) << translate(message);
    return on;
}

// A list that follows a box: enabled with one entry selected while the box is checked,
// disabled with the other entry selected while it is not.
void root_page_follow(gui::combo_t* combo, bool on, int on_entry, int off_entry)
{
    if (!combo)
        return;
    root_page_enable(combo, on);
    combo->select(on ? on_entry : off_entry);
}

bool is_server_plant(const doc::document_t& document)
{
    const std::wstring title = document.get_system_title();
    return title == translate(L"Zefra Multi server") || title == translate(L"Plate IP serverless");
}

} // namespace

root_page_rows_t classify_root_page(const doc::document_t& document)
{
    root_page_rows_t rows;
    if (doc::is_device_type_allowed(document, L"block_plim")) {
        rows.prefix_rows = true;
    } else if (doc::is_device_type_allowed(document, L"gsm_user") || doc::is_device_type_allowed(document, L"wr300")) {
        return rows;
    } else {
        rows.prefix_rows = doc::is_device_type_allowed(document, L"block_ossel");
    }
    rows.settings = true;
    rows.server = is_server_plant(document);
    return rows;
}

node_root_properties_t::node_root_properties_t() = default;

node_root_properties_t::~node_root_properties_t()
{
    // The clear key lives in the box only while the page does.
    if (key_edit_.widget)
        key_edit_->set_text(std::wstring());
}

void node_root_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    no_prefix_rows_ = false;
    parent_factory_ = &container.factory();
    created_label_.caption = document.get_created_version();
    saved_label_.caption = document.get_saved_version();
    container << translate(L"Created by:") << created_label_ << gui::newline;
    container << translate(L"Last Update by:") << saved_label_ << gui::newline;

    const root_page_rows_t rows = classify_root_page(document);
    if (!rows.settings)
        return;
    prefixes_button_.caption = translate(L"Edit");
    call_strings_button_.caption = translate(L"Edit");
    if (rows.prefix_rows) {
        container << translate(L"Shortcode size") << code_size_combo_ << gui::newline;
        container << translate(L"Code prefixes") << gui::push_context << gui::size(78, 28) << prefixes_button_
                  << gui::pop_context << gui::newline;
    }
    letters_box_.caption = translate(L"Allow letters in callcode");
    privacy_box_.caption = translate(L"Enable privacy mode");
    container << gui::push_context << gui::size(192, 26) << translate(L"Alphanumeric Strings:") << gui::size(78, 28)
              << call_strings_button_ << gui::pop_context << gui::newline;
    container << gui::push_context << gui::width(288) << letters_box_ << gui::newline << privacy_box_
              << gui::pop_context << gui::newline;
    if (rows.server) {
        transfer_box_.caption = translate(L"Enable transfert call mode");
        remote_configurations_box_.caption = translate(L"Enable App remote commands configuration");
        container << gui::push_context << gui::width(288) << transfer_box_ << gui::pop_context << gui::newline;
        container << gui::push_context << gui::size(192, 26) << translate(L"Transfert call mode")
                  << parallel_calls_combo_ << gui::pop_context << gui::newline;
        container << gui::push_context << gui::size(288, 26) << remote_configurations_box_ << gui::pop_context
                  << gui::newline;
        container << gui::push_context << gui::size(192, 26) << translate(L"App remote commands")
                  << remote_commands_combo_ << gui::pop_context << gui::newline;
        transfer_box_->set_callback([this] { on_transfert_toggled(); });
        remote_configurations_box_->set_callback([this] { on_app_remote_toggled(); });
    }

    mifare_heading_.caption = translate(L"Protected MIFARE support for KLDRFID ");
    protected_mifare_box_.caption = translate(L"Accept only protected MIFARE");
    key_label_.caption = translate(L"KEY-A");
    // The key is a secret: a masked edit (made after its caption, which names it).
    if (!key_label_.widget)
        key_label_.widget = container.factory().make_label(key_label_.caption);
    if (!key_edit_.widget)
        key_edit_.widget = container.factory().make_edit(true);
    sector_label_.caption = translate(L"Sector");
    container << gui::push_context << gui::size(288, 26) << mifare_heading_ << gui::newline << protected_mifare_box_
              << gui::newline << gui::size(192, 26) << key_label_ << key_edit_ << gui::newline << sector_label_
              << sector_combo_ << gui::pop_context << gui::newline;

    protected_mifare_box_->set_callback([this] { on_protected_mifare_toggled(); });
    if (prefixes_button_.widget)
        prefixes_button_->set_callback([this] { edit_code_prefixes(); });
    call_strings_button_->set_callback([this] { edit_alpha_strings(); });
    letters_box_->set_callback([this] { on_letters_toggled(); });
    privacy_box_->set_callback([this] { on_privacy_toggled(); });
}

void node_root_properties_t::show(node_root_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    const root_page_rows_t rows = classify_root_page(document);
    if (!rows.settings)
        return;
    no_prefix_rows_ = !rows.prefix_rows;
    root_page_fill(code_size_combo_.widget, root_code_sizes, node.size_);
    root_page_fill(parallel_calls_combo_.widget, root_parallel_calls, node.enable_parallel_calls_ ? 1 : 0);
    // Without per-device configurations the remote commands are on.
    const bool remote_commands = !node.enable_app_remote_cmd_configurations_ || node.enable_remote_commands_;
    root_page_fill(remote_commands_combo_.widget, root_remote_commands, remote_commands ? 1 : 0);
    if (!no_prefix_rows_)
        prefixes_target_ = &node.prefixes_;
    call_strings_target_ = &node.call_strings_;
    root_page_check(letters_box_.widget, node.alnum_codes_);
    root_page_check(privacy_box_.widget, node.enable_privacy_mode_);
    root_page_check(protected_mifare_box_.widget, node.enable_encrypted_mifare_);
    if (key_edit_.widget)
        key_edit_->set_text(node.keya_.empty() ? std::wstring() : vfs::decrypt_text(node.keya_));
    root_page_fill(sector_combo_.widget, root_sectors, node.sector_);
    enable_mifare_rows(node.enable_encrypted_mifare_);
    if (rows.server) {
        root_page_check(transfer_box_.widget, node.enable_transfert_call_mode_);
        root_page_enable(parallel_calls_combo_.widget, node.enable_transfert_call_mode_);
        root_page_check(remote_configurations_box_.widget, node.enable_app_remote_cmd_configurations_);
        root_page_enable(remote_commands_combo_.widget, node.enable_app_remote_cmd_configurations_);
    }
}

void node_root_properties_t::apply(node_root_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    const root_page_rows_t rows = classify_root_page(document);
    if (!rows.settings)
        return;
    no_prefix_rows_ = !rows.prefix_rows;
    // A list without a selection throws here, before anything below has run.
    copy.size_ = root_page_value(code_size_combo_.widget, root_code_sizes);
    copy.enable_parallel_calls_ = root_page_value(parallel_calls_combo_.widget, root_parallel_calls) != 0;
    copy.enable_remote_commands_ = root_page_value(remote_commands_combo_.widget, root_remote_commands) != 0;
    copy.sector_ = root_page_value(sector_combo_.widget, root_sectors);
    if (!no_prefix_rows_ && prefixes_target_ == &prefixes_copy_)
        copy.prefixes_ = prefixes_copy_;
    if (call_strings_target_ == &call_strings_copy_)
        copy.call_strings_ = call_strings_copy_;
    copy.alnum_codes_ = root_page_checked(letters_box_.widget);
    copy.enable_privacy_mode_ = root_page_checked(privacy_box_.widget);
    copy.enable_encrypted_mifare_ = root_page_checked(protected_mifare_box_.widget);
    apply_key(copy, document, vertex);
    enable_mifare_rows(copy.enable_encrypted_mifare_);
    if (rows.server) {
        copy.enable_transfert_call_mode_ = root_page_checked(transfer_box_.widget);
        root_page_enable(parallel_calls_combo_.widget, copy.enable_transfert_call_mode_);
        copy.enable_app_remote_cmd_configurations_ = root_page_checked(remote_configurations_box_.widget);
        root_page_enable(remote_commands_combo_.widget, copy.enable_app_remote_cmd_configurations_);
    } else {
        copy.enable_transfert_call_mode_ = false;
        copy.enable_parallel_calls_ = false;
        copy.enable_app_remote_cmd_configurations_ = false;
        copy.enable_remote_commands_ = false;
    }

    // The nodes below the root follow, in this apply's transaction.
    const vertex_handle_t root = find_root_node(document.plant_);
    if (!root)
        return;
    // Without the code-size row there is no size to hand down (short codes stay as they are).
    if (rows.prefix_rows)
        update_shortcode_sizes(document, tree_categories(), root, static_cast<std::uint32_t>(copy.size_));
    if (rows.server) {
        update_transfer_call_modes(document, tree_categories(), root, copy.enable_transfert_call_mode_);
        update_remote_command_configs(document, tree_categories(), root, copy.enable_app_remote_cmd_configurations_,
                                      copy.enable_remote_commands_);
    }
}

void node_root_properties_t::apply_key(node_root_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    const std::wstring text = gui::widget_text(key_edit_.widget);
    const root_text_validator_t check = make_root_key_validator(document.plant_, vertex);
    std::wstring error = check(text);
    // A duplicate is reported without the key, which is never shown in clear.
    if (!error.empty() && check.chars_(text).empty())
        error = translate(L"Duplicate value:");
    if (!error.empty()) {
        doc::details::report_refused_value(key_label_.widget ? key_label_->get_text() : translate(L"KEY-A"), error);
        return;
    }
    copy.keya_ = text.empty() ? std::wstring() : vfs::encrypt_text(text);
}

void node_root_properties_t::enable_mifare_rows(bool enabled)
{
    root_page_show(mifare_heading_.widget);
    root_page_show(key_label_.widget);
    root_page_show(sector_label_.widget);
    root_page_enable(key_label_.widget, enabled);
    root_page_enable(key_edit_.widget, enabled);
    root_page_enable(sector_label_.widget, enabled);
    root_page_enable(sector_combo_.widget, enabled);
}

// ---- handlers ---------------------------------------------------------------------------------

void node_root_properties_t::edit_code_prefixes()
{
    const text_pair_list_t empty;
    dialog_code_prefixes_t editor(parent_factory_, prefixes_target_ ? *prefixes_target_ : empty);
    if (editor.show_modal() != 1)
        return;
    editor.read_grid(prefixes_copy_);
    prefixes_target_ = &prefixes_copy_;
}

void node_root_properties_t::edit_alpha_strings()
{
    const text_pair_list_t empty;
    dialog_code_alpha_strings_t editor(parent_factory_, call_strings_target_ ? *call_strings_target_ : empty);
    if (editor.show_modal() != 1)
        return;
    editor.read_grid(call_strings_copy_);
    call_strings_target_ = &call_strings_copy_;
}

void node_root_properties_t::on_letters_toggled() {}

void node_root_properties_t::on_privacy_toggled()
{
    root_page_confirm(privacy_box_.widget, L"Privacy mode enabled!!");
}

void node_root_properties_t::on_transfert_toggled()
{
    const bool on = root_page_confirm(transfer_box_.widget, L"Tranfert call mode enabled");
    root_page_follow(parallel_calls_combo_.widget, on, 1, 0);
}

void node_root_properties_t::on_app_remote_toggled()
{
    const bool on = root_page_confirm(remote_configurations_box_.widget, L"App remote commands configuration enabled");
    root_page_follow(remote_commands_combo_.widget, on, 0, 1);
}

void node_root_properties_t::on_protected_mifare_toggled()
{
    enable_mifare_rows(root_page_confirm(protected_mifare_box_.widget, L"Only protected MIFARE accepted"));
}

// ---- installation ----------------------------------------------------------------------------------

void install_root_page() { register_pages<node_root_t>(); }

} // namespace plant
