#pragma once
// The Tarn block's programming (node_blocktarn_t::program, blocks/tarn_block_program.cpp).
//
// The block is opened on the Tarn bus by its identifier; the status byte of its answer is the
// plates mask (bit i: panel position i in use), and each position in use is asked for the
// identifier of its panel (FF 00 00 7F 28, answered 67 + identifier, 32 bits, high byte
// first). Then one job of parameter words on the block itself (sub-address 127):
//   41  the plant password, 12 bytes two a word, ending after the first word holding FF
//       (one word FF00 in plants with an Ossel call server)
//   4   the block's bus address
//   10  the mode word (make_tarn_block_mode_word)
//   9   ring time << 8 | conversation time
//   55  the address of the porter station below the block (0: none)
//   67  1 in plants with an Ossel call server, else 0
//   43, 44...  each self-activation group inside the block's range: its key, then its
//       members' codes four to a word (node_blocktarn_t::slot_code), a closing 44 = 0 after
//       the last group when its last code was not 0
//   11, 38     each badge-reader group of the block's panels: its first address, then its
//       size exponent << 8 | the mask of the panel positions among its members; then the
//       badges (tarn_programming_data_t::add_badge); nothing at all without badges
// sent with 4 retries, then the stop broadcast FF 00 00 05 00 and the "delay" option's wait.
//
// Values the words cannot hold are refused before anything is sent: times above 255 s, an
// address range of more than 2^15 addresses, a camera 4 or more addresses above its selector.
#include "blocks/block_nodes.hpp"
#include "blocks/plim_block_records.hpp"
#include "core/plant.hpp"
#include "devtypes/badge_entries.hpp"
#include "views/unit_links.hpp"

#include <cstdint>
#include <set>

namespace plant {

// Word codes of the Tarn block's job.
inline constexpr std::uint8_t tarn_block_address_code = 4;
inline constexpr std::uint8_t tarn_block_times_code = 9;
inline constexpr std::uint8_t tarn_block_mode_code = 10;
inline constexpr std::uint8_t tarn_block_group_address_code = 11;
inline constexpr std::uint8_t tarn_block_badge_group_code = 38;
inline constexpr std::uint8_t tarn_block_password_code = 41;
inline constexpr std::uint8_t tarn_block_selfact_key_code = 43;
inline constexpr std::uint8_t tarn_block_selfact_members_code = 44;
inline constexpr std::uint8_t tarn_block_porter_code = 55;
inline constexpr std::uint8_t tarn_block_ossel_code = 67;
// The door index of a door panel that is none of the block's positions, and the member code
// of an address that is not on the block.
inline constexpr std::uint8_t tarn_block_unknown_door = 5;
inline constexpr std::uint32_t tarn_block_unknown_member = 3;

// The exponent of the largest of the block's own address pads (2^(bits per level + bits per
// block) addresses); 0 when it has none.
std::uint32_t get_address_pad_bits(const plant_t& plant, vertex_handle_t block);

// The badge-reader groups of the entrance panels on the block's Tarn plate pad: every target
// of a panel's badge-reader link (colour 0 or 1) is the group of its reserved range (an empty
// range too), with the panel as member; the badges below the colour-0 targets go into
// `badges`. The map then inherits its members (inherit_group_members).
void collect_tarn_badge_reader_groups(const plant_t& plant, vertex_handle_t block, badge_set_t& badges,
                                      group_address_map_t& map);

// Word 10: high byte (a1 << 4) | a2, where a = (mode != 0) << 3 | min(time, 7) for each
// output; low byte (pad bits << 4) | (intercom << 3) | door index.
std::uint16_t make_tarn_block_mode_word(const aux_mode_t& aux1, const aux_mode_t& aux2, std::uint32_t pad_bits,
                                        std::uint32_t intercom, std::uint8_t door_index);

} // namespace plant
