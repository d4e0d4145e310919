#include "link/packet_istream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using bytes_t = std::vector<std::uint8_t>;

net::packet_istream_t stream_of(const bytes_t& b)
{
    return net::packet_istream_t(net::packet_t(b.data(), static_cast<std::uint32_t>(b.size())));
}

// ---------------------------------------------------------------------------------------
// The read table: every reader, both byte orders, data that ends early. Each target starts
// as a value that no row expects, so a reader that leaves its target alone shows.

// One row of a read table: the bytes, a read, the value it gives and where it leaves the stream.
template <class V>
struct read_case_t {
    const char* name;
    bytes_t bytes;
    std::function<V(net::packet_istream_t&)> read;
    V expected;
    std::uint32_t position_after;
};
using number_case_t = read_case_t<std::uint32_t>;
using text_case_t = read_case_t<std::wstring>;

template <class T>
std::function<std::uint32_t(net::packet_istream_t&)>
reader(net::packet_istream_t& (net::packet_istream_t::*fn)(net::value_ref_t<T>))
{
    return [fn](net::packet_istream_t& is) {
        T target = static_cast<T>(0xA5A5A5A5u);
        (is.*fn)(net::make_value_ref(target));
        return static_cast<std::uint32_t>(target);
    };
}

TEST(PacketIstream, ReadTable)
{
    using is_t = net::packet_istream_t;
    const auto u8 = [](is_t& is) { return static_cast<std::uint32_t>(is.read_u8()); };
    const auto u8_ref = reader<std::uint8_t>(&is_t::read_u8);
    const auto le16 = reader<std::uint16_t>(&is_t::read_u16);
    const auto be16 = [](is_t& is) {
        std::uint16_t v = 0xA5A5;
        is >> v;
        return static_cast<std::uint32_t>(v);
    };
    const auto le24 = reader<std::uint32_t>(&is_t::read_u24_le);
    const auto le32 = reader<std::uint32_t>(&is_t::read_u32);
    const auto be32 = reader<std::uint32_t>(&is_t::read_be32);
    const auto header = [](is_t& is) {
        net::reply_header_t h;
        h.code = 0xA5A5;
        h.flag = 0xA5;
        is.read_reply_header(h);
        return (static_cast<std::uint32_t>(h.code) << 8) | h.flag;
    };

    const std::vector<number_case_t> cases = {
        {"u8", {0xA7, 0x01}, u8, 0xA7, 1},
        {"u8 at the end", {}, u8, 0, 0},
        {"u8 into a target", {0x7F}, u8_ref, 0x7F, 1},
        {"u8 into a target at the end", {}, u8_ref, 0, 0},
        {"le16", {0x34, 0x12, 0x99}, le16, 0x1234, 2},
        {"le16 one byte left", {0x34}, le16, 0x0034, 1},
        {"le16 none left", {}, le16, 0, 0},
        {"be16", {0x12, 0x34, 0x99}, be16, 0x1234, 2},
        {"be16 one byte left", {0x12}, be16, 0x1200, 1},
        {"be16 none left", {}, be16, 0, 0},
        {"le24", {0x56, 0x34, 0x12, 0x99}, le24, 0x123456, 3},
        {"le24 two bytes left", {0x56, 0x34}, le24, 0x3456, 2},
        {"le32", {0x0D, 0x0C, 0x0B, 0xFA, 0x99}, le32, 0xFA0B0C0D, 4},
        {"le32 three bytes left", {0x0D, 0x0C, 0x0B}, le32, 0x0B0C0D, 3},
        {"le32 none left", {}, le32, 0, 0},
        {"be32", {0xFA, 0x0B, 0x0C, 0x0D, 0x99}, be32, 0xFA0B0C0D, 4},
        {"be32 two bytes left", {0x0A, 0x0B}, be32, 0x0A0B0000, 2},
        {"reply header", {0x2E, 0x01, 0x80, 0x99}, header, 0x012E80, 3},
        {"reply header without flag", {0x2E, 0x01}, header, 0x012E00, 2},
        {"reply header, one byte", {0x2E}, header, 0x002E00, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto is = stream_of(c.bytes);
        EXPECT_EQ(c.read(is), c.expected);
        EXPECT_EQ(is.position(), c.position_after);
        EXPECT_EQ(is.at_end(), c.position_after == c.bytes.size());
        // Past the end every reader gives 0 and the position stays.
        for (std::size_t i = c.bytes.size(); i-- > 0;)
            is.read_u8();
        EXPECT_EQ(c.read(is), 0u);
        EXPECT_EQ(is.position(), c.bytes.size());
    }
}

TEST(PacketIstream, TextReadTable)
{
    using is_t = net::packet_istream_t;
    const auto cstring = [](is_t& is) {
        std::string s = "stale";
        is.read_cstring(s);
        std::wstring w;
        for (const char ch : s)
            w.push_back(static_cast<unsigned char>(ch));
        return w;
    };
    const auto wide = [](is_t& is) {
        std::wstring s = L"stale";
        is >> s;
        return s;
    };
    const auto fixed = [](std::uint32_t n) {
        return [n](is_t& is) {
            std::wstring s = L"stale";
            is.read_fixed_text(net::make_value_ref(s), n);
            return s;
        };
    };
    const auto bytes = [](std::uint32_t n) {
        return [n](is_t& is) {
            net::packet_t out;
            out.push_back('>');
            is.read_bytes(out, n);
            return std::wstring(out.begin(), out.end());
        };
    };
    using namespace std::string_literals;
    const std::vector<text_case_t> cases = {
        {"cstring up to its 0", {'a', 'b', 0, 'c'}, cstring, L"ab", 3},
        {"cstring up to the end", {'a', 'b'}, cstring, L"ab", 2},
        {"cstring empty", {0, 'x'}, cstring, L"", 1},
        {"cstring at the end", {}, cstring, L"", 0},
        {"cstring keeps bytes as they are", {0xC3, 0xA9, 0}, cstring, L"\xC3\xA9", 3},
        {"wide text from UTF-8",
         {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 'z', 0, 'x'},
         wide,
         L"\u00E9\U0001F600z",
         8},
        {"wide text up to the end", {'o', 'k'}, wide, L"ok", 2},
        {"wide text at the end", {}, wide, L"", 0},
        {"fixed text keeps its 0 bytes", {'A', 0, 'B', 'C', 'D'}, fixed(4), L"A\0BC"s, 4},
        {"fixed text past the end is NULs", {'1', '2'}, fixed(4), L"12\0\0"s, 2},
        {"fixed text takes bytes, not UTF-8", {0xC3, 0xA9}, fixed(2), L"\u00C3\u00A9", 2},
        {"fixed text of 0", {'1'}, fixed(0), L"", 0},
        {"bytes", {'a', 'b', 'c', 'd'}, bytes(3), L">abc", 3},
        {"bytes cut by the end", {'a', 'b'}, bytes(5), L">ab", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto is = stream_of(c.bytes);
        EXPECT_EQ(c.read(is), c.expected);
        EXPECT_EQ(is.position(), c.position_after);
    }
}

TEST(PacketIstream, ReadsChainInOrder)
{
    auto is = stream_of(
        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 'h', 'i', 0, 0x0D});
    std::uint16_t a = 0, b = 0;
    std::uint32_t c = 0, d = 0, e = 0;
    std::wstring text;
    std::uint8_t f = 0;
    net::packet_istream_t& result = is.read_u16(a) >> b;
    EXPECT_EQ(&result, &is);
    is.read_u24_le(c).read_be32(net::make_value_ref(d)) >> text;
    is.read_u8(f).read_u32(e);
    EXPECT_EQ(a, 0x0201);
    EXPECT_EQ(b, 0x0304);
    EXPECT_EQ(c, 0x070605u);
    EXPECT_EQ(d, 0x08090A0Bu);
    // 0x0C, 'h', 'i' then the 0: the text is "\x0Chi".
    EXPECT_EQ(text, L"\x0Chi");
    EXPECT_EQ(f, 0x0D);
    EXPECT_EQ(e, 0u);
    EXPECT_TRUE(is.at_end());
    EXPECT_EQ(is.remaining(), 0u);
}

TEST(PacketIstream, MadeFromAPacketReadsFromItsFirstByte)
{
    net::packet_t source;
    source.push_back(0x11);
    source.push_back(0x22);
    net::packet_istream_t is(source);
    EXPECT_EQ(is.serial(), source.serial());
    EXPECT_EQ(is.read_u8(), 0x11);

    // A copy keeps the position; assigning a packet starts again at its first byte.
    net::packet_istream_t copy(is);
    EXPECT_EQ(copy.read_u8(), 0x22);
    EXPECT_EQ(is.position(), 1u);
    net::packet_t other;
    other.push_back(0x33);
    is = other;
    EXPECT_EQ(is.position(), 0u);
    EXPECT_EQ(is.serial(), other.serial());
    EXPECT_EQ(is.read_u8(), 0x33);
    is.rewind();
    EXPECT_EQ(is.read_u8(), 0x33);

    // Emptied as a stream, it reads new bytes from the first; emptied as a plain packet, the
    // old position lies past the new end and reads give 0.
    copy.clear();
    EXPECT_TRUE(copy.at_end());
    EXPECT_EQ(copy.read_u8(), 0);
    copy.push_back(0x44);
    std::uint16_t v = 1;
    copy.read_u16(v);
    EXPECT_EQ(v, 0x0044);
    copy.renew();
    copy.push_back(0x55);
    EXPECT_EQ(copy.read_u8(), 0x55);

    static_cast<net::packet_t&>(copy).clear();
    EXPECT_TRUE(copy.at_end());
    EXPECT_EQ(copy.remaining(), 0u);
    EXPECT_EQ(copy.position(), 0u);
    copy.push_back(0x66);
    EXPECT_EQ(copy.read_u8(), 0);
    EXPECT_EQ(copy.remaining(), 0u);
}

} // namespace
