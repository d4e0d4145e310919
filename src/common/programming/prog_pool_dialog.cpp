#include "programming/prog_pool_dialog.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"

#include <utility>

namespace net {

namespace details {

namespace {

void pool_trace_line(const wchar_t* text, int value)
{
    debug_line_t line;
    line.put_string(text);
    line.put_int(value, 10);
    line.end_line();
}

std::uint16_t pool_reply_u16(const packet_t& reply, std::uint32_t offset)
{
    return static_cast<std::uint16_t>(reply.data()[offset] | (reply.data()[offset + 1] << 8));
}

} // namespace

pool_transfer_t::pool_transfer_t(host_t& host, const prog_pool_t& pool, int send_delay_ms,
                                 std::function<void(unsigned ms)> sleep)
    : host_(host), pool_(pool), send_delay_ms_(send_delay_ms), sleep_(std::move(sleep))
{
    if (!sleep_)
        sleep_ = [](unsigned ms) { sleep_ms(ms); };
    current_ = pool_.values_.size();
}

pool_transfer_t::~pool_transfer_t()
{
    detach();
}

void pool_transfer_t::attach(std::shared_ptr<protocol_t> protocol)
{
    detach();
    protocol_ = std::move(protocol);
    auto channel = std::make_unique<channel_mem_fun_t<pool_transfer_t>>(this, &pool_transfer_t::on_reply);
    channel_ = channel.get();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = 0;
        stalled_ = false;
    }
    errors_.store(0);
    protocol_->set_upper(std::move(channel));
}

void pool_transfer_t::detach()
{
    if (protocol_ && channel_)
        protocol_->unhook_upper(channel_);
    channel_ = nullptr;
}

void pool_transfer_t::send_loop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    send_loop_locked();
}

void pool_transfer_t::send_loop_locked()
{
    timeouts_.store(0);
    const auto& items = pool_.values_;
    while (current_ < items.size()) {
        const prog_value_t& item = items[current_];
        packet_t packet;
        prog_pool_t::append_item(packet, item);
        try {
            protocol_->send(packet);
        } catch (const std::exception& e) {
            fail_locked(link_failure_result, from_utf8(e.what()));
            return;
        }
        // The count is of the ticks since the last send: a long stream of items is no silence.
        timeouts_.store(0);
        host_.show_progress(items.size() - current_);
        switch (item.id()) {
        case final_id:
            current_ = items.size();
            host_.transfer_completed();
            return;
        case waiting_id:
            sleep_(waiting_item_pause_ms);
            return;
        case streamed_id:
            ++current_;
            if (send_delay_ms_ > 0)
                sleep_(static_cast<unsigned>(send_delay_ms_));
            continue;
        default:
            return;
        }
    }
    host_.transfer_completed();
}

void pool_transfer_t::advance_locked()
{
    ++current_;
    send_loop_locked();
}

void pool_transfer_t::fail_locked(int result, const std::wstring& text)
{
    current_ = pool_.values_.size();
    host_.transfer_failed(result, text);
}

void pool_transfer_t::on_reply(const packet_t& reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ >= pool_.values_.size())
        return;
    if (stalled_) {
        stalled_ = false;
        host_.transfer_stalled(false);
    }
    if (reply.size() == 0) {
        advance_locked();
        return;
    }
    if (reply.size() < 3)
        return;
    switch (pool_reply_u16(reply, 0)) {
    case unrecognized_code:
        if (reply.size() >= 5 && pool_reply_u16(reply, 3) != streamed_id)
            fail_locked(unrecognized_result, L"Command unrecognized");
        return;
    case status_code:
        if (reply.size() < 4)
            return;
        if (reply.data()[3] != 0) {
            errors_.store(0);
            advance_locked();
        } else if (pool_.values_[current_].id() == image_size_id) {
            fail_locked(image_too_large_result, L"Firmware update image too large");
        } else if (errors_.fetch_add(1) >= max_naks) {
            fail_locked(too_many_errors_result, L"Too many errors in firmware update");
        } else {
            send_loop_locked();
        }
        return;
    case error_code:
        fail_locked(command_error_result, L"Command error");
        return;
    case data_code:
        if (reply.size() > data_offset)
            read_back_.append_bytes(reply.data() + data_offset, reply.size() - data_offset);
        advance_locked();
        return;
    default:
        return;
    }
}

void pool_transfer_t::on_tick()
{
    pool_trace_line(L"Send timeouts ", timeouts_.load());
    if (timeouts_.fetch_add(1) < silent_ticks)
        return;
    // A send loop at work (a stream, a waiting item) is no silence: nothing to resend.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || current_ >= pool_.values_.size())
        return;
    pool_trace_line(L"Send retries ", errors_.load());
    if (errors_.fetch_add(1) < max_resends) {
        send_loop_locked();
    } else if (!stalled_) {
        stalled_ = true;
        host_.transfer_stalled(true);
    }
}

void pool_transfer_t::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = pool_.values_.size();
}

bool pool_transfer_t::finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return current_ >= pool_.values_.size();
}

packet_t pool_transfer_t::read_back() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return read_back_;
}

} // namespace details

} // namespace net
