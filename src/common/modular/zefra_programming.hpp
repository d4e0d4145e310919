#pragma once
// The programming of the modular Zefra panels ("plate-modzefra-a", "plate-modzefra-av"): one
// programming pool sent in packets of at most 32 bytes. Items in order:
//
//   74      the panel's language (low byte), once per display or push-button module on it
//   69 [16449, 65 ...]  the code prefixes its keyboard module's users take (not with code
//           size 8; the table only while the panel's shortcode_size_ is 0)
//   2       the name (at most 23 bytes of UTF-8, NUL)
//   6       door-open time (16)
//   49      (OSD value << 1 | alarm type) & 0xFF; the OSD value is osd_enabled_ on the
//           special-code models where no Ossel block can take the display over, else 0
//   16430, 46 ...  the name's on-screen-display image (whenever osd_enabled_ is not 0)
//   the aspects' pool steps: 76, 52, 80, 81, 48, (7, 8), 16400 and 16 ..., 89 ..., 35,
//           the numbered pads' call values
//   the plug-in modules' values (a display module may send the pool itself on the way)
//   16420 and one 36 per short-code entry (with a display, keyboard or RFID module)
//   the access entries below the panel and the card settings
//
// The run ends with a warning (after everything was sent) when the on-screen-display text
// could not be made or the short codes clash; the clash is also a line of the log.
#include <string>

#include "core/nodes.hpp"
#include "devtypes/prog_value.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_modular_zefra_t;

// The largest packet of the panel's pool.
inline constexpr std::uint32_t zefra_pool_packet_bytes = 32;

// The byte of value 49 for the panel in that document.
std::uint8_t zefra_flags_value(const node_modular_zefra_t& panel, const doc::document_t& document);

// Appends every value of the panel except the final send; answers the warning lines the run
// must end with (empty: none).
std::wstring write_modular_zefra_values(node_modular_zefra_t& panel, net::programming_helper_t& helper,
                                        vertex_handle_t vertex, net::prog_pool_t& pool);

// The panel's programming: the pool built and sent; then the warning, thrown as
// net::programming_warning_t, when there is one. True otherwise.
bool program_modular_zefra_panel(node_modular_zefra_t& panel, net::programming_helper_t& helper,
                                 vertex_handle_t vertex);

} // namespace plant
