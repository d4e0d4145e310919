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
