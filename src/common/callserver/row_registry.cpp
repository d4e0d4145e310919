#include "callserver/row_registry.hpp"

#include <algorithm>

namespace net {

void register_row(row_registry_t& registry, plant::vertex_handle_t vertex, std::int32_t id, const char* column)
{
    plant::details::row_ref_t entry;
    entry.vertex = vertex;
    entry.key = id;
    entry.id_column = column;
    registry.push_back(std::move(entry));
}

void sort_registry(const plant::plant_t& plant, row_registry_t& registry)
{
    std::stable_sort(registry.begin(), registry.end(),
                     [&](const plant::details::row_ref_t& a, const plant::details::row_ref_t& b) {
                         return plant.get_vertex_id(a.vertex) < plant.get_vertex_id(b.vertex);
                     });
}

row_registry_t::iterator find_first_entry(const plant::plant_t& plant, row_registry_t& registry,
                                          plant::vertex_handle_t vertex)
{
    const std::uint32_t id = plant.get_vertex_id(vertex);
    return std::lower_bound(registry.begin(), registry.end(), id,
                            [&](const plant::details::row_ref_t& entry, std::uint32_t wanted) {
                                return plant.get_vertex_id(entry.vertex) < wanted;
                            });
}

} // namespace net
