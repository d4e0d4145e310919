#pragma once
// Questions the receivers' pages, menus, creation and programming ask of the plant, and the
// small undoable changes of a receiver's numbers.
//
// Searches walk the vertices in vertex-list order; "linked" is doc::is_linked_to_root.
#include <cstdint>
#include <string>
#include <vector>

#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// ---- blocks around a vertex -------------------------------------------------------------------

// The block a receiver's call targets are limited to (the link choosers' scope; the other
// half of the system calls it block_finder_t): the block's vertex (null: none), its type key
// (empty: none) and whether a "block_plim" counts as a block.
struct block_scope_t {
    block_scope_t() = default;
    // For a receiver: the flag is set when asked or when the document does not offer
    // "block_ossel"; the block is the receiver's enclosing block found with an empty key.
    block_scope_t(const doc::document_t& document, vertex_handle_t receiver, bool allow_plim);

    // Walking from the vertex itself up its first tree parents: with an empty key the first
    // "block_tarn" (or "block_plim" when the flag is set), else the first vertex of the key;
    // null when the walk ends without one.
    vertex_handle_t enclosing_block(const plant_t& plant, vertex_handle_t vertex) const;
    // A "user_marlo" or "porter-tarn" node whose enclosing block is this scope's block (both
    // may be none); any other node is refused.
    bool accepts_user(const plant_t& plant, vertex_handle_t vertex) const;

    vertex_handle_t block = nullptr;
    std::wstring key;
    bool flag = false;
};

// ---- Halvex Fenn masters ---------------------------------------------------------------------

// The last Halvex Fenn receiver in vertex order with master_ set and linked to the root; null
// when none.
vertex_handle_t find_linked_master_halvex(const plant_t& plant);
// Whether find_linked_master_halvex finds one, answered for the running change from the
// document's cache: the whole plant is searched at the first question, later questions look
// only at what changed since (the vertices added, changed or re-hung), so that a run of
// creations (an import of many receivers) costs each what it added, not the plant's size.
bool has_linked_master_halvex(doc::document_t& document);
// The first Halvex Fenn master in the subtree of the vertex's nearest "user_marlo" ancestor
// (the apartment); null without such an ancestor or master.
vertex_handle_t find_apartment_halvex_master(const plant_t& plant, vertex_handle_t vertex);

// ---- device types present -----------------------------------------------------------------------

// Whether a node whose device type has that key is linked to the root.
bool has_linked_node_of_type(const plant_t& plant, const std::wstring& key);
// No "server_sip" call server linked to the root.
bool is_serverless(const plant_t& plant);
// A Plim document: one that offers "block_plim" (no latch there).
bool offers_plim_blocks(const doc::document_t& document);

// ---- shared call-programming pads ---------------------------------------------------------------

// A callprog_e pad with at least one attachment besides its owner: the owner, the pad, every
// attaching link in incident order, and the last of them.
struct callprog_pad_links_t {
    vertex_handle_t owner = nullptr;
    vertex_handle_t pad = nullptr;
    std::vector<edge_handle_t> links;
    edge_handle_t last_link() const { return links.back(); }
};
std::vector<callprog_pad_links_t> collect_callprog_pad_links(const plant_t& plant);

// ---- call records --------------------------------------------------------------------------------

// The forward word of a call record for a target address: the low byte kept, the high byte
// 0xFD for an address below 0x100 other than 0, 0xFE for 0; an address whose high byte is
// already set is kept as it is.
std::uint16_t call_forward_code(std::uint32_t address);
// Read-back comparison of two call records: words 0, 3 and 4 equal, words 1 and 2 equal as an
// unordered pair; later words not compared. Records shorter than five words are equal only
// when they are identical.
bool call_record_equal(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b);

// ---- undoable value updates ----------------------------------------------------------------------

// Sets the receiver's intercom number (intercom, labels, Halvex Fenn or Vosk Wi-Fi receiver)
// through an undoable value command; other nodes are left alone.
void update_intercom(doc::document_t& document, vertex_handle_t vertex, std::uint32_t value);
// Sets a Halvex Fenn receiver's master flag through an undoable value command.
void update_master(doc::document_t& document, vertex_handle_t vertex, std::uint32_t value);

} // namespace plant
