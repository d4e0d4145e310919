#include "link/framing.hpp"

#include <algorithm>
#include <cstring>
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
    drop();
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
            p = take_payload(p, end);
            if (p == end)
                break;
        }
        step(*p++);
    }
}

void frame_decoder_t::make_room(std::size_t bytes)
{
    const std::size_t payload_need = std::size_t{length_} + bytes;
    if (payload_.size() < payload_need)
        payload_.resize(std::max(payload_need, 2 * payload_.size()));
    const std::size_t hidden_need = hidden_count_ + bytes;
    if (hidden_.size() < hidden_need)
        hidden_.resize(std::max(hidden_need, 2 * hidden_.size()));
}

const std::uint8_t* frame_decoder_t::take_payload(const std::uint8_t* p, const std::uint8_t* const end)
{
    // Ordinary bytes in runs and whole escape pairs in one loop, up to the payload limit; any
    // other framing byte, an escape pair cut by the end of the piece and the limit itself go
    // through step(). The loop keeps everything in locals: its byte stores could otherwise
    // make the compiler read the members again after each of them.
    const std::uint32_t size = payload_size();
    const std::size_t room = std::min<std::size_t>(max_payload_ > size ? max_payload_ - size : 0,
                                                   static_cast<std::size_t>(end - p));
    if (room == 0)
        return p;
    make_room(room);
    std::uint8_t* const first = payload_.data();
    std::uint8_t* out = first + length_;
    std::uint8_t* const out_end = out + room;
    std::uint32_t* hidden = hidden_.data() + hidden_count_;
    std::uint8_t sum = sum_;
    const std::uint8_t* const last = end - 1; // an escape pair begins before it
    while (p != end && out != out_end) {
        if (!framing_needs_escape(*p)) {
            const std::uint8_t* const limit =
                p + std::min(static_cast<std::size_t>(end - p), static_cast<std::size_t>(out_end - out));
            const std::uint8_t* run = p;
            while (run != limit && !framing_needs_escape(*run))
                sum = static_cast<std::uint8_t>(sum + *run++);
            const auto n = static_cast<std::size_t>(run - p);
            std::memcpy(out, p, n);
            out += n;
            p = run;
            continue;
        }
        // Escape pairs; an escaped start byte, the bulk of hostile input, is told by one compare.
        while (p < last && out != out_end) {
            if (p[0] == framing::escape_byte && p[1] == framing::start_byte) {
                *out++ = framing::start_byte;
                *hidden++ = static_cast<std::uint32_t>(out - first);
            } else if (p[0] == framing::escape_byte && framing_needs_escape(p[1])) {
                *out++ = p[1];
            } else {
                break;
            }
            sum = static_cast<std::uint8_t>(sum + p[1]);
            p += 2;
        }
        if (p == end || out == out_end || framing_needs_escape(*p))
            break;
    }
    length_ = static_cast<std::uint32_t>(out - first);
    hidden_count_ = static_cast<std::size_t>(hidden - hidden_.data());
    sum_ = sum;
    return p;
}

void frame_decoder_t::step(std::uint8_t byte)
{
    switch (state_) {
    case state_e::hunt:
        if (byte == framing::start_byte)
            begin_frame(true);
        else
            bump(skipped_bytes_);
        return;

    case state_e::payload:
        if (byte == framing::start_byte) {
            // Every hidden frame breaks here too; the start byte begins the next one.
            break_frame();
            begin_frame(true);
        } else if (byte == framing::escape_byte) {
            state_ = state_e::payload_escape;
        } else if (byte == framing::end_byte) {
            state_ = state_e::checksum;
        } else {
            add_payload(byte, false);
        }
        return;

    case state_e::payload_escape:
        if (!framing_needs_escape(byte))
            return break_frame();
        state_ = state_e::payload;
        return add_payload(byte, true);

    case state_e::checksum:
        if (byte == framing::start_byte) {
            break_frame();
            begin_frame(true);
        } else if (byte == framing::escape_byte) {
            state_ = state_e::checksum_escape;
        } else if (byte == framing::end_byte) {
            break_frame();
        } else {
            finish(byte, false);
        }
        return;

    case state_e::checksum_escape:
        if (!framing_needs_escape(byte))
            return break_frame();
        return finish(byte, true);
    }
}

