#pragma once
// The aux tree: the merged relay rules of every aux event below a gateway or panel, gathered
// by a tree traveller; and the predicate that bounds the sources an aux event may take to
// the call server it lies under.
#include <string>

#include "aspects/link_choosers.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"
#include "devtypes/io_nodes.hpp"

namespace plant {

// The entries' containment and merge (aux_entry_end, aux_entry_contains, merge_aux_entry):
// devtypes/io_nodes.hpp.

// ---- the predicate of aux sources ----------------------------------------------------------

// Accepts nodes of the listed types; when the vertex it is made for lies below a call server
// ("brakka-sip", "server_sip"), only nodes below that same server.
class aux_tree_predicate_t : public typename_pred_t {
public:
    // The key is the first accepted type; the server is the nearest vertex of the chain
    // vertex, parent, grandparent ... (the vertex included) that is a call server, or null.
    aux_tree_predicate_t(const std::wstring& key, const plant_t& plant, vertex_handle_t vertex);

    bool operator()(const plant_t& plant, vertex_handle_t vertex, const vertex_data_t& data) const override;

    vertex_handle_t server_ = nullptr;
};

// ---- tree travellers -------------------------------------------------------------------------

namespace details {

class tree_traveler_t {
public:
    virtual ~tree_traveler_t();
    // True: do not descend below the vertex.
    virtual bool visit(const plant_t& plant, vertex_handle_t vertex) = 0;
    // Visits the vertex, then (unless told to stop there) travels each child node on the
    // vertex's pads of the mask's categories, in order: depth first, parents first.
    void travel(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask);
};

// Calls on_node for the vertices that hold a Node; others are descended.
template <class Node>
class tree_travel_t : public tree_traveler_t {
public:
    bool visit(const plant_t& plant, vertex_handle_t vertex) override
    {
        if (const auto* node = dynamic_cast<const Node*>(&plant.data(vertex)))
            return on_node(plant, vertex, *node);
        return false;
    }
    // True here: nothing below such a node is visited.
    virtual bool on_node(const plant_t& plant, vertex_handle_t vertex, const Node& node) { return true; }
};

// Gathers the entries of every aux event met into one merged list (the aux tree); entries
// of kind 0 are left out.
class tree_aux_traveler_t : public tree_travel_t<node_relay_event_aux_t> {
public:
    explicit tree_aux_traveler_t(aux_entry_list_t& tree) : tree_(tree) {}
    bool on_node(const plant_t& plant, vertex_handle_t vertex, const node_relay_event_aux_t& event) override;

private:
    aux_entry_list_t& tree_;
};

} // namespace details

// The aux tree below the vertex (the vertex included), through the containment tree.
aux_entry_list_t gather_aux_tree(const plant_t& plant, vertex_handle_t vertex);

} // namespace plant
