#pragma once
// Plim devices behind the block at the end of the link, as a rebuild of a plant from its
// bus meets them: each answers the layer-3 address query for its identifier and the read
// requests of its settings, or stays silent to either.
//
//   bus-node <hex identifier> <address> [values <hex>] [quiet-address] [quiet-reads]
//                            adds a device (a second line for the same identifier replaces
//                            the first): its 24-bit identifier, its layer-3 address (decimal
//                            or 0x-prefixed), the bytes of its settings; "quiet-address":
//                            it does not answer the address query, "quiet-reads": it takes
//                            its programming frames and answers none
//   bus-nodes clear          no devices: the frames below are answered by the rules, the
//                            gateway or the model like any frame
//
// While the list holds a device, these frames are taken here:
//
//   address query (through the host's Plim MAC layer, selector 0)
//     00 m0 m1 m2 m3 10 i0 i1 i2 00 00 00 00          i: the identifier asked for
//     answer of the device with that identifier:
//     00 i0 i1 i2 00 08 00 00 00 l0 l1 l2 l3          l: its layer-3 address
//   programming frames (selector 1, the host's address word first)
//     01 w0 w1 w2 w3 <application-programming frame>
//     go to the device whose layer-3 address has the word's bits 16-27. A data frame
//     0E 00 02 00 00 00 52 k reads setting k and is answered, when the device has it, with
//     01 w0 w1 w2 w3 0E 00 03 00 00 00 53 k v         v: the setting's byte
//     Every other frame (open, close, other data, a word no device has) gets no answer.
#include "link/packet.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace emu {

namespace bus_read {
inline constexpr std::uint8_t request = 0x52;
inline constexpr std::uint8_t answer = 0x53;
} // namespace bus_read

struct bus_node_t {
    std::uint32_t identifier = 0; // 24 bits
    std::uint32_t address = 0;    // layer-3 address
    std::vector<std::uint8_t> values;
    bool answers_address = true;
    bool answers_reads = true;
};

struct bus_nodes_settings_t {
    std::vector<bus_node_t> nodes;
};

// Applies "bus-node ..." or "bus-nodes clear" (the words of the command line); false when
// they are not valid (then `settings` is unchanged).
bool apply_bus_node_command(const std::vector<std::string_view>& words, bus_nodes_settings_t& settings);

// True with the answers (possibly none) when `payload` is one of the frames above and the
// list holds a device; false otherwise.
bool answer_bus_nodes(const bus_nodes_settings_t& settings, const net::packet_t& payload,
                      std::vector<net::packet_t>& replies);

} // namespace emu
