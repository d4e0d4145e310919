#include "programming/plim_layers.hpp"

#include "base/text.hpp"
#include "core/commands.hpp"
#include "link/packet_istream.hpp"
#include "link/protocol_chainer.hpp"

namespace net {
namespace details {

void protocol_macplim_t::send(const packet_t& packet)
{
    packet_t out;
    out << le32_t(address_);
    out.append(packet);
    send_lower(out);
}

void protocol_macplim_t::send_byte(std::uint8_t byte)
{
    packet_t out;
    out << u8_t(byte);
    send(out);
}

std::shared_ptr<protocol_t> make_macplim(std::shared_ptr<protocol_t> lower, std::uint32_t address)
{
    return make_chainer(std::make_shared<protocol_macplim_t>(address), std::move(lower));
}

query_l3_addr_t::query_l3_addr_t(std::shared_ptr<protocol_t> mac, std::uint32_t target, programming_clock_t& clock)
    : mac_(std::move(mac)), target_(target & 0xFFFFFF), clock_(&clock)
{
    auto channel = std::make_unique<channel_mem_fun_t<query_l3_addr_t>>(this, &query_l3_addr_t::on_reply);
    channel_ = channel.get();
    mac_->set_upper(std::move(channel));
    packet_t request;
    request << u8_t(request_code) << le24_t(target_) << le32_t(0);
    mac_->send(request);
}

query_l3_addr_t::~query_l3_addr_t()
{
    mac_->unhook_upper(channel_);
}

void query_l3_addr_t::on_reply(const packet_t& packet)
{
    if (packet.size() < answer_size)
        return;
    packet_istream_t in(packet);
    std::uint32_t device = 0, address = 0;
    std::uint8_t kind = 0;
    in.read_u32(device).read_u8(kind);
    in.read_u8();
    in.read_u8();
    in.read_u8();
    in.read_u32(address);
    if (kind != answer_kind || (device & 0xFFFFFF) != target_)
        return;
    {
        std::lock_guard lock(mutex_);
        answers_.push_back(address);
    }
    arrived_.notify_all();
}

bool query_l3_addr_t::wait(std::uint32_t& address, std::uint32_t ms)
{
    std::unique_lock lock(mutex_);
    const auto deadline = clock_->now_ms() + ms;
    if (!clock_->wait_until(lock, arrived_, deadline, [this] { return !answers_.empty(); }))
        return false;
    address = answers_.front();
    answers_.pop_front();
    return true;
}

std::uint32_t find_password_node(const std::shared_ptr<protocol_t>& lower, std::uint32_t connected,
                                 std::uint32_t node_identifier, programming_clock_t& clock)
{
    auto mac = make_macplim(lower, connected);
    query_l3_addr_t query(mac, node_identifier, clock);
    std::uint32_t address = 0;
    if (!query.wait(address, l3_answer_timeout_ms))
        doc::throw_document_exception(translate(L"Cannot contact password node"));
    return address;
}

} // namespace details
} // namespace net
