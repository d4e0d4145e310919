#pragma once
// The plant graph: every device (node) and every connection point of a device (pad)
// is a vertex of one undirected graph; every relation between them is a coloured edge.
//
// Edge colours: 2 joins a node to each pad it owns; 0 attaches a vertex (as a rule a
// child node) to a pad of another node and is the link of the plant tree; 1 is a side
// link that makes no parent or child but takes a place on the pad.
//
// Vertices keep their incident edges in the order they were added, and the graph
// keeps its vertices in the order they were added; "first" below means earliest.
// Vertex ids are 1-based, handed out from next_ and never reused.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/shared_ptr.hpp>

#include "base/assert.hpp"
#include "core/categories.hpp"
#include "core/nodes.hpp"

namespace plant {

enum edge_color_e : std::int32_t { attach_color_e = 0, side_link_color_e = 1, own_pad_color_e = 2 };

// ---- graph records -----------------------------------------------------------------------

class vertex_base_t {
public:
    vertex_base_t() = default;
    vertex_base_t(std::uint32_t id, boost::shared_ptr<vertex_data_t> data) : id_(id), data_(std::move(data)) {}

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t id_ = 0;
    boost::shared_ptr<vertex_data_t> data_;
};

// The vertex property of the graph.
class vertex_t : public vertex_base_t {
public:
    using vertex_base_t::vertex_base_t;

