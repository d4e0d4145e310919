#include "modular/program_values.hpp"

#include <algorithm>
#include <vector>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "link/packet.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panel_catalogue/tarn_call_keys.hpp"
#include "panel_catalogue/tarn_programming.hpp"
#include "programming/tarn_transfer.hpp"

namespace net {

prog_value_t make_prog_value_pair(std::uint16_t id, std::uint32_t number, std::uint8_t byte)
{
    packet_ostream_t stream;
    stream << le32_t(number) << u8_t(byte);
    return make_prog_value_stream(id, stream);
}

prog_value_t make_prog_value_flag_bytes(std::uint16_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                        std::uint32_t d, std::uint32_t x, std::uint32_t y, std::uint32_t e)
{
    const std::uint32_t flags = a | (b << 1) | (c != 0 ? 16u : 0u) | (d << 5) | ((e & 0xFFu) << 6);
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(x),
                                  static_cast<std::uint8_t>(y)};
    return prog_value_t(id, bytes, sizeof bytes);
}

} // namespace net

namespace plant {

namespace {

std::uint16_t split_value(std::int32_t value, std::int32_t at, std::int32_t& high)
{
    high = std::max(value - at, 0);
    return static_cast<std::uint16_t>(std::min(value, at));
}

} // namespace

// ---- Tarn steps -------------------------------------------------------------------------------

void program_tarn_led_color(net::programming_helper_t& helper, const aspect_led_color_t& aspect)
{
    send_tarn_command(helper, {tarn_led_code, static_cast<std::uint16_t>((aspect.intensity_ << 1 | aspect.color_) & 0xFF)});
}

std::uint16_t tarn_io_use_value(const std::wstring& type_key, std::int32_t door_status, std::int32_t plate_active)
{
    std::int32_t active_high = 0;
    std::int32_t door_high = 0;
    const std::uint32_t active_low = split_value(plate_active, 4, active_high);
    const std::int32_t door_split = doc::type_has(type_key, doc::capability_e::door_split_at_three) && door_status <= 4 ? 3 : 4;
    const std::uint32_t door_low = split_value(door_status, door_split, door_high);
    const std::uint32_t high = static_cast<std::uint32_t>(active_high << 4 | door_high) & 0xFF;
    const std::uint32_t low = (active_low << 4 | door_low) & 0xFF;
    return static_cast<std::uint16_t>(high << 8 | low);
}

void program_tarn_io_use(net::programming_helper_t& helper, const node_physical_t& panel,
                         const io_use_fields_t& aspect)
{
    send_tarn_command(helper, {tarn_io_use_code,
                               tarn_io_use_value(panel.get_type_name(), aspect.door_status_, aspect.plate_active_)});
}

void program_tarn_ring_call_times(net::programming_helper_t& helper, vertex_handle_t panel,
                                  const aspect_ring_call_times_t& aspect)
{
    send_tarn_command(helper, make_tarn_ring_call_command(helper.get_plant(), &helper.get_document(), panel,
                                                          aspect.ring_time_, aspect.call_time_));
}

void program_tarn_calls(net::programming_helper_t& helper, const node_physical_t& panel, vertex_handle_t vertex)
{
    std::vector<std::uint32_t> entries;
    collect_button_cell_addresses(helper.get_plant(), vertex, entries);
    program_tarn_call_keys(helper, panel.get_type_name(), std::move(entries));
}

// ---- pool steps -------------------------------------------------------------------------------

void program_pool_notify(const aspect_dooropen_notify_t& aspect, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u8(plim_notify_id, static_cast<std::uint8_t>(aspect.notify_)));
}

void program_pool_alarm(const aspect_door_open_alarm_t& aspect, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u16(plim_alarm_time_id, static_cast<std::uint16_t>(aspect.alarm_time_)));
}

void program_pool_dusk(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool)
{
    const auto [number, flag] = get_linked_input_number(helper.get_plant(), panel);
    pool.push_back(net::make_prog_value_pair(plim_dusk_input_id, number, flag));
}

void program_pool_calls(net::programming_helper_t& helper, const node_physical_t& panel, vertex_handle_t vertex,
                        net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    if (panel.get_type_name() != L"plate-kelvane")
        write_linked_io_values(pool, plant, vertex);
    write_key_table_values(pool, plant, vertex);
}

std::uint32_t linked_plate_address(const plant_t& plant, const node_physical_t& node, vertex_handle_t vertex)
{
    if (const node_addressable_t* linked = find_linked_addressable(plant, vertex))
        return linked->get_bus_address(plant, find_parent_node(plant, vertex, make_mask({plate_jw16e_e})));
    return node.get_bus_address(plant, vertex);
}

void program_pool_linked_plate(net::programming_helper_t& helper, const node_physical_t& node,
                               vertex_handle_t vertex, net::prog_pool_t& pool)
{
    net::packet_ostream_t stream;
    stream << net::u8_t(0) << net::le32_t(linked_plate_address(helper.get_plant(), node, vertex))
           << net::le24_t(0);
    pool.push_back(net::make_prog_value_stream(72, stream));
}

// ---- modules ----------------------------------------------------------------------------------

namespace {

template <class Step>
void for_each_item(const plant_t& plant, vertex_handle_t panel, const category_mask_t& mask, Step step)
{
    for (vertex_handle_t item : get_child_nodes(plant, panel, mask))
        if (auto* node = dynamic_cast<node_modular_item_t*>(&plant.data(item)))
            step(*node, item);
}

} // namespace

void program_modular_items(net::programming_helper_t& helper, vertex_handle_t panel,
                           net::tarn_programming_data_t& job)
{
    for_each_item(helper.get_plant(), panel, make_mask({module_dy_e, module_kb_e, module_rf_e}),
                  [&](node_modular_item_t& item, vertex_handle_t v) { item.program_tarn_job(helper, v, job); });
}

void program_modular_items_pool(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool)
{
    for_each_item(helper.get_plant(), panel, make_mask({module_dy_e, module_kb_e, module_rf_e}),
                  [&](node_modular_item_t& item, vertex_handle_t v) { item.program_pool(helper, v, pool); });
}

void program_display_modules(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool)
{
    for_each_item(helper.get_plant(), panel, make_mask({module_dy_e}), [&](node_modular_item_t& item, vertex_handle_t) {
        if (dynamic_cast<node_modular_display_t*>(&item))
            item.program_pool(helper, panel, pool);
    });
}

} // namespace plant
