// Opening a Tarn-bus device.
#include "programming/fake_helper.hpp"
#include "programming/tarn_bus.hpp"

#include <gtest/gtest.h>

namespace {

using test::bytes_t;

struct open_case_t {
    const char* name;
    std::vector<std::optional<bytes_t>> answers; // per send, in order
    net::tarn_open_options_t options;
    std::vector<std::string> log;
    const char* error; // null: the answer is {status 7, value 0x1234}
};

class tarn_open : public ::testing::TestWithParam<open_case_t> {};

TEST_P(tarn_open, the_exchange_follows_the_bus_rules)
{
    test::fake_helper_t helper;
    for (const auto& a : GetParam().answers)
        a ? helper.reply_next(*a) : helper.silence_next();
    try {
        const auto info = net::tarn_open_device(helper, 0x01020304, 5000, GetParam().options);
        EXPECT_EQ(GetParam().error, nullptr);
        if (!GetParam().options.no_wait) {
            EXPECT_EQ(info.status, 7);
            EXPECT_EQ(info.value, 0x1234);
        }
    } catch (const std::exception& e) {
        ASSERT_NE(GetParam().error, nullptr) << e.what();
        EXPECT_STREQ(e.what(), GetParam().error);
    }
    EXPECT_EQ(helper.log, GetParam().log);
}

const bytes_t answer{0xFF, 0x12, 0x34, 0x05, 0x07};
const bytes_t stop_bytes{0xFF, 0x00, 0x00, 0x05, 0x00};
const bytes_t select_bytes{0xFE, 0x01, 0x02, 0x03, 0x04};
const std::string stop = "send ff 00 00 05 00";
const std::string select = "send fe 01 02 03 04";

INSTANTIATE_TEST_SUITE_P(
    table, tarn_open,
    ::testing::Values(
        open_case_t{"answered", {std::nullopt, answer}, {}, {"0 " + stop, "0 " + select, "0 reply 5000 got", "0 wait 1000"}, nullptr},
        open_case_t{"answered_on_the_repeat",
                    {std::nullopt, std::nullopt, answer},
                    {},
                    {"0 " + stop, "0 " + select, "0 reply 5000 none", "5000 " + select, "5000 reply 5000 got", "5000 wait 1000"},
                    nullptr},
        open_case_t{"silent",
                    {},
                    {},
                    {"0 " + stop, "0 " + select, "0 reply 5000 none", "5000 " + select, "5000 reply 5000 none"},
                    "No reply"},
        open_case_t{"legacy_units",
                    {std::nullopt, answer},
                    {true, false},
                    {"0 " + stop, "0 " + select, "0 reply 5000 got", "0 send ff 00 00 11 00", "0 wait 1000"},
                    nullptr},
        open_case_t{"bus_debugging", {}, {false, true}, {"0 " + stop, "0 " + select, "0 wait 1000"}, nullptr},
        // A link that gives back what it carries: the echo of the stop has the form of an
        // answer, that of the selection not; neither is the device's.
        open_case_t{"the_stop_echo_before_the_answer_is_passed_over",
                    {stop_bytes, answer},
                    {},
                    {"0 " + stop, "0 " + select, "0 reply 5000 got", "0 reply 5000 got", "0 wait 1000"},
                    nullptr},
        open_case_t{"echoes_alone_are_no_reply",
                    {stop_bytes, select_bytes, select_bytes},
                    {},
                    {"0 " + stop, "0 " + select, "0 reply 5000 got", "0 reply 5000 got", "0 reply 5000 none",
                     "5000 " + select, "5000 reply 5000 got", "5000 reply 5000 none"},
                    "No reply"},
        open_case_t{"another_answer",
                    {std::nullopt, bytes_t{0xFF, 0x12, 0x34, 0x06, 0x07}},
                    {},
                    {"0 " + stop, "0 " + select, "0 reply 5000 got"},
                    "Wrong reply"}),
    [](const auto& info) { return std::string(info.param.name); });

// A device whose answer is byte for byte the stop broadcast (value 0, status 0) on a link
// without echo: its first answer passes for the stop's echo, the repeated selection's is taken.
TEST(tarn_open_device, an_answer_like_the_stop_is_taken_on_the_repeat)
{
    test::fake_helper_t helper;
    helper.silence_next();
    helper.reply_next(stop_bytes);
    helper.reply_next(stop_bytes);
    const auto info = net::tarn_open_device(helper, 0x01020304, 5000, {});
    EXPECT_EQ(info.value, 0);
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(helper.log, (std::vector<std::string>{"0 " + stop, "0 " + select, "0 reply 5000 got",
                                                     "0 reply 5000 none", "5000 " + select, "5000 reply 5000 got",
                                                     "5000 wait 1000"}));
}

} // namespace
