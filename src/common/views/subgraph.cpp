#include "views/subgraph.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <boost/archive/text_woarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/archive_errors.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_serialize.hpp"
#include "core/plant_archive.hpp"
#include "core/plant_archive_io.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/clipboard.hpp"

namespace plant {

namespace {

// How many "generic-ios" a plant without SIP server and IP panel takes (a paste leaves out the
// ones beyond).
constexpr long limited_paste_count = 3;

// The categories never used to hang a pasted branch.
const category_mask_t& never_pasted_categories()
{
    static const category_mask_t mask = make_mask(
        {address_alloc_e, inclusion_e, module_rfid_e, module_gorra_e, user_visible_e, module_combo_e});
    return mask;
}

// The pad categories whose outside links are kept through aliases.
bool keeps_outside_links(const vertex_data_t& data)
{
    if (data.type() != pad_e)
        return false;
    const category_t category = data.category();
    return category == user_group_e || category == user_key_e || category == plimevent_target_e ||
           category == user_visible_e;
}

bool is_address_pad(const vertex_data_t& data) { return data.type() == pad_e && data.category() == address_alloc_e; }

bool is_alias(const vertex_data_t& data) { return dynamic_cast<const node_alias_t*>(&data) != nullptr; }

std::wstring type_key_of(const vertex_data_t& data)
{
    doc::device_type_info_t* type = data.get_device_type_info();
    return type ? type->get_type_key() : std::wstring();
}

// The far ends of a vertex's edges of one colour (or of every colour but 2 when `other`).
vertex_list_t neighbours(const plant_t& plant, vertex_handle_t vertex, std::int32_t color, bool other = false)
{
    vertex_list_t out;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        const std::int32_t c = plant.edge_color(*it);
        if (other ? c != color : c == color)
            out.push_back(plant.far_end(*it));
    }
    return out;
}

// The vertex's edges, each once (a loop stands twice in the incident list), taken before
// any of them is removed.
std::vector<edge_handle_t> incident_edges_once(const plant_t& plant, vertex_handle_t vertex)
{
    std::vector<edge_handle_t> edges;
    std::set<const void*> seen;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it)
        if (seen.insert(it->get_property()).second)
            edges.push_back(*it);
    return edges;
}

void trace(const std::wstring& text)
{
    debug_line_t line;
    line.put_string(text.c_str());
}

// The alias stands for `found` (a vertex of the target, or null): the same name and type,
// and linked to the plant root, a pad through the node that owns it (the root link is a
// question about nodes only).
bool stands_for(const plant_t& target, vertex_handle_t found, const node_alias_t& alias)
{
    if (!found)
        return false;
    const vertex_data_t& there = target.data(found);
    if (there.get_name() != alias.get_name() || type_key_of(there) != alias.type_name_)
        return false;
    const vertex_handle_t node = there.type() == pad_e ? target.get_pad_owner(found) : found;
    return node && target.data(node).type() == node_e && doc::is_linked_to_root(target, node, &target.data(node));
}

std::string oversized_text_reason()
{
    return "the clipboard text is larger than " + std::to_string(max_subgraph_text_bytes) + " bytes";
}

} // namespace

// ---- identity ----------------------------------------------------------------------------------

std::wstring identity_key(const vertex_data_t& data)
{
    std::wstring key = data.get_identifier();
    if (key.empty())
        if (const auto* unit = dynamic_cast<const node_user_marlo_t*>(&data); unit && !unit->call_code_.empty())
            key = L"CALL CODE" + unit->call_code_;
    return key;
}

// ---- building --------------------------------------------------------------------------------

subgraph_t::subgraph_t() : version_(pack_version()) {}

void subgraph_t::clear()
{
    graph_.clear();
    root_.reset();
    source_ = 0;
    target_alias_ = nullptr;
    map_.clear();
    copied_.clear();
}

vertex_handle_t subgraph_t::copy_vertex(const plant_t& source, vertex_handle_t vertex)
{
    if (map_.count(vertex))
        return nullptr;
    boost::shared_ptr<vertex_data_t> copy(source.data(vertex).clone());
    if (!copy)
        return nullptr;
    // A copy is placed anew where it lands: its address goes back to the start of its range.
    if (auto* addressable = dynamic_cast<node_addressable_t*>(copy.get()))
        addressable->set_address(addresses::get_range_start(addressable->get_address()));
    vertex_handle_t made = graph_.add_vertex(copy);
    map_.emplace(vertex, made);
    copied_.emplace_back(vertex, made);
    for (vertex_handle_t pad : neighbours(source, vertex, own_pad_color_e))
        copy_vertex(source, pad);
    return made;
}

