#include "bus_nodes.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace emu {

namespace {

constexpr std::uint8_t service_selector = 0x00;
constexpr std::uint8_t plim_selector = 0x01;
constexpr std::uint8_t address_query = 0x10;
constexpr std::uint8_t address_answer = 0x08;
constexpr std::size_t query_size = 13;
constexpr std::uint8_t data_frame = 0x0E;
constexpr std::size_t app_header = 6;
// The bits of the host's address word that come from the device's address (the others are
// the host's own).
constexpr std::uint32_t word_mask = 0x0FFF0000u;

std::optional<std::uint32_t> bus_number(std::string_view text, int base)
{
    if (base == 10 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::uint8_t>> bus_bytes(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto byte = bus_number(text.substr(i, 2), 16);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

std::optional<bus_node_t> parse_bus_node(const std::vector<std::string_view>& words)
{
    if (words.size() < 3 || words[1].size() > 6)
        return std::nullopt;
    const auto identifier = bus_number(words[1], 16);
    const auto address = bus_number(words[2], 10);
    if (!identifier || !address)
        return std::nullopt;
    bus_node_t node;
    node.identifier = *identifier;
    node.address = *address;
    for (std::size_t i = 3; i < words.size(); ++i) {
        if (words[i] == "values" && i + 1 < words.size()) {
            const auto values = bus_bytes(words[++i]);
            if (!values)
                return std::nullopt;
            node.values = *values;
        } else if (words[i] == "quiet-address") {
            node.answers_address = false;
        } else if (words[i] == "quiet-reads") {
            node.answers_reads = false;
        } else {
            return std::nullopt;
        }
    }
    return node;
}

net::packet_t bus_packet(const std::vector<std::uint8_t>& bytes)
{
    return net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void answer_query(const bus_nodes_settings_t& settings, const std::uint8_t* p, std::vector<net::packet_t>& replies)
{
    const std::uint32_t asked = p[6] | p[7] << 8 | p[8] << 16;
    for (const bus_node_t& node : settings.nodes) {
        if (node.identifier != asked || !node.answers_address)
            continue;
        const std::uint32_t d = node.identifier, l = node.address;
        replies.push_back(bus_packet({service_selector, std::uint8_t(d), std::uint8_t(d >> 8), std::uint8_t(d >> 16), 0,
                                      address_answer, 0, 0, 0, std::uint8_t(l), std::uint8_t(l >> 8),
                                      std::uint8_t(l >> 16), std::uint8_t(l >> 24)}));
    }
}

void answer_read(const bus_nodes_settings_t& settings, const net::packet_t& payload, std::vector<net::packet_t>& replies)
{
    const std::uint8_t* p = payload.data();
    if (payload.size() != 5 + app_header + 2 || p[5] != data_frame || p[6] != 0 || p[7] != 2 || p[8] != 0 ||
        p[9] != 0 || p[10] != 0 || p[11] != bus_read::request)
        return;
    const std::uint32_t word = p[1] | p[2] << 8 | p[3] << 16 | std::uint32_t(p[4]) << 24;
    const auto node = std::find_if(settings.nodes.begin(), settings.nodes.end(), [word](const bus_node_t& n) {
        return (n.address & word_mask) == (word & word_mask);
    });
    const std::uint8_t index = p[12];
    if (node == settings.nodes.end() || !node->answers_reads || index >= node->values.size())
        return;
    replies.push_back(bus_packet({plim_selector, p[1], p[2], p[3], p[4], data_frame, 0, 3, 0, 0, 0, bus_read::answer,
                                  index, node->values[index]}));
}

} // namespace

bool apply_bus_node_command(const std::vector<std::string_view>& words, bus_nodes_settings_t& settings)
{
    if (words.size() == 2 && words[0] == "bus-nodes" && words[1] == "clear") {
        settings.nodes.clear();
        return true;
    }
    if (words.empty() || words[0] != "bus-node")
        return false;
    const auto node = parse_bus_node(words);
    if (!node)
        return false;
    std::erase_if(settings.nodes, [&](const bus_node_t& n) { return n.identifier == node->identifier; });
    settings.nodes.push_back(*node);
    return true;
}

bool answer_bus_nodes(const bus_nodes_settings_t& settings, const net::packet_t& payload,
                      std::vector<net::packet_t>& replies)
{
    if (settings.nodes.empty() || payload.size() < 5)
        return false;
    const std::uint8_t* p = payload.data();
    if (p[0] == service_selector && payload.size() == query_size && p[5] == address_query) {
        answer_query(settings, p, replies);
        return true;
    }
    if (p[0] == plim_selector) {
        answer_read(settings, payload, replies);
        return true;
    }
    return false;
}

} // namespace emu
