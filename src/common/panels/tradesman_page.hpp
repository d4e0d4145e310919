#pragma once
// The page part of the tradesman time window.
#include "devtypes/property_page.hpp"
#include "panels/panel_modules.hpp"

namespace plant {

class node_tradesman_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;
};

} // namespace plant
