#include "callserver/ip_device_rows.hpp"

#include <set>

#include "core/graph_queries.hpp"
#include "ip/ip_nodes.hpp"

namespace net {

bool is_ip_panel_key(const std::wstring& key)
{
    static const std::set<std::wstring> keys = {L"plate_ip_a",    L"plate_ip_av",       L"plate-modip-a",
                                                L"plate-modip-av", L"plate-kelvane", L"plate-modzefra-a",
                                                L"plate-modzefra-av"};
    return keys.count(key) != 0;
}

std::uint32_t find_gateway_id(const plant::plant_t& plant, gateway_cache_t& cache, plant::vertex_handle_t v,
                              std::uint32_t address)
{
    const std::uint32_t hi = (address >> 16) & 0xFF;
    if (address != 0) {
        auto cached = cache.find(hi);
        if (cached != cache.end())
            return cached->second;
    }
    const plant::category_mask_t& tree = plant::tree_categories();
    plant::vertex_handle_t x = plant::find_parent_node(plant, v, tree);
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps, x = plant::find_parent_node(plant, x, tree)) {
        if (dynamic_cast<const plant::node_ossel_t*>(&plant.data(x))) {
            const std::uint32_t id = plant.get_vertex_id(x);
            if (address != 0)
                cache[hi] = id;
            return id;
        }
    }
    return 0;
}

plant::vertex_handle_t find_ip_panel(const plant::plant_t& plant, plant::vertex_handle_t v)
{
    plant::vertex_handle_t parent = plant::find_parent_node(plant, v, plant::tree_categories());
    if (!parent)
        return nullptr;
    if (is_ip_panel_key(plant::get_type_key(plant, parent)))
        return parent;
    return plant::find_parent_node(plant, parent, plant::tree_categories());
}

} // namespace net