    // The vertex's data; every vertex of a plant holds data.
    vertex_data_t* operator->() const
    {
        vertex_data_t* px = data_.get();
        LZ_ASSERT(px != 0);
        return px;
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

class edge_info_t {
public:
    edge_info_t() = default;
    edge_info_t(std::int32_t extra_value, std::int32_t color_value) : extra(extra_value), color(color_value) {}

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Carried unchanged through commands, copies and files.
    std::int32_t extra = 0;
    std::int32_t color = own_pad_color_e;
};

// The edge property of the graph.
class graph_edge_t : public edge_info_t {
public:
    using edge_info_t::edge_info_t;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

using graph_t = boost::adjacency_list<boost::listS, boost::listS, boost::undirectedS, vertex_t, graph_edge_t>;
using edge_handle_t = boost::graph_traits<graph_t>::edge_descriptor;
using out_edge_iterator_t = boost::graph_traits<graph_t>::out_edge_iterator;
// A position in a vertex's incident-edge list: (current, end).
using edge_position_t = std::pair<out_edge_iterator_t, out_edge_iterator_t>;
using vertex_list_t = std::vector<vertex_handle_t>;

// Where an edge stands: in the graph's edge order (which the plant file keeps and a load
// rebuilds the incident lists from) and in the incident lists of two vertices a and b.
struct edge_place_t {
    std::size_t in_graph = 0;
    bool from_back = false;  // in_graph counts from the end of the edge order
    std::size_t at_a = 0;
    std::size_t at_b = 0;
    bool a_first = true;  // the graph stores the edge as (a, b), not (b, a)
};

static_assert(std::is_same_v<boost::graph_traits<graph_t>::vertex_descriptor, vertex_handle_t>,
              "a vertex handle is the graph's vertex descriptor");

// A mask of the listed categories.
category_mask_t make_mask(std::initializer_list<category_t> categories);

// ---- the edit journal -----------------------------------------------------------------------

// The edits of a plant by vertex id, in the order they were made, so that a copy kept
// elsewhere (the background update's) can make the same edits and stay equal to the plant,
// vertex order and incident-edge order included. An edge is named by one end and its
// position in that end's incident list. Data entries hold the plant's own data object; the
// owner of the journal replaces them with copies before the entries leave the plant's thread.
// A change the journal cannot follow (a load, assign, clear) marks it broken: the copy must
// then be made again from the whole plant.
struct plant_journal_t {
    enum kind_e : std::uint8_t {
        add_vertex_e,
        remove_vertex_e,
        add_edge_e,
        remove_edge_e,
        move_edge_e,
        data_e,
        move_vertex_e
    };
    struct entry_t {
        kind_e kind = data_e;
        std::uint32_t a = 0;  // the vertex, or the edge's named end
        std::uint32_t b = 0;  // the edge's other end; move_vertex_e: the vertex it goes before
        std::int32_t extra = 0;
        std::int32_t color = 0;
        std::size_t index = 0;  // the edge's position in a's incident list
        edge_place_t place;     // move_edge_e: where the edge goes
        boost::shared_ptr<vertex_data_t> data;  // add_vertex_e, data_e
    };
    std::vector<entry_t> entries;
    bool broken = false;
    // Its owner has gone: the plant records nothing more.
    bool abandoned = false;
    // The whole copy the entries start from, when one was made before the plant was shared
    // (on a load's worker thread), and the vertex ids its maker picked out of it; whoever
    // follows the journal takes both. With more than base_limit entries before they are taken,
    // the journal gives up (abandoned, copy dropped): replaying them would cost more than a
    // new copy, and an unused journal must not hold the plant's old data objects for ever.
    std::shared_ptr<plant_t> base;
    std::unordered_set<std::uint32_t> picked;
    std::size_t base_limit = 0;
};

// ---- watches ------------------------------------------------------------------------------

// The ids of the vertices whose data changed (added, removed, replaced or changed in place)
// since the watch was set, for an index kept beside the plant; repeats are kept. The plant
// holds it weakly: it goes with the index. `lost` is set by a change that names no vertex (a
// load, assign, clear): the index must then be made again. A watch made with `edges` set also
// gets both ends of every edge added or removed (an index of what hangs where).
struct plant_watch_t {
    std::vector<std::uint32_t> changed;
    bool lost = false;
    bool edges = false;
};

// ---- the plant ----------------------------------------------------------------------------

class plant_t {
public:
    plant_t() = default;
    plant_t(const plant_t&) = delete;
    plant_t& operator=(const plant_t&) = delete;

    // -- edits (document commands, file readers, plant copies) --
    // id 0 takes next_ (which then grows by one). An explicit id must not be in use; when
    // it is at or above next_, next_ becomes id + 1 so that the id is never handed out.
    vertex_handle_t add_vertex(boost::shared_ptr<vertex_data_t> data, std::uint32_t id = 0);
    edge_handle_t add_edge(vertex_handle_t u, vertex_handle_t v, std::int32_t extra, std::int32_t color);
    // Removes exactly that edge; returns its ends.
    std::pair<vertex_handle_t, vertex_handle_t> remove_edge(edge_handle_t edge);
    // The caller removes the vertex's edges first.
    void remove_vertex(vertex_handle_t vertex);
    // Swaps the vertex's data; returns the previous data. The id stays.
    boost::shared_ptr<vertex_data_t> replace_vertex_data(vertex_handle_t vertex, boost::shared_ptr<vertex_data_t> data);
    // Copies the other plant's graph (same ids, extras and colours; the vertex data is
    // shared, not cloned) and its next_.
    void assign(const plant_t& other);
    // Rebuilds vmap_ and vindex_ from the graph.
    void rebuild_indexes();
    // The place of an edge joining a and b (a == b counts the first occurrence).
    edge_place_t place_of(const edge_handle_t& edge, vertex_handle_t a, vertex_handle_t b) const;
    // Moves an edge joining a and b back to a place taken before it was removed, so that
    // undoing a removal keeps the order of every incident list and of the stored edges.
    // A place past the end of a list puts the edge last there.
    void move_edge_to(const edge_handle_t& edge, vertex_handle_t a, vertex_handle_t b, const edge_place_t& place);
    // The id of the vertex that follows this one in the vertex order; 0 when it is the last.
    std::uint32_t id_after(vertex_handle_t vertex) const;
    // Moves the vertex to stand right before the vertex with id `next` in the vertex order
    // (last when `next` is 0 or names no vertex), so that undoing a removal puts the vertex
    // back where it stood and the plant is written as before.
    void move_vertex_before(vertex_handle_t vertex, std::uint32_t next);
    // Empties the plant (next_ back to 1, a new instance token).
    void clear();
    // A number that no other plant of this or another run of the program has (random, drawn
    // when the plant is made and again when it is emptied; assign copies the other's with its
    // ids): whether a vertex id written down elsewhere (a copied branch on the clipboard)
    // names a vertex of this plant.
    std::uint64_t instance_token() const { return token_; }
    // Takes next_ back to `id` once the vertices that took ids from it have gone for good
    // (nodes a window showed for a while and took back), but never to or below an id in use.
    void lower_next_id(std::uint32_t id);
    // Records every later edit in the journal (null: none). Held until replaced.
    void set_journal(std::shared_ptr<plant_journal_t> journal) { journal_ = std::move(journal); }
    plant_journal_t* journal() const { return journal_.get(); }
    const std::shared_ptr<plant_journal_t>& shared_journal() const { return journal_; }
    // Notes in the watch every later change of a vertex's data, while the watch lives.
    void add_watch(const std::shared_ptr<plant_watch_t>& watch) { watches_.push_back(watch); }
    // Notes in the journal that the vertex's data changed in place (a value command).
    void note_data_changed(vertex_handle_t vertex);
    // Makes in this plant an edit of another plant's journal (whose vertex ids this plant
    // shares); false when the entry names what this plant lacks.
    bool replay(const plant_journal_t::entry_t& entry);

    // -- lookups --
    vertex_handle_t find_vertex(std::uint32_t id) const;
    std::uint32_t get_vertex_id(vertex_handle_t vertex) const;
    boost::shared_ptr<vertex_data_t> get_vertex_data(vertex_handle_t vertex) const;
    vertex_data_t& data(vertex_handle_t vertex) const { return *graph_[vertex].operator->(); }
    bool contains(vertex_handle_t vertex) const;
    std::size_t get_degree(vertex_handle_t vertex) const;
    std::size_t num_edges() const;
    std::size_t num_vertices() const;
    std::pair<vertex_handle_t, vertex_handle_t> get_edge_ends(const edge_handle_t& edge) const;
    // The far end of the vertex's first colour-2 edge: a pad's owner, a node's first pad.
    vertex_handle_t get_pad_owner(vertex_handle_t vertex) const;
    // With a node: its first own pad of that category. With null: the first pad of that
    // category in the whole graph.
    vertex_handle_t find_pad(vertex_handle_t vertex, category_t category) const;
    vertex_list_t find_pads(vertex_handle_t vertex, category_t category) const;
    // Appends the first far vertex (over colour-2 edges when own_pads, else over the
    // other colours) whose category is in the mask.
    void find_first_neighbour(vertex_handle_t vertex, const category_mask_t& mask, bool own_pads,
                              vertex_list_t& out) const;
    std::uint32_t get_next_id() const { return next_; }
    // Every vertex by id, in id order (one entry per id: fewer entries than vertices means
    // that two vertices share an id).
    const std::map<std::uint32_t, vertex_handle_t>& id_index() const { return vmap_; }
    // Appends the vertices whose data's device type has that key, in plant order. The index
    // behind it is made from the whole plant on first use and kept up to date by every edit
    // after it (data changed in place included, through note_data_changed), so a query costs
    // what it finds, not the plant's size.
    void vertices_of_type(const std::wstring& key, vertex_list_t& out) const;
    // Makes the index behind vertices_of_type now rather than at the first query (a load makes
    // it on its own thread, so the window's first page that asks finds it made); nothing when
    // it is made. Edits after it keep it up to date as they keep an index made by a query.
    void make_type_index() const;
    bool type_index_made() const { return types_indexed_; }
    // Sorts vertices of this plant into plant order (the order of for_each_vertex).
    void sort_in_plant_order(vertex_list_t& vertices) const;
    // The first pad of that category in plant order; null when none. Like the type index,
    // its index is made on first use and kept up to date by the edits.
    vertex_handle_t first_pad_of(category_t category) const;

    const graph_t& graph() const { return graph_; }
    graph_t& graph() { return graph_; }
    // The vertex's incident edges.
    edge_position_t incident_edges(vertex_handle_t vertex) const;
    // The far end of an edge seen from the vertex whose incident list holds it.
    vertex_handle_t far_end(const edge_handle_t& edge) const { return boost::target(edge, graph_); }
    std::int32_t edge_color(const edge_handle_t& edge) const { return graph_[edge].color; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    // After a load: refuses duplicate or zero ids and keeps next_ above every id.
    void check_loaded_ids();
    // The edge's position in the incident list of `vertex`.
    std::size_t index_in_list(const edge_handle_t& edge, vertex_handle_t vertex) const;
    void journal_entry(plant_journal_t::entry_t entry)
    {
        if (!journal_ || journal_->abandoned)
            return;
        journal_->entries.push_back(std::move(entry));
        if (journal_->base && journal_->entries.size() > journal_->base_limit)
            give_up_journal_base();
    }
    void give_up_journal_base();
    // Notes the vertex in the live watches (and forgets the dead ones).
    void note_watches(std::uint32_t id);
    void note_edge_watches(vertex_handle_t u, vertex_handle_t v);
    void break_journal()
    {
        if (journal_) {
            journal_->broken = true;
            journal_->entries.clear();
            journal_->base.reset();
            journal_->picked.clear();
        }
        for (const auto& held : watches_)
            if (auto watch = held.lock())
                watch->lost = true;
        watches_.clear();
    }

    graph_t graph_;
    std::uint32_t next_ = 1;
    std::uint64_t token_ = new_instance_token();
    static std::uint64_t new_instance_token();
    std::map<std::uint32_t, vertex_handle_t> vmap_;
    // find_vertex's direct table: by_id_[id] is null or the vertex vmap_ holds for id. Ids
    // are handed out densely, so the table stays within a few times the vertex count; ids
    // far beyond it are found in vmap_ alone.
    std::vector<vertex_handle_t> by_id_;
    void index_id(std::uint32_t id, vertex_handle_t vertex);
    // What the plant keeps per vertex besides the graph: its place in the plant order (a
    // number that grows with each added vertex) and, once the type index is made, the key of
    // its device type (a key of types_, null without a type).
    struct vertex_entry_t {
        std::uint64_t order = 0;
        const std::wstring* type = nullptr;
        // Once the pad index is made: the category a pad is indexed under (-1: not a pad).
        std::int32_t pad_category = -1;
    };
    // Membership (contains), hashed: a lookup costs no walk down a tree of pointers.
    mutable std::unordered_map<vertex_handle_t, vertex_entry_t> vindex_;
    std::uint64_t next_order_ = 0;
    // The type index: the vertices of each device-type key (vertices_of_type). Keys are never
    // removed, so the entries' pointers to them stay valid.
    using types_t = std::unordered_map<std::wstring, std::unordered_set<vertex_handle_t>>;
    mutable types_t types_;
    mutable std::atomic<bool> types_indexed_ = false;
    // The pad index: the pads of each category by their place in the plant order.
    mutable std::map<std::int32_t, std::map<std::uint64_t, vertex_handle_t>> pads_;
    mutable std::atomic<bool> pads_indexed_ = false;
    // Queries are reads that other threads may make at the same time; the one that makes an
    // index first holds this meanwhile.
    mutable std::mutex index_mutex_;
    // Enters the vertex's data in the indexes that are made, or takes it out of them.
    void index_type(vertex_handle_t vertex, vertex_entry_t& entry) const;
    // The index's slot of each type met so far: a whole build copies and hashes each type's
    // key once, not once per vertex.
    using type_slots_t = std::unordered_map<const doc::device_type_info_t*, types_t::value_type*>;
    void enter_type(vertex_handle_t vertex, vertex_entry_t& entry, type_slots_t* slots = nullptr) const;
    void unindex_type(vertex_entry_t& entry, vertex_handle_t vertex) const;
    void index_data(vertex_handle_t vertex, vertex_entry_t& entry) const;
    void unindex_data(vertex_entry_t& entry, vertex_handle_t vertex) const;
    void forget_indexes();
    // Numbers the plant order again from the vertex order, with room between the numbers.
    void renumber_order();
    std::shared_ptr<plant_journal_t> journal_;
    std::vector<std::weak_ptr<plant_watch_t>> watches_;
};

// ---- queries ---------------------------------------------------------------------------------

// The owner of the first pad the vertex is attached to (colour 0) whose category is in
// the mask; null when none.
vertex_handle_t find_parent_node(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask);
// The first incident edge of any colour but 2 whose far vertex's category is in the
// mask; current == end when none.
edge_position_t find_parent_edge(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask);
void collect_parent_nodes(const plant_t& plant, vertex_handle_t vertex, const category_mask_t& mask,
                          vertex_list_t& out);
// The vertices attached (colour 0) to the node's own pads whose category is in the
// mask, each once, appended to out unless already there.
void collect_child_nodes(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask,
                         vertex_list_t& out);
vertex_list_t get_child_nodes(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask);
vertex_handle_t find_child_node(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask);
// The owner of the first pad of category 34, 20, 1, 12 or 9 (tried in that order).
vertex_handle_t find_root_node(const plant_t& plant);
bool find_edge(const plant_t& plant, vertex_handle_t u, vertex_handle_t v, edge_handle_t& out);
bool find_edge_by_ids(const plant_t& plant, std::uint32_t id1, std::uint32_t id2, edge_handle_t& out);
bool has_device_type(const plant_t& plant, const std::wstring& type_key);
// The last vertex whose identifier equals the text regardless of ASCII case; an empty
// identifier matches nothing.
vertex_handle_t find_by_identifier(const plant_t& plant, const std::wstring& identifier);
bool has_identifier(const plant_t& plant, const std::wstring& identifier);
bool is_attached_to_category(const plant_t& plant, vertex_handle_t vertex, category_t category);
// Whether one more vertex may be attached to the pad.
bool can_attach_to_pad(const plant_t& plant, vertex_handle_t pad);
std::size_t count_pad_attachments(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask,
                                  category_t category);
category_mask_t get_free_categories(const plant_t& plant, vertex_handle_t node);
category_mask_t get_connectable_categories(const plant_t& plant, vertex_handle_t node, vertex_handle_t vertex);

// -- plate queries --
bool has_nodes_of_categories(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask);
bool has_module_children(const plant_t& plant, vertex_handle_t node);
bool has_module_or_display_children(const plant_t& plant, vertex_handle_t node);
bool has_jw16e_links(const plant_t& plant, vertex_handle_t node, const category_mask_t& mask,
                     const std::vector<std::wstring>& type_keys);

// -- iteration --
// The first incident edge of the vertex that is not colour 2.
out_edge_iterator_t skip_pad_edges(const plant_t& plant, vertex_handle_t vertex);
void for_each_vertex(const plant_t& plant, const std::function<void(vertex_handle_t)>& function);

// Adds a pad owned by the node (a new vertex joined by a colour-2 edge) without a command:
// for building plants that are not yet in a document (default plants). Returns the pad.
vertex_handle_t add_own_pad(plant_t& plant, vertex_handle_t node, boost::shared_ptr<vertex_data_t> pad);
// Every child under the tree mask, after writing its description to the debug trace.
void for_each_child(const plant_t& plant, vertex_handle_t node, const std::function<void(vertex_handle_t)>& function);

// Steps over a vertex's incident edges of one colour whose far vertex's data is a T,
// in incident order. Colour 1 chooses: 0 from a pad (the vertices attached to it),
// 2 from a node (its own pads).
template <class T>
class typed_neighbour_iterator_t {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    typed_neighbour_iterator_t() = default;
    typed_neighbour_iterator_t(const plant_t& plant, vertex_handle_t vertex, std::int32_t color = side_link_color_e)
        : plant_(&plant)
    {
        if (!vertex)
            return;
        color_ = color == side_link_color_e ? (plant.data(vertex).type() == pad_e ? attach_color_e : own_pad_color_e)
                                            : color;
        std::tie(current_, end_) = plant.incident_edges(vertex);
        settle();
    }

    bool at_end() const { return current_ == end_; }
    explicit operator bool() const { return !at_end(); }
    T& operator*() const { return *item_; }
    T* operator->() const { return item_; }
    // The far vertex and the edge of the current position.
    vertex_handle_t vertex() const { return plant_->far_end(*current_); }
    edge_handle_t edge() const { return *current_; }

    typed_neighbour_iterator_t& operator++()
    {
        ++current_;
        settle();
        return *this;
    }
    typed_neighbour_iterator_t operator++(int)
    {
        auto copy = *this;
        ++*this;
        return copy;
    }
    friend bool operator==(const typed_neighbour_iterator_t& a, const typed_neighbour_iterator_t& b)
    {
        return a.current_ == b.current_;
    }
    friend bool operator==(const typed_neighbour_iterator_t& a, std::default_sentinel_t) { return a.at_end(); }

    typed_neighbour_iterator_t begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

private:
    void settle()
    {
        item_ = nullptr;
        for (; current_ != end_; ++current_) {
            if (plant_->edge_color(*current_) != color_)
                continue;
            if ((item_ = dynamic_cast<T*>(&plant_->data(plant_->far_end(*current_)))))
                return;
        }
    }

    const plant_t* plant_ = nullptr;
    std::int32_t color_ = own_pad_color_e;
    out_edge_iterator_t current_{};
    out_edge_iterator_t end_{};
    T* item_ = nullptr;
};

} // namespace plant