vertex_handle_t subgraph_t::copy_tree(const plant_t& source, const tree_walker_t& walker, vertex_handle_t vertex)
{
    vertex_handle_t made = copy_vertex(source, vertex);
    vertex_list_t children;
    walker.children_of(source, vertex, children);
    for (vertex_handle_t child : children)
        copy_tree(source, walker, child);
    return made;
}

void subgraph_t::add_aliases(const plant_t& source)
{
    // The pads present before aliases are added (aliases are not pads).
    vertex_list_t copies;
    for (const auto& [from, to] : copied_)
        if (keeps_outside_links(graph_.data(to)))
            copies.push_back(from);
    for (vertex_handle_t pad : copies) {
        for (vertex_handle_t outside : neighbours(source, pad, own_pad_color_e, true)) {
            if (map_.count(outside) || !source.get_vertex_data(outside))
                continue;
            const vertex_data_t& data = source.data(outside);
            auto alias = boost::make_shared<node_alias_t>(data.get_name(), data.get_device_type_info(),
                                                          source.get_vertex_id(outside));
            alias->type_name_ = type_key_of(data);
            vertex_handle_t made = graph_.add_vertex(alias);
            map_.emplace(outside, made);
            copied_.emplace_back(outside, made);
        }
    }
}

void subgraph_t::copy_edges(const plant_t& source)
{
    const graph_t& graph = source.graph();
    for (auto [it, end] = boost::edges(graph); it != end; ++it) {
        auto u = map_.find(boost::source(*it, graph));
        auto v = map_.find(boost::target(*it, graph));
        if (u == map_.end() || v == map_.end())
            continue;
        const edge_info_t& info = graph[*it];
        if (info.color == attach_color_e && (is_address_pad(graph_.data(u->second)) || is_address_pad(graph_.data(v->second))))
            continue;
        graph_.add_edge(u->second, v->second, info.extra, info.color);
    }
}

void subgraph_t::build(const plant_t& source, const tree_walker_t& walker, vertex_handle_t vertex)
{
    vertex_handle_t top = copy_tree(source, walker, vertex);
    root_ = top ? graph_.get_vertex_data(top) : nullptr;
    source_ = source.instance_token();
    add_aliases(source);
    copy_edges(source);
}

vertex_handle_t subgraph_t::contains(vertex_handle_t source) const
{
    auto pos = map_.find(source);
    return pos == map_.end() ? nullptr : pos->second;
}

void subgraph_t::remove_originals(doc::document_t& document) const
{
    plant_t& plant = document.plant_;
    for (const auto& [from, to] : copied_) {
        if (is_alias(graph_.data(to)) || !plant.contains(from))
            continue;
        for (const auto& edge : incident_edges_once(plant, from))
            document.remove_edge(edge, nullptr);
        if (plant.data(from).get_identifier().empty())
            document.remove_vertex(from);
    }
}

// ---- reading ----------------------------------------------------------------------------------

vertex_handle_t subgraph_t::root_vertex() const
{
    if (!root_)
        return nullptr;
    const graph_t& graph = graph_.graph();
    for (auto [it, end] = boost::vertices(graph); it != end; ++it)
        if (graph[*it].data_ == root_)
            return *it;
    return nullptr;
}

bool subgraph_t::is_version_usable() const { return pack_version() >= version_; }

category_mask_t subgraph_t::paste_categories(const doc::document_t& document, vertex_handle_t target,
                                             vertex_handle_t vertex) const
{
    if (!target || !vertex || !document.plant_.contains(target))
        return category_mask_t();
    category_mask_t mask = get_free_categories(document.plant_, target);
    mask &= pastable_categories(vertex);
    return mask;
}

category_mask_t subgraph_t::pastable_categories(vertex_handle_t vertex) const
{
    category_mask_t mask = graph_.data(vertex).attach_categories();
    const category_mask_t& never = never_pasted_categories();
    for (int c = 0; c < category_count; ++c)
        if (never.test(static_cast<unsigned>(c)))
            mask.clear(static_cast<unsigned>(c));
    return mask;
}

bool subgraph_t::can_paste(const doc::document_t& document, vertex_handle_t target) const
{
    vertex_handle_t top = root_vertex();
    if (!top || paste_categories(document, target, top).empty())
        return false;
    return is_version_usable();
}

