#pragma once
// The device side of password clearing: the emulated device takes the clear-password frames
// (programming/clear_password_frames.hpp) when "clear-password on" is set, and checks the code
// each carries against the unlock code it derives from its own identifier. It answers nothing,
// as a device that clears its password and reboots does; the outcome is counted ("stats":
// passwords-cleared, passwords-refused) and noted in the recording.
#include "link/packet.hpp"

#include <cstdint>
#include <string>

namespace emu {

struct clear_password_counters_t {
    std::uint64_t cleared = 0; // frames whose code was the device's
    std::uint64_t refused = 0; // frames with another code
};

// True when `payload` is a clear-password frame: it is then counted, `note` tells the outcome,
// and nothing else answers it.
bool take_clear_password(const net::packet_t& payload, std::uint32_t identifier, clear_password_counters_t& counters,
                         std::string& note);

} // namespace emu
