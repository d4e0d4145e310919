#include "core/plant.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <random>
#include <unordered_set>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"

namespace plant {

category_mask_t make_mask(std::initializer_list<category_t> categories)
{
    category_mask_t mask;
    for (category_t c : categories)
        mask.set(static_cast<unsigned>(c));
    return mask;
}

namespace {

// Appends vertices to a list unless they are already in it. Long lists get a hash set
// so that a node with thousands of children is not collected in quadratic time.
class unique_appender_t {
public:
    explicit unique_appender_t(vertex_list_t& out) : out_(out) {}

    void add(vertex_handle_t vertex)
    {
        if (out_.size() < hash_threshold) {
            if (std::find(out_.begin(), out_.end(), vertex) == out_.end())
                out_.push_back(vertex);
            return;
        }
        if (seen_.empty())
            seen_.insert(out_.begin(), out_.end());
        if (seen_.insert(vertex).second)
            out_.push_back(vertex);
    }

private:
    static constexpr std::size_t hash_threshold = 32;
    vertex_list_t& out_;
    std::unordered_set<vertex_handle_t> seen_;
};

bool in_mask(const category_mask_t& mask, const vertex_data_t& data)
{
    return mask.test(static_cast<unsigned>(data.category()));
}

} // namespace

// The step between the plant-order numbers of neighbouring vertices after a renumbering: room
// for the vertices that undo puts back between them.
constexpr std::uint64_t order_step = std::uint64_t(1) << 32;

// ---- edits ---------------------------------------------------------------------------------

vertex_handle_t plant_t::add_vertex(boost::shared_ptr<vertex_data_t> data, std::uint32_t id)
{
    if (id == 0) {
        id = next_++;
        LZ_ASSERT(vmap_.find(id) == vmap_.end());
    } else {
        LZ_ASSERT(vmap_.find(id) == vmap_.end());
        if (id >= next_)
            next_ = id + 1;
    }
    if (journal_)
        journal_entry({plant_journal_t::add_vertex_e, id, 0, 0, 0, 0, {}, data});
    if (!watches_.empty())
        note_watches(id);
    vertex_handle_t vertex = boost::add_vertex(vertex_t(id, std::move(data)), graph_);
    vmap_.emplace(id, vertex);
    vertex_entry_t& entry = vindex_[vertex];
    entry.order = next_order_++;
    index_data(vertex, entry);
    index_id(id, vertex);
    return vertex;
}

void plant_t::index_id(std::uint32_t id, vertex_handle_t vertex)
{
    if (id >= by_id_.size()) {
        if (std::size_t(id) > 2 * vmap_.size() + 1024)
            return;
        by_id_.resize(std::max<std::size_t>(std::size_t(id) + 1, by_id_.size() * 2), nullptr);
    }
    by_id_[id] = vertex;
}

edge_handle_t plant_t::add_edge(vertex_handle_t u, vertex_handle_t v, std::int32_t extra, std::int32_t color)
{
    if (journal_)
        journal_entry({plant_journal_t::add_edge_e, graph_[u].id_, graph_[v].id_, extra, color, 0, {}, {}});
    if (!watches_.empty())
        note_edge_watches(u, v);
    return boost::add_edge(u, v, graph_edge_t(extra, color), graph_).first;
}

std::pair<vertex_handle_t, vertex_handle_t> plant_t::remove_edge(edge_handle_t edge)
{
    auto ends = get_edge_ends(edge);
    if (journal_)
        journal_entry({plant_journal_t::remove_edge_e, graph_[ends.first].id_, 0, 0, 0,
                       index_in_list(edge, ends.first), {}, {}});
    if (!watches_.empty())
        note_edge_watches(ends.first, ends.second);
    boost::remove_edge(edge, graph_);
    return ends;
}

std::size_t plant_t::index_in_list(const edge_handle_t& edge, vertex_handle_t vertex) const
{
    std::size_t index = 0;
    for (auto [it, end] = boost::out_edges(vertex, graph_); it != end; ++it, ++index)
        if (it->get_property() == edge.get_property())
            break;
    return index;
}

void plant_t::index_type(vertex_handle_t vertex, vertex_entry_t& entry) const
{
    entry.type = nullptr;
    if (types_indexed_)
        enter_type(vertex, entry);
}

void plant_t::enter_type(vertex_handle_t vertex, vertex_entry_t& entry, type_slots_t* slots) const
{
    const vertex_data_t* data = graph_[vertex].data_.get();
    const doc::device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
    if (!type)
        return;
    types_t::value_type* slot = nullptr;
    if (slots) {
        auto [known, fresh] = slots->try_emplace(type, nullptr);
        if (fresh)
            known->second = &*types_.try_emplace(type->get_type_key()).first;
        slot = known->second;
    } else {
        slot = &*types_.try_emplace(type->get_type_key()).first;
    }
    slot->second.insert(vertex);
    entry.type = &slot->first;
}

void plant_t::unindex_type(vertex_entry_t& entry, vertex_handle_t vertex) const
{
    if (entry.type) {
        auto pos = types_.find(*entry.type);
        if (pos != types_.end())
            pos->second.erase(vertex);
    }
    entry.type = nullptr;
}

void plant_t::index_data(vertex_handle_t vertex, vertex_entry_t& entry) const
{
    index_type(vertex, entry);
    entry.pad_category = -1;
    if (!pads_indexed_)
        return;
    const vertex_data_t* data = graph_[vertex].data_.get();
    if (data && data->type() == pad_e) {
        entry.pad_category = static_cast<std::int32_t>(data->category());
        pads_[entry.pad_category].emplace(entry.order, vertex);
    }
}

void plant_t::unindex_data(vertex_entry_t& entry, vertex_handle_t vertex) const
{
    unindex_type(entry, vertex);
    if (entry.pad_category >= 0) {
        auto pos = pads_.find(entry.pad_category);
        if (pos != pads_.end())
            pos->second.erase(entry.order);
    }
    entry.pad_category = -1;
}

void plant_t::forget_indexes()
{
    types_.clear();
    types_indexed_ = false;
    pads_.clear();
    pads_indexed_ = false;
}

vertex_handle_t plant_t::first_pad_of(category_t category) const
{
    if (!pads_indexed_) {
        std::lock_guard<std::mutex> lock(index_mutex_);
        if (!pads_indexed_) {
            for (auto& [vertex, entry] : vindex_) {
                const vertex_data_t* data = graph_[vertex].data_.get();
                if (data && data->type() == pad_e) {
                    entry.pad_category = static_cast<std::int32_t>(data->category());
                    pads_[entry.pad_category].emplace(entry.order, vertex);
                }
            }
            pads_indexed_ = true;
        }
    }
    auto pos = pads_.find(static_cast<std::int32_t>(category));
    if (pos == pads_.end() || pos->second.empty())
        return nullptr;
    return pos->second.begin()->second;
}

void plant_t::make_type_index() const
{
    if (types_indexed_)
        return;
    std::lock_guard<std::mutex> lock(index_mutex_);
    if (types_indexed_)
        return;
    // A plant holds a few dozen types.
    type_slots_t slots;
    for (auto& [vertex, entry] : vindex_)
        enter_type(vertex, entry, &slots);
    types_indexed_ = true;
}

void plant_t::vertices_of_type(const std::wstring& key, vertex_list_t& out) const
{
    make_type_index();
    auto pos = types_.find(key);
    if (pos == types_.end() || pos->second.empty())
        return;
    vertex_list_t found(pos->second.begin(), pos->second.end());
    sort_in_plant_order(found);
    out.insert(out.end(), found.begin(), found.end());
}

void plant_t::sort_in_plant_order(vertex_list_t& vertices) const
{
    std::sort(vertices.begin(), vertices.end(), [this](vertex_handle_t a, vertex_handle_t b) {
        return vindex_.find(a)->second.order < vindex_.find(b)->second.order;
    });
}

void plant_t::note_data_changed(vertex_handle_t vertex)
{
    if ((types_indexed_ || pads_indexed_) && vertex) {
        auto pos = vindex_.find(vertex);
        if (pos != vindex_.end()) {
            unindex_data(pos->second, vertex);
            index_data(vertex, pos->second);
        }
    }
    if (journal_ && vertex && contains(vertex))
        journal_entry({plant_journal_t::data_e, graph_[vertex].id_, 0, 0, 0, 0, {}, graph_[vertex].data_});
    if (!watches_.empty() && vertex && contains(vertex))
        note_watches(graph_[vertex].id_);
}

void plant_t::note_watches(std::uint32_t id)
{
    std::erase_if(watches_, [id](const std::weak_ptr<plant_watch_t>& held) {
        auto watch = held.lock();
        if (watch)
            watch->changed.push_back(id);
        return !watch;
    });
}

void plant_t::note_edge_watches(vertex_handle_t u, vertex_handle_t v)
{
    const std::uint32_t first = graph_[u].id_;
    const std::uint32_t second = graph_[v].id_;
    std::erase_if(watches_, [first, second](const std::weak_ptr<plant_watch_t>& held) {
        auto watch = held.lock();
        if (watch && watch->edges) {
            watch->changed.push_back(first);
            watch->changed.push_back(second);
        }
        return !watch;
    });
}

void plant_t::give_up_journal_base()
{
    journal_->abandoned = true;
    journal_->entries.clear();
    journal_->base.reset();
    journal_->picked.clear();
}

bool plant_t::replay(const plant_journal_t::entry_t& entry)
{
    const vertex_handle_t a = entry.kind == plant_journal_t::add_vertex_e ? nullptr : find_vertex(entry.a);
    if (entry.kind != plant_journal_t::add_vertex_e && !a)
        return false;
    auto edge_at = [&](std::size_t index, edge_handle_t& out) {
        auto [it, end] = boost::out_edges(a, graph_);
        for (; it != end && index > 0; ++it, --index) {
        }
        if (it == end)
            return false;
        out = *it;
        return true;
    };
    switch (entry.kind) {
    case plant_journal_t::add_vertex_e:
        if (!entry.data || find_vertex(entry.a))
            return false;
        add_vertex(entry.data, entry.a);
        return true;
    case plant_journal_t::remove_vertex_e:
        if (boost::out_degree(a, graph_) != 0)
            return false;
        remove_vertex(a);
        return true;
    case plant_journal_t::add_edge_e: {
        const vertex_handle_t b = find_vertex(entry.b);
        if (!b)
            return false;
        add_edge(a, b, entry.extra, entry.color);
        return true;
    }
    case plant_journal_t::remove_edge_e: {
        edge_handle_t edge;
        if (!edge_at(entry.index, edge))
            return false;
        remove_edge(edge);
        return true;
    }
    case plant_journal_t::move_edge_e: {
        const vertex_handle_t b = find_vertex(entry.b);
        edge_handle_t edge;
        if (!b || !edge_at(entry.index, edge))
            return false;
        move_edge_to(edge, a, b, entry.place);
        return true;
    }
    case plant_journal_t::data_e:
        if (!entry.data)
            return false;
        replace_vertex_data(a, entry.data);
        return true;
    case plant_journal_t::move_vertex_e:
        move_vertex_before(a, entry.b);
        return true;
    }
    return false;
}

void plant_t::remove_vertex(vertex_handle_t vertex)
{
    // Checked before anything changes, so a refused removal leaves the plant intact.
    auto index_pos = vindex_.find(vertex);
    if (index_pos == vindex_.end())
        LZ_ASSERT(false);
    auto id_pos = vmap_.find(graph_[vertex].id_);
    if (id_pos == vmap_.end() || id_pos->second != vertex)
        LZ_ASSERT(false);
    // Removing a vertex that still has edges would leave them dangling in its
    // neighbours' lists.
    LZ_ASSERT(boost::out_degree(vertex, graph_) == 0);
    if (journal_)
        journal_entry({plant_journal_t::remove_vertex_e, id_pos->first, 0, 0, 0, 0, {}, {}});
    if (!watches_.empty())
        note_watches(id_pos->first);
    if (id_pos->first < by_id_.size())
        by_id_[id_pos->first] = nullptr;
    vmap_.erase(id_pos);
    unindex_data(index_pos->second, vertex);
    vindex_.erase(index_pos);
    boost::remove_vertex(vertex, graph_);
}

boost::shared_ptr<vertex_data_t> plant_t::replace_vertex_data(vertex_handle_t vertex,
                                                               boost::shared_ptr<vertex_data_t> data)
{
    graph_[vertex].data_.swap(data);
    if (types_indexed_ || pads_indexed_) {
        vertex_entry_t& entry = vindex_[vertex];
        unindex_data(entry, vertex);
        index_data(vertex, entry);
    }
    if (journal_)
        journal_entry({plant_journal_t::data_e, graph_[vertex].id_, 0, 0, 0, 0, {}, graph_[vertex].data_});
    if (!watches_.empty())
        note_watches(graph_[vertex].id_);
    return data;
}

void plant_t::assign(const plant_t& other)
{
    if (&other == this)
        return;
    break_journal();
    graph_.clear();
    // Each vertex of the other plant with its copy, sorted by the other's handle: one block
    // of memory for the whole plant, where a tree would allocate a node per vertex.
    std::vector<std::pair<vertex_handle_t, vertex_handle_t>> copies;
    copies.reserve(boost::num_vertices(other.graph_));
    for (auto [it, end] = boost::vertices(other.graph_); it != end; ++it)
        copies.emplace_back(*it, boost::add_vertex(other.graph_[*it], graph_));
    std::sort(copies.begin(), copies.end());
    auto copy_of = [&copies](vertex_handle_t vertex) {
        const auto pos = std::lower_bound(copies.begin(), copies.end(), vertex,
                                          [](const auto& entry, vertex_handle_t key) { return entry.first < key; });
        LZ_ASSERT(pos != copies.end() && pos->first == vertex);
        return pos->second;
    };
    for (auto [it, end] = boost::edges(other.graph_); it != end; ++it)
        boost::add_edge(copy_of(boost::source(*it, other.graph_)), copy_of(boost::target(*it, other.graph_)),
                        other.graph_[*it], graph_);
    next_ = other.next_;
    // The same ids name the same vertices here now.
    token_ = other.token_;
    rebuild_indexes();
}

namespace {

// The position of the element `it` in `list`, counted from the nearer end (walking both
// ways at once, so an edge near either end is found quickly in a large plant).
template <class List>
std::pair<std::size_t, bool> position_in(const List& list, typename List::const_iterator it)
{
    auto forward = it;
    auto backward = it;
    std::size_t steps = 0;
    for (;; ++steps) {
        if (backward == list.begin())
            return {steps, false};
        if (++forward == list.end())
            return {steps, true};
        --backward;
    }
}

// Moves `it` so that `index` other elements stand before it (after it when from_back).
template <class List>
void move_to_position(List& list, typename List::iterator it, std::size_t index, bool from_back)
{
    if (from_back) {
        auto pos = list.end();
        for (std::size_t seen = 0; seen < index && pos != list.begin();) {
            --pos;
            if (pos != it)
                ++seen;
        }
        if (pos == std::next(it) || pos == it)
            return;
        list.splice(pos, list, it);
        return;
    }
    auto pos = list.begin();
    for (std::size_t seen = 0; pos != list.end(); ++pos) {
        if (pos == it)
            continue;
        if (seen++ == index)
            break;
    }
    if (pos == it || pos == std::next(it))
        return;
    list.splice(pos, list, it);
}

} // namespace

edge_place_t plant_t::place_of(const edge_handle_t& edge, vertex_handle_t a, vertex_handle_t b) const
{
    edge_place_t place;
    auto index_in = [&](vertex_handle_t vertex) {
        std::size_t index = 0;
        for (auto [it, end] = boost::out_edges(vertex, graph_); it != end; ++it, ++index)
            if (it->get_property() == edge.get_property())
                return index;
        return index;
    };
    place.at_a = index_in(a);
    place.at_b = index_in(b);
    // The stored edge of a's list leads to the edge's entry in the graph's edge order.
    for (const auto& stored : graph_.out_edge_list(a)) {
        if (&stored.get_iter()->get_property() != edge.get_property())
            continue;
        auto [index, from_back] = position_in(graph_.m_edges, stored.get_iter());
        place.in_graph = index;
        place.from_back = from_back;
        place.a_first = stored.get_iter()->m_source == a;
        break;
    }
    return place;
}

void plant_t::move_edge_to(const edge_handle_t& edge, vertex_handle_t a, vertex_handle_t b, const edge_place_t& place)
{
    if (journal_)
        journal_entry({plant_journal_t::move_edge_e, graph_[a].id_, graph_[b].id_, 0, 0, index_in_list(edge, a), place, {}});
    auto move_in = [&](vertex_handle_t vertex, std::size_t index) {
        auto& list = graph_.out_edge_list(vertex);
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (&it->get_iter()->get_property() == edge.get_property()) {
                move_to_position(list, it, index, false);
                return;
            }
        }
    };
    auto& list = graph_.out_edge_list(a);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (&it->get_iter()->get_property() == edge.get_property()) {
            move_to_position(graph_.m_edges, it->get_iter(), place.in_graph, place.from_back);
            break;
        }
    }
    move_in(a, place.at_a);
    if (b != a)
        move_in(b, place.at_b);
}

