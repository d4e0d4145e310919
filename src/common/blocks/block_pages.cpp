// The property pages of the blocks. Not built yet: the blocks show no page.
#include "blocks/block_nodes.hpp"

namespace plant {

doc::property_page_t* node_blockplim_t::create_property_dialog(gui::widget_factory_t&) { return nullptr; }
doc::property_page_t* node_blocktarn_t::create_property_dialog(gui::widget_factory_t&) { return nullptr; }

} // namespace plant
