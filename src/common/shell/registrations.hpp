#pragma once
// The program's static tables and start-up objects: the remote-console commands, the two
// tables of bus command names the trace window decodes, the background command list the
// protocol service runs its work on, and a check of what the static registrars filled
// (plant types and device types) before the program starts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace thrd {
class command_list_t;
} // namespace thrd

namespace gui {

// One command of the remote console: the shell command line (sent unchanged) and its caption
// (translated when shown).
struct console_command_t {
    const wchar_t* command;
    const wchar_t* caption;
};

// The three commands, in the order the console lists them.
const std::vector<console_command_t>& remote_console_commands();

} // namespace gui

namespace net {

// How the trace decoder shows a command's payload (named by its field labels).
enum class diagnostic_layout_e {
    default_e,          // one unlabelled 8-bit field, then "C"
    a_c_e,              // A, C
    p_f_programming_e,  // P, F, " Programming: ", C
    p_c_sub_tables_e,   // P, C with sub-tables
    system_01_e,        // unlabelled 8, 32, 8 and 16-bit fields, C
    system_01_calls_e,  // a 24-bit field, A (16 bits), an 8-bit field, C (6 bits), B (2 bits)
};

// {command code, caption, payload layout}; a table ends with {0, null, default}. Captions are
// stored between the control characters 0x0E and 0x0F except the plain ones.
struct diagnostic_command_t {
    std::uint8_t code;
    const wchar_t* caption;
    diagnostic_layout_e layout;
};

// The first table (24 commands) and the second (48 commands), each with its end entry.
const diagnostic_command_t* diagnostic_commands_first();
const diagnostic_command_t* diagnostic_commands_second();
// Walks the table until the code or the end entry; returns that entry (never null).
const diagnostic_command_t& find_diagnostic_command(const diagnostic_command_t* table, std::uint8_t code);
// The number of commands of a table (without the end entry).
std::size_t diagnostic_command_count(const diagnostic_command_t* table);

} // namespace net

namespace thrd {
// The background command list created before start-up (the protocol service's work runs on
// it); its worker waits for commands until process exit.
command_list_t& startup_command_list();
} // namespace thrd

namespace gui {

// What the static registrars filled, for the start-up trace and the tests.
struct registration_summary_t {
    std::size_t plant_types = 0;
    std::size_t device_types = 0;
    std::size_t options = 0;
    std::vector<std::wstring> plant_type_titles;  // in registration order
};
registration_summary_t summarize_registrations();

} // namespace gui
