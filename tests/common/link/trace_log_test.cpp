#include "link/trace_log.hpp"

#include "link/packet.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

net::trace_record_t packet_record(std::vector<std::uint8_t> bytes)
{
    return net::make_trace_packet(net::trace_direction_t::sent, 7, bytes.data(), bytes.size());
}

TEST(TraceLog, RingKeepsNewestWithinRecordAndByteLimits)
{
    struct row_t {
        std::size_t max_records, max_bytes, appended, bytes_each;
        std::size_t kept;
    };
    const row_t rows[] = {
        {3, 1000, 5, 4, 3},  // record limit
        {100, 10, 5, 4, 2},  // byte limit: 2 records of 4 bytes fit in 10
        {100, 100, 5, 4, 5}, // within both
        {100, 0, 3, 0, 3},   // notes of no bytes under a zero byte limit
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.max_records << "/" << row.max_bytes);
        net::trace_log_t log(row.max_records, row.max_bytes);
        for (std::size_t i = 0; i < row.appended; ++i)
            log.append(packet_record(std::vector<std::uint8_t>(row.bytes_each, static_cast<std::uint8_t>(i))));
        const auto records = log.snapshot();
        ASSERT_EQ(records.size(), row.kept);
        EXPECT_EQ(log.dropped(), row.appended - row.kept);
        EXPECT_EQ(records.back().sequence, row.appended);
        EXPECT_EQ(records.front().sequence, row.appended - row.kept + 1);
    }
}

TEST(TraceLog, RecordLargerThanByteLimitKeepsItsFirstBytes)
{
    net::trace_log_t log(10, 4);
    log.append(packet_record({1, 2, 3, 4, 5, 6}));
    const auto records = log.snapshot();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_NE(records[0].note.find("6 bytes"), std::string::npos);
}

TEST(TraceLog, RecordsAfterGivesOnlyNewerOnes)
{
    net::trace_log_t log(3, 1000);
    for (int i = 0; i < 5; ++i)
        log.append(net::make_trace_note("n" + std::to_string(i)));
    EXPECT_EQ(log.records_after(0).size(), 3u); // 1 and 2 were dropped
    const auto newer = log.records_after(4);
    ASSERT_EQ(newer.size(), 1u);
    EXPECT_EQ(newer[0].note, "n4");
    EXPECT_TRUE(log.records_after(5).empty());
}

TEST(TraceLog, SecretRangesAreZeroedSortedMergedAndCut)
{
    struct row_t {
        std::vector<net::trace_secret_t> marked;
        std::vector<net::trace_secret_t> stored;
        std::vector<std::uint8_t> bytes;
    };
    const row_t rows[] = {
        {{{2, 2}}, {{2, 2}}, {9, 9, 0, 0, 9, 9}},
        {{{4, 1}, {1, 2}}, {{1, 2}, {4, 1}}, {9, 0, 0, 9, 0, 9}},
        {{{1, 2}, {2, 2}}, {{1, 3}}, {9, 0, 0, 0, 9, 9}},          // overlapping
        {{{1, 1}, {2, 1}}, {{1, 2}}, {9, 0, 0, 9, 9, 9}},          // touching
        {{{4, 100}}, {{4, 2}}, {9, 9, 9, 9, 0, 0}},                // past the end
        {{{4, 0xFFFFFFFFu}}, {{4, 2}}, {9, 9, 9, 9, 0, 0}},        // offset + length wraps
        {{{6, 1}, {0, 0}}, {}, {9, 9, 9, 9, 9, 9}},                // outside, empty
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.bytes));
        net::trace_log_t log;
        auto record = packet_record({9, 9, 9, 9, 9, 9});
        for (const auto& s : row.marked)
            record.mark_secret(s.offset, s.length);
        log.append(record);
        const auto stored = log.snapshot().at(0);
        EXPECT_EQ(stored.bytes, row.bytes);
        EXPECT_EQ(stored.secrets, row.stored);
    }
}

TEST(TraceLog, SecretFinderMarksBeforeStoringAndListenersSeeOnlyMaskedBytes)
{
    net::trace_log_t log;
    std::vector<std::uint8_t> heard;
    auto finder = log.add_secret_finder([](net::trace_record_t& r) {
        if (r.bytes.size() > 1 && r.bytes[0] == 1)
            r.mark_secret(1, static_cast<std::uint32_t>(r.bytes.size() - 1));
    });
    auto listener = log.subscribe([&](net::trace_log_t::change_t, const net::trace_record_t* r) {
        if (r)
            heard = r->bytes;
    });
    log.append(packet_record({1, 0x31, 0x32}));
    EXPECT_EQ(heard, (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(log.snapshot().at(0).bytes, heard);

    finder.reset();
    log.append(packet_record({1, 0x31, 0x32}));
    EXPECT_EQ(heard, (std::vector<std::uint8_t>{1, 0x31, 0x32}));
}

TEST(TraceLog, ListenersHearAppendsAndClearUntilRemoved)
{
    net::trace_log_t log;
    std::vector<net::trace_log_t::change_t> heard;
    {
        auto listener =
            log.subscribe([&](net::trace_log_t::change_t c, const net::trace_record_t*) { heard.push_back(c); });
        log.append(net::make_trace_note("a"));
        log.clear();
        EXPECT_EQ(log.size(), 0u);
        EXPECT_EQ(log.last_sequence(), 1u); // sequences go on after a clear
    }
    log.append(net::make_trace_note("b"));
    EXPECT_EQ(heard, (std::vector{net::trace_log_t::change_t::appended, net::trace_log_t::change_t::cleared}));
    EXPECT_EQ(log.snapshot().at(0).sequence, 2u);
}

TEST(TraceLog, RegistrationOutlivingItsLogIsHarmless)
{
    net::trace_registration_t registration;
    {
        net::trace_log_t log;
        registration = log.subscribe([](net::trace_log_t::change_t, const net::trace_record_t*) {});
    }
    registration.reset();
    EXPECT_FALSE(registration);
}

TEST(TraceLog, ConcurrentAppendersAndAReadingListener)
{
    net::trace_log_t log(500, 1 << 20);
    std::atomic<std::size_t> heard{0};
    // The listener reads the log back, as a viewer that refreshes in place would.
    auto listener = log.subscribe([&](net::trace_log_t::change_t, const net::trace_record_t*) {
        (void)log.records_after(log.last_sequence());
        ++heard;
    });
    constexpr int threads = 4, each = 1000;
    std::vector<std::thread> appenders;
    for (int t = 0; t < threads; ++t)
        appenders.emplace_back([&] {
            for (int i = 0; i < each; ++i)
                log.append(packet_record({static_cast<std::uint8_t>(i), 1, 2, 3}));
        });
    std::thread clearer([&] {
        for (int i = 0; i < 20; ++i)
            log.clear();
    });
    for (auto& t : appenders)
        t.join();
    clearer.join();
    EXPECT_EQ(log.last_sequence(), std::uint64_t{threads * each});
    EXPECT_LE(log.size(), 500u);
    EXPECT_EQ(heard.load(), std::size_t{threads * each + 20});
}

} // namespace
