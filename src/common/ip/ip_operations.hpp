#pragma once
// Operations on the IP nodes beyond their own classes: the undoable edits of their SIP texts,
// the SIP registration rows of the masters, the gateway's programming values, and helpers of the
// programming and dialogs (path shortening, the link of a node to its enclosing area).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/commands.hpp"
#include "core/nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/panel_sql.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// ---- undoable text edits ---------------------------------------------------------------------------

// The edit of one text of a node of class Node through its setter (exchange_account or
// exchange_username: stores the text, gives the previous one back). Executing and undoing are
// the same exchange; a vertex that no longer holds a Node is only noted as changed.
template <class Node>
using text_value_command_t = doc::command_value_update_t<Node, std::wstring>;
template <class Node>
using text_setter_t = typename text_value_command_t<Node>::setter_t;

// Runs the edit through the document's command handler (the open transaction, if any).
template <class Node>
void update_text_value(doc::document_t& document, vertex_handle_t vertex, text_setter_t<Node> setter,
                       std::wstring text);

// The setters of the classes with an account or user name, for update_text_value.
template <class Node>
text_setter_t<Node> account_setter()
{
    return [](Node& node, std::wstring text) { return node.exchange_account(std::move(text)); };
}
template <class Node>
text_setter_t<Node> username_setter()
{
    return [](Node& node, std::wstring text) { return node.exchange_username(std::move(text)); };
}

extern template void update_text_value<node_voskel_ip_slave_t>(doc::document_t&, vertex_handle_t,
                                                                text_setter_t<node_voskel_ip_slave_t>, std::wstring);
extern template void update_text_value<node_kestro_7_slave_t>(doc::document_t&, vertex_handle_t,
                                                               text_setter_t<node_kestro_7_slave_t>, std::wstring);
extern template void update_text_value<node_voskel_ip_wifi_master_t>(
    doc::document_t&, vertex_handle_t, text_setter_t<node_voskel_ip_wifi_master_t>, std::wstring);
extern template void update_text_value<node_kestro_7_master_t>(doc::document_t&, vertex_handle_t,
                                                                text_setter_t<node_kestro_7_master_t>, std::wstring);
extern template void update_text_value<node_receiver_sip_t>(doc::document_t&, vertex_handle_t,
                                                             text_setter_t<node_receiver_sip_t>, std::wstring);
extern template void update_text_value<node_user_marlo_sip_t>(doc::document_t&, vertex_handle_t,
                                                               text_setter_t<node_user_marlo_sip_t>, std::wstring);
extern template void update_text_value<node_porter_t>(doc::document_t&, vertex_handle_t,
                                                       text_setter_t<node_porter_t>, std::wstring);

// The capacity of a pad through the setter (stores the value, gives the previous one back),
// as one undoable command.
using pad_value_setter_t = doc::command_value_update_t<pad_t, std::uint32_t>::setter_t;
void update_pad_value(doc::document_t& document, vertex_handle_t pad, pad_value_setter_t setter,
                      std::uint32_t value);
// The setter of a pad's degree.
pad_value_setter_t pad_degree_setter();

// ---- SIP registration rows of the masters ----------------------------------------------------------------

// identifier 0, "username" and "userid" the node's SIP user name (format_address) in UTF-8,
// no password.
net::panel_sql::auth_info_x_row_t make_sip_auth_row(const node_addressable_t& node);
// "reg_proxy" "sip:<server>", "reg_identity" "\"<name> \"<sip:<user>@<server>>" with the
// name's double quotes and apostrophes turned into U+201D and U+2019; expires 120, register 1.
net::panel_sql::proxy_x_row_t make_sip_proxy_row(const std::wstring& server, const std::wstring& user,
                                                 const std::wstring& display_name);

// ---- programming values of the Ossel gateway ---------------------------------------------------------------

net::prog_value_t make_ossel_prog_value(std::uint16_t id, std::uint8_t value);
// The 16-bit number then the 32-bit number, each little-endian (6 bytes).
net::prog_value_t make_ossel_prog_value(std::uint16_t id, const std::pair<std::uint16_t, std::uint32_t>& value);
// The number little-endian, then the text's UTF-8 bytes with no length and no terminator.
net::prog_value_t make_ossel_prog_value(std::uint16_t id, const std::pair<std::uint32_t, std::wstring>& value);
// Appends an empty marker value with id | 0x4000, then one value per element with the plain id.
void append_prog_value_list(net::prog_pool_t& pool, std::uint16_t id,
                            const std::vector<std::pair<std::uint16_t, std::uint32_t>>& list);
void append_prog_value_list(net::prog_pool_t& pool, std::uint16_t id,
                            const std::vector<std::pair<std::uint32_t, std::wstring>>& list);

// ---- helpers ----------------------------------------------------------------------------------------------

// A text shorter than n + 40 characters unchanged; otherwise its first n characters, "..." and
// the rest from the cut point (the common prefix with the reference, at most the length less
// 40; the length less 40 when that prefix is shorter than n + 40).
std::wstring shorten_path_text(const std::wstring& text, const std::wstring& reference, std::size_t n);
// True when the document is an Ossel kit plant: its table of offered device types is the kit
// table (doc::ossel_kit_device_types, compared by identity).
bool is_kit_document(const doc::document_t& document);
// True for every value (the negated test the server database writer is handed is false).
template <class T>
bool always_accept(const T&)
{
    return true;
}
// Walks up the containment tree from `start` (itself included) to the first "area" node, else
// the topmost node reached, and links the target's own pad of category user_visible_e (39) to
// it with an edge of colour 0 through the document (undoable); nothing without such a pad.
void link_enclosing_area(doc::document_t& document, vertex_handle_t start, vertex_handle_t target);

} // namespace plant
