#pragma once
// The walkers of the plant views and the visibility rules that filter them.
//
// A visibility rule is a predicate over vertices. A walker built on a rule shows only the
// vertices the rule accepts: a hidden vertex gets no item, and the shown vertices below it
// are lifted to its nearest shown ancestor, in its place among its siblings.
//
// The base walker and the categories walker of the devices view are the core's
// (core/tree_walker.hpp); the walkers here are the views' own.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/categories.hpp"
#include "core/plant.hpp"
#include "core/tree_walker.hpp"

namespace doc {
class device_type_info_t;
} // namespace doc

namespace plant {

// ---- visibility rules ------------------------------------------------------------------

class visibility_rule_t {
public:
    visibility_rule_t() = default;
    visibility_rule_t(const visibility_rule_t&) = delete;
    visibility_rule_t& operator=(const visibility_rule_t&) = delete;
    virtual ~visibility_rule_t();

    virtual bool accepts(const plant_t& plant, vertex_handle_t vertex) const = 0;
};

// Accepts the nodes whose device type is one of a list (compared by identity). Pads and
// nodes of unregistered types are refused.
class visible_types_list_t : public visibility_rule_t {
public:
    // Appends the registered type of the key; a key that is not registered adds nothing.
    // Returns the rule, so that calls chain.
    visible_types_list_t& add(const std::wstring& type_key);
    // Appends a type directly (null adds nothing).
    visible_types_list_t& add_type(doc::device_type_info_t* type);

    bool accepts(const plant_t& plant, vertex_handle_t vertex) const override;

    const std::vector<doc::device_type_info_t*>& types() const { return types_; }

private:
    std::vector<doc::device_type_info_t*> types_;
};

// As the type list, but a vertex attached (colour 0) to a pad of one of the exclusion
// categories is refused whatever its type.
class visible_type_list_cond_t : public visible_types_list_t {
public:
    visible_type_list_cond_t& add_condition(category_t category);

    bool accepts(const plant_t& plant, vertex_handle_t vertex) const override;

    const std::vector<category_t>& conditions() const { return conditions_; }

private:
    std::vector<category_t> conditions_;
};

// ---- walkers ----------------------------------------------------------------------------

// The containment tree of a category mask, with the vertices a rule refuses left out.
class tree_walker_visible_t : public tree_walker_t {
public:
    // Takes the rule over (null: every vertex is shown).
    tree_walker_visible_t(const category_mask_t& mask, std::unique_ptr<visibility_rule_t> rule);
    ~tree_walker_visible_t() override;

    // The nearest shown ancestor of a shown vertex; null for a hidden one.
    vertex_handle_t parent_of(const plant_t& plant, vertex_handle_t vertex) const override;
    void parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
    // collect(plant, vertex, out, vertex).
    void children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
    // Appends the shown children of `vertex`, the shown descendants of a hidden child in
    // its place (depth first). A shown child whose parent_of is not `root` is kept and
    // reported by one trace line.
    virtual void collect(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out, vertex_handle_t root) const;

    bool shows(const plant_t& plant, vertex_handle_t vertex) const;
    const category_mask_t& mask() const { return mask_; }
    const visibility_rule_t* rule() const { return rule_.get(); }

private:
    category_mask_t mask_;
    std::unique_ptr<visibility_rule_t> rule_;
};

// A flat tree of one level: a group node and its members, in the order the owner sets.
class tree_walker_selfact_t : public tree_walker_t {
public:
    tree_walker_selfact_t() = default;

    void set_group(vertex_handle_t group, vertex_list_t members);
    vertex_handle_t group() const { return group_; }
    const vertex_list_t& members() const { return members_; }

    // The group node for a member, null otherwise.
    vertex_handle_t parent_of(const plant_t& plant, vertex_handle_t vertex) const override;
    void parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
    // The members for the group node; nothing for any other vertex.
    void children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;

private:
    vertex_handle_t group_ = nullptr;
    vertex_list_t members_;
};

// The walker of the device discovery window: the containment tree of a category mask,
// restricted to the vertices a predicate includes (all of them without one).
class tree_walk_inclusion_t : public tree_walk_categories_t {
public:
    using include_t = std::function<bool(const plant_t& plant, vertex_handle_t vertex)>;
    tree_walk_inclusion_t(const category_mask_t& mask, include_t include);

    void children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
    // The predicate may look anywhere: false.
    bool collect_affected(const plant_t& plant, vertex_handle_t changed, vertex_list_t& out) const override;

private:
    include_t include_;
};

} // namespace plant
