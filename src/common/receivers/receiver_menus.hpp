#pragma once
// The context-menu entries of the receivers and the switchboard, after the physical
// device's entries:
//   every receiver          "Call..." (the test call) when it has an identifier
//   Halvex Fenn receiver    then "Make master", or "Make slave" on the master
//   switchboard             "Build SD users file" when it has an identifier
// The Nuvel distributors keep the physical menu, the oqf-wze device the panel menu. Every
// action holds the document and the node's vertex id and finds the vertex again when it
// runs.
#include <cstdint>
#include <vector>

#include "core/node_services.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {


// The master choice of an apartment, for the Halvex Fenn receiver at the vertex: the
// apartment's master (the first master below the nearest Marlo user) becomes a slave, and
// the receiver becomes the master unless it was that master. One undo step; the views
// are refreshed.
void toggle_halvex_master(doc::document_t& document, vertex_handle_t vertex);

// Registers the entries above in the node menus (once; a second call changes nothing).
void install_receiver_menus();

} // namespace plant
