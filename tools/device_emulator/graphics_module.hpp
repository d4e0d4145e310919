#pragma once
// The plug-in modules of a modular entrance panel that take fonts, images and audio files
// (the customisation transfers), and the panel that forwards their frames.
//
// A module takes these commands (numbers little-endian):
//   start        53 40 07 <size le32> <kind> <parameter> <message>  -> 53 00 00 01
//                (status 0: refused, the size above its limit)
//   block        53 00 <n+4> <offset le32> <n bytes>   -> 53 00 00 01 (status 0: send it again)
//   end          54 00 04 <checksum le32>              -> 53 00 00 01 when the checksum is the
//                Adler-32 (started from 0) of the file it holds, else 53 00 00 00 (also
//                without a file: blocks and ends count only after an accepted start)
//   mode switch  0F 00 00 00 00 00                     (a "pozz-zefra" module) -> nothing
// Each start opens a new file; the module keeps every file it took. With a module code (6
// display, 9 audio, 5 RFID reader) the module takes only the frames 'M' 00 L <code> <payload>
// (L = payload length + 1) and answers in the same frame; with code 0 the payloads go bare.
// Faults on demand (settings_t): silence, a refused start, a code 1, 45 or any other in
// place of 83 for the start, the blocks or the end, refused or unanswered blocks, a refused
// or unanswered end.
//
// How a test starts each route (in-process; the same with command lines, below):
//   Plim panel   a graphics_panel_t with the modules (codes 6 and 9), on the Plim route:
//                  emulator.add_responder(emu::plim_module_route(panel.device(), 0x1A2B, 0x55));
//                the panel with identifier 1A2B answers the MAC query (10 2B 1A 00 ...) with
//                kind 8 and layer-3 address 0x55, then takes the application-programming data
//                frames of the Plim programming stack (selector 1) and hands their payloads,
//                'M' frames, to the module of the frame's code (firmware_commands.hpp); a
//                layer3_journal_t given as a fourth argument keeps the MAC queries
//                (00 <MAC address> 10 2B 1A 00 00 00 00 00) and Plim programming requests.
//   Tarn panel   the same panel on the autotest route (selector 5, prefix 91 33):
//                  emulator.add_responder(emu::autotest_module_route(panel.device()));
//   direct       a module with code 0 on the framed serial link itself (the emulator's pty
//                is the configured serial port):
//                  emulator.add_responder(module.device(emu::graphics_route_e::serial));
//   pozz-zefra   a module with code 0 and `mode_switch`: the mode switch reaches it on the
//                Plim (or autotest) route through a panel holding it, then it answers the
//                bare commands on the serial link; before the switch it takes them silently:
//                  graphics_panel_t panel; auto& m = panel.add({.mode_switch = true});
//                  emulator.add_responder(emu::plim_module_route(panel.device(), 0x1A2B, 0x55));
//                  emulator.add_responder(m.device(emu::graphics_route_e::serial));
//   IP panel     the emulator's own identification answers the service layer (command
//                "id <n>"); the file goes over SSH, and a module on the link sees nothing.
// With the standalone emulator or emu::customisation_commands_t (customisation_commands.hpp):
//   graphics-module plim 1A2B | graphics-module autotest | graphics-module serial |
//   graphics-module plim 1A2B pozz-zefra, then "graphics-fault ..." and "graphics-stats".
//
// The objects are used from the emulator's serving thread and the test's thread: every
// member is guarded. A responder refers to its module or panel, which must outlive the
// emulator's use of it (stop the emulator first).
#include "link/packet.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace emu {

// Where a command reached a module.
enum class graphics_route_e { bus, serial };

class graphics_module_t {
public:
    using bytes_t = std::vector<std::uint8_t>;
    static constexpr std::uint16_t reply_code = 83;
    static constexpr std::uint32_t default_limit = 16u << 20;

