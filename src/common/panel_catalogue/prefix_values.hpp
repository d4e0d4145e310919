#pragma once
// The plant-wide code-prefix values of the root node and the key list of a panel's keypads,
// as the bus panels' programming pools carry them.
//
//   69      the code size (one byte, the root's size_)
//   16449   clears the code-prefix table
//   65      one prefix: its first text in UTF-8 in exactly 8 bytes, then its second text
//           in exactly 8 bytes (zero-padded, cut after the eighth byte even inside a
//           character)
//   key     label in UTF-8 in exactly 7 bytes, the function byte, the key's position
//           (16 bits, low byte first)
#include <cstdint>
#include <string>
#include <vector>

#include "core/root_node.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"

namespace plant {

class pad_plate_key_t;

inline constexpr std::uint16_t code_size_id = 69;
inline constexpr std::uint16_t code_prefix_id = 65;
inline constexpr std::uint16_t code_prefix_clear_id = 0x4000 | code_prefix_id;  // 16449
inline constexpr std::uint16_t key_list_id = 89;

// 69 with the root's size_, 16449, then every prefix of the table sorted by (first, second).
void write_prefix_fields(const node_root_t& root, net::prog_pool_t& pool);
// 69 with the root's size_; only when `with_table` is set, 16449 and one 65 per given
// prefix, sorted as above.
void write_prefix_range_fields(const node_root_t& root, net::prog_pool_t& pool, text_pair_list_t prefixes,
                               bool with_table);
// The prefixes the entries use, each prefix text once, in the order of first use: an entry
// counts when its flags carry the name bit (2) and its code is longer than the root's
// size_; its prefix text is the code without its last size_ characters, and every pair of
// the table whose second text equals it is taken (in table order).
text_pair_list_t select_used_prefixes(const node_root_t& root, const std::vector<short_code_t>& entries);
// The plant root's write_prefix_fields; nothing when the root is not a node_root_t.
void add_root_prefix_values(net::prog_pool_t& pool, const plant_t& plant);

// The label a key shows in the key list: function 0 none; 1 (code prefix) the character
// whose code is the 1-based position, 1 to 9, of the first used prefix whose first text
// equals the key's label (else none); 2 (text) the label itself; 3 (special function) the
// character 16 for "CX", 11 for "B", 10 for "D", 127 for "CL" (else none).
std::wstring key_list_label(const pad_plate_key_t& key, const text_pair_list_t& used_prefixes);
// One key-list value per key pad, position = index in `keys`; a null pad or a key of a
// function outside 0 to 3 gives no value (the positions after it stay as they are).
void write_key_list_values(net::prog_pool_t& pool, const std::vector<const pad_plate_key_t*>& keys,
                           const text_pair_list_t& used_prefixes, std::uint16_t id = key_list_id);

} // namespace plant

namespace net {

// The ten-byte key value: the label in UTF-8 cut or zero-padded to 7 bytes, the function,
// the index (16 bits, low byte first).
prog_value_t make_prog_value_key(std::uint16_t id, const std::wstring& label, std::uint16_t index,
                                 std::uint8_t function);

} // namespace net
