#pragma once
// The page parts of the IP, Kelvane and modular IP panels.
#include "panels/ip_panels.hpp"
#include "panels/plim_page.hpp"

namespace plant {

class node_plate_ip_t::properties_t : public node_plate_ip_chain_t::properties_t {
public:
    using node_plate_ip_chain_t::properties_t::apply;
    using node_plate_ip_chain_t::properties_t::show;
};

class node_plate_kelvane_t::properties_t : public node_plate_ip_t::properties_t {
public:
    using node_plate_ip_t::properties_t::apply;
    using node_plate_ip_t::properties_t::show;
};

class node_plate_modular_ip_t::properties_t : public node_plate_ip_t::properties_t {
public:
    using node_plate_ip_t::properties_t::apply;
    using node_plate_ip_t::properties_t::show;
};

} // namespace plant
