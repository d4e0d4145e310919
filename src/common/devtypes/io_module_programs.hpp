#pragma once
// The program and read operations of the Plim-bus I/O modules (TSN08 relay module, Gresk3
// I/O module). They speak the request items of the programming engine, a later layer: the
// I/O layer installs them at start-up. Until then a module's programming notes what it
// leaves out and answers false.
#include <functional>

#include "base/hook.hpp"
#include "core/plant.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_module_tsn08_t;
class node_gresk3plim_t;

struct io_module_programs_t {
    lz::hook_t<bool(node_module_tsn08_t& node, net::programming_helper_t& helper, vertex_handle_t vertex)>
        program_tsn08;
    lz::hook_t<bool(node_gresk3plim_t& node, net::programming_helper_t& helper, vertex_handle_t vertex)>
        program_gresk3;
    // The Gresk3 module's read-back (true when every request was answered; nothing stored).
    lz::hook_t<bool(node_gresk3plim_t& node, net::programming_helper_t& helper, vertex_handle_t vertex)>
        read_gresk3;
};

io_module_programs_t& io_module_programs();

} // namespace plant
