#include "views/link_rules.hpp"

#include "core/device_type.hpp"

namespace doc {

namespace {

vertex_handle_t containment_parent(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? plant::find_parent_node(plant, vertex, plant::tree_categories()) : nullptr;
}

const device_type_info_t* type_of(const plant::plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex || !plant.contains(vertex))
        return nullptr;
    auto data = plant.get_vertex_data(vertex);
    return data ? data->get_device_type_info() : nullptr;
}

bool has_kind(const device_type_info_t* type, system_kind_e bit)
{
    return type && type->get_system_kind().test(bit);
}

} // namespace

bool is_self_or_ancestor(const plant::plant_t& plant, vertex_handle_t node, vertex_handle_t vertex,
                         const plant::category_mask_t& containment)
{
    if (!node)
        return false;
    // A damaged plant may hold a cycle of parents: never climb further than there are vertices.
    std::size_t steps = plant.num_vertices() + 1;
    for (vertex_handle_t at = vertex; at && steps; --steps) {
        if (at == node)
            return true;
        at = plant::find_parent_node(plant, at, containment);
    }
    return false;
}

bool tarn_link_allowed(const plant::plant_t& plant, vertex_handle_t target, vertex_handle_t root)
{
    vertex_handle_t device = target;
    const device_type_info_t* type = type_of(plant, device);
    if (has_kind(type, kind_independent_e)) {
        device = containment_parent(plant, device);
        type = type_of(plant, device);
    }
    if (!has_kind(type, kind_tarn_e))
        return true;
    return is_self_or_ancestor(plant, containment_parent(plant, device), root, plant::tree_categories());
}

plant::category_mask_t restrict_tarn_link_categories(const plant::plant_t& plant, plant::category_mask_t mask,
                                                     vertex_handle_t target, vertex_handle_t root)
{
    if (!mask.test(plant::user_group_e) && !mask.test(plant::selfact_e))
        return mask;
    if (!tarn_link_allowed(plant, target, root)) {
        mask.clear(plant::user_group_e);
        mask.clear(plant::selfact_e);
    }
    return mask;
}

} // namespace doc
