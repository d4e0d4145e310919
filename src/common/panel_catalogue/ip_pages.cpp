#include "panel_catalogue/ip_pages.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "panel_catalogue/duplicate_check.hpp"
#include "shell/options.hpp"

namespace plant {

const combo_entry_t ip_panel_languages[] = {
    {L"Croatian", 26},  {L"Danish", 6},      {L"Dutch", 19},    {L"English", 9},  {L"Estonian", 37},
    {L"Finnish", 11},   {L"French", 12},     {L"German", 7},    {L"Hungarian", 14}, {L"Italian", 16},
    {L"Latvian", 38},   {L"Norwegian", 20},  {L"Polish", 21},   {L"Portuguese", 22}, {L"Russian", 25},
    {L"Spanish", 10},   {L"Swedish", 29},    {L"Ukrainian", 34}, {L"Vadiv", 170},  {nullptr, 0}};

const combo_entry_t kelvane_panel_languages[] = {
    {L"English", 9},  {L"Italian", 16}, {L"French", 12},   {L"German", 7},    {L"Dutch", 19},
    {L"Spanish", 10}, {L"Polish", 21},  {L"Portuguese", 22}, {L"Russian", 25}, {L"Danish", 6},
    {L"Finnish", 11}, {L"Slovenian", 36}, {L"Swedish", 29}, {L"Norwegian", 20}, {nullptr, 0}};

namespace {

constexpr wchar_t ip_page_kelvane_key[] = L"plate-kelvane";

const combo_entry_t ip_page_addressing_modes[] = {{L"Static", 0}, {L"DHCP", 1}, {nullptr, 0}};
const combo_entry_t ip_page_led_colors[] = {{L"White", 0}, {L"Blue", 1}, {nullptr, 0}};
const combo_entry_t ip_page_led_intensities[] = {{L"OFF", 0},    {L"Dim", 1},     {L"Medium", 2},
                                                 {L"Bright", 3}, {L"Maximum", 4}, {nullptr, 0}};

constexpr int ip_page_call_time_min = 15;
constexpr int ip_page_call_time_max = 180;
constexpr int ip_page_call_time_no_limit = 65535;
constexpr doc::range_validator_t ip_page_ring_times{5, 180};
constexpr int ip_page_note_width = 432;
constexpr int ip_page_note_height = 78;
constexpr std::int32_t ip_page_static_mode = 0;

const wchar_t ip_page_master_note[] =
    L"The \u201cRing time\u201d is the max ringing time if the Nimbrel function is not enabled. If the function "
    L"Nimbrel is enabled, this parameter shall be greater than the \u201cRing time on forward\u201d value set below.";
const wchar_t ip_page_slave_note[] =
    L"The \u201cRing time\u201d  is the max timeout for which the entry panel waits for the call was answered. If "
    L"the call is forwarded, this timeout restarts at each call divert. It shall be greater than the value of  "
    L"\u201cRing time on forward\u201d set on the server.";
const wchar_t ip_page_forward_note[] =
    L"The \u201cRing time on forward\u201d  is the max ringing time for each call divert, included the first, if any "
    L"conditional call forward are configured or the function Nimbrel is enabled.";

template <class W>
bool ip_page_visible(const gui::widget_slot_t<W>& slot)
{
    auto* widget = gui::query<gui::aspect_visible_t>(slot.widget);
    return widget && widget->is_visible();
}

// A long note, wrapped in a box of its own.
void ip_page_add_note(gui::container_t& container, gui::label_slot_t& note, const wchar_t* text)
{
    note.caption = translate(text);
    container << gui::push_context << gui::size(ip_page_note_width, ip_page_note_height) << note << gui::newline
              << gui::pop_context;
}

// The field through the list of the table (exchange_choice), whatever its integer type.
template <class Direction, class Field>
void ip_page_exchange_choice(Direction, gui::combo_slot_t& combo, const combo_entry_t* table, Field& field)
{
    std::int32_t value = static_cast<std::int32_t>(field);
    exchange_choice(Direction::applying, combo, gui::combo_handler_t(table), value);
    field = static_cast<Field>(value);
}

template <class Direction>
void ip_page_exchange_check(Direction, gui::checkbox_slot_t& box, bool& field)
{
    if (!box.widget)
        return;
    if constexpr (Direction::applying)
        field = box->is_checked();
    else
        box->set_checked(field);
}

// The language row shows on a Kelvane panel, and on the others once a display or push-button
// module hangs directly on the panel.
bool ip_page_language_shown(const node_physical_t& node, const plant_t& plant, vertex_handle_t vertex)
{
    if (node.get_type_name() == ip_page_kelvane_key)
        return true;
    if (!vertex || !plant.contains(vertex))
        return false;
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        const auto* named = dynamic_cast<const node_named_t*>(&plant.data(child));
        if (named && (named->get_type_name() == L"plate-mod-dy" || named->get_type_name() == L"plate-mod-bf"))
            return true;
    }
    return false;
}

} // namespace

