#include "io/input_pages.hpp"

#include <string>

#include "addressing/address_space.hpp"
#include "aspects/aspect_lift_notify_page.hpp"
#include "aspects/link_choosers.hpp"
#include "aspects/linked_plate.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/unique_check.hpp"
#include "devtypes/user_nodes.hpp"
#include "devtypes/validation.hpp"
#include "gui/aspects.hpp"
#include "io/event_pages.hpp"
#include "io/relay_pages.hpp"

namespace plant {

namespace {

const combo_entry_t input_feedback_table[] = {{L"No feedback", 0},
                                          {L"Show ON when closed", 1},
                                          {L"Show ON when open  ", 2},
                                          {L"Notify only to Ossels", 4},
                                          {nullptr, 0}};

// Keypad codes are four digits; badges 8 to 16 hexadecimal digits once cut to 16.
const doc::size_validator_t input_page_code_size{4, 4};
const doc::size_validator_t input_page_badge_size{8, 16};

std::uint32_t input_page_area_of(const plant_t& plant, vertex_handle_t vertex)
{
    return find_nearest_address(plant, vertex) >> 16;
}

template <class Label, class Control>
void input_page_show_row(Label& label, Control& control, bool shown)
{
    if (label.widget)
        label->show(shown);
    if (control.widget)
        control->show(shown);
}

// A badge as the duplicate check compares it: the clear text, cut and lower-cased.
std::wstring input_page_comparable_badge(const node_input_rfid_t& node)
{
    return normalise_rfid_text(decrypt_code(node.code_));
}

// The other badge inputs linked to the plant root whose badge is the typed one.
doc::text_check_t input_page_unique_badge_check(const plant_t& plant, vertex_handle_t vertex)
{
    doc::duplicate_validator_t check;
    check.plant_ = &plant;
    check.vertex_ = vertex;
    check.filter_ = [](const node_named_t& node) { return dynamic_cast<const node_input_rfid_t*>(&node) != nullptr; };
    check.getter_ = [](const node_named_t& node) {
        return input_page_comparable_badge(static_cast<const node_input_rfid_t&>(node));
    };
    return check;
}

std::wstring input_page_decrypt_badge(const std::wstring& stored) { return decrypt_code(stored); }

} // namespace

// ---- feedback tables --------------------------------------------------------------------------

const combo_entry_t* input_feedback_entries(bool reduced)
{
    return reduced ? input_feedback_table + 1 : input_feedback_table;
}

std::uint32_t find_nearest_address(const plant_t& plant, vertex_handle_t vertex)
{
    for (vertex_handle_t v = vertex; v; v = find_parent_node(plant, v, tree_categories()))
        if (const std::uint32_t address = addresses::get_node_address(plant, v))
            return address;
    return 0;
}

const combo_entry_t* select_feedback_table(const plant_t& plant, vertex_handle_t vertex)
{
    const std::uint32_t own_area = input_page_area_of(plant, vertex);
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        const vertex_handle_t owner = plant.get_pad_owner(plant.far_end(*it));
        if (!owner)
            continue;
        debug_trace((L"Green connection to node " + addresses::describe(plant, owner) + L"\n").c_str());
        if (input_page_area_of(plant, owner) != own_area)
            return input_feedback_entries(true);
    }
    return input_feedback_entries(false);
}

// ---- input -----------------------------------------------------------------------------------

void node_input_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    if (doc::document_offers_block_ossel(document))
        container << translate(L"Feedback type") << feedback_combo_ << gui::newline;
}

void node_input_properties_t::show(node_input_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    exchange_choice(false, feedback_combo_, gui::combo_handler_t(select_feedback_table(document.plant_, vertex)),
                    node.publish_);
}

void node_input_properties_t::apply(node_input_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    exchange_choice(true, feedback_combo_, gui::combo_handler_t(select_feedback_table(document.plant_, vertex)),
                    copy.publish_);
}

// ---- code input ----------------------------------------------------------------------------------

namespace {

doc::validated_field_binding_t input_page_code_binding(std::wstring& target, gui::object_t* label,
                                                       const plant_t& plant, vertex_handle_t vertex)
{
    return doc::make_validated_field_binding(
        &target, label,
        doc::chars_unique_validator_t{{input_page_code_size, doc::char_digits_e},
                                      doc::unique_manual_code_check(plant, vertex)});
}

doc::validated_field_binding_t input_page_badge_binding(std::wstring& target, gui::object_t* label,
                                                        const plant_t& plant, vertex_handle_t vertex)
{
    auto binding = doc::make_validated_field_binding(
        &target, label,
        doc::chars_unique_validator_t{{input_page_badge_size, doc::char_hex_e},
                                      input_page_unique_badge_check(plant, vertex)});
    binding.converter_ = &normalise_rfid_text;
    binding.storer_ = &encrypt_code;
    binding.show_getter_ = &input_page_decrypt_badge;
    return binding;
}

} // namespace

