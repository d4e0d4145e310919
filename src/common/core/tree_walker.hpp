#pragma once
// Tree walkers: what a view (or the plant upgrade) takes for the tree over the plant
// graph: the parent and children of a vertex, whether the user may act on a vertex,
// and the text of its item. Walkers never change the plant.
#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "base/hook.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"

namespace plant {

class tree_walker_t {
public:
    tree_walker_t() = default;
    tree_walker_t(const tree_walker_t&) = delete;
    tree_walker_t& operator=(const tree_walker_t&) = delete;
    virtual ~tree_walker_t();

    // The vertex under which `vertex` is shown; null when it is not shown or is a top item.
    virtual vertex_handle_t parent_of(const plant_t& plant, vertex_handle_t vertex) const;
    // Appends every vertex under which `vertex` is shown (nothing here).
    virtual void parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const;
    // Appends the vertices shown under `vertex`, in display order (nothing here).
    virtual void children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const;
    // Whether the user may act on the vertex (cut, copy, delete). True here.
    virtual bool accepts(const plant_t& plant, vertex_handle_t vertex) const;
    // The item text: the data's name. A null data is a programming error.
    virtual std::wstring item_text(const boost::shared_ptr<vertex_data_t>& data) const;
    // Appends the vertices whose children (children_of) may differ once `changed` changed
    // (its data or its incident edges; `changed` may have left the plant). False when the
    // walker cannot tell: a caller that updates a tree from a list of changed vertices must
    // then re-read the whole tree. False here.
    virtual bool collect_affected(const plant_t& plant, vertex_handle_t changed, vertex_list_t& out) const;
};

// The containment tree restricted to one category mask (the devices view and the plant
// upgrade use it with tree_categories()).
class tree_walk_categories_t : public tree_walker_t {
public:
    explicit tree_walk_categories_t(const category_mask_t& mask) : mask_(mask) {}

    vertex_handle_t parent_of(const plant_t& plant, vertex_handle_t vertex) const override;
    void parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
    void children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
    // A null vertex is refused; a keyboard of model 0, 4, 5 or 9 is refused; any other
    // vertex is refused when its device type's kind set holds bit 5.
    bool accepts(const plant_t& plant, vertex_handle_t vertex) const override;
    // The vertex and the far ends of its own-pad edges: a node's children hang on its pads,
    // so a changed pad (its attachments, its category) changes its owner's children.
    bool collect_affected(const plant_t& plant, vertex_handle_t changed, vertex_list_t& out) const override;

    const category_mask_t& mask() const { return mask_; }

private:
    category_mask_t mask_;
};

// The keyboard model of a vertex's data, or -1 when the data is not a keyboard node.
// The keyboard class belongs to the modular panels, which install this at start-up;
// without it no vertex counts as a keyboard.
lz::hook_t<int(const vertex_data_t& data)>& keyboard_model_hook();

} // namespace plant
