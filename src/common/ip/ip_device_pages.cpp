// The pages of the Ossel gateway, the call server and the Voskel Wi-Fi and Kestro 7 monitors
// (masters and slaves).
#include "base/text.hpp"
#include "blocks/block_pages.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/field_binding.hpp"
#include "ip/ip_dialogs.hpp"
#include "panels/link_selector.hpp"
#include "shell/options.hpp"

namespace plant {

namespace {

constexpr wchar_t receiver_ip_key[] = L"receiver-ip";

// The range of the gateway's conversation time: up to 250, or 65535 with "no-limit-conv".
doc::range_validator_t ossel_conversation_range()
{
    return {ossel_conversation_min, opt::no_limit_conv.value ? ossel_conversation_no_limit : ossel_conversation_max};
}

void set_checkbox(gui::checkbox_slot_t& box, bool checked, bool enabled)
{
    if (!box.widget)
        return;
    box->set_checked(checked);
    box->enable(enabled);
}

} // namespace

// ---- Ossel gateway -------------------------------------------------------------------------------

void node_ossel_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    lan_ = document.get_system_title() == translate(L"Zefra/LAN plant");
    node_physical_properties_t::add_controls(container, document);

    ip_label_.caption = translate(L"IP address");
    porter_label_.caption = translate(L"Porter call");
    door_label_.caption = translate(L"Default door");
    conversation_label_.caption = translate(L"Conversation time (s)");
    ring_time_label_.caption = translate(L"Ring time (s)");
    language_label_.caption = translate(L"OSD language");
    aux_box_.caption = translate(L"Send AUX always");

    container << ip_label_ << ip_edit_ << gui::newline;
    if (!lan_)
        container << porter_label_ << porter_combo_ << gui::newline;
    container << door_label_ << door_combo_ << gui::newline;
    container << conversation_label_ << conversation_edit_ << gui::newline;
    container << ring_time_label_ << ring_time_edit_ << gui::newline;
    container << language_label_ << language_combo_ << gui::newline;
    container << aux_box_ << gui::newline;
}

void node_ossel_t::properties_t::show(node_ossel_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_physical_properties_t::show(node, document, vertex);
    doc::show_text_field(doc::make_ip_address_binding(&node.ip_, ip_label_.widget), ip_edit_.widget);
    if (door_combo_.widget)
        details::block_door_combo_t(document, vertex, node.get_type_name()).fill_door_combo(*door_combo_.widget);
    if (!lan_ && porter_combo_.widget) {
        pad_links_t links(document.plant_, vertex, porter_call_e);
        make_link_selector(document, links, ossel_porter_types()).fill_choices(*porter_combo_.widget);
    }
    doc::show_int_field(
        doc::make_int_field_binding(&node.conversation_time_, conversation_label_.widget, ossel_conversation_range()),
        conversation_edit_.widget);
    doc::show_int_field(doc::make_int_field_binding(&node.ring_time_, ring_time_label_.widget, ip_ring_time_range),
                        ring_time_edit_.widget);
    exchange_table_choice(false, language_combo_, ossel_osd_languages, node.osd_lang_);
    doc::exchange_checkbox(false, node.aux_broadcast_, aux_box_.widget);
}

void node_ossel_t::properties_t::apply(node_ossel_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    const std::int32_t conversation_before = copy.conversation_time_;
    const std::int32_t ring_before = copy.ring_time_;
    node_physical_properties_t::apply(copy, document, vertex);

    doc::commit_text_field(
        doc::make_text_field_binding(
            &copy.ip_, ip_label_.widget,
            ip_address_check(doc::validator_and_t{
                doc::unique_value_validator_t<node_ossel_t>{document.plant_, vertex, &node_ossel_t::get_ip_address},
                doc::unique_value_validator_t<node_server_t>{document.plant_, vertex, &node_server_t::get_ip_address}})),
        ip_edit_.widget);
    if (door_combo_.widget)
        details::block_door_combo_t(document, vertex, copy.get_type_name()).apply_door_combo(*door_combo_.widget);
    if (!lan_ && porter_combo_.widget) {
        pad_links_t links(document.plant_, vertex, porter_call_e);
        make_link_selector(document, links, ossel_porter_types()).apply_choice(*porter_combo_.widget);
    }
    doc::commit_int_field(
        doc::make_int_field_binding(&copy.conversation_time_, conversation_label_.widget, ossel_conversation_range()),
        conversation_edit_.widget);
    doc::commit_int_field(doc::make_int_field_binding(&copy.ring_time_, ring_time_label_.widget, ip_ring_time_range),
                          ring_time_edit_.widget);
    // The panels and switchboards below take the gateway's times when they are programmed.
    if (copy.conversation_time_ != conversation_before || copy.ring_time_ != ring_before)
        mark_time_dependants_edited(document, vertex, true);
    exchange_table_choice(true, language_combo_, ossel_osd_languages, copy.osd_lang_);
    doc::exchange_checkbox(true, copy.aux_broadcast_, aux_box_.widget);
}

