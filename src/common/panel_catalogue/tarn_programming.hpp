#pragma once
// The programming of the Tarn two-wire entrance panels: the device is selected by its
// identifier, takes its settings as parameter commands FF, value (16 bits, high byte
// first), sub-address, code (each followed by a pause of 180 ms), its call-key table, then
// one job holding its user entries, Fastel and translation words and access codes, and is
// released with FF 00 00 05 00.
#include "core/plant.hpp"

#include <cstdint>
#include <vector>

namespace doc {
class document_t;
} // namespace doc

namespace net {
class programming_helper_t;
class tarn_programming_data_t;
} // namespace net

namespace plant {

class node_plate_tarn_t;

// One parameter command of a Tarn device.
struct tarn_command_t {
    std::uint8_t code = 0;
    std::uint16_t value = 0;
    std::uint8_t subaddr = 127;

    friend bool operator==(const tarn_command_t&, const tarn_command_t&) = default;
};

// Parameter codes of the Tarn panels.
inline constexpr std::uint8_t tarn_address_code = 5;
inline constexpr std::uint8_t tarn_door_open_code = 8;
inline constexpr std::uint8_t tarn_ring_call_code = 9;
inline constexpr std::uint8_t tarn_alarm_code = 45;
inline constexpr std::uint8_t tarn_tones_code = 66;
inline constexpr std::uint8_t tarn_language_code = 75;
inline constexpr std::uint8_t tarn_line_code = 76;
inline constexpr std::uint8_t tarn_text_code = 77;

// Sends one parameter command through make_packet_out(180).
void send_tarn_command(net::programming_helper_t& helper, const tarn_command_t& command);

// Code 9: the ring time in the high byte, the call time in the low byte; a time above 255
// seconds goes as 255, a negative one as 0.
tarn_command_t make_tarn_ring_call_command(std::int32_t ring_time, std::int32_t call_time);
// Code 9 with the times inherited by the vertex (settings 7 and 8 of it or its nearest
// ancestor offering them), else the given ones.
tarn_command_t make_tarn_ring_call_command(const plant_t& plant, const doc::document_t* document,
                                           vertex_handle_t vertex, std::int32_t ring_time, std::int32_t call_time);

// The parameter commands of the panel, in sending order: 5 (bus address), 9, 8 (door-open
// time), 45 (alarm time, bit 14 for a normally open contact, bit 15 with the on-screen
// display; not on the Corvane panels), 66 (the complement of the tone switches).
std::vector<tarn_command_t> tarn_panel_commands(const plant_t& plant, const doc::document_t* document,
                                                vertex_handle_t vertex, const node_plate_tarn_t& panel);

// The words of the panel's job: its user entries when a Gorra or keypad module (pads 31
// and 64) is attached and the panel is not a Corvane panel, with the Fastel and translation
// words of a Fastel module on the combo pad (60) before them; then its access codes.
// A short-code clash is written to the helper's log and the entries go on unchecked.
void add_tarn_panel_words(net::programming_helper_t& helper, vertex_handle_t vertex, const node_plate_tarn_t& panel,
                          net::tarn_programming_data_t& job);

// The whole programming of a Tarn panel (selection time-out 5 s); true when it returns.
bool program_tarn_panel(node_plate_tarn_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex);

} // namespace plant
