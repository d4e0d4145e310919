#pragma once
// The walks of the I/O layer over a plant: duplicate code or badge texts, duplicate
// identifiers, the candidates of the choosers, the values of the I/O modules, the event rules
// of input events, and the aux tree with its programming values. Every walk only reads the
// plant; what follows from a result is the caller's.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "aspects/link_choosers.hpp"
#include "devtypes/io_nodes.hpp"

namespace net {
class prog_pool_t;
} // namespace net

namespace plant {

// ---- duplicates ------------------------------------------------------------------------------

// The text a code input is compared by (its stored code_ when empty).
using code_text_getter_t = std::function<std::wstring(const node_input_code_t& input)>;
// "Duplicate value: <text as typed>" when another code or badge input linked to the plant root
// holds the text (a-z compared in capitals), else empty. With a scope only the scope's direct
// tree children are looked at; `own` is never its own duplicate; an empty text is accepted.
std::wstring find_duplicate_code_input(const plant_t& plant, vertex_handle_t own, vertex_handle_t scope,
                                       const std::wstring& text, code_text_getter_t getter = {});

// The answer of the duplicate-identifier walk: unique is false when a device linked to the root
// holds the identifier; unlinked names the last device holding it that is not linked.
struct identifier_search_t {
    bool unique = true;
    vertex_handle_t unlinked = nullptr;
};
// Compares exactly (callers pass the identifier upper-cased); `own` and empty identifiers are
// passed over. Code and badge inputs have no identifier and never match.
identifier_search_t find_duplicate_identifier(const plant_t& plant, vertex_handle_t own,
                                              const std::wstring& identifier);

// ---- candidates ------------------------------------------------------------------------------

// Appends {name, vertex} when the predicate accepts the node and it is linked to the plant root;
// `traced` first writes the vertex's description to the debug trace.
void offer_candidate(const plant_t& plant, vertex_handle_t vertex, const data_pred_t& pred,
                     std::vector<named_vertex_t>& list, bool traced = false);
// Every accepted node of the plant, in vertex order.
std::vector<named_vertex_t> collect_candidates(const plant_t& plant, const data_pred_t& pred);

// ---- module values ---------------------------------------------------------------------------

// The builders of the module-value walk: a Plim module's ("plimgresk3", "module-ojw16e") own
// value; for any other typed node its input value, and when that adds nothing its relay value
// (each answers whether it appended something).
struct module_value_builders_t {
    std::function<void(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool)> module;
    std::function<bool(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool)> input;
    std::function<bool(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool)> relay;
};
// Visits every node with a device type in vertex order.
void add_module_values(const plant_t& plant, net::prog_pool_t& pool, const module_value_builders_t& builders);

// ---- input rules -----------------------------------------------------------------------------

// (relay module address, input number)
using input_rule_t = std::pair<std::uint32_t, std::uint32_t>;
// For each input event below `programmed` (in vertex order), one pair per input on its event
// pad (category 28): the first address of an addressable node from the event up to
// `programmed` (excluded; 0 when none), and the input's number. An input that lies on the
// event's own branch below `programmed` ends the event's rules. Not sorted.
std::vector<input_rule_t> collect_input_rules(const plant_t& plant, vertex_handle_t programmed);

// ---- aux tree --------------------------------------------------------------------------------

// The merged entries of every aux event in the containment tree below the vertex (the vertex
// included), depth first, parents before children; nothing below an aux event is visited.
void gather_aux_tree(const plant_t& plant, vertex_handle_t vertex, aux_entry_list_t& list);

// ---- start-up ----------------------------------------------------------------------------------

// After the root upgrade of every plant file read, the relays read without a number give up a
// number another input or relay holds (settle_loaded_relays).
void install_io_node_services();

} // namespace plant

namespace net {

// The header value (table + 0x4000, no data), then one value `table` per entry: kind, value
// and range (both least significant byte first), 9 bytes.
void add_aux_table_values(prog_pool_t& pool, std::uint16_t table, const plant::aux_entry_list_t& entries);

} // namespace net