// ---- call server -----------------------------------------------------------------------------------

void node_server_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_addressable_properties_t::add_controls(container, document);
    ip_label_.caption = translate(L"IP address");
    ring_time_label_.caption = translate(L"Ring time (s)");
    forw_time_label_.caption = translate(L"Ring time on forw. (s)");
    backup_box_.caption = translate(L"Save plant backup");

    container << ip_label_ << ip_edit_ << gui::newline;
    add_note_row(container, ring_note_,
                 L"The Ring time is the max ringing time if no conditional call forward are configured and the "
                 L"Nimbrel function is not enabled.");
    container << ring_time_label_ << ring_time_edit_ << gui::newline;
    add_note_row(container, forward_note_,
                 L"The Ring time on forward  is the max ringing time for each call divert, included the first, if "
                 L"any conditional call forward are configured or the function Nimbrel is enabled. In this case "
                 L"Ring time is never applied.");
    container << forw_time_label_ << forw_time_edit_ << gui::newline;
    container << backup_box_ << gui::newline;
}

void node_server_t::properties_t::show(node_server_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::show(node, document, vertex);
    doc::show_text_field(doc::make_ip_address_binding(&node.identifier_, ip_label_.widget), ip_edit_.widget);
    doc::show_int_field(doc::make_int_field_binding(&node.forw_time_, forw_time_label_.widget, ip_ring_time_range),
                        forw_time_edit_.widget);
    doc::show_int_field(doc::make_int_field_binding(&node.ring_time_, ring_time_label_.widget, ip_ring_time_range),
                        ring_time_edit_.widget);
    doc::exchange_checkbox(false, node.make_backup_, backup_box_.widget);
}

void node_server_t::properties_t::apply(node_server_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::apply(copy, document, vertex);
    // The server keeps its address as its identifier.
    doc::commit_text_field(
        doc::make_text_field_binding(
            &copy.identifier_, ip_label_.widget,
            doc::validator_and_t{
                doc::unique_value_validator_t<node_server_t>{document.plant_, vertex, &node_server_t::get_ip_address},
                &doc::validate_ip_address}),
        ip_edit_.widget);
    doc::commit_int_field(doc::make_int_field_binding(&copy.forw_time_, forw_time_label_.widget, ip_ring_time_range),
                          forw_time_edit_.widget);
    doc::commit_int_field(doc::make_int_field_binding(&copy.ring_time_, ring_time_label_.widget, ip_ring_time_range),
                          ring_time_edit_.widget);
    doc::exchange_checkbox(true, copy.make_backup_, backup_box_.widget);
}

// ---- masters ---------------------------------------------------------------------------------------

void node_ip_master_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_addressable_properties_t::add_controls(container, document);
    add_account_row(container);
    ip_label_.caption = translate(L"IP address");
    ring_time_label_.caption = translate(L"Ring time (s)");
    video_hd_box_.caption = translate(L"Video HD enabled");
    preview_box_.caption = translate(L"Preview enabled");

    container << ip_label_ << ip_edit_ << gui::newline;
    add_note_row(container, ring_note_,
                 L"The Ring time  is the max timeout for which the entry panel waits for the call was answered. If "
                 L"the call is forwarded, this timeout restarts at each call divert.");
    container << ring_time_label_ << ring_time_edit_ << gui::newline;
    container << video_hd_box_ << gui::newline << preview_box_ << gui::newline;
    // The monitors always send HD video; their preview follows the node and is not edited here.
    set_checkbox(video_hd_box_, true, false);
    set_checkbox(preview_box_, true, false);
}

