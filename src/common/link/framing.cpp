#include "link/framing.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <utility>

namespace net {

namespace {

void append_escaped(packet_t& out, std::uint8_t byte)
{
    if (framing_needs_escape(byte))
        out.push_back(framing::escape_byte);
    out.push_back(byte);
}

} // namespace

std::size_t framing_escaped_size(const std::uint8_t* bytes, std::size_t count) noexcept
{
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i)
        size += framing_escaped_size(bytes[i]);
    return size;
}

std::uint8_t framing_checksum(const std::uint8_t* bytes, std::size_t count) noexcept
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return sum;
}

void append_frame(packet_t& out, const std::uint8_t* payload, std::size_t count)
{
    // Start, end, checksum and its escape: 4 bytes beside the escaped payload.
    const std::size_t framed = framing_escaped_size(payload, count) + 4;
    if (framed > std::size_t{0xFFFFFFFFu} - out.size())
        throw std::length_error("frame larger than a packet can hold");
    out.reserve(out.size() + static_cast<std::uint32_t>(framed));
    out.push_back(framing::start_byte);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = static_cast<std::uint8_t>(sum + payload[i]);
        append_escaped(out, payload[i]);
    }
    out.push_back(framing::end_byte);
    append_escaped(out, sum);
}

void append_frame(packet_t& out, const packet_t& payload)
{
    if (&out == &payload) {
        const packet_t copy(payload);
        append_frame(out, copy.data(), copy.size());
        return;
    }
    append_frame(out, payload.data(), payload.size());
}

packet_t encode_frame(const packet_t& payload)
{
    packet_t out(0);
    out.set_serial(payload.serial());
    append_frame(out, payload);
    return out;
}

// ---------------------------------------------------------------------------------------

frame_decoder_t::frame_decoder_t(frame_handler_t on_frame, std::uint32_t max_payload)
    : on_frame_(std::move(on_frame)), max_payload_(max_payload)
{
}

void frame_decoder_t::reset() noexcept
{
    state_ = state_e::hunt;
    raw_.clear();
    payload_.clear();
}

frame_decoder_t::stats_t frame_decoder_t::stats() const noexcept
{
    stats_t s;
    s.frames = frames_.load(std::memory_order_relaxed);
    s.bad_checksums = bad_checksums_.load(std::memory_order_relaxed);
    s.broken_frames = broken_frames_.load(std::memory_order_relaxed);
    s.skipped_bytes = skipped_bytes_.load(std::memory_order_relaxed);
    return s;
}

void frame_decoder_t::feed(const std::uint8_t* bytes, std::size_t count)
{
    const std::uint8_t* p = bytes;
    const std::uint8_t* const end = bytes + count;
    while (p != end) {
        if (state_ == state_e::hunt) {
            // Skip to the next start byte in one scan.
            const auto* start =
                static_cast<const std::uint8_t*>(std::memchr(p, framing::start_byte, end - p));
            const std::uint8_t* stop = start ? start : end;
            if (stop != p)
                bump(skipped_bytes_, static_cast<std::uint64_t>(stop - p));
            p = stop;
            if (p == end)
                break;
        } else if (state_ == state_e::payload) {
            // Take the run of ordinary payload bytes up to the next framing byte in one go.
            const std::size_t room = max_payload_ > payload_.size() ? max_payload_ - payload_.size() : 0;
            const std::uint8_t* const limit =
                p + std::min<std::size_t>(static_cast<std::size_t>(end - p), room);
            const std::uint8_t* run = p;
            std::uint8_t sum = sum_;
            while (run != limit && !framing_needs_escape(*run))
                sum = static_cast<std::uint8_t>(sum + *run++);
            if (run != p) {
                const auto n = static_cast<std::uint32_t>(run - p);
                payload_.append_bytes(p, n);
                raw_.insert(raw_.end(), p, run);
                sum_ = sum;
                p = run;
                continue;
            }
        }
        const std::uint8_t byte = *p++;
        const step_e result = step(byte, true);
        if (result != step_e::ok)
            recover(result, byte, true);
    }
}

frame_decoder_t::step_e frame_decoder_t::step(std::uint8_t byte, bool fresh)
{
    switch (state_) {
    case state_e::hunt:
        if (byte == framing::start_byte) {
            state_ = state_e::payload;
            counted_ = fresh;
            sum_ = 0;
            payload_.clear();
            raw_.clear();
            raw_.push_back(byte);
        } else if (fresh) {
            bump(skipped_bytes_);
        }
        return step_e::ok;

    case state_e::payload:
        if (byte == framing::start_byte)
            return give_up(broken_frames_, step_e::restart);
        raw_.push_back(byte);
        if (byte == framing::escape_byte) {
            state_ = state_e::payload_escape;
            return step_e::ok;
        }
        if (byte == framing::end_byte) {
            state_ = state_e::checksum;
            return step_e::ok;
        }
        return add_payload(byte);

    case state_e::payload_escape:
        raw_.push_back(byte);
        if (!framing_needs_escape(byte))
            return give_up(broken_frames_, step_e::failed);
        state_ = state_e::payload;
        return add_payload(byte);

    case state_e::checksum:
        if (byte == framing::start_byte)
            return give_up(broken_frames_, step_e::restart);
        raw_.push_back(byte);
        if (byte == framing::escape_byte) {
            state_ = state_e::checksum_escape;
            return step_e::ok;
        }
        if (byte == framing::end_byte)
            return give_up(broken_frames_, step_e::failed);
        return finish(byte);

    case state_e::checksum_escape:
        raw_.push_back(byte);
        if (!framing_needs_escape(byte))
            return give_up(broken_frames_, step_e::failed);
        return finish(byte);
    }
    return step_e::ok;
}

frame_decoder_t::step_e frame_decoder_t::add_payload(std::uint8_t byte)
{
    if (payload_.size() >= max_payload_)
        return give_up(broken_frames_, step_e::failed);
    payload_.push_back(byte);
    sum_ = static_cast<std::uint8_t>(sum_ + byte);
    return step_e::ok;
}

frame_decoder_t::step_e frame_decoder_t::finish(std::uint8_t checksum)
{
    if (checksum != sum_)
        return give_up(bad_checksums_, step_e::failed);
    // The decoder is hunting again before the handler runs, so a handler that throws
    // leaves it consistent.
    state_ = state_e::hunt;
    raw_.clear();
    bump(frames_);
    payload_.set_serial(next_packet_serial());
    on_frame_(payload_);
    return step_e::ok;
}

void frame_decoder_t::recover(step_e result, std::uint8_t byte, bool fresh)
{
    // Bytes still to decode, each with whether it came from the caller (fresh) or from a
    // dropped frame (rescanned).
    std::deque<std::pair<std::uint8_t, bool>> work;
    auto drop = [&](step_e r, std::uint8_t b, bool f) {
        // The byte that restarted the frame comes after that frame's own bytes.
        if (r == step_e::restart)
            work.emplace_front(b, f);
        for (std::size_t i = raw_.size(); i > 1; --i)
            work.emplace_front(raw_[i - 1], false);
        state_ = state_e::hunt;
        raw_.clear();
        payload_.clear();
    };
    drop(result, byte, fresh);
    while (!work.empty()) {
        const auto [b, f] = work.front();
        work.pop_front();
        const step_e r = step(b, f);
        if (r != step_e::ok)
            drop(r, b, f);
    }
}

} // namespace net
