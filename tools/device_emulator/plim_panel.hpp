#pragma once
// A Plim or Vrel entrance panel behind the emulated gateway (gateway.hpp), at one bus address:
//
//   plim-panel <address> plim|vrel | off   the panel and its family
//   plim-refuse <id> [<id>...] | clear      items the panel refuses: a pool packet holding one
//                                           is acknowledged with, per refused item, the item
//                                           {1 (45 on a Vrel panel), 2, the refused id low
//                                           byte first}; the other items are taken
//   plim-packet-limit <n> | off             the most item bytes one pool packet may carry: a
//                                           longer packet is taken by nobody and unanswered
//
// Every pool packet the panel answers is written to the values file as the line
// "packet <address> <item count> <item bytes>" before its "item" lines, so a test sees where
// each packet ended; a packet over the limit gives "oversize <address> <item bytes>" alone.
// The panel's read-back after programming stays the gateway's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct plim_panel_settings_t {
    std::optional<std::uint16_t> address; // the panel's bus address; none: no panel
    bool vrel = false;
    std::vector<std::uint16_t> refused;   // item ids refused
    std::uint32_t packet_limit = 0;       // item bytes of one packet; 0: no limit
};

// A decimal or 0x-prefixed hexadecimal number of at most 32 bits; none for any other text.
std::optional<std::uint32_t> plim_number(std::string_view text);

// Applies a "plim-panel", "plim-refuse" or "plim-packet-limit" command to `next`. False when
// `words[0]` names none of them; otherwise true, with `good` telling whether the line was
// valid (`next` unchanged when not).
bool apply_plim_panel_command(const std::vector<std::string_view>& words, plim_panel_settings_t& next, bool& good);

// What the panel does with a pool packet sent to `address` whose items are `items`
// (`count` bytes, already checked to be whole items).
struct plim_panel_answer_t {
    bool mine = false;          // the packet is the panel's
    bool answered = false;      // it is acknowledged (false: over the limit)
    std::string line;           // the values-file line of the packet
    std::vector<std::uint8_t> reply_items; // the refusal items of the acknowledgement
};
plim_panel_answer_t answer_plim_panel(const plim_panel_settings_t& settings, std::uint16_t address,
                                      const std::uint8_t* items, std::size_t count);

} // namespace emu
