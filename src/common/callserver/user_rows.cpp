#include "callserver/user_rows.hpp"

#include "callserver/row_records.hpp"

#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/sip_username.hpp"

namespace plant::details {

namespace {

bool account_category(std::uint32_t address)
{
    const unsigned category = addresses::get_address_category(address);
    return category != 6 && category != 11;
}

// The fields every SIP device's user row shares.
template <class Node>
utenti_row_t make_device_user_row(const Node& node, std::int32_t id, vertex_handle_t vertex)
{
    utenti_row_t row;
    fill_unit_row(row, node, 0, id);
    row.enabled = account_category(node.get_address());
    if (row.enabled)
        row.username = node.get_address_text();
    row.sip_username = node.format_address();
    row.sn = node.serial_;
    row.gruppi_permessi_id = 1;
    row.has_account = true;
    row.app_remote_commands = true;
    row.node = vertex;
    return row;
}

} // namespace

utenti_row_t make_user_row(const node_receiver_sip_t& node, std::int32_t id, vertex_handle_t vertex)
{
    utenti_row_t row = make_device_user_row(node, id, vertex);
    row.videotype = node.video_hd_ ? L"high" : L"low";
    if (node.transmissionAppRemoteCmdsEnable_)
        row.app_remote_commands = node.enable_remote_commands_ != node_receiver_sip_t::cmd_disabled_e;
    return row;
}

utenti_row_t make_user_row(const node_ip_slave_t& node, std::int32_t id, vertex_handle_t vertex)
{
    utenti_row_t row = make_device_user_row(node, id, vertex);
    row.videotype = node.video_hd_ ? L"high" : L"low";
    return row;
}

utenti_row_t make_user_row(const node_ip_master_t& node, std::int32_t id, vertex_handle_t vertex)
{
    utenti_row_t row = make_device_user_row(node, id, vertex);
    row.videotype = L"high";
    return row;
}

utenti_row_t make_user_row(const node_user_marlo_t& node, std::int32_t trunk_id, std::int32_t id)
{
    utenti_row_t row;
    fill_unit_row(row, node, trunk_id, id);
    row.callcode = node.call_code_;
    row.videotype = L"low";
    row.gruppi_permessi_id = 0;
    row.enabled = true;
    row.has_account = false;
    row.app_remote_commands = true;
    return row;
}

portieri_row_t make_porter_row(const node_porter_t& node, std::int32_t id)
{
    portieri_row_t row;
    row.descrizione = from_utf8(to_utf8_truncated(node.get_name(), 23));
    row.id = id;
    row.username = node.username_;
    row.accountcode = net::make_porter_account_code(node.get_address());
    row.callcode = node.call_code_;
    row.gruppi_permessi_id = 1;
    return row;
}

queue_row_t make_queue_row(const node_porters_group_t& node, std::int32_t id, std::int32_t server_id)
{
    queue_row_t row;
    row.description = node.get_name();
    row.name = node.format_address();
    const wchar_t* strategy = porters_group_strategy_key(node.strategy_);
    row.strategy = strategy ? strategy : L"";
    row.callcode = node.call_code_;
    row.timeout = node.strategy_ == 3 ? static_cast<std::int32_t>(node.rrmemory_timeout_) : 0;
    row.id = id;
    row.server_id = server_id;
    row.call_mode = node.enable_parallel_calls_ ? 1 : 0;
    return row;
}

queue_member_row_t make_queue_member_row(const node_addressable_t& group, const node_addressable_t& member)
{
    queue_member_row_t row;
    row.queue_name = group.format_address();
    row.interface = L"Local/" + member.format_address() + L"@queues";
    row.penalty = L"1";
    const std::uint32_t address = member.get_address();
    const std::uint32_t hi = (address >> 16) & 0xFF;
    if (hi < 208) {
        row.trunk = static_cast<std::int32_t>(hi);
        row.addr = static_cast<std::int32_t>(address & 0xFFFF);
    }
    return row;
}

phone_book_row_t make_phone_book_row(const node_user_marlo_t& node)
{
    phone_book_row_t row;
    row.description = first_characters(node.get_name(), 48);
    row.short_number = node.call_code_;
    row.trunknum = static_cast<std::int32_t>(node.get_address() >> 16);
    row.addr = static_cast<std::int32_t>(node.get_address() & 0xFFFF);
    row.sipaccount = node.format_address();
    return row;
}

gwextension_row_t make_gwextension_row(const node_user_marlo_t& node, std::int32_t id, std::int32_t gwvoip_id)
{
    gwextension_row_t row;
    row.id = id;
    row.descrizione = first_characters(node.get_name(), 48);
    row.label = node.format_address();
    row.gwvoip_id = gwvoip_id;
    row.callcode = node.call_code_;
    return row;
}

l3addr_to_sipaccount_row_t make_l3addr_row(const address_pair_t& pair)
{
    return {format_number(pair.address, 16), pair.name};
}

} // namespace plant::details

namespace net {

// Until the account kinds land: the user-name group of the address's bits 16 to 23.
unsigned pending_sip_group(unsigned hi)
{
    if (hi >= 230)
        return hi - 230;
    if (hi >= 228)
        return hi - 228;
    if (hi == 227)
        return 0;
    if (hi >= 224)
        return hi - 224;
    if (hi >= 208)
        return hi - 208;
    return hi;
}

std::wstring make_porter_account_code(std::uint32_t address)
{
    return L"002" + format_number(pending_sip_group((address >> 16) & 0xFF), 10, 3) +
           format_number(address & 0xFFFF, 10, 5);
}

namespace {

template <class Node>
bool add_pair_of(const plant::vertex_data_t& data, std::vector<plant::details::address_pair_t>& pairs)
{
    auto* node = dynamic_cast<const Node*>(&data);
    if (!node)
        return false;
    plant::details::address_pair_t pair{node->get_address(), node->format_address()};
    if (pair.name != make_sip_username(pair.address))
        pairs.push_back(std::move(pair));
    return true;
}

} // namespace

bool add_l3addr_pair(const plant::vertex_data_t& data, std::vector<plant::details::address_pair_t>& pairs)
{
    return add_pair_of<plant::node_receiver_sip_t>(data, pairs) || add_pair_of<plant::node_user_marlo_sip_t>(data, pairs) ||
           add_pair_of<plant::node_kestro_7_master_t>(data, pairs) ||
           add_pair_of<plant::node_kestro_7_slave_t>(data, pairs) ||
           add_pair_of<plant::node_voskel_ip_wifi_master_t>(data, pairs) ||
           add_pair_of<plant::node_voskel_ip_slave_t>(data, pairs) || add_pair_of<plant::node_plate_t>(data, pairs);
}

} // namespace net
