#include "views/place_probe.hpp"

#include <exception>

#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"

namespace doc {

place_probe_t::place_probe_t(const document_t& real) : real_(real) {}

std::shared_ptr<net::protocol_t> place_probe_t::connect() { return nullptr; }

std::wstring place_probe_t::get_system_title() const { return real_.get_system_title(); }

const device_type_ref_t* place_probe_t::get_device_types() const { return real_.get_device_types(); }

vertex_handle_t place_probe_t::node_of(device_type_info_t& type)
{
    try {
        node_init_t init;
        init.name = type.get_display_name();
        return type.create_node(*this, init);
    } catch (const std::exception&) {
        // A type that cannot build a node outside its plant takes nothing.
        return nullptr;
    }
}

namespace {

bool takes_here(place_probe_t& probe, dragndrop_handler_t& handler, device_type_info_t& type, vertex_handle_t node)
{
    if (handler.accepts(node) != 0)
        return true;
    // The places of users and porters of the Tarn bus count what the bus line the owner hangs
    // on holds, and a new node hangs on none: such a place of the handler's categories takes it.
    const auto* add = dynamic_cast<const dragndrop_handler_add_t*>(&handler);
    if (!add || !is_type_offered(probe, &type))
        return false;
    const plant::plant_t& plant = probe.plant_;
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it) {
        if (plant.edge_color(*it) != plant::own_pad_color_e)
            continue;
        const plant::category_t category = plant.data(plant.far_end(*it)).category();
        if ((category == plant::tarnusers_e || category == plant::porters_tarn_e) &&
            add->categories().test(static_cast<unsigned>(category)))
            return true;
    }
    return false;
}

} // namespace

bool goes_under(place_probe_t& probe, device_type_info_t& type, vertex_handle_t node)
{
    if (!node)
        return false;
    const std::unique_ptr<dragndrop_handler_t> handler(type.make_dragndrop_handler(probe));
    if (!handler)
        return false;
    // The node or a part built with it (a module's inputs, a keypad) takes it.
    plant::vertex_list_t pending{node};
    for (std::size_t i = 0; i < pending.size() && i <= probe.plant_.num_vertices(); ++i) {
        if (takes_here(probe, *handler, type, pending[i]))
            return true;
        for (vertex_handle_t child : plant::get_child_nodes(probe.plant_, pending[i], plant::tree_categories()))
            pending.push_back(child);
    }
    return false;
}

} // namespace doc
