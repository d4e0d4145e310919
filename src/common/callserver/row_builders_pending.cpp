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

// ---- accounts and permissions --------------------------------------------------------------

void server_database_t::add_porter_plate_relations() {}
void server_database_t::add_network_masks(plant::category_t) {}
std::int32_t server_database_t::find_or_add_netmask(std::uint32_t, std::uint32_t)
{
    return 0;
}
void server_database_t::inherit_permissions(vertex_t, std::uint32_t&, std::vector<vertex_t>, permission_bits_t) {}
void server_database_t::mark_visibility(vertex_t, std::vector<vertex_t>&, bool) {}
void server_database_t::prune_permission_groups() {}
void server_database_t::build_permission_groups() {}
std::int32_t server_database_t::find_permission_group(vertex_t) const
{
    return 0;
}
void server_database_t::resolve_permission_groups(rows_t<utenti_row_t>&) const {}
void server_database_t::resolve_permission_groups(rows_t<portieri_row_t>&) const {}
std::int32_t server_database_t::add_actuator_group(vertex_t)
{
    return 0;
}

} // namespace net
