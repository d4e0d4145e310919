#pragma once
// The linked-plate choice of module, camera and I/O-module pages: which entrance panel the
// edited node is linked to, as an attachment (colour 0) of the node to a pad of one category
// owned by the panel. The combo items carry the id of the panel's pad (0: "<None>").
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace gui {
class combo_t;
} // namespace gui

namespace plant {

// What a linked-plate combo edits: the node's vertex and the category of the panels' pads.
struct linked_plate_choice_t {
    doc::document_t& document;
    vertex_handle_t vertex;
    category_t category;
};

// The vertex, or its nearest tree ancestor, whose device type is of the IP family (kind
// bit 0) or is "block_plim"; null when there is none up to the root.
vertex_handle_t find_linked_plate_anchor(const plant_t& plant, vertex_handle_t vertex);

// The pad of the category the vertex is attached to (colour 0; the first in edge order),
// with that edge; null (edge untouched) when there is none.
vertex_handle_t find_attached_vertex_of_category(const plant_t& plant, vertex_handle_t vertex, category_t category,
                                                 edge_handle_t& edge);

// The pad has fewer attachments than it declares room for.
bool pad_has_room(const plant_t& plant, vertex_handle_t pad);

// Offers `start` and each of its children in the containment tree, in child order: a node
// that owns a pad of the category with room, is not `edited`, and is not itself attached to
// a pad of that category is appended to the combo (its name, its pad's id) and to `out`.
void collect_linked_plate_candidates(const plant_t& plant, vertex_handle_t start, category_t category,
                                     vertex_handle_t edited, gui::combo_t& combo, vertex_list_t& out);

// Appends the candidates searched from the anchor, then "<None>", and selects the panel the
// node is linked to now (appending it when it is not a candidate), else "<None>".
void fill_linked_plate_combo(const linked_plate_choice_t& choice, gui::combo_t& combo);

// Re-links the node to the chosen panel's pad through undoable edge commands. The current
// choice, no selection, or a pad that has no room left changes nothing.
void store_linked_plate_choice(const linked_plate_choice_t& choice, gui::combo_t& combo);

} // namespace plant