std::uint32_t plant_t::id_after(vertex_handle_t vertex) const
{
    const auto& list = graph_.vertex_set();
    auto next = std::next(static_cast<const graph_t::stored_vertex*>(vertex)->m_position);
    return next == list.end() ? 0 : graph_[static_cast<vertex_handle_t>(*next)].id_;
}

void plant_t::move_vertex_before(vertex_handle_t vertex, std::uint32_t next)
{
    if (journal_)
        journal_entry({plant_journal_t::move_vertex_e, graph_[vertex].id_, next, 0, 0, 0, {}, {}});
    auto& list = graph_.vertex_set();
    const vertex_handle_t before = next ? find_vertex(next) : nullptr;
    const auto to = before ? static_cast<graph_t::stored_vertex*>(before)->m_position : list.end();
    const auto from = static_cast<graph_t::stored_vertex*>(vertex)->m_position;
    if (from == to || std::next(from) == to)
        return;
    // The list node moves: every position held in the stored vertices stays valid.
    list.splice(to, list, from);
    // The plant order follows: a number between the neighbours', or all numbered again when
    // they leave no room.
    vertex_entry_t& entry = vindex_[vertex];
    const std::uint64_t low = from == list.begin() ? 0 : vindex_[static_cast<vertex_handle_t>(*std::prev(from))].order + 1;
    const std::uint64_t high = before ? vindex_[before].order : next_order_;
    if (high <= low) {
        renumber_order();
        return;
    }
    unindex_data(entry, vertex);
    // Undo puts removed vertices back last first, each before the one put back just before
    // it: a vertex that goes before such a one (a number off the renumbering's steps) takes
    // the number right below it, which leaves the rest of the room to the next.
    const std::uint64_t room = high - low;
    entry.order = high % order_step != 0 ? high - 1 - (room >> 8) : low + room / 2;
    index_data(vertex, entry);
}

