#pragma once
// The host's side of a gateway link as a programming session lays it out, without the
// session: the device stack on a serial port (the device emulator's pseudo-terminal), a
// selector multiplexer on it, and per bus device a layer that puts the device's 16-bit
// address (low byte first) in front of every request and lets up only that device's
// replies, without the address. Header-only, so benchmarks can use it too.
#include "link/device_stacks.hpp"
#include "link/packet.hpp"
#include "link/protocol.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/wire.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace test {

class device_address_layer_t : public net::details::protocol_base_t {
public:
    explicit device_address_layer_t(std::uint16_t address) : address_(address) {}
    void send(const net::packet_t& packet) override
    {
        net::packet_t out;
        out << net::le16_t(address_);
        out.append(packet);
        send_lower(out);
    }
    void receive(const net::packet_t& packet) override
    {
        if (packet.size() >= 2 && (packet[0] | (packet[1] << 8)) == address_)
            send_upper(net::packet_t(packet.data() + 2, packet.size() - 2));
    }

private:
    std::uint16_t address_;
};

class session_stack_t {
public:
    static constexpr std::uint8_t service_selector = net::wire::selector_service;
    static constexpr std::uint8_t device_selector = net::wire::selector_program;
    static constexpr std::uint8_t tarn_selector = net::wire::selector_tarn;

    // The stack on the serial port at `port` (a port setting text).
    explicit session_stack_t(const std::string& port)
        : multiplexer_(net::make_multiplexer()),
          stack_(net::make_chainer(multiplexer_, net::make_device_protocol(std::wstring(port.begin(), port.end()))))
    {
    }

    // The service messages (selector 0).
    std::shared_ptr<net::protocol_t> service() { return multiplexer_->branch(service_selector); }
    // The programming frames of the bus device at `address`.
    std::shared_ptr<net::protocol_t> device(std::uint16_t address)
    {
        return net::make_chainer(std::make_shared<device_address_layer_t>(address),
                                 multiplexer_->branch(device_selector));
    }
    // The Tarn bus relayed by the gateway.
    std::shared_ptr<net::protocol_t> tarn() { return multiplexer_->branch(tarn_selector); }

private:
    std::shared_ptr<net::details::protocol_multiplexer_t> multiplexer_;
    std::shared_ptr<net::protocol_t> stack_;
};

} // namespace test
