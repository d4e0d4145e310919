#include "devtypes/aspect_chain.hpp"

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/prog_value.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

namespace plant {

bool has_child_of_type(const plant_t& plant, vertex_handle_t vertex, std::initializer_list<const wchar_t*> keys)
{
    if (!vertex || !plant.contains(vertex))
        return false;
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        const std::wstring key = doc::vertex_type_key(&plant.data(child));
        for (const wchar_t* wanted : keys)
            if (key == wanted)
                return true;
    }
    return false;
}

// ---- ring and call times ---------------------------------------------------------------------

void aspect_ring_call_times_t::properties_t::add_aspect_controls(gui::container_t& container,
                                                                  doc::document_t& document)
{
    if (!is_gsm_plant(document) && !is_single_plate_tarn_plant(document))
        return;
    call_time_label_.caption = translate(L"Conversation time (s)");
    ring_time_label_.caption = translate(L"Ring time (s)");
    container << call_time_label_ << call_time_edit_ << gui::newline << ring_time_label_ << ring_time_edit_
              << gui::newline;
}

template <class Direction>
void aspect_ring_call_times_t::properties_t::transfer(Direction direction, aspect_ring_call_times_t& aspect,
                                                      doc::document_t& document)
{
    const bool gsm = is_gsm_plant(document);
    if (!gsm && !is_single_plate_tarn_plant(document))
        return;
    int call_maximum = gsm ? 600 : 60;
    const int ring_maximum = gsm ? 90 : 180;
    if (opt::no_limit_conv.value)
        call_maximum = 65535;
    direction.exchange(doc::make_int_field_binding(&aspect.call_time_, call_time_label_.widget, {15, call_maximum}),
                       call_time_edit_.widget);
    direction.exchange(doc::make_int_field_binding(&aspect.ring_time_, ring_time_label_.widget, {5, ring_maximum}),
                       ring_time_edit_.widget);
}

void aspect_ring_call_times_t::properties_t::show_aspect(aspect_ring_call_times_t& aspect, node_physical_t&,
                                                          doc::document_t& document, vertex_handle_t)
{
    transfer(doc::show_direction_t{}, aspect, document);
}

void aspect_ring_call_times_t::properties_t::apply_aspect(aspect_ring_call_times_t& aspect, node_physical_t&,
                                                           doc::document_t& document, vertex_handle_t)
{
    transfer(doc::apply_direction_t{}, aspect, document);
}


// ---- LED colour ------------------------------------------------------------------------------------

namespace {

const combo_entry_t led_colors[] = {{L"White", 0}, {L"Blue", 1}, {nullptr, 0}};
const combo_entry_t led_intensities[] = {
    {L"OFF", 0}, {L"Dim", 1}, {L"Medium", 2}, {L"Bright", 3}, {L"Maximum", 4}, {nullptr, 0}};

bool hides_led_color(const node_physical_t& node)
{
    return doc::type_has(node.get_type_name(), doc::capability_e::pavro_panel);
}

// A choice list and an unsigned field through a table.
void exchange_led_choice(doc::show_direction_t, const combo_entry_t* table, std::uint32_t& field, gui::combo_slot_t& combo)
{
    if (!combo.widget)
        return;
    combo->clear();
    gui::combo_handler_t(table).fill(combo.widget, static_cast<int>(field));
}

void exchange_led_choice(doc::apply_direction_t, const combo_entry_t* table, std::uint32_t& field, gui::combo_slot_t& combo)
{
    if (combo.widget)
        field = static_cast<std::uint32_t>(gui::combo_handler_t(table).get_value(combo.widget));
}

} // namespace

void aspect_led_color_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    color_label_.caption = translate(L"LED Color");
    container << color_label_ << color_combo_ << gui::newline << translate(L"LED Intensity") << intensity_combo_
              << gui::newline;
}

template <class Direction>
void aspect_led_color_t::properties_t::transfer(Direction direction, aspect_led_color_t& aspect,
                                                const node_physical_t& node)
{
    // The Pavro panels have no colour choice: the row is hidden and the colour kept.
    const bool color_shown = !hides_led_color(node);
    if (color_label_.widget)
        color_label_->show(color_shown);
    if (color_combo_.widget)
        color_combo_->show(color_shown);
    if (color_shown)
        exchange_led_choice(direction, led_colors, aspect.color_, color_combo_);
    exchange_led_choice(direction, led_intensities, aspect.intensity_, intensity_combo_);
}

