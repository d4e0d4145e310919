#pragma once
// The page parts of the two aspects kept as plant-graph links: "Dusk signaled by" (the
// digital input attached to the panel's input-event pad, with its contact state) and
// "Linked to plate:" (the panel a module is attached to). Their apply does not write into
// the node copy: it changes the links at once through undoable edge commands, which join the
// apply's transaction (a later row that refuses rolls them back with the rest).
#include "aspects/aspect_links.hpp"
#include "gui/container.hpp"

namespace plant {

class aspect_dusk_signaled_by_t::properties_t {
public:
    // "Dusk signaled by" and its combo.
    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    // Lists every digital input linked to the root as "<name> - open" and "<name> - closed",
    // then "<None>", and selects the current link. The row is hidden on a Kelvane panel.
    void show_aspect(aspect_dusk_signaled_by_t& aspect, node_physical_t& node, doc::document_t& document,
                     vertex_handle_t vertex);
    // Re-links the input-event pad (category 28) when the choice changed.
    void apply_aspect(aspect_dusk_signaled_by_t& aspect, node_physical_t& node, doc::document_t& document,
                      vertex_handle_t vertex);

    gui::label_slot_t dusk_label_;
    gui::combo_slot_t dusk_combo_;

private:
    void transfer(bool apply, node_physical_t& node, doc::document_t& document, vertex_handle_t vertex);
};

class aspect_linked_plate_t::properties_t {
public:
    // "Linked to plate:" and its combo.
    void add_aspect_controls(gui::container_t& container, doc::document_t& document);
    // Lists "<None>" and the candidate panels and selects the linked one; the row is hidden
    // when something is attached to the module's own pad 59.
    void show_aspect(aspect_linked_plate_t& aspect, node_physical_t& node, doc::document_t& document,
                     vertex_handle_t vertex);
    // Re-links the module when the choice changed (nothing while its own pad 59 is in use).
    void apply_aspect(aspect_linked_plate_t& aspect, node_physical_t& node, doc::document_t& document,
                      vertex_handle_t vertex);

    gui::combo_slot_t plate_combo_;
    gui::label_slot_t plate_label_;

private:
    void transfer(bool apply, doc::document_t& document, vertex_handle_t vertex);
};

} // namespace plant
