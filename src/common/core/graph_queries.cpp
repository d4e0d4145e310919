#include "core/graph_queries.hpp"

#include <algorithm>

#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"

namespace plant {

namespace {

bool graph_key_listed(const plant_t& plant, vertex_handle_t vertex, const type_keys_t& keys)
{
    if (!vertex)
        return false;
    const std::wstring key = get_type_key(plant, vertex);
    return !key.empty() && std::find(keys.begin(), keys.end(), key) != keys.end();
}

vertex_handle_t graph_first_parent(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? find_parent_node(plant, vertex, tree_categories()) : nullptr;
}

template <class Node, class Pred>
vertex_handle_t graph_find_first(const plant_t& plant, Pred pred)
{
    vertex_handle_t found = nullptr;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        if (found)
            return;
        if (auto* node = dynamic_cast<const Node*>(&plant.data(v)); node && pred(*node))
            found = v;
    });
    return found;
}

} // namespace

std::wstring get_type_key(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? doc::vertex_type_key(&plant.data(vertex)) : std::wstring();
}

std::wstring get_named_type_key(const plant_t& plant, vertex_handle_t vertex)
{
    auto* named = vertex ? dynamic_cast<const node_named_t*>(&plant.data(vertex)) : nullptr;
    return named ? doc::vertex_type_key(named) : std::wstring();
}

std::wstring get_node_name(const plant_t& plant, vertex_handle_t vertex)
{
    auto* named = vertex ? dynamic_cast<const node_named_t*>(&plant.data(vertex)) : nullptr;
    return named ? named->get_name() : std::wstring();
}

std::uint32_t get_vertex_address(const plant_t& plant, vertex_handle_t vertex)
{
    auto* node = vertex ? dynamic_cast<const node_addressable_t*>(plant.get_vertex_data(vertex).get()) : nullptr;
    return node ? node->get_address() : 0;
}

vertex_handle_t find_parent_by_type(const plant_t& plant, vertex_handle_t vertex, const type_keys_t& keys)
{
    if (!vertex)
        return nullptr;
    vertex_list_t parents;
    collect_parent_nodes(plant, vertex, tree_categories(), parents);
    for (vertex_handle_t parent : parents)
        if (graph_key_listed(plant, parent, keys))
            return parent;
    return nullptr;
}

vertex_handle_t find_ancestor_by_type(const plant_t& plant, vertex_handle_t vertex, const type_keys_t& keys)
{
    // A plant whose tree edges form a cycle (a damaged file) ends the walk after as many
    // steps as there are vertices.
    vertex_handle_t x = graph_first_parent(plant, vertex);
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps, x = graph_first_parent(plant, x))
        if (graph_key_listed(plant, x, keys))
            return x;
    return nullptr;
}

vertex_handle_t find_self_or_ancestor_of_types(const plant_t& plant, vertex_handle_t vertex,
                                               const type_keys_t& keys)
{
    return graph_key_listed(plant, vertex, keys) ? vertex : find_ancestor_by_type(plant, vertex, keys);
}

bool is_ancestor_or_self(const plant_t& plant, vertex_handle_t candidate, vertex_handle_t vertex)
{
    if (!candidate)
        return false;
    vertex_handle_t x = vertex;
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps, x = graph_first_parent(plant, x))
        if (x == candidate)
            return true;
    return false;
}

vertex_handle_t find_vertex_by_name(const plant_t& plant, const std::wstring& name)
{
    return graph_find_first<node_physical_t>(plant, [&](const node_physical_t& n) { return n.get_name() == name; });
}

vertex_handle_t find_vertex_by_type_name(const plant_t& plant, const std::wstring& key)
{
    return graph_find_first<node_named_t>(plant, [&](const node_named_t& n) { return n.get_type_name() == key; });
}

vertex_handle_t find_vertex_by_address(const plant_t& plant, std::uint32_t address)
{
    return graph_find_first<node_physical_t>(plant,
                                             [&](const node_physical_t& n) { return n.get_address() == address; });
}

} // namespace plant

namespace doc {

bool is_key_in_list(const wchar_t* const* table, const std::wstring& key)
{
    for (; table && *table; ++table)
        if (key == *table)
            return true;
    return false;
}

bool are_interchangeable_nuvel_types(const device_type_info_t* a, const device_type_info_t* b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    static const wchar_t* const nuvel_keys[] = {L"nuvel", L"nuvelmulti", L"nuvelmono", nullptr};
    return is_key_in_list(nuvel_keys, a->get_type_key()) && is_key_in_list(nuvel_keys, b->get_type_key());
}

} // namespace doc
