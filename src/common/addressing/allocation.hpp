#pragma once
// The address allocation: gives every addressable node of a sub-tree a bus address inside
// the block of an address pad, places the address pads inside the blocks of their parent
// pads, grows blocks that became too small, and copies addresses down to the nodes that
// take their parent's address.
//
// Three passes over the tree of the walker: the pad hierarchy (every node's address pads
// registered and hung on the pad of an ancestor), the allocator (every unattached
// addressable node hung on a pad), then the queue of pads to fill is drained (category by
// category, largest blocks first; a grown pad sends its parent back to the queue), and the
// connect pass. Every change of an edge, an address or a pad is an undoable command of the
// document's open transaction; the caller ends the transaction (a failure leaves the
// changes to its roll-back). The pads' levels are working data, numbered again from the
// root at the start of every call.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes.hpp"
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {
class tree_walker_t;
} // namespace plant

namespace plant::addresses {

struct allocation_options_t {
    // The plant is being read (its upgrade runs): a failure is reported as inconsistent
    // plant data rather than as a full address space.
    bool loading = false;
};

// Throws a document error when a block would outgrow its category.
void allocate_addresses(doc::document_t& document, const tree_walker_t& walker, vertex_handle_t start,
                        const allocation_options_t& options = {});

// Sets the level of the address pads reachable from the vertex (pads without a level get
// the depth, 1 next to the vertex); used after loading, as levels are not stored.
void assign_pad_levels(plant_t& plant, vertex_handle_t vertex);
// Clears every address pad's level, then numbers them from the root.
void number_pad_levels(plant_t& plant, vertex_handle_t root);

// The error texts (translated), with the category's display name.
std::wstring out_of_address_space_text(unsigned category);
std::wstring inconsistent_plant_text(unsigned category);
// What follows either text: the address space that is full (its name and addresses) and where:
// the owner of the address pad and the child that found no room in its block (with `needed`
// not 0: the child for which the block would grow to `needed`, past the category's
// capacity), and the owner's branch of the plant tree.
std::wstring address_space_full_detail(const plant_t& plant, unsigned category, vertex_handle_t pad_vertex,
                                       vertex_handle_t child, std::uint32_t needed);

// Installs this allocator into the core's upgrade services (program start-up, tests).
void install_address_allocation();

// Counters of the last allocate_addresses call on this thread (for measurements).
struct allocation_stats_t {
    std::size_t records = 0;     // queue records processed
    std::size_t promotions = 0;  // pad promotions
    std::size_t changes = 0;     // commands run (edges, addresses, pads)
};
const allocation_stats_t& last_allocation_stats();

// ---- the passes ------------------------------------------------------------------------------

// One pad of a node in one category, as the registry and the queue hold it.
struct allocation_record_t {
    vertex_handle_t pad_vertex = nullptr;
    boost::shared_ptr<pad_address_t> pad;
    std::uint32_t needed = 0;  // 0 when the pad's block is known to be large enough
    unsigned category = 0;
    std::uint32_t id = 0;      // the pad vertex's id: the fixed vertex order of the queue

    std::uint32_t effective_size() const { return needed > pad->block_size() ? needed : pad->block_size(); }
};

// Category ascending, then effective size descending, then vertex id.
bool allocation_record_less(const allocation_record_t& a, const allocation_record_t& b);

// A value per vertex, kept in a flat table indexed by vertex id while every vertex of the
// plant has an id of its own (the rule); a vertex past those ids (added later) or of a plant
// with shared ids gets a slot of its own on first use. Vertices never met read `absent`.
template <class T>
class vertex_map_t {
public:
    vertex_map_t(const plant_t& plant, T absent)
        : plant_(plant), by_id_(plant.id_index().size() == plant.num_vertices() ? plant.get_next_id() : 0),
          absent_(absent)
    {
    }
    T& operator[](vertex_handle_t vertex)
    {
        const std::size_t slot = slot_of(vertex);
        if (slot >= values_.size())
            values_.resize(std::max(slot + 1, std::size_t(by_id_)), absent_);
        return values_[slot];
    }

private:
    std::size_t slot_of(vertex_handle_t vertex)
    {
        if (by_id_ != 0) {
            const std::uint32_t id = plant_.get_vertex_id(vertex);
            if (id < by_id_)
                return id;
        }
        return others_.try_emplace(vertex, std::size_t(by_id_) + others_.size()).first->second;
    }

