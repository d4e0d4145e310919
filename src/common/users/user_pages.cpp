#include "users/user_pages.hpp"

#include <functional>
#include <string>

#include "aspects/aspect_lift_notify_page.hpp"
#include "aspects/linked_plate.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/unique_check.hpp"
#include "devtypes/validation.hpp"
#include "gui/aspects.hpp"
#include "shell/encryption.hpp"

namespace plant {

namespace {

// The limits of the user fields.
const doc::size_validator_t user_page_rfid_size{8, 16};
const doc::size_validator_t user_page_manual_size{4, 8};
const doc::size_validator_t user_page_code_size{3, 8};
const doc::size_validator_t user_page_phone_size{7, 19};
const doc::size_validator_t user_page_call_code_size{1, 8};
const doc::range_validator_t user_page_group_range{0, 1000};
const doc::range_validator_t user_page_unit_order_range{1, 5};
const doc::range_validator_t user_page_panel_order_range{0, 0};

// A field kept as cipher text: stored encrypted, shown in clear.
doc::validated_field_binding_t user_page_encrypted(doc::validated_field_binding_t binding)
{
    binding.storer_ = &vfs::encrypt_text;
    binding.show_getter_ = &decrypt_code;
    return binding;
}

// Shows or hides a row's caption and control together.
template <class Control>
void user_page_show_row(gui::label_slot_t& label, Control& control, bool shown)
{
    if (label.widget)
        label->show(shown);
    if (control.widget)
        control->show(shown);
}

// A check box's state into the flag, or the flag into the check box.
template <class Direction>
void user_page_exchange_flag(Direction, bool& flag, gui::checkbox_slot_t& box)
{
    doc::exchange_checkbox(Direction::applying, flag, box.widget);
}

// A row of a caption and a check box without a caption of its own.
void user_page_flag_row(gui::container_t& container, const wchar_t* caption, gui::checkbox_slot_t& box)
{
    container << translate(caption) << box << gui::newline;
}

} // namespace

// ---- badge user ----------------------------------------------------------------------------------

void node_badge_user_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    if (!manual_edit_.widget)
        manual_edit_.widget = container.factory().make_edit(true);
    rfid_label_.caption = translate(L"RFID");
    manual_label_.caption = translate(L"Manual code");
    container << rfid_label_ << rfid_edit_ << gui::newline << manual_label_ << manual_edit_ << gui::newline;
}

template <class Direction>
void node_badge_user_properties_t::transfer_own(Direction direction, node_badge_user_t& node,
                                                doc::document_t& document, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    auto rfid = user_page_encrypted(doc::make_validated_field_binding(
        &node.rfid_, rfid_label_.widget,
        doc::chars_unique_validator_t{{user_page_rfid_size, doc::char_hex_e}, doc::unique_rfid_check(plant, vertex)}));
    rfid.converter_ = &normalise_rfid_text;
    direction.exchange(rfid, rfid_edit_.widget);
    direction.exchange(user_page_encrypted(doc::make_validated_field_binding(
                           &node.manual_, manual_label_.widget,
                           doc::chars_unique_validator_t{{user_page_manual_size, doc::char_digits_e},
                                                         doc::unique_manual_code_check(plant, vertex)})),
                       manual_edit_.widget);
}

void node_badge_user_properties_t::show(node_badge_user_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    transfer_own(doc::show_direction_t{}, node, document, vertex);
}

void node_badge_user_properties_t::apply(node_badge_user_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    transfer_own(doc::apply_direction_t{}, copy, document, vertex);
}

// ---- camera --------------------------------------------------------------------------------------

void node_camera_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Hidden rows take no room.
    container << gui::skip_empty_rows;
    node_addressable_properties_t::add_controls(container, document);
    plate_label_.caption = translate(L"Camera of plate:");
    aux_label_.caption = translate(L"Door open twin Aux");
    container << plate_label_ << plate_combo_ << gui::newline << aux_label_ << aux_combo_ << gui::newline;
}

