#include "ip/ip_operations.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/update_strategy.hpp"
#include "ip/ip_documents.hpp"
#include "link/packet.hpp"

namespace plant {

// ---- undoable text edits ---------------------------------------------------------------------------

template <class Node>
void update_text_value(doc::document_t& document, vertex_handle_t vertex, text_setter_t<Node> setter,
                       std::wstring text)
{
    document.run_command(std::make_shared<text_value_command_t<Node>>(vertex, std::move(setter), std::move(text)));
}

template void update_text_value<node_voskel_ip_slave_t>(doc::document_t&, vertex_handle_t,
                                                         text_setter_t<node_voskel_ip_slave_t>, std::wstring);
template void update_text_value<node_kestro_7_slave_t>(doc::document_t&, vertex_handle_t,
                                                        text_setter_t<node_kestro_7_slave_t>, std::wstring);
template void update_text_value<node_voskel_ip_wifi_master_t>(doc::document_t&, vertex_handle_t,
                                                               text_setter_t<node_voskel_ip_wifi_master_t>,
                                                               std::wstring);
template void update_text_value<node_kestro_7_master_t>(doc::document_t&, vertex_handle_t,
                                                         text_setter_t<node_kestro_7_master_t>, std::wstring);
template void update_text_value<node_receiver_sip_t>(doc::document_t&, vertex_handle_t,
                                                      text_setter_t<node_receiver_sip_t>, std::wstring);
template void update_text_value<node_user_marlo_sip_t>(doc::document_t&, vertex_handle_t,
                                                        text_setter_t<node_user_marlo_sip_t>, std::wstring);
template void update_text_value<node_porter_t>(doc::document_t&, vertex_handle_t, text_setter_t<node_porter_t>,
                                                std::wstring);

void update_pad_value(doc::document_t& document, vertex_handle_t pad, pad_value_setter_t setter, std::uint32_t value)
{
    document.run_command(
        std::make_shared<doc::command_value_update_t<pad_t, std::uint32_t>>(pad, std::move(setter), value));
}

pad_value_setter_t pad_degree_setter()
{
    return [](pad_t& pad, std::uint32_t value) {
        std::swap(pad.degree_, value);
        return value;
    };
}

// ---- SIP registration rows ------------------------------------------------------------------------------

net::panel_sql::auth_info_x_row_t make_sip_auth_row(const node_addressable_t& node)
{
    net::panel_sql::auth_info_x_row_t row;
    row.username = to_utf8(node.format_address());
    row.userid = row.username;
    return row;
}

net::panel_sql::proxy_x_row_t make_sip_proxy_row(const std::wstring& server, const std::wstring& user,
                                                 const std::wstring& display_name)
{
    return net::panel_sql::proxy_x_row_t(server, user, display_name);
}

// ---- programming values of the Ossel gateway ------------------------------------------------------------

namespace {

constexpr std::uint32_t ossel_value_reservation = 128;
constexpr std::uint16_t list_marker_bit = 0x4000;

} // namespace

net::prog_value_t make_ossel_prog_value(std::uint16_t id, std::uint8_t value)
{
    net::packet_ostream_t out(ossel_value_reservation);
    out << net::u8_t(value);
    return net::prog_value_t(id, out);
}

net::prog_value_t make_ossel_prog_value(std::uint16_t id, const std::pair<std::uint16_t, std::uint32_t>& value)
{
    net::packet_ostream_t out(ossel_value_reservation);
    out << net::le16_t(value.first) << net::le32_t(value.second);
    return net::prog_value_t(id, out);
}

net::prog_value_t make_ossel_prog_value(std::uint16_t id, const std::pair<std::uint32_t, std::wstring>& value)
{
    net::packet_ostream_t out(ossel_value_reservation);
    out << net::le32_t(value.first);
    for (char c : to_utf8(value.second))
        out << net::u8_t(static_cast<std::uint8_t>(c));
    return net::prog_value_t(id, out);
}

namespace {

template <class Element>
void append_list(net::prog_pool_t& pool, std::uint16_t id, const std::vector<Element>& list)
{
    pool.push_back(net::prog_value_t(static_cast<std::uint16_t>(id | list_marker_bit)));
    for (const Element& element : list)
        pool.push_back(make_ossel_prog_value(id, element));
}

} // namespace

void append_prog_value_list(net::prog_pool_t& pool, std::uint16_t id,
                            const std::vector<std::pair<std::uint16_t, std::uint32_t>>& list)
{
    append_list(pool, id, list);
}

void append_prog_value_list(net::prog_pool_t& pool, std::uint16_t id,
                            const std::vector<std::pair<std::uint32_t, std::wstring>>& list)
{
    append_list(pool, id, list);
}

// ---- helpers ----------------------------------------------------------------------------------------------

std::wstring shorten_path_text(const std::wstring& text, const std::wstring& reference, std::size_t n)
{
    constexpr std::size_t tail = 40;
    const std::size_t length = text.size();
    if (length < n + tail)
        return text;
    const std::size_t shorter = std::min(length, reference.size());
    std::size_t prefix = 0;
    while (prefix < shorter && text[prefix] == reference[prefix])
        ++prefix;
    const std::size_t latest = length - tail;
    const std::size_t cut = prefix < n + tail ? latest : std::min(prefix, latest);
    return text.substr(0, n) + L"..." + text.substr(cut);
}

bool is_kit_document(const doc::document_t& document)
{
    // A kit plant is told by its table of offered device types (the table itself, not its rows).
    return document.get_device_types() == doc::ossel_kit_device_types();
}

void link_enclosing_area(doc::document_t& document, vertex_handle_t start, vertex_handle_t target)
{
    const plant_t& plant = document.plant_;
    vertex_handle_t area = start;
    // A containment tree is never deeper than the plant has vertices.
    std::size_t steps = plant.num_vertices();
    for (vertex_handle_t vertex = start; vertex && steps-- > 0;) {
        area = vertex;
        const auto* named = dynamic_cast<const node_named_t*>(&plant.data(vertex));
        if (named && ip_type_key(*named) == L"area")
            break;
        vertex = find_parent_node(plant, vertex, tree_categories());
    }
    if (!area || !target)
        return;
    vertex_handle_t pad = plant.find_pad(target, user_visible_e);
    if (!pad)
        return;
    document.add_edge(pad, area, 0, attach_color_e, &doc::update_strategy_t::instance());
}

} // namespace plant