// ---- IP part ---------------------------------------------------------------------------------------

void node_plate_ip_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Rows whose widgets are hidden (the master or slave notes, a DHCP panel's address) take
    // no room.
    container << gui::skip_empty_rows;
    node_plate_ip_chain_t::properties_t::add_controls(container, document);
    add_rows_before_ip(container, document);

    ip_mode_label_.caption = translate(L"Addressing mode");
    ip_label_.caption = translate(L"IP address");
    call_time_label_.caption = translate(L"Conversation time (s)");
    ring_time_label_.caption = translate(L"Ring time (s)");
    forw_time_label_.caption = translate(L"Ring time on forw. (s)");
    backup_box_.caption = translate(L"Save plant backup");
    aux_broadcast_box_.caption = translate(L"Send AUX always");
    language_label_.caption = translate(L"Language");

    container << ip_mode_label_ << ip_mode_combo_ << gui::newline;
    container << ip_label_ << ip_edit_ << gui::newline;
    container << call_time_label_ << call_time_edit_ << gui::newline;
    ip_page_add_note(container, master_note_, ip_page_master_note);
    ip_page_add_note(container, slave_note_, ip_page_slave_note);
    container << ring_time_label_ << ring_time_edit_ << gui::newline;
    ip_page_add_note(container, forward_note_, ip_page_forward_note);
    container << forw_time_label_ << forw_time_edit_ << gui::newline;
    container << backup_box_ << gui::newline << aux_broadcast_box_ << gui::newline;

    ip_container_ = &container;
    if (ip_mode_combo_.widget)
        ip_mode_combo_->set_callback([this] { on_addressing_mode_changed(); });
    add_account_row(container);
    container << language_label_ << language_combo_ << gui::newline;
}

void node_plate_ip_t::properties_t::update_ip_address_row()
{
    int mode = ip_page_static_mode;
    const bool shown = !ip_mode_combo_.widget || !gui::get_chosen_value(*ip_mode_combo_.widget, mode) ||
                       mode == ip_page_static_mode;
    show_slot(ip_label_, shown);
    show_slot(ip_edit_, shown);
}

void node_plate_ip_t::properties_t::on_addressing_mode_changed()
{
    update_ip_address_row();
    gui::relayout_container(ip_container_);
}

