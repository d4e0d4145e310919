#pragma once
// A Tarn entrance panel on the gateway's Tarn bus, as far as its programming shows: once
// selected it takes parameter commands FF, value (16 bits, high byte first), sub-address,
// code outside its jobs (the job chunks are the gateway's), until the stop broadcast
// FF 00 00 05 00 releases it. Each is written to the values file:
//   tarn-command <identifier> <5 bytes in hex> <ms>   a parameter command, with the
//                                                     milliseconds since the selection or
//                                                     the command before
//   tarn-close <identifier>                           the stop broadcast that released it
// A silent panel is the gateway's "tarn-device none" (or another identifier).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace emu {

// A Tarn identifier as the values file writes it: "0x" and 8 upper-case hex digits.
std::string tarn_identifier_text(std::uint32_t identifier);

class tarn_panel_t {
public:
    using clock_t = std::chrono::steady_clock;

    // The panel answered its selection at `now`.
    void selected(clock_t::time_point now) { last_ = now; }
    // A parameter command of the selected panel: its line for the values file.
    std::string command(std::uint32_t identifier, const std::uint8_t* bytes, clock_t::time_point now);
    // The stop broadcast released the panel: its line for the values file.
    std::string closed(std::uint32_t identifier);

private:
    std::optional<clock_t::time_point> last_;
};

} // namespace emu
