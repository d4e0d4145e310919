#pragma once
// The context menus of the I/O nodes: badge inputs and jw16e modules offer "Collect ID"
// (the service-pin collection of the programming services, which stores what the device
// reports as one undoable change). Physical devices get that entry from the programming
// commands' base entries; these two classes are not physical devices, so the entries
// registered here add it at their named level, once.
#include <vector>

#include "core/node_services.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// Adds the entries of the I/O classes at that class level (registered for those classes:
// the node is one of them).
void append_io_menu_entries(node_named_t& node, menu_level_e level, doc::document_t& document,
                            std::vector<node_menu_item_t>& items, vertex_handle_t vertex);

// Registers append_io_menu_entries for both classes in the node menus; a second call changes
// nothing.
void install_io_menus();

} // namespace plant
