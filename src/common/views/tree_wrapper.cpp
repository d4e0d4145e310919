#include "views/tree_wrapper.hpp"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/assert.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"

namespace gui {

namespace {

using vertex_value_t = tree_value_data_t<void*>;

constexpr wchar_t marker_separator = L'-';

// The state markers a name may start with; "master" is part of the picture's own name.
bool is_state_marker(const std::wstring& marker) { return marker == L"U" || marker == L"E" || marker == L"D"; }

} // namespace

vertex_handle_t get_item_value(tree_item_t* item)
{
    auto* valued_item = item ? dynamic_cast<vertex_value_t*>(item->get_data()) : nullptr;
    LZ_ASSERT(valued_item != 0);
    return valued_item->value_;
}

vertex_handle_t find_item_value(tree_item_t* item)
{
    auto* valued_item = item ? dynamic_cast<vertex_value_t*>(item->get_data()) : nullptr;
    return valued_item ? valued_item->value_ : nullptr;
}

std::wstring make_icon_name(const std::wstring& base, const std::wstring& state)
{
    // Markers stack in front ("master-x", then "U-master-x").
    LZ_ASSERT(!base.empty());
    LZ_ASSERT(!state.empty() && state.find(marker_separator) == std::wstring::npos);
    return state + marker_separator + base;
}

std::wstring icon_base_name(const std::wstring& name)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t next = name.find(marker_separator, start);
        if (next == std::wstring::npos || !is_state_marker(name.substr(start, next - start)))
            return name.substr(start);
        start = next + 1;
    }
}

// ---- view_tree_wrapper_base_t -----------------------------------------------------------------

view_tree_wrapper_base_t::~view_tree_wrapper_base_t() = default;
void view_tree_wrapper_base_t::clear() {}

// ---- view_tree_wrapper_t ----------------------------------------------------------------------

view_tree_wrapper_t::view_tree_wrapper_t(doc::document_t& document, std::unique_ptr<plant::tree_walker_t> walker,
                                         tree_t* tree)
    : document_(document), walker_(std::move(walker)), tree_(tree)
{
    LZ_ASSERT(walker_ != nullptr);
}

view_tree_wrapper_t::~view_tree_wrapper_t()
{
    items_.clear();
    tree_.reset();
    walker_.reset();
}

void view_tree_wrapper_t::set_tree(tree_t* tree)
{
    if (tree_.get() == tree)
        return;
    items_.clear();
    tree_.reset(tree);
}

tree_t* view_tree_wrapper_t::release_tree()
{
    items_.clear();
    return tree_.release();
}

void view_tree_wrapper_t::clear()
{
    items_.clear();
    if (!tree_)
        return;
    while (tree_item_t* top = tree_->get_first_child(nullptr))
        tree_->delete_item(top);
}

void view_tree_wrapper_t::decorate_item(tree_item_t* item, const plant::plant_t& plant, vertex_handle_t vertex)
{
    std::wstring text;
    std::wstring image;
    if (!tree_ || !item_label(plant, vertex, text, image))
        return;
    tree_->set_item_text(item, text);
    tree_->set_item_image(item, image);
}

bool view_tree_wrapper_t::item_label(const plant::plant_t& plant, vertex_handle_t vertex, std::wstring& text,
                                     std::wstring& image) const
{
    if (!vertex || !plant.contains(vertex))
        return false;
    boost::shared_ptr<plant::vertex_data_t> data = plant.get_vertex_data(vertex);
    if (!data)
        return false;
    text = walker_->item_text(data);
    image = data->get_icon(&plant, vertex);
    return true;
}

tree_item_t* view_tree_wrapper_t::add_item(tree_item_t* parent, vertex_handle_t vertex, int depth)
{
    if (!vertex || !tree_)
        return nullptr;
    // The text and the image go with the new item (one layout of it, not one per change).
    const plant::plant_t& plant = document_.plant_;
    std::wstring text;
    std::wstring image;
    tree_item_t* item = item_label(plant, vertex, text, image)
                            ? tree_->add_labelled_item(parent, new vertex_value_t(vertex), text, image)
                            : tree_->add_item(parent, new vertex_value_t(vertex));
    if (!item)
        return nullptr;
    items_.emplace(vertex, item);
    if (depth == 0)
        return item;
    plant::vertex_list_t children;
    walker_->children_of(plant, vertex, children);
    for (vertex_handle_t child : children)
        add_item(item, child, depth - 1);
    return item;
}

tree_item_t* view_tree_wrapper_t::find_item(vertex_handle_t vertex) const
{
    auto pos = items_.find(vertex);
    return pos == items_.end() ? nullptr : pos->second;
}

std::vector<tree_item_t*> view_tree_wrapper_t::find_items(vertex_handle_t vertex) const
{
    std::vector<tree_item_t*> found;
    for (auto [it, end] = items_.equal_range(vertex); it != end; ++it)
        found.push_back(it->second);
    return found;
}

