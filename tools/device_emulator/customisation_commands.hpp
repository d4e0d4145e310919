#pragma once
// The devices of the panel customisation as command lines set them up, for the standalone
// emulator and for tests that drive an in-process emulator the same way:
//
//   graphics-module plim <identifier> [address <n>] [module <code>]... [pozz-zefra]
//                            a modular panel on the Plim bus with the plug-in modules of the
//                            codes (6 and 9 when none is given): it answers the MAC query
//                            for <identifier> with kind 8 and layer-3 address <n> (0x55),
//                            then forwards the 'M' frames of the Plim programming stack to
//                            its modules (graphics_module.hpp)
//   graphics-module autotest [module <code>]... [pozz-zefra]
//                            the same on a Tarn panel: selector 5 behind the prefix 91 33
//   graphics-module serial   a module taking the bare commands on the framed serial link
//                            itself (the direct route)
//   ... pozz-zefra           in place of the modules, a "pozz-zefra" module: it takes the mode
//                            switch through the panel, then answers on the serial link
//   graphics-module off      no module
//   graphics-fault <fault> [<n>] [module <code>]
//                            a fault of the module with that code (without: of every
//                            module): none | silent | refuse-start | max-size <n> |
//                            start-code <n> | block-code <n> | end-code <n> |
//                            refuse-blocks <n> | silent-blocks <n> | refuse-end | silent-end
//   graphics-stats [module <code>]
//                            "ok files <n> commands <n> switches <n> refused-starts <n>" and,
//                            once a file came, of the last one: " size <n> kind <k>
//                            parameter <p> message <m> blocks <n> refused <n> received <n>
//                            checksum <8 hex digits or -> good <0|1>"
//   graphics-file <index> [module <code>]
//                            "ok <hex bytes>": the data of that file (0 the first)
//   video-sensor <name> | off
//                            a video panel answering the service byte 8 with 00 09, the
//                            sensor's name (no blanks, at most 32 characters) and 00
//   pool-device bare | self-test | application | off
//                            a panel taking program-pool items in that form (pool_device.hpp:
//                            the serial port itself, selector 5 behind 91 33, or Plim
//                            programming frames), answering each with an empty reply and
//                            keeping a memory: write items (002E) store, erase items (402E)
//                            blank, read items (802E) are answered with data from it
//   pool-memory <address> <hex bytes>
//                            stores bytes in its memory beforehand (read-back tests)
//   pool-stats               "ok items <n> frames <n>": items taken, application open and
//                            close frames taken
//   pool-item <index>        "ok <hex>": that item (0 the first) as it came: id low byte
//                            first, length, bytes
//
// A new "graphics-module" replaces the current modules, a new "pool-device" the pool panel; the emulator's other responders
// stay. Numbers are decimal or 0x-prefixed hexadecimal; identifiers are hexadecimal as the
// plant writes them (1A2B).
#include "emulator_core.hpp"
#include "graphics_module.hpp"
#include "pool_device.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

// The emulator calls back into this object from its serving thread: stop or destroy the
// emulator before this.
class customisation_commands_t {
public:
    explicit customisation_commands_t(emulator_t& emulator) : emulator_(emulator) {}

    // The answer line of one of the commands above, or nothing when `line` is not one.
    std::optional<std::string> command(std::string_view line);

    // The modules of the current "graphics-module" (the pozz-zefra module alone), in order.
    std::vector<graphics_module_t*> modules() const;
    // The current pool panel, or null.
    pool_device_t* pool_panel() const { return pool(); }

private:
    std::string set_modules(const std::vector<std::string>& words);
    std::string set_fault(const std::vector<std::string>& words);
    std::string stats(const std::vector<std::string>& words) const;
    std::string file(const std::vector<std::string>& words) const;
    std::string set_sensor(const std::vector<std::string>& words);
    std::string set_pool(const std::vector<std::string>& words);
    std::string pool_memory(const std::vector<std::string>& words);
    std::string pool_stats(const std::vector<std::string>& words) const;
    std::string pool_item(const std::vector<std::string>& words) const;
    pool_device_t* pool() const;
    // The modules a "module <code>" tail names (all without one); empty with `error` set.
    std::vector<graphics_module_t*> chosen(const std::vector<std::string>& words, std::size_t from,
                                           std::string& error) const;
    bool answer(const net::packet_t& request, std::vector<net::packet_t>& replies);
    void install();

    using responder_t = emulator_t::responder_t;
    emulator_t& emulator_;
    bool installed_ = false;
    mutable std::mutex mutex_;
    std::vector<responder_t> routes_;  // guarded by mutex_: the current modules' ways in
    // Every panel made stays until the end: a responder the serving thread already holds may
    // still refer to a replaced one.
    std::vector<std::unique_ptr<graphics_panel_t>> panels_;
    graphics_panel_t* current_ = nullptr; // guarded by mutex_
    std::optional<std::string> sensor_;  // guarded by mutex_
    std::vector<std::unique_ptr<pool_device_t>> pools_; // every pool panel made, kept
    pool_device_t* pool_ = nullptr;      // guarded by mutex_
};

} // namespace emu
