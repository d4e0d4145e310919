// The pages of the IP users: the SIP receiver, the PABX SIP user, the alias of a generic SIP
// device, the Marlo SIP user, the porter and the porters group (declared in ip_dialogs.hpp).
//
// Each page part adds its rows after those of its base parts and, where the class has a SIP
// account, the "SIP Username" row. Show loads the node into the rows and decides which rows the
// node's device type has; apply reads them into the dialog's copy of the node, checking each
// value on the way (a refused value is reported and the copy keeps its own). The receiver an
// alias stands for is linked through the document's undoable commands of the running action.
#include <memory>
#include <string>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "gui/aspects.hpp"
#include "ip/ip_dialogs.hpp"
#include "ip/ip_validation.hpp"
#include "panel_catalogue/panel_ip_validation.hpp"
#include "panels/link_selector.hpp"

namespace plant {

namespace {

constexpr wchar_t user_page_receiver_ip_key[] = L"receiver-ip";
constexpr wchar_t user_page_wenli_key[] = L"wenli_ip";
constexpr wchar_t user_page_ios_key[] = L"generic-ios";
constexpr wchar_t user_page_gw_dev_key[] = L"sip_gw_dev";
constexpr wchar_t user_page_porter_group_key[] = L"porter_group";

constexpr int user_page_alias_account_width = 105;
constexpr int user_page_round_robin_memory = 3;

template <class W>
void user_page_enable(gui::widget_slot_t<W>& slot, bool enabled)
{
    if (auto* widget = gui::query<gui::aspect_visible_t>(slot.widget))
        widget->enable(enabled);
}

void user_page_set_text(gui::edit_slot_t& slot, const std::wstring& text)
{
    if (auto* widget = gui::query<gui::aspect_text_t>(slot.widget))
        widget->set_text(text);
}

// A table-filled list: the node's value selected, or nothing when no entry has it.
void user_page_fill(gui::combo_slot_t& combo, const combo_entry_t* table, int value)
{
    if (!combo.widget)
        return;
    combo->clear();
    gui::combo_handler_t(table).fill(combo.widget, value);
}

// The chosen entry's value; "Select one item from the drop-down menu" without one.
int user_page_value(gui::combo_slot_t& combo, const combo_entry_t* table)
{
    return gui::combo_handler_t(table).get_value(combo.widget);
}

// The "App remote commands" row: an iOS receiver's, while the plant sends remote commands.
bool receiver_remote_row_shown(const node_receiver_sip_t& node)
{
    return ip_type_key(node) == user_page_ios_key && node.transmissionAppRemoteCmdsEnable_;
}

// A Wenli receiver has no "Preview enabled" and the only editable "Serial No.".
void receiver_page_type_rows(const node_receiver_sip_t& node, gui::checkbox_slot_t& preview, gui::edit_slot_t& serial)
{
    if (ip_type_key(node) == user_page_wenli_key) {
        show_slot(preview, false);
        user_page_enable(preview, false);
    }
    user_page_enable(serial, node.get_type_name() == user_page_wenli_key);
}

// The alias's receiver: the first addressable node on its IP-block pad that is a SIP receiver
// (PABX users included), a Kestro 7 or a Voskel monitor.
const node_addressable_t* alias_receiver(const plant_t& plant, vertex_handle_t alias)
{
    const pad_links_t links(plant, alias, block_ip_e);
    for (std::size_t i = 0; vertex_handle_t attached = links.at(i); ++i) {
        const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(attached));
        if (!node)
            continue;
        if (dynamic_cast<const node_receiver_sip_t*>(node) || dynamic_cast<const node_kestro_7_master_t*>(node) ||
            dynamic_cast<const node_kestro_7_slave_t*>(node) ||
            dynamic_cast<const node_voskel_ip_wifi_master_t*>(node) ||
            dynamic_cast<const node_voskel_ip_slave_t*>(node))
            return node;
        return nullptr;
    }
    return nullptr;
}

// The chosen receiver onto the alias's IP-block pad (edge commands; nothing when unchanged).
void apply_receiver_choice(gui::combo_slot_t& combo, doc::document_t& document, vertex_handle_t vertex)
{
    if (!combo.widget)
        return;
    pad_links_t links(document.plant_, vertex, block_ip_e);
    make_link_selector(document, links, alias_receiver_types()).apply_choice(*combo.widget);
}

// One text of the alias on its vertex, as an undoable value edit of the running action.
void update_alias_text(doc::document_t& document, vertex_handle_t vertex, std::wstring node_alias_generic_sip_t::*field,
                       const std::wstring& text)
{
    using command_t = doc::command_value_update_t<node_alias_generic_sip_t, std::wstring>;
    document.run_command(std::make_shared<command_t>(vertex, doc::member_setter(field), text));
}

} // namespace

