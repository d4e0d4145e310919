#pragma once
// The page parts of the Gorra and Fastel modules.
#include "devtypes/property_page.hpp"
#include "panels/panel_modules.hpp"

namespace plant {

class node_gorra_module_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;
};

class node_fastel_module_t::properties_t : public virtual node_gorra_module_t::properties_t {
public:
    using node_gorra_module_t::properties_t::apply;
    using node_gorra_module_t::properties_t::show;
};

} // namespace plant
