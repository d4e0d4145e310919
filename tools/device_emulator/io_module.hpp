#pragma once
// The Plim-bus I/O modules behind the emulated gateway (a TSN08 relay module, a Gresk3 I/O
// module): they take their pools as the pool devices do ("plim-panel <address> pool" records
// the packets) and answer the single requests of their programming and read-back:
//
//   io-module <address> [version <text> | version none | version refuse]
//                       [description <text>] [time <n>] [select-content <relay index>]
//                                       adds (or replaces) the module at that address:
//                                       version: the answer to 0x8003 (none: no answer;
//                                       refuse: code 1); description: 0x8002's text; time:
//                                       0x801A's value; select-content: the selection of that
//                                       relay is answered with content (the item {1, 0})
//   io-module-event <address> <relay index> <kind> <value> <range>
//                                       an event of the relay's stored list (0x8019)
//   io-module off                       no module at all
//
// Requests, each a packet holding one item: 0x8003 {0x8003, length, text}; 0x8002 {0x8002,
// length, text}; 24 with the relay index (empty reply); 0x801A {0x801A, 2, time}; 0xC019
// (empty reply; the relay's list starts again); 0x8019 {0x8019, 9, kind, value, range} per
// stored event of the selected relay, then {1, 0} at the end. Each gives the values-file line
// "io-request <address> <code in hex>" (and the relay index for a selection).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct io_module_settings_t {
    struct event_t {
        std::uint8_t kind = 0;
        std::uint32_t value = 0, range = 0;
    };
    struct module_t {
        std::uint16_t address = 0;
        enum class version_e { text, none, refuse } version_mode = version_e::text;
        std::string version = "1.00.000";
        std::string description = "Gresk3";
        std::uint16_t time = 1;
        std::optional<std::uint32_t> select_content;
        std::vector<std::vector<event_t>> events = std::vector<std::vector<event_t>>(3);
        // The read-back's state: the selected relay and the next event of its list.
        std::uint32_t selected = 0;
        std::size_t cursor = 0;
    };
    std::vector<module_t> modules;

    module_t* find(std::uint16_t address);
};

// Applies an io-module or io-module-event command; false when words[0] names neither.
bool apply_io_module_command(const std::vector<std::string_view>& words, io_module_settings_t& next, bool& good);

// What a module does with a packet of items sent to its address: nothing (none) unless the
// packet is one of its requests; else the reply's items (none: no reply) and the line.
struct io_module_answer_t {
    std::optional<std::vector<std::uint8_t>> reply;
    std::string line;
};
std::optional<io_module_answer_t> answer_io_module(io_module_settings_t& settings, std::uint16_t address,
                                                   const std::uint8_t* items, std::size_t count);

} // namespace emu
