#pragma once
// The links of the unit view: which users a plate or camera calls (user_group_e), shows
// in its index (user_visible_e), lets in (badge_reader_e) and which devices a group
// activates (selfact_e); the drop handler that connects a dragged node to the current
// plate or camera, the link toggles, the users' own index pads, and the order of a
// group's self-activation list. The group addresses that these links form (the groups of
// the self-activation and badge-reader tables that blocks, gateways and the call server
// are programmed with) are collected here too, with the writer of those tables.
//
// A link is a colour-0 edge between a pad of the device and a vertex; it covers the
// vertex's containment sub-tree. An exclusion link (colour 1) cuts a vertex and its
// sub-tree out of a link inherited from an ancestor. Colour 2 (a node's own pads) is
// never touched here.
//
// Every function that changes the plant only pushes commands into the document's open
// transaction; the user action that calls it ends the transaction (one action, one undo
// step). The group-address functions only read the plant (any thread that may read it).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/address_ranges.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"
#include "gui/aspects.hpp"

namespace doc {
class document_t;
class update_strategy_t;
} // namespace doc

namespace net {
class packet_t;
class prog_pool_t;
} // namespace net

namespace plant {

// ---- group addresses --------------------------------------------------------------------------
//
// A group is the address range a vertex reserves (its sub-tree's addresses), seen from the
// devices whose pads of one link category are linked to that vertex. The map below holds
// every group of the plant for one category; the walker of the unit view, the blocks,
// gateways and the call server read it.

// A group's key: its range, and the vertex whose reserved range made the group (the first
// one met; later vertices with an equal range join it). Only the range orders and finds.
struct group_key_t {
    addresses::addr_range_t range;
    vertex_handle_t vertex = nullptr;

    // By end ascending; of equal ends, the narrower range first.
    friend bool operator<(const group_key_t& a, const group_key_t& b)
    {
        return addresses::range_order_less(a.range, b.range);
    }
};

// One device of a group.
struct group_member_t {
    vertex_handle_t vertex = nullptr;  // the device that owns the linked pad
    edge_handle_t link{};              // the edge between that pad and the group's vertex
    std::int32_t extra = 0;            // the link's extra value: the installer's order offset
    std::int32_t color = 0;            // 0 link, 1 exclusion link
    std::uint32_t address = 0;         // the device's bus address
    bool tarn = false;                 // a device of the Tarn bus