void subgraph_t::prune(const doc::document_t& document, const plant_t& target)
{
    // The limited key and what is left of its limit.
    std::wstring limited;
    long limit = 0;
    if (!doc::is_device_type_allowed(document, L"server_sip") && !doc::is_device_type_allowed(document, L"plate_ip_av")) {
        limited = L"generic-ios";
        limit = limited_paste_count;
        for_each_vertex(target, [&](vertex_handle_t v) {
            if (type_key_of(target.data(v)) == limited)
                --limit;
        });
    }
    top_refusal_.clear();
    const vertex_handle_t top = root_vertex();
    // The stand-ins' ids are the copied plant's: another plant's vertex of that id is
    // another vertex, whatever its name and type (a pad of the same empty name, a node).
    const bool same_plant = source_ != 0 && source_ == target.instance_token();
    vertex_list_t removed;
    const graph_t& graph = graph_.graph();
    for (auto [it, end] = boost::vertices(graph); it != end; ++it) {
        vertex_handle_t v = *it;
        const vertex_data_t& data = graph_.data(v);
        if (const auto* alias = dynamic_cast<const node_alias_t*>(&data)) {
            const bool names_target = same_plant || v == target_alias_;
            vertex_handle_t found = names_target && alias->vertex_ ? target.find_vertex(alias->vertex_) : nullptr;
            if (!stands_for(target, found, *alias)) {
                removed.push_back(v);
                continue;
            }
        }
        if (!dynamic_cast<const node_named_t*>(&data))
            continue;
        const std::wstring key = type_key_of(data);
        if (key.empty() || data.get_device_type_info() == nullptr)
            continue;
        if (!doc::is_device_type_allowed(document, key)) {
            if (v == top)
                top_refusal_ = format_t(translate(L"%1 cannot be placed in a %2.")) %
                               data.get_device_type_info()->get_display_name() % document.get_system_title();
            removed.push_back(v);
            continue;
        }
        if (!limited.empty() && key == limited && --limit < 0) {
            if (v == top)
                top_refusal_ = format_t(translate(L"%1 cannot be placed: a %2 takes at most %3 of them.")) %
                               data.get_device_type_info()->get_display_name() % document.get_system_title() %
                               limited_paste_count;
            removed.push_back(v);
        }
    }
    for (vertex_handle_t v : removed)
        for (const auto& edge : incident_edges_once(graph_, v))
            graph_.remove_edge(edge);
    for (vertex_handle_t v : removed) {
        for (auto pos = map_.begin(); pos != map_.end();)
            pos = pos->second == v ? map_.erase(pos) : std::next(pos);
        std::erase_if(copied_, [v](const auto& entry) { return entry.second == v; });
        graph_.remove_vertex(v);
    }
}

namespace {

// Deletes a vertex with everything the containment tree shows below it.
void remove_subtree(doc::document_t& document, vertex_handle_t vertex)
{
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    for (vertex_handle_t child : get_child_nodes(document.plant_, vertex, tree_categories()))
        if (document.plant_.contains(child))
            remove_subtree(document, child);
    if (vertex_handle_t still = document.plant_.find_vertex(id))
        document.delete_node(still, true);
}

} // namespace

