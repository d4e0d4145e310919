#pragma once
// Toolkit window ids of the program's command ids.
//
// The GUI layer numbers a window's functions from 5000 (first_command_id..last_command_id)
// and the port creates every button with the fixed id 5000 and every check box with 5001.
// wxWidgets keeps 5000..5999 for its stock items: on GTK a menu item with a stock id gets
// the stock accelerator (wxID_OPEN Ctrl+O, wxID_SAVE Ctrl+S, wxID_COPY Ctrl+C, ...) and a
// button the stock label. So the port never hands those numbers to the toolkit: it shifts
// the command range by a fixed offset on the way out (menu items, tools, accelerators,
// buttons, check boxes) and back on the way in (command events). The shifted range lies
// above the stock range and away from the ids the toolkit generates itself (negative).
#include <wx/defs.h>

#include "gui/dispatch.hpp"

namespace gui::wx {

inline constexpr int toolkit_id_offset = 20000;
inline constexpr int first_toolkit_command_id = first_command_id + toolkit_id_offset;
inline constexpr int last_toolkit_command_id = last_command_id + toolkit_id_offset;

static_assert(first_toolkit_command_id > wxID_HIGHEST, "command ids must stay outside the stock range");
static_assert(last_toolkit_command_id < 32767, "command ids must fit the toolkit's id type on every platform");

// The toolkit id of a command id; ids outside the command range (0 for "none", wxID_ANY)
// are handed over unchanged.
constexpr int to_toolkit_id(int command_id)
{
    return command_id >= first_command_id && command_id <= last_command_id ? command_id + toolkit_id_offset
                                                                            : command_id;
}

// The command id a toolkit event carries; 0 (no command) for an id outside the shifted
// range, so a stock id never reaches a window's functions.
constexpr int from_toolkit_id(int toolkit_id)
{
    return toolkit_id >= first_toolkit_command_id && toolkit_id <= last_toolkit_command_id
               ? toolkit_id - toolkit_id_offset
               : 0;
}

} // namespace gui::wx
