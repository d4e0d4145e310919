// Row builders of the call-server database that are not written yet: each adds nothing, so
// the script holds the frame and the rows of the builders that exist. A builder's definition
// moves out of here into its own file when it is written.
#include "callserver/server_database.hpp"

namespace net {

using plant::details::aux_node_t;
using plant::details::gwvoip_row_t;
using plant::details::l3addr_to_sipaccount_row_t;
using plant::details::plant_node_t;
using plant::details::portieri_row_t;
using plant::details::queue_row_t;
using plant::details::r_tronconi_sipaccount_row_t;
using plant::details::targhe_row_t;
using plant::details::tronconi_row_t;
using plant::details::utenti_row_t;

// ---- rows ----------------------------------------------------------------------------------

void server_database_t::add_marlo_user_rows(const data_t&, vertex_t) {}
void server_database_t::add_marlo_user(const plant::node_user_marlo_t&, vertex_t, const std::wstring&) {}
void server_database_t::add_sip_node_rows(const data_t&, vertex_t) {}
void server_database_t::add_panel_and_camera_rows(const data_t&, vertex_t, rows_t<targhe_row_t>&) {}
void server_database_t::add_queue_rows(const data_t&, vertex_t, rows_t<queue_row_t>&) {}
void server_database_t::add_relay_contact(const data_t&, vertex_t) {}
void server_database_t::add_input_contact(const data_t&, vertex_t) {}
void server_database_t::add_aux_command_rows(const data_t&, vertex_t) {}
void server_database_t::add_ossel_trunk(const data_t&, vertex_t, rows_t<tronconi_row_t>&) {}
void server_database_t::add_ossel_trunk_accounts(const data_t&, vertex_t, rows_t<r_tronconi_sipaccount_row_t>&,
                                                 ossel_account_e)
{
}
void server_database_t::add_call_server_rows(const data_t&, vertex_t) {}
void server_database_t::add_user_ip_receiver(const data_t&, vertex_t, std::int32_t) {}
void server_database_t::add_user_ip_device(const data_t&, vertex_t, std::int32_t) {}
void server_database_t::add_user_generic(const data_t&, vertex_t, std::int32_t) {}
void server_database_t::add_user_voskel_slave(const data_t&, vertex_t, std::int32_t) {}
void server_database_t::add_user_voskel_wifi_master(const data_t&, vertex_t, std::int32_t) {}
void server_database_t::add_user_kestro_master(const data_t&, vertex_t, std::int32_t) {}
void server_database_t::add_user_kestro_slave(const data_t&, vertex_t, std::int32_t) {}
void server_database_t::add_gateway_account(const data_t&, const gwvoip_row_t&, vertex_t, std::int32_t) {}
bool server_database_t::add_l3addr_pair(const data_t&, rows_t<l3addr_to_sipaccount_row_t>&)
{
    return false;
}
void server_database_t::add_master_panel_server(const plant::plant_t&) {}
void server_database_t::add_kestro_master_servers(const plant::plant_t&, bool) {}
void server_database_t::add_voskel_master_servers(const plant::plant_t&, bool) {}
std::vector<server_database_t::vertex_t> server_database_t::list_kestro_masters(const plant::plant_t&)
{
    return {};
}
std::vector<server_database_t::vertex_t> server_database_t::list_voskel_wifi_masters(const plant::plant_t&)
{
    return {};
}
server_database_t::vertex_t server_database_t::find_ip_panel(vertex_t) const
{
    return nullptr;
}
std::optional<std::int32_t> server_database_t::find_gateway_id(vertex_t, std::uint32_t)
{
    return std::nullopt;
}
void server_database_t::add_plant_tree(vertex_t, rows_t<plant_node_t>&) {}
void server_database_t::add_aux_tree(vertex_t, rows_t<aux_node_t>&) {}

} // namespace net
