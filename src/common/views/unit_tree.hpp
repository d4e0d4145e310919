#pragma once
// The unit tree of the unit view: a tree control kept in step with the pair walker of the
// unit-tree model (views/unit_model.hpp). Every item carries a pair (vertex, category); a
// map from pair to item holds exactly the items added and not yet removed.
#include <map>
#include <memory>
#include <string>

#include "core/view.hpp"
#include "gui/aspects.hpp"
#include "views/tree_walkers.hpp"
#include "views/tree_wrapper.hpp"
#include "views/unit_links.hpp"
#include "views/unit_model.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// The self-activation list of a group node as a walker: the group and its members.
class tree_walker_selfact_list_t : public tree_walker_selfact_t {
public:
    // Builds the list at once.
    tree_walker_selfact_list_t(const plant_t& plant, vertex_handle_t group);

    // Recomputes the list; true when it changed.
    bool rebuild(const plant_t& plant);
    const selfact_list_t& list() const { return list_; }

private:
    selfact_list_t list_;
};

} // namespace plant

namespace gui {

// The pair of an item of a data tree. An item that carries no pair is a programming error.
unit_pair_t get_item_pair(tree_item_t* item);

class data_tree_wrapper_t : public view_tree_wrapper_base_t {
public:
    // Takes the walker and the tree over (the tree may come later).
    data_tree_wrapper_t(doc::document_t& document, std::unique_ptr<data_tree_walker_t> walker, tree_t* tree = nullptr);
    ~data_tree_wrapper_t() override;

    // Empties the tree and the map.
    void clear() override;
    // Forgets every item, deletes the item's children (the top level for null), re-indexes.
    virtual void rebuild(tree_item_t* item);
    // Brings the item's children in line with the walker.
    virtual void expand(tree_item_t* item, bool flag);
    // Prunes and refreshes from the top item, then redraws every item.
    virtual void refresh(const doc::touched_list_t& changed);
    virtual void refresh_children(tree_item_t* item);
    virtual void decorate_item(tree_item_t* item, vertex_handle_t vertex, plant::category_t category);

    // A new item for the pair under `parent` (null: top level); with its children when the
    // tree shows it. Null for a null vertex.
    tree_item_t* add_item(tree_item_t* parent, vertex_handle_t vertex, plant::category_t category);
    tree_item_t* find_item(const unit_pair_t& pair) const;
    void prune(tree_item_t* item);
    void remove_item(const unit_pair_t& pair, tree_item_t* item);
    void remove_children(tree_item_t* item);
    void reindex(tree_item_t* item);
    void redecorate_all(tree_item_t* item);
    void expand_to_depth(tree_item_t* item, int depth);
    void collapse_recursive(tree_item_t* item);
    void set_tree(tree_t* tree);

    tree_t* tree() const { return tree_.get(); }
    doc::document_t& document() const { return document_; }
    data_tree_walker_t& walker() const { return *walker_; }
    std::size_t item_count() const { return items_.size(); }
    std::vector<tree_item_t*> child_items(tree_item_t* item) const;

private:
    doc::document_t& document_;
    std::unique_ptr<data_tree_walker_t> walker_;
    std::unique_ptr<tree_t> tree_;
    std::map<unit_pair_t, tree_item_t*> items_;
};

// Draws an item with the data's name and its icon without state.
class view_user_tree_wrapper_icon_handler_t : public data_tree_wrapper_t {
public:
    using data_tree_wrapper_t::data_tree_wrapper_t;

    void decorate_item(tree_item_t* item, vertex_handle_t vertex, plant::category_t category) override;
    virtual std::wstring icon_name(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category,
                                   const plant::vertex_data_t& data) const;
};

// The unit tree: the root (current plate or camera, or a group node with its
// self-activation list), its link categories, and the unlinked look ("D" images).
class view_user_tree_wrapper_t : public view_user_tree_wrapper_icon_handler_t {
public:
    view_user_tree_wrapper_t(doc::document_t& document, const plant::category_mask_t& link_categories,
                             tree_t* tree = nullptr);

    // Makes the vertex the root with its link records and, for a group, its
    // self-activation walker (owned by the model from now on); adds and expands the top item.
    void set_root(vertex_handle_t vertex, std::unique_ptr<plant::tree_walker_selfact_list_t> walker,
                  plant::category_t category);
    // Re-reads a changed self-activation order, then the base refresh.
    void refresh(const doc::touched_list_t& changed) override;
    std::wstring icon_name(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category,
                           const plant::vertex_data_t& data) const override;
    bool link_allowed(const plant::plant_t& plant, vertex_handle_t vertex, plant::category_t category) const;

    vertex_handle_t root() const { return root_; }
    plant::tree_walker_selfact_list_t* selfact_walker() const { return selfact_; }
    data_walker_fullstruct_t& model() const { return *model_; }

    // The unit tree's image list: every offered type's icon with its "D", "master" and
    // master "D" images, then the icons of the pad categories.
    static image_list_t* build_images(widget_factory_t& factory, const doc::document_t& document);

private:
    plant::tree_walker_selfact_list_t* selfact_ = nullptr;
    vertex_handle_t root_ = nullptr;
    plant::category_mask_t link_categories_;
    data_walker_fullstruct_t* model_ = nullptr;
};

} // namespace gui