void plant_t::renumber_order()
{
    // The type and pad indexes are made again on their next use.
    forget_indexes();
    next_order_ = 0;
    for (auto [it, end] = boost::vertices(graph_); it != end; ++it) {
        vertex_entry_t& entry = vindex_[*it];
        entry.type = nullptr;
        entry.pad_category = -1;
        entry.order = next_order_;
        next_order_ += order_step;
    }
}

void plant_t::rebuild_indexes()
{
    break_journal();
    vmap_.clear();
    vindex_.clear();
    by_id_.clear();
    forget_indexes();
    next_order_ = 0;
    // Ids are stored in increasing order, so inserting at the end is the rule and costs no
    // search.
    vindex_.reserve(boost::num_vertices(graph_));
    for (auto [it, end] = boost::vertices(graph_); it != end; ++it) {
        vmap_.insert_or_assign(vmap_.end(), graph_[*it].id_, *it);
        vindex_[*it].order = next_order_++;
    }
    for (const auto& [id, vertex] : vmap_)
        index_id(id, vertex);
}

std::uint64_t plant_t::new_instance_token()
{
    // Random, so that plants of two runs differ too; never 0 (a copy that names no plant).
    static std::mt19937_64 generator{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                     std::random_device{}()};
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    std::uint64_t token = 0;
    while (token == 0)
        token = generator();
    return token;
}

