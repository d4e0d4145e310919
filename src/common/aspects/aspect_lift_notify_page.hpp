#pragma once
// The page parts of the lift-control aspect ("Door open twin Aux": which aux event goes
// with a door opening) and of the door-open notification aspect ("Notify door open
// input"): one choice list each, no type-key test.
#include "aspects/aspect_lift_notify.hpp"
#include "devtypes/aspect_io_use.hpp"

namespace plant {

// The aux events a door opening may raise, as a combo table: "No event" = 0, "Aux 1" to
// "Aux 15" = 1 to 15, "Aux 16" to "Aux 49" = 48 to 81 (also the camera page's list).
const combo_entry_t* aux_event_entries();

class aspect_liftctrl_t::properties_t : public aspect_transfer_t<aspect_liftctrl_t::properties_t, aspect_liftctrl_t> {
public:
    // A caption "Door open twin Aux", then the list.
    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    // A stored value the list lacks shows no selection; applying without one is an error.
    void transfer_fields(bool apply, aspect_liftctrl_t& aspect, node_physical_t& node);

    gui::combo_slot_t aux_combo_;
};

class aspect_dooropen_notify_t::properties_t
    : public aspect_transfer_t<aspect_dooropen_notify_t::properties_t, aspect_dooropen_notify_t> {
public:
    // A caption "Notify door open input", then the list (also the notification row of pages
    // outside the aspect chains).
    void add_controls(gui::container_t& container, doc::document_t& document);
    void add_aspect_controls(gui::container_t& container, doc::document_t& document)
    {
        properties_t::add_controls(container, document);
    }
    void transfer_fields(bool apply, aspect_dooropen_notify_t& aspect, node_physical_t& node);

    gui::combo_slot_t notify_combo_;
};

} // namespace plant
