#pragma once
// The base of every aspect of an entrance panel's chain (see aspect_chain.hpp) and the
// hooks a panel's programming reads of the modules plugged into it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/serialization/nvp.hpp>

#include "base/hook.hpp"
#include "core/nodes.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/property_page.hpp"

namespace net {
class programming_helper_t;
class prog_pool_t;
} // namespace net

namespace plant {

// What a panel's programming reads of the modules plugged into a panel; installed by the
// layers that build those modules (a missing hook contributes nothing).
struct panel_services_t {
    // A display module on the panel's category-63 pad appends its own values.
    lz::hook_t<void(net::programming_helper_t& helper, vertex_handle_t module, vertex_handle_t plate,
                    net::prog_pool_t& pool)>
        program_display_module;
    // The 32-bit call entries of the panel's key and button modules, in key order.
    lz::hook_t<void(const plant_t& plant, vertex_handle_t plate, std::vector<std::uint32_t>& entries)>
        collect_linked_io_nodes;
};
panel_services_t& panel_services();

// The base of every aspect.
class aspect_plate_base_t {
public:
    // The page part of an aspect without rows.
    class properties_none_t {
    public:
        void add_aspect_controls(gui::container_t&, doc::document_t&) {}
        template <class Aspect>
        void show_aspect(Aspect&, node_physical_t&, doc::document_t&, vertex_handle_t)
        {
        }
        template <class Aspect>
        void apply_aspect(Aspect&, node_physical_t&, doc::document_t&, vertex_handle_t)
        {
        }
    };

    // The programming step of an aspect without device settings.
    void program(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t&) {}
};

} // namespace plant