void node_ip_master_t::properties_t::show(node_ip_master_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    vertex_ = vertex;
    document_ = &document;
    node_addressable_properties_t::show(node, document, vertex);
    doc::exchange_checkbox(false, node.progressinband_, preview_box_.widget);
    properties_account_aspect_t::show(node, document, vertex);
    doc::show_text_field(doc::make_ip_address_binding(&node.ip_, ip_label_.widget), ip_edit_.widget);
    doc::show_int_field(doc::make_int_field_binding(&node.ring_time_, ring_time_label_.widget, ip_ring_time_range),
                        ring_time_edit_.widget);
}

void node_ip_master_t::properties_t::apply(node_ip_master_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    keep_username(copy, document, vertex);
    vertex_ = vertex;
    document_ = &document;
    node_addressable_properties_t::apply(copy, document, vertex);
    doc::exchange_checkbox(true, copy.progressinband_, preview_box_.widget);
    properties_account_aspect_t::apply(copy, document, vertex);
    // A Voskel and a Kestro master may share an address; two masters of one kind may not.
    doc::text_check_t unique;
    if (dynamic_cast<const node_kestro_7_master_t*>(&copy))
        unique = doc::unique_value_validator_t<node_kestro_7_master_t>{document.plant_, vertex,
                                                                       &node_kestro_7_master_t::get_ip_address};
    else
        unique = doc::unique_value_validator_t<node_voskel_ip_wifi_master_t>{
            document.plant_, vertex, &node_voskel_ip_wifi_master_t::get_ip_address};
    doc::commit_text_field(
        doc::make_text_field_binding(&copy.ip_, ip_label_.widget,
                                     doc::validator_and_t{std::move(unique), &doc::validate_ip_address}),
        ip_edit_.widget);
    doc::commit_int_field(doc::make_int_field_binding(&copy.ring_time_, ring_time_label_.widget, ip_ring_time_range),
                          ring_time_edit_.widget);
}

// ---- slaves ----------------------------------------------------------------------------------------

void node_ip_slave_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_addressable_properties_t::add_controls(container, document);
    add_account_row(container);
    username_label_.caption = translate(L"Account username");
    serial_label_.caption = translate(L"Serial No.");
    preview_box_.caption = translate(L"Preview enabled");

    container << username_label_ << username_edit_ << gui::newline;
    container << serial_label_ << serial_edit_ << gui::newline;
    container << preview_box_ << gui::newline;
    set_checkbox(preview_box_, false, true);
    bind_preview_click(preview_box_, document_, vertex_);
}

void node_ip_slave_t::properties_t::show(node_ip_slave_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    vertex_ = vertex;
    document_ = &document;
    node_addressable_properties_t::show(node, document, vertex);
    properties_account_aspect_t::show(node, document, vertex);
    if (node.get_type_name() == receiver_ip_key) {
        set_row_visible(false);
        doc::show_text_field(doc::make_text_field_binding(&node.username_, username_label_.widget,
                                                          account_username_check(document, vertex)),
                             username_edit_.widget);
    } else {
        show_row(username_label_, username_edit_, false);
    }
    doc::exchange_checkbox(false, node.progressinband_, preview_box_.widget);
    doc::show_text_field(doc::make_text_field_binding(&node.serial_, serial_label_.widget, serial_check(document, vertex)),
                         serial_edit_.widget);
}

void node_ip_slave_t::properties_t::apply(node_ip_slave_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    keep_username(copy, document, vertex);
    vertex_ = vertex;
    document_ = &document;
    node_addressable_properties_t::apply(copy, document, vertex);
    properties_account_aspect_t::apply(copy, document, vertex);
    if (copy.get_type_name() == receiver_ip_key) {
        set_row_visible(false);
        doc::commit_text_field(doc::make_text_field_binding(&copy.username_, username_label_.widget,
                                                            account_username_check(document, vertex)),
                               username_edit_.widget);
    } else {
        show_row(username_label_, username_edit_, false);
    }
    doc::exchange_checkbox(true, copy.progressinband_, preview_box_.widget);
    doc::commit_text_field(doc::make_text_field_binding(&copy.serial_, serial_label_.widget,
                                                        serial_check(document, vertex)),
                           serial_edit_.widget);
}

// ---- installing ------------------------------------------------------------------------------------

void install_ip_device_pages()
{
    register_pages<node_ossel_t, node_server_t, node_voskel_ip_wifi_master_t, node_kestro_7_master_t,
                   node_voskel_ip_slave_t, node_kestro_7_slave_t>();
}

} // namespace plant