void plant_t::clear()
{
    break_journal();
    graph_.clear();
    next_ = 1;
    token_ = new_instance_token();
    vmap_.clear();
    vindex_.clear();
    by_id_.clear();
    forget_indexes();
    next_order_ = 0;
}

void plant_t::lower_next_id(std::uint32_t id)
{
    const std::uint32_t above_used = vmap_.empty() ? 1 : vmap_.rbegin()->first + 1;
    next_ = std::min(next_, std::max(id, above_used));
}

// ---- lookups -------------------------------------------------------------------------------

vertex_handle_t plant_t::find_vertex(std::uint32_t id) const
{
    if (id < by_id_.size() && by_id_[id])
        return by_id_[id];
    auto pos = vmap_.find(id);
    return pos == vmap_.end() ? nullptr : pos->second;
}

std::uint32_t plant_t::get_vertex_id(vertex_handle_t vertex) const { return vertex ? graph_[vertex].id_ : 0; }

boost::shared_ptr<vertex_data_t> plant_t::get_vertex_data(vertex_handle_t vertex) const
{
    if (!vertex)
        return boost::shared_ptr<vertex_data_t>();
    return graph_[vertex].data_;
}

bool plant_t::contains(vertex_handle_t vertex) const { return vindex_.count(vertex) != 0; }

