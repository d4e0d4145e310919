#pragma once
// Small questions the property pages, menus, checks, panel programming and the IP-panel file
// writers ask of the entrance panels: family and model tests, the panel's IP address, its call
// entry and the pads it owns. An IP panel's master flag and account change through
// doc::document_t::update_ip_panel_value / update_ip_panel_text (core/document.hpp), one
// undoable command each, with node_plate_ip_t::exchange_master / set_account as setters.
//
// Already built with the panel classes and reused here (not repeated):
//   plant::is_corvane_panel, plant::is_special_code_model, plant::is_tarn_av_panel
//     (panel_catalogue/panel_nodes.hpp);
//   node_plate_ip_t::is_master / exchange_master / get_local_file_path (panel_catalogue/ip_panels.hpp);
//   plant::find_attached_vertex_of_category, plant::pad_has_room (aspects/linked_plate.hpp);
//   the call entry itself: node_plate_t::get_address_info (core/nodes.hpp);
//   the list entry copy: plant::copy_with_visibility (devtypes/badge_entries.hpp).
#include <cstdint>
#include <string>

#include "aspects/linked_plate.hpp"
#include "core/nodes.hpp"
#include "devtypes/badge_entries.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace plant {

class plant_t;

// Whether the panel takes no SIP call: the Tarn panels, the Corvane panels among them
// (node_plate_t's slot 35, lacks_sip_call).
inline bool is_tarn_panel(const node_plate_t& panel) { return panel.lacks_sip_call(); }

// The "ip_" text of the IP panel (IP, Kelvane or modular IP) at the vertex; empty for any
// other node or no vertex.
std::wstring get_plate_ip_address(const plant_t& plant, vertex_handle_t vertex);

// The call entry a panel gives to the call lists (node_plate_t::get_address_info, slot 27):
// its address and name, flags 11 for a Vrel panel, | 3 for a "module-tsn08" on the
// accessories pads (25) or a node on a category-60 pad, | 2 for a node on 31 or 64 or a
// "plate-na-can" on 25, | 1 for a node on 19 or 65 or a "plate-can-rfid" on 25, | 0x10 for a
// panel with video inputs or a node on its camera pads (29); the low byte of its aux.
void get_call_entry(node_value_text_t& entry, const plant_t& plant, vertex_handle_t panel);

// Whether the node at the vertex owns (colour-2 edge) a pad of the category; false for a
// vertex without edges.
bool has_pad_of_category(const plant_t& plant, vertex_handle_t vertex, category_t category);

// A copy of the list entry; without `keep` its user name (the fourth text) is emptied.
inline void copy_with_text(node_entry_t& out, const node_entry_t& entry, bool keep)
{
    out = copy_with_visibility(entry, keep);
}

} // namespace plant
