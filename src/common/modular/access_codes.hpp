#pragma once
// The access entries (keypad codes, badges), numbered relays and relay-event rules below an
// entrance panel, as its device takes them: programming values for pool devices, parameter
// words for Tarn-bus jobs. Neither builder sends anything; the caller sends the pool or job.
#include <cstdint>

#include "core/plant.hpp"

namespace net {

class prog_pool_t;
class tarn_programming_data_t;

// Tarn parameter codes of the I/O words.
inline constexpr std::uint8_t tarn_relay_code = 68;       // numbered relay: number and time
inline constexpr std::uint8_t tarn_rule_code = 69;        // relay-event rule: kind, exponent, index
inline constexpr std::uint8_t tarn_rule_address_code = 70; // the rule's bus address (16 bits)
inline constexpr std::uint8_t tarn_keypad_code = 71;      // keypad code, digits as nibbles (0 as A)
inline constexpr std::uint8_t tarn_badge_code = 82;       // badge number, wide form (last word 83)

// One value 36 per keypad or badge input: first those on the panel's code-input pad (41),
// then those on the code-input pad (41), else the badge pad (67), of each module hung on the
// panel's pads 31, 60, 65, 64 and 26, in child order. Flags: the input's kind with bit 0
// (5 keypad, 13 badge); number: the input's number; code: "R" and the keypad code, or the
// badge number in clear.
void add_access_code_packets(const plant::plant_t& plant, plant::vertex_handle_t panel, prog_pool_t& pool);

// The words of the tree at and below the vertex: numbered relays (68), relay-event rules
// (69, 70) of sources in address category 0, the inputs linked to input events (71 keypad,
// 82/83 badge) and keypad inputs met in the tree (71; a badge input met there gives nothing,
// its number only travels through an input event). Keypad and badge-reader modules
// ("plate-mod-kb", "plate-mod-rfid") and everything below them are left out.
void add_tarn_io_parameters(const plant::plant_t& plant, plant::vertex_handle_t vertex, tarn_programming_data_t& job);
// The same walk without the keypad inputs met in the tree (the Pavro panels).
void add_tarn_io_parameters_no_code_inputs(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                           tarn_programming_data_t& job);

// A keypad code as one Tarn word: every digit 0 read as A, then hexadecimal up to the first
// other character, low 16 bits ("1230" gives 0x123A).
std::uint16_t tarn_keypad_value(const std::wstring& code);
// The 68 word of a numbered relay: number bits 0-3, time bits 4-8, number bit 4 at bit 9.
std::uint16_t tarn_relay_value(std::uint32_t number, std::uint32_t time);

// Registers the builders as the panel catalogue's access-code contributors (pool values, Tarn
// access words).
void install_access_code_writers();

} // namespace net
