#pragma once
// Programming steps that several entrance panels share: the I/O use value, the relays and
// inputs hung on the panel's numbered pads, the ring and call times, and the short-code
// list of the panel's users. Each step reads the plant and appends programming values to
// the panel's pool; nothing is sent here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/nodes.hpp"
#include "devtypes/badge_entries.hpp"
#include "devtypes/prog_value.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_user_marlo_t;

// ---- short codes -------------------------------------------------------------------------

// One short-code entry of a panel's users (programming value 36).
struct short_code_t {
    enum flags_e : std::uint8_t { address_e = 1, name_e = 2, code_e = 4 };

    short_code_t() = default;
    short_code_t(std::uint8_t flags, std::uint32_t address, std::wstring name, std::wstring code)
        : flags(flags), address(address), name(std::move(name)), code(std::move(code))
    {
    }
    // From a user: flags 7 when visible, else 5 (address and code only); the user's
    // address, name and call code as stored.
    short_code_t(const node_user_marlo_t& user, bool visible);

    friend bool operator==(const short_code_t& a, const short_code_t& b) = default;

    std::uint8_t flags = 0;
    std::uint32_t address = 0;
    std::wstring name;
    std::wstring code;
};

// The shorter code first; equal lengths by the lower address.
bool short_code_less(const short_code_t& a, const short_code_t& b);

// Receives what the user walk of a panel finds.
class user_entry_collector_t {
public:
    virtual ~user_entry_collector_t();
    // The short-code entry of the Marlo user at `user` (modes 0 and 1).
    virtual void add_short_code(const short_code_t& entry, vertex_handle_t user) = 0;
    // The badge record of the badge user at `user` (mode 2): its entry, with the user name
    // emptied when the user is not visible on the panel. Here: not kept.
    virtual void add_badge_record(const node_entry_t& record, vertex_handle_t user);
};

// The plain list of short codes: the entries in walk order.
class short_code_list_t : public user_entry_collector_t {
public:
    explicit short_code_list_t(std::vector<short_code_t>& list) : list_(list) {}
    void add_short_code(const short_code_t& entry, vertex_handle_t user) override;

private:
    std::vector<short_code_t>& list_;
};

// The users a panel serves. Walks the containment tree depth first from every vertex
// attached (colour 0) to the panel's user pads (category 16; the badge-reader pads, 24, in
// mode 2), those vertices in vertex-id order. Below a start everything is gathered unless a
// vertex is joined to those pads by a colour-1 edge or was reached before, which cuts its
// branch; a vertex attached itself is taken every time it is reached. In modes 0 and 1
// every Marlo user met gives a short-code entry, in mode 2 every badge user a badge
// record; an entry is visible when its user or an ancestor on the way is attached to the
// panel's visibility pads (39) with no colour-1 link to them between. Other modes only
// walk. A vertex that is not a named node ends its branch.
void collect_plate_user_entries(const plant_t& plant, vertex_handle_t plate, int mode,
                                user_entry_collector_t& collector);
// The walk with the plain list as the collector (appends to `out`).
void collect_plate_user_entries(const plant_t& plant, vertex_handle_t plate, int mode,
                                std::vector<short_code_t>& out);
// One step of the walk: the vertex and what lies below it, with the trackers of the user
// pads and of the visibility pads.
void collect_user_entries_below(const plant_t& plant, vertex_handle_t vertex, pad_number_map_t& users,
                                pad_number_map_t& visible, int mode, user_entry_collector_t& collector);

// With a short-code length other than 0 and 8: the codes cut to that length are compared
// and the first two entries with equal codes give "%1 and %2 have both %3 as short code"
// (translated; the two names and the code). Empty when there is no clash.
std::wstring find_duplicate_short_codes(const std::vector<short_code_t>& entries, std::uint32_t length);

// The short-code entries of a GSM panel in send order. Empty unless a display module
// (category 63, mode 0) or a keyboard module (category 64, mode 1) is attached. The users
// are collected, checked for clashes when the plant's short-code size is neither 0 nor 8
// (the clash text goes to `log`), ordered by short_code_less, adjacent entries with the
// same address and code dropped, then ordered by name (natural order, case ignored). Entries
// equal under short_code_less are ordered further by code, address, name and flags, and equal
// names keep that order, so the result does not depend on where the nodes lie in memory.
void check_short_codes(const plant_t& plant, vertex_handle_t panel, std::vector<short_code_t>& entries,
                       const std::function<void(const std::wstring&)>& log);

// The log line of a short-code clash naming the node at the vertex: "Cannot use short codes
// on <name> - (<identifier>), because there are duplicates (<clash>)", "Unknown" and "???"
// for a null vertex or one that holds no named node.
std::wstring short_code_clash_line(const plant_t& plant, vertex_handle_t node, const std::wstring& clash);
// Sorted by short_code_less (equal keys further by code, address, name and flags), then
// adjacent entries with the same address and code dropped.
void sort_unique_short_codes(std::vector<short_code_t>& entries);
// By name in natural order, case ignored; equal names keep their order.
void sort_short_codes_by_name(std::vector<short_code_t>& entries);

