#pragma once
// The touch home page of a Kelvane panel for its "Plant.sql": language, virtual-keyboard
// keys, block and group searches, home-page functions and search buttons; and the search
// groups of the plant tree.
#include <cstdint>
#include <vector>

#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "panel_catalogue/panel_sql.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class plant_t;

// Collects the home page of the Kelvane panel at `panel_vertex` into the collector (after its
// call-key users and its own contact). Never writes into the plant: a type-11 key holding
// layout type -1 is read as its positional default.
void collect_kelvane_home_page(net::panel_sql::plant_data_t& data, vertex_handle_t panel_vertex);

// The search groups below `start` at `level` (0 areas, 1 blocks, 2 sub-blocks and user
// groups), each with its contacts; a group without users gets no row.
void collect_search_groups(const plant_t& plant, const category_mask_t& mask, vertex_handle_t start, std::int32_t level,
                           std::vector<net::panel_sql::homepage_search_group_row_t>& groups,
                           std::vector<net::panel_sql::homepage_search_group_contact_row_t>& contacts);
// The users below a group (areas skipped); returns the new count.
std::int32_t collect_search_group_contacts(const plant_t& plant, const category_mask_t& mask, vertex_handle_t group,
                                           std::vector<net::panel_sql::homepage_search_group_contact_row_t>& contacts,
                                           std::int32_t group_id, std::int32_t count);

} // namespace plant
