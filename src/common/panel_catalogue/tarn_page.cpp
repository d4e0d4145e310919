#include "panel_catalogue/tarn_page.hpp"

#include <cstdint>

#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "panel_catalogue/plim_page.hpp"
#include "panel_catalogue/shortcode_choice.hpp"
#include "shell/options.hpp"

namespace plant {

namespace {

const combo_entry_t tarn_alarm_times[] = {{L"Disabled", 0}, {L"5 sec", 5},   {L"10 sec", 10}, {L"20 sec", 20},
                                          {L"30 sec", 30},  {L"1 min", 60},  {L"2 min", 120}, {L"5 min", 300},
                                          {nullptr, 0}};
const combo_entry_t tarn_contact_types[] = {{L"Normally closed (NC)", 0}, {L"Normally open (NO)", 1}, {nullptr, 0}};
const combo_entry_t tarn_osd_states[] = {{L"Disabled", 0}, {L"Enabled", 1}, {nullptr, 0}};

// Typed alarm times are taken between these bounds.
constexpr int tarn_alarm_time_min = 5;
constexpr int tarn_alarm_time_max = 300;
const doc::range_validator_t tarn_ring_range{5, 180};
constexpr int tarn_call_time_min = 15;
constexpr int tarn_call_time_max = 60;
constexpr int tarn_call_time_no_limit = 65535;
// The plant-wide short-code size that means short codes are disabled.
constexpr std::uint32_t tarn_shortcodes_disabled = 8;

// The document's device types include the Tarn block: the times are the block's.
bool tarn_times_on_page(const doc::document_t& document) { return !doc::is_device_type_allowed(document, L"block_tarn"); }

bool is_corvane_key(const std::wstring& key)
{
    return key == L"corvane-2" || key == L"corvane-4" || key == L"corvane-a2" || key == L"corvane-a4";
}

template <class W>
bool slot_visible(const gui::widget_slot_t<W>& slot)
{
    auto* widget = gui::query<gui::aspect_visible_t>(slot.widget);
    return widget && widget->is_visible();
}

// An unsigned field through a choice list (see exchange_choice).
void exchange_unsigned(bool apply, gui::combo_slot_t& box, const gui::combo_handler_t& handler, std::uint32_t& field)
{
    std::int32_t value = static_cast<std::int32_t>(field);
    exchange_choice(apply, box, handler, value);
    field = static_cast<std::uint32_t>(value);
}

// A Gorra, Fastel or keypad module hangs on the panel.
bool tarn_has_code_modules(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex && has_nodes_of_categories(plant, vertex, make_mask({module_gorra_e, module_combo_e, module_kb_e}));
}

} // namespace

void node_plate_tarn_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_plate_properties_t::add_controls(container, document);
    if (tarn_times_on_page(document)) {
        call_time_label_.caption = translate(L"Conversation time (s)");
        ring_time_label_.caption = translate(L"Ring time (s)");
        container << call_time_label_ << call_time_edit_ << gui::newline << ring_time_label_ << ring_time_edit_
                  << gui::newline;
    }
    alarm_time_label_.caption = translate(L"Door open alarm time (s)");
    container << alarm_time_label_;
    // The alarm time may be typed as well as chosen.
    if (!alarm_time_combo_.widget)
        alarm_time_combo_.widget = container.factory().make_combo(false);
    container << static_cast<gui::object_t*>(alarm_time_combo_.widget) << gui::newline;
    alarm_type_label_.caption = translate(L"Door status contact");
    shortcode_label_.caption = translate(L"Short code");
    osd_label_.caption = translate(L"OSD enabled");
    container << alarm_type_label_ << alarm_type_combo_ << gui::newline << shortcode_label_ << shortcode_combo_
              << gui::newline << osd_label_ << osd_combo_ << gui::newline;
    plate_tones_properties_t::add_controls(container, plim_tone_rows);
}

template <class Direction>
void node_plate_tarn_t::properties_t::transfer(Direction direction, node_plate_tarn_t& node, doc::document_t& document,
                                               vertex_handle_t vertex)
{
    constexpr bool applying = Direction::applying;
    if (tarn_times_on_page(document)) {
        const int call_max = opt::no_limit_conv.value ? tarn_call_time_no_limit : tarn_call_time_max;
        direction.exchange(
            doc::make_int_field_binding(&node.call_time_, call_time_label_.widget, {tarn_call_time_min, call_max}),
            call_time_edit_.widget);
        direction.exchange(doc::make_int_field_binding(&node.ring_time_, ring_time_label_.widget, tarn_ring_range),
                           ring_time_edit_.widget);
    }

    const std::wstring key = node.get_type_name();
    if (is_corvane_key(key)) {
        gui::hide_row(alarm_time_label_, alarm_time_combo_);
        gui::hide_row(alarm_type_label_, alarm_type_combo_);
    } else {
        exchange_unsigned(applying, alarm_time_combo_,
                          gui::combo_handler_int_t(tarn_alarm_times, tarn_alarm_time_max, tarn_alarm_time_min),
                          node.alarm_time_);
        exchange_unsigned(applying, alarm_type_combo_, gui::combo_handler_t(tarn_contact_types), node.alarm_type_);
    }

    if (key == L"plate_tarn_av")
        exchange_unsigned(applying, osd_combo_, gui::combo_handler_t(tarn_osd_states), node.osd_enabled_);
    else
        gui::hide_row(osd_label_, osd_combo_);

    const plant_t& plant = document.plant_;
    if (get_root_address(plant) != tarn_shortcodes_disabled && tarn_has_code_modules(plant, vertex) &&
        slot_visible(shortcode_combo_)) {
        if constexpr (applying)
            shortcode_choice_apply(node, document, shortcode_combo_.widget);
        else
            shortcode_choice_show(node, document, shortcode_combo_.widget);
    } else {
        gui::hide_row(shortcode_label_, shortcode_combo_);
    }

    plate_tones_properties_t::transfer(direction, node.tunes_enabled_, full_call_rings);
}

void node_plate_tarn_t::properties_t::show(node_plate_tarn_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_plate_properties_t::show(node, document, vertex);
    transfer(doc::show_direction_t{}, node, document, vertex);
}

void node_plate_tarn_t::properties_t::apply(node_plate_tarn_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_plate_properties_t::apply(copy, document, vertex);
    transfer(doc::apply_direction_t{}, copy, document, vertex);
}

doc::property_page_t* node_plate_tarn_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_tarn_t>(parent, this);
}

} // namespace plant
