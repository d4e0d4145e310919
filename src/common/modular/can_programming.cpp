#include "modular/can_programming.hpp"

#include "modular/modular_panels.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "modular/access_codes.hpp"
#include "modular/program_values.hpp"

namespace plant {

namespace {

constexpr std::uint16_t access_list_header = 0x4000 | 36; // 16420
constexpr std::uint32_t can_packet_bytes = 48;

} // namespace

void make_modular_can_pool(node_modular_can_t& module, net::programming_helper_t& helper, vertex_handle_t vertex,
                           net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    pool.push_back(net::prog_value_t(access_list_header));
    program_aspects(module, helper, vertex, pool); // 72, 80, 24/57/9
    net::add_access_code_packets(plant, vertex, pool);
    add_mifare_settings(pool, plant, false);
}

bool program_modular_can(node_modular_can_t& module, net::programming_helper_t& helper, vertex_handle_t vertex)
{
    net::prog_pool_t pool;
    make_modular_can_pool(module, helper, vertex, pool);
    pool.send(helper, can_packet_bytes);
    return true;
}

} // namespace plant
