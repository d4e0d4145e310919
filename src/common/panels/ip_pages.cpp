#include "panels/ip_pages.hpp"

namespace plant {

doc::property_page_t* node_plate_ip_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_ip_t>(parent, this);
}

doc::property_page_t* node_plate_kelvane_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_kelvane_t>(parent, this);
}

doc::property_page_t* node_plate_modular_ip_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_plate_modular_ip_t>(parent, this);
}

} // namespace plant
