#pragma once
// The service layer: finds the device at the end of a link.
//
// Chained over a lower protocol, it asks the device who it is (service message 0x01, wire.hpp)
// and waits for a service message: the answer 0x02 or an unasked announcement 0x07, each
// carrying the device's 32-bit address. On the first one it calls its handler, once, on
// the link's reader thread (possibly before make_service_protocol has returned). From then
// on the layer is the stack of that device: packets sent down go to it, packets coming up
// go to the layer's upper channel. Packets that come up before the device is known are
// dropped.
//
// Over a selector 0 layer (the first layer below it that is not a chainer) the layer speaks
// the selector's payloads: [kind, address...]; over any other layer it speaks whole
// payloads with the selector byte: [0x00, kind, address...].
#include "link/protocol.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace net {
namespace details {

class protocol_service_t : public protocol_base_t {
public:
    using handler_t = std::function<void(std::shared_ptr<protocol_t> stack, std::uint32_t address)>;

    protocol_service_t(handler_t handler, bool over_selector);
    ~protocol_service_t() override;

    void receive(const packet_t& packet) override;

    // The stack handed to the handler (the service layer chained on its lower protocol).
    void set_stack(const std::shared_ptr<protocol_t>& stack);
    // Sends the identification request down.
    void request_identification();
    bool found() const { return found_; }
    // The device's address once found, else 0.
    std::uint32_t address() const { return address_; }
    bool over_selector() const { return over_selector_; }

    // The address carried by a service message in the given form, or false.
    static bool parse_service_message(const packet_t& packet, bool over_selector, std::uint32_t& address);

private:
    std::weak_ptr<protocol_t> stack_; // set before packets come up
    handler_t handler_;
    const bool over_selector_;
    std::mutex mutex_;
    std::atomic<bool> found_{false};
    std::atomic<std::uint32_t> address_{0};
};

} // namespace details

// The service layer over `lower`, with a handler of the device's address or of the stack
// to use and the address. Throws when the identification request cannot be sent.
std::shared_ptr<protocol_t> make_service_protocol(std::shared_ptr<protocol_t> lower,
                                                  std::function<void(std::uint32_t address)> handler);
std::shared_ptr<protocol_t> make_service_protocol(
    std::shared_ptr<protocol_t> lower, std::function<void(std::shared_ptr<protocol_t> stack, std::uint32_t address)> handler);

// Finds the device at the end of `lower` through a service layer and gives its address,
// waiting at most `timeout`. Throws link_timeout_t "No reply from <link> within <n> ms", or
// what sending the request throws.
std::uint32_t identify_device(std::shared_ptr<protocol_t> lower, std::chrono::milliseconds timeout);

} // namespace net
