#pragma once
// Setting a device's real-time clock to the computer's local time: after the user's
// confirmation the time travels as one programming value (id 50, 7 bytes) in a pool sent by
// the pool dialog (prog_pool_dialog.hpp).
#include "core/plant.hpp"
#include "devtypes/prog_value.hpp"

#include <ctime>
#include <functional>
#include <string>

namespace doc {
class document_t;
} // namespace doc

namespace net {

// The id of the clock value.
inline constexpr std::uint16_t clock_value_id = 50;

// The local time of the computer, broken down, to the second. Tests install their own.
using local_time_source_t = std::function<std::tm()>;
// Installs the source (empty: the computer's clock again) and returns the one installed
// before (empty when it was the computer's clock).
local_time_source_t set_local_time_source(local_time_source_t source);
// The local time from the installed source.
std::tm read_local_time();

// The value of the time: bytes seconds, minutes, hours, day of the month, month (0 for
// January), years since 1900, day of the week (0 for Sunday), each the field's low byte.
prog_value_t make_clock_value(const std::tm& time);
// The time as the question shows it: "2025-Jan-31 14:05:09".
std::wstring clock_time_text(const std::tm& time);

// Asks "This command will set the real time clock on the device." with the current local
// time (Yes and No, No the default). After Yes the time is read again and sent to the
// vertex's device with send_prog_pool under the title "Setting real time clock..."; the
// pool dialog reports the outcome. After No nothing is sent.
void set_device_clock(doc::document_t& document, plant::vertex_handle_t vertex);

} // namespace net
