// Sending program pools: packing, waits, resend, replies and rejections; pool steps.
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using test::bytes_t;

// Installs the engine's sender for the life of the fixture.
struct pool_fixture : ::testing::Test {
    pool_fixture() : previous(net::install_prog_pool_sender()) {}
    ~pool_fixture() override { net::set_prog_pool_sender(previous); }

    // "5,6@2100": the item ids of each packet sent, with the wait for its reply.
    std::vector<std::string> packets_and_waits() const
    {
        std::vector<std::string> out;
        std::vector<std::string> waits;
        for (const auto& line : helper.log) {
            const auto at = line.find(" reply ");
            if (at != std::string::npos)
                waits.push_back(line.substr(at + 7, line.rfind(' ') - at - 7));
        }
        for (std::size_t i = 0; i < helper.sent.size(); ++i) {
            const auto& p = helper.sent[i];
            std::string ids;
            for (std::size_t k = 0; k + 3 <= p.size(); k += 3 + p[k + 2])
                ids += (ids.empty() ? "" : ",") + std::to_string(p[k] | (p[k + 1] << 8));
            out.push_back(ids + "@" + (i < waits.size() ? waits[i] : "?"));
        }
        return out;
    }

    net::prog_pool_sender_t* previous;
    test::fake_helper_t helper;
    net::prog_pool_t pool;
};

struct item_t {
    std::uint16_t id;
    std::uint8_t length;
};

struct packing_case_t {
    const char* name;
    std::vector<item_t> items;
    std::uint32_t max_bytes;
    std::vector<std::string> expected;
};

class pool_packing : public pool_fixture, public ::testing::WithParamInterface<packing_case_t> {};

TEST_P(pool_packing, items_are_packed_and_each_packet_waits_for_its_reply)
{
    for (const auto& item : GetParam().items) {
        const bytes_t data(item.length, 0xAB);
        pool.push_back(net::prog_value_t(item.id, data.data(), data.size()));
    }
    helper.otherwise = bytes_t{};
    pool.send(helper, GetParam().max_bytes);
    EXPECT_EQ(packets_and_waits(), GetParam().expected);
    EXPECT_EQ(pool.values_.size(), GetParam().items.size()) << "the pool is not emptied";
    // Only an item larger than the maximum by itself makes a larger packet.
    for (const auto& packet : helper.sent)
        if (packet.size() > GetParam().max_bytes) {
            ASSERT_GE(packet.size(), 3u);
            EXPECT_EQ(packet.size(), 3u + packet[2]) << "a packet over the maximum holds one item";
        }
}

