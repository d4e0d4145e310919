#pragma once
// The programming of the modular devices, by class: the modular Tarn and Pavro panels, the
// lite panel and the CAN module are programmed here; the modular Zefra panel through its own
// slot, which its programming fills at start-up.
#include <functional>

#include "core/plant.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_physical_t;
class node_modular_zefra_t;

struct modular_programs_t {
    // The modular Zefra panel. Until filled, a run leaves the panel out ("Modular panel
    // settings") and fails it.
    std::function<bool(node_modular_zefra_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex)> zefra;
};
modular_programs_t& modular_programs();

// The program operation of a modular device, chosen by its class.
bool program_modular_node(node_physical_t& node, net::programming_helper_t& helper, vertex_handle_t vertex);

// Installs program_modular_node as the modular devices' programming, and the access-code
// writers in the panel catalogue's hooks.
void install_modular_programming();

} // namespace plant
