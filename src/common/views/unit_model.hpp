#pragma once
// The model of the unit tree: items are pairs (vertex, link category), so that one node
// shows once under every link category in which the current plate or camera reaches it.
//
// The current plate or camera (the root) owns one pad per link category; a link is a
// colour-0 edge between such a pad and a vertex and covers the vertex's containment
// sub-tree; an exclusion link (colour 1) cuts a vertex and its sub-tree out of a link it
// would inherit. A vertex without an edge of its own with the pad takes the state of its
// containment parent, up to the plant's root node.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/categories.hpp"
#include "core/plant.hpp"
#include "core/tree_walker.hpp"

namespace gui {

using vertex_handle_t = void*;
// An item of the unit tree: a vertex (may be null) and a category (0 = none_e).
using unit_pair_t = std::pair<vertex_handle_t, plant::category_t>;
using unit_pair_list_t = std::vector<unit_pair_t>;

// The walker interface of trees whose items carry a pair.
class data_tree_walker_t {
public:
    data_tree_walker_t() = default;
    data_tree_walker_t(const data_tree_walker_t&) = delete;
    data_tree_walker_t& operator=(const data_tree_walker_t&) = delete;
    virtual ~data_tree_walker_t();

    // The data's display name.
    virtual std::wstring item_text(const boost::shared_ptr<plant::vertex_data_t>& data) const;
    // The pair itself here.
    virtual unit_pair_t parent_of(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category) const;
    // Nothing here.
    virtual void parents_of(const plant::plant_t& plant, vertex_handle_t vertex, unit_pair_list_t& out) const;
    // Nothing here.
    virtual void children_of(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category,
                             unit_pair_list_t& out) const;

    const unit_pair_t& root_pair() const { return root_; }

protected:
    unit_pair_t root_{nullptr, plant::none_e};
};

// One link category of the current plate or camera.
struct link_record_t {
    plant::category_t category = plant::none_e;
    // The category item below the root: the pad of that category and the category.
    unit_pair_t item{nullptr, plant::none_e};
    // The categories followed when the children of the category's items are collected.
    plant::category_mask_t containment;
    // Every edge of the pad but its ownership edge: the far vertex and the colour.
    std::vector<std::pair<vertex_handle_t, std::int32_t>> links;
};

// Link states of a vertex in a record.
enum link_state_e : int { linked_e = 0, unlinked_e = 1, no_entry_e = 2 };

// The walker of the unit tree: the root pair (current plate or camera, none_e), below it
// one item per link category the root owns a pad for, below each the nodes that the pad
// reaches. The self-activation category of a group node takes its children from a
// self-activation walker instead.
class data_walker_fullstruct_t : public data_tree_walker_t {
public:
    data_walker_fullstruct_t(const plant::plant_t& plant, const plant::category_mask_t& link_categories);
    ~data_walker_fullstruct_t() override;

    // Makes the vertex the root and rebuilds the records from its own pads of the link
    // categories (sorted by category, stable); drops the self-activation walker.
    void set_root(const plant::plant_t& plant, vertex_handle_t vertex);
    // Installs the walker (owned from now on) for the category. With a walker a record of
    // that category is appended, whose item is the plant's first pad of the category.
    void set_selfact_walker(const plant::plant_t& plant, std::unique_ptr<plant::tree_walker_t> walker,
                            plant::category_t category);
    // Re-reads every record's link list from the plant.
    void rebuild_link_lists(const plant::plant_t& plant);

    // The item of the first record of the category; (null, 0) without one.
    unit_pair_t record_item(plant::category_t category) const;
    // The first record of the category (the vertex is not used), or null.
    const link_record_t* find_record(vertex_handle_t vertex, plant::category_t category) const;
    // linked_e, unlinked_e, or no_entry_e (only when inherit is off).
    int link_state(const plant::plant_t& plant, const link_record_t& record, vertex_handle_t vertex,
                   plant::category_t category, bool inherit) const;
    // The item looks unlinked: not a category item, not self-activation, and not linked.
    bool is_unlinked(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category) const;
    // The containment categories of a record of the category.
    static plant::category_mask_t containment_mask(plant::category_t category);

    std::wstring item_text(const boost::shared_ptr<plant::vertex_data_t>& data) const override;
    unit_pair_t parent_of(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category) const override;
    void parents_of(const plant::plant_t& plant, vertex_handle_t vertex, unit_pair_list_t& out) const override;
    void children_of(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category,
                     unit_pair_list_t& out) const override;

    const std::vector<link_record_t>& records() const { return records_; }
    plant::tree_walker_t* selfact_walker() const { return selfact_walker_.get(); }
    plant::category_t selfact_category() const { return selfact_category_; }
    vertex_handle_t plant_root() const { return plant_root_; }
    const plant::category_mask_t& link_categories() const { return link_categories_; }

private:
    // The position in `list` of the vertex or of its nearest containment ancestor in it;
    // list.size() when the chain has none.
    std::size_t find_in_chain(const plant::plant_t& plant, vertex_handle_t vertex, const plant::vertex_list_t& list) const;
    void collect_linked(const plant::plant_t& plant, const link_record_t& record, vertex_handle_t vertex,
                        plant::category_t category, unit_pair_list_t& out) const;
    void sort_records();

    vertex_handle_t plant_root_ = nullptr;
    plant::category_mask_t link_categories_;
    std::vector<link_record_t> records_;
    std::unique_ptr<plant::tree_walker_t> selfact_walker_;
    plant::category_t selfact_category_ = plant::none_e;
};

// The containment parent of a vertex (plant::find_parent_node over tree_categories).
vertex_handle_t containment_parent(const plant::plant_t& plant, vertex_handle_t vertex);

} // namespace gui