tree_item_t* view_tree_wrapper_t::reveal_item(vertex_handle_t vertex)
{
    if (!vertex)
        return nullptr;
    if (tree_item_t* item = find_item(vertex))
        return item;
    const plant::plant_t& plant = document_.plant_;
    if (!plant.contains(vertex))
        return nullptr;
    if (tree_item_t* parent = reveal_item(walker_->parent_of(plant, vertex)))
        refresh_item(parent, 1);
    return find_item(vertex);
}

std::vector<tree_item_t*> view_tree_wrapper_t::child_items(tree_item_t* item) const
{
    return tree_ ? tree_->get_children(item) : std::vector<tree_item_t*>();
}

void view_tree_wrapper_t::refresh_item(tree_item_t* item, int depth)
{
    if (!item || !tree_)
        return;
    const plant::plant_t& plant = document_.plant_;
    const vertex_handle_t vertex = get_item_value(item);
    plant::vertex_list_t expected;
    if (plant.contains(vertex))
        walker_->children_of(plant, vertex, expected);
    // The unused positions of every expected vertex, the first one last.
    std::unordered_map<vertex_handle_t, std::vector<std::size_t>> unused;
    unused.reserve(expected.size());
    for (std::size_t i = expected.size(); i-- > 0;)
        unused[expected[i]].push_back(i);
    std::vector<bool> used(expected.size(), false);
    for (tree_item_t* child : child_items(item)) {
        const vertex_handle_t shown = get_item_value(child);
        auto pos = unused.find(shown);
        if (pos == unused.end() || pos->second.empty()) {
            remove_item(shown, child);
            continue;
        }
        if (depth != 0)
            refresh_item(child, depth - 1);
        used[pos->second.back()] = true;
        pos->second.pop_back();
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!used[i])
            add_item(item, expected[i], depth != 0 ? depth - 1 : 0);
}

void view_tree_wrapper_t::expand_to_depth(tree_item_t* item, int depth)
{
    if (depth <= 0 || !item || !tree_)
        return;
    refresh_item(item, 1);
    tree_->expand_item(item, true);
    for (tree_item_t* child : child_items(item))
        expand_to_depth(child, depth - 1);
}

void view_tree_wrapper_t::collapse_recursive(tree_item_t* item)
{
    if (!item || !tree_)
        return;
    for (tree_item_t* child : child_items(item))
        collapse_recursive(child);
    tree_->expand_item(item, false);
}

void view_tree_wrapper_t::delete_one(vertex_handle_t vertex, tree_item_t* item)
{
    remove_children(item);
    for (auto [it, end] = items_.equal_range(vertex); it != end; ++it)
        if (it->second == item) {
            items_.erase(it);
            break;
        }
    tree_->delete_item(item);
}

void view_tree_wrapper_t::remove_item(vertex_handle_t vertex, tree_item_t* item)
{
    if (!tree_)
        return;
    if (item) {
        for (auto [it, end] = items_.equal_range(vertex); it != end; ++it)
            if (it->second == item) {
                delete_one(vertex, item);
                return;
            }
        return;
    }
    for (;;) {
        auto pos = items_.find(vertex);
        if (pos == items_.end())
            return;
        delete_one(vertex, pos->second);
    }
}

void view_tree_wrapper_t::remove_children(tree_item_t* item)
{
    if (!tree_ || !item)
        return;
    while (tree_item_t* child = tree_->get_first_child(item))
        remove_item(get_item_value(child), child);
}

std::vector<std::pair<vertex_handle_t, tree_item_t*>> view_tree_wrapper_t::stale_children(
    tree_item_t* item, std::vector<tree_item_t*>* kept)
{
    const plant::plant_t& plant = document_.plant_;
    const vertex_handle_t vertex = get_item_value(item);
    std::unordered_set<vertex_handle_t> expected;
    if (plant.contains(vertex)) {
        plant::vertex_list_t children;
        walker_->children_of(plant, vertex, children);
        expected.insert(children.begin(), children.end());
    }
    std::vector<std::pair<vertex_handle_t, tree_item_t*>> gone;
    for (tree_item_t* child : child_items(item)) {
        const vertex_handle_t shown = get_item_value(child);
        if (plant.contains(shown) && expected.count(shown)) {
            if (kept)
                kept->push_back(child);
        } else {
            gone.emplace_back(shown, child);
        }
    }
    return gone;
}

bool view_tree_wrapper_t::holds_item(vertex_handle_t vertex, tree_item_t* item) const
{
    for (auto [it, end] = items_.equal_range(vertex); it != end; ++it)
        if (it->second == item)
            return true;
    return false;
}