INSTANTIATE_TEST_SUITE_P(
    table, pool_packing,
    ::testing::Values(
        packing_case_t{"small_values_share_a_packet", {{5, 1}, {6, 1}, {7, 1}}, 48, {"5,6,7@2150"}},
        packing_case_t{"a_value_that_would_overflow_starts_a_new_packet",
                       {{5, 20}, {6, 20}, {7, 20}}, 48, {"5,6@2100", "7@2050"}},
        packing_case_t{"a_packet_filled_exactly_to_the_maximum", {{5, 21}, {6, 21}}, 48, {"5,6@2100"}},
        packing_case_t{"three_items_fill_the_maximum", {{5, 13}, {6, 13}, {7, 13}, {8, 0}}, 48,
                       {"5,6,7@2150", "8@2050"}},
        packing_case_t{"one_item_fills_the_maximum", {{5, 45}, {6, 0}}, 48, {"5@2050", "6@2050"}},
        packing_case_t{"one_byte_over_the_maximum", {{5, 21}, {6, 22}}, 48, {"5@2050", "6@2050"}},
        packing_case_t{"two_bytes_over_the_maximum", {{5, 21}, {6, 23}}, 48, {"5@2050", "6@2050"}},
        packing_case_t{"three_bytes_over_the_maximum", {{5, 21}, {6, 24}}, 48, {"5@2050", "6@2050"}},
        packing_case_t{"an_item_without_data_one_byte_over", {{5, 45}, {6, 0}, {7, 0}}, 50,
                       {"5@2050", "6,7@2100"}},
        packing_case_t{"a_value_longer_than_the_maximum_still_goes_alone", {{5, 1}, {6, 60}, {7, 1}}, 48,
                       {"5@2050", "6@2050", "7@2050"}},
        packing_case_t{"ids_30_32_73_close_their_packet", {{5, 0}, {30, 0}, {6, 0}, {32, 0}, {73, 0}},
                       48, {"5@2050", "30@3000", "6@2050", "32@2050", "73@2050"}},
        packing_case_t{"ids_above_3fff_close_their_packet", {{0x3FFF, 0}, {0x3FFF, 0}, {0x4000, 0}, {0x4000, 0}},
                       48, {"16383,16383@2100", "16384@2050", "16384@2050"}},
        packing_case_t{"77_goes_alone_with_2000_and_its_extra_counts_on", {{5, 0}, {77, 0}, {6, 0}}, 48,
                       {"5@2050", "77@2000", "6@2100"}},
        packing_case_t{"extras_add_up", {{36, 0}, {37, 0}, {20, 0}, {53, 0}, {31, 0}, {12, 0}}, 48,
                       {"36,37,20,53,31,12@40200"}},
        packing_case_t{"extras_of_the_long_items", {{16401, 0}, {16412, 0}, {16430, 0}, {16420, 0}}, 48,
                       {"16401@8000", "16412@92000", "16430@32000", "16420@92000"}},
        packing_case_t{"the_wait_is_capped", {{70, 0}, {70, 0}, {86, 0}}, 48, {"70,70,86@120000"}},
        packing_case_t{"an_empty_pool_sends_nothing", {}, 48, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(pool_fixture, a_silent_device_gets_the_packet_once_more_then_no_reply)
{
    pool.push_back(net::make_prog_value_u8(5, 1));
    pool.push_back(net::make_prog_value_u8(30, 1));
    helper.silence_next();
    helper.reply_next({});
    helper.silence_next();
    helper.silence_next();
    try {
        pool.send(helper, 48);
        FAIL() << "no exception";
    } catch (const net::timeout_exception_t& e) {
        EXPECT_STREQ(e.what(), "No reply");
    }
    EXPECT_EQ(helper.log, (std::vector<std::string>{
                              "0 send 05 00 01 01", "0 reply 2050 none", "2050 send 05 00 01 01", "2050 reply 2050 got",
                              "2050 send 1e 00 01 01", "2050 reply 3000 none", "5050 send 1e 00 01 01",
                              "5050 reply 3000 none"}));
}

// Counts the feedback.
struct feedback_t : net::prog_feedback_t {
    void progress(std::size_t left) override { lefts.push_back(left); }
    std::vector<std::size_t> lefts;
};

TEST_F(pool_fixture, reply_items_and_rejections_are_gathered_and_the_feedback_counts_down)
{
    for (std::uint16_t id : {5, 6, 30, 7})
        pool.push_back(net::make_prog_value_u16(id, id));
    helper.reply_next({0x01, 0x00, 0x02, 0x06, 0x00}); // parameter 6 refused
    helper.reply_next({});
    helper.reply_next({0x2d, 0x00, 0x02, 0x34, 0x12, 0x09, 0x00, 0x01, 0x55, 0x0a, 0x00, 0x05}); // code 0x1234, an item, a cut item
    feedback_t feedback;
    pool.send(helper, 48, &feedback);

    std::vector<net::prog_value_t> expected{net::make_prog_value_u16(1, 6), net::make_prog_value_u16(45, 0x1234),
                                            net::make_prog_value_u8(9, 0x55)};
    EXPECT_EQ(pool.replies_, expected);
    EXPECT_EQ(feedback.lefts, (std::vector<std::size_t>{2, 1, 0}));
}

// A pool whose exchange starts each packet's replies afresh (as a script's sender reads only
// the last packet's answer): the refusals of every packet still reach the device's refusals.
TEST_F(pool_fixture, refusals_after_a_pool_clears_its_earlier_replies_are_still_noted)
{
    struct clearing_pool_t : net::prog_pool_t {
        bool exchange(net::programming_helper_t& h, net::packet_t& packet, std::uint32_t timeout_ms) override
        {
            replies_.clear();
            return prog_pool_t::exchange(h, packet, timeout_ms);
        }
    } clearing;
    for (std::uint16_t id : {30, 31, 32})
        clearing.push_back(net::make_prog_value_u16(id, id));
    helper.reply_next({0x01, 0x00, 0x02, 0x1e, 0x00, 0x01, 0x00, 0x02, 0x05, 0x00}); // 30 and 5 refused
    helper.reply_next({0x01, 0x00, 0x02, 0x1f, 0x00});                               // 31 refused
    helper.reply_next({0x2d, 0x00, 0x02, 0x07, 0x00});                               // reason 7
    clearing.send(helper, 48);

    std::vector<std::pair<std::uint16_t, std::uint16_t>> noted;
    for (const auto& entry : helper.refusals().entries())
        noted.emplace_back(entry.code, entry.item);
    EXPECT_EQ(noted, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{1, 30}, {1, 5}, {1, 31}, {45, 7}}));
    EXPECT_EQ(clearing.replies_, (std::vector<net::prog_value_t>{net::make_prog_value_u16(45, 7)}));
}

TEST_F(pool_fixture, each_packet_is_a_new_packet)
{
    pool.push_back(net::make_prog_value_u8(30, 1));
    pool.push_back(net::make_prog_value_u8(30, 2));
    std::vector<std::uint32_t> serials;
    struct serial_helper_t : test::fake_helper_t {
        std::vector<std::uint32_t>* serials;
        void send(const net::packet_t& p) override
        {
            serials->push_back(p.serial());
            fake_helper_t::send(p);
        }
    } h;
    h.serials = &serials;
    h.otherwise = bytes_t{};
    pool.send(h, 48);
    ASSERT_EQ(serials.size(), 2u);
    EXPECT_NE(serials[0], serials[1]);
}

// ---- removing and shuffling -------------------------------------------------------------------

std::vector<std::string> dump(const net::prog_pool_t& pool)
{
    std::vector<std::string> out;
    for (const auto& v : pool.values_)
        out.push_back(std::to_string(v.id()) + ":" + test::hex_of(bytes_t(v.begin(), v.end())));
    return out;
}

TEST(pool_items, remove_items_drops_every_value_with_that_id)
{
    net::prog_pool_t pool;
    for (std::uint16_t id : {5, 6, 5, 7})
        pool.push_back(net::make_prog_value_u8(id, 1));
    pool.remove_items(5);
    EXPECT_EQ(dump(pool), (std::vector<std::string>{"6:01", "7:01"}));
}

TEST(pool_items, shuffle_items_is_repeatable_drops_repeats_and_leaves_the_others)
{
    const auto make = [](const std::vector<std::pair<std::uint16_t, bytes_t>>& items) {
        net::prog_pool_t pool;
        for (const auto& [id, data] : items)
            pool.push_back(net::prog_value_t(id, data.data(), data.size()));
        return pool;
    };
    auto a = make({{4, {1}}, {9, {3}}, {9, {1, 2}}, {8, {0}}, {9, {1}}, {9, {3}}, {9, {2}}, {7, {0}}});
    auto b = make({{4, {1}}, {9, {2}}, {9, {1}}, {8, {0}}, {9, {3}}, {9, {1, 2}}, {7, {0}}});
    a.shuffle_items(9);
    b.shuffle_items(9);
    EXPECT_EQ(dump(a), dump(b)) << "same values, same order";
    const auto d = dump(a);
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0], "4:01");
    EXPECT_EQ(d[5], "8:00");
    EXPECT_EQ(d[6], "7:00");
    std::vector<std::string> run(d.begin() + 1, d.begin() + 5);
    std::sort(run.begin(), run.end());
    EXPECT_EQ(run, (std::vector<std::string>{"9:01", "9:01 02", "9:02", "9:03"}));
}

