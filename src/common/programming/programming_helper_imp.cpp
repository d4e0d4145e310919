#include "programming/programming_helper_imp.hpp"

namespace net {

bool try_receive(programming_helper_t& helper, packet_istream_t& reply, std::uint32_t timeout_ms)
{
    if (auto* source = dynamic_cast<details::reply_source_t*>(&helper))
        return source->try_receive(reply, timeout_ms);
    const bool received = helper.wait_reply(reply, timeout_ms);
    reply.rewind();
    return received;
}

packet_istream_t receive(programming_helper_t& helper, std::uint32_t timeout_ms)
{
    if (auto* source = dynamic_cast<details::reply_source_t*>(&helper))
        return source->receive(timeout_ms);
    packet_istream_t reply;
    if (!try_receive(helper, reply, timeout_ms))
        throw timeout_exception_t();
    return reply;
}

packet_istream_t receive_first(programming_helper_t& helper, std::uint32_t timeout_ms, std::uint32_t repeat_ms)
{
    if (auto* source = dynamic_cast<details::reply_source_t*>(&helper))
        return source->receive_first(timeout_ms, repeat_ms);
    if (auto* link = dynamic_cast<details::programming_helper_link_t*>(&helper))
        return link->receive_first(timeout_ms, repeat_ms);
    return receive(helper, timeout_ms);
}

namespace details {

programming_helper_link_t::programming_helper_link_t(std::shared_ptr<protocol_t> protocol, programming_clock_t& clock)
    : protocol_(std::move(protocol)), replies_(clock)
{
    if (!protocol_)
        throw std::invalid_argument("programming helper without a protocol stack");
    auto channel = std::make_unique<channel_mem_fun_t<programming_helper_link_t>>(this, &programming_helper_link_t::on_reply);
    channel_ = channel.get();
    protocol_->set_upper(std::move(channel));
}

programming_helper_link_t::~programming_helper_link_t()
{
    protocol_->unhook_upper(channel_);
}

void programming_helper_link_t::send(const packet_t& packet)
{
    protocol_->send(packet);
}

bool programming_helper_link_t::wait_reply(packet_t& reply, std::uint32_t timeout_ms)
{
    return replies_.pop(reply, timeout_ms);
}

packet_istream_t programming_helper_link_t::receive_first(std::uint32_t timeout_ms, std::uint32_t repeat_ms)
{
    constexpr int max_repeats = 4;
    packet_istream_t reply = receive(timeout_ms);
    for (int i = 0; i < max_repeats && replies_.drop_repeat(reply, repeat_ms); ++i) {
    }
    return reply;
}

void programming_helper_link_t::cancel_replies()
{
    replies_.cancel();
}

void programming_helper_link_t::wait(std::uint32_t ms)
{
    replies_.clock().sleep_ms(ms);
}

void programming_helper_link_t::on_reply(const packet_t& packet)
{
    replies_.push(packet);
}

} // namespace details
} // namespace net