    struct settings_t {
        std::uint32_t module_code = 0;       // 0: bare payloads
        bool mode_switch = false;            // a "pozz-zefra" module: serial only after the switch
        std::uint32_t max_size = default_limit; // a larger start is refused (status 0)
        bool silent = false;                 // takes everything, answers nothing
        bool refuse_start = false;           // every start answered with status 0
        std::optional<std::uint16_t> start_code = std::nullopt; // the start answered with this code, status 1
        std::optional<std::uint16_t> block_code = std::nullopt; // the blocks answered with this code
        std::optional<std::uint16_t> end_code = std::nullopt;   // the end answered with this code
        int refuse_blocks = 0;               // the next n blocks answered with status 0
        int silent_blocks = 0;               // the next n blocks not answered
        bool refuse_end = false;             // the end answered with status 0
        bool silent_end = false;             // the end not answered
    };
    // One file as the module took it.
    struct file_t {
        std::uint32_t size = 0; // announced by the start
        std::uint8_t kind = 0, parameter = 0, message = 0;
        bytes_t data;           // `size` bytes, zeros where no block came
        std::uint32_t received = 0; // data bytes taken (a block sent again counts again)
        std::uint32_t blocks = 0;   // block commands taken, refused ones too
        std::uint32_t refused = 0;  // blocks answered with status 0
        bool outside = false;       // a block reached beyond the announced size
        std::optional<std::uint32_t> end_checksum; // the end's checksum, once it came
        bool good = false;          // the end came with the Adler-32 (from 0) of `data`
    };
    struct command_t {
        graphics_route_e route = graphics_route_e::bus;
        bytes_t frame;   // as it reached the module (with the 'M' frame when it has a code)
        bytes_t payload; // the command
    };
    struct state_t {
        std::vector<command_t> commands; // every command taken, in order
        std::vector<file_t> files;
        int refused_starts = 0;
        int switches = 0;            // mode switches taken
        int before_switch = 0;       // serial commands taken silently before the switch
        int malformed = 0;           // commands of a wrong length, or blocks without an
                                     // accepted start, taken silently
        bool receiving = false;      // a start was accepted and its end has not come
    };

    graphics_module_t() = default;
    explicit graphics_module_t(settings_t settings) : settings_(std::move(settings)) {}

    // Takes a payload meant for this module (true): a frame with its code, or with code 0 a
    // bare command; the answers, if any, go to `replies`.
    bool answer(const net::packet_t& payload, std::vector<net::packet_t>& replies,
                graphics_route_e route = graphics_route_e::bus);
    // The module as an emulator responder on `route` (graphics_route_e::serial: the framed
    // serial link, bare payloads without a selector).
    std::function<bool(const net::packet_t&, std::vector<net::packet_t>&)> device(graphics_route_e route);

    void change(const std::function<void(settings_t&)>& edit);
    settings_t settings() const;
    state_t state() const;

private:
    bool take(const bytes_t& command, std::vector<bytes_t>& out);

    mutable std::mutex mutex_;
    settings_t settings_;
    state_t state_;
};

// A modular panel forwarding the frames of its modules: a payload goes to the module that
// takes it; an 'M' frame for a module it does not hold is taken and left unanswered, as is
// a payload of another form (so the emulator never echoes the panel's traffic).
class graphics_panel_t {
public:
    // Adds a module; the panel keeps it for its own life.
    graphics_module_t& add(graphics_module_t::settings_t settings);
    // The module with that code (the first with code 0 for 0), or null.
    graphics_module_t* module(std::uint32_t code) const;
    std::vector<graphics_module_t*> modules() const;

    bool answer(const net::packet_t& payload, std::vector<net::packet_t>& replies);
    // The panel as the device behind a route (plim_module_route, autotest_module_route).
    std::function<bool(const net::packet_t&, std::vector<net::packet_t>&)> device();

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<graphics_module_t>> modules_;
};

} // namespace emu
