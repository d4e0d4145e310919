#include "panel_catalogue/plim_page.hpp"

#include <string>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "panel_catalogue/shortcode_choice.hpp"

namespace plant {

namespace {

// The plant's code size that means "no short codes".
constexpr std::uint32_t plim_short_codes_off = 8;

bool plim_is_kelvane(const std::wstring& key) { return key == L"plate-kelvane"; }

// A node field moved through an aspect page part that works on a field of another integer
// type: the field is handed over in the aspect, and taken back when applying.
template <class Direction, class Part, class Aspect, class Field, class AspectField>
void plim_exchange(Direction direction, Part& part, node_physical_t& node, Field& field, AspectField Aspect::*member)
{
    Aspect aspect;
    aspect.*member = static_cast<AspectField>(field);
    part.transfer(direction, aspect, node);
    if constexpr (Direction::applying)
        field = static_cast<Field>(aspect.*member);
}

} // namespace

node_plate_plim_t::properties_t::properties_t() : plate_tones_properties_t(false, false) {}

void node_plate_plim_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Rows whose widgets are all hidden take no room.
    container << gui::skip_empty_rows;
    node_plate_properties_t::add_controls(container, document);
    dusk_.add_aspect_controls(container, document);
    alarm_.add_aspect_controls(container, document);
    shortcode_label_.caption = translate(L"Short code");
    container << shortcode_label_ << shortcode_combo_ << gui::newline;
    osd_.add_aspect_controls(container, document);
    aux_.add_aspect_controls(container, document);
    notify_.add_controls(container, document);
    if (has_plim_tone_rows())
        plate_tones_properties_t::add_controls(container, plim_tone_rows);
}

void node_plate_plim_t::properties_t::update_controls()
{
    node_plate_properties_t::update_controls();
    plate_tones_properties_t::update_controls();
}

void node_plate_plim_t::properties_t::adjust_kelvane_tone_row(const node_named_t& node)
{
    show_slot(customize_box_, !plim_is_kelvane(node.get_type_name()));
}

void node_plate_plim_t::properties_t::show_shortcode_row(bool shown)
{
    show_slot(shortcode_label_, shown);
    show_slot(shortcode_combo_, shown);
}

bool node_plate_plim_t::properties_t::update_shortcode_row(const node_plate_plim_t& node,
                                                           const doc::document_t& document, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    bool handled = false;
    if (get_root_address(plant) != plim_short_codes_off) {
        const bool modules = has_nodes_of_categories(plant, vertex, make_mask({module_gorra_e, module_combo_e})) ||
                             has_nodes_of_categories(plant, vertex, make_mask({module_kb_e}));
        const bool visible = shortcode_combo_.widget && shortcode_combo_->is_visible();
        handled = (modules && visible) || doc::type_has(node.get_type_name(), doc::capability_e::vrel_panel);
    }
    if (!handled)
        show_shortcode_row(false);
    return handled;
}

template <class Direction>
void node_plate_plim_t::properties_t::transfer_plim(Direction direction, node_plate_plim_t& node,
                                                    doc::document_t& document, vertex_handle_t vertex)
{
    const std::wstring key = node.get_type_name();
    // "Dusk signaled by": the link itself changes (shown everywhere but on a Kelvane panel).
    aspect_dusk_signaled_by_t dusk;
    if constexpr (Direction::applying)
        dusk_.apply_aspect(dusk, node, document, vertex);
    else
        dusk_.show_aspect(dusk, node, document, vertex);
    // Alarm time and door status contact.
    aspect_door_open_alarm_t alarm;
    alarm.alarm_time_ = static_cast<std::int32_t>(node.alarm_time_);
    alarm.alarm_type_ = static_cast<std::int32_t>(node.alarm_type_);
    alarm_.transfer(direction, alarm, node);
    if constexpr (Direction::applying) {
        node.alarm_time_ = static_cast<std::uint32_t>(alarm.alarm_time_);
        node.alarm_type_ = static_cast<std::uint32_t>(alarm.alarm_type_);
    }
    // The on-screen display of the special-code models, outside the plants with Ossel blocks.
    if (is_special_code_model(node) && !doc::is_device_type_allowed(document, L"block_ossel")) {
        plim_exchange(direction, osd_, node, node.osd_enabled_, &aspect_osd_t::osd_enabled_);
    } else {
        show_slot(osd_.osd_label_, false);
        show_slot(osd_.osd_combo_, false);
    }
    if (update_shortcode_row(node, document, vertex)) {
        if constexpr (Direction::applying)
            shortcode_choice_apply(node, document, shortcode_combo_.widget);
        else
            shortcode_choice_show(node, document, shortcode_combo_.widget);
    }
    plim_exchange(direction, aux_, node, node.aux_, &aspect_liftctrl_t::aux_);
    // The tones; the panels with built-in vocal messages offer "Vocal message" too.
    if (doc::type_has(key, doc::capability_e::vocal_message_panel)) {
        set_flags(true, feedback_type());
        set_row_mask(plim_vocal_tone_rows);
    }
    transfer(direction, node.tunes_enabled_, full_call_rings);
    plim_exchange(direction, notify_, node, node.notify_, &aspect_dooropen_notify_t::notify_);
    if (plim_is_kelvane(key)) {
        show_shortcode_row(false);
        adjust_kelvane_tone_row(node);
    }
}

void node_plate_plim_t::properties_t::show(node_plate_plim_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_plate_properties_t::show(node, document, vertex);
    transfer_plim(doc::show_direction_t{}, node, document, vertex);
}

void node_plate_plim_t::properties_t::apply(node_plate_plim_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_plate_properties_t::apply(copy, document, vertex);
    transfer_plim(doc::apply_direction_t{}, copy, document, vertex);
}

doc::property_page_t* node_plate_plim_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_plim_t>(parent, this);
}

} // namespace plant
