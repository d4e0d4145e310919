#pragma once
// The two trees of the call-server database, "plant_tree" (the units the server's unit view
// shows, each with the permission groups below it) and "aux_tree" (relays, inputs and the
// panels' actuator groups), as nested sets built from the plant root; the tree-node tests and
// the union of permission sets.
//
// A walk numbers every admitted vertex: lft when it is entered, rght when its children are
// done. An admitted vertex points to its own row through its first registry entry (with the
// rules of each tree for vertices with several entries); one without entries becomes a
// "folder" row. Users of a vertex whose own row is not their "utenti" row (a Kestro master
// written as its virtual server) wait in a pending list and get a range of their own right
// after the range of the first walk that ends, each pending row its own range in list order.
// The builder's tree members, its contact rows and the Ossel trunk rows are defined in
// plant_trees.cpp.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "callserver/row_registry.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"

namespace net {

// Relays ("relay", "relay_doorstatus", "relay_plateactive", "relay_opendoor") and digital
// inputs pass only when their publish_ has bit 0 or 1 set; every other node passes.
bool is_published_io_node(const plant::vertex_data_t& data);
// The aux tree's device types (17 keys) that pass the published-I/O test.
bool is_tree_node(const plant::vertex_data_t& data);
// Every node but the 25 excluded device types, when it passes the published-I/O test.
bool is_plant_tree_node(const plant::vertex_data_t& data);

// The union of two ascending sequences of 16-bit units, ascending, each common unit once.
std::wstring merge_permission_sets(const std::wstring& a, const std::wstring& b);

namespace details {

// What a tree walk reads and changes of the database builder.
struct tree_context_t {
    const plant::plant_t& plant;
    // The device the database is made for.
    plant::vertex_handle_t server = nullptr;
    // The pad categories whose children are walked.
    plant::category_mask_t walk_mask;
    // Sorted by vertex (sort_registry); folder entries are inserted.
    row_registry_t& registry;
    std::vector<plant::details::folder_row_t>& folders;
    // The permission set of a vertex (empty when it has none).
    std::function<std::wstring(plant::vertex_handle_t)> permission_set;
    // The target takes the SQLite form: a vertex written as its "server" row in the plant tree
    // is a folder in the aux tree.
    bool sqlite3 = false;
};

// The plant tree from the root, appended to rows and sorted by lft.
void add_plant_tree(tree_context_t& context, plant::vertex_handle_t root,
                    std::vector<plant::details::plant_node_t>& rows);
// The aux tree from the root, appended to rows and sorted by lft.
void add_aux_tree(tree_context_t& context, plant::vertex_handle_t root, std::vector<plant::details::aux_node_t>& rows);

} // namespace details

} // namespace net
