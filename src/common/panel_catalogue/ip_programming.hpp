#pragma once
// The programming run of the IP, Kelvane and modular IP panels (node_plate_ip_t::program):
// the panel's address is checked, its features read (once per document), the panels that lack
// a needed feature refused, the configuration file set built into one archive, the panel's
// two pools sent, and the archive uploaded over SCP when the run talks to a real device and
// the option "sftp-send" is not set. Runs on the programming worker; every refusal and
// failure is thrown, so the panel stays marked for programming.
#include <cstdint>

#include "core/nodes.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_plate_ip_t;

// The most bytes of items in one packet of an IP panel's pools.
inline constexpr std::uint32_t ip_panel_packet_bytes = 1024;
// The first capacity of the packet the archive is compressed into.
inline constexpr std::uint32_t ip_archive_packet_capacity = 2048;

// Programming values of the IP panels' pools.
inline constexpr std::uint16_t ip_aux_broadcast_id = 63;   // one byte: aux_broadcast_
inline constexpr std::uint16_t ip_door_notify_id = 76;     // one byte: low byte of notify_
inline constexpr std::uint16_t ip_standard_open_id = 16418;  // no bytes
inline constexpr std::uint16_t ip_standard_begin_id = 16420; // no bytes

// The whole run for the panel at `vertex`; answers true.
bool program_ip_panel(node_plate_ip_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex);

} // namespace plant
