#pragma once
// Programming the receivers of the Tarn bus: every device is opened by its identifier
// (tarn_open_device with the "tarn-delay" time-out), spoken to with five-byte packets
// FF, value (16 bits, high byte first), command, argument, each followed by 180 ms, and
// released with the close packet FF 00 00 05 00.
//
//   current / new address      value 4 / 6, argument 0
//   call-record word i         command 26 (callprog, ct) or 17 (intercom family), argument i
//   call-record request        command 25 or 16, value the device's address; answered with
//                              one packet per word: FF, value (16 bits), unused, index
//   oqf-wze address/times/door 0x7F with 0x0B / 9 / 8
//   block announce             0x7F, 0x39, value the block's byte count; then the block as
//                              a job of words {b0 << 8 | b1, sub-address 125, code b2}
//   switchboard address        command 17; distributor entries command 24, argument 0
//                              (addresses) or 1 (intercom numbers)
//
// Writes happen only with the run's Program option on, read-backs only with Verify on.
#include "core/plant.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/packet.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace plant {

// The seven words of a receiver's call record.
using call_record_t = std::array<std::uint16_t, 7>;

// Pauses of the receivers' bus exchanges (ms).
inline constexpr std::uint32_t receiver_packet_pause_ms = 180;
inline constexpr std::uint32_t receiver_before_record_ms = 50;
inline constexpr std::uint32_t receiver_reply_timeout_ms = 4096;
inline constexpr std::uint32_t receiver_after_read_ms = 500;
inline constexpr std::uint32_t receiver_names_pause_ms = 6000;

// Commands of the receivers' packets.
inline constexpr std::uint8_t receiver_close_command = 5;
inline constexpr std::uint8_t receiver_current_address_command = 4;
inline constexpr std::uint8_t receiver_new_address_command = 6;
inline constexpr std::uint8_t callprog_write_command = 26;
inline constexpr std::uint8_t callprog_read_command = 25;
inline constexpr std::uint8_t intercom_write_command = 17;
inline constexpr std::uint8_t intercom_read_command = 16;
inline constexpr std::uint8_t receiver_device_command = 0x7F;
inline constexpr std::uint8_t nuvel_list_command = 24;

// Sends FF, value, command, argument and waits 180 ms.
void send_receiver_packet(net::programming_helper_t& helper, std::uint16_t value, std::uint8_t command,
                          std::uint8_t argument);
// The close packet FF 00 00 05 00.
void send_receiver_close(net::programming_helper_t& helper);
// Opens the device by its identifier (read as hexadecimal) with the "tarn-delay" time-out;
// returns the address it reports.
std::uint16_t open_receiver(net::programming_helper_t& helper, const std::wstring& identifier);

// The key of the device type of the vertex's node (get_type_key).
std::wstring get_vertex_type_key(const plant_t& plant, vertex_handle_t vertex);

// The call record of the receiver at `vertex`: own address, "Call 2" and "Call 3" (the
// first two devices on its calls pad), the intercom number, the forward (the first device on
// its forward pad; for an own address with a bit in 0x0FFFF000 the receiver's forward code
// in a plant without call server, else 0), flags (bit 0 porter, bit 1 master), word 6 = 0.
call_record_t make_call_record(const plant_t& plant, vertex_handle_t vertex, std::uint32_t address,
                               std::uint16_t intercom, bool porter, bool master);
// The same with bit 2 and the latch address in word 6 when the latch is on, and bit 3 when
// the automatic door opener is off.
call_record_t make_call_record_ext(const plant_t& plant, vertex_handle_t vertex, std::uint32_t address,
                                   std::uint32_t latch_address, bool latch, bool party_mode, std::uint16_t intercom,
                                   bool porter, bool master);

// Waits 50 ms, opens the device, sends words 0 to 6 (the short form: 0 to 5) with the
// command, then the close packet unless `keep_open`.
void write_call_record(net::programming_helper_t& helper, const call_record_t& words, const std::wstring& identifier,
                       std::uint8_t command, bool keep_open);
void write_call_record_short(net::programming_helper_t& helper, const call_record_t& words,
                             const std::wstring& identifier, std::uint8_t command, bool keep_open);
// Unless `already_open`, opens the device and asks for the address it reports instead of
// `address`; sends the request, takes 7 replies (the short form: 6) of 4096 ms each (a
// missing one: "No reply"; one not starting with FF: "Value mismatch"), keeps each value at
// its index (0 to 6; others ignored), waits 500 ms; with `close` sends the close packet and
// waits 500 ms more.
call_record_t read_call_record(net::programming_helper_t& helper, const std::wstring& identifier,
                               std::uint8_t command, bool already_open, std::uint16_t address, bool close);
call_record_t read_call_record_short(net::programming_helper_t& helper, const std::wstring& identifier,
                                     std::uint8_t command, bool already_open, std::uint16_t address, bool close);

// The plant holds a porter station ("porter_sip", or else "porter-tarn").
bool plant_has_porter(const plant_t& plant);

} // namespace plant

namespace net {

// Sends a block of bytes to the open device: compress_packet when `compress` (a failure
// throws "Compression failed" before anything is sent), a block above 65535 bytes throws
// "Switchboard data too large (%1 bytes)"; then the announce with the byte count and the
// pause, the bytes padded with zeros to a multiple of 3 as words {b0 << 8 | b1, 125, b2}
// sent as one job with 4 repeats, and the pause.
void send_tarn_block(programming_helper_t& helper, packet_t& packet, bool compress, std::uint32_t pause_ms);

} // namespace net
