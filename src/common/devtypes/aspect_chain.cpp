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

namespace {

bool is_gsm_plant(const doc::document_t& document)
{
    return document.get_system_title() == translate(L"GSM block Plant");
}

bool is_single_plate_tarn_plant(const doc::document_t& document)
{
    return document.get_system_title() == translate(L"Single plate Tarn plant");
}

// Whether a node of one of the keys hangs below the vertex over the containment tree.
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

} // namespace

// ---- ring and call times ---------------------------------------------------------------------

void aspect_ring_call_times_t::properties_t::add_aspect_controls(gui::container_t& container,
                                                                  doc::document_t& document)
{
    gsm_plant_ = is_gsm_plant(document);
    if (!gsm_plant_ && !is_single_plate_tarn_plant(document))
        return;
    call_time_label_.caption = translate(L"Conversation time (s)");
    ring_time_label_.caption = translate(L"Ring time (s)");
    container << call_time_label_ << call_time_edit_ << gui::newline << ring_time_label_ << ring_time_edit_
              << gui::newline;
}

namespace {

doc::range_validator_t call_time_range(bool gsm_plant)
{
    const int maximum = opt::no_limit_conv.value ? 65535 : (gsm_plant ? 600 : 60);
    return {15, maximum};
}

doc::range_validator_t ring_time_range(bool gsm_plant) { return gsm_plant ? doc::range_validator_t{5, 90} : doc::range_validator_t{5, 180}; }

} // namespace

void aspect_ring_call_times_t::properties_t::show_aspect(aspect_ring_call_times_t& aspect, node_physical_t&,
                                                          doc::document_t&, vertex_handle_t)
{
    if (!call_time_edit_.widget)
        return;
    doc::show_int_field(doc::make_int_field_binding(&aspect.call_time_, call_time_label_.widget,
                                                    call_time_range(gsm_plant_)),
                        call_time_edit_.widget);
    doc::show_int_field(doc::make_int_field_binding(&aspect.ring_time_, ring_time_label_.widget,
                                                    ring_time_range(gsm_plant_)),
                        ring_time_edit_.widget);
}

void aspect_ring_call_times_t::properties_t::apply_aspect(aspect_ring_call_times_t& aspect, node_physical_t&,
                                                           doc::document_t&, vertex_handle_t)
{
    if (!call_time_edit_.widget)
        return;
    doc::commit_int_field(doc::make_int_field_binding(&aspect.call_time_, call_time_label_.widget,
                                                      call_time_range(gsm_plant_)),
                          call_time_edit_.widget);
    doc::commit_int_field(doc::make_int_field_binding(&aspect.ring_time_, ring_time_label_.widget,
                                                      ring_time_range(gsm_plant_)),
                          ring_time_edit_.widget);
}


// ---- LED colour ------------------------------------------------------------------------------------

namespace {

const combo_entry_t led_colors[] = {{L"White", 0}, {L"Blue", 1}, {nullptr, 0}};
const combo_entry_t led_intensities[] = {
    {L"OFF", 0}, {L"Dim", 1}, {L"Medium", 2}, {L"Bright", 3}, {L"Maximum", 4}, {nullptr, 0}};

bool hides_led_color(const node_physical_t& node)
{
    const std::wstring key = node.get_type_name();
    return key == L"plate-pavroa" || key == L"plate-pavrov" || key == L"plate-pavrov-plus";
}

} // namespace

void aspect_led_color_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    color_label_.caption = translate(L"LED Color");
    container << color_label_ << color_combo_ << gui::newline << translate(L"LED Intensity") << intensity_combo_
              << gui::newline;
}

void aspect_led_color_t::properties_t::show_aspect(aspect_led_color_t& aspect, node_physical_t& node,
                                                    doc::document_t&, vertex_handle_t)
{
    const bool color_shown = !hides_led_color(node);
    if (color_label_.widget)
        color_label_->show(color_shown);
    if (color_combo_.widget) {
        color_combo_->show(color_shown);
        color_combo_->clear();
        gui::combo_handler_t(led_colors).fill(color_combo_.widget, static_cast<int>(aspect.color_));
    }
    if (intensity_combo_.widget) {
        intensity_combo_->clear();
        gui::combo_handler_t(led_intensities).fill(intensity_combo_.widget, static_cast<int>(aspect.intensity_));
    }
}

void aspect_led_color_t::properties_t::apply_aspect(aspect_led_color_t& aspect, node_physical_t& node,
                                                     doc::document_t&, vertex_handle_t)
{
    if (color_combo_.widget && !hides_led_color(node))
        aspect.color_ = static_cast<std::uint32_t>(gui::combo_handler_t(led_colors).get_value(color_combo_.widget));
    if (intensity_combo_.widget)
        aspect.intensity_ =
            static_cast<std::uint32_t>(gui::combo_handler_t(led_intensities).get_value(intensity_combo_.widget));
}

void aspect_led_color_t::program(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u8(80, static_cast<std::uint8_t>((intensity_ << 1) | color_)));
}

// ---- feedback tones ----------------------------------------------------------------------------------

namespace {

const wchar_t* const tone_captions[plate_tones_properties_t::tone_count] = {L"Keyboard", L"Busy", L"Door open",
                                                                            L"Vocal message"};
const combo_entry_t call_rings[] = {{L"Silent", 3}, {L"Single ring", 2}, {L"Fully enabled", 0}, {nullptr, 0}};
const combo_entry_t gsm_call_rings[] = {{L"Silent", 3}, {L"Fully enabled", 0}, {nullptr, 0}};
const combo_entry_t feedback_types[] = {{L"Use tones", 1}, {L"Use vocal messages", 0}, {nullptr, 0}};

constexpr int vocal_tone = 3;
constexpr std::uint32_t call_ring_flag = 1u << 4;
constexpr std::uint32_t feedback_flag = 1u << 3;
constexpr int call_ring_shift = 4;
constexpr std::uint32_t feedback_bit = 1u << 3;

void show_widget(gui::aspect_visible_t* widget, bool visible)
{
    if (widget)
        widget->show(visible);
}

} // namespace