std::size_t plant_t::get_degree(vertex_handle_t vertex) const { return boost::out_degree(vertex, graph_); }
std::size_t plant_t::num_edges() const { return boost::num_edges(graph_); }
std::size_t plant_t::num_vertices() const { return boost::num_vertices(graph_); }

std::pair<vertex_handle_t, vertex_handle_t> plant_t::get_edge_ends(const edge_handle_t& edge) const
{
    return {boost::source(edge, graph_), boost::target(edge, graph_)};
}

edge_position_t plant_t::incident_edges(vertex_handle_t vertex) const
{
    if (!vertex)
        return {};
    return boost::out_edges(vertex, graph_);
}

vertex_handle_t plant_t::get_pad_owner(vertex_handle_t vertex) const
{
    for (auto [it, end] = incident_edges(vertex); it != end; ++it)
        if (graph_[*it].color == own_pad_color_e)
            return boost::target(*it, graph_);
    return nullptr;
}

namespace {

// Calls visit with every pad of the category until it returns false: with a node, the
// node's own pads in incident order; with null, every pad of the graph in vertex order.
template <class Visit>
void visit_pads(const plant_t& plant, vertex_handle_t vertex, category_t category, Visit visit)
{
    if (vertex) {
        if (plant.data(vertex).type() != node_e)
            stdext::assertion_failed("graph_[vertex]->type() == node_e");
        for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
            if (plant.edge_color(*it) != own_pad_color_e)
                continue;
            vertex_handle_t far = plant.far_end(*it);
            if (plant.data(far).category() == category && !visit(far))
                return;
        }
        return;
    }
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        const vertex_data_t& data = plant.data(*it);
        if (data.type() == pad_e && data.category() == category && !visit(*it))
            return;
    }
}

} // namespace