template <class Direction>
void node_camera_properties_t::transfer_own(Direction, node_camera_t& node, doc::document_t& document,
                                            vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    // Both conditions are read before the plate link changes.
    const bool plate_row = node.can_choose_plate(plant, vertex);
    const bool aux_row = node.has_address_info(plant, vertex);

    user_page_show_row(plate_label_, plate_combo_, plate_row);
    if (plate_row && plate_combo_.widget) {
        const linked_plate_choice_t choice{document, vertex, plimplate_camera_e};
        if constexpr (Direction::applying) {
            store_linked_plate_choice(choice, *plate_combo_.widget);
        } else {
            plate_combo_->clear();
            fill_linked_plate_combo(choice, *plate_combo_.widget);
        }
    }

    user_page_show_row(aux_label_, aux_combo_, aux_row);
    if (aux_row && aux_combo_.widget) {
        const gui::combo_handler_t events(aux_event_entries());
        if constexpr (Direction::applying) {
            node.aux_ = static_cast<std::uint32_t>(events.get_value(aux_combo_.widget));
        } else {
            aux_combo_->clear();
            events.fill(aux_combo_.widget, static_cast<int>(node.aux_));
        }
    }
}

void node_camera_properties_t::show(node_camera_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::show(node, document, vertex);
    transfer_own(doc::show_direction_t{}, node, document, vertex);
}

void node_camera_properties_t::apply(node_camera_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::apply(copy, document, vertex);
    transfer_own(doc::apply_direction_t{}, copy, document, vertex);
}

// ---- GSM code user -------------------------------------------------------------------------------

void node_gsm_code_user_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    container << translate(L"Code:") << code_edit_ << gui::newline << translate(L"Group:") << group_edit_
              << gui::newline;
    user_page_flag_row(container, L"Open Door:", open_door_box_);
    user_page_flag_row(container, L"Relay aux:", aux_box_);
}

template <class Direction>
void node_gsm_code_user_properties_t::transfer_own(Direction direction, node_gsm_code_user_t& node,
                                                   doc::document_t& document, vertex_handle_t vertex)
{
    direction.exchange(doc::make_validated_field_binding(
                           &node.code_, translate(L"Code:"),
                           doc::chars_unique_validator_t{{user_page_code_size, doc::char_digits_e},
                                                         doc::unique_code_check(document.plant_, vertex)}),
                       code_edit_.widget);
    direction.exchange(doc::make_validated_field_binding(&node.group_, translate(L"Group:"), user_page_group_range),
                       group_edit_.widget);
    // An emptied group is reported ("Value is empty") and stored empty.
    if (group_edit_.widget && gui::widget_text(group_edit_.widget).empty())
        node.group_.clear();
    user_page_exchange_flag(direction, node.open_door_, open_door_box_);
    user_page_exchange_flag(direction, node.aux_, aux_box_);
}

void node_gsm_code_user_properties_t::show(node_gsm_code_user_t& node, doc::document_t& document,
                                           vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    transfer_own(doc::show_direction_t{}, node, document, vertex);
}

void node_gsm_code_user_properties_t::apply(node_gsm_code_user_t& copy, doc::document_t& document,
                                            vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    transfer_own(doc::apply_direction_t{}, copy, document, vertex);
}

// ---- GSM phone user ------------------------------------------------------------------------------

void node_gsm_phone_user_properties_t::prepare(const node_gsm_phone_user_t& node)
{
    show_note_ = node.get_type_name() != L"gsm_user_telephone";
}

void node_gsm_phone_user_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    if (show_note_) {
        note_label_.caption =
            translate(L"Telephone number that activate the door-release and/or relay output with a call.");
        container << gui::push_context << gui::size(432, 52) << note_label_ << gui::newline << gui::pop_context;
    }
    container << translate(L"Phone:") << phone_edit_ << gui::newline << translate(L"Order:") << order_edit_
              << gui::newline;
    user_page_flag_row(container, L"Open Door:", open_door_box_);
    user_page_flag_row(container, L"Relay aux:", aux_box_);
}

