#pragma once
// Byte packets: the byte strings every layer of the device link carries and every
// programming operation builds.
//
// A packet keeps up to 128 bytes inside the object, so the common short command and
// reply packets never touch the heap; longer packets move to a heap array that grows
// by doubling when bytes are pushed one at a time and exactly when a range is inserted.
// Every packet carries a serial number drawn from one process-wide counter, so traces
// can tell packets apart; copies share the serial of their source.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

// The next packet serial: an atomic fetch-and-increment of a process-wide 32-bit
// counter that starts at 0. Every packet constructor calls it once.
std::uint32_t next_packet_serial();

class packet_t {
public:
    static constexpr std::uint32_t inline_capacity = 128;

    // An empty packet with room for at least `reservation` bytes; up to 128 the
    // inline area is used.
    explicit packet_t(std::uint32_t reservation = inline_capacity);
    // A packet holding a copy of `count` bytes.
    packet_t(const void* bytes, std::uint32_t count);
    // A fresh packet (new serial drawn) that then takes over the source's bytes and serial.
    packet_t(const packet_t& other);
    // As the copy, but a heap buffer is taken over instead of copied; the source is
    // left empty on its inline area.
    packet_t(packet_t&& other) noexcept;
    packet_t& operator=(const packet_t& other);
    packet_t& operator=(packet_t&& other) noexcept;
    virtual ~packet_t();

    // Replaces the bytes by the source's and takes over its serial. The capacity never shrinks.
    packet_t& assign(const packet_t& other);

    // Makes room for `n` bytes: a heap array of exactly `n` bytes when the current
    // buffer is smaller. The contents are kept; on allocation failure nothing changes.
    void reserve(std::uint32_t n);
    // Appends one byte; a full buffer first grows to twice the size.
    void push_back(std::uint8_t byte)
    {
        if (size_ == capacity_)
            grow_for_push();
        data_[size_++] = byte;
    }
    // Inserts the bytes [first, last) before `position`, a pointer into this packet's
    // bytes (data() .. data() + size()). The range may lie inside this packet.
    packet_t& insert(const std::uint8_t* position, const std::uint8_t* first, const std::uint8_t* last);
    packet_t& insert(std::uint32_t offset, const void* bytes, std::uint32_t count);
    // Appends all bytes of another packet (which may be this one).
    packet_t& append(const packet_t& other);
    // Appends raw bytes: no length, no terminator.
    packet_t& append_bytes(const void* bytes, std::uint32_t count);
    packet_t& append_bytes(std::string_view bytes);

    // Empties the packet; buffer and serial stay.
    void clear() noexcept { size_ = 0; }
    // Reuses the packet object for a new packet: empty, with the next serial.
    void renew();
    void set_serial(std::uint32_t serial) noexcept { serial_ = serial; }

    std::uint32_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::uint32_t capacity() const noexcept { return capacity_; }
    std::uint32_t serial() const noexcept { return serial_; }
    // True while the bytes live in the inline area.
    bool is_inline() const noexcept { return data_ == inline_; }

    std::uint8_t* data() noexcept { return data_; }
    const std::uint8_t* data() const noexcept { return data_; }
    std::uint8_t* begin() noexcept { return data_; }
    std::uint8_t* end() noexcept { return data_ + size_; }
    const std::uint8_t* begin() const noexcept { return data_; }
    const std::uint8_t* end() const noexcept { return data_ + size_; }
    std::uint8_t& operator[](std::uint32_t i) noexcept { return data_[i]; }
    std::uint8_t operator[](std::uint32_t i) const noexcept { return data_[i]; }

    // Byte-for-byte comparison; serials are not compared.
    friend bool operator==(const packet_t& a, const packet_t& b) noexcept;

protected:
    // Doubles the capacity of a full buffer.
    void grow_for_push();
    // Points the packet back at its inline area, freeing an owned heap buffer.
    void release_buffer() noexcept;

    bool owned_ = true;            // the heap buffer is freed only when this is set
    std::uint8_t* data_;           // inline_ or a heap array of capacity_ bytes
    std::uint32_t size_ = 0;       // bytes written
    std::uint32_t capacity_ = inline_capacity;
    std::uint8_t inline_[inline_capacity];
    std::uint32_t serial_;
};

// A packet used as an output stream: the writers below apply to it as to any packet.
class packet_ostream_t : public packet_t {
public:
    packet_ostream_t() : packet_t(inline_capacity) {}
    explicit packet_ostream_t(std::uint32_t reservation) : packet_t(reservation) {}
};

// Writer operands: each wrapper carries the value and fixes the width and byte order,
// so streaming a wrapped value picks its writer. Bits above the width are dropped.
struct u8_t {
    u8_t(std::uint32_t v) : value(v) {}
    std::uint32_t value;
};
struct le16_t {
    le16_t(std::uint32_t v) : value(v) {}
    std::uint32_t value;
};
struct le24_t {
    le24_t(std::uint32_t v) : value(v) {}
    std::uint32_t value;
};
struct le32_t {
    le32_t(std::uint32_t v) : value(v) {}
    std::uint32_t value;
};
// 16-bit value written high byte first. The constructor cuts the value to 16 bits,
// from_int keeps it as given; both give the same two bytes.
struct be16_t {
    be16_t(std::uint32_t v) : value(v & 0xFFFFu) {}
    static be16_t from_int(std::uint32_t v) {
        be16_t r(0);
        r.value = v;
        return r;
    }
    std::uint32_t value;
};
struct be24_t {
    be24_t(std::uint32_t v) : value(v) {}
    std::uint32_t value;
};
struct be32_t {
    be32_t(std::uint32_t v) : value(v) {}
    std::uint32_t value;
};

// Little-endian writers: the low byte first.
packet_t& packet_put_u8(packet_t& p, u8_t v);
packet_t& packet_put_le16(packet_t& p, le16_t v);
packet_t& packet_put_le24(packet_t& p, le24_t v);
packet_t& packet_put_le32(packet_t& p, le32_t v);
// High-byte-first writers for the formats that need them.
packet_t& packet_put_be16(packet_t& p, be16_t v);
packet_t& packet_put_be24(packet_t& p, be24_t v);
packet_t& packet_put_be32(packet_t& p, be32_t v);

inline packet_t& operator<<(packet_t& p, u8_t v) { return packet_put_u8(p, v); }
inline packet_t& operator<<(packet_t& p, le16_t v) { return packet_put_le16(p, v); }
inline packet_t& operator<<(packet_t& p, le24_t v) { return packet_put_le24(p, v); }
inline packet_t& operator<<(packet_t& p, le32_t v) { return packet_put_le32(p, v); }
inline packet_t& operator<<(packet_t& p, be16_t v) { return packet_put_be16(p, v); }
inline packet_t& operator<<(packet_t& p, be24_t v) { return packet_put_be24(p, v); }
inline packet_t& operator<<(packet_t& p, be32_t v) { return packet_put_be32(p, v); }

} // namespace net