vertex_handle_t plant_t::find_pad(vertex_handle_t vertex, category_t category) const
{
    vertex_handle_t found = nullptr;
    visit_pads(*this, vertex, category, [&](vertex_handle_t pad) {
        found = pad;
        return false;
    });
    return found;
}

vertex_list_t plant_t::find_pads(vertex_handle_t vertex, category_t category) const
{
    vertex_list_t pads;
    visit_pads(*this, vertex, category, [&](vertex_handle_t pad) {
        pads.push_back(pad);
        return true;
    });
    return pads;
}

void plant_t::find_first_neighbour(vertex_handle_t vertex, const category_mask_t& mask, bool own_pads,
                                   vertex_list_t& out) const
{
    for (auto [it, end] = incident_edges(vertex); it != end; ++it) {
        if ((graph_[*it].color == own_pad_color_e) != own_pads)
            continue;
        vertex_handle_t far = boost::target(*it, graph_);
        if (in_mask(mask, *graph_[far].operator->())) {
            out.push_back(far);
            return;
        }
    }
}

// ---- queries -------------------------------------------------------------------------------

vertex_handle_t find_parent_node(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask)
{
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        vertex_handle_t pad = plant.far_end(*it);
        if (in_mask(mask, plant.data(pad)))
            return plant.get_pad_owner(pad);
    }
    return nullptr;
}

edge_position_t find_parent_edge(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask)
{
    auto [it, end] = plant.incident_edges(vertex);
    for (; it != end; ++it) {
        if (plant.edge_color(*it) == own_pad_color_e)
            continue;
        if (in_mask(mask, plant.data(plant.far_end(*it))))
            break;
    }
    return {it, end};
}

void collect_parent_nodes(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask,
                          vertex_list_t& out)
{
    unique_appender_t appender(out);
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        vertex_handle_t pad = plant.far_end(*it);
        if (!in_mask(mask, plant.data(pad)))
            continue;
        if (vertex_handle_t owner = plant.get_pad_owner(pad))
            appender.add(owner);
    }
}

