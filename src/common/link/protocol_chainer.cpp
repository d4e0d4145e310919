#include "link/protocol_chainer.hpp"

#include <stdexcept>

namespace net {
namespace details {

protocol_chainer_t::protocol_chainer_t(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower)
    : protocol_chainer_t(std::move(upper), std::move(lower), defer_hook_t{})
{
    hook();
}

protocol_chainer_t::protocol_chainer_t(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower, defer_hook_t)
    : upper_(std::move(upper))
    , lower_(std::move(lower))
{
    if (!upper_ || !lower_)
        throw std::invalid_argument("make_chainer needs two protocols");
}

void protocol_chainer_t::hook()
{
    upper_->set_lower(std::make_unique<layer_channel_t>(lower_, layer_channel_t::direction_e::down));
    auto hook = std::make_unique<layer_channel_t>(upper_, layer_channel_t::direction_e::up);
    hook_ = hook.get();
    lower_->set_upper(std::move(hook));
}

protocol_chainer_t::~protocol_chainer_t()
{
    if (hook_)
        lower_->unhook_upper(hook_);
}

bool protocol_chainer_t::unhook_upper(const channel_t* installed)
{
    return upper_->unhook_upper(installed);
}

void protocol_chainer_t::send(const packet_t& packet)
{
    upper_->send(packet);
}

void protocol_chainer_t::receive(const packet_t& packet)
{
    lower_->receive(packet);
}

void protocol_chainer_t::set_lower(std::unique_ptr<channel_t> channel)
{
    lower_->set_lower(std::move(channel));
}

void protocol_chainer_t::set_upper(std::unique_ptr<channel_t> channel)
{
    upper_->set_upper(std::move(channel));
}

void protocol_chainer_t::accept(visitor_t& visitor)
{
    visitor.visit(*this);
    (visitor.goes_up() ? lower_ : upper_)->accept(visitor);
}

} // namespace details

std::shared_ptr<protocol_t> make_chainer(std::shared_ptr<protocol_t> upper, std::shared_ptr<protocol_t> lower)
{
    return std::make_shared<details::protocol_chainer_t>(std::move(upper), std::move(lower));
}

} // namespace net