template <class Direction>
void node_gsm_phone_user_properties_t::transfer_own(Direction direction, node_gsm_phone_user_t& node,
                                                    doc::document_t& document, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    // The order first: its message comes before the phone's.
    if (const vertex_handle_t unit = doc::gsm_user_scope(plant, vertex)) {
        direction.exchange(doc::make_validated_field_binding(
                               &node.order_, translate(L"Order:"),
                               doc::range_unique_validator_t{user_page_unit_order_range,
                                                             doc::unique_order_check(plant, vertex, unit)}),
                           order_edit_.widget);
    } else {
        direction.exchange(
            doc::make_validated_field_binding(&node.order_, translate(L"Order:"), user_page_panel_order_range),
            order_edit_.widget);
    }
    direction.exchange(doc::make_chars_field_binding(&node.phone_, translate(L"Phone:"),
                                                     doc::char_validator_t{user_page_phone_size, doc::char_digits_e}),
                       phone_edit_.widget);
    // A telephone user of the panel itself is always called first.
    if (order_edit_.widget && find_parent_by_type(plant, vertex, {L"plate-gsm"}))
        order_edit_->set_text(L"0");
    user_page_exchange_flag(direction, node.open_door_, open_door_box_);
    user_page_exchange_flag(direction, node.aux_, aux_box_);
}

void node_gsm_phone_user_properties_t::show(node_gsm_phone_user_t& node, doc::document_t& document,
                                            vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    transfer_own(doc::show_direction_t{}, node, document, vertex);
}

void node_gsm_phone_user_properties_t::apply(node_gsm_phone_user_t& copy, doc::document_t& document,
                                             vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    transfer_own(doc::apply_direction_t{}, copy, document, vertex);
}

// ---- IP camera -----------------------------------------------------------------------------------

void node_ip_camera_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    if (!main_edit_.widget)
        main_edit_.widget = container.factory().make_edit(false);
    if (!secondary_edit_.widget)
        secondary_edit_.widget = container.factory().make_edit(false);
    node_named_properties_t::add_controls(container, document);
    container << translate(L"URL camera") << gui::newline << gui::push_context << gui::full_width
              << translate(L"Main") << gui::newline << main_edit_ << gui::newline
              << translate(L"Secondary (Nimbrel)") << gui::newline << secondary_edit_ << gui::newline
              << gui::pop_context;
}

void node_ip_camera_properties_t::show(node_ip_camera_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    if (main_edit_.widget)
        main_edit_->set_text(node.url_camera_);
    if (secondary_edit_.widget)
        secondary_edit_->set_text(node.url_camera_secondary_);
}

void node_ip_camera_properties_t::apply(node_ip_camera_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    gui::get_widget_text(copy.url_camera_, main_edit_.widget);
    gui::get_widget_text(copy.url_camera_secondary_, secondary_edit_.widget);
}

// ---- unit ----------------------------------------------------------------------------------------

void node_user_marlo_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_addressable_properties_t::add_controls(container, document);
    call_code_label_.caption = translate(L"Call code");
    container << call_code_label_ << call_code_edit_ << gui::newline;
}

template <class Direction>
void node_user_marlo_properties_t::transfer_own(Direction direction, node_user_marlo_t& node,
                                                doc::document_t& document, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    const int mode = is_alnum_codes_enabled(plant) ? doc::char_upper_e : doc::char_digits_e;
    direction.exchange(doc::make_validated_field_binding(
                           &node.call_code_, call_code_label_.widget,
                           doc::chars_unique_validator_t{{user_page_call_code_size, mode},
                                                         doc::unique_call_code_check(plant, vertex)}),
                       call_code_edit_.widget);
}

void node_user_marlo_properties_t::show(node_user_marlo_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::show(node, document, vertex);
    transfer_own(doc::show_direction_t{}, node, document, vertex);
}

void node_user_marlo_properties_t::apply(node_user_marlo_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::apply(copy, document, vertex);
    transfer_own(doc::apply_direction_t{}, copy, document, vertex);
}

// ---- installation --------------------------------------------------------------------------------

void install_user_pages()
{
    register_pages<node_badge_user_t, node_camera_selector_t, node_camera_t, node_gsm_code_user_t,
                   node_gsm_phone_user_t, node_ip_camera_t, node_user_marlo_t, node_pilka_multi_user_t>();
}

} // namespace plant
