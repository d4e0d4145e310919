#pragma once
// Programming values: one device parameter, a 16-bit parameter id with up to 255
// bytes of data, as node programming emits them; and the program pool that collects
// them for the device link to send.
#include "link/packet.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace net {

// The value ids of a panel's memory: a write of {address, bytes} (also the id of the answer to
// a read), an erase of a range, and a read request.
namespace memory_item {
inline constexpr std::uint16_t write_id = 0x002E;
inline constexpr std::uint16_t erase_id = 0x402E;
inline constexpr std::uint16_t read_id = 0x802E;
} // namespace memory_item

class prog_value_t {
public:
    // The most data bytes a value can carry: its length travels in one byte.
    static constexpr std::size_t max_length = 255;

    // A value with that id and no data.
    explicit prog_value_t(std::uint16_t id = 0) noexcept : id_(id) {}
    // A value holding a copy of the packet's bytes.
    prog_value_t(std::uint16_t id, const packet_t& packet);
    // A value holding a copy of `count` bytes.
    prog_value_t(std::uint16_t id, const void* bytes, std::size_t count);
    prog_value_t(const prog_value_t& other);
    prog_value_t(prog_value_t&& other) noexcept;
    prog_value_t& operator=(const prog_value_t& other);
    prog_value_t& operator=(prog_value_t&& other) noexcept;
    ~prog_value_t();

    // Replaces the data by `count` bytes copied from `bytes` (zeros when `bytes` is
    // null). More than 255 bytes cannot be sent in the one-byte length field: such a
    // value is refused with std::length_error naming the parameter id, and the value
    // is left as it was.
    void assign(std::size_t count, const void* bytes);

    std::uint16_t id() const noexcept { return id_; }
    void set_id(std::uint16_t id) noexcept { id_ = id; }
    std::uint8_t length() const noexcept { return length_; }
    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    const std::uint8_t* begin() const noexcept { return data_; }
    const std::uint8_t* end() const noexcept { return data_ + length_; }
    // True while the data lives in the small area of the value (fewer than 4 bytes).
    bool is_inline() const noexcept { return data_ == small_; }

    // A new packet holding the value's bytes.
    packet_t to_packet() const;

    // Same id, same length, same bytes.
    friend bool operator==(const prog_value_t& a, const prog_value_t& b) noexcept;

private:
    static constexpr std::size_t small_capacity = 3;

    void release() noexcept;

    std::uint16_t id_ = 0;
    std::uint8_t length_ = 0;
    std::uint8_t* data_ = small_;  // small_ exactly when length_ < 4
    std::uint8_t small_[small_capacity] = {};
};

// Builds a value from any type that has a packet output operator: the value is
// written into a 128-byte output packet and its bytes copied into the result.
template <class T>
prog_value_t make_prog_value(std::uint16_t id, const T& value)
{
    packet_ostream_t stream;
    stream << value;
    return prog_value_t(id, stream);
}

// The makers of the typed settings.
prog_value_t make_prog_value_u8(std::uint16_t id, std::uint8_t value);     // 1 byte
prog_value_t make_prog_value_u16(std::uint16_t id, std::uint16_t value);   // 2 bytes, low byte first
prog_value_t make_prog_value_u32(std::uint16_t id, std::uint32_t value);   // 4 bytes, low byte first
prog_value_t make_prog_value_char(std::uint16_t id, char value);           // the character code
prog_value_t make_prog_value_byte(std::uint16_t id, std::uint8_t value);   // the byte
// 6 bytes: the 32-bit number then the 16-bit number, each low byte first.
prog_value_t make_prog_value_u32_u16(std::uint16_t id, const std::pair<std::uint32_t, std::uint16_t>& value);

class programming_helper_t;   // the device link's programming helper

// Progress sink of a programming run; where a caller passes none, nothing is told.
class prog_feedback_t {
public:
    virtual ~prog_feedback_t() = default;
    // Called after each packet a pool sends, with the number of values still to send.
    virtual void progress(std::size_t values_left) = 0;
};

// The programming values of one programming operation. Node programming appends to
// `values_` in the order the device is to receive them; `replies_` holds what the
// device link's sender gathers while sending (the values the device rejected).
class prog_pool_t {
public:
    // The longest wait for the device's reply to one packet of the pool.
    static constexpr std::uint32_t max_reply_wait_ms = 120000;

    prog_pool_t() = default;
    prog_pool_t(const prog_pool_t&) = default;
    prog_pool_t(prog_pool_t&&) noexcept = default;
    prog_pool_t& operator=(const prog_pool_t&) = default;
    prog_pool_t& operator=(prog_pool_t&&) noexcept = default;
    virtual ~prog_pool_t() = default;

    void push_back(const prog_value_t& value) { values_.push_back(value); }
    void push_back(prog_value_t&& value) { values_.push_back(std::move(value)); }
    // Empties both lists.
    void clear() noexcept;
    // Drops every value with that id from the values to send.
    void remove_items(std::uint16_t id);
    // Sorts the values with that id (by their bytes, unsigned, a shorter value first on an
    // equal start), drops exact repeats, then puts them in a fixed pseudo-random order: the
    // same values always come out in the same order. They take the place of the first of
    // them; the other values keep their order.
    void shuffle_items(std::uint16_t id);

    // Sends `values_` in order through the helper, packed into packets of at most
    // `max_packet_bytes` bytes. Done by the sender the device link installed
    // (set_prog_pool_sender); without one, std::logic_error.
    void send(programming_helper_t& helper, std::uint32_t max_packet_bytes, prog_feedback_t* feedback = nullptr);

    // Sends one packet of the pool and waits at most `timeout_ms` for the device's
    // reply; answers whether the reply came. The installed sender calls it for every
    // packet; a derived pool may replace it.
    virtual bool exchange(programming_helper_t& helper, packet_t& packet, std::uint32_t timeout_ms);

    // Writes one item in the form the device receives it: the id (16 bits, low byte
    // first), the length (8 bits), then the bytes.
    static packet_t& append_item(packet_t& packet, const prog_value_t& item);

    std::vector<prog_value_t> values_;
    std::vector<prog_value_t> replies_;
};

// The sending half of the pool, which belongs to the device link. The link installs
// its implementation at start-up; tests install their own.
class prog_pool_sender_t {
public:
    virtual ~prog_pool_sender_t() = default;
    virtual void send(prog_pool_t& pool, programming_helper_t& helper, std::uint32_t max_packet_bytes,
                      prog_feedback_t* feedback) = 0;
    virtual bool exchange(prog_pool_t& pool, programming_helper_t& helper, packet_t& packet,
                          std::uint32_t timeout_ms) = 0;
};

// Installs the pool sender (null removes it) and returns the one installed before.
// The sender must outlive its installation.
prog_pool_sender_t* set_prog_pool_sender(prog_pool_sender_t* sender) noexcept;
prog_pool_sender_t* get_prog_pool_sender() noexcept;

} // namespace net
