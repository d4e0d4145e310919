#include "callserver/row_records.hpp"

#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/sip_username.hpp"

namespace plant::details {

std::wstring first_characters(const std::wstring& text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < count; ++n)
        i += (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
    return text.substr(0, i);
}

void fill_unit_row(unit_row_t& row, const node_addressable_t& node, std::int32_t trunk_id, std::int32_t id)
{
    row.descrizione = node.get_name();
    if (to_utf8_truncated(row.descrizione, 50).empty())
        throw null_descr_exception_t();
    row.addr = static_cast<std::int32_t>(node.get_address());
    row.trunk_id = trunk_id;
    row.id = id;
}

targhe_row_t make_panel_row(const node_addressable_t& node, std::int32_t trunk_id, std::int32_t id, std::int32_t tipo)
{
    targhe_row_t row;
    fill_unit_row(row, node, trunk_id, id);
    row.tipo = tipo;
    if (addresses::get_address_category(node.get_address()) == 13)
        row.sip_username = node.format_address();
    return row;
}

server_row_t make_server_row(const node_physical_t& node, std::int32_t id, bool active)
{
    server_row_t row;
    row.id = id;
    row.descrizione = node.get_name();
    row.sip_username = net::make_sip_username(node.get_address());
    if (auto* ip = dynamic_cast<const aspect_ip_t*>(&node))
        row.ipaddress = ip->get_ip_address();
    row.active = active;
    return row;
}

comandiaux_row_t make_aux_command_row(const node_named_t& node, std::int32_t id, std::int32_t aux_number,
                                      std::int32_t netmask_id, std::int32_t group_id)
{
    return {id, first_characters(node.get_name(), 48), aux_number, netmask_id, group_id};
}

tronconi_row_t make_trunk_row(const node_ossel_t& node, std::int32_t id)
{
    if (to_utf8_truncated(node.get_name(), 50).empty())
        throw null_descr_exception_t();
    return {static_cast<std::int32_t>((node.get_address() >> 16) & 0xFF), node.get_name(), id};
}

r_tronconi_sipaccount_row_t make_trunk_account_row(const node_ossel_t& node, const wchar_t* prefix)
{
    const std::uint32_t hi = (node.get_address() >> 16) & 0xFF;
    return {static_cast<std::int32_t>(hi),
            prefix + format_number(net::sip_username_group(hi), 10, 3) + L"00000"};
}

} // namespace plant::details

namespace net {

std::string make_timeout_update(const plant::node_server_t& server)
{
    return "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=" +
           std::to_string(static_cast<std::uint32_t>(server.ring_time_)) +
           ", pilka_fallback_timeout=" + std::to_string(static_cast<std::uint32_t>(server.forw_time_)) + ";\n";
}

} // namespace net
