#include "support/packet_bytes.hpp"
#include "devtypes/prog_value.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/restore.hpp"

namespace {

using bytes_t = std::vector<std::uint8_t>;

bytes_t bytes_of(const net::prog_value_t& v) { return bytes_t(v.begin(), v.end()); }
using test::bytes_of;

bytes_t bytes_from_one(std::size_t n)
{
    bytes_t b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i + 1);
    return b;
}

TEST(ProgValueMakers, GiveTheTabledIdAndBytes)
{
    struct case_t {
        const char* name;
        net::prog_value_t value;
        std::uint16_t id;
        bytes_t bytes;
    };
    const std::vector<case_t> cases = {
        {"u8", net::make_prog_value_u8(3, 0xA5), 3, {0xA5}},
        {"u16", net::make_prog_value_u16(6, 0x0102), 6, {0x02, 0x01}},
        {"u32", net::make_prog_value_u32(26, 1), 26, {0x01, 0x00, 0x00, 0x00}},
        {"u32 high", net::make_prog_value_u32(0x4010, 0x0A0B0C0D), 0x4010, {0x0D, 0x0C, 0x0B, 0x0A}},
        {"char", net::make_prog_value_char(9, 'Z'), 9, {0x5A}},
        {"char above 0x7F", net::make_prog_value_char(9, static_cast<char>(0xE9)), 9, {0xE9}},
        {"byte", net::make_prog_value_byte(0xFFFF, 0x80), 0xFFFF, {0x80}},
        {"u32_u16", net::make_prog_value_u32_u16(40, {0x0A0B0C0D, 0x0E0F}), 40, {0x0D, 0x0C, 0x0B, 0x0A, 0x0F, 0x0E}},
        {"generic le24", net::make_prog_value(72, net::le24_t(0x123456)), 72, {0x56, 0x34, 0x12}},
        {"id only", net::prog_value_t(0x4024), 0x4024, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.id(), c.id);
        EXPECT_EQ(c.value.length(), c.bytes.size());
        EXPECT_EQ(bytes_of(c.value), c.bytes);
        EXPECT_EQ(c.value.is_inline(), c.bytes.size() < 4); // small values need no heap
    }
}

TEST(ProgValue, CopiesAreDeepInEveryDirection)
{
    for (std::size_t n : {0u, 2u, 3u, 4u, 10u, 255u}) {
        SCOPED_TRACE(n);
        const auto content = bytes_from_one(n);
        auto source = std::make_unique<net::prog_value_t>(77, content.data(), n);

        net::prog_value_t copy(*source);
        net::prog_value_t onto_small = net::make_prog_value_u8(1, 1);
        net::prog_value_t onto_heap(2, bytes_from_one(50).data(), 50);
        onto_small = *source;
        onto_heap = *source; // frees the old 50 bytes (ASan checks)
        if (n >= 4) {
            EXPECT_NE(copy.data(), source->data());
        }

        source.reset();
        for (const auto* v : {&copy, &onto_small, &onto_heap}) {
            EXPECT_EQ(v->id(), 77);
            EXPECT_EQ(bytes_of(*v), content);
            EXPECT_EQ(v->is_inline(), n < 4);
        }
    }
}

TEST(ProgValue, SelfAssignmentAndReassignmentFromOwnBytes)
{
    net::prog_value_t v(5, bytes_from_one(10).data(), 10);
    auto& alias = v;
    v = alias;
    EXPECT_EQ(bytes_of(v), bytes_from_one(10));

    // Assigning a prefix of its own bytes: the source stays readable until copied.
    v.assign(6, v.data());
    EXPECT_EQ(bytes_of(v), bytes_from_one(6));
    v.assign(2, v.data());
    EXPECT_EQ(bytes_of(v), bytes_from_one(2));
    EXPECT_TRUE(v.is_inline());
    v.assign(5, nullptr); // room without content is zero-filled
    EXPECT_EQ(bytes_of(v), bytes_t(5, 0));
    v.assign(0, nullptr);
    EXPECT_EQ(v.length(), 0);
    EXPECT_TRUE(v.is_inline());
}

TEST(ProgValue, MovesTakeTheDataAndLeaveAnEmptyValue)
{
    net::prog_value_t heap(8, bytes_from_one(20).data(), 20);
    const auto* buffer = heap.data();
    net::prog_value_t moved(std::move(heap));
    EXPECT_EQ(moved.data(), buffer);
    EXPECT_EQ(bytes_of(moved), bytes_from_one(20));
    EXPECT_EQ(heap.length(), 0); // NOLINT(bugprone-use-after-move): documented state
    EXPECT_TRUE(heap.is_inline());

    net::prog_value_t target(9, bytes_from_one(30).data(), 30);
    target = net::make_prog_value_u16(4, 0x0201); // small source onto heap target
    EXPECT_TRUE(target.is_inline());
    EXPECT_EQ(bytes_of(target), (bytes_t{0x01, 0x02}));

    std::vector<net::prog_value_t> values;
    for (std::uint16_t i = 0; i < 100; ++i)
        values.push_back(net::make_prog_value_u32(i, i * 0x01010101u));
    for (std::uint16_t i = 0; i < 100; ++i)
        EXPECT_EQ(values[i], net::make_prog_value_u32(i, i * 0x01010101u));
}

