#pragma once
// The page part of the Vrel panel: the Plim rows, then its own.
#include "panels/plim_page.hpp"

namespace plant {

class node_plate_vrel_t::properties_t : public virtual node_plate_plim_t::properties_t {
public:
    using node_plate_plim_t::properties_t::apply;
    using node_plate_plim_t::properties_t::show;
};

} // namespace plant
