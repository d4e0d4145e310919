#pragma once
// A modular panel's module on the serial line answering the firmware-version request:
//
//   request  02 01 05
//   answer   02 00 06 <text>    one per configured text, in order
//
// Commands:
//   module-version <text>... | off   the texts answered (no blanks; bytes as given); off: the
//                                    request goes on to the rest of the emulator
//   module-version-fault none | silent | short | not-6 | hold
//                                    silent: takes the request and answers nothing;
//                                    short: answers 02 00 06 alone (3 bytes);
//                                    not-6: answers 02 00 07 <text>;
//                                    hold: keeps the answers until "module-version-release"
//   module-version-release           sends the held answers now (those of every request held)
// "normal" clears the fault; answers already held stay held.
#include "link/packet.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct module_version_settings_t {
    enum class fault_e { none, silent, short_reply, not_six, hold };
    std::vector<std::string> texts; // empty: off
    fault_e fault = fault_e::none;
    std::uint32_t requests = 0; // version requests taken
    std::uint32_t held = 0;     // requests whose answers wait for the release
};

// Applies a module-version command: false when the words are none; `good` tells whether it
// was valid. A release moves the held answers into `to_send` (and sets `release`).
bool apply_module_version_command(const std::vector<std::string_view>& words, module_version_settings_t& next,
                                  std::vector<net::packet_t>& to_send, bool& release, bool& good);

// Takes a received payload when it is the version request and the responder is on; its
// answers (possibly none) go to `replies`.
bool answer_module_version(module_version_settings_t& settings, const net::packet_t& payload,
                           std::vector<net::packet_t>& replies);

} // namespace emu