// ---- SIP receiver --------------------------------------------------------------------------------

void node_receiver_sip_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Hidden rows take no room.
    container << gui::skip_empty_rows;
    node_addressable_properties_t::add_controls(container, document);
    add_account_row(container);
    username_label_.caption = translate(L"Account username");
    serial_label_.caption = translate(L"Serial No.");
    preview_box_.caption = translate(L"Preview enabled");
    remote_label_.caption = translate(L"App remote commands");
    container << username_label_ << username_edit_ << gui::newline << serial_label_ << serial_edit_ << gui::newline
              << preview_box_ << gui::newline << remote_label_ << remote_combo_ << gui::newline;
    if (preview_box_.widget)
        preview_box_->set_checked(false);
    bind_preview_click(preview_box_, document_, vertex_);
}

void node_receiver_sip_t::properties_t::show(node_receiver_sip_t& node, doc::document_t& document,
                                             vertex_handle_t vertex)
{
    vertex_ = vertex;
    document_ = &document;
    receiver_page_type_rows(node, preview_box_, serial_edit_);
    node_addressable_properties_t::show(node, document, vertex);
    properties_account_aspect_t::show(node, document, vertex);
    doc::exchange_checkbox(false, node.progressinband_, preview_box_.widget);
    const std::wstring key = ip_type_key(node);
    if (key == user_page_receiver_ip_key) {
        set_row_visible(false);
        doc::show_text_field(doc::make_text_field_binding(&node.username_, username_label_.widget, account_username_check(document, vertex)),
                             username_edit_.widget);
    } else {
        show_row(username_label_, username_edit_, false);
    }
    user_page_set_text(serial_edit_, node.serial_);
    show_row(remote_label_, remote_combo_, receiver_remote_row_shown(node));
    // Value 2 (not chosen yet) has no entry: nothing is selected.
    if (key != user_page_gw_dev_key)
        user_page_fill(remote_combo_, receiver_remote_commands, node.enable_remote_commands_);
}

void node_receiver_sip_t::properties_t::apply(node_receiver_sip_t& copy, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    // The clone emptied the user name; the page edits the node's own.
    keep_username(copy, document, vertex);
    vertex_ = vertex;
    document_ = &document;
    receiver_page_type_rows(copy, preview_box_, serial_edit_);
    node_named_properties_t::apply(copy, document, vertex);
    properties_account_aspect_t::apply(copy, document, vertex);
    doc::exchange_checkbox(true, copy.progressinband_, preview_box_.widget);
    const std::wstring key = ip_type_key(copy);
    if (key == user_page_receiver_ip_key) {
        set_row_visible(false);
        doc::commit_text_field(doc::make_text_field_binding(&copy.username_, username_label_.widget, account_username_check(document, vertex)),
                               username_edit_.widget);
    } else {
        show_row(username_label_, username_edit_, false);
    }
    // Committed also while the edit is disabled.
    doc::commit_text_field(
        doc::make_text_field_binding(&copy.serial_, serial_label_.widget, serial_check(document, vertex)),
        serial_edit_.widget);
    const bool remote_shown = receiver_remote_row_shown(copy);
    show_row(remote_label_, remote_combo_, remote_shown);
    if (key == user_page_gw_dev_key || !remote_combo_.widget)
        return;
    int chosen = 0;
    if (gui::get_chosen_value(*remote_combo_.widget, chosen))
        copy.enable_remote_commands_ = static_cast<remote_commands_e>(chosen);
    else if (remote_shown)
        // Throws "Select one item from the drop-down menu": a shown list must be answered.
        user_page_value(remote_combo_, receiver_remote_commands);
}

// ---- PABX SIP user ---------------------------------------------------------------------------------

void node_user_pabx_sip_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    container << gui::skip_empty_rows;
    node_addressable_properties_t::add_controls(container, document);
    trusted_box_.caption = translate(L"Trusted");
    ip_label_.caption = translate(L"IP Address");
    port_label_.caption = translate(L"Port");
    audio_label_.caption = translate(L"Audio codecs");
    video_label_.caption = translate(L"Video codec");
    container << gui::newline << trusted_box_ << gui::newline << audio_label_ << audio_combo_ << gui::newline
              << video_label_ << video_combo_ << gui::newline << ip_label_ << ip_edit_
              << gui::newline << port_label_ << port_edit_ << gui::newline;
    add_account_row(container);
    container_ = &container;
    if (trusted_box_.widget)
        trusted_box_->set_callback([this] { on_trusted_clicked(); });
}

