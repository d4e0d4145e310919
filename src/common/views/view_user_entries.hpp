#pragma once
// User entries on the wire: the byte form of a badge user as IP devices, entrance panels and
// bus blocks exchange it, the tagged records that carry it, the read of the user list an IP
// device holds, and the records the merge of that list with the plant's users sends back.
//
// Encoded entry (numbers low byte first), at most 56 bytes:
//   flags (1) | RFID (8, flags & 0x01) | manual code (8, & 0x02) | IR (8, & 0x04) |
//   key (4, & 0x10) | group (4) | name (UTF-8, at most 23 bytes, no terminator)
// A record is {tag (16 bits), length (8 bits), payload}: tag 28 adds a user (and is the tag of
// every record of a device's list), 54 keeps a user in the given version, 53 removes the user
// whose key is its 4-byte payload.
//
// The codes are secrets: nothing here writes them to a log or a trace. The device link's
// trace masks them in the records it shows (link/trace_decode.hpp).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devtypes/badge_entries.hpp"
#include "devtypes/prog_value.hpp"
#include "link/packet_istream.hpp"
#include "link/wire.hpp"

namespace net {

class programming_helper_t;

// The low 8 bits of each of the first min(count, length) characters, then 0 bytes up to
// `count` bytes in all.
packet_t& put_fixed_text(packet_t& packet, const std::wstring& text, std::uint32_t count);

// Appends the encoded entry.
packet_t& operator<<(packet_t& packet, const plant::node_entry_t& entry);
// Reads an encoded entry; data that ends early gives zeros and empty or shorter texts.
// The RFID and IR codes come back as 16 hex digits, the manual code as 8 characters
// (trailing NULs kept).
packet_istream_t& operator>>(packet_istream_t& in, plant::node_entry_t& entry);

prog_value_t make_tagged_record(std::uint16_t tag, const plant::node_entry_t& entry);
// Appends one record with that tag per entry, in order, to the pool's values.
void add_tagged_records(prog_pool_t& pool, const std::vector<plant::node_entry_t>& entries, std::uint16_t tag);

} // namespace net

namespace plant {

using vertex_handle_t = void*;

inline constexpr std::uint16_t user_add_tag = net::wire::user_add_record;
inline constexpr std::uint16_t user_keep_tag = net::wire::user_keep_record;
inline constexpr std::uint16_t user_remove_tag = net::wire::user_remove_record;
// The requests of a device's user list: the start, then the next part until an empty one.
inline constexpr std::uint16_t user_list_start = net::wire::user_list_start;
inline constexpr std::uint16_t user_list_next = net::wire::user_list_next;
// The longest payload a list record may have, and the longest encoded entry.
inline constexpr std::uint8_t max_user_record = 128;
inline constexpr std::size_t max_encoded_entry = 56;
// The name's share of an encoded entry.
inline constexpr std::size_t max_entry_name_bytes = 23;

// A user of the tool's plant: its entry and the vertex of its badge user node.
struct tool_user_t {
    node_entry_t entry;
    vertex_handle_t vertex = nullptr;
};

// A user as the device holds it; the vertex is the group (apartment) the device puts it in,
// once the merge dialog has found it in the plant.
struct web_user_t {
    node_entry_t entry;
    vertex_handle_t vertex = nullptr;
};

// A user held by both sides with a different group or name.
struct cv_user_conflict_t {
    enum resolve_e : std::uint32_t {
        tool_e = 0,      // the tool's version is sent to the device
        web_e = 1,       // the device keeps its version, which the tool takes over
        unchanged_e = 2, // the device keeps its version, the tool keeps its own
    };
    tool_user_t tool;
    web_user_t web;
    resolve_e resolve = unchanged_e;
};

// How a read of a device's user list ended.
enum class user_list_status_e {
    complete,      // the device ended the list with an empty part
    refused,       // the device answered the start of the list with data
    no_reply,      // the device fell silent before the end of the list
    bad_record,    // a part held a record that is no user (unknown tag, too long) or was too big
    too_many,      // more records than the read takes
    too_long,      // the read took longer than it may
    link_failed,   // a request could not be sent
};

// The bounds of one read of a device's user list.
struct user_list_limits_t {
    std::uint32_t max_records = 100000;
    std::uint32_t max_part_bytes = 4096;
    std::uint32_t reply_timeout_ms = 4096;
    std::uint32_t max_total_ms = 300000;
    // Milliseconds since an arbitrary start; the steady clock when empty.
    std::function<std::uint64_t()> now_ms;
};

struct user_list_read_t {
    user_list_status_e status = user_list_status_e::complete;
    std::uint32_t parts = 0;    // non-empty parts received
    std::uint32_t records = 0;  // entries read
    bool complete() const { return status == user_list_status_e::complete; }
};

// A readable reason for an incomplete read ("the device stopped answering", ...), translated.
std::wstring describe_user_list_status(user_list_status_e status);

// What the merge of the tool's users with a device's users found.
struct merge_output_t {
    std::vector<node_entry_t> to_add_;     // in the tool only: the tool's entries
    std::vector<node_entry_t> to_remove_;  // on the device only: the device's entries
    std::vector<node_entry_t> same_;       // on both and equal: the device's entries
    std::vector<cv_user_conflict_t> conflicts_;  // in key order
    const plant_t* plant_ = nullptr;       // the plant merged (set by the merge)
    // Set by the merge: the device's list was read to its end. A merge over an incomplete
    // list writes nothing; `message_` then says why, naming the device.
    bool complete_ = false;
    std::wstring message_;
};

// Reads the user list of the device behind the helper and appends its entries, in the order
// received. The read stops at the device's empty part (complete), or when the bounds are
// reached, the device falls silent, refuses the list, sends a record that is no user, or the
// link fails: then the entries read so far stay in `out` and the status says why.
user_list_read_t read_web_user_records(net::programming_helper_t& helper, std::vector<node_entry_t>& out,
                                       const user_list_limits_t& limits = {});

// Appends the merge's records to the pool: tag 28 for every user to add, tag 54 for every
// conflict (the tool's entry when resolved for the tool, else the device's), tag 54 for every
// equal user, then tag 53 for every user to remove whose key none of the records before
// keeps (a device copy of a kept key stays). An output that is not complete (not filled by
// a merge, or over an incomplete list) appends nothing.
void write_web_user_records(const merge_output_t& output, net::prog_pool_t& pool);

} // namespace plant
