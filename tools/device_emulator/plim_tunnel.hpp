#pragma once
// A Plim block that relays the Tarn bus behind it: the host reaches a Tarn device through the
// block's MAC address on selector 0 (programming/app_layers.hpp, the Tarn tunnel). With
// "plim-tunnel <identifier>" the emulated link carries such a block:
//
//   00 i0 i1 i2 i3 11                 the host greets the block (i: the block's identifier,
//                                     low byte first): taken, no answer
//   00 i0 i1 i2 i3 h m0..m4 k         a tunnel frame (h: sequence in the high 4 bits, the
//                                     message's length 1 to 5 in the low 4; k: 0xFF minus the
//                                     8-bit sum of h and m): its Tarn message goes on the
//                                     gateway's Tarn bus (gateway.hpp, selector 2), and each
//                                     answer of the bus comes back as a tunnel frame of the
//                                     block's own sequence, behind the block's identifier
//   A frame whose check or length is wrong is dropped with a note in the exchange record.
//
// The block relays only: what answers behind it is the gateway's Tarn bus ("tarn-device",
// the values file's "tarn ..." lines), so a Tarn panel programmed through the tunnel leaves
// the same lines as one programmed on selector 2.
//
// Commands (emulator_t::command):
//   plim-tunnel <identifier> | off     relays behind that block identifier, or not
//   plim-tunnel stats                  "ok greetings <n> frames <n> dropped <n> answers <n>"
#include "link/packet.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

class plim_tunnel_t {
public:
    static constexpr std::uint8_t greeting = 0x11;
    static constexpr std::size_t frame_size = 7;
    static constexpr std::size_t max_message = 5;

    // The Tarn bus behind the block: takes a payload [02, message] and adds the bus's
    // answers (each [02, message]) to the replies.
    using tarn_bus_t = std::function<void(const net::packet_t& request, std::vector<net::packet_t>& replies)>;

    // Runs a "plim-tunnel ..." line: none when the line is not one, else "ok..." or "error: ...".
    std::optional<std::string> command(std::string_view line);

    // True when the payload (selector byte first) was the block's; its answers in `replies`,
    // a note for the exchange record in `note` when a frame was dropped.
    bool answer(const net::packet_t& payload, const tarn_bus_t& bus, std::vector<net::packet_t>& replies,
                std::string& note);

    // The tunnel frame of a Tarn message (1 to 5 bytes) with the sequence number (4 bits).
    static std::vector<std::uint8_t> encode(std::uint8_t sequence, const std::uint8_t* message, std::size_t size);
    // The message of a tunnel frame, or none when its check or length is wrong.
    static std::optional<std::vector<std::uint8_t>> decode(const std::uint8_t* frame);

private:
    std::optional<std::uint32_t> identifier_;
    std::uint8_t sequence_ = 0;
    std::uint64_t greetings_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t answers_ = 0;
};

} // namespace emu