void aspect_led_color_t::properties_t::show_aspect(aspect_led_color_t& aspect, node_physical_t& node,
                                                    doc::document_t&, vertex_handle_t)
{
    transfer(doc::show_direction_t{}, aspect, node);
}

void aspect_led_color_t::properties_t::apply_aspect(aspect_led_color_t& aspect, node_physical_t& node,
                                                     doc::document_t&, vertex_handle_t)
{
    transfer(doc::apply_direction_t{}, aspect, node);
}

void aspect_led_color_t::program(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u8(80, static_cast<std::uint8_t>((intensity_ << 1) | color_)));
}

// ---- feedback tones ----------------------------------------------------------------------------------

namespace {

const wchar_t* const tone_captions[plate_tones_properties_t::tone_count] = {L"Keyboard", L"Busy", L"Door open",
                                                                            L"Vocal message"};

constexpr int vocal_tone = 3;
constexpr std::uint32_t call_ring_row = 1u << 4;
constexpr std::uint32_t feedback_row = 1u << 3;
constexpr std::uint32_t call_ring_bits = 0x30;
constexpr std::uint32_t feedback_bits = 0x08;
constexpr int fully_enabled_ring = 0;

void show_widget(gui::aspect_visible_t* widget, bool visible)
{
    if (widget)
        widget->show(visible);
}

// Fills a combo from the table (anew) and selects the value.
void fill_combo(gui::combo_slot_t& slot, const combo_entry_t* table, std::uint32_t value)
{
    if (!slot.widget)
        return;
    slot->clear();
    gui::combo_handler_t(table).fill(slot.widget, static_cast<int>(value));
}

} // namespace

const combo_entry_t plate_tones_properties_t::full_call_rings[] = {
    {L"Silent", 3}, {L"Single ring", 2}, {L"Fully enabled", 0}, {nullptr, 0}};
const combo_entry_t plate_tones_properties_t::two_choice_call_rings[] = {
    {L"Silent", 3}, {L"Fully enabled", 0}, {nullptr, 0}};
const combo_entry_t plate_tones_properties_t::feedback_types[] = {
    {L"Use tones", 1}, {L"Use vocal messages", 0}, {nullptr, 0}};

std::uint32_t get_tune_bits(std::uint32_t tunes, std::uint32_t mask)
{
    std::uint32_t value = 0;
    std::uint32_t out = 1;
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(mask & bit))
            continue;
        if (tunes & bit)
            value |= out;
        out <<= 1;
    }
    return value;
}

void put_tune_bits(std::uint32_t& tunes, std::uint32_t mask, std::uint32_t value)
{
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(mask & bit))
            continue;
        tunes = (value & 1) ? (tunes | bit) : (tunes & ~bit);
        value >>= 1;
    }
}

plate_tones_properties_t::plate_tones_properties_t(bool vocal_module, bool feedback_type)
    : vocal_module_(vocal_module), feedback_type_(feedback_type)
{
}

bool plate_tones_properties_t::offered(int tone) const
{
    return tone == vocal_tone ? vocal_module_ : (row_mask_ & (1u << tone)) != 0;
}

void plate_tones_properties_t::add_controls(gui::container_t& container, std::uint32_t row_mask)
{
    row_mask_ = row_mask;
    container_ = &container;
    window_ = &container.factory();
    if (!customize_box_.widget)
        customize_box_.widget = container.factory().make_checkbox(translate(L"Customize feedback tone use"),
                                                                  [this] { update_controls(); });
    container << gui::push_context << gui::width(288) << static_cast<gui::object_t*>(customize_box_.widget)
              << gui::pop_context << gui::newline;
    for (int tone = 0; tone < tone_count; ++tone) {
        spacers_[tone].caption = L" ";
        tone_boxes_[tone].caption = translate(tone_captions[tone]);
        container << gui::push_context << gui::width(20) << spacers_[tone] << gui::pop_context << tone_boxes_[tone];
        if (tone % 2 == 1)
            container << gui::newline;
    }
    if (row_mask_ & call_ring_row) {
        call_ring_label_.caption = translate(L"Call ring");
        container << call_ring_label_ << call_ring_combo_ << gui::newline;
    }
    if (row_mask_ & feedback_row) {
        feedback_label_.caption = translate(L"Feedback type");
        container << feedback_label_ << feedback_combo_ << gui::newline;
    }
    update_controls();
}

