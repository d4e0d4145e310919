#pragma once
// The user entries a modular panel or its display module programs: one short_code_t per user
// callable from the panel, checked for short-code clashes, ordered by name.
//
// Every builder collects the panel's user entries in mode 0 (a node on the panel's display
// pad, 63) or 1 (else a node on its keyboard pad, 64); a panel with neither collects
// nothing. With a plant-wide code size other than 0 and 8 the entries are checked for
// clashes; a clash is written to the helper's log as "Cannot use short codes on <name> -
// (<identifier>), because there are duplicates (<clash>)" and returned, and everything is
// still collected. Then sorted by short_code_less with repeats (same address and code)
// dropped, the multi-user entries added (display module and Zefra panel), the Modra marking
// applied (display module) and everything sorted by name (natural order, case ignored,
// stable).
#include <cstdint>
#include <string>
#include <vector>

#include "core/plant.hpp"
#include "devtypes/panel_steps.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_modular_display_t;
class node_modular_tarn_t;
class node_modular_zefra_t;

// The display module at `display`: its panel is the owner of the keyboard pad (64) it hangs
// on, else of its display pad (63); the clash line names the panel. Size: the plant's code
// size. A display module whose tree parent is a "plate-modra-a" or "plate-modra-av" panel
// directly below the plant root sends every name: flags 1 become 3, 5 become 7.
std::wstring collect_short_codes(net::programming_helper_t& helper, const node_modular_display_t& display,
                                 vertex_handle_t vertex, std::vector<short_code_t>& out);
// A modular Tarn or Pavro panel; the clash line names its module on pad 64, else on pad 63.
// Size: the plant's code size. No multi-user entries.
std::wstring collect_short_codes(net::programming_helper_t& helper, const node_modular_tarn_t& panel,
                                 vertex_handle_t vertex, std::vector<short_code_t>& out);
// A modular Zefra panel, as the Tarn panel with the panel's shortcode_size_ for the check,
// and the multi-user entries.
std::wstring collect_short_codes(net::programming_helper_t& helper, const node_modular_zefra_t& panel,
                                 vertex_handle_t vertex, std::vector<short_code_t>& out);

// The multi-user entries of the panel: from the vertices on its call pads (16; 24 in mode 2),
// each vertex visited once, down the plant tree; at each Marlo user every Pilka multi-user on
// the user's pads 47, 8 and 23 whose name the list does not yet hold with the user's address
// gives {3 when the multi-user hangs on the panel's pad 39, else 1; the user's address; the
// multi-user's name; no code}.
void collect_multi_user_entries(const plant_t& plant, vertex_handle_t panel, int mode,
                                std::vector<short_code_t>& out);
// One step of that walk: the vertex (unless visited) and the tree below it.
void collect_multi_user_entries_below(const plant_t& plant, vertex_handle_t vertex, const vertex_list_t& visible,
                                      vertex_list_t& visited, std::vector<short_code_t>& out);

} // namespace plant
