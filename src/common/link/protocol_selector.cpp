#include "link/protocol_selector.hpp"

namespace net {
namespace details {

void protocol_selector_t::send(const packet_t& packet)
{
    packet_t out(packet.size() + 1);
    out.set_serial(packet.serial());
    out.push_back(value_);
    out.append(packet);
    send_lower(out);
}

void protocol_selector_t::receive(const packet_t& packet)
{
    if (packet.empty() || packet[0] != value_)
        return;
    packet_t in(packet.data() + 1, packet.size() - 1);
    in.set_serial(packet.serial());
    send_upper(in);
}

void protocol_multiplexer_t::receive(const packet_t& packet)
{
    std::shared_ptr<protocol_t> target;
    if (!packet.empty()) {
        std::lock_guard lock(branches_mutex_);
        const auto it = branches_.find(packet[0]);
        if (it != branches_.end())
            target = it->second.lock();
    }
    if (target)
        target->receive(packet);
    else
        send_upper(packet);
}

namespace {

// A branch keeps its multiplexer alive and sends through it.
class mux_branch_t : public protocol_selector_t {
public:
    mux_branch_t(std::uint8_t value, std::shared_ptr<protocol_multiplexer_t> mux)
        : protocol_selector_t(value)
        , mux_(std::move(mux))
    {
    }

private:
    std::shared_ptr<protocol_multiplexer_t> mux_;
};

} // namespace

std::shared_ptr<protocol_t> protocol_multiplexer_t::branch(std::uint8_t value)
{
    auto self = std::static_pointer_cast<protocol_multiplexer_t>(shared_from_this());
    auto branch = std::make_shared<mux_branch_t>(value, self);
    branch->set_lower(std::make_unique<layer_channel_t>(self, layer_channel_t::direction_e::down));
    std::lock_guard lock(branches_mutex_);
    branches_[value] = branch;
    return branch;
}

} // namespace details

std::shared_ptr<protocol_t> make_selector(std::uint8_t value)
{
    return std::make_shared<details::protocol_selector_t>(value);
}

std::shared_ptr<details::protocol_multiplexer_t> make_multiplexer()
{
    return std::make_shared<details::protocol_multiplexer_t>();
}

} // namespace net
