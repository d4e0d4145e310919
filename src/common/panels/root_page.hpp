#pragma once
// The page of the plant root (the root class lives in the core, so its page part is named
// through properties_of).
#include "core/root_node.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

class node_root_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;
};

template <>
struct properties_of<node_root_t> {
    using type = node_root_properties_t;
};

// Puts the root's page in front of the node services' property_dialog hook (the other
// nodes keep the hook installed before). Installing it again changes nothing.
void install_root_page();

} // namespace plant
