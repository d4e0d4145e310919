#pragma once
// The device menus of Ossel gateways and call servers, registered in the node menus after
// the base entries (which already give them "Program subplant"):
//   Ossel gateway  "Save backup" with "debug-level" above 0: the open plant posted as the
//                  gateway's plant backup, to the address the gateway had when the menu
//                  was built
//   call server    "Console" (console.png) when the build level is above 0: the remote
//                  console on the server
#include <vector>

#include "core/node_services.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

class node_ossel_t;
class node_server_t;

// Add the entries of the gateway and of the call server at their physical level.
void append_ossel_menu_entries(node_ossel_t& gateway, menu_level_e level, doc::document_t& document,
                               std::vector<node_menu_item_t>& items, vertex_handle_t vertex);
void append_server_menu_entries(node_server_t& server, menu_level_e level, doc::document_t& document,
                                std::vector<node_menu_item_t>& items, vertex_handle_t vertex);

// Registers both in the node menus, each for its class; a second call changes nothing.
void install_ip_menus();

} // namespace plant