void collect_child_nodes(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask,
                         vertex_list_t& out)
{
    unique_appender_t appender(out);
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it) {
        if (plant.edge_color(*it) != own_pad_color_e)
            continue;
        vertex_handle_t pad = plant.far_end(*it);
        if (!in_mask(mask, plant.data(pad)))
            continue;
        for (auto [pit, pend] = plant.incident_edges(pad); pit != pend; ++pit)
            if (plant.edge_color(*pit) == attach_color_e)
                appender.add(plant.far_end(*pit));
    }
}

vertex_list_t get_child_nodes(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask)
{
    vertex_list_t children;
    collect_child_nodes(plant, node, mask, children);
    return children;
}

vertex_handle_t find_child_node(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask)
{
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it) {
        if (plant.edge_color(*it) != own_pad_color_e)
            continue;
        vertex_handle_t pad = plant.far_end(*it);
        if (!in_mask(mask, plant.data(pad)))
            continue;
        for (auto [pit, pend] = plant.incident_edges(pad); pit != pend; ++pit)
            if (plant.edge_color(*pit) == attach_color_e)
                return plant.far_end(*pit);
    }
    return nullptr;
}

vertex_handle_t find_root_node(const plant_t& plant)
{
    // The first pad of the first category the plant has, in the graph's order: the plant's
    // pad index answers without a walk over the vertices.
    static constexpr category_t order[] = {server_sip_e, ipplant_e, plimplant_e, tarnplant_e, tarnplates_e};
    for (category_t category : order)
        if (vertex_handle_t pad = plant.first_pad_of(category))
            return plant.get_pad_owner(pad);
    return nullptr;
}

bool find_edge(const plant_t& plant, vertex_handle_t u, vertex_handle_t v, edge_handle_t& out)
{
    for (auto [it, end] = plant.incident_edges(u); it != end; ++it) {
        if (plant.far_end(*it) == v) {
            out = *it;
            return true;
        }
    }
    return false;
}

bool find_edge_by_ids(const plant_t& plant, std::uint32_t id1, std::uint32_t id2, edge_handle_t& out)
{
    vertex_handle_t u = plant.find_vertex(id1);
    vertex_handle_t v = plant.find_vertex(id2);
    if (!u || !v)
        return false;
    if (plant.get_degree(v) < plant.get_degree(u))
        return find_edge(plant, v, u, out);
    return find_edge(plant, u, v, out);
}

bool has_device_type(const plant_t& plant, const std::wstring& type_key)
{
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        doc::device_type_info_t* type = plant.data(*it).get_device_type_info();
        if (type && type->get_type_key() == type_key)
            return true;
    }
    return false;
}

vertex_handle_t find_by_identifier(const plant_t& plant, const std::wstring& identifier)
{
    if (identifier.empty())
        return nullptr;
    const std::wstring wanted = stdext::to_upper_ascii(identifier);
    vertex_handle_t found = nullptr;
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        const std::wstring own = plant.data(*it).get_identifier();
        if (own.size() == wanted.size() && stdext::to_upper_ascii(own) == wanted)
            found = *it;
    }
    return found;
}

bool has_identifier(const plant_t& plant, const std::wstring& identifier)
{
    return find_by_identifier(plant, identifier) != nullptr;
}

bool is_attached_to_category(const plant_t& plant, vertex_handle_t vertex, category_t category)
{
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        const vertex_data_t& far = plant.data(plant.far_end(*it));
        if (far.type() == pad_e && far.category() == category)
            return true;
    }
    return false;
}

std::size_t count_pad_attachments(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask,
                                  category_t category)
{
    std::size_t count = 0;
    for (vertex_handle_t child : get_child_nodes(plant, node, mask)) {
        vertex_handle_t pad = plant.data(child).type() == node_e ? plant.find_pad(child, category) : nullptr;
        if (pad)
            count += plant.get_degree(pad) - 1;
        else
            count += count_pad_attachments(plant, child, mask, category);
    }
    return count;
}

