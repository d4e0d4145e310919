#pragma once
// The reading side of byte packets: a packet with a read position and readers that never
// fail. Every byte is taken at the read position, which then moves on by one; at the end of
// the data a byte reads as 0 and the position stays where it is. So a reply that ends early
// reads as zero values, empty texts or shorter texts, never as an error.
#include "link/packet.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace net {

// A reader's target: holds the address of the variable a value is read into. Made
// implicitly from a reference of the exact type, so a target of the wrong width does not
// compile.
template <class T>
class value_ref_t {
public:
    value_ref_t(T& target) noexcept : target_(&target) {}
    T& get() const noexcept { return *target_; }

private:
    T* target_;
};

template <class T>
value_ref_t<T> make_value_ref(T& target) noexcept
{
    return value_ref_t<T>(target);
}

// The 3-byte header that starts a device's reply: a 16-bit code (low byte first), then one
// flag byte.
struct reply_header_t {
    std::uint16_t code = 0;
    std::uint8_t flag = 0;
};

class packet_istream_t : public packet_t {
public:
    // An empty stream: every reader gives 0 or an empty text.
    packet_istream_t() : packet_t(inline_capacity) {}
    explicit packet_istream_t(std::uint32_t reservation) : packet_t(reservation) {}
    // A copy of the packet's bytes (and its serial), read from the first byte.
    explicit packet_istream_t(const packet_t& source) : packet_t(source) {}
    explicit packet_istream_t(packet_t&& source) noexcept : packet_t(std::move(source)) {}
    // Copies keep the read position.
    packet_istream_t(const packet_istream_t&) = default;
    packet_istream_t& operator=(const packet_istream_t&) = default;

    // Takes the bytes and serial of `source` and reads again from the first byte.
    packet_istream_t& assign(const packet_t& source);
    packet_istream_t& operator=(const packet_t& source) { return assign(source); }

    // Empty the stream for new data and read it from its first byte. (Through a plain
    // packet reference the position stays, and reads past the new end give 0.)
    void clear() noexcept
    {
        packet_t::clear();
        position_ = 0;
    }
    void renew()
    {
        packet_t::renew();
        position_ = 0;
    }

    // Puts the read position back on the first byte.
    void rewind() noexcept { position_ = 0; }
    // Index of the next byte to read, at most size().
    std::uint32_t position() const noexcept { return position_ < size_ ? position_ : size_; }
    std::uint32_t remaining() const noexcept { return size_ - position(); }
    bool at_end() const noexcept { return position_ >= size_; }

    // One byte; 0 at the end.
    std::uint8_t read_u8() noexcept;
    packet_istream_t& read_u8(value_ref_t<std::uint8_t> target) noexcept;
    // Little-endian readers: the low byte first.
    packet_istream_t& read_u16(value_ref_t<std::uint16_t> target) noexcept;
    packet_istream_t& read_u24_le(value_ref_t<std::uint32_t> target) noexcept;
    packet_istream_t& read_u32(value_ref_t<std::uint32_t> target) noexcept;
    // High-byte-first readers.
    packet_istream_t& operator>>(std::uint16_t& target) noexcept;
    packet_istream_t& read_be32(value_ref_t<std::uint32_t> target) noexcept;
    // Reply header: 16-bit code low byte first, then the flag byte.
    packet_istream_t& read_reply_header(value_ref_t<reply_header_t> target) noexcept;
    // Narrow text: the bytes up to a 0 byte (read and dropped) or up to the end.
    packet_istream_t& read_cstring(value_ref_t<std::string> target);
    // read_cstring, then the bytes decoded from UTF-8.
    packet_istream_t& operator>>(std::wstring& target);
    // Exactly `count` byte reads, each byte (0 included, and the 0 read past the end) one
    // character: the text always has `count` characters.
    packet_istream_t& read_fixed_text(value_ref_t<std::wstring> target, std::uint32_t count);
    // Appends the next `count` bytes to `out`, fewer when the data ends first.
    packet_istream_t& read_bytes(packet_t& out, std::uint32_t count);

private:
    // `width` bytes, the first read as the least (little_endian) or most significant.
    std::uint32_t read_uint(int width, bool little_endian) noexcept;

    std::uint32_t position_ = 0;
};

} // namespace net