void node_user_pabx_sip_t::properties_t::on_trusted_clicked()
{
    const bool trusted = trusted_box_.widget && trusted_box_->is_checked();
    show_row(ip_label_, ip_edit_, trusted);
    show_row(port_label_, port_edit_, trusted);
    set_row_visible(!trusted);
    gui::relayout_container(container_);
}

void node_user_pabx_sip_t::properties_t::show(node_user_pabx_sip_t& node, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_addressable_properties_t::show(node, document, vertex);
    doc::exchange_checkbox(false, node.trusted_, trusted_box_.widget);
    properties_account_aspect_t::show(node, document, vertex);
    user_page_fill(audio_combo_, pabx_audio_codecs, static_cast<int>(node.audio_));
    user_page_fill(video_combo_, pabx_video_codecs, static_cast<int>(node.video_));
    doc::show_int_field(doc::make_int_field_binding(&node.port_, port_label_.widget, pabx_port_range),
                        port_edit_.widget);
    user_page_set_text(ip_edit_, node.ip_);
    on_trusted_clicked();
}

void node_user_pabx_sip_t::properties_t::apply(node_user_pabx_sip_t& copy, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    doc::exchange_checkbox(true, copy.trusted_, trusted_box_.widget);
    properties_account_aspect_t::apply(copy, document, vertex);
    copy.audio_ = static_cast<std::uint32_t>(user_page_value(audio_combo_, pabx_audio_codecs));
    copy.video_ = static_cast<std::uint32_t>(user_page_value(video_combo_, pabx_video_codecs));
    doc::commit_int_field(doc::make_int_field_binding(&copy.port_, port_label_.widget, pabx_port_range),
                          port_edit_.widget);
    doc::commit_text_field(doc::make_ip_address_binding(&copy.ip_, ip_label_.widget), ip_edit_.widget);
}

// ---- alias of a generic SIP device -------------------------------------------------------------------

void node_alias_generic_sip_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_addressable_properties_t::add_controls(container, document);
    // The caption "Address" stays; an alias has no address of its own to show.
    show_slot(address_label_, false);
    receiver_label_.caption = translate(L"Receiver ip source");
    account_label_.caption = translate(L"SIP Username");
    container << receiver_label_ << receiver_combo_ << gui::newline << account_label_ << gui::push_context << gui::width(user_page_alias_account_width) << account_edit_ << gui::pop_context
              << gui::newline;
    user_page_enable(account_edit_, false);
    if (receiver_combo_.widget)
        receiver_combo_->set_callback([this] { on_receiver_changed(); });
}

void node_alias_generic_sip_t::properties_t::show(node_alias_generic_sip_t& node, doc::document_t& document,
                                                  vertex_handle_t vertex)
{
    node_addressable_properties_t::show(node, document, vertex);
    if (receiver_combo_.widget) {
        pad_links_t links(document.plant_, vertex, block_ip_e);
        make_link_selector(document, links, alias_receiver_types()).fill_choices(*receiver_combo_.widget);
    }
    document_ = &document;
    vertex_ = vertex;
    user_page_set_text(account_edit_, node.format_address());
}

void node_alias_generic_sip_t::properties_t::apply(node_alias_generic_sip_t& copy, doc::document_t& document,
                                                   vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    apply_receiver_choice(receiver_combo_, document, vertex);
    document_ = &document;
    vertex_ = vertex;
    user_page_set_text(account_edit_, copy.format_address());
}

void node_alias_generic_sip_t::properties_t::on_receiver_changed()
{
    if (!document_ || !vertex_ || !document_->plant_.contains(vertex_))
        return;
    doc::document_t& document = *document_;
    const vertex_handle_t vertex = vertex_;
    if (!dynamic_cast<const node_alias_generic_sip_t*>(&document.plant_.data(vertex)))
        return;
    user_page_set_text(account_edit_, std::wstring());
    apply_receiver_choice(receiver_combo_, document, vertex);
    const node_addressable_t* receiver = alias_receiver(document.plant_, vertex);
    const auto& alias = dynamic_cast<const node_alias_generic_sip_t&>(document.plant_.data(vertex));
    if (!receiver) {
        user_page_set_text(account_edit_, alias.format_address());
        return;
    }
    const std::wstring username = receiver->get_address_text();
    const std::wstring account = receiver->format_address();
    if (alias.username_ != username)
        update_alias_text(document, vertex, &node_alias_generic_sip_t::username_, username);
    if (alias.account_ != account)
        update_alias_text(document, vertex, &node_alias_generic_sip_t::account_, account);
    const auto& updated = dynamic_cast<const node_alias_generic_sip_t&>(document.plant_.data(vertex));
    user_page_set_text(account_edit_, updated.format_address());
}

