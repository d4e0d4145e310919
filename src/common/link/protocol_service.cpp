#include "link/protocol_service.hpp"

#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_tracer.hpp"
#include "link/transport.hpp"

#include "base/text.hpp"
#include "link/wire.hpp"

#include <future>
#include <stdexcept>

namespace net {
namespace details {
namespace {

std::uint32_t le32_at(const packet_t& packet, std::uint32_t at)
{
    return std::uint32_t(packet[at]) | std::uint32_t(packet[at + 1]) << 8 | std::uint32_t(packet[at + 2]) << 16
           | std::uint32_t(packet[at + 3]) << 24;
}

bool is_service_kind(std::uint8_t kind)
{
    return kind == wire::service_answer || kind == wire::service_announce;
}

// Remembers the first layer below the start that is not a chainer.
class first_layer_t : public visitor_t {
public:
    bool goes_up() const override { return false; }
    void visit(protocol_t& layer) override
    {
        if (!first && !dynamic_cast<protocol_chainer_t*>(&layer))
            first = &layer;
    }
    protocol_t* first = nullptr;
};

bool is_over_selector_0(protocol_t& lower)
{
    first_layer_t finder;
    lower.accept(finder);
    const auto* selector = dynamic_cast<const protocol_selector_t*>(finder.first);
    return selector && selector->value() == wire::selector_service;
}

} // namespace

protocol_service_t::protocol_service_t(handler_t handler, bool over_selector)
    : handler_(std::move(handler))
    , over_selector_(over_selector)
{
}

protocol_service_t::~protocol_service_t() = default;

void protocol_service_t::set_stack(const std::shared_ptr<protocol_t>& stack)
{
    stack_ = stack;
}

bool protocol_service_t::parse_service_message(const packet_t& packet, bool over_selector, std::uint32_t& address)
{
    if (over_selector) {
        if (packet.size() != wire::service_message_size - 1 || !is_service_kind(packet[0]))
            return false;
        address = le32_at(packet, 1);
        return true;
    }
    if (packet.size() != wire::service_message_size || packet[0] != wire::selector_service || !is_service_kind(packet[1]))
        return false;
    address = le32_at(packet, 2);
    return true;
}

void protocol_service_t::receive(const packet_t& packet)
{
    if (found_) {
        send_upper(packet);
        return;
    }
    std::uint32_t address = 0;
    if (!parse_service_message(packet, over_selector_, address))
        return;
    {
        std::lock_guard lock(mutex_);
        if (found_)
            return;
        address_ = address;
        found_ = true;
    }
    // The stack is gone when its last holder let go while this packet came up.
    if (auto stack = stack_.lock(); stack && handler_)
        handler_(std::move(stack), address);
}

void protocol_service_t::request_identification()
{
    packet_t request;
    if (!over_selector_)
        request.push_back(wire::selector_service);
    request.push_back(wire::service_identify);
    send(request);
}

} // namespace details

std::shared_ptr<protocol_t> make_service_protocol(
    std::shared_ptr<protocol_t> lower, std::function<void(std::shared_ptr<protocol_t> stack, std::uint32_t address)> handler)
{
    if (!lower)
        throw std::invalid_argument("make_service_protocol needs a lower protocol");
    const bool over_selector = details::is_over_selector_0(*lower);
    auto service = std::make_shared<details::protocol_service_t>(std::move(handler), over_selector);
    // The chainer is the stack: releasing it unhooks the service layer and waits for a
    // delivery under way. The handler gets it, so it is known before packets can come up.
    auto stack = std::make_shared<details::protocol_chainer_t>(service, std::move(lower),
                                                               details::protocol_chainer_t::defer_hook_t{});
    service->set_stack(stack);
    stack->hook();
    service->request_identification();
    return stack;
}

std::shared_ptr<protocol_t> make_service_protocol(std::shared_ptr<protocol_t> lower,
                                                  std::function<void(std::uint32_t address)> handler)
{
    return make_service_protocol(std::move(lower), [handler = std::move(handler)](std::shared_ptr<protocol_t>, std::uint32_t address) {
        if (handler)
            handler(address);
    });
}

std::uint32_t identify_device(std::shared_ptr<protocol_t> lower, std::chrono::milliseconds timeout)
{
    if (!lower)
        throw std::invalid_argument("identify_device needs a lower protocol");
    const std::string name = link_name_of(*lower);
    auto found = std::make_shared<std::promise<std::uint32_t>>();
    auto result = found->get_future();
    auto once = std::make_shared<std::once_flag>();
    auto service = make_service_protocol(std::move(lower), [found, once](std::uint32_t address) {
        std::call_once(*once, [&] { found->set_value(address); });
    });
    if (result.wait_for(timeout) != std::future_status::ready)
        throw link_timeout_t(to_utf8(translate(L"No reply from")) + " " + name + " "
                             + to_utf8(translate(L"within")) + " " + std::to_string(timeout.count()) + " ms");
    return result.get();
}

} // namespace net