void view_tree_wrapper_t::prune(tree_item_t* item)
{
    if (!item || !tree_)
        return;
    std::vector<tree_item_t*> kept;
    const auto gone = stale_children(item, &kept);
    for (tree_item_t* child : kept)
        prune(child);
    for (const auto& [shown, child] : gone)
        remove_item(shown, child);
}

void view_tree_wrapper_t::add_new_vertices(const doc::touched_list_t& changed)
{
    if (!tree_)
        return;
    const plant::plant_t& plant = document_.plant_;
    for (vertex_handle_t vertex : changed) {
        if (!vertex || !plant.contains(vertex) || find_item(vertex))
            continue;
        plant::vertex_list_t parents;
        walker_->parents_of(plant, vertex, parents);
        for (vertex_handle_t parent : parents) {
            tree_item_t* parent_item = find_item(parent);
            if (parent_item && tree_->is_item_visible(parent_item))
                add_item(parent_item, vertex, 0);
        }
    }
}

void view_tree_wrapper_t::redecorate(tree_item_t* item)
{
    if (!tree_)
        return;
    const plant::plant_t& plant = document_.plant_;
    // With null, the top level: the first top item and its siblings.
    for (tree_item_t* child : tree_->get_children(item)) {
        decorate_item(child, plant, get_item_value(child));
        redecorate(child);
    }
}

void view_tree_wrapper_t::apply_changes(const doc::touched_list_t& changed)
{
    if (!tree_)
        return;
    if (tree_item_t* top = tree_->get_first_child(nullptr)) {
        // A top item whose vertex left the plant goes with everything below it.
        const vertex_handle_t vertex = get_item_value(top);
        if (!document_.plant_.contains(vertex))
            remove_item(vertex, top);
        else
            prune(top);
    }
    add_new_vertices(changed);
    redecorate(nullptr);
}

void view_tree_wrapper_t::apply_touched(const doc::touched_list_t& touched)
{
    if (!tree_)
        return;
    tree_item_t* top = tree_->get_first_child(nullptr);
    // One by one, a long list costs more than one pass over the tree; and the whole pass
    // looks below the first top item only.
    if (!top || tree_->get_next_sibling(top) || touched.size() * 4 > items_.size()) {
        apply_changes(touched);
        return;
    }
    const plant::plant_t& plant = document_.plant_;
    std::vector<vertex_handle_t> affected;
    std::unordered_set<vertex_handle_t> seen;
    plant::vertex_list_t found;
    for (vertex_handle_t vertex : touched) {
        found.clear();
        if (!walker_->collect_affected(plant, vertex, found)) {
            apply_changes(touched);
            return;
        }
        for (vertex_handle_t each : found)
            if (seen.insert(each).second)
                affected.push_back(each);
    }
    // The items below which something may have left: an item whose vertex left the plant,
    // or that is no longer among its parent's children, has a touched or affected parent
    // (removing a vertex removes its edges first, which touches both ends).
    const vertex_handle_t top_vertex = get_item_value(top);
    if (!plant.contains(top_vertex)) {
        remove_item(top_vertex, top);
    } else {
        for (vertex_handle_t vertex : affected)
            for (tree_item_t* item : find_items(vertex)) {
                // An earlier removal may have taken the item with its ancestor.
                if (!holds_item(vertex, item))
                    continue;
                for (const auto& [shown, child] : stale_children(item, nullptr))
                    remove_item(shown, child);
            }
    }
    add_new_vertices(touched);
    for (vertex_handle_t vertex : affected)
        if (plant.contains(vertex))
            for (tree_item_t* item : find_items(vertex))
                decorate_item(item, plant, vertex);
}

void view_tree_wrapper_t::delete_subtree(vertex_handle_t vertex, bool force)
{
    const plant::plant_t& plant = document_.plant_;
    if (!vertex || !plant.contains(vertex))
        return;
    plant::vertex_list_t children;
    walker_->children_of(plant, vertex, children);
    for (vertex_handle_t child : children)
        delete_subtree(child, force);
    remove_item(vertex, nullptr);
    document_.delete_node(vertex, force);
}

// ---- view_std_tree_wrapper_t ------------------------------------------------------------------

bool view_std_tree_wrapper_t::item_label(const plant::plant_t& plant, vertex_handle_t vertex, std::wstring& text,
                                         std::wstring& image) const
{
    if (!vertex || !plant.contains(vertex))
        return false;
    boost::shared_ptr<plant::vertex_data_t> data = plant.get_vertex_data(vertex);
    if (!data)
        return false;
    text = data->get_name();
    image = icon_name(plant, vertex, *data);
    return true;
}

std::wstring view_std_tree_wrapper_t::icon_name(const plant::plant_t& plant, vertex_handle_t vertex,
                                                const plant::vertex_data_t& data) const
{
    return icon_base_name(data.get_icon(&plant, vertex));
}

} // namespace gui
