#pragma once
// The firmware target (firmware_target.hpp) as command lines set it up, for the standalone
// emulator and for tests that drive an in-process emulator the same way:
//
//   firmware-target [serial] [hw <id>] [rev <n>]
//                            a device taking the image on the framed serial link itself
//                            (device recovery, a device on the PC's port)
//   firmware-target plim <identifier> [address <n>] [module <code>] [hw <id>] [rev <n>]
//                            a Plim device (or, with a module code, the plug-in module of a
//                            Plim panel) answering the layer-3 address query for
//                            <identifier> with kind 8 and taking the transfer in Plim
//                            programming frames
//   firmware-target autotest [module <code>] [hw <id>] [rev <n>]
//                            a module of a Tarn panel, on selector 5 behind the autotest
//                            prefix 91 33
//   firmware-target off      no target
//   firmware-fault none | silent | refuse-start | silent-end | refuse-end | block-code <n> |
//                  end-code <n> | refuse-blocks <n> | silent-blocks <n>
//                            a fault of the current target ("none" clears every fault)
//   firmware-stats           "ok image <bytes> good <0|1> blocks <n> restarts <n> versions <n>"
//
// A new "firmware-target" replaces the current one; the emulator's other responders stay.
// Numbers are decimal or 0x-prefixed
// hexadecimal; identifiers are hexadecimal as the plant writes them (1A2B).
#include "emulator_core.hpp"
#include "firmware_target.hpp"
#include "layer3_device.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

// A device behind a route: takes a payload (true) and puts its answers into `replies`.
using payload_device_t = std::function<bool(const net::packet_t& payload, std::vector<net::packet_t>& replies)>;

// The ways to a device, as emulator responders: a Plim device or panel answering the layer-3
// address query for `identifier` with kind 8 and the layer-3 address `address`, the device
// taking the payloads of application-programming data frames (14) in Plim programming frames
// and answering the same way; and a Tarn panel's module on selector 5 behind the autotest
// prefix 91 33, both ways (a payload the device does not take is left to the emulator).
// `journal` (layer3_device.hpp) receives the address queries and Plim programming requests.
emulator_t::responder_t plim_module_route(payload_device_t device, std::uint32_t identifier, std::uint32_t address,
                                          std::shared_ptr<layer3_journal_t> journal = {});
emulator_t::responder_t autotest_module_route(payload_device_t device);

// The firmware target on those ways (see above).
emulator_t::responder_t firmware_plim_route(firmware_target_t& target, std::uint32_t identifier, std::uint32_t address);
emulator_t::responder_t firmware_autotest_route(firmware_target_t& target);

// The blank-separated words of a command line.
std::vector<std::string> split_command_words(std::string_view line);
// An identifier as the plant writes it: 1 to 8 hexadecimal digits ("1A2B").
std::optional<std::uint32_t> parse_hex_identifier(const std::string& text);

// The emulator calls back into this object from its serving thread: stop or destroy the
// emulator before this.
class firmware_commands_t {
public:
    explicit firmware_commands_t(emulator_t& emulator) : emulator_(emulator) {}

    // The answer line of a firmware command, or nothing when `line` is not one.
    std::optional<std::string> command(std::string_view line);

    // The current target, or null.
    firmware_target_t* target() const;

private:
    std::string set_target(const std::vector<std::string>& words);
    std::string set_fault(const std::vector<std::string>& words);
    std::string stats() const;
    bool answer(const net::packet_t& request, std::vector<net::packet_t>& replies);

    using responder_t = emulator_t::responder_t;
    emulator_t& emulator_;
    bool installed_ = false;
    mutable std::mutex mutex_;
    responder_t route_;                   // guarded by mutex_: the current target's way in
    // Every target made stays until the end: a responder the serving thread already holds may
    // still refer to a replaced one.
    std::vector<std::unique_ptr<firmware_target_t>> targets_;
    firmware_target_t* current_ = nullptr; // guarded by mutex_
};

} // namespace emu
