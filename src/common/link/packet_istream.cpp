#include "link/packet_istream.hpp"

#include "base/text.hpp"

namespace net {

packet_istream_t& packet_istream_t::assign(const packet_t& source)
{
    packet_t::assign(source);
    position_ = 0;
    return *this;
}

std::uint8_t packet_istream_t::read_u8() noexcept
{
    if (position_ >= size_)
        return 0;
    return data_[position_++];
}

std::uint32_t packet_istream_t::read_uint(int width, bool little_endian) noexcept
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        const std::uint32_t byte = read_u8();
        if (little_endian)
            value |= byte << (8 * i);
        else
            value = (value << 8) | byte;
    }
    return value;
}

packet_istream_t& packet_istream_t::read_u8(value_ref_t<std::uint8_t> target) noexcept
{
    target.get() = read_u8();
    return *this;
}

packet_istream_t& packet_istream_t::read_u16(value_ref_t<std::uint16_t> target) noexcept
{
    target.get() = static_cast<std::uint16_t>(read_uint(2, true));
    return *this;
}

packet_istream_t& packet_istream_t::read_u24_le(value_ref_t<std::uint32_t> target) noexcept
{
    target.get() = read_uint(3, true);
    return *this;
}

packet_istream_t& packet_istream_t::read_u32(value_ref_t<std::uint32_t> target) noexcept
{
    target.get() = read_uint(4, true);
    return *this;
}

packet_istream_t& packet_istream_t::operator>>(std::uint16_t& target) noexcept
{
    target = static_cast<std::uint16_t>(read_uint(2, false));
    return *this;
}

packet_istream_t& packet_istream_t::read_be32(value_ref_t<std::uint32_t> target) noexcept
{
    target.get() = read_uint(4, false);
    return *this;
}

packet_istream_t& packet_istream_t::read_reply_header(value_ref_t<reply_header_t> target) noexcept
{
    reply_header_t& header = target.get();
    read_u16(header.code);
    header.flag = read_u8();
    return *this;
}

packet_istream_t& packet_istream_t::read_cstring(value_ref_t<std::string> target)
{
    std::string& text = target.get();
    text.clear();
    while (position_ < size_) {
        const std::uint8_t byte = data_[position_++];
        if (byte == 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    return *this;
}

packet_istream_t& packet_istream_t::operator>>(std::wstring& target)
{
    std::string narrow;
    read_cstring(narrow);
    target = from_utf8(narrow);
    return *this;
}

packet_istream_t& packet_istream_t::read_fixed_text(value_ref_t<std::wstring> target, std::uint32_t count)
{
    std::wstring& text = target.get();
    text.clear();
    text.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        text.push_back(static_cast<wchar_t>(read_u8()));
    return *this;
}

packet_istream_t& packet_istream_t::read_bytes(packet_t& out, std::uint32_t count)
{
    const std::uint32_t n = count < remaining() ? count : remaining();
    if (n != 0) {
        out.append_bytes(data_ + position_, n);
        position_ += n;
    }
    return *this;
}

} // namespace net
