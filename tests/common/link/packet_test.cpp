#include "support/packet_bytes.hpp"
#include "link/packet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bytes_t = std::vector<std::uint8_t>;

using test::bytes_of;

// A packet filled with 0, 1, 2, ... (mod 256).
net::packet_t counting_packet(std::uint32_t n)
{
    net::packet_t p;
    for (std::uint32_t i = 0; i < n; ++i)
        p.push_back(static_cast<std::uint8_t>(i));
    return p;
}

bytes_t counting_bytes(std::uint32_t n)
{
    bytes_t b(n);
    for (std::uint32_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// ---------------------------------------------------------------------------------------
// Writers: byte-exact, both byte orders, values wider than the writer are cut.

struct writer_case_t {
    const char* name;
    std::function<void(net::packet_t&)> by_function;
    std::function<void(net::packet_t&)> by_operator;
    bytes_t expected;
};

TEST(PacketWriters, AppendExactlyTheTabledBytes)
{
    using namespace net;
    const std::vector<writer_case_t> cases = {
        {"u8 0x00", [](packet_t& p) { packet_put_u8(p, 0x00); }, [](packet_t& p) { p << u8_t(0x00); }, {0x00}},
        {"u8 0xA5", [](packet_t& p) { packet_put_u8(p, 0xA5); }, [](packet_t& p) { p << u8_t(0xA5); }, {0xA5}},
        {"u8 0x1FF", [](packet_t& p) { packet_put_u8(p, 0x1FF); }, [](packet_t& p) { p << u8_t(0x1FF); }, {0xFF}},
        {"le16 0x1234", [](packet_t& p) { packet_put_le16(p, 0x1234); }, [](packet_t& p) { p << le16_t(0x1234); }, {0x34, 0x12}},
        {"le16 0x12345", [](packet_t& p) { packet_put_le16(p, 0x12345); }, [](packet_t& p) { p << le16_t(0x12345); }, {0x45, 0x23}},
        {"le16 0xFFFF", [](packet_t& p) { packet_put_le16(p, 0xFFFF); }, [](packet_t& p) { p << le16_t(0xFFFF); }, {0xFF, 0xFF}},
        {"le24 0x123456", [](packet_t& p) { packet_put_le24(p, 0x123456); }, [](packet_t& p) { p << le24_t(0x123456); }, {0x56, 0x34, 0x12}},
        {"le24 0xAB123456", [](packet_t& p) { packet_put_le24(p, 0xAB123456); }, [](packet_t& p) { p << le24_t(0xAB123456); }, {0x56, 0x34, 0x12}},
        {"le32 0x0A0B0C0D", [](packet_t& p) { packet_put_le32(p, 0x0A0B0C0D); }, [](packet_t& p) { p << le32_t(0x0A0B0C0D); }, {0x0D, 0x0C, 0x0B, 0x0A}},
        {"le32 1", [](packet_t& p) { packet_put_le32(p, 1); }, [](packet_t& p) { p << le32_t(1); }, {0x01, 0x00, 0x00, 0x00}},
        {"le32 -1", [](packet_t& p) { packet_put_le32(p, -1); }, [](packet_t& p) { p << le32_t(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"be16 0x1234", [](packet_t& p) { packet_put_be16(p, 0x1234); }, [](packet_t& p) { p << be16_t(0x1234); }, {0x12, 0x34}},
        {"be16 0x12345", [](packet_t& p) { packet_put_be16(p, 0x12345); }, [](packet_t& p) { p << be16_t(0x12345); }, {0x23, 0x45}},
        {"be16 from_int 0x12345", [](packet_t& p) { packet_put_be16(p, be16_t::from_int(0x12345)); },
         [](packet_t& p) { p << be16_t::from_int(0x12345); }, {0x23, 0x45}},
        {"be24 0x123456", [](packet_t& p) { packet_put_be24(p, 0x123456); }, [](packet_t& p) { p << be24_t(0x123456); }, {0x12, 0x34, 0x56}},
        {"be24 0xAB123456", [](packet_t& p) { packet_put_be24(p, 0xAB123456); }, [](packet_t& p) { p << be24_t(0xAB123456); }, {0x12, 0x34, 0x56}},
        {"be32 0x0A0B0C0D", [](packet_t& p) { packet_put_be32(p, 0x0A0B0C0D); }, [](packet_t& p) { p << be32_t(0x0A0B0C0D); }, {0x0A, 0x0B, 0x0C, 0x0D}},
        {"be32 0x80000001", [](packet_t& p) { packet_put_be32(p, 0x80000001u); }, [](packet_t& p) { p << be32_t(0x80000001u); }, {0x80, 0x00, 0x00, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written behind a marker byte, so a writer that overwrites instead of appending shows.
        packet_t by_function;
        by_function.push_back(0xEE);
        c.by_function(by_function);
        packet_ostream_t by_operator;
        by_operator.push_back(0xEE);
        c.by_operator(by_operator);
        bytes_t expected{0xEE};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(bytes_of(by_function), expected);
        EXPECT_EQ(bytes_of(by_operator), expected);
    }
}

TEST(PacketWriters, ChainInOrderAndReturnTheSamePacket)
{
    net::packet_ostream_t os;
    net::packet_t& result = os << net::u8_t(0x01) << net::le16_t(0x0302) << net::be16_t(0x0405) << net::le24_t(0x080706)
                               << net::be24_t(0x090A0B) << net::le32_t(0x0F0E0D0C) << net::be32_t(0x10111213);
    EXPECT_EQ(&result, &os);
    EXPECT_EQ(bytes_of(os), (bytes_t{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
                                     0x0F, 0x10, 0x11, 0x12, 0x13}));
    EXPECT_EQ(&net::packet_put_le32(os, 0), &os);

    os.append_bytes(std::string_view("ab\0c", 4));
    EXPECT_EQ(os.size(), 23u + 4u);
    EXPECT_EQ(os[os.size() - 2], 0x00); // raw bytes: no terminator handling
}

// ---------------------------------------------------------------------------------------
// Storage: inline area, heap growth, exact reservations.

TEST(PacketStorage, ReservationDecidesInlineOrHeap)
{
    net::packet_t small(128);
    EXPECT_TRUE(small.is_inline());
    EXPECT_EQ(small.capacity(), 128u);

    net::packet_t big(200);
    EXPECT_FALSE(big.is_inline());
    EXPECT_EQ(big.capacity(), 200u);
    EXPECT_EQ(big.size(), 0u);

    net::packet_t odd;
    odd.reserve(130);
    EXPECT_EQ(odd.capacity(), 130u); // no rounding
    odd.reserve(100);
    EXPECT_EQ(odd.capacity(), 130u); // never shrinks
}

TEST(PacketStorage, PushBackDoublesAndKeepsContent)
{
    net::packet_t p;
    const auto* inline_area = p.data();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> capacity_after; // size -> capacity
    for (std::uint32_t i = 0; i < 1100; ++i) {
        p.push_back(static_cast<std::uint8_t>(i));
        if (i + 1 == 128 || i + 1 == 129 || i + 1 == 256 || i + 1 == 257 || i + 1 == 513 || i + 1 == 1025)
            capacity_after.emplace_back(i + 1, p.capacity());
    }
    EXPECT_EQ(capacity_after, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                  {128, 128}, {129, 256}, {256, 256}, {257, 512}, {513, 1024}, {1025, 2048}}));
    EXPECT_NE(p.data(), inline_area);
    EXPECT_EQ(bytes_of(p), counting_bytes(1100));

    // Emptying keeps the heap buffer: the inline area is not used again.
    p.clear();
    p.push_back(7);
    EXPECT_FALSE(p.is_inline());
    EXPECT_EQ(p.capacity(), 2048u);
}

TEST(PacketStorage, InsertPlacesBytesAndGrowsExactly)
{
    const std::uint8_t three[] = {0xA1, 0xA2, 0xA3};
    struct case_t {
        const char* name;
        std::uint32_t offset;
        bytes_t expected;
    };
    const std::vector<case_t> cases = {
        {"start", 0, {0xA1, 0xA2, 0xA3, 0, 1, 2, 3, 4}},
        {"middle", 2, {0, 1, 0xA1, 0xA2, 0xA3, 2, 3, 4}},
        {"end", 5, {0, 1, 2, 3, 4, 0xA1, 0xA2, 0xA3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = counting_packet(5);
        auto& r = p.insert(p.data() + c.offset, std::begin(three), std::end(three));
        EXPECT_EQ(&r, &p);
        EXPECT_EQ(bytes_of(p), c.expected);
    }

    // Past the inline area: reserves size plus count, no doubling; the position is
    // kept as an offset across the move to the heap.
    auto p = counting_packet(127);
    p.insert(p.data() + 1, std::begin(three), std::end(three));
    EXPECT_EQ(p.capacity(), 130u);
    bytes_t expected = counting_bytes(127);
    expected.insert(expected.begin() + 1, std::begin(three), std::end(three));
    EXPECT_EQ(bytes_of(p), expected);

    // Inserting at the end equals appending.
    auto a = counting_packet(5);
    auto b = counting_packet(5);
    net::packet_t tail(three, 3);
    a.insert(a.end(), tail.begin(), tail.end());
    b.append(tail);
    EXPECT_EQ(a, b);
}

TEST(PacketStorage, BytesOfThePacketItselfCanBeInsertedAndAppended)
{
    // Appending a packet to itself moves it to the heap half-way; the source range
    // must not be read from the freed buffer.
    auto p = counting_packet(100);
    p.append(p);
    bytes_t expected = counting_bytes(100);
    expected.insert(expected.end(), expected.begin(), expected.end());
    EXPECT_EQ(bytes_of(p), expected);

    auto q = counting_packet(6);
    q.insert(q.data() + 1, q.data() + 3, q.data() + 6);
    EXPECT_EQ(bytes_of(q), (bytes_t{0, 3, 4, 5, 1, 2, 3, 4, 5}));
}

TEST(PacketStorage, PositionOutsideThePacketIsRefused)
{
    auto p = counting_packet(4);
    const std::uint8_t one[] = {1};
    EXPECT_THROW(p.insert(p.data() + 5, std::begin(one), std::end(one)), std::logic_error);
    EXPECT_THROW(p.insert(5u, one, 1), std::logic_error);
    EXPECT_EQ(p.size(), 4u);
}

// ---------------------------------------------------------------------------------------
// Copies and moves: bytes, buffers, serials.

TEST(PacketCopy, CopiesOwnTheirBytesAndShareTheSerial)
{
    for (std::uint32_t n : {0u, 5u, 128u, 129u, 700u}) {
        SCOPED_TRACE(n);
        auto source = std::make_unique<net::packet_t>(counting_packet(n));
        const auto serial = source->serial();

        net::packet_t copy(*source);
        EXPECT_EQ(copy.serial(), serial);
        EXPECT_EQ(copy.is_inline(), n <= 128);
        if (n) {
            EXPECT_NE(copy.data(), source->data());
        }

        net::packet_t assigned_small;     // inline target
        net::packet_t assigned_big(1000); // heap target keeps its larger buffer
        assigned_small = *source;
        assigned_big = *source;
        EXPECT_EQ(assigned_big.capacity(), 1000u);

        source.reset(); // the copies stand on their own
        for (const auto* c : {&copy, &assigned_small, &assigned_big}) {
            EXPECT_EQ(bytes_of(*c), counting_bytes(n));
            EXPECT_EQ(c->serial(), serial);
        }
    }
}

TEST(PacketCopy, SelfAssignmentKeepsTheBytes)
{
    auto p = counting_packet(300);
    const auto serial = p.serial();
    auto& alias = p;
    p = alias;
    p.assign(alias);
    EXPECT_EQ(bytes_of(p), counting_bytes(300));
    EXPECT_EQ(p.serial(), serial);
}

TEST(PacketCopy, AssigningAnEmptyPacketEmptiesAndTakesItsSerial)
{
    auto p = counting_packet(200);
    const net::packet_t empty;
    p.assign(empty);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.serial(), empty.serial());
}

TEST(PacketMove, HeapBufferIsTakenOverAndSourceStaysUsable)
{
    auto source = counting_packet(300);
    const auto* buffer = source.data();
    const auto serial = source.serial();

    net::packet_t moved(std::move(source));
    EXPECT_EQ(moved.data(), buffer);
    EXPECT_EQ(moved.serial(), serial);
    EXPECT_EQ(bytes_of(moved), counting_bytes(300));
    EXPECT_TRUE(source.empty()); // NOLINT(bugprone-use-after-move): documented state
    EXPECT_TRUE(source.is_inline());
    source.push_back(9);
    EXPECT_EQ(bytes_of(source), bytes_t{9});

    // Move assignment onto a heap packet frees the target's old buffer (ASan checks).
    net::packet_t target = counting_packet(600);
    target = std::move(moved);
    EXPECT_EQ(target.data(), buffer);
    EXPECT_EQ(bytes_of(target), counting_bytes(300));

    // An inline source is copied, and left empty (its serial goes with the bytes).
    auto small = counting_packet(10);
    const auto small_serial = small.serial();
    net::packet_t from_small(std::move(small));
    EXPECT_TRUE(from_small.is_inline());
    EXPECT_EQ(bytes_of(from_small), counting_bytes(10));
    EXPECT_EQ(from_small.serial(), small_serial);
    EXPECT_TRUE(small.empty()); // NOLINT(bugprone-use-after-move): documented state
    target = std::move(from_small);
    EXPECT_EQ(bytes_of(target), counting_bytes(10));
    EXPECT_EQ(target.serial(), small_serial);
    EXPECT_TRUE(from_small.empty()); // NOLINT(bugprone-use-after-move): documented state
    from_small.push_back(9);
    EXPECT_EQ(bytes_of(from_small), bytes_t{9});
}

TEST(PacketMove, VectorsOfPacketsKeepEveryPacket)
{
    std::vector<net::packet_t> packets;
    std::vector<std::uint32_t> serials;
    for (std::uint32_t i = 0; i < 50; ++i) {
        packets.push_back(counting_packet(i * 7));
        serials.push_back(packets.back().serial());
    }
    for (std::uint32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(bytes_of(packets[i]), counting_bytes(i * 7));
        EXPECT_EQ(packets[i].serial(), serials[i]);
    }
    packets.erase(packets.begin(), packets.begin() + 20);
    EXPECT_EQ(bytes_of(packets.front()), counting_bytes(20 * 7));
}

TEST(PacketLifetime, DerivedPacketDestroyedThroughBasePointerFreesItsHeapBuffer)
{
    std::unique_ptr<net::packet_t> p = std::make_unique<net::packet_ostream_t>();
    for (int i = 0; i < 1000; ++i)
        *p << net::le32_t(i);
    EXPECT_EQ(p->size(), 4000u);
    p.reset(); // LeakSanitizer reports the buffer if it is not freed
}

// ---------------------------------------------------------------------------------------
// Serial numbers.

TEST(PacketSerial, EveryConstructionDrawsTheNextSerial)
{
    const auto before = net::next_packet_serial();
    net::packet_t a;
    net::packet_t b(a); // draws one, then reports a's
    net::packet_t c(static_cast<const void*>("xy"), 2);
    const auto after = net::next_packet_serial();
    EXPECT_EQ(a.serial(), before + 1);
    EXPECT_EQ(b.serial(), a.serial());
    EXPECT_EQ(c.serial(), before + 3);
    EXPECT_EQ(after, before + 4);

    // Reusing an object for a new packet empties it and gives it the next serial.
    c.renew();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.serial(), after + 1);
}

TEST(PacketSerial, FirstPacketOfTheProcessHasSerialZero)
{
    // Runs in a freshly started copy of this test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            net::packet_t first;
            std::exit(first.serial() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PacketSerial, SerialsAreUniqueAcrossThreads)
{
    constexpr int thread_count = 8;
    constexpr int per_thread = 20000;
    std::vector<std::vector<std::uint32_t>> seen(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&seen, t] {
            seen[t].reserve(per_thread);
            for (int i = 0; i < per_thread; ++i) {
                net::packet_t p;
                seen[t].push_back(p.serial());
            }
        });
    }
    for (auto& th : threads)
        th.join();

    std::vector<std::uint32_t> all;
    for (const auto& s : seen)
        all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a serial was handed out twice";
    // Nothing else builds packets meanwhile: the serials form one unbroken run.
    EXPECT_EQ(all.back() - all.front() + 1, static_cast<std::uint32_t>(all.size()));
}

} // namespace