template <class Direction>
void node_plate_ip_t::properties_t::transfer_ip(Direction direction, node_plate_ip_t& node, doc::document_t& document,
                                                vertex_handle_t vertex)
{
    const doc::text_field_binding_t ip_binding = doc::make_ip_address_binding(&node.ip_, ip_label_.widget);
    if constexpr (Direction::applying)
        doc::commit_text_field(ip_binding, ip_edit_.widget);
    else
        doc::show_text_field(ip_binding, ip_edit_.widget);
    ip_page_exchange_choice(direction, ip_mode_combo_, ip_page_addressing_modes, node.ip_mode_);
    // A DHCP panel has no address row, on show as on the user's choice.
    update_ip_address_row();

    const int call_max = opt::no_limit_conv.value ? ip_page_call_time_no_limit : ip_page_call_time_max;
    direction.exchange(doc::make_int_field_binding(&node.call_time_, call_time_label_.widget,
                                                   {ip_page_call_time_min, call_max}),
                       call_time_edit_.widget);
    direction.exchange(doc::make_int_field_binding(&node.ring_time_, ring_time_label_.widget, ip_page_ring_times),
                       ring_time_edit_.widget);
    // The forward time is moved whether its row shows or not.
    direction.exchange(doc::make_int_field_binding(&node.forw_time_, forw_time_label_.widget, ip_page_ring_times),
                       forw_time_edit_.widget);

    const bool master = node.master_ != 0;
    if (master && ip_page_visible(backup_box_)) {
        ip_page_exchange_check(direction, backup_box_, node.make_backup_);
        show_slot(master_note_, true);
        show_slot(slave_note_, false);
    } else {
        show_slot(backup_box_, false);
        show_slot(master_note_, false);
        show_slot(slave_note_, true);
        show_slot(forward_note_, false);
        show_slot(forw_time_label_, false);
        show_slot(forw_time_edit_, false);
    }
    ip_page_exchange_check(direction, aux_broadcast_box_, node.aux_broadcast_);

    const bool language_shown = ip_page_language_shown(node, document.plant_, vertex);
    show_slot(language_label_, language_shown);
    show_slot(language_combo_, language_shown);
    // The list is moved even while its row is hidden.
    const bool kelvane = node.get_type_name() == ip_page_kelvane_key;
    ip_page_exchange_choice(direction, language_combo_, kelvane ? kelvane_panel_languages : ip_panel_languages,
                            node.language_);
}

void node_plate_ip_t::properties_t::show(node_plate_ip_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    // The heading: the type's display name, and " (Master)" for a master panel.
    doc::device_type_info_t* type = node.get_device_type_info();
    caption_ = type ? type->get_display_name() : node.get_name();
    if (node.master_ != 0)
        caption_ += translate(L" (Master)");
    node_plate_ip_chain_t::properties_t::show(node, document, vertex);
    properties_account_aspect_t::show(node, document, vertex);
    transfer_ip(doc::show_direction_t{}, node, document, vertex);
}

void node_plate_ip_t::properties_t::apply(node_plate_ip_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_plate_ip_chain_t::properties_t::apply(copy, document, vertex);
    properties_account_aspect_t::apply(copy, document, vertex);
    transfer_ip(doc::apply_direction_t{}, copy, document, vertex);
}

doc::text_check_t node_plate_ip_t::properties_t::account_duplicate_check(const doc::document_t& document,
                                                                         vertex_handle_t vertex) const
{
    return make_ip_duplicate_check(document.plant_, vertex);
}

// ---- modular IP part --------------------------------------------------------------------------------

void node_plate_modular_ip_t::properties_t::add_rows_before_ip(gui::container_t& container, doc::document_t&)
{
    led_color_label_.caption = translate(L"LED Color");
    led_intensity_label_.caption = translate(L"LED Intensity");
    container << led_color_label_ << led_color_combo_ << gui::newline << led_intensity_label_
              << led_intensity_combo_ << gui::newline;
}

void node_plate_modular_ip_t::properties_t::show(node_plate_modular_ip_t& node, doc::document_t& document,
                                                 vertex_handle_t vertex)
{
    node_plate_ip_t::properties_t::show(node, document, vertex);
    ip_page_exchange_choice(doc::show_direction_t{}, led_color_combo_, ip_page_led_colors, node.color_);
    ip_page_exchange_choice(doc::show_direction_t{}, led_intensity_combo_, ip_page_led_intensities, node.intensity_);
}

void node_plate_modular_ip_t::properties_t::apply(node_plate_modular_ip_t& copy, doc::document_t& document,
                                                  vertex_handle_t vertex)
{
    node_plate_ip_t::properties_t::apply(copy, document, vertex);
    ip_page_exchange_choice(doc::apply_direction_t{}, led_color_combo_, ip_page_led_colors, copy.color_);
    ip_page_exchange_choice(doc::apply_direction_t{}, led_intensity_combo_, ip_page_led_intensities,
                            copy.intensity_);
}

// ---- dialogs ---------------------------------------------------------------------------------------

doc::property_page_t* node_plate_ip_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_ip_t>(parent, this);
}

doc::property_page_t* node_plate_kelvane_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_kelvane_t>(parent, this);
}

doc::property_page_t* node_plate_modular_ip_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_modular_ip_t>(parent, this);
}

} // namespace plant
