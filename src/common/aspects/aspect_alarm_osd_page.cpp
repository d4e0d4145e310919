#include "aspects/aspect_alarm_osd_page.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/combo_handlers.hpp"

namespace plant {

namespace {

const combo_entry_t alarm_times[] = {{L"Disabled", 0}, {L"5 sec", 5},   {L"10 sec", 10}, {L"20 sec", 20},
                                     {L"30 sec", 30},  {L"1 min", 60},  {L"2 min", 120}, {L"5 min", 300},
                                     {nullptr, 0}};
// Typed alarm times are taken between these bounds (a listed "Disabled" is not typed).
constexpr int alarm_time_min = 5;
constexpr int alarm_time_max = 300;
const combo_entry_t contact_types[] = {{L"Normally closed (NC)", 0}, {L"Normally open (NO)", 1}, {nullptr, 0}};
const combo_entry_t osd_states[] = {{L"Disabled", 0}, {L"Enabled", 1}, {nullptr, 0}};

} // namespace

// ---- door-open alarm -------------------------------------------------------------------------------

void aspect_door_open_alarm_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    alarm_time_label_.caption = translate(L"Door open alarm time (s)");
    container << alarm_time_label_;
    // The alarm time may be typed as well as chosen.
    if (!alarm_time_combo_.widget)
        alarm_time_combo_.widget = container.factory().make_combo(false);
    container << static_cast<gui::object_t*>(alarm_time_combo_.widget) << gui::newline
              << translate(L"Door status contact") << alarm_type_combo_ << gui::newline;
}

void aspect_door_open_alarm_t::properties_t::transfer_fields(bool apply, aspect_door_open_alarm_t& aspect,
                                                      node_physical_t& node)
{
    if (doc::type_has(node.get_type_name(), doc::capability_e::pavro_panel)) {
        show_slot(alarm_time_label_, false);
        show_slot(alarm_time_combo_, false);
    } else {
        exchange_choice(apply, alarm_time_combo_,
                        gui::combo_handler_int_t(alarm_times, alarm_time_max, alarm_time_min), aspect.alarm_time_);
    }
    exchange_choice(apply, alarm_type_combo_, gui::combo_handler_t(contact_types), aspect.alarm_type_);
}

// ---- on-screen display -------------------------------------------------------------------------------

void aspect_osd_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    osd_label_.caption = translate(L"OSD enabled");
    container << osd_label_ << osd_combo_ << gui::newline;
}

void aspect_osd_t::properties_t::transfer_fields(bool apply, aspect_osd_t& aspect, node_physical_t& node)
{
    // A plate without a display (-1) and the Pavro plates have no row.
    if (aspect.osd_enabled_ == aspect_osd_t::no_display || doc::type_has(node.get_type_name(), doc::capability_e::pavro_panel)) {
        show_slot(osd_combo_, false);
        show_slot(osd_label_, false);
        return;
    }
    exchange_choice(apply, osd_combo_, gui::combo_handler_t(osd_states), aspect.osd_enabled_);
}

} // namespace plant