void frame_decoder_t::begin_frame(bool counted) noexcept
{
    drop();
    state_ = state_e::payload;
    counted_ = counted;
}

void frame_decoder_t::add_payload(std::uint8_t byte, bool escaped)
{
    const bool hidden_start = escaped && byte == framing::start_byte;
    const bool too_long = payload_size() >= max_payload_;
    if (too_long) {
        if (counted_)
            bump(broken_frames_);
        if (next_hidden_ == hidden_count_ && !hidden_start)
            return drop();
    }
    make_room(1);
    payload_[length_++] = byte;
    sum_ = static_cast<std::uint8_t>(sum_ + byte);
    if (hidden_start)
        hidden_[hidden_count_++] = length_;
    if (too_long) {
        // The first frame hidden in this one is shorter and goes on with this byte.
        const std::uint32_t next = hidden_[next_hidden_++];
        base_sum_ = static_cast<std::uint8_t>(base_sum_ + sum_of(base_, next));
        base_ = next;
        counted_ = false;
        if (base_ > max_payload_)
            compact();
    }
}

void frame_decoder_t::compact() noexcept
{
    // Keeps the bytes held to about twice the payload limit, at a cost spread over the more
    // than max_payload_ bytes that came since the last compaction.
    std::memmove(payload_.data(), payload_.data() + base_, length_ - base_);
    length_ -= base_;
    std::size_t kept = 0;
    for (std::size_t i = next_hidden_; i < hidden_count_; ++i)
        hidden_[kept++] = hidden_[i] - base_;
    hidden_count_ = kept;
    next_hidden_ = 0;
    sum_ = static_cast<std::uint8_t>(sum_ - base_sum_);
    base_ = 0;
    base_sum_ = 0;
}

std::uint8_t frame_decoder_t::sum_of(std::uint32_t from, std::uint32_t to) const noexcept
{
    return framing_checksum(payload_.data() + from, to - from);
}

void frame_decoder_t::finish(std::uint8_t checksum, bool escaped)
{
    if (static_cast<std::uint8_t>(sum_ - base_sum_) == checksum)
        return deliver(base_);
    if (counted_)
        bump(bad_checksums_);
    // The frames hidden in this one end here as well, each with the sum of its own payload.
    std::uint32_t at = base_;
    std::uint8_t before = base_sum_; // sum of payload_[0, at)
    for (std::size_t i = next_hidden_; i < hidden_count_; ++i) {
        before = static_cast<std::uint8_t>(before + sum_of(at, hidden_[i]));
        at = hidden_[i];
        if (static_cast<std::uint8_t>(sum_ - before) == checksum)
            return deliver(at);
    }
    // An escaped start byte in the checksum's place begins a frame of its own.
    if (escaped && checksum == framing::start_byte)
        return begin_frame(false);
    drop();
}

void frame_decoder_t::deliver(std::uint32_t from)
{
    packet_t frame(payload_.data() + from, length_ - from); // a fresh serial
    // The decoder is hunting again before the handler runs, so a handler that throws leaves it
    // consistent.
    drop();
    bump(frames_);
    on_frame_(frame);
}

void frame_decoder_t::break_frame() noexcept
{
    if (counted_)
        bump(broken_frames_);
    drop();
}

void frame_decoder_t::drop() noexcept
{
    state_ = state_e::hunt;
    length_ = 0;
    base_ = 0;
    sum_ = 0;
    base_sum_ = 0;
    hidden_count_ = 0;
    next_hidden_ = 0;
}

} // namespace net