void plate_tones_properties_t::update_controls()
{
    const bool customize = customize_box_.widget && customize_box_->is_checked();
    for (int tone = 0; tone < tone_count; ++tone) {
        const bool row = offered(tone);
        if (row && !customize && tone_boxes_[tone].widget)
            tone_boxes_[tone]->set_checked(true);
        show_widget(tone_boxes_[tone].widget, row && customize);
        show_widget(spacers_[tone].widget, row && customize);
    }
    show_widget(call_ring_label_.widget, customize);
    show_widget(call_ring_combo_.widget, customize);
    if (!customize && call_ring_combo_.widget)
        call_ring_combo_->select_value(fully_enabled_ring);
    show_widget(feedback_label_.widget, customize && feedback_type_);
    show_widget(feedback_combo_.widget, customize && feedback_type_);
    if (container_ && window_)
        window_->set_client_size(container_->compute_layout());
}

void plate_tones_properties_t::read_panel_flags(const node_physical_t& node, const doc::document_t& document,
                                                vertex_handle_t vertex, bool feedback_from_key)
{
    vocal_module_ = false;
    if (feedback_from_key) {
        const std::wstring key = node.get_type_name();
        feedback_type_ = key == L"plate_vrel_a" || key == L"plate_vrel_av";
    }
    vocal_module_ = has_child_of_type(document.plant_, vertex, {L"plate-mod-bf"});
}

void plate_tones_properties_t::transfer(doc::show_direction_t, std::uint32_t& tunes, const combo_entry_t* call_rings)
{
    if (customize_box_.widget)
        customize_box_->set_checked(tunes != 0);
    for (int tone = 0; tone < tone_count; ++tone)
        if ((row_mask_ & (1u << tone)) && tone_boxes_[tone].widget)
            tone_boxes_[tone]->set_checked((tunes & (1u << tone)) == 0);
    if (feedback_type_)
        fill_combo(feedback_combo_, feedback_types, get_tune_bits(tunes, feedback_bits));
    if (vocal_module_ && tone_boxes_[vocal_tone].widget)
        tone_boxes_[vocal_tone]->set_checked((tunes & (1u << vocal_tone)) == 0);
    fill_combo(call_ring_combo_, call_rings, get_tune_bits(tunes, call_ring_bits));
    update_controls();
}

void plate_tones_properties_t::transfer(doc::apply_direction_t, std::uint32_t& tunes, const combo_entry_t* call_rings)
{
    auto put_box = [&tunes](int tone, gui::checkbox_slot_t& box) {
        put_tune_bits(tunes, 1u << tone, box->is_checked() ? 0 : 1);
    };
    for (int tone = 0; tone < tone_count; ++tone)
        if ((row_mask_ & (1u << tone)) && tone_boxes_[tone].widget)
            put_box(tone, tone_boxes_[tone]);
    if (feedback_type_ && feedback_combo_.widget)
        put_tune_bits(tunes, feedback_bits,
                      static_cast<std::uint32_t>(gui::combo_handler_t(feedback_types).get_value(feedback_combo_.widget)));
    // After the feedback type: with a push-button module the box decides bit 3.
    if (vocal_module_ && tone_boxes_[vocal_tone].widget)
        put_box(vocal_tone, tone_boxes_[vocal_tone]);
    if (call_ring_combo_.widget) {
        // A stored ring value the list lacks leaves the combo without a choice; the refusal
        // names the row and that value so the installer knows what to pick.
        int ring = 0;
        if (!gui::get_chosen_value(*call_ring_combo_.widget, ring))
            doc::throw_document_exception(translate(L"Select one item from the drop-down menu") + std::wstring(L"\n\"") +
                                          translate(L"Call ring") + L"\": " + translate(L"stored value") +
                                          L" " + format_number(get_tune_bits(tunes, call_ring_bits), 10));
        put_tune_bits(tunes, call_ring_bits, static_cast<std::uint32_t>(ring));
    }
}

void program_tunes(std::uint32_t tunes, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u8(52, static_cast<std::uint8_t>(~tunes & 0xFF)));
}

} // namespace plant
