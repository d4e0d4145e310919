#include "io/aux_tree.hpp"

#include <algorithm>

#include "core/graph_queries.hpp"

namespace plant {

// ---- the predicate -----------------------------------------------------------------------------

namespace {

const type_keys_t call_server_keys = {L"brakka-sip", L"server_sip"};

} // namespace

aux_tree_predicate_t::aux_tree_predicate_t(const std::wstring& key, const plant_t& plant, vertex_handle_t vertex)
    : server_(find_self_or_ancestor_of_types(plant, vertex, call_server_keys))
{
    add(key);
}

bool aux_tree_predicate_t::operator()(const plant_t& plant, vertex_handle_t vertex, const vertex_data_t& data) const
{
    if (!test(data))
        return false;
    return !server_ || is_ancestor_or_self(plant, server_, vertex);
}

// ---- travellers ----------------------------------------------------------------------------------

namespace details {

tree_traveler_t::~tree_traveler_t() = default;

void tree_traveler_t::travel(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask)
{
    if (!vertex || visit(plant, vertex))
        return;
    vertex_list_t children;
    collect_child_nodes(plant, vertex, mask, children);
    for (vertex_handle_t child : children)
        travel(plant, child, mask);
}

bool tree_aux_traveler_t::on_node(const plant_t& plant, vertex_handle_t vertex, const node_relay_event_aux_t& event)
{
    aux_entry_list_t entries;
    event.collect_aux_entries(plant, vertex, entries);
    for (const aux_entry_t& entry : entries)
        if (entry.kind != 0)
            merge_aux_entry(tree_, entry);
    return true;
}

} // namespace details

aux_entry_list_t gather_aux_tree(const plant_t& plant, vertex_handle_t vertex)
{
    aux_entry_list_t tree;
    details::tree_aux_traveler_t traveler(tree);
    traveler.travel(plant, vertex, tree_categories());
    return tree;
}

} // namespace plant
