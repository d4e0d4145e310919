#pragma once
// The programming of a CAN module: one pool, sent in packets of at most 48 bytes.
#include "core/plant.hpp"

namespace net {
class programming_helper_t;
class prog_pool_t;
} // namespace net

namespace plant {

class node_modular_can_t;

// The CAN module's values in sending order: the header of list 36 (16420), its aspects'
// values (72 linked address, 80 LED, the call targets 24, 57, 9), the access entries below
// it (36) and the plant's card settings (unpacked).
void make_modular_can_pool(node_modular_can_t& module, net::programming_helper_t& helper, vertex_handle_t vertex,
                           net::prog_pool_t& pool);
// Builds the pool and sends it (48 bytes a packet, no progress); true.
bool program_modular_can(node_modular_can_t& module, net::programming_helper_t& helper, vertex_handle_t vertex);

} // namespace plant
