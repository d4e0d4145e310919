#include "views/tree_walkers.hpp"

#include <algorithm>
#include <utility>

#include "base/assert.hpp"
#include "base/msg_box.hpp"
#include "core/device_type.hpp"
#include "core/nodes.hpp"

namespace plant {

// ---- visibility rules ------------------------------------------------------------------

visibility_rule_t::~visibility_rule_t() = default;

visible_types_list_t& visible_types_list_t::add(const std::wstring& type_key)
{
    doc::device_type_factory_t factory = nullptr;
    if (doc::find_device_type(type_key, factory) && factory)
        add_type(factory());
    return *this;
}

visible_types_list_t& visible_types_list_t::add_type(doc::device_type_info_t* type)
{
    if (type)
        types_.push_back(type);
    return *this;
}

bool visible_types_list_t::accepts(const plant_t& plant, vertex_handle_t vertex) const
{
    LZ_ASSERT(vertex != nullptr);
    const vertex_data_t& data = plant.data(vertex);
    if (data.type() == pad_e)
        return false;
    doc::device_type_info_t* type = data.get_device_type_info();
    if (!type)
        return false;
    return std::find(types_.begin(), types_.end(), type) != types_.end();
}

visible_type_list_cond_t& visible_type_list_cond_t::add_condition(category_t category)
{
    conditions_.push_back(category);
    return *this;
}

bool visible_type_list_cond_t::accepts(const plant_t& plant, vertex_handle_t vertex) const
{
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        const category_t category = plant.data(plant.far_end(*it)).category();
        if (std::find(conditions_.begin(), conditions_.end(), category) != conditions_.end())
            return false;
    }
    return visible_types_list_t::accepts(plant, vertex);
}

// ---- tree_walker_visible_t -----------------------------------------------------------------

tree_walker_visible_t::tree_walker_visible_t(const category_mask_t& mask, std::unique_ptr<visibility_rule_t> rule)
    : mask_(mask), rule_(std::move(rule))
{
}

tree_walker_visible_t::~tree_walker_visible_t() = default;

bool tree_walker_visible_t::shows(const plant_t& plant, vertex_handle_t vertex) const
{
    return !rule_ || rule_->accepts(plant, vertex);
}

vertex_handle_t tree_walker_visible_t::parent_of(const plant_t& plant, vertex_handle_t vertex) const
{
    if (!vertex || !shows(plant, vertex))
        return nullptr;
    vertex_handle_t parent = vertex;
    for (;;) {
        parent = find_parent_node(plant, parent, mask_);
        if (!parent || shows(plant, parent))
            return parent;
    }
}

void tree_walker_visible_t::parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    if (vertex_handle_t parent = parent_of(plant, vertex))
        out.push_back(parent);
}

void tree_walker_visible_t::children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    collect(plant, vertex, out, vertex);
}

namespace {

void put_name(debug_line_t& line, const plant_t& plant, vertex_handle_t vertex)
{
    boost::shared_ptr<vertex_data_t> data = vertex && plant.contains(vertex) ? plant.get_vertex_data(vertex) : nullptr;
    if (data)
        line.put_string(data->get_name().c_str());
    else
        line.put_ascii("(null)");
}

} // namespace

void tree_walker_visible_t::collect(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out,
                                    vertex_handle_t root) const
{
    vertex_list_t children;
    collect_child_nodes(plant, vertex, mask_, children);
    for (vertex_handle_t child : children) {
        if (!shows(plant, child)) {
            collect(plant, child, out, root);
            continue;
        }
        out.push_back(child);
        const vertex_handle_t shown_parent = parent_of(plant, child);
        if (shown_parent != root) {
            debug_line_t line;
            line.put_ascii("Parent of ");
            put_name(line, plant, child);
            line.put_ascii(" should be ");
            put_name(line, plant, vertex);
            line.put_ascii(" but is ");
            put_name(line, plant, shown_parent);
            line.end_line();
        }
    }
}

// ---- tree_walker_selfact_t -----------------------------------------------------------------

void tree_walker_selfact_t::set_group(vertex_handle_t group, vertex_list_t members)
{
    group_ = group;
    members_ = std::move(members);
}

vertex_handle_t tree_walker_selfact_t::parent_of(const plant_t&, vertex_handle_t vertex) const
{
    if (!vertex || std::find(members_.begin(), members_.end(), vertex) == members_.end())
        return nullptr;
    return group_;
}

void tree_walker_selfact_t::parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    if (vertex_handle_t parent = parent_of(plant, vertex))
        out.push_back(parent);
}

void tree_walker_selfact_t::children_of(const plant_t&, vertex_handle_t vertex, vertex_list_t& out) const
{
    if (vertex && vertex == group_)
        out.insert(out.end(), members_.begin(), members_.end());
}

// ---- tree_walk_inclusion_t -----------------------------------------------------------------

tree_walk_inclusion_t::tree_walk_inclusion_t(const category_mask_t& mask, include_t include)
    : tree_walk_categories_t(mask), include_(std::move(include))
{
}

void tree_walk_inclusion_t::children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    if (!include_) {
        tree_walk_categories_t::children_of(plant, vertex, out);
        return;
    }
    vertex_list_t children;
    tree_walk_categories_t::children_of(plant, vertex, children);
    for (vertex_handle_t child : children)
        if (include_(plant, child))
            out.push_back(child);
}

bool tree_walk_inclusion_t::collect_affected(const plant_t& plant, vertex_handle_t changed, vertex_list_t& out) const
{
    if (!include_)
        return tree_walk_categories_t::collect_affected(plant, changed, out);
    return false;
}

} // namespace plant
