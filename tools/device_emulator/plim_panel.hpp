#pragma once
// The pool devices behind the emulated gateway (gateway.hpp), each at its bus address: Plim
// and Vrel entrance panels, and the devices programmed with pools of their own (a modular
// Zefra panel, a CAN module):
//
//   plim-panel <address> plim|vrel|pool | off   adds the device at that address (or changes
//                                           the family of the one there); off: none at all
//   plim-refuse <id> [<id>...] | clear      items the devices refuse: a pool packet holding one
//                                           is acknowledged with, per refused item, the item
//                                           {1 (45 on a Vrel panel), 2, the refused id low
//                                           byte first}; the other items are taken
//   plim-packet-limit <n> | off [<address>] the most item bytes one pool packet may carry (on
//                                           every device, or on the one at the address): a
//                                           longer packet is taken by nobody and unanswered
//   plim-identifier <address> <identifier>  the device's identifier: it answers the Plim-bus
//                                           layer-3 address query for it (below)
//   plim-password accept | refuse           whether the devices take or refuse the plant
//                                           password they are asked to check
//
// Plim-bus frames reach the devices through the gateway when the gateway is the connected
// device: after the selector, the gateway's own identifier (32 bits, low byte first), then
//   10 i0 i1 i2 00 00 00 00     the layer-3 address query for identifier i; the device with
//                               that identifier answers d0..d3 08 00 00 00 l0..l3 (d: its
//                               identifier, l: its layer-3 address, 0x4C330000 plus its bus
//                               address); none with it: no answer
//   l0 l1 l2 l3 <items>         items for the device with that layer-3 address; the answer is
//                               l0..l3 and, when the plant password (item 31) is refused, the
//                               item {1, 2, 31 low byte first}
// Each layer-3 answer gives the values-file line "layer3 <address>", each password check
// "password <address> accepted|refused" (never the password itself).
//
// Every pool packet a device answers is written to the values file as the line
// "packet <address> <item count> <item bytes>" before its "item" lines, so a test sees where
// each packet ended and its size (the item bytes); a packet over the limit gives
// "oversize <address> <item bytes>" alone. A Plim panel's read-back stays the gateway's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct plim_panel_settings_t {
    enum class family_e { plim, vrel, pool };
    struct device_t {
        std::uint16_t address = 0;
        family_e family = family_e::plim;
        std::optional<std::uint32_t> packet_limit{}; // its own limit; none: the common one
        std::optional<std::uint32_t> identifier{};   // answers the layer-3 address query for it
    };
    std::vector<device_t> devices;        // in the order they were added
    std::vector<std::uint16_t> refused;   // item ids refused
    std::uint32_t packet_limit = 0;       // item bytes of one packet; 0: no limit
    bool refuse_password = false;         // the plant-password check fails

    // The device at that address, or null.
    const device_t* find(std::uint16_t address) const;
    device_t* find(std::uint16_t address);
};

// A decimal or 0x-prefixed hexadecimal number of at most 32 bits; none for any other text.
std::optional<std::uint32_t> plim_number(std::string_view text);

// Applies a "plim-panel", "plim-refuse", "plim-packet-limit", "plim-identifier" or "plim-password" command to `next`. False when
// `words[0]` names none of them; otherwise true, with `good` telling whether the line was
// valid (`next` unchanged when not).
bool apply_plim_panel_command(const std::vector<std::string_view>& words, plim_panel_settings_t& next, bool& good);

// What the device at `address` does with a pool packet whose items are `items`
// (`count` bytes, already checked to be whole items).
struct plim_panel_answer_t {
    bool mine = false;          // a device is at that address
    bool answered = false;      // it is acknowledged (false: over the limit)
    std::string line;           // the values-file line of the packet
    std::vector<std::uint8_t> reply_items; // the refusal items of the acknowledgement
};
plim_panel_answer_t answer_plim_panel(const plim_panel_settings_t& settings, std::uint16_t address,
                                      const std::uint8_t* items, std::size_t count);

// What the devices do with a Plim-bus frame (`frame`: the bytes after the selector) when the
// gateway with identifier `gateway` is the connected device. Nothing for a frame of another
// form (a device programming frame); otherwise the answer without the selector (empty: none)
// and the values-file line (may be empty).
struct plim_bus_answer_t {
    std::vector<std::uint8_t> reply;
    std::string line;
};
std::optional<plim_bus_answer_t> answer_plim_bus(const plim_panel_settings_t& settings, std::uint32_t gateway,
                                                 const std::uint8_t* frame, std::size_t count);

} // namespace emu
