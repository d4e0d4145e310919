#pragma once
// The programming of the display module ("plate-mod-dy").
//
// Tarn form (a modular Tarn or Pavro panel's job): each non-empty message line goes at once
// as a job of its own, (76, lines << 8 | index) then the line's text words (77); then on the
// panel's job (85, flags), (86, plain list limit << 8 | division steps), the user entries'
// name words with (73, 0) after them when there is any, and the translation words.
// flags: colour | intensity << 1 | standby << 4 | dimmer << 5 | alphanumeric search << 6.
//
// Pool form: per non-empty line 75 {lines, index, UTF-8 text, 0}, the pool sent at once
// (packets of at most 48 bytes) unless the vertex is an IP panel; then the translation
// values, 79 {flags, division steps, plain list limit} and 77 {6, the 79 in item form}.
#include <cstdint>
#include <vector>

#include "core/plant.hpp"
#include "programming/tarn_transfer.hpp"

namespace net {
class programming_helper_t;
class prog_pool_t;
} // namespace net

namespace plant {

class node_modular_display_t;

inline constexpr std::uint32_t display_line_packet_bytes = 48;

// The jobs of the non-empty message lines, in line order.
std::vector<net::tarn_programming_data_t> make_display_line_jobs(const node_modular_display_t& module);
// `vertex`: the module's own.
void program_display_tarn_job(node_modular_display_t& module, net::programming_helper_t& helper,
                              vertex_handle_t vertex, net::tarn_programming_data_t& job);
// `vertex`: the panel whose display pad holds the module, or the module's own.
void program_display_pool(node_modular_display_t& module, net::programming_helper_t& helper, vertex_handle_t vertex,
                          net::prog_pool_t& pool);

// Installs program_display_modules as the catalogue's display-module contributor (Plim and IP
// panels) and the per-module step of the GSM panel.
void install_display_module_programming();

} // namespace plant
