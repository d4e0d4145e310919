#pragma once
// The sources a relay event may take: for each event class, the nodes a relay-event page
// offers for the event's source pad (category 28) and how the choice is applied.
//
//   door, code 33      the module chooser (scope search) over the user and block types
//   door, other codes  the link selector over the 27 panel, camera and module types, plant-wide
//   input              the plain chooser over the three input types, without "<None>"
//   aux                an aux_tree_predicate_t over the users (and, under a Pavro or modular
//                      Tarn panel, the Tarn blocks: scope search; elsewhere the blocks,
//                      areas, SIP devices and porters of the whole plant, bounded by the call
//                      server), then "<None>"
//   intercom           no choice
//
// A page makes an event_source_chooser_t afresh for its show (fill) and its apply.
#include <string>
#include <vector>

#include "aspects/link_choosers.hpp"
#include "core/graph_queries.hpp"
#include "io/aux_tree.hpp"
#include "modular/modular_io_types.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace gui {
class combo_t;
} // namespace gui

namespace plant {

// The source types of door events: code 33 (six user and block types) and the others (27
// panel, camera and module types).
const type_keys_t& anonymous_door_source_keys();
const type_keys_t& door_source_keys();
// The source types of input events.
const type_keys_t& input_source_keys();

// The predicate of an aux event's sources, and whether they come from the scope search
// (true) or from the whole plant.
aux_tree_predicate_t make_aux_source_predicate(const plant_t& plant, vertex_handle_t event, bool& scoped);

// The source candidates of the event, as its page lists them before "<None>" (in the order
// found); empty for an intercom event or a vertex that is no relay event.
std::vector<named_vertex_t> event_source_candidates(doc::document_t& document, vertex_handle_t event);
// Whether the page of the event lists "<None>" after them (all but input and intercom events).
bool event_source_has_none(const plant_t& plant, vertex_handle_t event);

// The source choice of a relay event's page.
class event_source_chooser_t {
public:
    event_source_chooser_t(doc::document_t& document, vertex_handle_t event);

    // The class of the event (none for a vertex that is no relay event).
    doc::relay_event_class_e event_class() const { return class_; }
    std::uint32_t code() const { return code_; }
    // False for intercom events (and non-events): their page has no source row.
    bool has_choice() const;
    // Replaces the combo's items by the candidates (then "<None>" where the class has it) and
    // selects the current source.
    void fill(gui::combo_t& combo) const;
    // Re-links the source pad to the chosen node through undoable edge commands; the current
    // choice, or no selection, changes nothing.
    void apply(gui::combo_t& combo) const;

private:
    doc::document_t& document_;
    vertex_handle_t event_;
    doc::relay_event_class_e class_ = doc::relay_event_class_e::none;
    std::uint32_t code_ = 0;
};

} // namespace plant
