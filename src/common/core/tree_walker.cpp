#include "core/tree_walker.hpp"

#include "core/device_type.hpp"

namespace plant {

tree_walker_t::~tree_walker_t() = default;

vertex_handle_t tree_walker_t::parent_of(const plant_t&, vertex_handle_t) const { return nullptr; }
void tree_walker_t::parents_of(const plant_t&, vertex_handle_t, vertex_list_t&) const {}
void tree_walker_t::children_of(const plant_t&, vertex_handle_t, vertex_list_t&) const {}
bool tree_walker_t::accepts(const plant_t&, vertex_handle_t) const { return true; }
bool tree_walker_t::collect_affected(const plant_t&, vertex_handle_t, vertex_list_t&) const { return false; }

std::wstring tree_walker_t::item_text(const boost::shared_ptr<vertex_data_t>& data) const
{
    LZ_ASSERT(data);
    return data->get_name();
}

lz::hook_t<int(const vertex_data_t& data)>& keyboard_model_hook()
{
    static lz::hook_t<int(const vertex_data_t&)> hook;
    return hook;
}

vertex_handle_t tree_walk_categories_t::parent_of(const plant_t& plant, vertex_handle_t vertex) const
{
    return find_parent_node(plant, vertex, mask_);
}

void tree_walk_categories_t::parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    collect_parent_nodes(plant, vertex, mask_, out);
}

void tree_walk_categories_t::children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    collect_child_nodes(plant, vertex, mask_, out);
}

bool tree_walk_categories_t::collect_affected(const plant_t& plant, vertex_handle_t changed, vertex_list_t& out) const
{
    if (!changed)
        return true;
    out.push_back(changed);
    if (!plant.contains(changed))
        return true;
    for (auto [it, end] = plant.incident_edges(changed); it != end; ++it)
        if (plant.edge_color(*it) == own_pad_color_e)
            out.push_back(plant.far_end(*it));
    return true;
}

bool tree_walk_categories_t::accepts(const plant_t& plant, vertex_handle_t vertex) const
{
    if (!vertex)
        return false;
    const vertex_data_t& data = plant.data(vertex);
    if (auto& model_of = keyboard_model_hook()) {
        const int model = model_of(data);
        if (model >= 0)
            return !(model == 0 || model == 4 || model == 5 || model == 9);
    }
    doc::device_type_info_t* type = data.get_device_type_info();
    return !(type && type->get_system_kind().test(doc::kind_io_point_e));
}

} // namespace plant