    // The order key inside a group: address plus extra, as a signed 32-bit sum.
    std::int32_t weight() const { return static_cast<std::int32_t>(address + static_cast<std::uint32_t>(extra)); }
    // Same address and same colour.
    friend bool operator==(const group_member_t& a, const group_member_t& b)
    {
        return a.address == b.address && a.color == b.color;
    }
};

using group_members_t = std::vector<group_member_t>;

// The programming values of a group-address table: the start marker, then one value per
// (part of a) group.
inline constexpr std::uint16_t group_table_start_id = 16401;
inline constexpr std::uint16_t group_table_id = 17;

// Every group of one link category, by range (see group_key_t).
using group_address_map_t = std::map<group_key_t, group_members_t>;

// Same length and the same address at every position (colours ignored).
bool same_group_addresses(const group_members_t& a, const group_members_t& b);

// The per-vertex step of the collection: a pad of the category whose owner is an
// addressable device with a parent adds that device to the group of every vertex its
// pad links (colour 0 or 1) that hangs from the plant's root. A device that does not
// belong to a bus (kind bit 3) takes its parent's kind; such a device is left out of the
// self-activation groups when it hangs on a Plim plate's camera pad, and out of the
// badge-reader groups when it hangs on a JW16e plate pad. Linked vertices off the plant are
// skipped with a line in the debug trace (whatever the debug level).
class group_collector_t {
public:
    // `exemplar` is an address of the address category whose reserved ranges form the
    // groups; a debug level above 0 writes the connections found to the debug trace.
    group_collector_t(const plant_t& plant, category_t category, group_address_map_t& map, std::uint32_t exemplar,
                      int debug_level);
    void operator()(vertex_handle_t vertex);

private:
    const plant_t& plant_;
    category_t category_;
    group_address_map_t& map_;
    std::uint32_t exemplar_;
    int debug_level_;
};

// The last group (greatest range) drops its exclusion (colour-1) members.
void trim_last_group(group_address_map_t& map);
// Sorts a member list by address (equal addresses: colour 1 first) and keeps one member
// per address; with `final_order`, then Tarn members first, each part by weight.
void normalise_group_members(group_members_t& members, bool final_order);
// Each group takes the members of every wider group that contains it whose devices it does
// not hold yet; the lists are normalised before and, in the final order, after.
void inherit_group_members(group_address_map_t& map);

// Adds to the map the groups formed through pads of the category, for the address
// category of `exemplar` (blocks: 0), then trims, inherits and orders them. Entries the
// map already holds stay (see add_own_group). The debug level is the "debug-level" option.
void collect_group_addresses(const plant_t& plant, category_t category, group_address_map_t& map,
                             std::uint32_t exemplar);

// Sets the group of the vertex's own reserved range (exemplar 0) to an empty list, so that
// the device's own range is a group even without members. Nothing when it reserves none.
void add_own_group(const plant_t& plant, vertex_handle_t vertex, group_address_map_t& map);

// The groups that concern a device whose reserved range is `device_range`: every group
// whose range overlaps it, with its colour-0 members of the Plim bus (Tarn and exclusion
// members left out). A group is left out when an already selected wider group that
// contains it has the same member addresses (the source is walked from its last group).
void select_device_groups(const addresses::addr_range_t& device_range, const group_address_map_t& source,
                          group_address_map_t& result);

// Appends the device's group-address table to the pool: an empty value 16401, then per
// selected group values 17 of 72 bytes each (the key, then 16 member addresses, unused
// slots zero; a group with more members repeats the key in further values).
void add_group_address_table(const plant_t& plant, vertex_handle_t vertex, const group_address_map_t& source,
                             net::prog_pool_t& pool);

// Services of later layers that the unit view uses; installed at start-up (tests install
// their own). An empty hook gives the fall-back named.
struct unit_link_services_t {
    // For the node, or every user below it: assign (or release) a call key of the plate.
    // False when some user got no key. Fall-back: nothing, true.
    lz::hook_t<bool(doc::document_t& document, vertex_handle_t node, vertex_handle_t plate, bool assign,
                    doc::update_strategy_t* strategy)>
        assign_call_keys;
    // Shows a message the user may switch off under `key`. Fall-back: the shell's
    // optional message dialog.
    lz::hook_t<void(const std::wstring& key, const std::wstring& text)> optional_message;
};

unit_link_services_t& unit_link_services();

// The view's call-key step: the assign_call_keys hook (the entrance-panel layer installs the
// assignment there).
bool assign_unit_call_keys(doc::document_t& document, vertex_handle_t node, vertex_handle_t plate, bool assign,
                           doc::update_strategy_t* strategy);

// ---- a group's self-activation list --------------------------------------------------------

// The members of a group node's self-activation group: found in the map of the address
// category where the node first has a reserved range (0, 3, 4, 1, 6, 5, 11 in that order).
class selfact_list_t {
public:
    explicit selfact_list_t(vertex_handle_t group) : group_(group) {}

    // Recomputes the list; true when it differs from the list before. With a debug level
    // above 0 the group is written to the debug trace.
    bool rebuild(const plant_t& plant, int debug_level = 0);

    vertex_handle_t group() const { return group_; }
    // The members whose link is not an exclusion, in order.
    const vertex_list_t& members() const { return members_; }
    // Every member of the chosen group (none chosen: empty).
    const group_members_t& chosen() const { return chosen_; }
    bool has_chosen() const { return has_chosen_; }

private:
    vertex_handle_t group_;
    vertex_list_t members_;
    group_members_t chosen_;
    bool has_chosen_ = false;
};

} // namespace plant

namespace net {

// The key's range as the device tables hold it: the first address, then the second word,
// each 4 bytes low byte first.
void write_group_key(packet_t& packet, const plant::group_key_t& key);

} // namespace net

namespace doc {

using plant::vertex_handle_t;

// The update strategy of an edge of a link category (null: the device type's own).
update_strategy_t* link_strategy(plant::category_t category);

// The link categories of the unit view: calls, index, access, self-activation.
plant::category_mask_t unit_link_categories();

// ---- connections -----------------------------------------------------------------------------

// Connects the node dragged from the user tree (the root) to the device of the drop target.
class dragndrop_handler_connect_t : public gui::tree_item_data_t {
public:
    dragndrop_handler_connect_t(document_t& document, const plant::category_mask_t& mask);