bool can_attach_to_pad(const plant_t& plant, vertex_handle_t pad)
{
    const vertex_data_t& data = plant.data(pad);
    const category_t category = data.category();
    const std::size_t capacity = data.degree();
    const std::size_t used = plant.get_degree(pad);  // attachments plus the ownership edge
    if (category != tarnusers_e && category != porters_tarn_e)
        return used < capacity + 1;

    // Users and porters of the Tarn bus are limited per bus line.
    vertex_handle_t node = plant.get_pad_owner(pad);
    edge_position_t parent = find_parent_edge(plant, node, category_mask_t(tarnusers_e));
    if (parent.first == parent.second)
        parent = find_parent_edge(plant, node, category_mask_t(user_ip_e));
    if (parent.first != parent.second) {
        node = plant.get_pad_owner(plant.far_end(*parent.first));
        if (used >= capacity + 1)
            return false;
    }

    vertex_handle_t line = nullptr;
    parent = find_parent_edge(plant, node, category_mask_t(tarnsubline_e));
    if (parent.first != parent.second) {
        line = plant.far_end(*parent.first);
        node = plant.get_pad_owner(line);
    }
    category_mask_t counting = tree_categories();
    if (!line) {
        parent = find_parent_edge(plant, node, category_mask_t(tarnupline_e));
        if (parent.first == parent.second)
            return false;
        line = plant.far_end(*parent.first);
        counting.clear(tarnsubline_e);
    }
    const std::size_t count = count_pad_attachments(plant, plant.get_pad_owner(line), counting, category);
    const std::size_t limit = category == tarnusers_e ? plant.data(line).degree() : capacity;
    return count < limit;
}

category_mask_t get_free_categories(const plant_t& plant, vertex_handle_t node)
{
    category_mask_t free;
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it) {
        if (plant.edge_color(*it) != own_pad_color_e)
            continue;
        vertex_handle_t pad = plant.far_end(*it);
        if (can_attach_to_pad(plant, pad))
            free.set(static_cast<unsigned>(plant.data(pad).category()));
    }
    return free;
}

category_mask_t get_connectable_categories(const plant_t& plant, vertex_handle_t node, vertex_handle_t vertex)
{
    return get_free_categories(plant, node) & plant.data(vertex).attach_categories();
}

// ---- plate queries -------------------------------------------------------------------------

bool has_nodes_of_categories(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask)
{
    return find_child_node(plant, node, mask) != nullptr;
}

bool has_module_children(const plant_t& plant, vertex_handle_t node)
{
    return has_nodes_of_categories(plant, node, make_mask({module_gorra_e, module_combo_e})) ||
           has_nodes_of_categories(plant, node, category_mask_t(module_kb_e));
}

bool has_module_or_display_children(const plant_t& plant, vertex_handle_t node)
{
    return has_module_children(plant, node) || has_nodes_of_categories(plant, node, category_mask_t(module_dy_e));
}

bool has_jw16e_links(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask,
                     const std::vector<std::wstring>& type_keys)
{
    for (vertex_handle_t child : get_child_nodes(plant, node, mask)) {
        doc::device_type_info_t* type = plant.data(child).get_device_type_info();
        if (!type)
            continue;
        const std::wstring key = type->get_type_key();
        if (std::find(type_keys.begin(), type_keys.end(), key) == type_keys.end())
            continue;
        if (key == L"module-tsn08") {
            for (vertex_handle_t grandchild : get_child_nodes(plant, child, tree_categories()))
                if (is_attached_to_category(plant, grandchild, access_ctrl_jw16e_e))
                    return true;
        } else if (is_attached_to_category(plant, child, plate_jw16e_e)) {
            return true;
        }
    }
    return false;
}

// ---- iteration -----------------------------------------------------------------------------

out_edge_iterator_t skip_pad_edges(const plant_t& plant, vertex_handle_t vertex)
{
    auto [it, end] = plant.incident_edges(vertex);
    while (it != end && plant.edge_color(*it) == own_pad_color_e)
        ++it;
    return it;
}

void for_each_vertex(const plant_t& plant, const std::function<void(vertex_handle_t)>& function)
{
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it)
        function(*it);
}

vertex_handle_t add_own_pad(plant_t& plant, vertex_handle_t node, boost::shared_ptr<vertex_data_t> pad)
{
    vertex_handle_t vertex = plant.add_vertex(std::move(pad));
    plant.add_edge(node, vertex, 0, own_pad_color_e);
    return vertex;
}

void for_each_child(const plant_t& plant, vertex_handle_t node, const std::function<void(vertex_handle_t)>& function)
{
    for (vertex_handle_t child : get_child_nodes(plant, node, tree_categories())) {
        {
            const std::wstring text = node_services().describe_vertex.call_or(plant.data(child).get_name(), plant, child);
            debug_line_t line;
            line.put_string(text.c_str());
            line.end_line();
        }
        function(child);
    }
}

} // namespace plant