void node_input_code_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_input_properties_t::add_controls(container, document);
    code_label_.caption = translate(L"Code");
    container << code_label_ << code_edit_ << gui::newline;
}

void node_input_code_properties_t::show(node_input_code_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_input_properties_t::show(node, document, vertex);
    doc::show_direction_t{}.exchange(input_page_code_binding(node.code_, code_label_.widget, document.plant_, vertex),
                                     code_edit_.widget);
}

void node_input_code_properties_t::apply(node_input_code_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_input_properties_t::apply(copy, document, vertex);
    doc::apply_direction_t{}.exchange(input_page_code_binding(copy.code_, code_label_.widget, document.plant_, vertex),
                                      code_edit_.widget);
}

// ---- badge input ---------------------------------------------------------------------------------

void node_input_rfid_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_input_properties_t::add_controls(container, document);
    badge_label_.caption = translate(L"RFID");
    container << badge_label_ << badge_edit_ << gui::newline;
}

void node_input_rfid_properties_t::show(node_input_rfid_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_input_properties_t::show(node, document, vertex);
    doc::show_direction_t{}.exchange(input_page_badge_binding(node.code_, badge_label_.widget, document.plant_, vertex),
                                     badge_edit_.widget);
}

void node_input_rfid_properties_t::apply(node_input_rfid_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_input_properties_t::apply(copy, document, vertex);
    doc::apply_direction_t{}.exchange(
        input_page_badge_binding(copy.code_, badge_label_.widget, document.plant_, vertex), badge_edit_.widget);
}

// ---- jw16e module --------------------------------------------------------------------------------

void node_module_jw16e_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Hidden rows take no room.
    container << gui::skip_empty_rows;
    node_addressable_properties_t::add_controls(container, document);
    if (!identifier_combo_.widget)
        identifier_combo_.widget = container.factory().make_combo(false);
    identifier_label_.caption = translate(L"Identifier");
    plate_label_.caption = translate(L"Linked to plate:");
    aux_label_.caption = translate(L"Door open twin Aux");
    container << identifier_label_ << identifier_combo_ << gui::newline << plate_label_ << plate_combo_
              << gui::newline << aux_label_ << aux_combo_ << gui::newline;
}

template <class Direction>
void node_module_jw16e_properties_t::transfer_links(Direction, node_module_jw16e_t& node, doc::document_t& document,
                                                    vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    // Both conditions are read before the plate link changes.
    const bool aux_row = find_linked_plate(plant, vertex) == nullptr;
    const bool plate_row = !is_pad_59_connected(plant, vertex);

    input_page_show_row(aux_label_, aux_combo_, aux_row);
    if (aux_row)
        exchange_choice(Direction::applying, aux_combo_, gui::combo_handler_t(aux_event_entries()), node.aux_);

    input_page_show_row(plate_label_, plate_combo_, plate_row);
    if (plate_row && plate_combo_.widget) {
        const linked_plate_choice_t choice{document, vertex, plate_jw16e_e};
        if constexpr (Direction::applying) {
            store_linked_plate_choice(choice, *plate_combo_.widget);
        } else {
            plate_combo_->clear();
            fill_linked_plate_combo(choice, *plate_combo_.widget);
        }
    }
}

void node_module_jw16e_properties_t::show(node_module_jw16e_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::show(node, document, vertex);
    fill_widget_from_node(identifier_combo_.widget, document, node, vertex);
    transfer_links(doc::show_direction_t{}, node, document, vertex);
}

void node_module_jw16e_properties_t::apply(node_module_jw16e_t& copy, doc::document_t& document,
                                           vertex_handle_t vertex)
{
    node_addressable_properties_t::apply(copy, document, vertex);
    check_identifier_input(identifier_combo_.widget, document, copy, vertex);
    transfer_links(doc::apply_direction_t{}, copy, document, vertex);
}

// ---- installation --------------------------------------------------------------------------------

void install_input_pages()
{
    register_pages<node_input_rfid_t, node_input_code_t, node_input_t, node_module_jw16e_t, node_module_tsn08_t,
                   node_gresk3plim_t>();
}

void install_io_pages()
{
    install_input_pages();
    install_relay_pages();
    install_event_pages();
}

} // namespace plant
