#pragma once
// What the system sends to, and reads from, the Plim-bus I/O modules, and what it tells the
// Ossel gateways about published inputs and relays:
// - the publication values of a plant (gateways, call servers and IP panels send them with
//   their own pools);
// - the programs of the TSN08 relay module (with its jw16e modules) and of the Gresk3 I/O
//   module, and the Gresk3 module's read-back.
#include <cstdint>
#include <string>

#include "core/plant.hpp"

namespace net {
class prog_pool_t;
class programming_helper_t;

// Programming value ids of the I/O modules and of the gateways' I/O tables.
inline constexpr std::uint16_t io_name_id = 2;
inline constexpr std::uint16_t io_input_write_id = 9;        // an input number (4 bytes)
inline constexpr std::uint16_t io_relay_select_id = 24;      // a relay index on the module (1 byte)
inline constexpr std::uint16_t io_output_write_id = 57;      // a published relay's number, else 0
inline constexpr std::uint16_t io_published_node_id = 58;    // owner address, number, flags, name
inline constexpr std::uint16_t io_published_device_id = 59;  // bus address, name
inline constexpr std::uint16_t io_keyboard_bind_id = 72;     // index, bus address, identifier (3)
inline constexpr std::uint16_t io_clear_relay_info_id = 0x403A;
inline constexpr std::uint16_t io_clear_device_info_id = 0x403B;

// The longest pool packet of each module.
inline constexpr std::uint32_t tsn08_packet_bytes = 32;
inline constexpr std::uint32_t gresk3_packet_bytes = 48;

// 0x403A, 0x403B, then in plant order: value 59 for every "plimgresk3" and "module-ojw16e"
// module, and value 58 for every input and relay whose feedback mode (publish_) is nonzero
// and whose owner qualifies: the parent in the containment tree, or the parent's parent
// when the parent is no IP, modular IP, modular Zefra, Pavro or Kelvane panel; the owner
// must be linked to the root, addressable, and an I/O module, a CAN panel or an IP-type
// panel (so the Pavro panels stop the climb but get nothing). Flags: bit 0 for an input,
// bit 1 for any feedback mode other than 1. Names are cut to 31 UTF-8 bytes.
void add_io_module_packets(const plant::plant_t& plant, prog_pool_t& pool);

} // namespace net

namespace plant {

// The values of one jw16e module hung on a TSN08 module at index k: nothing without an
// identifier; else value 72, then per input position of its inputs node value 24 (the pad's
// number) and 9 (the input's programmed number), and when its outputs node has a relay at
// the same position, value 57 and the relay's event values (at most 10 entries).
void add_jw16e_program_values(const plant_t& plant, vertex_handle_t vertex, std::uint32_t index,
                              net::prog_pool_t& pool);

// The TSN08 module's program: name, its jw16e modules (index k counts every attached
// module), in packets of at most 32 bytes, then one empty packet. Document errors (too many
// events on a relay) end it before anything is sent.
bool program_tsn08_module(net::programming_helper_t& helper, vertex_handle_t vertex);

// The Gresk3 module's firmware version: the answer to 0x8003 within 3000 ms whose code is
// not 1, its length byte's bytes read one character each; empty otherwise.
std::wstring read_gresk3_version(net::programming_helper_t& helper);

// The Gresk3 module's program: version, name, then per relay of every output position value
// 24, 9 and 57 and its event values (25 entries when the version contains "2.00.000", else
// 10), in packets of at most 48 bytes, one empty packet, then the "gresk3-delay" pause.
bool program_gresk3_module(net::programming_helper_t& helper, vertex_handle_t vertex);

// The Gresk3 module's read-back: its description, then for relays 0 to 2 the selection (24),
// the time (0x801A), the start of the event list (0xC019) and its events (0x8019 until the
// end). False as soon as a request is refused or a selection or start is answered with
// content; "Wrong reply" for a reply to another request or a silent list read. Nothing read
// is stored.
bool read_gresk3_module(net::programming_helper_t& helper, vertex_handle_t vertex);

// Installs the builders and module programs in the hooks of the earlier layers.
void install_io_module_programming();

} // namespace plant
