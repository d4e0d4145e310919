#include "ip_catalogue/receiver_limits.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_types.hpp"

namespace doc {

using plant::vertex_handle_t;

namespace {

// Deletes the node with every node below it in the containment tree, children first.
// The nodes go for good (also those that keep an identifier), as commands of the open
// transaction.
void delete_branch(document_t& document, vertex_handle_t vertex)
{
    plant::plant_t& plant = document.plant_;
    std::vector<std::uint32_t> children;
    for (vertex_handle_t child : plant::get_child_nodes(plant, vertex, plant::tree_categories()))
        children.push_back(plant.get_vertex_id(child));
    for (std::uint32_t id : children)
        if (vertex_handle_t child = plant.find_vertex(id))
            delete_branch(document, child);
    if (plant.contains(vertex))
        document.delete_node(vertex, true);
}

// Sets the in-band progress flag of the Node at the vertex through an undoable command,
// only when it changes.
template <class Node>
void set_progress_in_band(document_t& document, vertex_handle_t vertex)
{
    auto* node = dynamic_cast<Node*>(&document.plant_.data(vertex));
    if (!node || node->progressinband_)
        return;
    document.run_command(std::make_shared<command_value_update_t<Node, bool>>(
        vertex,
        [](Node& target, bool value) {
            std::swap(target.progressinband_, value);
            return value;
        },
        true));
}

template <class Node>
void trim_kestro_unit(document_t& document, vertex_handle_t vertex)
{
    plant::plant_t& plant = document.plant_;
    const vertex_handle_t unit = plant::find_ancestor_by_type(plant, vertex, {typeinfo::user_kestro});
    if (!unit) {
        set_progress_in_band<Node>(document, vertex);
        return;
    }
    auto side = [&](plant::category_t category) {
        const vertex_handle_t node = plant::find_child_node(plant, unit, plant::make_mask({category}));
        return node ? plant::get_child_nodes(plant, node, plant::tree_categories()) : plant::vertex_list_t();
    };
    plant::vertex_list_t eth = side(plant::user_kestro_eth_e);
    plant::vertex_list_t wifi = side(plant::user_kestro_wifi_e);
    const plant::vertex_list_t added = document.get_added_vertices();
    const vertex_handle_t first_added = added.empty() ? nullptr : added.front();
    const bool added_on_wifi = first_added && std::find(wifi.begin(), wifi.end(), first_added) != wifi.end();
    // The side opposite to the new receiver loses first (the Wi-Fi side when the new one is
    // on the Ethernet side, elsewhere or unknown).
    plant::vertex_list_t& first_loser = added_on_wifi ? eth : wifi;
    plant::vertex_list_t& second_loser = added_on_wifi ? wifi : eth;
    while (eth.size() + wifi.size() >= 20) {
        plant::vertex_list_t& loser = first_loser.empty() ? second_loser : first_loser;
        const vertex_handle_t victim = loser.back();
        loser.pop_back();
        delete_branch(document, victim);
    }
}

} // namespace

void trim_kestro_unit_receiver(document_t& document, vertex_handle_t vertex)
{
    trim_kestro_unit<plant::node_receiver_sip_t>(document, vertex);
}

void trim_kestro_unit_slave(document_t& document, vertex_handle_t vertex)
{
    trim_kestro_unit<plant::node_ip_slave_t>(document, vertex);
}

void resize_user_ip_receivers(document_t& document, vertex_handle_t vertex)
{
    plant::plant_t& plant = document.plant_;
    const vertex_handle_t pad = plant.find_pad(vertex, plant::receiver_ip_e);
    if (!pad)
        return;
    const std::uint32_t capacity = get_user_ip_receiver_capacity(document, vertex);
    const std::uint32_t degree = plant.data(pad).degree();
    if (degree == capacity)
        return;
    if (capacity < degree) {
        const plant::vertex_list_t receivers =
            plant::get_child_nodes(plant, vertex, plant::make_mask({plant::receiver_ip_e}));
        // Last first: undo then brings them back in their order.
        std::vector<std::uint32_t> beyond;
        for (std::size_t i = receivers.size(); i-- > capacity;)
            beyond.push_back(plant.get_vertex_id(receivers[i]));
        for (std::uint32_t id : beyond)
            if (vertex_handle_t receiver = plant.find_vertex(id))
                delete_branch(document, receiver);
    }
    document.run_command(std::make_shared<command_value_update_t<plant::pad_t, std::uint32_t>>(
        pad, member_setter(&plant::pad_t::degree_), capacity));
}

} // namespace doc
