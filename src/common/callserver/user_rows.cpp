#include "callserver/user_rows.hpp"

#include "callserver/row_records.hpp"
#include "callserver/row_registry.hpp"
#include "callserver/sip_buddies.hpp"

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
    row.trunk = static_cast<std::int32_t>(node.get_address() >> 16);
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

namespace {

template <class Node>
bool add_pair_of(const plant::vertex_data_t& data, std::vector<plant::details::l3addr_to_sipaccount_row_t>& rows)
{
    auto* node = dynamic_cast<const Node*>(&data);
    if (!node)
        return false;
    plant::details::address_pair_t pair{node->get_address(), node->format_address()};
    if (pair.name != make_sip_username(pair.address))
        rows.push_back(plant::details::make_l3addr_row(pair));
    return true;
}

} // namespace

bool add_l3addr_pair(const plant::vertex_data_t& data, std::vector<plant::details::l3addr_to_sipaccount_row_t>& rows)
{
    return add_pair_of<plant::node_receiver_sip_t>(data, rows) || add_pair_of<plant::node_user_marlo_sip_t>(data, rows) ||
           add_pair_of<plant::node_kestro_7_master_t>(data, rows) || add_pair_of<plant::node_kestro_7_slave_t>(data, rows) ||
           add_pair_of<plant::node_voskel_ip_wifi_master_t>(data, rows) ||
           add_pair_of<plant::node_voskel_ip_slave_t>(data, rows) || add_pair_of<plant::node_plate_t>(data, rows);
}

} // namespace net

// ---- the builder's user adders --------------------------------------------------------------

namespace net {

namespace {

// The user row of the node's class, its account and its registry entry; a user without
// description adds nothing.
template <class Node, class Account>
void add_user(server_database_t& db, const plant::vertex_data_t& data, plant::vertex_handle_t vertex, std::int32_t id,
              Account account)
{
    auto* node = dynamic_cast<const Node*>(&data);
    if (!node)
        return;
    plant::details::utenti_row_t row = plant::details::make_user_row(*node, id, vertex);
    plant::details::sip_buddies_row_t buddy = (db.accounts().*account)(*node);
    db.utenti_.push_back(row);
    db.sip_buddies_.push_back(std::move(buddy));
    register_utente_id(db.registry_, vertex, row);
}

using account_t = sip_account_maker_t::row_t (sip_account_maker_t::*)(const plant::node_addressable_t&) const;

} // namespace

void server_database_t::add_user_ip_receiver(const data_t& data, vertex_t vertex, std::int32_t id)
{
    add_user<plant::node_receiver_sip_t, account_t>(*this, data, vertex, id, &sip_account_maker_t::user);
}

void server_database_t::add_user_ip_device(const data_t& data, vertex_t vertex, std::int32_t id)
{
    add_user<plant::node_receiver_sip_t, account_t>(*this, data, vertex, id, &sip_account_maker_t::fixed_password);
}

void server_database_t::add_user_generic(const data_t& data, vertex_t vertex, std::int32_t id)
{
    add_user<plant::node_receiver_sip_t, account_t>(*this, data, vertex, id, &sip_account_maker_t::generic);
}

void server_database_t::add_user_voskel_slave(const data_t& data, vertex_t vertex, std::int32_t id)
{
    add_user<plant::node_voskel_ip_slave_t, account_t>(*this, data, vertex, id, &sip_account_maker_t::fixed_password);
}

void server_database_t::add_user_voskel_wifi_master(const data_t& data, vertex_t vertex, std::int32_t id)
{
    add_user<plant::node_voskel_ip_wifi_master_t, account_t>(*this, data, vertex, id,
                                                             &sip_account_maker_t::fixed_password);
}

void server_database_t::add_user_kestro_master(const data_t& data, vertex_t vertex, std::int32_t id)
{
    add_user<plant::node_kestro_7_master_t, account_t>(*this, data, vertex, id, &sip_account_maker_t::fixed_password);
}

void server_database_t::add_user_kestro_slave(const data_t& data, vertex_t vertex, std::int32_t id)
{
    add_user<plant::node_kestro_7_slave_t, account_t>(*this, data, vertex, id, &sip_account_maker_t::fixed_password);
}

void server_database_t::add_gateway_account(const data_t& data, const plant::details::gwvoip_row_t& gateway,
                                            vertex_t vertex, std::int32_t)
{
    const sip_account_maker_t& makers = accounts();
    if (auto* pabx = dynamic_cast<const plant::node_user_pabx_sip_t*>(&data))
        sip_buddies_.push_back(makers.pabx_peer(*pabx));
    else if (auto* node = dynamic_cast<const plant::node_addressable_t*>(&data))
        sip_buddies_.push_back(makers.generic(*node));
    else
        return;
    register_gwvoip_id(registry_, vertex, gateway);
}

bool server_database_t::add_l3addr_pair(const data_t& data, rows_t<plant::details::l3addr_to_sipaccount_row_t>& rows)
{
    return net::add_l3addr_pair(data, rows);
}

} // namespace net
