#pragma once
// Opening a device on the Tarn bus for programming.
#include "devtypes/programming_helper.hpp"

#include <cstdint>

namespace net {

// Bytes of the Tarn-bus commands.
namespace tarn {
inline constexpr std::uint8_t broadcast = 0xFF;      // starts every command but the selection
inline constexpr std::uint8_t select_command = 0xFE; // selects a device by its identifier
inline constexpr std::uint8_t stop_code = 5;         // FF 00 00 05 00
inline constexpr std::uint8_t legacy_flag_code = 17; // FF 00 00 11 00, for plants with old units
inline constexpr std::uint8_t device_subaddr = 127;  // a word addressed to the device itself
} // namespace tarn

// What the selected device answers: its status byte (the plates mask of a Tarn block) and
// its 16-bit value (bus address or identifier).
struct tarn_device_info_t {
    std::uint8_t status = 0;
    std::uint16_t value = 0;
};

struct tarn_open_options_t {
    // Plants with old units: the flag broadcast follows the selection.
    bool legacy = false;
    // Bus debugging: the selection is sent but no reply is awaited.
    bool no_wait = false;
};

// Opens the device with that identifier for programming:
//   1. the stop broadcast FF 00 00 05 00;
//   2. the selection FE + identifier (32 bits, most significant byte first, as every
//      multi-byte field of the bus);
//   3. the reply FF, value (16 bits, high byte first), 05, status within `timeout_ms`; the
//      selection is sent once more when none came, then timeout_exception_t ("No reply");
//      any other reply is std::runtime_error "Wrong reply". The echo of a frame of the
//      opening (a link that gives back what it carries) is no reply: each frame sent is
//      passed over once, and the wait starts again after it;
//   4. with `legacy`, the flag broadcast FF 00 00 11 00;
//   5. a pause of 1000 ms.
// With `no_wait` the answer is {0, 0}.
tarn_device_info_t tarn_open_device(programming_helper_t& helper, std::uint32_t identifier, std::uint32_t timeout_ms,
                                    const tarn_open_options_t& options);
// The same with the options of the configuration ("legacy_dusko") and the command line
// ("debug-tarn").
tarn_device_info_t tarn_open_device(programming_helper_t& helper, std::uint32_t identifier, std::uint32_t timeout_ms);

} // namespace net
