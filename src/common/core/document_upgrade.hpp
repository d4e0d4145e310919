#pragma once
// Bringing nodes up to the current model: after a plant file was loaded, when a device
// type creates a node, and after a sub-graph was merged into a plant.
//
// Two constant tables drive it: the upgrade rules (per device type: a fix-up and the
// capacities of some of its pads) and the address-pad table (per address category, the
// address pads each device type owns there). Every change is made through the
// document's undoable commands.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"

namespace plant {
class tree_walker_t;
} // namespace plant

namespace doc {

class document_t;
using vertex_handle_t = void*;

// ---- tables ----------------------------------------------------------------------------------

// A device type's own repair step; true when it changed the plant.
using upgrade_fixup_t = bool (*)(document_t& document, vertex_handle_t node);

// One pad the type must own with exactly that capacity; none_e ends a list.
struct pad_rule_t {
    plant::category_t category;
    std::uint32_t capacity;
};

// One address pad: capacity 2^bits_per_level, total size 2^(bits_per_level + bits_per_block).
// Both values 0: no pad.
struct address_pad_spec_t {
    std::uint32_t bits_per_block;
    std::uint32_t bits_per_level;

    bool empty() const { return bits_per_block == 0 && bits_per_level == 0; }
    // 2^(bits_per_level + bits_per_block), as an exponent.
    std::uint32_t size_bits() const { return bits_per_level + bits_per_block; }
};

// The address category that ends a description (one past the last real category).
inline constexpr unsigned addr_range_last_e = 14;

// The pads of one type in one address category (up to four, leading non-empty ones).
struct address_description_t {
    unsigned range;
    address_pad_spec_t pads[4];
};

struct upgrade_rule_t {
    const wchar_t* key;
    upgrade_fixup_t fixup;
    // Up to two pad rules; the third entry is always none_e and ends the list.
    pad_rule_t pads[3];
    // Filled by find_upgrade_rule: the type's address pads (ended by addr_range_last_e),
    // or null.
    const address_description_t* address;
};

// One entry of an address category's list; a null key ends the list.
struct address_pad_entry_t {
    const wchar_t* key;
    address_pad_spec_t pads[4];
};

// The 16 rules, then a row with a null key.
const upgrade_rule_t* upgrade_rules();
// The list of address category 0 .. 13 (null for any other value).
const address_pad_entry_t* address_pad_table(unsigned category);

// Number of leading non-empty specifications (0 .. 4).
unsigned count_pad_specs(const address_description_t& record);

// ---- lookups -------------------------------------------------------------------------------

// Copies the rule of the type (exact, case-sensitive key) and fills its address
// description. True when the type has a description, a fix-up or a pad rule.
bool find_upgrade_rule(const std::wstring& key, upgrade_rule_t& out);
// The type's address description (kept for the whole process), or null when it has none.
const address_description_t* get_address_description(const std::wstring& key);

// ---- upgrade -------------------------------------------------------------------------------

// The whole plant after a load: fix-ups, address pads and pad capacities of every node
// linked to the root, then the addresses below the nodes whose address pads changed are
// allocated again. True only when a fix-up reported a change. A plant without root is
// left alone.
bool upgrade_plant(document_t& document);
// The address pads of one new node (nothing else).
void upgrade_node(document_t& document, vertex_handle_t node, const std::wstring& key);
// The vertex and, depth first, its child nodes (no address allocation).
void upgrade_subtree(document_t& document, vertex_handle_t vertex);

// ---- steps ---------------------------------------------------------------------------------

// One existing address pad of a node, as clean_allocators sees it.
struct existing_pad_t {
    const plant::pad_address_t* pad;
    unsigned range;  // the address category of the pad's start, 14 when none holds it
    vertex_handle_t vertex;
    std::size_t edges;  // edges of the pad's vertex
};

// Category ascending, then block size ascending, then edge count descending.
bool address_pad_order(const existing_pad_t& a, const existing_pad_t& b);
// Same category and same block size.
bool same_address_block(const existing_pad_t& a, const existing_pad_t& b);
// The node's own address pads, sorted (stable) by address_pad_order.
std::vector<existing_pad_t> collect_address_pads(const plant::plant_t& plant, vertex_handle_t node);

// Makes the node's address pads those of the description: missing, miscounted or too
// small pads are replaced, pads of categories the description does not name, pads
// outside every category and duplicate blocks are removed. True when it changed a pad.
bool clean_allocators(document_t& document, vertex_handle_t node, const address_description_t* description);
// Resets the address of every node attached to the pads to the start of its address
// category, then deletes the pads (the attached nodes stay, unattached).
void clean_addresses(document_t& document, const plant::vertex_list_t& pads);
// Unless one of the node's address pads starts in `category`, removes all of them.
void clean_legacy_allocators(document_t& document, vertex_handle_t node, unsigned category);
// Gives the node's pads the listed capacities (rules ended by none_e), adding missing pads.
void fix_pad_capacities(document_t& document, vertex_handle_t node, const pad_rule_t* rules);
// Hands from's own pad of the category to `to`. False when from has none.
bool move_pad(document_t& document, vertex_handle_t from, vertex_handle_t to, plant::category_t category);

// ---- services of later layers ----------------------------------------------------------------

struct upgrade_services_t {
    // Allocates the addresses of the start vertex's sub-tree (address allocation layer).
    // Without it the upgrade changes the pads but allocates nothing.
    lz::hook_t<void(document_t& document, const plant::tree_walker_t& walker, vertex_handle_t start)>
        allocate_addresses;
    // Numbers the address-pad levels from the root (address allocation layer). Fall-back:
    // nothing (the upgrade does not read the levels).
    lz::hook_t<void(plant::plant_t& plant, vertex_handle_t root)> number_pad_levels;
    // Links a SIP porter to the areas of its parent, as the porter wizard does (IP layer).
    // Fall-back: nothing.
    lz::hook_t<void(document_t& document, vertex_handle_t porter, vertex_handle_t parent)> link_porter_areas;
};

upgrade_services_t& upgrade_services();

// ---- the Ossel gateway of a Zefra/Kit plant ---------------------------------------------------------

// A Zefra/Kit plant: the document's offered-type table is the one of that plant type.
bool is_kit_plant(const document_t& document);
// The pads an Ossel gateway owns in a Zefra/Kit plant besides its own, where the plant's users
// hang (IP units, Kestro units, the gateway's Ethernet and Wi-Fi sides, additional names), ended
// by none_e. A new gateway gets them in a kit plant; the gateway's fix-up adds the missing ones to
// a kit plant saved before.
const pad_rule_t* kit_ossel_user_pads();

// ---- fix-ups of the IP device types ------------------------------------------------------------
// Each takes the node's vertex and returns true when it changed the plant. The Ossel block
// and IP block fix-ups widen the node's attach categories in place (not as a command); the
// Ossel block's user pads of a kit plant and the other fix-ups work through the document's
// undoable commands.
bool fixup_block_ossel(document_t& document, vertex_handle_t node);
bool fixup_block_ip(document_t& document, vertex_handle_t node);
bool fixup_devroot(document_t& document, vertex_handle_t node);
bool fixup_users(document_t& document, vertex_handle_t node);
bool fixup_porter_sip(document_t& document, vertex_handle_t node);
bool fixup_server_sip(document_t& document, vertex_handle_t node);

} // namespace doc