// ---- Marlo SIP user ------------------------------------------------------------------------------------

void node_user_marlo_sip_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    container << gui::skip_empty_rows;
    node_user_marlo_properties_t::add_controls(container, document);
    add_account_row(container);
}

void node_user_marlo_sip_t::properties_t::show(node_user_marlo_sip_t& node, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_user_marlo_properties_t::show(node, document, vertex);
    properties_account_aspect_t::show(node, document, vertex);
}

void node_user_marlo_sip_t::properties_t::apply(node_user_marlo_sip_t& copy, doc::document_t& document,
                                                vertex_handle_t vertex)
{
    node_user_marlo_properties_t::apply(copy, document, vertex);
    properties_account_aspect_t::apply(copy, document, vertex);
}

// ---- porter ------------------------------------------------------------------------------------------------

void node_porter_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_user_marlo_properties_t::add_controls(container, document);
    username_label_.caption = translate(L"Account username");
    container << username_label_ << username_edit_ << gui::newline;
}

void node_porter_t::properties_t::show(node_porter_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_user_marlo_properties_t::show(node, document, vertex);
    doc::show_text_field(doc::make_text_field_binding(&node.username_, username_label_.widget, account_username_check(document, vertex)),
                         username_edit_.widget);
}

void node_porter_t::properties_t::apply(node_porter_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_user_marlo_properties_t::apply(copy, document, vertex);
    doc::commit_text_field(doc::make_text_field_binding(&copy.username_, username_label_.widget, account_username_check(document, vertex)),
                           username_edit_.widget);
}

// ---- porters group ---------------------------------------------------------------------------------------

void node_porters_group_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    container << gui::skip_empty_rows;
    node_user_marlo_properties_t::add_controls(container, document);
    strategy_label_.caption = translate(L"Strategy");
    step_ring_label_.caption = translate(L"Step ring (s)");
    call_mode_label_.caption = translate(L"Transfert call mode");
    container << strategy_label_ << strategy_combo_ << gui::newline << step_ring_label_ << step_ring_edit_
              << gui::newline << call_mode_label_ << call_mode_combo_ << gui::newline;
    if (strategy_combo_.widget)
        strategy_combo_->set_callback([this] { update_controls(); });
}

void node_porters_group_t::properties_t::update_controls()
{
    show_row(strategy_label_, strategy_combo_, group_);
    int strategy = -1;
    const bool round_robin = strategy_combo_.widget && gui::get_chosen_value(*strategy_combo_.widget, strategy) &&
                             strategy == user_page_round_robin_memory;
    show_row(step_ring_label_, step_ring_edit_, round_robin);
}

void node_porters_group_t::properties_t::show(node_porters_group_t& node, doc::document_t& document,
                                              vertex_handle_t vertex)
{
    node_user_marlo_properties_t::show(node, document, vertex);
    user_page_fill(strategy_combo_, porters_group_strategies, static_cast<int>(node.strategy_));
    doc::show_int_field(doc::make_int_field_binding(&node.rrmemory_timeout_, step_ring_label_.widget,
                                                    ip_ring_time_range),
                        step_ring_edit_.widget);
    group_ = ip_type_key(node) == user_page_porter_group_key;
    user_page_enable(call_mode_combo_, node.transmissionCallModeEnable_);
    user_page_fill(call_mode_combo_, porters_group_call_modes, node.enable_parallel_calls_ ? 1 : 0);
    show_row(call_mode_label_, call_mode_combo_, !group_);
}

void node_porters_group_t::properties_t::apply(node_porters_group_t& copy, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    node_user_marlo_properties_t::apply(copy, document, vertex);
    copy.strategy_ = static_cast<std::uint32_t>(user_page_value(strategy_combo_, porters_group_strategies));
    doc::commit_int_field(doc::make_int_field_binding(&copy.rrmemory_timeout_, step_ring_label_.widget,
                                                      ip_ring_time_range),
                          step_ring_edit_.widget);
    group_ = ip_type_key(copy) == user_page_porter_group_key;
    user_page_enable(call_mode_combo_, copy.transmissionCallModeEnable_);
    if (call_mode_combo_.widget)
        copy.enable_parallel_calls_ = user_page_value(call_mode_combo_, porters_group_call_modes) != 0;
    show_row(call_mode_label_, call_mode_combo_, !group_);
}

// ---- installation ----------------------------------------------------------------------------------------

void install_ip_user_pages()
{
    // The PABX user, a SIP receiver, has a page of its own.
    register_pages<node_user_pabx_sip_t, node_receiver_sip_t, node_alias_generic_sip_t, node_user_marlo_sip_t,
                   node_porter_t, node_porters_group_t>();
}

} // namespace plant
