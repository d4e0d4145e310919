#pragma once
// What the programming of the modular panels and their modules shares: the value builders
// the common ones lack, the programming steps of the panel aspects (Tarn parameter commands
// or pool values), the walk over a panel's aspect chain, the dispatch to the plug-in modules.
//
// Tarn steps send one command FF, value (high byte first), 7F, code each, through
// make_packet_out(180):
//   78  LED: (intensity << 1) | colour
//   79  I/O use: (active_high << 4 | door_high) << 8 | (active_low << 4 | door_low)
//   9   ring time << 8 | call time (the inherited settings 7 and 8 first)
//   the call-key table in runs (sub-address 7E)
// Pool steps append:
//   76 notify (8)   52 ~tunes (8)   48 alarm time (16)   35 dusk input {number (32), flag}
//   16400 and 16 {cell, position} per button cell, then 89 per key (not 16 on "plate-kelvane")
//   72 {0, address (32), 0 (24)}: the address of the node whose pad 59 the node hangs on,
//      else its own
//   and the shared steps of the other aspects (80, 81, 7/8, 24/57/9).
#include <cstdint>
#include <string>
#include <type_traits>

#include "aspects/aspect_alarm_osd.hpp"
#include "aspects/aspect_lift_notify.hpp"
#include "aspects/aspect_links.hpp"
#include "aspects/aspect_tones.hpp"
#include "core/nodes.hpp"
#include "devtypes/aspect_chain.hpp"
#include "devtypes/prog_value.hpp"

namespace net {
class programming_helper_t;
class tarn_programming_data_t;
} // namespace net

namespace net {

// Five bytes: the number low byte first, then the byte.
prog_value_t make_prog_value_pair(std::uint16_t id, std::uint32_t number, std::uint8_t byte);
// Three bytes: the low byte of (a | b << 1 | (c ? 16 : 0) | d << 5 | (e & 0xFF) << 6), then
// the low bytes of x and y. The parts are combined as given, unmasked.
prog_value_t make_prog_value_flag_bytes(std::uint16_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                        std::uint32_t d, std::uint32_t x, std::uint32_t y, std::uint32_t e);

} // namespace net

