#pragma once
// The detection exchange of a device search (src/common/discovery/detection_exchange.hpp)
// over a configurable list of devices: the emulated device answers the detection request
// [00 30] with one frame [00 31 <announcement>] per device of the list, in list order.
//
//   detect-devices <device> [<device>...]   the list (replaces the previous one):
//       plim:<hex identifier>[:<last byte>]   a Plim device's announcement (kind 6, value 0:
//                                             the family is the identifier's bits 16-23;
//                                             last byte 0 unless given, 14: in decimal)
//       tarn:<hex identifier>                 a Tarn device's identifier announcement
//       badge:<hex code>                      a badge code in three parts ('!', '#', '"'),
//                                             12 hex digits
//       badge24:<hex code>                    a 24-bit badge code, 6 hex digits
//   detect-devices off                      no list: the request is answered by the rules,
//                                           the gateway or the model like any frame
#include "link/packet.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace emu {

struct detection_settings_t {
    bool on = false;
    // The announcements of the devices, in answer order.
    std::vector<std::vector<std::uint8_t>> announcements;
};

// Applies "detect-devices ..." (the words of the command line); false when they are not
// a valid list (then `settings` is unchanged).
bool apply_detection_command(const std::vector<std::string_view>& words, detection_settings_t& settings);

// Answers the detection request: true with the answers when `payload` is one and the list is
// on; false otherwise.
bool answer_detection(const detection_settings_t& settings, const net::packet_t& payload,
                      std::vector<net::packet_t>& replies);

} // namespace emu
