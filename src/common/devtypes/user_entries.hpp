#pragma once
// The programming values that users and cameras contribute to the pools of the devices
// around them, and the MIFARE card settings of reader devices. Every function here only
// appends to the pool it is given; nothing is sent and the plant is not changed.
//
// Values (ids, payload; numbers little-endian, texts UTF-8 cut on a character boundary and
// followed by one NUL):
//   2      device name: at most 23 bytes
//   15     Ossel block address: 4 bytes
//   33     TL08 input table: up to four pairs {panel address, camera address}, 4 bytes each
//   16417  marks the extended TL08 table (no payload)
//   34     device entry: address, kind code (1 byte), name (at most 23 bytes)
//   36     short-code entry (net::make_prog_value_short_codes)
//   73     aux entry: address, aux event (1 byte)
//   90     MIFARE settings: sector (1 byte), key A (at most 12 bytes)
//   77     a packed value: destination 5, id (2 bytes), length (1 byte), payload
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/nodes.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"

namespace plant {

class plant_t;

namespace value_ids {
inline constexpr std::uint16_t device_name = 2;
inline constexpr std::uint16_t ossel_block = 15;
inline constexpr std::uint16_t tl08_inputs = 33;
inline constexpr std::uint16_t tl08_extended = 16417;
inline constexpr std::uint16_t device_entry = 34;
inline constexpr std::uint16_t short_code = 36;
inline constexpr std::uint16_t aux_entry = 73;
inline constexpr std::uint16_t packed = 77;
inline constexpr std::uint16_t mifare = 90;
} // namespace value_ids

// The longest name of a device entry or of value 2, in UTF-8 bytes before the NUL.
inline constexpr std::size_t device_name_bytes = 23;
// Input pairs in one value 33.
inline constexpr std::size_t tl08_pairs_per_value = 4;

// ---- device, badge-reader, user and aux entries -------------------------------------------

// Adds value 34 for the vertex and every listed node below it (depth first, a node before
// its children). With badge_readers, a listed node's badge-reader pad (24) also gives the
// short-code entries of the users and groups attached to it; below a listed node the walk
// goes on only under the IP panels ("plate_ip_a", "plate_ip_av", "plate-modip-a",
// "plate-modip-av", "plate-kelvane").
void collect_device_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, bool badge_readers);
// One step of that walk: true when the tree below the vertex is covered.
bool add_device_entry(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, bool badge_readers);
void collect_device_entries_below(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex,
                                  bool badge_readers);

// The short-code entries of a node reached from a badge-reader pad: a node owning a
// badge-group pad (23) gives flags 7 when it is a Marlo user (and under "user-ip" its
// children as well), flags 3 when it is another addressable node; other nodes pass the walk
// on to their children. Nodes in `excluded` that may hang on a badge reader give nothing.
void add_badge_reader_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex,
                              const std::set<vertex_handle_t>& excluded);
void add_badge_reader_entries_below(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex,
                                    const std::set<vertex_handle_t>& excluded);

// Value 36 with flags 7 for every Marlo user in the tree at the vertex.
void collect_marlo_user_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex);

// Value 73 for every listed node of the tree at the vertex whose aux byte is not 0; the
// tree below a listed node is not visited.
void collect_aux_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex);
bool add_aux_entry(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex);
void collect_aux_entries_below(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex);

// ---- the TL08 input table -----------------------------------------------------------------

// Which camera a panel shows.
struct tl08_input_t {
    std::uint32_t panel = 0;
    std::uint32_t camera = 0;
    friend bool operator==(const tl08_input_t&, const tl08_input_t&) = default;
};

// The pairs of the cameras below the vertex: one per panel camera pad (29) of a physical
// node the camera is attached to, in the camera's edge order.
void collect_tl08_inputs(const plant_t& plant, vertex_handle_t vertex, std::vector<tl08_input_t>& out);
// The table padded to four pairs. Plain: one value 33, or the document error "Too many
// plates/cameras on TL08" (nothing added) for more than four pairs. Extended: 16417, then
// values 33 of four pairs, the last with the remainder.
void add_tl08_inputs(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, bool extended);

// ---- MIFARE -------------------------------------------------------------------------------

struct mifare_settings_t {
    std::uint8_t sector = 0;
    std::wstring key;
};

// The device setting that holds the key A cards carry from their maker, and its default,
// the MIFARE transport key.
inline constexpr const wchar_t* mifare_factory_key_setting = L"mifare-factory-key";
inline constexpr const wchar_t* mifare_transport_key = L"FFFFFFFFFFFF";
std::wstring mifare_factory_key();

// The root's protected-MIFARE flag; false without a node_root_t root.
bool is_encrypted_mifare_enabled(const plant_t& plant);
// Protected: the root's key A (the factory key when empty) and sector; otherwise the
// factory key and sector 0.
mifare_settings_t get_mifare_settings(const plant_t& plant);
// Adds value 90, or with packed value 77 holding it.
void add_mifare_settings(net::prog_pool_t& pool, const plant_t& plant, bool packed);

} // namespace plant

namespace net {

packet_t& packet_put_tl08_input(packet_t& packet, const plant::tl08_input_t& input);
// Value 2: the name cut to 23 bytes, then NUL.
prog_value_t make_name_value(const std::wstring& name);
// A value holding the bytes written to the stream.
prog_value_t make_prog_value_stream(std::uint16_t id, const packet_t& stream);
// Value 34 of a device's record.
prog_value_t make_device_entry_value(const plant::node_value_text_t& record);
// Value 73 of a device's record.
prog_value_t make_aux_entry_value(const plant::node_value_text_t& record);
// Value 90.
prog_value_t make_mifare_value(const plant::mifare_settings_t& settings);

} // namespace net
