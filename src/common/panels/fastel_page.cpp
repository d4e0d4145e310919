#include "panels/fastel_page.hpp"

namespace plant {

doc::property_page_t* node_gorra_module_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_gorra_module_t>(parent, this);
}

doc::property_page_t* node_fastel_module_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_fastel_module_t>(parent, this);
}

} // namespace plant
