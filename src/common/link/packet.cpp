#include "link/packet.hpp"

#include "base/assert.hpp"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace net {

namespace {

std::atomic<std::uint32_t> packet_serial_counter{0};

constexpr std::uint32_t max_packet_size = std::numeric_limits<std::uint32_t>::max();

// Appends the low `width` bytes of `value`, least significant first.
packet_t& put_little_endian(packet_t& p, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        p.push_back(static_cast<std::uint8_t>(value & 0xFFu));
        value >>= 8;
    }
    return p;
}

// Appends the low `width` bytes of `value`, most significant first.
packet_t& put_big_endian(packet_t& p, std::uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        p.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
    return p;
}

} // namespace

std::uint32_t next_packet_serial()
{
    return packet_serial_counter.fetch_add(1, std::memory_order_relaxed);
}

packet_t::packet_t(std::uint32_t reservation) : data_(inline_), serial_(next_packet_serial())
{
    reserve(reservation);
}

packet_t::packet_t(const void* bytes, std::uint32_t count) : packet_t(count)
{
    LZ_ASSERT(bytes != nullptr || count == 0);
    if (count != 0)
        std::memcpy(data_, bytes, count);
    size_ = count;
}

packet_t::packet_t(const packet_t& other) : packet_t(inline_capacity)
{
    assign(other);
}

packet_t::packet_t(packet_t&& other) noexcept : packet_t(inline_capacity)
{
    // Cannot throw: either the heap buffer is taken over, or the bytes fit the inline area.
    *this = std::move(other);
}

packet_t& packet_t::operator=(const packet_t& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

packet_t& packet_t::operator=(packet_t&& other) noexcept
{
    if (this == &other)
        return *this;
    if (!other.is_inline() && other.owned_) {
        release_buffer();
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        owned_ = true;
        other.data_ = other.inline_;
        other.capacity_ = inline_capacity;
        other.size_ = 0;
        other.owned_ = true;
    } else {
        // An inline source fits our buffer, whose capacity is at least 128. A borrowed
        // heap buffer cannot be taken over; copying it may have to allocate, and an
        // allocation failure here ends the process as for any noexcept move.
        reserve(other.size_);
        if (other.size_ != 0)
            std::memmove(data_, other.data_, other.size_);
        size_ = other.size_;
        other.size_ = 0;
    }
    serial_ = other.serial_;
    return *this;
}

packet_t::~packet_t()
{
    release_buffer();
}

void packet_t::release_buffer() noexcept
{
    if (data_ != inline_ && owned_)
        delete[] data_;
    data_ = inline_;
    capacity_ = inline_capacity;
    owned_ = true;
}

packet_t& packet_t::assign(const packet_t& other)
{
    if (this == &other)
        return *this;
    size_ = 0;
    reserve(other.size_);
    if (other.size_ != 0)
        std::memcpy(data_, other.data_, other.size_);
    size_ = other.size_;
    serial_ = other.serial_;
    return *this;
}

void packet_t::reserve(std::uint32_t n)
{
    if (capacity_ >= n)
        return;
    auto* fresh = new std::uint8_t[n]; // may throw: nothing has changed yet
    if (size_ != 0)
        std::memcpy(fresh, data_, size_);
    if (data_ != inline_ && owned_)
        delete[] data_;
    data_ = fresh;
    capacity_ = n;
    owned_ = true;
}

void packet_t::grow_for_push()
{
    if (size_ == max_packet_size)
        throw std::length_error("packet larger than 4 GiB");
    reserve(size_ > max_packet_size / 2 ? max_packet_size : size_ * 2);
}

packet_t& packet_t::insert(const std::uint8_t* position, const std::uint8_t* first, const std::uint8_t* last)
{
    LZ_ASSERT(position >= data_ && position <= data_ + size_);
    LZ_ASSERT(first <= last);
    const auto count = static_cast<std::size_t>(last - first);
    if (count == 0)
        return *this;
    if (count > max_packet_size - size_)
        throw std::length_error("packet larger than 4 GiB");
    const auto offset = static_cast<std::uint32_t>(position - data_);

    // A range taken from this packet's own buffer would dangle once the buffer moves
    // or be overwritten by the shift: work from a copy of it.
    std::vector<std::uint8_t> own_copy;
    const auto lo = reinterpret_cast<std::uintptr_t>(data_);
    const auto hi = lo + capacity_;
    if (reinterpret_cast<std::uintptr_t>(first) < hi && reinterpret_cast<std::uintptr_t>(last) > lo) {
        own_copy.assign(first, last);
        first = own_copy.data();
    }

    reserve(size_ + static_cast<std::uint32_t>(count));
    std::memmove(data_ + offset + count, data_ + offset, size_ - offset);
    std::memcpy(data_ + offset, first, count);
    size_ += static_cast<std::uint32_t>(count);
    return *this;
}

packet_t& packet_t::insert(std::uint32_t offset, const void* bytes, std::uint32_t count)
{
    LZ_ASSERT(offset <= size_);
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    return insert(data_ + offset, first, first + count);
}

packet_t& packet_t::append(const packet_t& other)
{
    return insert(end(), other.begin(), other.end());
}

packet_t& packet_t::append_bytes(const void* bytes, std::uint32_t count)
{
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    return insert(end(), first, first + count);
}

packet_t& packet_t::append_bytes(std::string_view bytes)
{
    if (bytes.size() > max_packet_size)
        throw std::length_error("packet larger than 4 GiB");
    return append_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void packet_t::renew()
{
    size_ = 0;
    serial_ = next_packet_serial();
}

bool operator==(const packet_t& a, const packet_t& b) noexcept
{
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

packet_t& packet_put_u8(packet_t& p, u8_t v) { return put_little_endian(p, v.value, 1); }
packet_t& packet_put_le16(packet_t& p, le16_t v) { return put_little_endian(p, v.value, 2); }
packet_t& packet_put_le24(packet_t& p, le24_t v) { return put_little_endian(p, v.value, 3); }
packet_t& packet_put_le32(packet_t& p, le32_t v) { return put_little_endian(p, v.value, 4); }
packet_t& packet_put_be16(packet_t& p, be16_t v) { return put_big_endian(p, v.value, 2); }
packet_t& packet_put_be24(packet_t& p, be24_t v) { return put_big_endian(p, v.value, 3); }
packet_t& packet_put_be32(packet_t& p, be32_t v) { return put_big_endian(p, v.value, 4); }

} // namespace net
