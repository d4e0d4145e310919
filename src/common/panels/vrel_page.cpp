#include "panels/vrel_page.hpp"

namespace plant {

doc::property_page_t* node_plate_vrel_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_vrel_t>(parent, this);
}

} // namespace plant
