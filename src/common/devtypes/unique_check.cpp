#include "devtypes/unique_check.hpp"

#include "core/graph_queries.hpp"

namespace doc {

unique_value_check_t unique_rfid_check(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return make_unique_value_check<plant::node_badge_user_t>(plant, vertex, nullptr,
                                                             &plant::node_badge_user_t::get_rfid);
}

unique_value_check_t unique_manual_code_check(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return make_unique_value_check<plant::node_badge_user_t>(plant, vertex, nullptr,
                                                             &plant::node_badge_user_t::get_manual_code);
}

unique_value_check_t unique_ircode_check(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return make_unique_value_check<plant::node_badge_user_t>(plant, vertex, nullptr,
                                                             &plant::node_badge_user_t::get_ircode);
}

unique_value_check_t unique_code_check(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return make_unique_value_check<plant::node_gsm_code_user_t>(plant, vertex, nullptr,
                                                                &plant::node_gsm_code_user_t::get_code);
}

unique_value_check_t unique_order_check(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                        plant::vertex_handle_t scope)
{
    return make_unique_value_check<plant::node_gsm_phone_user_t>(plant, vertex, scope,
                                                                 &plant::node_gsm_phone_user_t::get_order);
}

unique_value_check_t unique_call_code_check(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return make_unique_value_check<plant::node_user_marlo_t>(plant, vertex, nullptr,
                                                             &plant::node_user_marlo_t::get_short_call_code);
}

plant::vertex_handle_t gsm_user_scope(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return plant::find_parent_by_type(plant, vertex, {L"gsm_user"});
}

} // namespace doc
