#include "programming/recorder.hpp"

#include "base/text.hpp"

namespace net::details {

std::wstring to_hex_text(const packet_t& packet)
{
    std::wstring text;
    text.reserve(packet.size() * 2);
    for (std::uint8_t byte : packet)
        text += format_number(byte, 16, 2);
    return text;
}

std::wstring make_exchange_text(const packet_t& request, const packet_t& reply)
{
    return to_hex_text(request) + L"-" + to_hex_text(reply);
}

packet_t from_hex_text(const std::wstring& text)
{
    packet_t packet;
    for (std::size_t at = 0; at < text.size(); at += 2)
        packet.push_back(static_cast<std::uint8_t>(parse_unsigned(text.substr(at, 2), 16) & 0xFFu));
    return packet;
}

// ---- exchange recorder ----------------------------------------------------------------------

exchange_recorder_t::exchange_recorder_t() = default;

bool exchange_recorder_t::is_bus_frame(const packet_t& packet)
{
    if (packet.size() != 6)
        return false;
    const std::uint8_t first = packet[0];
    return first == 254 || first == 255 || first == 103;
}

bool exchange_recorder_t::reply_counts(const packet_t& packet)
{
    if (!is_bus_frame(packet))
        return !packet.empty();
    return packet[0] == 103 || (packet[3] == 5 && packet[4] != 0) || (packet[3] == 127 && packet[4] == 25 && packet[2] != 1);
}

void exchange_recorder_t::on_request(const packet_t& packet)
{
    if (is_bus_frame(packet))
        return;
    std::lock_guard lock(mutex_);
    last_request_.assign(packet);
    awaiting_.exchange(1);
}

void exchange_recorder_t::on_reply(const packet_t& packet)
{
    if (awaiting_.load() == 0)
        return;
    std::lock_guard lock(mutex_);
    if (awaiting_.exchange(0) == 0)
        return;
    if (reply_counts(packet))
        exchanges_.push_back(make_exchange_text(last_request_, packet));
}

bool exchange_recorder_t::get_exchanges(std::vector<std::wstring>& list) const
{
    std::lock_guard lock(mutex_);
    list = exchanges_;
    return !list.empty();
}

// ---- recording layer ------------------------------------------------------------------------

protocol_recorder_t::protocol_recorder_t()
{
    md5_init(&md5_);
}

protocol_recorder_t::~protocol_recorder_t() = default;

void protocol_recorder_t::digest_bytes(const packet_t& packet)
{
    std::lock_guard lock(md5_mutex_);
    // A finished context takes no more bytes: the kept digest is the signature's.
    if (!finished_)
        md5_update(packet.data(), packet.size(), &md5_);
}

void protocol_recorder_t::send(const packet_t& packet)
{
    digest_bytes(packet);
    recorder_.on_request(packet);
    send_lower(packet);
}

void protocol_recorder_t::receive(const packet_t& packet)
{
    recorder_.on_reply(packet);
    send_upper(packet);
}

void protocol_recorder_t::record(const packet_t& packet)
{
    digest_bytes(packet);
}

signature_t protocol_recorder_t::get_signature()
{
    signature_t signature;
    {
        std::lock_guard lock(md5_mutex_);
        if (!finished_) {
            md5_finish(&md5_, digest_.value);
            finished_ = true;
        }
        signature.md5 = digest_;
    }
    recorder_.get_exchanges(signature.packets);
    return signature;
}

} // namespace net::details
