#pragma once
// The view tree wrapper: binds a document, a tree walker and a tree control. It makes the
// items of the tree on demand, remembers which items show which vertex, brings the items
// up to date after the document changed, and sets their texts and images.
//
// Filling is lazy: an item's children get items when the item is added with a depth, is
// refreshed or is expanded. Nothing here sorts: siblings come in the walker's order, and a
// refresh keeps existing items where they are and appends new ones after them.
//
// Image names. A node's image name may carry state markers in front of the base name, each
// followed by "-": "U" (a physical device without identifier), "E" (edited), "D" (disabled
// or unlinked) and "master" (an IP plate or receiver set as master). Markers stack: a
// master device without identifier shows "U-master-<icon>". "master-<icon>" is a picture
// file of its own; the U, E and D images are composed from the plain one and an overlay.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/plant.hpp"
#include "core/tree_walker.hpp"
#include "core/view.hpp"
#include "gui/aspects.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace gui {

using vertex_handle_t = void*;

// Tree item data holding one value (a vertex, or a vertex and a category).
template <class T>
class tree_value_data_t : public tree_item_data_t {
public:
    explicit tree_value_data_t(T value) : value_(value) {}
    T value_;
};

// The vertex of an item made by a wrapper. An item without a vertex value is a
// programming error.
vertex_handle_t get_item_value(tree_item_t* item);
// The vertex of an item, null for a null item or one without a vertex value.
vertex_handle_t find_item_value(tree_item_t* item);

// The state, "-" and the base name. The base name must not contain "_".
std::wstring make_icon_name(const std::wstring& base, const std::wstring& state);
// The image name without its leading state markers ("U-", "E-", "D-"); a "master-" marker
// stays. A name without markers is returned whole.
std::wstring icon_base_name(const std::wstring& name);

class view_tree_wrapper_base_t {
public:
    view_tree_wrapper_base_t() = default;
    view_tree_wrapper_base_t(const view_tree_wrapper_base_t&) = delete;
    view_tree_wrapper_base_t& operator=(const view_tree_wrapper_base_t&) = delete;
    virtual ~view_tree_wrapper_base_t();
    virtual void clear();
};

class view_tree_wrapper_t : public view_tree_wrapper_base_t {
public:
    // Takes the walker and the tree control over (the control may come later).
    view_tree_wrapper_t(doc::document_t& document, std::unique_ptr<plant::tree_walker_t> walker,
                        tree_t* tree = nullptr);
    ~view_tree_wrapper_t() override;

    // Deletes the owned control when it is another one, then owns this one.
    void set_tree(tree_t* tree);
    // Hands the control back to the caller; the wrapper forgets it and its items.
    tree_t* release_tree();
    tree_t* tree() const { return tree_.get(); }
    doc::document_t& document() const { return document_; }
    plant::tree_walker_t& walker() const { return *walker_; }

    // Forgets every item and deletes them from the control.
    void clear() override;
    // Sets the item's text and image to the vertex's label (item_label).
    void decorate_item(tree_item_t* item, const plant::plant_t& plant, vertex_handle_t vertex);
    // The text (the walker's item text) and image (the node's icon, with its state) an item
    // of the vertex shows; false when the vertex is not in the plant.
    virtual bool item_label(const plant::plant_t& plant, vertex_handle_t vertex, std::wstring& text,
                            std::wstring& image) const;

    // Adds an item for the vertex under `parent` (null: top level) with `depth` levels of
    // children; null for a null vertex.
    tree_item_t* add_item(tree_item_t* parent, vertex_handle_t vertex, int depth);
    // The first item of the vertex, or null.
    tree_item_t* find_item(vertex_handle_t vertex) const;
    // Every item of the vertex.
    std::vector<tree_item_t*> find_items(vertex_handle_t vertex) const;
    // Makes sure the vertex has an item (its ancestors get theirs first); null when the
    // walker does not show it.
    tree_item_t* reveal_item(vertex_handle_t vertex);
    // Reconciles the item's children with the walker: items of vertices no longer shown
    // there go, new children are appended; existing children are refreshed `depth` more
    // levels down.
    void refresh_item(tree_item_t* item, int depth);
    // Refreshes and expands the item and `depth` - 1 levels below it.
    void expand_to_depth(tree_item_t* item, int depth);
    void collapse_recursive(tree_item_t* item);
    // Deletes the vertex's items (only `item` when not null) with everything below them.
    void remove_item(vertex_handle_t vertex, tree_item_t* item);
    void remove_children(tree_item_t* item);
    // Removes below the item every item whose vertex left the plant or is no longer shown
    // under its parent.
    void prune(tree_item_t* item);
    // Items for changed vertices that have none yet, under parents that are visible.
    void add_new_vertices(const doc::touched_list_t& changed);
    // Decorates every item below `item` (the whole tree for null), depth first.
    void redecorate(tree_item_t* item);
    // The update after a command: prune, add_new_vertices, redecorate.
    void apply_changes(const doc::touched_list_t& changed);
    // The same update with the same result when `touched` is the document's whole touched
    // list since the tree was last brought up to date (a view's refresh): only the items of
    // the vertices the walker names as affected by the touched ones (collect_affected) are
    // checked and redecorated, so one edit costs what it touched, not the size of the tree.
    // Falls back to apply_changes when the walker cannot tell, the tree has more than one
    // top item, or the list is long against the tree. An item's text and image must depend
    // on its vertex's own data and edges only (decorate_item; the nodes' get_icon).
    void apply_touched(const doc::touched_list_t& touched);
    // Deletes the vertex and everything shown below it (deepest first), from the tree and,
    // through the document's undoable delete, from the plant.
    void delete_subtree(vertex_handle_t vertex, bool force);

    // The number of items the wrapper made (and still has).
    std::size_t item_count() const { return items_.size(); }
    // The item's child items, in order.
    std::vector<tree_item_t*> child_items(tree_item_t* item) const;

private:
    void delete_one(vertex_handle_t vertex, tree_item_t* item);
    // The child items of the item whose vertex left the plant or is no longer among the
    // walker's children of the item's vertex; the others go to `kept` when given.
    std::vector<std::pair<vertex_handle_t, tree_item_t*>> stale_children(tree_item_t* item,
                                                                         std::vector<tree_item_t*>* kept);
    // The item is still one of the vertex's items.
    bool holds_item(vertex_handle_t vertex, tree_item_t* item) const;

    doc::document_t& document_;
    std::unique_ptr<plant::tree_walker_t> walker_;
    std::unique_ptr<tree_t> tree_;
    std::multimap<vertex_handle_t, tree_item_t*> items_;
};

// The wrapper of the templates view and the unit view's upper trees: the node's own name,
// and images without state.
class view_std_tree_wrapper_t : public view_tree_wrapper_t {
public:
    using view_tree_wrapper_t::view_tree_wrapper_t;

    bool item_label(const plant::plant_t& plant, vertex_handle_t vertex, std::wstring& text,
                    std::wstring& image) const override;
    // icon_base_name of the node's icon.
    virtual std::wstring icon_name(const plant::plant_t& plant, vertex_handle_t vertex,
                                   const plant::vertex_data_t& data) const;
};

} // namespace gui
