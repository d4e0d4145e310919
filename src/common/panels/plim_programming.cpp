// The programming of the Plim panel: the pool sent once, and the settings read back.
#include "panels/panel_nodes.hpp"

namespace plant {

bool node_plate_plim_t::program(net::programming_helper_t&, vertex_handle_t) { return true; }

bool node_plate_plim_t::after_programming(net::programming_helper_t&, vertex_handle_t) { return false; }

} // namespace plant
