#pragma once
// The rows of users, porters, queues and their members, phone-book entries, SIP gateway
// extensions and hand-changed SIP names ("utenti", "portieri", "queue", "queue_member",
// "queue_member_attivi", "phone_book", "gwextension", "l3addr_to_sipaccount"), each filled
// from its node. Which node gives which row is the IP device dispatch's (ip_device_rows); the
// builder's user adders (a user row, its SIP account and its registry entry) are defined in
// user_rows.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "callserver/server_database.hpp"
#include "core/nodes.hpp"

namespace plant {
class node_receiver_sip_t;
class node_ip_slave_t;
class node_ip_master_t;
class node_user_marlo_t;
class node_porter_t;
class node_porters_group_t;
} // namespace plant

namespace plant::details {

// The user row of a SIP receiver, an IP monitor slave or master (trunk 0, id, node = the
// vertex). Throws null_descr_exception_t when the name gives no UTF-8 byte within 50.
utenti_row_t make_user_row(const node_receiver_sip_t& node, std::int32_t id, vertex_handle_t vertex);
utenti_row_t make_user_row(const node_ip_slave_t& node, std::int32_t id, vertex_handle_t vertex);
utenti_row_t make_user_row(const node_ip_master_t& node, std::int32_t id, vertex_handle_t vertex);
// The user row of a Marlo user: no account, no node.
utenti_row_t make_user_row(const node_user_marlo_t& node, std::int32_t trunk_id, std::int32_t id);

// The porter's row; its node is left null (the dispatch sets it).
portieri_row_t make_porter_row(const node_porter_t& node, std::int32_t id);
// The queue of a porter group or Kestro user.
queue_row_t make_queue_row(const node_porters_group_t& node, std::int32_t id, std::int32_t server_id);
// The member row of one member of the group.
queue_member_row_t make_queue_member_row(const node_addressable_t& group, const node_addressable_t& member);
phone_book_row_t make_phone_book_row(const node_user_marlo_t& node);
gwextension_row_t make_gwextension_row(const node_user_marlo_t& node, std::int32_t id, std::int32_t gwvoip_id);

// An address and the node's SIP account name.
struct address_pair_t {
    std::uint32_t address = 0;
    std::wstring name;
};
l3addr_to_sipaccount_row_t make_l3addr_row(const address_pair_t& pair);

} // namespace plant::details

namespace net {

// The address pair of a SIP receiver, Marlo SIP user, Kestro or Voskel master or slave or
// entrance panel (tried in that order): false when the node is of none of these classes;
// otherwise true, and the pair is appended when the node's SIP account name is not the
// automatic one of its address (as its "l3addr_to_sipaccount" row).
bool add_l3addr_pair(const plant::vertex_data_t& data, std::vector<plant::details::l3addr_to_sipaccount_row_t>& rows);

} // namespace net
