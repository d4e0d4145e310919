#pragma once
// The emulator's commands and options, one entry each: what `device_emulator --help` prints,
// and the names the command parsers take (emulator_t::command, apply_command and the
// firmware and customisation commands refuse a name that is not here, so a command cannot
// be added without its help line). The README of the emulator explains them at length.
#include <span>
#include <string>
#include <string_view>

namespace emu {

struct command_help_t {
    // Which emulator takes the command: the device or gateway (--pty, --tcp), the boot loader
    // (--isp) or the Corvane panel (--corvane).
    enum class mode_e { device, isp, corvane };

    mode_e mode;
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    // Taken on standard input and in a --commands file only, not as a --<command> option: it
    // acts on open links or answers with counters.
    bool input_only = false;
};

struct option_help_t {
    std::string_view name; // with its dashes
    std::string_view arguments;
    std::string_view summary;
};

std::span<const command_help_t> command_table();
std::span<const option_help_t> option_table();

// The device command called `name` (the first word of a line), or none.
const command_help_t* find_device_command(std::string_view name);

// The text of --help: the usage, one line per option, one line per command.
std::string help_text();

} // namespace emu
