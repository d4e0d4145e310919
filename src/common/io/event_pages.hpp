#pragma once
// The property pages of the relay events.
//
//   aux      "Event type" ("Aux 1" to "Aux 49", and "Latch " when the relay belongs to a
//            Pavro or modular Tarn panel) and "Event source"
//   door     "Event type:" reading "Plate door open", and "Event target:" ("Event source:"
//            for an anonymous door opening), hidden in the Tarn plants
//   input    "Event type:" reading "Input event", and "Event source" (no "<None>")
//   intercom "Event type": "Intercom 1" to "Intercom 10"
// The source lists and how a choice re-links the event are the relay events' own
// (io/relay_events.hpp). Laying out any of these pages names its document as the one whose
// plant type the event rules go by.
#include "devtypes/combo_handlers.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

// "Aux 1" to "Aux 15" = 1 to 15, "Aux 16" to "Aux 49" = 48 to 81; the Tarn modular-panel
// table ends with "Latch " = 96.
const combo_entry_t* aux_event_type_entries(bool latch);
// "Intercom 1" to "Intercom 10" = 17 to 26.
const combo_entry_t* intercom_event_type_entries();
// The event's relay hangs on a Pavro or modular Tarn panel (the parent of the event's parent
// in the containment tree); false when either is missing.
bool is_on_latch_panel(const plant_t& plant, vertex_handle_t event);

class node_relay_event_aux_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_relay_event_aux_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_relay_event_aux_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t type_combo_;
    gui::combo_slot_t source_combo_;
};

class node_relay_event_door_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_relay_event_door_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_relay_event_door_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t target_combo_;
    gui::label_slot_t target_label_;
};

class node_relay_event_input_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_relay_event_input_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_relay_event_input_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t source_combo_;
};

class node_relay_event_intercom_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_relay_event_intercom_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_relay_event_intercom_t& copy, doc::document_t& document, vertex_handle_t vertex);

    gui::combo_slot_t type_combo_;
};

template <>
struct properties_of<node_relay_event_aux_t> {
    using type = node_relay_event_aux_properties_t;
};
template <>
struct properties_of<node_relay_event_door_t> {
    using type = node_relay_event_door_properties_t;
};
template <>
struct properties_of<node_relay_event_input_t> {
    using type = node_relay_event_input_properties_t;
};
template <>
struct properties_of<node_relay_event_intercom_t> {
    using type = node_relay_event_intercom_properties_t;
};

// Registers the relay-event pages in the node pages (once).
void install_event_pages();

} // namespace plant
