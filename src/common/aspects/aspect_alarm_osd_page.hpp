#pragma once
// The page parts of the door-open alarm aspect (the alarm time, a list that also takes a
// typed number of seconds, and the door-status contact) and of the on-screen display aspect.
// The Pavro plates have neither an alarm time nor a display: those rows stay hidden there,
// and so does the display row of a plate whose value is -1 (no display).
#include "aspects/aspect_alarm_osd.hpp"
#include "devtypes/aspect_io_use.hpp"

namespace plant {

class aspect_door_open_alarm_t::properties_t
    : public aspect_transfer_t<aspect_door_open_alarm_t::properties_t, aspect_door_open_alarm_t> {
public:
    // "Door open alarm time (s)" with an editable list, then on a row of its own "Door status
    // contact" with its list.
    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    // The alarm-time row is neither shown nor read on a Pavro plate. A typed alarm time is
    // taken between 5 and 300 seconds; a text that is not a plain decimal number is an error.
    void transfer_fields(bool apply, aspect_door_open_alarm_t& aspect, node_physical_t& node);

    gui::label_slot_t alarm_time_label_;
    gui::combo_slot_t alarm_time_combo_;
    gui::combo_slot_t alarm_type_combo_;
};

class aspect_osd_t::properties_t : public aspect_transfer_t<aspect_osd_t::properties_t, aspect_osd_t> {
public:
    // "OSD enabled", then its list.
    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    // The row is neither shown nor read for a plate without a display (-1) or a Pavro plate.
    void transfer_fields(bool apply, aspect_osd_t& aspect, node_physical_t& node);

    gui::combo_slot_t osd_combo_;
    gui::label_slot_t osd_label_;
};

} // namespace plant
