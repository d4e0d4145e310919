#pragma once
// A copied branch of a plant as it travels through the clipboard: a small plant of its own
// with copies of a node, of everything the devices tree shows below it, of the pads these
// nodes own, stand-ins (node_alias_t) for outside nodes that the copied pads are linked
// to, and the links among all of these.
//
// The stand-ins name their outside nodes by the vertex ids of the plant the branch was copied
// from, which mean nothing in any other plant: the sub-graph carries that plant's instance
// token ("source_"), and a paste into another plant leaves the outside links out (the copied
// devices arrive with everything inside the branch).
//
// Text form: a Boost wide text archive of the sub-graph ("graph_", "root_", "version_",
// "source_"),
// as UTF-8 bytes under the clipboard format "class plant::subgraph_t". Whatever lies on the
// clipboard may have been put there by any program, so reading is bounded and checked: the
// size is capped, the archive is read by the plant files' checked reader (only classes of
// this program, every class id, object id and length checked), and the result must pass a
// structural check before anything looks at it; any failure reads as "nothing to paste".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/serialization/version.hpp>
#include <boost/shared_ptr.hpp>

#include "core/categories.hpp"
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

class tree_walker_t;

// The clipboard format of copied branches.
inline constexpr char subgraph_clipboard_format[] = "class plant::subgraph_t";
// Clipboard texts longer than this are refused unread.
inline constexpr std::size_t max_subgraph_text_bytes = 32u << 20;
// Sub-graphs with more vertices or edges than these are refused.
inline constexpr std::size_t max_subgraph_vertices = 200'000;
inline constexpr std::size_t max_subgraph_edges = 800'000;

class subgraph_t {
public:
    subgraph_t();
    subgraph_t(const subgraph_t&) = delete;
    subgraph_t& operator=(const subgraph_t&) = delete;

    // -- building (copy and cut) --
    // Copies the branch at `vertex` as the walker shows it, with owned pads, aliases for
    // the outside ends of the copied call, key, event-target and display pads, and every
    // edge among the copies (but attachments to address pads).
    void build(const plant_t& source, const tree_walker_t& walker, vertex_handle_t vertex);
    // The copy made for a source vertex (null when none).
    vertex_handle_t contains(vertex_handle_t source) const;
    // The second half of cut: every copied source vertex (aliases aside) loses its edges;
    // those without identifier leave the plant, the others stay as edge-less orphans that a
    // later paste replaces.
    void remove_originals(doc::document_t& document) const;

    // -- reading (paste and merge) --
    // The first vertex whose data is root_; null when none.
    vertex_handle_t root_vertex() const;
    // The running program may use a sub-graph of that writer's version.
    bool is_version_usable() const;
    // The pad categories of the target that can take `vertex` (of this sub-graph), less
    // the categories never used to hang a pasted branch.
    category_mask_t paste_categories(const doc::document_t& document, vertex_handle_t target,
                                     vertex_handle_t vertex) const;
    // The pad categories `vertex` (of this sub-graph) may hang on when pasted: its attach
    // categories less those never used.
    category_mask_t pastable_categories(vertex_handle_t vertex) const;
    // The vertex of this sub-graph that finds no place under the target: the top vertex, or
    // for a copied whole devices tree (a merge) the first of its children without one; null
    // when each has a place.
    vertex_handle_t unplaced_vertex(const doc::document_t& document, vertex_handle_t target) const;
    bool can_paste(const doc::document_t& document, vertex_handle_t target) const;
    // Inserts a fresh copy into the document (commands of its open transaction); returns
    // the counterpart of the top vertex, or null (nothing inserted) when the prune took
    // the top vertex out.
    vertex_handle_t paste(doc::document_t& document, vertex_handle_t target, bool attach);
    bool can_merge(const doc::document_t& document, vertex_handle_t target) const;
    // Hangs the copied top node's children under the target (its own link pads stay out).
    vertex_handle_t merge(doc::document_t& document, vertex_handle_t target);
    // Removes the vertices that cannot go into the target document: aliases that do not
    // stand for a node of the target (every alias of a branch copied from another plant),
    // device types the document does not offer, "generic-ios" nodes beyond the limit.
    void prune(const doc::document_t& document, const plant_t& target);
    // Why the last prune took the top vertex out (the type the document does not offer, the
    // limit reached), translated; empty when it stayed.
    const std::wstring& top_refusal() const { return top_refusal_; }

    // -- text form --
    // The UTF-8 text of the archive.
    std::string to_text() const;
    // Reads the text into this (empty) sub-graph and checks it; throws on any failure
    // (a std::exception whose what() is UTF-8), leaving the sub-graph empty.
    void from_text(const std::string& text);
    // The structural check after reading; throws std::runtime_error naming the fault.
    void check_structure() const;

    const plant_t& graph() const { return graph_; }
    plant_t& graph() { return graph_; }
    const boost::shared_ptr<vertex_data_t>& root() const { return root_; }
    std::uint32_t version() const { return version_; }
    void set_version(std::uint32_t version) { version_ = version; }
    // The instance token of the plant the branch was copied from (0: unknown, as in the copy
    // of an earlier version of the program).
    std::uint64_t source() const { return source_; }
    void set_source(std::uint64_t source) { source_ = source; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    vertex_handle_t copy_vertex(const plant_t& source, vertex_handle_t vertex);
    vertex_handle_t copy_tree(const plant_t& source, const tree_walker_t& walker, vertex_handle_t vertex);
    void add_aliases(const plant_t& source);
    void copy_edges(const plant_t& source);
    void clear();

    // "graph_": the copies; their ids are 1, 2, 3 ... in the order of copying.
    plant_t graph_;
    // "root_": the data of the copy of the selected vertex (held by that vertex too).
    boost::shared_ptr<vertex_data_t> root_;
    // Source vertex -> copy, and the sources in the order copied.
    std::unordered_map<vertex_handle_t, vertex_handle_t> map_;
    std::vector<std::pair<vertex_handle_t, vertex_handle_t>> copied_;
    // "version_": the writer's packed program version.
    std::uint32_t version_;
    // "source_" (class version 1): plant_t::instance_token() of the copied plant.
    std::uint64_t source_ = 0;
    // The stand-in merge() puts in place of the top node: it names a vertex of the target.
    vertex_handle_t target_alias_ = nullptr;
    std::wstring top_refusal_;
};

// The key that tells two vertices stand for the same device or apartment user: the
// identifier, else for an apartment unit with a call code "CALL CODE" + the code, else empty.
std::wstring identity_key(const vertex_data_t& data);

// Writes the sub-graph to the clipboard; false when the clipboard refused it.
bool put_on_clipboard(const subgraph_t& subgraph);
// Reads the clipboard's sub-graph. False when there is none; false with a non-empty
// `error` when there was one that could not be read or failed the check (the sub-graph
// is then empty).
bool get_from_clipboard(subgraph_t& subgraph, std::wstring* error = nullptr);

} // namespace plant

BOOST_CLASS_VERSION(plant::subgraph_t, 1)
