#pragma once
// The factory default of a physical device: the default session sequence of the physical
// nodes (node_services().session_sequence), run in a programming session to one device.
//
// Each command is one packet of 6 bytes: the 16-bit command and a 32-bit argument (0), both
// low byte first, followed by a pause of 180 ms. Commands 13 and 19 go first; the device's
// reply (not examined) must come within 10240 ms, else "No reply" (timeout_exception_t) and
// nothing more is sent; then command 15.
#include <cstdint>
#include <string>

namespace plant {
class node_physical_t;
} // namespace plant

namespace net {

class programming_helper_t;

namespace factory_default {
inline constexpr std::uint16_t prepare_command = 13;
inline constexpr std::uint16_t reset_command = 19;
inline constexpr std::uint16_t finish_command = 15;
inline constexpr std::uint32_t pause_ms = 180;
inline constexpr std::uint32_t reply_wait_ms = 10240;
} // namespace factory_default

// The sequence above; true once it completed.
bool run_factory_default_sequence(plant::node_physical_t& node, programming_helper_t& helper);

// Runs the node's session sequence through the helper and answers the text the service
// reports: "Default done." (translated), or "No reply" with the link's pending error detail
// for a device that did not answer.
// Other failures leave it.
std::wstring factory_default_device(plant::node_physical_t& node, programming_helper_t& helper);

// Installs run_factory_default_sequence as the physical nodes' session sequence.
void install_factory_default();

} // namespace net
