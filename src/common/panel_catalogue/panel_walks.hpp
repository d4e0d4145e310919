#pragma once
// Walks over the plant that panel programming and the IP-panel files share: the language
// codes of the panels, the keypads and key pads of a panel, the call server above a vertex,
// the camera and translation tests, and the dusk input of a panel. Nothing here changes the
// plant.
//
// Already built and reused (not repeated): plant::has_fastel_translation
// (panels/translation_node.hpp), plant::pad_has_room and plant::collect_linked_plate_candidates
// (aspects/linked_plate.hpp), plant::find_master_ip_panel (panel_catalogue/duplicate_check.hpp),
// plant::is_tarn_av_panel (panel_catalogue/panel_nodes.hpp), the typed child iterator
// plant::child_iterator_t (core/nodes.hpp).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "panel_catalogue/duplicate_check.hpp"
#include "panels/panel_languages.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/translation_node.hpp"

namespace plant {

class aspect_ip_t;

// Languages: language_code, windows_language_id, language_display_name
// (panels/panel_languages.hpp).

// ---- keypads of a panel ---------------------------------------------------------------------

// The pad categories the keypads of a panel hang at, in the order the walks visit them:
// 17, 49, 50, 56, 62.
const std::vector<category_t>& keypad_categories();

// The cell addresses of the panel's keypads in button order: for each keypad category in
// order, depth first, each keypad linked at the panel's pad of that category appends its
// cells (node_keyboard_t::collect_cell_addresses), then the keypads linked at its own pad
// of that category. When the first cells of the list come from category 50, four zero
// entries are put before them. Appends to out.
void collect_button_cell_addresses(const plant_t& plant, vertex_handle_t panel, std::vector<std::uint32_t>& out);

// The key pads of the panel's keypads in the same order, each keypad's keys in key-number
// order (collect_key_buttons); null for a key whose vertex holds no pad_plate_key_t. No
// zero entries. Appends to out.
void collect_linked_key_pads(const plant_t& plant, vertex_handle_t panel, std::vector<pad_plate_key_t*>& out);

// ---- plant lookups --------------------------------------------------------------------------

// The vertex itself or its nearest ancestor on the plant tree that is a call server
// (catalogue_services().is_call_server; none without the hook); null when there is none.
vertex_handle_t find_server_vertex_above(const plant_t& plant, vertex_handle_t vertex);
// The node of that vertex, or null.
const node_t* find_server_above(const plant_t& plant, vertex_handle_t vertex);

// The master IP panel (find_master_ip_panel) as its IP part, or null.
aspect_ip_t* find_master_ip_aspect(const plant_t& plant);

// At least one node is attached at the vertex's pads of category 29 (plate cameras).
bool has_plate_camera(const plant_t& plant, vertex_handle_t vertex);

// The vertex is attached (colour-0 edge) to some pad of the category.
inline bool is_attached_at_category(const plant_t& plant, vertex_handle_t vertex, category_t category)
{
    return is_attached_to_category(plant, vertex, category);
}

// The panel's device-type key is "plate_tarn_av".
inline bool is_tarn_av(const node_named_t& panel) { return is_tarn_av_panel(panel); }

// The dusk input of a panel: the input_ of the node_input_t attached first at the panel's
// category-28 pad, and 1 when that attachment is a colour-0 edge; (0, 0) when nothing is
// attached there or the first node attached is no input.
std::pair<std::uint32_t, std::uint8_t> get_linked_input_number(const plant_t& plant, vertex_handle_t panel);

// Hands collect_button_cell_addresses to the panels that read their keypads' call entries
// through panel_services().collect_linked_io_nodes.
void install_panel_walks();

} // namespace plant