vertex_handle_t subgraph_t::paste(doc::document_t& document, vertex_handle_t target, bool attach)
{
    plant_t& plant = document.plant_;
    vertex_handle_t top = root_vertex();
    if (!top)
        return nullptr;
    category_t category = none_e;
    if (attach) {
        const category_mask_t mask = paste_categories(document, target, top);
        if (mask.empty())
            return nullptr;
        category = static_cast<category_t>(mask.first());
    }
    // Every identified vertex of the document by its key (the first one of a key stays).
    std::map<std::wstring, vertex_handle_t> keys;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        const std::wstring key = identity_key(plant.data(v));
        if (!key.empty())
            keys.emplace(key, v);
    });
    prune(document, plant);
    // Without its top the branch would land in the plant unattached and unseen: nothing then.
    top = root_vertex();
    if (!top)
        return nullptr;

    std::unordered_map<vertex_handle_t, vertex_handle_t> counterpart;
    const graph_t& graph = graph_.graph();
    for (auto [it, end] = boost::vertices(graph); it != end; ++it) {
        vertex_handle_t v = *it;
        vertex_data_t& data = graph_.data(v);
        if (const auto* alias = dynamic_cast<const node_alias_t*>(&data)) {
            counterpart[v] = alias->vertex_ ? plant.find_vertex(alias->vertex_) : nullptr;
            continue;
        }
        const std::wstring key = identity_key(data);
        auto known = key.empty() ? keys.end() : keys.find(key);
        if (known != keys.end()) {
            vertex_handle_t existing = known->second;
            if (!plant.contains(existing)) {
                keys.erase(known);
            } else if (find_parent_node(plant, existing, tree_categories())) {
                // The original still hangs in the tree: the copy must not claim its identity.
                if (auto* named = dynamic_cast<node_named_t*>(&data))
                    named->clear_identifier();
            } else {
                // An orphan (left by a cut): the pasted copy takes its place.
                remove_subtree(document, existing);
                keys.erase(known);
            }
        }
        boost::shared_ptr<vertex_data_t> clone(data.clone());
        if (!clone)
            throw std::runtime_error("a copied vertex cannot be cloned");
        counterpart[v] = document.add_vertex(clone);
    }
    for (auto [it, end] = boost::edges(graph); it != end; ++it) {
        vertex_handle_t u = counterpart[boost::source(*it, graph)];
        vertex_handle_t w = counterpart[boost::target(*it, graph)];
        if (!u || !w)
            continue;
        const edge_info_t& info = graph[*it];
        document.add_edge(u, w, info.extra, info.color, nullptr);
    }
    vertex_handle_t result = top ? counterpart[top] : nullptr;
    if (attach && result)
        document.attach_to_pad(target, result, category);
    return result;
}

bool subgraph_t::can_merge(const doc::document_t& document, vertex_handle_t target) const
{
    if (!is_version_usable() || !root_ || type_key_of(*root_) != L"devroot")
        return false;
    vertex_handle_t top = root_vertex();
    return top && !unplaced_vertex(document, target);
}

vertex_handle_t subgraph_t::unplaced_vertex(const doc::document_t& document, vertex_handle_t target) const
{
    vertex_handle_t top = root_vertex();
    if (!top)
        return nullptr;
    if (!root_ || type_key_of(*root_) != L"devroot")
        return paste_categories(document, target, top).empty() ? top : nullptr;
    for (vertex_handle_t pad : neighbours(graph_, top, own_pad_color_e)) {
        if (!tree_categories().test(graph_.data(pad).category()))
            continue;
        for (vertex_handle_t child : neighbours(graph_, pad, attach_color_e))
            if (paste_categories(document, target, child).empty())
                return child;
    }
    return nullptr;
}

vertex_handle_t subgraph_t::merge(doc::document_t& document, vertex_handle_t target)
{
    vertex_handle_t top = root_vertex();
    if (!top || !target)
        return nullptr;
    const vertex_data_t& target_data = document.plant_.data(target);
    auto stand_in = boost::make_shared<node_alias_t>(target_data.get_name(), target_data.get_device_type_info(),
                                                     document.plant_.get_vertex_id(target));
    stand_in->type_name_ = type_key_of(target_data);
    graph_.replace_vertex_data(top, stand_in);
    root_ = stand_in;
    target_alias_ = top;
    // The top node's link pads match nothing, so the prune takes them out with their edges.
    for (vertex_handle_t pad : neighbours(graph_, top, own_pad_color_e))
        if (!tree_categories().test(graph_.data(pad).category()))
            graph_.replace_vertex_data(pad, boost::make_shared<node_alias_t>(L"?", nullptr, 0));
    return paste(document, target, false);
}

// ---- text form ----------------------------------------------------------------------------------

template <class Archive>
void subgraph_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("subgraph_t", version, 1);
    ar & boost::serialization::make_nvp("graph_", graph_.graph());
    ar & boost::serialization::make_nvp("root_", root_);
    ar & boost::serialization::make_nvp("version_", version_);
    if (version >= 1)
        ar& boost::serialization::make_nvp("source_", source_);
}

std::string subgraph_t::to_text() const
{
    prepare_archives();
    std::wostringstream out;
    plant::pass_narrow_bytes(out);
    {
        boost::archive::text_woarchive archive(out);
        archive.register_type<node_named_t>();
        archive << *this;
    }
    return to_utf8(out.str());
}

