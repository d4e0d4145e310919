#pragma once
// The records of entrance panels and cameras ("targhe"), call servers ("server"), aux commands
// of relay events ("comandiaux") and of an Ossel gateway's trunk ("tronconi",
// "r_tronconi_sipaccount"), each filled from its node and the values the dispatch supplies.
#include <cstdint>
#include <string>

#include "callserver/server_database.hpp"
#include "core/nodes.hpp"

namespace plant {
class node_server_t;
class node_ossel_t;
} // namespace plant

namespace plant::details {

// Throws null_descr_exception_t when the name gives no UTF-8 byte within 50. The SIP account
// name only for an address in the "Plate IP" category.
targhe_row_t make_panel_row(const node_addressable_t& node, std::int32_t trunk_id, std::int32_t id, std::int32_t tipo);
// The automatic SIP user name of the node's address and its IP address as UTF-8.
server_row_t make_server_row(const node_physical_t& node, std::int32_t id, bool active);
// The description is the first 48 characters of the name.
comandiaux_row_t make_aux_command_row(const node_named_t& node, std::int32_t id, std::int32_t aux_number,
                                      std::int32_t netmask_id, std::int32_t group_id);
// numero = bits 16 to 23 of the address. Throws null_descr_exception_t for a gateway without a
// name.
tronconi_row_t make_trunk_row(const node_ossel_t& node, std::int32_t id);
// The relation of the gateway's trunk to its account "<prefix>" + group + "00000".
r_tronconi_sipaccount_row_t make_trunk_account_row(const node_ossel_t& node, const wchar_t* prefix);

// The unit part of a panel or user row; throws null_descr_exception_t for a name that gives
// no UTF-8 byte within 50.
void fill_unit_row(unit_row_t& row, const node_addressable_t& node, std::int32_t trunk_id, std::int32_t id);
// The first `count` characters of the text (a surrogate pair is one character).
std::wstring first_characters(const std::wstring& text, std::size_t count);

} // namespace plant::details

namespace net {

// "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=<ring>, pilka_fallback_timeout=<forw>;\n"
std::string make_timeout_update(const plant::node_server_t& server);

} // namespace net
