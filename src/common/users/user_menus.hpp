#pragma once
// The context menus of users and cameras.
//
// The base entries of named and physical devices come from the programming commands
// (net::append_node_menu_entries); the entries registered here for the user and camera
// classes follow them:
//   badge user, Pilka multi-user   "Collect code" (the service-pin collection of the
//                                  programming services, run_services().collect_service_pin)
//   camera selector                "Firmware version" (the Tarn version request)
//   Marlo user                     "Tarn Call..." unless the plant is the GSM block plant,
//                                  "SIP Call..." where the document offers "block_ossel"
// Every action holds the document and the node's vertex id and finds the vertex again
// when it runs, so an entry stays good across undo and redo. Entries whose handler is
// not part of the program yet are present without an action.
#include <cstdint>
#include <string>
#include <vector>

#include "core/node_services.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// Registers the entries above in the node menus (once; a second call changes nothing).
void install_user_menus();

} // namespace plant
