#pragma once
// The page part of the Plim panel (also used by the Vrel and IP panel pages).
#include "devtypes/property_page.hpp"
#include "panels/panel_nodes.hpp"

namespace plant {

class node_plate_plim_t::properties_t : public virtual node_plate_properties_t {
public:
    using node_plate_properties_t::apply;
    using node_plate_properties_t::show;
};

} // namespace plant
