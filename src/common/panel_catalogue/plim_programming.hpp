#pragma once
// The programming values of the Plim-family panels (Plim, Vrel and the IP panels' bus
// values): the common values of slot 37, the call values of slot 39 (Plim and Vrel forms),
// the panel's user entries, the on-screen-display name image, and the short-code suffix
// entry of the duplicate check. The panel classes call them from their slots 37 and 39.
//
// Items of the pool (id, bytes; numbers low byte first):
//   2 name (at most 23 bytes of UTF-8, NUL)   6 door-open time (16)   35 dusk input (32, flag)
//   7 inherited ring time + 1 (16)   8 inherited call time (16)   48 alarm delay (16)
//   52 ~tunes_enabled_ (8)   16430 OSD window {start, end} (32 each) and memory writes (46)
//   call values   49 flags: bit 0 alarm_type_, bit 1 OSD, bit 2 call list (stand-by on Kelvane)
//   76 notify_ (8)
#include <cstdint>
#include <string>
#include <vector>

#include "core/nodes.hpp"
#include "core/root_node.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"
#include "panel_catalogue/prefix_values.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_plate_plim_t;
class node_plate_vrel_t;

inline constexpr std::uint16_t plim_name_id = 2;
inline constexpr std::uint16_t plim_door_open_time_id = 6;
inline constexpr std::uint16_t plim_porter_id = 15;
inline constexpr std::uint16_t plim_button_cell_id = 16;
inline constexpr std::uint16_t plim_access_user_id = 28;
inline constexpr std::uint16_t plim_dusk_input_id = 35;
inline constexpr std::uint16_t plim_call_list_id = 36;
inline constexpr std::uint16_t plim_text_language_id = 42;
inline constexpr std::uint16_t plim_audio_language_id = 43;
inline constexpr std::uint16_t plim_alarm_time_id = 48;
inline constexpr std::uint16_t plim_flags_id = 49;
inline constexpr std::uint16_t plim_clock_id = 51;
inline constexpr std::uint16_t plim_tones_id = 52;
inline constexpr std::uint16_t plim_tradesman_id = 66;
inline constexpr std::uint16_t plim_buttons_data_id = 67;
inline constexpr std::uint16_t plim_notify_id = 76;
inline constexpr std::uint16_t plim_osd_window_id = 0x4000 | 46;  // 16430
inline constexpr std::uint16_t clear_list(std::uint16_t id) { return static_cast<std::uint16_t>(0x4000 | id); }

// The largest packet of a Plim or Vrel panel's pool.
inline constexpr std::uint32_t plim_pool_packet_bytes = 32;

// Slot 37: the common values, in order: 2, 6, 35, (7), (8), 48, 52, the OSD name image
// when `osd` is set, the call values (slot 39), 49, 76. The stand-by flag (bit 2 of 49 on
// "plate-kelvane") is the panel's own input/output-use setting, 0 for a panel without one.
void add_common_values(node_plate_plim_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                       net::prog_pool_t& pool, std::uint32_t osd);
// Slot 39 of the Plim panel (also the IP, Kelvane and modular IP panels); answers the
// call-list flag.
bool add_plim_call_values(node_plate_plim_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                          net::prog_pool_t& pool);
// Slot 39 of the Vrel panel; answers the call-list flag.
bool add_vrel_call_values(node_plate_vrel_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                          net::prog_pool_t& pool);

// The panel's user entries in `mode` as 16420 and one 36 each (see the .cpp for the order);
// true when some entry's code holds a decimal digit.
bool program_user_entries(const node_plate_plim_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                          int mode, net::prog_pool_t& pool);

// The end of the memory window that holds a panel's on-screen-display name image.
std::uint32_t osd_window_end(const std::wstring& type_key);
// The on-screen-display name image of a panel of that type (Plim family and modular Zefra
// panels alike): 16430 {end - 8192, end}, then the image of `name` that
// catalogue_services().make_osd_text_image compiles, as memory writes from end - 8192.
// Without the compiler nothing at all is appended and the answer is false.
bool write_osd_image(const std::wstring& type_key, const std::wstring& name, net::prog_pool_t& pool);
// write_osd_image for the panel; nothing for a Tarn-kind device type.
void add_osd_name_image(const node_plate_plim_t& panel, net::prog_pool_t& pool);
// Whether the panel's programming with that OSD value leaves its on-screen-display text out
// (the value asks for it, the type has one and no image compiler is installed). Such a run
// ends, after its pool was sent, with the warning osd_text_left_out_warning().
bool osd_text_left_out(const node_plate_t& panel, std::uint32_t osd);
// "The on-screen display text was not programmed." (translated).
std::wstring osd_text_left_out_warning();

// The linked-I/O list: the list header (id | 0x4000), then per button cell of the panel's
// keypads (collect_button_cell_addresses, empty cells too) the value `id` {cell address,
// position} (4 + 2 bytes, low byte first).
void write_linked_io_values(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t panel,
                            std::uint16_t id = plim_button_cell_id);
// The key table: one key value per key pad of the panel's keypads (write_key_list_values),
// labelled against the given prefixes or, without them, the prefixes the panel's user
// entries use (panel_used_prefixes). No list header.
void write_key_table_values(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t panel,
                            const text_pair_list_t& prefixes, std::uint16_t id = key_list_id);
void write_key_table_values(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t panel,
                            std::uint16_t id = key_list_id);
// The prefixes the panel's user entries (mode 1) use; none without a root.
text_pair_list_t panel_used_prefixes(const plant_t& plant, vertex_handle_t panel, const node_root_t* root);

// The bus address of the node linked at the panel's pad of that category; 0 when none.
std::uint32_t linked_address(const plant_t& plant, vertex_handle_t panel, category_t category);

// The tradesman window of a Vrel panel: the week values of the first node at its
// category-55 pad when that is a tradesman, else one item 66 closed on every day.
void program_tradesman_window(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t panel);

// The code prefixes of the root that the panel's user entries (mode 1) use; empty
// without a root.
text_pair_list_t panel_used_prefixes(const plant_t& plant, vertex_handle_t panel, const node_root_t* root);

// Gives the keypads' prefix choice the prefixes their panel's user entries use.
void install_plim_programming();

} // namespace plant