TEST(ProgValue, ToPacketCarriesTheBytes)
{
    const auto v = net::make_prog_value_u32_u16(1, {0x01020304, 0x0506});
    const auto p = v.to_packet();
    EXPECT_EQ(bytes_of(p), bytes_of(v));
    EXPECT_TRUE(net::prog_value_t(3).to_packet().empty());
}

// A value must fit its one-byte length field: 255 bytes go, 256 would be sent as a
// length of 0 followed by 256 stray bytes and are refused instead.
TEST(ProgValueLength, LongerThanTheLengthFieldIsRefusedNamingTheParameter)
{
    net::packet_t max_packet(bytes_from_one(255).data(), 255);
    const net::prog_value_t at_limit(0x24, max_packet);
    EXPECT_EQ(at_limit.length(), 255);
    EXPECT_EQ(bytes_of(at_limit), bytes_from_one(255));

    net::packet_t long_packet(bytes_from_one(256).data(), 256);
    try {
        net::prog_value_t refused(0x24, long_packet);
        FAIL() << "256 bytes were accepted";
    } catch (const std::length_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("0x0024"), std::string::npos) << message;
        EXPECT_NE(message.find("256"), std::string::npos) << message;
    }

    // A refused assign leaves the value as it was.
    net::prog_value_t v(0x4010, bytes_from_one(12).data(), 12);
    EXPECT_THROW(v.assign(1000, bytes_from_one(1000).data()), std::length_error);
    EXPECT_EQ(v.id(), 0x4010);
    EXPECT_EQ(bytes_of(v), bytes_from_one(12));

    net::packet_ostream_t long_stream;
    for (int i = 0; i < 70; ++i)
        long_stream << net::le32_t(i);
    EXPECT_THROW(net::prog_value_t(7, long_stream), std::length_error);
}

// ---------------------------------------------------------------------------------------
// The pool.

TEST(ProgPool, AppendItemWritesIdLengthAndBytes)
{
    net::packet_t p;
    net::prog_pool_t::append_item(p, net::make_prog_value_u16(0x1234, 0xBBAA));
    net::prog_pool_t::append_item(p, net::prog_value_t(0x4056));
    net::prog_pool_t::append_item(p, net::prog_value_t(0x0102, bytes_from_one(5).data(), 5));
    EXPECT_EQ(bytes_of(p), (bytes_t{0x34, 0x12, 0x02, 0xAA, 0xBB, //
                                    0x56, 0x40, 0x00,             //
                                    0x02, 0x01, 0x05, 1, 2, 3, 4, 5}));
}

class recording_sender_t : public net::prog_pool_sender_t {
public:
    void send(net::prog_pool_t& pool, net::programming_helper_t& helper, std::uint32_t max_packet_bytes,
              net::prog_feedback_t* feedback) override
    {
        max_bytes = max_packet_bytes;
        // The sender packs values and exchanges packets through the pool.
        net::packet_t packet;
        for (const auto& v : pool.values_)
            net::prog_pool_t::append_item(packet, v);
        pool.exchange(helper, packet, net::prog_pool_t::max_reply_wait_ms);
    }
    bool exchange(net::prog_pool_t&, net::programming_helper_t&, net::packet_t& packet, std::uint32_t timeout_ms) override
    {
        sent.push_back(bytes_of(packet));
        timeout = timeout_ms;
        return true;
    }
    std::uint32_t max_bytes = 0;
    std::uint32_t timeout = 0;
    std::vector<bytes_t> sent;
};

TEST(ProgPool, SendingGoesThroughTheInstalledSender)
{
    // The helper is never touched here; its reference only passes through.
    alignas(std::max_align_t) unsigned char helper_storage[64] = {};
    auto& helper = *reinterpret_cast<net::programming_helper_t*>(helper_storage);

    net::prog_pool_t pool;
    pool.push_back(net::make_prog_value_u8(1, 2));
    pool.push_back(net::make_prog_value_u32(3, 4));
    EXPECT_THROW(pool.send(helper, 48), std::logic_error);

    recording_sender_t sender;
    {
        test::installed_t installed(net::set_prog_pool_sender, &sender);
        pool.send(helper, 48);
    }

    EXPECT_EQ(sender.max_bytes, 48u);
    EXPECT_EQ(sender.timeout, 120000u);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0], (bytes_t{0x01, 0x00, 0x01, 0x02, 0x03, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00}));

    pool.replies_.push_back(net::make_prog_value_u16(1, 3));
    pool.clear();
    EXPECT_TRUE(pool.values_.empty());
    EXPECT_TRUE(pool.replies_.empty());
}

} // namespace
