#pragma once
// What a device dialog shows when it cannot reach the plant: the fixed text "Cannot connect
// to plant", then the device the dialog was for and the cause, so that an installer reads
// which device was asked, through which link, and what went wrong:
//
//   Cannot connect to plant - Block Tarn B00001: no device on /dev/ttyUSB0 identified itself within 4096 ms
//   Cannot connect to plant - Block Tarn B00001: Cannot open COM port. /dev/ttyUSB0: No such file or directory
//   Cannot connect to plant: no link reaches the plant (no serial port or gateway for it)
//
// The failure the link's reader met meanwhile (error_detail.hpp) follows in parentheses.
#include <exception>
#include <string>

namespace plant {
class vertex_data_t;
} // namespace plant

namespace net {

class protocol_t;

// The device as the failure texts name it: its name, then a blank and its identifier when it
// has one; empty for none.
std::wstring device_label(const plant::vertex_data_t* node);

// "Cannot connect to plant", then " - " device ": " cause (": " cause without a device),
// then the pending error detail of the link (which is taken).
std::wstring cannot_connect_text(const std::wstring& device, const std::wstring& cause);

// The causes.
// The document gave no link at all.
std::wstring no_link_cause();
// The link could not be opened: the exception's text (it names the port and the system's reason).
std::wstring open_failure_cause(const std::exception& error);
// The link is open but no device announced itself on it in time; names the link (null: "the link").
std::wstring silent_link_cause(protocol_t* connection, int timeout_ms);

} // namespace net
