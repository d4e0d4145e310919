#include "programming/app_layers.hpp"

#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/transport.hpp"
#include "link/wire.hpp"
#include "programming/session.hpp"

#include <algorithm>

namespace net {
namespace details {

namespace {

// Clears a flag when the scope ends, however it ends.
struct app_layers_flag_reset_t {
    std::atomic<std::uint8_t>& flag;
    ~app_layers_flag_reset_t() { flag = 0; }
};

packet_t app_layers_single_byte(std::uint8_t byte)
{
    packet_t packet;
    packet.push_back(byte);
    return packet;
}

} // namespace

// ---- application programming ------------------------------------------------------------

packet_t protocol_application_programming_t::frame(std::uint16_t code, const packet_t& payload)
{
    packet_t out(header_size + payload.size());
    out << le16_t(code) << le32_t(payload.size());
    out.append(payload);
    return out;
}

void protocol_application_programming_t::set_lower(std::unique_ptr<channel_t> channel)
{
    const bool greet = channel != nullptr;
    closing_ = 1;
    app_layers_flag_reset_t reset{closing_};
    protocol_base_t::set_lower(std::move(channel));
    if (greet)
        send_lower(frame(open_code, packet_t()));
}

void protocol_application_programming_t::send(const packet_t& packet)
{
    if (!packet.empty()) {
        send_lower(frame(data_code, packet));
        return;
    }
    if (closing_.exchange(1) != 0)
        return;
    packet_t payload;
    if (close_flag_ == 0)
        payload.push_back(0);
    try {
        send_lower(frame(close_code, payload));
    } catch (const std::exception&) {
        // The session ends either way: a link that fails now has nothing left to close.
    }
}

void protocol_application_programming_t::receive(const packet_t& packet)
{
    if (packet.size() < header_size)
        return;
    const auto code = static_cast<std::uint16_t>(packet[0] | packet[1] << 8);
    if (code != data_code)
        return;
    send_upper(packet_t(packet.data() + header_size, packet.size() - header_size));
}

// ---- self-test layers -------------------------------------------------------------------

void protocol_autotest_t::send(const packet_t& packet)
{
    packet_t out(sizeof prefix + packet.size());
    out.append_bytes(prefix, sizeof prefix);
    out.append(packet);
    send_lower(out);
}

void protocol_autotest_t::receive(const packet_t& packet)
{
    if (packet.size() < sizeof prefix || !std::equal(prefix, prefix + sizeof prefix, packet.data()))
        return;
    send_upper(packet_t(packet.data() + sizeof prefix, packet.size() - sizeof prefix));
}

void protocol_srv_autotest_t::set_lower(std::unique_ptr<channel_t> channel)
{
    const bool greet = channel != nullptr;
    protocol_base_t::set_lower(std::move(channel));
    if (greet)
        send_lower(app_layers_single_byte(greeting));
}

// ---- Tarn tunnel --------------------------------------------------------------------------

namespace {

std::uint8_t tarn_tunnel_check(const std::uint8_t* bytes)
{
    unsigned sum = 0;
    for (std::uint32_t i = 0; i + 1 < tarn_algo_t::frame_size; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}

} // namespace

packet_t tarn_algo_t::encode(const packet_t& message)
{
    if (message.empty() || message.size() > max_message)
        throw link_error_t("A Tarn message of " + std::to_string(message.size()) + " bytes cannot be tunnelled");
    std::uint8_t sequence = 0;
    {
        std::lock_guard lock(mutex_);
        sequence = next_sequence_;
        next_sequence_ = static_cast<std::uint8_t>((next_sequence_ + 1) & 0x0F);
    }
    std::uint8_t bytes[frame_size] = {};
    bytes[0] = static_cast<std::uint8_t>(sequence << 4 | message.size());
    std::copy(message.begin(), message.end(), bytes + 1);
    bytes[frame_size - 1] = tarn_tunnel_check(bytes);
    return packet_t(bytes, frame_size);
}

packet_t tarn_algo_t::decode(const std::uint8_t* bytes, std::uint32_t size)
{
    if (size < frame_size || tarn_tunnel_check(bytes) != bytes[frame_size - 1])
        return packet_t();
    const std::uint32_t length = bytes[0] & 0x0F;
    if (length == 0 || length > max_message)
        return packet_t();
    // The header byte and the message: what a repeated frame has again.
    packet_t taken(bytes, length + 1);
    {
        std::lock_guard lock(mutex_);
        if (last_taken_ && *last_taken_ == taken)
            return packet_t();
        last_taken_ = taken;
    }
    return packet_t(bytes + 1, length);
}

void protocol_macplim_tarn_tunnel_t::set_lower(std::unique_ptr<channel_t> channel)
{
    const bool greet = channel != nullptr;
    protocol_macplim_t::set_lower(std::move(channel));
    if (greet)
        send(app_layers_single_byte(greeting));
}

void protocol_macplim_tarn_tunnel_t::send(const packet_t& packet)
{
    if (packet.size() <= 1) {
        protocol_macplim_t::send(packet);
    } else {
        const packet_t frame = encode(packet);
        {
            std::lock_guard lock(sent_mutex_);
            sent_.push_back(frame);
            if (sent_.size() > 16)
                sent_.pop_front();
        }
        protocol_macplim_t::send(frame);
    }
    clock_.sleep_ms(send_pause_ms);
}

bool protocol_macplim_tarn_tunnel_t::take_echo(const std::uint8_t* frame)
{
    std::lock_guard lock(sent_mutex_);
    const auto found = std::find_if(sent_.begin(), sent_.end(), [frame](const packet_t& sent) {
        return std::equal(sent.begin(), sent.end(), frame);
    });
    if (found == sent_.end())
        return false;
    sent_.erase(found);
    return true;
}

void protocol_macplim_tarn_tunnel_t::receive(const packet_t& packet)
{
    if (packet.size() < frame_offset + frame_size)
        return;
    const std::uint8_t* p = packet.data();
    const std::uint32_t sender = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    // A device's 32-bit address carries its identifier in its low 24 bits.
    if ((sender & 0xFFFFFF) != (address() & 0xFFFFFF) || take_echo(p + frame_offset))
        return;
    const packet_t message = decode(packet.data() + frame_offset, packet.size() - frame_offset);
    if (!message.empty())
        send_upper(message);
}

void protocol_macplim_set_addresses_t::set_lower(std::unique_ptr<channel_t> channel)
{
    const bool greet = channel != nullptr;
    protocol_macplim_t::set_lower(std::move(channel));
    if (greet)
        send_byte(greeting);
}

// ---- the Tarn protocol and the route to a Tarn device ------------------------------------------

protocol_tarn_t::protocol_tarn_t() : protocol_selector_t(wire::selector_tarn) {}

namespace {

// The Plim node's identifier when the vertex is a Plim node that can carry the tunnel.
std::optional<std::uint32_t> tunnel_end_identifier(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    const auto* node = dynamic_cast<const plant::node_physical_t*>(&plant.data(vertex));
    if (!node)
        return std::nullopt;
    const auto* type = node->get_device_type_info();
    if (!type)
        return std::nullopt;
    const std::wstring key = type->get_type_key();
    const bool plim = key == L"block_plim" || (type->get_system_kind().test(doc::kind_plim_e) && key != L"plate-gsm");
    std::uint32_t identifier = 0;
    if (!plim || !parse_identifier(node->get_identifier(), identifier))
        return std::nullopt;
    return identifier;
}

// The physical node whose identifier is `identifier` (a Plim identifier may come with a
// family byte on top of its 24 bits).
plant::vertex_handle_t find_device_by_identifier(const plant::plant_t& plant, std::uint32_t identifier)
{
    plant::vertex_handle_t found = nullptr;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        if (found)
            return;
        const auto* node = dynamic_cast<const plant::node_physical_t*>(&plant.data(vertex));
        std::uint32_t value = 0;
        if (node && parse_identifier(node->get_identifier(), value) &&
            (value == identifier || value == (identifier & 0xFFFFFF)))
            found = vertex;
    });
    return found;
}

} // namespace

std::optional<std::uint32_t> find_tunnel_node(const plant::plant_t& plant, std::uint32_t identifier)
{
    plant::vertex_handle_t vertex = find_device_by_identifier(plant, identifier);
    // A plant whose tree edges form a cycle (a damaged file) ends the walk after as many
    // steps as there are vertices.
    for (std::size_t steps = 0; vertex && steps <= plant.num_vertices(); ++steps) {
        if (auto end = tunnel_end_identifier(plant, vertex))
            return end;
        vertex = plant::find_parent_node(plant, vertex, plant::tree_categories());
    }
    return std::nullopt;
}

} // namespace details

std::shared_ptr<protocol_t> make_application_programming_protocol(std::shared_ptr<protocol_t> lower,
                                                                  std::uint8_t close_flag)
{
    return make_chainer(std::make_shared<details::protocol_application_programming_t>(close_flag), std::move(lower));
}

std::shared_ptr<protocol_t> make_tarn_device_protocol(const plant::plant_t& plant, std::uint32_t identifier,
                                                      std::shared_ptr<protocol_t> connection, details::programming_clock_t& clock)
{
    if (!connection)
        throw std::invalid_argument("make_tarn_device_protocol needs a connection");
    if (const auto node = details::find_tunnel_node(plant, identifier)) {
        auto selector = make_chainer(make_selector(wire::selector_service), std::move(connection));
        return make_chainer(std::make_shared<details::protocol_macplim_tarn_tunnel_t>(*node, clock), std::move(selector));
    }
    return make_chainer(std::make_shared<details::protocol_tarn_t>(), std::move(connection));
}

} // namespace net