    const plant_t& plant_;
    std::uint32_t by_id_;  // ids below this index the table directly (0: none do)
    T absent_;
    std::vector<T> values_;
    std::unordered_map<vertex_handle_t, std::size_t> others_;
};

class allocation_context_t {
public:
    allocation_context_t(doc::document_t& document, const allocation_options_t& options);

    // Registers the node's own address pads and hangs each new one on its parent pad.
    void register_pads(vertex_handle_t node);
    // The pad of the node or of its nearest ancestor that fits a block of `size` in the
    // category of `address`, skipping `excluded`; null when there is none.
    const allocation_record_t* choose_pad(std::uint32_t address, vertex_handle_t node, vertex_handle_t excluded,
                                          std::uint32_t size);
    // Depth of the node in the plant tree (1 at the top).
    int depth(vertex_handle_t node);
    void enqueue(const allocation_record_t& record);
    bool queue_empty() const { return queue_.empty(); }
    allocation_record_t pop();
    // Fills the pad of the record: nodes on a pad of single addresses, pads otherwise.
    void place(allocation_record_t record);

    doc::document_t& document;
    plant_t& plant;

private:
    struct child_t {
        vertex_handle_t vertex;
        bool is_pad;
        std::uint32_t units;
    };
    static const allocation_record_t* best_fit(const std::vector<allocation_record_t>& records, std::uint32_t size);
    allocation_record_t* find_record(unsigned category, vertex_handle_t pad_vertex);
    // The pad hangs on a pad one level up (numbering from the root gives every pad of the
    // root's node level 1 until the hierarchy among them is made).
    bool has_parent_pad(vertex_handle_t pad_vertex, const pad_address_t& pad) const;
    void requeue_moved_pad(vertex_handle_t pad_vertex, unsigned category);
    void enqueue_parent(const pad_address_t& pad, vertex_handle_t pad_vertex, unsigned category);
    // The error of a full address space, with where it is full: the pad's owner and its branch,
    // and the child that found no room (or for which the pad would grow to `needed`).
    [[noreturn]] void fail(unsigned category, vertex_handle_t pad_vertex, vertex_handle_t child,
                           std::uint32_t needed = 0) const;

    allocation_options_t options_;
    // category -> node -> its pads in that category, largest block first.
    std::map<unsigned, std::unordered_map<vertex_handle_t, std::vector<allocation_record_t>>> registry_;
    std::set<allocation_record_t, bool (*)(const allocation_record_t&, const allocation_record_t&)> queue_;
    // The queued record of each pad vertex (a pad is queued once, at its largest size).
    std::unordered_map<vertex_handle_t, allocation_record_t> queued_;
    vertex_map_t<char> registered_;
    vertex_map_t<int> depths_;  // 0: not known yet
};

class processor_base_t {
public:
    explicit processor_base_t(allocation_context_t& context) : context_(context) {}
    virtual ~processor_base_t() = default;
    virtual void process(node_named_t& node, vertex_handle_t vertex) {}
    // Pre-order, depth first, in the walker's order; a vertex no longer in the plant is skipped.
    void walk(const tree_walker_t& walker, const plant_t& plant, vertex_handle_t vertex);

protected:
    allocation_context_t& context_;
    // Each vertex is looked up in the plant before it is processed.
    bool check_each_ = false;
};

class process_pad_hierarcy_t : public processor_base_t {
public:
    using processor_base_t::processor_base_t;
    void process(node_named_t& node, vertex_handle_t vertex) override;
};

class process_allocator_t : public processor_base_t {
public:
    using processor_base_t::processor_base_t;
    void process(node_named_t& node, vertex_handle_t vertex) override;
};

class process_connect_t : public processor_base_t {
public:
    explicit process_connect_t(allocation_context_t& context) : processor_base_t(context) { check_each_ = true; }
    void process(node_named_t& node, vertex_handle_t vertex) override;
};

} // namespace plant::addresses
