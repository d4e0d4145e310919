#include "programming/pool_sender.hpp"

#include "base/text.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/programming_helper.hpp"
#include "programming/programming_helper_imp.hpp"

#include <algorithm>
#include <stdexcept>

namespace net {

namespace details {

std::uint32_t pool_sender_t::item_extra_ms(std::uint16_t id) noexcept
{
    switch (id) {
    case 36: return 10000;
    case 12: case 19: case 21: case 22: case 23: case 28: case 29: case 85: case 86: return 20000;
    case 70: return 60000;
    case 16401: return 6000;
    case 16412: case 16420: return 90000;
    case 16430: return 30000;
    case 37: return 5000;
    case 20: return 2000;
    case 30: case 31: return 1000;
    case 53: case 54: return 200;
    default: return default_extra_ms;
    }
}

bool pool_sender_t::travels_alone(std::uint16_t id) noexcept
{
    return id > 0x3FFF || id == 30 || id == 32 || id == 73;
}

namespace {

constexpr std::uint16_t alone_in_packet_id = 77;
constexpr std::uint32_t item_header_bytes = 3;

// Reads the reply's items into `out`; a truncated last item is dropped.
void read_items(const packet_t& reply, std::vector<prog_value_t>& out)
{
    const std::uint8_t* p = reply.data();
    std::uint32_t left = reply.size();
    while (left >= item_header_bytes) {
        const auto id = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        const std::uint32_t length = p[2];
        if (left - item_header_bytes < length)
            break;
        out.emplace_back(id, p + item_header_bytes, length);
        p += item_header_bytes + length;
        left -= item_header_bytes + length;
    }
}

} // namespace

void pool_sender_t::send(prog_pool_t& pool, programming_helper_t& helper, std::uint32_t max_packet_bytes,
                         prog_feedback_t* feedback)
{
    packet_t packet;
    std::uint32_t extras = 0;
    std::size_t appended = 0;
    const std::size_t total = pool.values_.size();

    const auto flush_with = [&](std::uint32_t timeout_ms) {
        const bool answered = pool.exchange(helper, packet, timeout_ms) || pool.exchange(helper, packet, timeout_ms);
        if (!answered)
            throw timeout_exception_t();
        packet.renew();
        if (feedback != nullptr)
            feedback->progress(total - appended);
    };
    const auto flush = [&] {
        if (packet.size() == 0)
            return;
        flush_with(std::min<std::uint32_t>(base_wait_ms + extras, prog_pool_t::max_reply_wait_ms));
        extras = 0;
    };

    // Copy the values: a derived pool's exchange may not change what is being sent.
    const std::vector<prog_value_t> values = pool.values_;
    for (const auto& value : values) {
        const std::uint16_t id = value.id();
        if (id == alone_in_packet_id) {
            flush();
            prog_pool_t::append_item(packet, value);
            ++appended;
            flush_with(base_wait_ms);
            extras += item_extra_ms(id);
            continue;
        }
        if (travels_alone(id))
            flush();
        else if (packet.size() != 0 && packet.size() + item_header_bytes + value.length() > max_packet_bytes)
            flush();
        prog_pool_t::append_item(packet, value);
        ++appended;
        extras += item_extra_ms(id);
        if (travels_alone(id))
            flush();
    }
    flush();
}

bool pool_sender_t::exchange(prog_pool_t& pool, programming_helper_t& helper, packet_t& packet, std::uint32_t timeout_ms)
{
    helper.send(packet);
    packet_t reply;
    if (!helper.wait_reply(reply, timeout_ms))
        return false;
    // Every refusal among the reply's items goes to the helper's refusals, which the
    // programming engine judges when the device's operation ends. They are noted here, as the
    // items are read, so that a derived pool whose exchange keeps only the last packet's
    // replies (or clears them) cannot hide one.
    std::vector<prog_value_t> items;
    read_items(reply, items);
    for (const prog_value_t& item : items)
        helper.refusals().note(item);
    pool.replies_.insert(pool.replies_.end(), std::make_move_iterator(items.begin()),
                         std::make_move_iterator(items.end()));
    return true;
}

} // namespace details

prog_pool_sender_t* install_prog_pool_sender() noexcept
{
    static details::pool_sender_t sender;
    return set_prog_pool_sender(&sender);
}

bool prog_pool_step_t::request(std::uint16_t code, packet_istream_t& reply)
{
    return exchange(code, reply, false);
}

bool prog_pool_step_t::request_answered(std::uint16_t code, packet_istream_t& reply)
{
    return exchange(code, reply, true);
}

bool prog_pool_step_t::exchange(std::uint16_t code, packet_istream_t& reply, bool silence_throws, std::uint8_t* length_out)
{
    packet_t out;
    out << le16_t(code) << u8_t(0);
    helper_.send(out);
    reply.reserve(max_reply_bytes);
    if (!try_receive(helper_, reply, reply_timeout_ms)) {
        if (silence_throws)
            throw timeout_exception_t();
        return false;
    }
    std::uint16_t id = 0;
    std::uint8_t length = 0;
    reply.read_u16(id).read_u8(length);
    if (length_out)
        *length_out = length;
    if (id == 1)
        return false;
    if (id != (code | 0x8000u))
        throw std::runtime_error("Wrong reply");
    return true;
}

bool prog_pool_step_t::request_u16(std::uint16_t code, std::uint16_t& value)
{
    packet_istream_t reply;
    if (!request(code, reply))
        return false;
    reply.read_u16(value);
    return true;
}

bool prog_pool_step_t::request_read(std::uint16_t code, packet_istream_t& reply, std::uint8_t* length)
{
    try {
        return exchange(code, reply, true, length);
    } catch (const timeout_exception_t&) {
        throw std::runtime_error("Wrong reply");
    }
}

bool prog_pool_step_t::request_text(std::uint16_t code, std::wstring& text)
{
    packet_istream_t reply;
    std::uint8_t length = 0;
    if (!request_read(code, reply, &length))
        return false;
    std::string bytes;
    for (std::uint8_t i = 0; i < length; ++i) {
        const std::uint8_t byte = reply.read_u8();
        if (byte == 0)
            break;
        bytes += static_cast<char>(byte);
    }
    text = from_utf8(bytes);
    return true;
}

bool prog_pool_step_t::request_event(std::uint16_t code, plant::aux_entry_t& entry)
{
    packet_istream_t reply;
    if (!request_read(code, reply))
        return false;
    reply.read_u8(entry.kind).read_u32(entry.value).read_u32(entry.range);
    return true;
}

bool prog_pool_step_t::request_no_reply(std::uint16_t code)
{
    packet_istream_t reply;
    return request(code, reply) && reply.at_end();
}

} // namespace net
