#pragma once
// The tools that look at the address structure of an open plant: the structure check with
// its summary, the address tree written to the debug trace, the removal of orphan address
// pads, and the data of the address reports (one row per listed node with the usage of its
// address pads).
//
// The address pads of one category form a tree: a child pad's vertex hangs (colour 0) on the
// parent pad, and every addressable node hangs on the pad whose block holds its address.
// The root node's own pads are the tops of these trees, one per category.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/address_ranges.hpp"
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant::addresses {

// ---- trace lines ------------------------------------------------------------------------------

// One trace line of the address code, without the line end: two blanks per indent level,
// the data's name, " (" handle " -> " handle ") ", the text, then for a pad its start, block
// size, unit size and level, or for an addressable node its address. Handles, addresses and
// sizes are 8 upper-case hexadecimal digits; the level is decimal.
struct allocation_line_t {
    int indent = 0;
    std::uint32_t first = 0;   // a vertex handle (its id), 0 for none
    std::uint32_t second = 0;
    const pad_address_t* pad = nullptr;
    const vertex_data_t* data = nullptr;
    std::wstring text;
};
std::wstring format_allocation_line(const allocation_line_t& line);
// Writes the line to the debug trace.
void trace_allocation_line(const allocation_line_t& line);

// The handle shown for a vertex in trace lines: its id, 0 for none.
std::uint32_t vertex_handle_number(const plant_t& plant, vertex_handle_t vertex);

// ---- the structure check ------------------------------------------------------------------------

// Per category, the root node's own address pad with the largest block (the first on equal
// blocks); null where the root has none. Pads whose start lies in no category are ignored.
using top_pads_t = std::array<vertex_handle_t, address_category_count>;
top_pads_t find_top_pads(const plant_t& plant);

// Orders vertices by their id, so that results do not depend on where vertices live.
struct vertex_id_less_t {
    const plant_t* plant;
    bool operator()(vertex_handle_t a, vertex_handle_t b) const;
};
using vertex_set_t = std::set<vertex_handle_t, vertex_id_less_t>;

struct structure_errors_t {
    explicit structure_errors_t(const plant_t& plant) : vertices(vertex_id_less_t{&plant}) {}
    vertex_set_t vertices;
    std::vector<edge_handle_t> edges;  // the edge that led to each error vertex
};

// Checks every category's pad tree of the plant; nothing changes.
structure_errors_t find_structure_errors(const plant_t& plant);
// The summary of the errors: "There are N errors." and the names of the nodes at fault (a pad
// stands for its owner; a pad without owner is left out).
std::wstring format_structure_errors(const plant_t& plant, const vertex_set_t& errors);
// The "Check integrity" tool: a message box with "Address structure is OK" or the summary.
void check_address_structure(doc::document_t& document);

// ---- the address tree and orphan pads -------------------------------------------------------------

// The "Address tree" tool: every category's pad tree, then the orphan pads, to the debug trace.
void dump_address_tree(const plant_t& plant);

// An address pad that was never placed: start 0 and a block below 0x10000 addresses (owned or not).
bool is_orphan_pad(const plant_t& plant, vertex_handle_t vertex);
// An orphan pad that nothing holds: no owner node and no parent address pad.
bool is_removable_orphan_pad(const plant_t& plant, vertex_handle_t vertex);
// The "Remove orphans" tool: deletes every removable orphan pad as one undo step. Returns how
// many were deleted.
std::size_t remove_orphan_pads(doc::document_t& document);

// ---- report data ----------------------------------------------------------------------------------

// The usage of one address pad of a node.
struct pad_usage_t {
    std::uint32_t size = 0;      // block size of the pad
    std::uint32_t used = 0;      // addresses in use inside the block
    std::uint32_t category = 0;  // category of the pad's start

    friend bool operator==(const pad_usage_t&, const pad_usage_t&) = default;
};

// One listed node: its pads' usage (at most one per category, fullest first) and the rows of
// its listed descendants.
struct report_row_t {
    vertex_handle_t vertex = nullptr;
    const node_named_t* node = nullptr;
    std::vector<pad_usage_t> usage;
    std::vector<report_row_t> children;
};

// How much of the pad's block its attached pads and nodes take.
pad_usage_t measure_pad_usage(const plant_t& plant, const pad_address_t& pad, vertex_handle_t pad_vertex);
// Appends the rows of the vertex's sub-tree: a node gets a row when `addressable_only` is false
// or it is addressable; the rows of unlisted nodes' descendants go to the nearest listed ancestor.
void collect_report_rows(const plant_t& plant, vertex_handle_t vertex, bool addressable_only,
                         std::vector<report_row_t>& rows);
// The rows of the whole plant from its root node, with the root's usage raised to what its
// servers and IP blocks use.
std::vector<report_row_t> make_report_rows(const plant_t& plant);

} // namespace plant::addresses