plate_tones_properties_t::plate_tones_properties_t(bool first_flag, bool second_flag, std::uint32_t tone_flags,
                                                   bool gsm_ring_list)
    : first_flag_(first_flag), second_flag_(second_flag), tone_flags_(tone_flags), gsm_ring_list_(gsm_ring_list)
{
}

void plate_tones_properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    container_ = &container;
    window_ = &container.factory();
    if (!customize_box_.widget)
        customize_box_.widget = container.factory().make_checkbox(translate(L"Customize feedback tone use"),
                                                                  [this] { update_visibility(); });
    container << gui::push_context << gui::width(288) << static_cast<gui::object_t*>(customize_box_.widget)
              << gui::pop_context << gui::newline;
    for (int tone = 0; tone < tone_count; ++tone) {
        spacers_[tone].caption = L" ";
        tone_boxes_[tone].caption = translate(tone_captions[tone]);
        container << gui::push_context << gui::width(20) << spacers_[tone] << gui::pop_context << tone_boxes_[tone];
        if (tone % 2 == 1)
            container << gui::newline;
    }
    if (tone_flags_ & call_ring_flag) {
        call_ring_label_.caption = translate(L"Call ring");
        container << call_ring_label_ << call_ring_combo_ << gui::newline;
    }
    if (tone_flags_ & feedback_flag) {
        feedback_label_.caption = translate(L"Feedback type");
        container << feedback_label_ << feedback_combo_ << gui::newline;
    }
}

void plate_tones_properties_t::update_visibility()
{
    const bool customize = customize_box_.widget && customize_box_->is_checked();
    for (int tone = 0; tone < tone_count; ++tone) {
        bool shown = false;
        if (tone == vocal_tone) {
            shown = customize && first_flag_;
        } else if (tone_flags_ & (1u << tone)) {
            shown = customize;
            if (!customize && tone_boxes_[tone].widget)
                tone_boxes_[tone]->set_checked(true);
        }
        show_widget(tone_boxes_[tone].widget, shown);
        show_widget(spacers_[tone].widget, shown);
    }
    show_widget(call_ring_label_.widget, customize);
    show_widget(call_ring_combo_.widget, customize);
    if (!customize && call_ring_combo_.widget)
        call_ring_combo_->select_value(0);
    show_widget(feedback_label_.widget, customize && second_flag_);
    show_widget(feedback_combo_.widget, customize && second_flag_);
    if (!container_ || !window_)
        return;
    window_->set_client_size(container_->compute_layout());
}

void plate_tones_properties_t::show_tunes(std::uint32_t tunes, node_physical_t& node, doc::document_t& document,
                                          vertex_handle_t vertex)
{
    const std::wstring key = node.get_type_name();
    second_flag_ = key == L"plate_vrel_a" || key == L"plate_vrel_av";
    first_flag_ = has_child_of_type(document.plant_, vertex, {L"plate-mod-bf"});
    if (call_ring_combo_.widget) {
        call_ring_combo_->clear();
        gui::combo_handler_t(gsm_ring_list_ ? gsm_call_rings : call_rings)
            .fill(call_ring_combo_.widget, static_cast<int>((tunes >> call_ring_shift) & 3));
    }
    if (feedback_combo_.widget) {
        feedback_combo_->clear();
        gui::combo_handler_t(feedback_types).fill(feedback_combo_.widget, (tunes & feedback_bit) ? 1 : 0);
    }
    if (customize_box_.widget)
        customize_box_->set_checked(tunes != 0);
    for (int tone = 0; tone < tone_count; ++tone) {
        const bool offered = tone == vocal_tone ? first_flag_ : (tone_flags_ & (1u << tone)) != 0;
        if (offered && tone_boxes_[tone].widget)
            tone_boxes_[tone]->set_checked((tunes & (1u << tone)) == 0);
    }
    update_visibility();
}

void plate_tones_properties_t::apply_tunes(std::uint32_t& tunes)
{
    auto put_bit = [&tunes](std::uint32_t bit, bool set) { tunes = set ? (tunes | bit) : (tunes & ~bit); };
    for (int tone = 0; tone < tone_count; ++tone) {
        const bool offered = tone == vocal_tone ? first_flag_ : (tone_flags_ & (1u << tone)) != 0;
        if (offered && tone_boxes_[tone].widget)
            put_bit(1u << tone, !tone_boxes_[tone]->is_checked());
    }
    if (second_flag_ && feedback_combo_.widget)
        put_bit(feedback_bit, gui::combo_handler_t(feedback_types).get_value(feedback_combo_.widget) & 1);
    if (call_ring_combo_.widget) {
        const int ring = gui::combo_handler_t(gsm_ring_list_ ? gsm_call_rings : call_rings)
                             .get_value(call_ring_combo_.widget);
        put_bit(1u << call_ring_shift, (ring & 1) != 0);
        put_bit(1u << (call_ring_shift + 1), (ring & 2) != 0);
    }
}

void program_tunes(std::uint32_t tunes, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u8(52, static_cast<std::uint8_t>(~tunes & 0xFF)));
}

} // namespace plant