void subgraph_t::from_text(const std::string& text)
{
    clear();
    if (text.size() > max_subgraph_text_bytes)
        throw std::runtime_error(oversized_text_reason());
    prepare_archives();
    std::wistringstream in(from_utf8(text));
    plant::pass_narrow_bytes(in);
    loaded_objects_t made;
    try {
        plant_text_iarchive_t archive(in, 0, text.size());
        archive.register_type<node_named_t>();
        archive >> *this;
    } catch (...) {
        // A failed record may leave one node or pad that nothing owns; root_ owns its own.
        graph_.rebuild_indexes();
        if (root_ && !root_vertex())
            graph_.add_vertex(root_);
        made.destroy_unowned(&graph_);
        clear();
        throw;
    }
    try {
        graph_.rebuild_indexes();
        check_structure();
    } catch (...) {
        clear();
        throw;
    }
}

void subgraph_t::check_structure() const
{
    if (graph_.num_vertices() > max_subgraph_vertices || graph_.num_edges() > max_subgraph_edges)
        throw std::runtime_error("the sub-graph is too large");
    const graph_t& graph = graph_.graph();
    std::set<const vertex_data_t*> data_seen;
    std::set<std::uint32_t> ids;
    for (auto [it, end] = boost::vertices(graph); it != end; ++it) {
        const vertex_t& vertex = graph[*it];
        if (!vertex.data_)
            throw std::runtime_error("a vertex of the sub-graph holds no node or pad");
        if (!data_seen.insert(vertex.data_.get()).second)
            throw std::runtime_error("two vertices of the sub-graph hold the same node or pad");
        if (vertex.id_ == 0 || !ids.insert(vertex.id_).second)
            throw std::runtime_error("the sub-graph has a vertex id 0 or twice the same id");
        if (vertex.data_->type() == pad_e) {
            const int category = vertex.data_->category();
            if (category < 0 || category > last_category_e)
                throw std::runtime_error("a pad of the sub-graph has the category " + std::to_string(category));
        } else if (vertex.data_->type() != node_e) {
            throw std::runtime_error("a vertex of the sub-graph is neither a node nor a pad");
        }
    }
    if (!root_vertex())
        throw std::runtime_error("no vertex of the sub-graph holds its root");
    std::map<vertex_handle_t, int> owners;
    for (auto [it, end] = boost::edges(graph); it != end; ++it) {
        vertex_handle_t u = boost::source(*it, graph);
        vertex_handle_t v = boost::target(*it, graph);
        const std::int32_t color = graph[*it].color;
        if (u == v)
            throw std::runtime_error("an edge of the sub-graph joins a vertex with itself");
        if (color != attach_color_e && color != side_link_color_e && color != own_pad_color_e)
            throw std::runtime_error("an edge of the sub-graph has the colour " + std::to_string(color));
        if (color == own_pad_color_e) {
            const bool u_pad = graph_.data(u).type() == pad_e;
            const bool v_pad = graph_.data(v).type() == pad_e;
            if (u_pad == v_pad)
                throw std::runtime_error("a pad edge of the sub-graph does not join a node and a pad");
            if (++owners[u_pad ? u : v] > 1)
                throw std::runtime_error("a pad of the sub-graph has two owners");
        }
    }
    if (root_->type() != node_e)
        throw std::runtime_error("the root of the sub-graph is not a node");
}

// ---- clipboard -----------------------------------------------------------------------------------

bool put_on_clipboard(const subgraph_t& subgraph)
{
    return gui::clipboard_put_text(subgraph_clipboard_format, subgraph.to_text());
}

bool get_from_clipboard(subgraph_t& subgraph, std::wstring* error)
{
    if (error)
        error->clear();
    if (!gui::clipboard_has_format(subgraph_clipboard_format))
        return false;
    // The size is checked before the bytes are taken: a huge clipboard is never copied.
    bool too_large = false;
    const std::string text = gui::clipboard_get_text(subgraph_clipboard_format, max_subgraph_text_bytes, &too_large);
    if (too_large) {
        const std::wstring what = from_utf8(oversized_text_reason());
        trace(L"clipboard_t::get exception: " + what);
        if (error)
            *error = what;
        return false;
    }
    if (text.empty())
        return false;
    try {
        subgraph.from_text(text);
        return true;
    } catch (const std::exception& e) {
        const std::wstring what = from_utf8(e.what());
        trace(L"clipboard_t::get exception: " + what);
        if (error)
            *error = what.empty() ? std::wstring(L"unreadable data") : what;
    } catch (...) {
        trace(L"clipboard_t::get exception: unknown");
        if (error)
            *error = L"unreadable data";
    }
    return false;
}

} // namespace plant
