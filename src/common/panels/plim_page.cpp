#include "panels/plim_page.hpp"

namespace plant {

doc::property_page_t* node_plate_plim_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_plim_t>(parent, this);
}

} // namespace plant