// ---- I/O use, relays, ring and call times --------------------------------------------------

// The I/O use settings of a panel's aspect.
struct io_use_values_t {
    std::int32_t door_status = 0;
    std::int32_t plate_active = 0;
    std::int32_t open_door = 0;
};

// The call entries of a panel's key and button modules, in their order (0 for a key that
// calls nobody).
using call_entry_collector_t = std::function<void(const plant_t& plant, vertex_handle_t panel,
                                                  std::vector<std::uint32_t>& entries)>;

// Parameter 81 (16-bit): door_status | plate_active << 4 | open_door << 8. For a
// "plate-kelvane" plate only, then the marker 0x4010 and, with the first non-zero call
// entry, one parameter 16 (entry, input index) per input whose use is 1: door status 0,
// plate active 1, open door 2.
void program_io_use(const plant_t& plant, vertex_handle_t panel, const io_use_values_t& values,
                    const call_entry_collector_t& collect_call_entries, net::prog_pool_t& pool);

// The relays and then the inputs on the panel's numbered pads (category 26). Eight slots:
// 0 to 4 relays and 5 to 7 inputs on "plate-kelvane", 0 to 3 and 4 to 7 on every other
// panel; a pad numbered outside 0 to 7 is traced and left out. A relay gives 24 (pad
// number), 57 (its number when published, else 0) and its own event values (at most
// `event_limit` entries); an input gives 24 and 9 (its programmed number).
void program_relays(const plant_t& plant, vertex_handle_t panel, net::prog_pool_t& pool,
                    std::size_t event_limit = 50);

// The number of numbered-pad slots of a panel.
inline constexpr std::uint32_t relay_slot_count = 8;

// Parameters 7 (ring time + 1) and 8 (call time), 16-bit each. A "plate-gsm" panel sends
// its own times; any other sends the inherited ones, each only when it exists.
void program_ring_call_times(const std::wstring& type_key, std::int32_t ring_time, std::int32_t call_time,
                             std::optional<std::uint32_t> inherited_ring_time,
                             std::optional<std::uint32_t> inherited_call_time, net::prog_pool_t& pool);

// The setting of that kind offered first by the vertex or one of its tree ancestors
// (node attribute `kind`, an integer); empty when none offers one.
std::optional<std::uint32_t> find_inherited_setting(const plant_t& plant, const doc::document_t* document,
                                                    vertex_handle_t vertex, int kind);

// The ring and call times step of a panel: the panel's type key and inherited settings
// (kinds 7 and 8) from the plant.
void program_ring_call_times(const plant_t& plant, const doc::document_t* document, vertex_handle_t panel,
                             std::int32_t ring_time, std::int32_t call_time, net::prog_pool_t& pool);

// ---- the steps as a panel's programming calls them -------------------------------------------
// The plant and document are the helper's; the short-code clash text goes to its log.

void program_io_use(net::programming_helper_t& helper, vertex_handle_t panel, const io_use_values_t& values,
                    const call_entry_collector_t& collect_call_entries, net::prog_pool_t& pool);
void program_relays(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool,
                    std::size_t event_limit = 50);
void program_ring_call_times(net::programming_helper_t& helper, vertex_handle_t panel, std::int32_t ring_time,
                             std::int32_t call_time, net::prog_pool_t& pool);
void check_short_codes(net::programming_helper_t& helper, vertex_handle_t panel, std::vector<short_code_t>& entries);

// ---- GSM users -----------------------------------------------------------------------------

class node_gsm_code_user_t;

// Value 85 of a telephone user: flags (bit 0 open door, bit 1 aux), the order (decimal, low
// byte), the 16-bit bus address of the user's "gsm_user" ancestor, the low bytes of the
// number's UTF-16 units, 0. Empty when that ancestor is not a Marlo user; address 0 when
// there is no such ancestor. An order that is not a decimal number (leading blanks and a
// sign accepted, trailing text ignored) or lies outside the 32-bit range raises
// std::runtime_error naming the user, the field and the text ("User 1: Order "abc" is not a
// number").
std::optional<net::prog_value_t> make_phone_user_value(const plant_t& plant, vertex_handle_t user);
// Value 86 of a code user: 0, flags, the group (decimal, 16-bit; same conversion), the low
// bytes of the code's UTF-16 units.
net::prog_value_t make_code_user_value(const node_gsm_code_user_t& user);
// Values 85 and 86 of every telephone and code user of the plant, in the plant's vertex order.
void append_gsm_user_values(const plant_t& plant, net::prog_pool_t& pool);

} // namespace plant

namespace net {

// Value `id` for one entry: the flags, then the parts the flags name: the address (4 bytes,
// low byte first), the name (UTF-8, at most 31 bytes, then 0), the code (UTF-8, at most 16
// bytes, then 0).
prog_value_t make_prog_value_short_codes(std::uint16_t id, const plant::short_code_t& entry);
// Appends value 36 of the entry to the pool (a user entry of a bus panel's call list).
void add_short_code_value(prog_pool_t& pool, const plant::short_code_t& entry);

} // namespace net
