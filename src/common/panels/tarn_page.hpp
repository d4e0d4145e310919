#pragma once
// The page part of the Tarn panel.
#include "devtypes/property_page.hpp"
#include "panels/panel_nodes.hpp"

namespace plant {

class node_plate_tarn_t::properties_t : public virtual node_plate_properties_t {
public:
    using node_plate_properties_t::apply;
    using node_plate_properties_t::show;
};

} // namespace plant
