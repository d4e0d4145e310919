#include "link/device_stacks.hpp"

#include "base/text.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_framed.hpp"
#include "link/protocol_server.hpp"
#include "link/protocol_tracer.hpp"
#include "link/replay_transport.hpp"
#include "link/serial_port.hpp"
#include "link/tcp_link.hpp"
#include "link/wire.hpp"
#include "shell/options.hpp"

namespace net {
namespace {

std::shared_ptr<protocol_t> traced(std::shared_ptr<protocol_t> bottom, std::string link_name)
{
    return make_chainer(make_tracer(std::move(link_name)), std::move(bottom));
}

std::unique_ptr<transport_t> replay_of(const std::wstring& file)
{
    const std::filesystem::path path(to_utf8(file));
    return std::make_unique<replay_transport_t>(replay_script_t::load(path), path.string());
}

} // namespace

port_setting_t port_setting_t::parse(const std::wstring& text)
{
    port_setting_t setting;
    const auto comma = text.find(L',');
    setting.port = text.substr(0, comma);
    if (comma == std::wstring::npos)
        return setting;
    int* fields[] = {&setting.speed_code, nullptr, &setting.parity};
    int handshake = 0;
    fields[1] = &handshake;
    const int limits[] = {7, 1, 2};
    std::size_t at = comma + 1;
    for (int i = 0; i < 3; ++i) {
        const auto end = std::min(text.find(L',', at), text.size());
        const std::wstring field = text.substr(at, end - at);
        if (field.empty() || field.size() > 2 || field.find_first_not_of(L"0123456789") != std::wstring::npos
            || std::stoi(field) > limits[i])
            throw link_error_t(to_utf8(translate(L"Cannot open COM port.")) + " " + to_utf8(text) + ": "
                               + to_utf8(translate(L"the port settings are not valid")));
        *fields[i] = std::stoi(field);
        if (end == text.size())
            break;
        if (i == 2)
            throw link_error_t(to_utf8(translate(L"Cannot open COM port.")) + " " + to_utf8(text) + ": "
                               + to_utf8(translate(L"the port settings are not valid")));
        at = end + 1;
    }
    setting.handshake = handshake != 0;
    return setting;
}

std::shared_ptr<protocol_t> finish_protocol_stack(std::unique_ptr<transport_t> transport)
{
    std::string name = transport->name();
    return traced(details::protocol_framed_t::create(std::move(transport)), std::move(name));
}

std::unique_ptr<transport_t> open_serial_transport(const port_setting_t& setting)
{
    if (!opt::serdata.get().empty())
        return replay_of(opt::serdata.get());
    if (!opt::emulate.get().empty())
        return replay_of(opt::emulate.get());
    if (setting.port.empty())
        throw link_error_t(to_utf8(translate(L"Cannot open COM port. No serial port is chosen: choose one under "
                                             L"Device > Configure, \"Serial port\".")));
    auto port = serial_port_t::open(setting.port, opt::com_strict.get());
    port->open(setting.speed_code, setting.handshake, setting.parity);
    return port;
}

std::shared_ptr<protocol_t> make_framed_serial_protocol(const std::wstring& port)
{
    port_setting_t setting;
    setting.port = port;
    return finish_protocol_stack(open_serial_transport(setting));
}

std::shared_ptr<protocol_t> make_device_protocol(const std::wstring& port_setting)
{
    return finish_protocol_stack(open_serial_transport(port_setting_t::parse(port_setting)));
}

std::shared_ptr<protocol_t> make_gateway_protocol(const std::wstring& address)
{
    if (!opt::emulate.get().empty())
        return finish_protocol_stack(replay_of(opt::emulate.get()));
    auto link = std::make_unique<tcp_link_t>();
    link->connect(to_utf8(address));
    return finish_protocol_stack(std::move(link));
}

std::shared_ptr<protocol_t> make_address_protocol(const std::wstring& address, const std::wstring& port_setting)
{
    if (address.find(L'.') != std::wstring::npos || (!address.empty() && address.front() == L'['))
        return make_gateway_protocol(address);
    return make_device_protocol(port_setting);
}

std::shared_ptr<protocol_t> make_server_protocol(const std::wstring& text)
{
    std::string name = "server";
    if (!text.empty())
        name.append(" ").append(to_utf8(text));
    auto server = details::protocol_server_t::create(name, [](const packet_t& request) {
        return std::vector<packet_t>{request};
    });
    return traced(std::move(server), name);
}

} // namespace net
