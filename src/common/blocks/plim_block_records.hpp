#pragma once
// The records and plant walks of a Plim block's programming (blocks/plim_block_program.cpp).
// Numbers are written low byte first.
//
//   panel record (12 bytes)          address (4), identifier read as hexadecimal (4),
//                                    programming protocol (4)
//   block device record (8 bytes)    address (4), identifier (3), product code (1)
//   aux record (3 bytes)             mode (1), time (2)
//   parent link (5 bytes)            the parent's bus address (4), then the block's Ossel
//                                    type when that address is not 0, else 255
//
// Values: 12 the four panels of the legacy table (48 bytes, missing panels all zero), 41 up
// to four block device records (16425 before them in the extended table), 28 a badge (a user
// record), 29 a badge-reader group.
//
// Nothing here writes a password or a badge code anywhere but into the values it makes.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "blocks/block_nodes.hpp"
#include "devtypes/badge_entries.hpp"
#include "devtypes/prog_value.hpp"
#include "link/packet.hpp"
#include "views/unit_links.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

namespace plim_block_ids {
inline constexpr std::uint16_t name = 2;
inline constexpr std::uint16_t ring_time = 7;
inline constexpr std::uint16_t conversation_time = 8;
inline constexpr std::uint16_t door = 11;
inline constexpr std::uint16_t plates = 12;
inline constexpr std::uint16_t aux1 = 13;
inline constexpr std::uint16_t aux2 = 14;
inline constexpr std::uint16_t porter = 15;
inline constexpr std::uint16_t selfact_table = 16401;
inline constexpr std::uint16_t selfact_group = 17;
inline constexpr std::uint16_t badge = 28;
inline constexpr std::uint16_t badge_reader_group = 29;
inline constexpr std::uint16_t password = 30;
inline constexpr std::uint16_t parent_link = 27;
inline constexpr std::uint16_t devices = 41;
inline constexpr std::uint16_t plate_extended = 70;
inline constexpr std::uint16_t badge_table = 16412;
inline constexpr std::uint16_t devices_extended = 16425;
inline constexpr std::uint16_t probe = 16454;
// The refusal (a net::reply_code::error reply) of a device without lift control.
inline constexpr std::uint16_t no_lift_control = 73;
} // namespace plim_block_ids

// The panels of the legacy table, and the records of one value 41.
inline constexpr std::size_t legacy_plates = 4;
inline constexpr std::size_t devices_per_value = 4;
// Address slots a badge-reader group value always has; the name's share of it.
inline constexpr std::size_t badge_group_slots = 8;
inline constexpr std::size_t badge_group_name_bytes = 23;

struct plate_record_t {
    std::uint32_t address = 0;
    std::uint32_t identifier = 0;
    std::uint32_t protocol = 0;
    friend bool operator==(const plate_record_t&, const plate_record_t&) = default;
};

struct block_device_record_t {
    std::uint32_t address = 0;
    std::uint32_t identifier = 0; // 24 bits sent
    std::uint8_t product = 0;
    friend bool operator==(const block_device_record_t&, const block_device_record_t&) = default;
};

struct parent_link_t {
    std::uint32_t address = 0;
    std::uint8_t type = 0;
};

// An identifier text read as hexadecimal (the leading hex digits; 0 for none).
std::uint32_t read_hex_identifier(const std::wstring& identifier);

// The number a panel record carries as its programming protocol: a Plim panel's video
// inputs (node_plate_plim_t::video_input_count), 0 for any other node.
std::uint32_t plate_protocol_number(const plant_t& plant, vertex_handle_t vertex);

// The parent link of the block at the vertex: the bus address of its tree parent (0 without
// one, or when it is not addressable) and `type` when that address is not 0, else 255.
parent_link_t get_parent_link(std::uint8_t type, const plant_t& plant, vertex_handle_t vertex);

// The time the block sends for a setting kind (7 ring, 8 conversation): its own value, or in
// a plant with an Ossel call server the first ancestor's that offers the kind (the own value
// when none does).
int block_time_setting(const doc::document_t& document, vertex_handle_t vertex, int kind, int own_value);

// The address of the first addressable node on the block's door-unlock pad (22); 0xFFFFFFFF
// when there is none.
std::uint32_t block_door_address(const plant_t& plant, vertex_handle_t vertex);

// The block's panels (children over the categories 3 and 32, in the order found) that have
// an identifier and a programming protocol.
std::vector<plate_record_t> collect_block_plates(const plant_t& plant, vertex_handle_t vertex);

// The block's children over the tree categories that are physical nodes with an identifier,
// not "plimgresk3" and not on the Tarn bus.
std::vector<block_device_record_t> collect_block_devices(const plant_t& plant, vertex_handle_t vertex);
// 16425 (extended), then one value 41 for every four records. Legacy: more than four
// records are the document error "Too many plates/cameras on TL08" (nothing added).
void add_block_devices(net::prog_pool_t& pool, const std::vector<block_device_record_t>& devices, bool extended);

// Badge entries ordered by address, then by their first code, then by the second when the
// second codes differ, else by the third; equal entries are one.
struct badge_order_t {
    bool operator()(const node_entry_t& a, const node_entry_t& b) const;
};
using badge_set_t = std::set<node_entry_t, badge_order_t>;

// The badges at and below the vertex's children (a "badge" user gives its entry; any other
// child is searched the same way). With a debug level above 1 the vertex is written to the
// debug trace first.
void collect_badges(const plant_t& plant, vertex_handle_t vertex, badge_set_t& badges);
// The entry as the block takes it: no vertex-id field, the vertex id (decimal) as its name.
node_entry_t make_badge_record(const node_entry_t& entry);

// Drops the Tarn members of every group, then every group whose member list equals that of
// the first later group whose range contains its range.
void prune_badge_reader_groups(group_address_map_t& map);
// Value 29 of a group: its key, the addresses of its colour-0 members (at least eight slots,
// zeros after the last member), the name cut to 23 bytes of UTF-8. A value over 255 bytes
// is refused (std::length_error) like every programming value.
net::prog_value_t make_badge_reader_group_value(const group_key_t& key, const group_members_t& members,
                                                const std::wstring& name);

} // namespace plant

namespace net {

packet_t& write_plate_record(packet_t& packet, const plant::plate_record_t& record);
packet_t& write_block_device_record(packet_t& packet, const plant::block_device_record_t& record);
packet_t& write_aux_mode(packet_t& packet, const plant::aux_mode_t& aux);
packet_t& write_u32_u8(packet_t& packet, std::uint32_t number, std::uint8_t byte);

// Value 12 of the legacy table: four panel records, missing ones all zero. More than four
// records: std::length_error (the caller refuses them first).
prog_value_t make_prog_value_plates(const std::vector<plant::plate_record_t>& plates);

// The plant password as a block takes it. Long form (value 30 of a Plim block): the UTF-8
// text unchanged. Short form (the Tarn block's words): 12 bytes, cut or padded with 0xFF. In
// a plant with an Ossel call server the blocks take no password: empty in either form.
std::string make_block_password_text(doc::document_t& document, bool long_form);

} // namespace net