    // Holds the vertex as root when it can attach in a category of the mask; null lets go.
    // Returns whether a root is held.
    bool set_root(vertex_handle_t vertex);
    vertex_handle_t root() const { return root_; }
    bool has_root() const { return has_data_; }

    // The lowest category the drop on the target would link; 0 refuses.
    int accepts(vertex_handle_t target);
    // Links the root; returns the categories connected (empty: nothing done).
    plant::category_mask_t drop(vertex_handle_t target);
    // Links the root to the target's pads of the categories of `mask` that the Tarn rule
    // admits; returns those categories.
    plant::category_mask_t make_connection(vertex_handle_t target, plant::category_mask_t mask);

private:
    document_t& document_;
    plant::category_mask_t mask_;
    vertex_handle_t root_ = nullptr;
    bool has_data_ = false;
};

// The drop of the unit tree: connects, assigns call keys of `plate` (the unit tree's root)
// when calls were among the categories connected, and ends the action (one undo step; an
// error rolls it back and is shown). Returns the categories connected.
plant::category_mask_t complete_unit_drop(document_t& document, dragndrop_handler_connect_t& handler,
                                          vertex_handle_t target, vertex_handle_t plate);

// ---- link toggles --------------------------------------------------------------------------

// Whether the node v may be linked to `root` in category c: the root has room in c, v can
// attach in c, and the Tarn rule admits it.
bool link_allowed(const plant::plant_t& plant, vertex_handle_t root, vertex_handle_t v, plant::category_t c);

// Links v (and clears the links below it) to the root's pad of category c; an index link
// also links the call.
void add_link(document_t& document, vertex_handle_t root, vertex_handle_t v, plant::category_t c);
// Cuts v out of the root's pad of category c (cutting a call also hides from the index).
// A root without a self-activation pad is a group: then v's own pad cuts the root out.
void remove_link(document_t& document, vertex_handle_t root, vertex_handle_t v, plant::category_t c);
void link_to_pad(document_t& document, vertex_handle_t pad, vertex_handle_t v, plant::category_t c);
void exclude_from_pad(document_t& document, vertex_handle_t pad, vertex_handle_t v, plant::category_t c);
// Removes the links and exclusion links of v and every vertex below it with the pad.
void remove_links(document_t& document, vertex_handle_t pad, vertex_handle_t v, plant::category_t c);

// ---- users' own index pads -------------------------------------------------------------------

// The type keys that offer visibility rules, "user-ip" first; from the second on they
// also offer unit privacy.
const std::vector<std::wstring>& privacy_type_keys();
bool offers_unit_privacy(const plant::plant_t& plant, vertex_handle_t v);
bool offers_visibility_rules(const plant::plant_t& plant, vertex_handle_t v);

// Gives v its own index pad (capacity 16); a "user-ip" node is linked to it. Returns the pad.
vertex_handle_t add_visibility_pad(document_t& document, vertex_handle_t v);
// Every "user-ip" at or below v gets an index pad (on) or loses it (off); those that
// already are as asked stay untouched.
void set_privacy_recursive(document_t& document, vertex_handle_t v, bool on);
// Deletes v's own index pad, or gives it one.
void toggle_visibility_rules(document_t& document, vertex_handle_t v);

// ---- self-activation order -----------------------------------------------------------------

// Swaps v with its nearest non-excluded neighbour in the chosen group of the list. False
// (and "No device to swap." in the status line) when there is none in that direction.
bool move_activation(document_t& document, const plant::selfact_list_t& list, vertex_handle_t v, bool up);
// Gives a the weight of b and b that of a (b one less when equal); refused with a message
// box between Tarn and other devices, and for non-Tarn devices of a group under a Tarn block.
// Returns whether the order changed.
bool swap_activation_order(document_t& document, const plant::group_member_t& a, const plant::group_member_t& b,
                           vertex_handle_t group);
// Links the member's pad to the group directly with the extra value moved by delta.
void remap_activation_link(document_t& document, vertex_handle_t group, const plant::group_member_t& member,
                           std::int32_t delta);

// Runs one user action of the unit view: the document's transaction is committed when it
// ends, or rolled back and the error shown in a message box when an exception escapes.
// Returns false after an error.
bool run_unit_action(document_t& document, const std::function<void()>& action);

} // namespace doc
