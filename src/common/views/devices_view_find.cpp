// The search of the devices view. Until the Find dialog is built nothing is found.
#include "views/devices_view.hpp"

namespace doc {

gui::tree_item_t* view_tree_t::find_next(gui::tree_item_t*) { return nullptr; }
void view_tree_t::open_find() {}

} // namespace doc
