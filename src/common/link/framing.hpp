#pragma once
// The escaped framing of the device bus link.
//
// On the wire a frame is
//
//     0x82  escaped payload  0x83  escaped checksum
//
// where "escaped" means that 0x1B is written before every byte 0x1B, 0x82 or 0x83, and the
// checksum is the 8-bit sum (modulo 256) of the unescaped payload bytes. An empty payload is a
// valid frame: 82 83 00. The same framing carries the gateway link over TCP.
//
// Decoding rules (the encoder never produces anything else, so a peer that speaks the framing
// is never refused by them):
// - Bytes outside a frame are skipped until a start byte 0x82.
// - An unescaped 0x82 always starts a frame. Arriving inside a frame (in the payload or where
//   the checksum belongs) it abandons the frame begun before it.
// - After 0x1B only 0x1B, 0x82 or 0x83 may follow; any other byte breaks the frame.
// - An unescaped 0x83 where the checksum belongs breaks the frame.
// - A payload longer than the decoder's limit breaks the frame.
// - A frame whose checksum differs is dropped.
// Whenever a frame is dropped or broken, the frames that begin at a start byte hidden inside it
// (written escaped, so the bad frame took it as a payload byte or as its checksum) are tried in
// turn, as if the decoder hunted again from the byte after the bad frame's start byte: noise
// ending in 0x1B just before a good frame, or a frame cut short and followed by the next one,
// loses no good frame.
//
// Such a hidden frame reads every byte after its start byte exactly as the frame around it
// does, so it breaks at the same byte, unless the outer frame was dropped for its checksum
// (the hidden frame has a sum of its own) or for its length (the hidden frame is shorter and
// goes on). The decoder therefore reads each byte once: it remembers where each hidden start
// byte lies in the payload and the running sum there, and settles all of them when the frame
// ends. The work is linear in the input whatever the bytes are.
#include "link/packet.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace net {

namespace framing {
constexpr std::uint8_t start_byte = 0x82;
constexpr std::uint8_t end_byte = 0x83;
constexpr std::uint8_t escape_byte = 0x1B;
} // namespace framing

// True for the three bytes that travel behind an escape byte.
constexpr bool framing_needs_escape(std::uint8_t byte) noexcept
{
    return byte == framing::escape_byte || byte == framing::start_byte || byte == framing::end_byte;
}

// The number of bytes `byte` takes inside a frame: 2 when it is escaped, 1 otherwise.
constexpr std::uint32_t framing_escaped_size(std::uint8_t byte) noexcept
{
    return framing_needs_escape(byte) ? 2u : 1u;
}

// The number of bytes `count` payload bytes take inside a frame, escapes included.
std::size_t framing_escaped_size(const std::uint8_t* bytes, std::size_t count) noexcept;

// The frame checksum: the sum of the bytes, modulo 256.
std::uint8_t framing_checksum(const std::uint8_t* bytes, std::size_t count) noexcept;

// Appends one whole frame carrying `count` payload bytes to `out`.
void append_frame(packet_t& out, const std::uint8_t* payload, std::size_t count);
void append_frame(packet_t& out, const packet_t& payload);
// A new packet holding the frame of `payload`.
packet_t encode_frame(const packet_t& payload);

// Incremental decoder: feed it the bytes as they arrive, in pieces of any size; it calls its
// handler once for each good frame, in order, with the unescaped payload in a packet carrying
// a fresh serial. The handler may move the packet's contents away. The decoder belongs to one
// thread (a transport's reader); its counters may be read from any thread.
class frame_decoder_t {
public:
    using frame_handler_t = std::function<void(packet_t& payload)>;

    // Payloads above this many bytes break their frame unless the decoder is given another limit.
    static constexpr std::uint32_t default_max_payload = 16 * 1024;

    // Counts since construction. Frames hidden in a dropped frame are delivered as usual, but
    // when they fail they are not counted a second time.
    struct stats_t {
        std::uint64_t frames = 0;        // good frames delivered
        std::uint64_t bad_checksums = 0; // frames dropped because the checksum differed
        std::uint64_t broken_frames =
            0; // frames abandoned: restarted, bad escape, 0x83 as checksum, too long
        std::uint64_t skipped_bytes = 0; // bytes outside every frame
    };

    explicit frame_decoder_t(frame_handler_t on_frame, std::uint32_t max_payload = default_max_payload);

    // Decodes the next bytes of the stream. An exception thrown by the handler leaves the
    // decoder hunting for the next start byte; the rest of that call's bytes are not decoded.
    void feed(const std::uint8_t* bytes, std::size_t count);
    void feed(const packet_t& bytes) { feed(bytes.data(), bytes.size()); }

    // Forgets a frame begun but not finished (a link that was cut and opened again).
    void reset() noexcept;

    // True while a frame has begun and not yet ended.
    bool in_frame() const noexcept { return state_ != state_e::hunt; }
    stats_t stats() const noexcept;

private:
    enum class state_e : std::uint8_t { hunt, payload, payload_escape, checksum, checksum_escape };

    const std::uint8_t* take_payload(const std::uint8_t* p, const std::uint8_t* end);
    void step(std::uint8_t byte);
    void begin_frame(bool counted) noexcept;
    void add_payload(std::uint8_t byte, bool escaped);
    void finish(std::uint8_t checksum, bool escaped);
    void deliver(std::uint32_t from);
    void break_frame() noexcept;
    void drop() noexcept;
    void compact() noexcept;
    // The sum of payload_[from, to).
    std::uint8_t sum_of(std::uint32_t from, std::uint32_t to) const noexcept;
    // Room in payload_ for `bytes` more payload bytes, and in hidden_ for as many start bytes.
    void make_room(std::size_t bytes);
    std::uint32_t payload_size() const noexcept { return length_ - base_; }
    void bump(std::atomic<std::uint64_t>& counter, std::uint64_t n = 1) noexcept
    {
        counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }

    frame_handler_t on_frame_;
    std::uint32_t max_payload_;
    state_e state_ = state_e::hunt;
    bool counted_ = true; // the frame began at a start byte found while hunting, not a hidden one
    // The payload of the frame being decoded is payload_[base_, length_); the bytes before
    // base_ belong to the frame it was hidden in, which was dropped for its length. The
    // vectors are only ever grown: their sizes are capacities, the counts say what is used.
    std::vector<std::uint8_t> payload_;
    std::uint32_t length_ = 0;
    std::uint32_t base_ = 0;
    std::uint8_t sum_ = 0;      // sum of payload_[0, length_)
    std::uint8_t base_sum_ = 0; // sum of payload_[0, base_)
    // Where the frames begin that start bytes met escaped in the payload would begin (just
    // after those bytes), in order.
    std::vector<std::uint32_t> hidden_;
    std::size_t hidden_count_ = 0;
    std::size_t next_hidden_ = 0; // the first of them after base_
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<std::uint64_t> bad_checksums_{0};
    std::atomic<std::uint64_t> broken_frames_{0};
    std::atomic<std::uint64_t> skipped_bytes_{0};
};

} // namespace net
