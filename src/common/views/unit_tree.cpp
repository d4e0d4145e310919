#include "views/unit_tree.hpp"

#include <algorithm>

#include "base/assert.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "gui/widget_factory.hpp"
#include "views/devices_view.hpp"

namespace plant {

tree_walker_selfact_list_t::tree_walker_selfact_list_t(const plant_t& plant, vertex_handle_t group) : list_(group)
{
    rebuild(plant);
}

bool tree_walker_selfact_list_t::rebuild(const plant_t& plant)
{
    const bool changed = list_.rebuild(plant, doc::get_debug_level());
    set_group(list_.group(), list_.members());
    return changed;
}

} // namespace plant

namespace gui {

using plant::category_t;
using pair_value_t = tree_value_data_t<unit_pair_t>;

unit_pair_t get_item_pair(tree_item_t* item)
{
    auto* valued_item = item ? dynamic_cast<pair_value_t*>(item->get_data()) : nullptr;
    LZ_ASSERT(valued_item != 0);
    return valued_item->value_;
}

// ---- data_tree_wrapper_t ---------------------------------------------------------------------

data_tree_wrapper_t::data_tree_wrapper_t(doc::document_t& document, std::unique_ptr<data_tree_walker_t> walker,
                                         tree_t* tree)
    : document_(document), walker_(std::move(walker)), tree_(tree)
{
}

data_tree_wrapper_t::~data_tree_wrapper_t()
{
    tree_.reset();
    items_.clear();
}

std::vector<tree_item_t*> data_tree_wrapper_t::child_items(tree_item_t* item) const
{
    return tree_ ? tree_->get_children(item) : std::vector<tree_item_t*>();
}

void data_tree_wrapper_t::set_tree(tree_t* tree)
{
    if (tree_.get() == tree)
        return;
    items_.clear();
    tree_.reset(tree);
}

tree_item_t* data_tree_wrapper_t::add_item(tree_item_t* parent, vertex_handle_t vertex, category_t category)
{
    if (!vertex || !tree_)
        return nullptr;
    tree_item_t* item = tree_->add_item(parent, new pair_value_t(unit_pair_t{vertex, category}));
    if (!item)
        return nullptr;
    decorate_item(item, vertex, category);
    items_.emplace(unit_pair_t{vertex, category}, item);
    if (tree_->is_item_visible(item)) {
        unit_pair_list_t children;
        walker_->children_of(document_.plant_, vertex, category, children);
        for (const auto& [child, child_category] : children)
            add_item(item, child, child_category);
    }
    return item;
}

tree_item_t* data_tree_wrapper_t::find_item(const unit_pair_t& pair) const
{
    auto pos = items_.find(pair);
    return pos == items_.end() ? nullptr : pos->second;
}

void data_tree_wrapper_t::remove_item(const unit_pair_t& pair, tree_item_t* item)
{
    bool given_removed = false;
    for (auto pos = items_.find(pair); pos != items_.end() && (!item || pos->second == item); pos = items_.find(pair)) {
        tree_item_t* doomed = pos->second;
        given_removed = given_removed || doomed == item;
        remove_children(doomed);
        items_.erase(pos);
        if (tree_)
            tree_->delete_item(doomed);
    }
    // A second item of the same pair is not in the map; it leaves the tree all the same.
    if (item && !given_removed && tree_) {
        remove_children(item);
        tree_->delete_item(item);
    }
}

void data_tree_wrapper_t::remove_children(tree_item_t* item)
{
    if (!tree_)
        return;
    while (tree_item_t* child = tree_->get_first_child(item)) {
        remove_item(get_item_pair(child), child);
    }
}

void data_tree_wrapper_t::reindex(tree_item_t* item)
{
    for (tree_item_t* child : child_items(item)) {
        items_.emplace(get_item_pair(child), child);
        reindex(child);
    }
}

void data_tree_wrapper_t::rebuild(tree_item_t* item)
{
    items_.clear();
    if (tree_) {
        for (tree_item_t* child : child_items(item))
            tree_->delete_item(child);
    }
    reindex(nullptr);
}

void data_tree_wrapper_t::clear() { rebuild(nullptr); }

void data_tree_wrapper_t::expand(tree_item_t* item, bool) { refresh_children(item); }

void data_tree_wrapper_t::refresh_children(tree_item_t* item)
{
    if (!item || !tree_)
        return;
    const unit_pair_t pair = get_item_pair(item);
    unit_pair_list_t expected;
    walker_->children_of(document_.plant_, pair.first, pair.second, expected);
    std::vector<bool> used(expected.size(), false);
    for (tree_item_t* child : child_items(item)) {
        const unit_pair_t child_pair = get_item_pair(child);
        std::size_t at = 0;
        while (at < expected.size() && (used[at] || expected[at] != child_pair))
            ++at;
        if (at == expected.size()) {
            remove_item(child_pair, child);
        } else {
            used[at] = true;
            refresh_children(child);
        }
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!used[i])
            add_item(item, expected[i].first, expected[i].second);
}

void data_tree_wrapper_t::prune(tree_item_t* item)
{
    if (!item || !tree_)
        return;
    const plant::plant_t& plant = document_.plant_;
    const unit_pair_t pair = get_item_pair(item);
    unit_pair_list_t expected;
    if (plant.contains(pair.first))
        walker_->children_of(plant, pair.first, pair.second, expected);
    std::vector<tree_item_t*> keep;
    for (tree_item_t* child : child_items(item)) {
        const unit_pair_t child_pair = get_item_pair(child);
        if (!plant.contains(child_pair.first) ||
            std::find(expected.begin(), expected.end(), child_pair) == expected.end())
            remove_item(child_pair, child);
        else
            keep.push_back(child);
    }
    for (tree_item_t* child : keep)
        prune(child);
}

void data_tree_wrapper_t::refresh(const doc::touched_list_t&)
{
    if (!tree_)
        return;
    tree_item_t* top = tree_->get_first_child(nullptr);
    if (!top)
        return;
    const unit_pair_t pair = get_item_pair(top);
    if (!document_.plant_.contains(pair.first)) {
        // The root itself left the plant: nothing of the tree is right any more.
        remove_item(pair, top);
        return;
    }
    prune(top);
    refresh_children(top);
    redecorate_all(nullptr);
}

void data_tree_wrapper_t::redecorate_all(tree_item_t* item)
{
    for (tree_item_t* child : child_items(item)) {
        const unit_pair_t pair = get_item_pair(child);
        decorate_item(child, pair.first, pair.second);
        redecorate_all(child);
    }
}

void data_tree_wrapper_t::decorate_item(tree_item_t* item, vertex_handle_t vertex, category_t)
{
    const plant::plant_t& plant = document_.plant_;
    if (!tree_ || !vertex || !plant.contains(vertex))
        return;
    auto data = plant.get_vertex_data(vertex);
    if (!data)
        return;
    tree_->set_item_text(item, walker_->item_text(data));
    tree_->set_item_image(item, data->get_icon(&plant, vertex));
}

void data_tree_wrapper_t::expand_to_depth(tree_item_t* item, int depth)
{
    if (depth <= 0 || !item || !tree_)
        return;
    expand(item, true);
    tree_->expand_item(item, true);
    for (tree_item_t* child : child_items(item))
        expand_to_depth(child, depth - 1);
}

void data_tree_wrapper_t::collapse_recursive(tree_item_t* item)
{
    if (!item || !tree_)
        return;
    for (tree_item_t* child : child_items(item))
        collapse_recursive(child);
    tree_->expand_item(item, false);
}

// ---- icon handler ------------------------------------------------------------------------------

void view_user_tree_wrapper_icon_handler_t::decorate_item(tree_item_t* item, vertex_handle_t vertex,
                                                          category_t category)
{
    const plant::plant_t& plant = document().plant_;
    if (!tree() || !vertex || !plant.contains(vertex))
        return;
    auto data = plant.get_vertex_data(vertex);
    if (!data)
        return;
    tree()->set_item_text(item, data->get_name());
    tree()->set_item_image(item, icon_name(plant, vertex, category, *data));
}

std::wstring view_user_tree_wrapper_icon_handler_t::icon_name(const plant::plant_t& plant, vertex_handle_t vertex,
                                                              category_t, const plant::vertex_data_t& data) const
{
    return icon_base_name(data.get_icon(&plant, vertex));
}

// ---- the unit tree -----------------------------------------------------------------------------

view_user_tree_wrapper_t::view_user_tree_wrapper_t(doc::document_t& document,
                                                   const plant::category_mask_t& link_categories, tree_t* tree)
    : view_user_tree_wrapper_icon_handler_t(
          document, std::make_unique<data_walker_fullstruct_t>(document.plant_, link_categories), tree),
      link_categories_(link_categories)
{
    model_ = static_cast<data_walker_fullstruct_t*>(&walker());
}

void view_user_tree_wrapper_t::set_root(vertex_handle_t vertex,
                                        std::unique_ptr<plant::tree_walker_selfact_list_t> walker, category_t category)
{
    const plant::plant_t& plant = document().plant_;
    root_ = vertex;
    model_->set_root(plant, vertex);
    selfact_ = walker.get();
    model_->set_selfact_walker(plant, std::move(walker), category);
    tree_item_t* top = add_item(nullptr, vertex, plant::none_e);
    if (!top || !tree())
        return;
    expand(top, true);
    tree()->expand_item(top, true);
    std::vector<tree_item_t*> children = child_items(top);
    if (children.size() == 1 && get_item_pair(children.front()).second == plant::selfact_e) {
        expand(children.front(), true);
        tree()->expand_item(children.front(), true);
    }
}

void view_user_tree_wrapper_t::refresh(const doc::touched_list_t& changed)
{
    if (selfact_ && selfact_->rebuild(document().plant_)) {
        if (tree_item_t* item = find_item(model_->record_item(plant::selfact_e)))
            rebuild(item);
    }
    data_tree_wrapper_t::refresh(changed);
}

std::wstring view_user_tree_wrapper_t::icon_name(const plant::plant_t& plant, vertex_handle_t vertex,
                                                 category_t category, const plant::vertex_data_t& data) const
{
    std::wstring name = view_user_tree_wrapper_icon_handler_t::icon_name(plant, vertex, category, data);
    if (!name.empty() && model_->is_unlinked(plant, vertex, category))
        name = make_icon_name(name, L"D");
    return name;
}

bool view_user_tree_wrapper_t::link_allowed(const plant::plant_t& plant, vertex_handle_t vertex,
                                            category_t category) const
{
    return doc::link_allowed(plant, root_, vertex, category);
}

image_list_t* view_user_tree_wrapper_t::build_images(widget_factory_t& factory, const doc::document_t& document)
{
    image_list_t* list = factory.make_image_list(L"Graphics", 0);
    if (!list)
        return nullptr;
    if (const doc::device_type_ref_t* table = document.get_device_types()) {
        for (; table->key; ++table) {
            doc::device_type_factory_t make = nullptr;
            if (!doc::find_device_type(table->key, make) || !make)
                continue;
            const doc::device_type_info_t* type = make();
            if (!type)
                continue;
            const std::wstring icon = type->get_icon();
            const std::wstring master = make_icon_name(icon, L"master");
            list->add(icon);
            list->add_overlay(icon, L"delete.ico", make_icon_name(icon, L"D"), false);
            list->add(master);
            list->add_overlay(master, L"disable.ico", make_icon_name(master, L"D"), false);
        }
    }
    for (int c = plant::none_e; c < plant::last_category_e; ++c) {
        const std::wstring icon = plant::pad_t(static_cast<category_t>(c), 0).get_icon(nullptr, nullptr);
        if (!icon.empty())
            list->add(icon);
    }
    return list;
}

} // namespace gui