// ---- pool steps -------------------------------------------------------------------------------

struct step_case_t {
    const char* name;
    std::optional<bytes_t> reply;
    bool result;
    bool wrong;
};

class pool_step : public ::testing::TestWithParam<step_case_t> {};

TEST_P(pool_step, the_answer_decides)
{
    test::fake_helper_t helper;
    if (GetParam().reply)
        helper.reply_next(*GetParam().reply);
    net::prog_pool_step_t step(helper);
    std::uint16_t value = 0;
    if (GetParam().wrong) {
        try {
            step.request_u16(0x0123, value);
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Wrong reply");
        }
    } else {
        EXPECT_EQ(step.request_u16(0x0123, value), GetParam().result);
        if (GetParam().result) {
            EXPECT_EQ(value, 0xBEEF);
        }
    }
    EXPECT_EQ(helper.log.at(0), "0 send 23 01 00");
    EXPECT_EQ(helper.log.at(1), "0 reply 4096 " + std::string(GetParam().reply ? "got" : "none"));
}

INSTANTIATE_TEST_SUITE_P(table, pool_step,
                         ::testing::Values(step_case_t{"answered", bytes_t{0x23, 0x81, 0x02, 0xEF, 0xBE}, true, false},
                                           step_case_t{"refused", bytes_t{0x01, 0x00, 0x00}, false, false},
                                           step_case_t{"silent", std::nullopt, false, false},
                                           step_case_t{"another_answer", bytes_t{0x24, 0x81, 0x00}, false, true},
                                           step_case_t{"answer_without_bit_15", bytes_t{0x23, 0x01, 0x00}, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(pool_step, request_no_reply_is_true_only_for_an_empty_answer)
{
    test::fake_helper_t helper;
    helper.reply_next({0x10, 0xC0, 0x00});
    helper.reply_next({0x10, 0xC0, 0x01, 0x05});
    net::prog_pool_step_t step(helper);
    EXPECT_TRUE(step.request_no_reply(0x4010));
    EXPECT_FALSE(step.request_no_reply(0x4010));
}

} // namespace
