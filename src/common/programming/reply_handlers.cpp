#include "programming/reply_handlers.hpp"

#include "programming/recorder.hpp"

namespace net::details {

reply_handler_t::reply_handler_t()
{
    md5_init(&md5_);
}

reply_handler_t::~reply_handler_t() = default;

void reply_handler_t::load(const std::vector<std::wstring>& exchanges)
{
    exchanges_ = exchanges;
    next_exchange();
}

void reply_handler_t::next_exchange()
{
    expected_request_.renew();
    recorded_reply_.renew();
    if (cursor_ >= exchanges_.size())
        return;
    const std::wstring& text = exchanges_[cursor_++];
    const auto dash = text.find(L'-');
    if (dash == std::wstring::npos) {
        // The playback ends here: nothing more is expected.
        cursor_ = static_cast<std::uint32_t>(exchanges_.size());
        return;
    }
    expected_request_.assign(from_hex_text(text.substr(0, dash)));
    recorded_reply_.assign(from_hex_text(text.substr(dash + 1)));
}

md5_sum_t reply_handler_t::digest()
{
    if (!finished_) {
        md5_finish(&md5_, digest_.value);
        finished_ = true;
    }
    return digest_;
}

bool reply_handler_t::answer(const packet_t& request, packet_t& reply)
{
    if (!finished_)
        md5_update(request.data(), request.size(), &md5_);
    if (expected_request_.empty() || !(expected_request_ == request))
        return false;
    reply.renew();
    reply.append(recorded_reply_);
    next_exchange();
    return true;
}

bool reply_handler_plim_t::answer(const packet_t& request, packet_t& reply)
{
    if (reply_handler_t::answer(request, reply))
        return true;
    reply.renew();
    return true;
}

bool reply_handler_tarn_t::answer(const packet_t& request, packet_t& reply)
{
    if (reply_handler_t::answer(request, reply))
        return true;
    static constexpr std::uint8_t acknowledge[] = {0xFF, 0x00, 0x00, 0x05, 0x00};
    static constexpr std::uint8_t presence[] = {0xFF, 0x00, 0x01, 0x7F, 0x19};
    if (!request.empty() && request[0] == 254) {
        reply.renew();
        reply.append_bytes(acknowledge, sizeof acknowledge);
        return true;
    }
    if (request.size() >= 5 && request[3] == 127 && request[4] == 24) {
        reply.renew();
        reply.append_bytes(presence, sizeof presence);
        return true;
    }
    return false;
}

} // namespace net::details