namespace plant {

inline constexpr std::uint8_t tarn_led_code = 78;
inline constexpr std::uint8_t tarn_io_use_code = 79;

// ---- Tarn steps -------------------------------------------------------------------------------

void program_tarn_led_color(net::programming_helper_t& helper, const aspect_led_color_t& aspect);
// The door-status part is split at 3 on "plate-modra-a", "plate-modra-av" and
// "plate-modra-lite" when it is at most 4, at 4 everywhere else; the panel-active part at 4.
std::uint16_t tarn_io_use_value(const std::wstring& type_key, std::int32_t door_status, std::int32_t plate_active);
void program_tarn_io_use(net::programming_helper_t& helper, const node_physical_t& panel,
                         const io_use_fields_t& aspect);
void program_tarn_ring_call_times(net::programming_helper_t& helper, vertex_handle_t panel,
                                  const aspect_ring_call_times_t& aspect);
// The call-key table of the panel's keypads (Pavro panels without padding).
void program_tarn_calls(net::programming_helper_t& helper, const node_physical_t& panel, vertex_handle_t vertex);

// ---- pool steps -------------------------------------------------------------------------------

void program_pool_notify(const aspect_dooropen_notify_t& aspect, net::prog_pool_t& pool);
void program_pool_alarm(const aspect_door_open_alarm_t& aspect, net::prog_pool_t& pool);
void program_pool_dusk(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool);
void program_pool_calls(net::programming_helper_t& helper, const node_physical_t& panel, vertex_handle_t vertex,
                        net::prog_pool_t& pool);
// The address value 72 carries for the node at the vertex.
std::uint32_t linked_plate_address(const plant_t& plant, const node_physical_t& node, vertex_handle_t vertex);
void program_pool_linked_plate(net::programming_helper_t& helper, const node_physical_t& node,
                               vertex_handle_t vertex, net::prog_pool_t& pool);

// The Tarn step of one aspect (most aspects have none).
template <class Aspect>
void program_aspect_tarn(Aspect& aspect, node_physical_t& node, net::programming_helper_t& helper,
                         vertex_handle_t vertex)
{
    if constexpr (std::is_same_v<Aspect, aspect_led_color_t>)
        program_tarn_led_color(helper, aspect);
    else if constexpr (std::is_base_of_v<io_use_fields_t, Aspect>)
        program_tarn_io_use(helper, node, aspect);
    else if constexpr (std::is_same_v<Aspect, aspect_ring_call_times_t>)
        program_tarn_ring_call_times(helper, vertex, aspect);
    else if constexpr (std::is_same_v<Aspect, aspect_calls_t>)
        program_tarn_calls(helper, node, vertex);
}

// The pool step of one aspect: the modular aspects' own, else the aspect's shared step.
template <class Aspect>
void program_aspect_pool(Aspect& aspect, node_physical_t& node, net::programming_helper_t& helper,
                         vertex_handle_t vertex, net::prog_pool_t& pool)
{
    if constexpr (std::is_same_v<Aspect, aspect_dooropen_notify_t>)
        program_pool_notify(aspect, pool);
    else if constexpr (std::is_same_v<Aspect, aspect_plate_modular_zefra_tones_t>)
        program_tunes(aspect.tunes_, pool);
    else if constexpr (std::is_same_v<Aspect, aspect_door_open_alarm_t>)
        program_pool_alarm(aspect, pool);
    else if constexpr (std::is_same_v<Aspect, aspect_dusk_signaled_by_t>)
        program_pool_dusk(helper, vertex, pool);
    else if constexpr (std::is_same_v<Aspect, aspect_calls_t>)
        program_pool_calls(helper, node, vertex, pool);
    else if constexpr (std::is_same_v<Aspect, aspect_linked_plate_t>)
        program_pool_linked_plate(helper, node, vertex, pool);
    else
        aspect.program(helper, vertex, pool);
}

namespace details {

template <class Level>
void program_levels_tarn(Level& level, node_physical_t& node, net::programming_helper_t& helper,
                         vertex_handle_t vertex)
{
    if constexpr (requires { typename Level::aspect_t; }) {
        program_aspect_tarn(static_cast<typename Level::aspect_t&>(level), node, helper, vertex);
        program_levels_tarn(static_cast<typename Level::inner_t&>(level), node, helper, vertex);
    }
}

template <class Level>
void program_levels_pool(Level& level, node_physical_t& node, net::programming_helper_t& helper,
                         vertex_handle_t vertex, net::prog_pool_t& pool)
{
    if constexpr (requires { typename Level::aspect_t; }) {
        program_aspect_pool(static_cast<typename Level::aspect_t&>(level), node, helper, vertex, pool);
        program_levels_pool(static_cast<typename Level::inner_t&>(level), node, helper, vertex, pool);
    }
}

} // namespace details

// The Tarn steps of the panel's aspects, the outermost aspect first.
template <class Panel, class Chain>
void program_aspects(node_clonable_t<Panel, Chain>& panel, net::programming_helper_t& helper,
                     vertex_handle_t vertex)
{
    details::program_levels_tarn(static_cast<Chain&>(panel), panel, helper, vertex);
}

// The pool steps of the panel's aspects, the outermost aspect first.
template <class Panel, class Chain>
void program_aspects(node_clonable_t<Panel, Chain>& panel, net::programming_helper_t& helper,
                     vertex_handle_t vertex, net::prog_pool_t& pool)
{
    details::program_levels_pool(static_cast<Chain&>(panel), panel, helper, vertex, pool);
}

// ---- modules ----------------------------------------------------------------------------------

// Every modular item on the panel's pads 63, 64 and 65 adds its words to the panel's job
// (with its own vertex); other nodes there are passed over.
void program_modular_items(net::programming_helper_t& helper, vertex_handle_t panel,
                           net::tarn_programming_data_t& job);
// The same walk, each item appending its values to the pool (with its own vertex).
void program_modular_items_pool(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool);
// Every display module on the panel's pads 63 appends its values (with the panel's vertex);
// another node there is passed over.
void program_display_modules(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool);

} // namespace plant
