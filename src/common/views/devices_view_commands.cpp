// The editing commands of the devices view on the plant tree: clipboard, delete, the drop
// of a device type and the context menu. Until they are built they leave the plant alone.
#include "views/devices_view.hpp"

namespace doc {

void view_tree_t::cut_item(gui::tree_item_t*) {}
void view_tree_t::copy_item(gui::tree_item_t*) {}
void view_tree_t::paste_item(gui::tree_item_t*) {}
void view_tree_t::delete_item(gui::tree_item_t*) {}
void view_tree_t::connect_to_item(gui::tree_item_t*) {}
void view_tree_t::show_context_menu(gui::tree_item_t*) {}

} // namespace doc
