#include "device_model.hpp"

namespace emu {

net::packet_t service_message(std::uint8_t kind, std::uint32_t address)
{
    net::packet_t message;
    message << net::u8_t(net::wire::selector_service) << net::u8_t(kind) << net::le32_t(address);
    return message;
}

net::packet_t service_pin_message(std::uint8_t kind, std::string_view code)
{
    net::packet_t message;
    message << net::u8_t(net::wire::selector_service) << net::u8_t(net::wire::service_pin) << net::u8_t(kind);
    for (const char byte : code)
        message.push_back(static_cast<std::uint8_t>(byte));
    return message;
}

bool is_collection_request(const net::packet_t& payload)
{
    return payload.size() == 6 && payload[0] == net::wire::selector_service && payload[1] == collection_request;
}

net::packet_t plim_announcement_message(std::uint32_t identifier, std::uint32_t family)
{
    net::packet_t message;
    message << net::u8_t(net::wire::selector_service) << net::u8_t(collection_answer) << net::le32_t(identifier)
            << net::u8_t(6);
    for (int shift = 0; shift < 24; shift += 8)
        message.push_back(static_cast<std::uint8_t>(family >> shift));
    message.push_back(0);
    message.push_back(0);
    return message;
}

std::optional<std::uint32_t> plim_identifier_of(std::string_view code)
{
    if (code.empty() || code.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : code) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

void echo_reply(const identity_t&, const net::packet_t& request, std::vector<net::packet_t>& replies)
{
    replies.push_back(request);
}

void service_reply(const identity_t& device, const net::packet_t& request, std::vector<net::packet_t>& replies)
{
    if (request.size() == 2 && request[1] == net::wire::service_identify)
        replies.push_back(service_message(net::wire::service_answer, device.identifier));
    else
        echo_reply(device, request, replies);
}

device_model_t::device_model_t()
{
    add({{net::wire::selector_service, service_reply}});
}

device_model_t& device_model_t::add(std::vector<row_t> rows)
{
    for (auto& row : rows)
        handlers_[row.selector] = std::move(row.handler);
    return *this;
}

std::vector<net::packet_t> device_model_t::answer(const identity_t& device, const net::packet_t& request) const
{
    std::vector<net::packet_t> replies;
    const auto row = request.empty() ? handlers_.end() : handlers_.find(request[0]);
    if (row != handlers_.end())
        row->second(device, request, replies);
    else
        echo_reply(device, request, replies);
    return replies;
}

} // namespace emu
