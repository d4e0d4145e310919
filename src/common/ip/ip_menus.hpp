#pragma once
// The device menus of Ossel gateways and call servers, added through the node menu hook
// after the base entries (which already give them "Program subplant"):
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

// Adds the entries of the gateway and the call server at their physical level.
void append_ip_menu_entries(node_named_t& node, menu_level_e level, doc::document_t& document,
                            std::vector<node_menu_item_t>& items, vertex_handle_t vertex);

// Puts append_ip_menu_entries on the context-menu hook; a second call changes nothing.
void install_ip_menus();

} // namespace plant
