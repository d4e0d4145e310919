// The GSM panel's programming sent through the engine's pool sender.
#include "common/devtypes/gsm_fixture.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"

#include <gtest/gtest.h>

namespace {

using gsm_test::value_t;

// The values carried by the packets, in order.
std::vector<value_t> values_in(const std::vector<test::bytes_t>& packets)
{
    std::vector<value_t> out;
    for (const auto& p : packets)
        for (std::size_t k = 0; k + 3 <= p.size(); k += 3 + p[k + 2])
            out.push_back(value_t{static_cast<std::uint16_t>(p[k] | (p[k + 1] << 8)),
                                  std::vector<std::uint8_t>(p.begin() + k + 3, p.begin() + k + 3 + p[k + 2])});
    return out;
}

struct gsm_sending : ::testing::Test {
    gsm_sending() : previous(net::install_prog_pool_sender()) {}
    ~gsm_sending() override { net::set_prog_pool_sender(previous); }
    net::prog_pool_sender_t* previous;
    gsm_test::gsm_plant_t fx;
};

TEST_F(gsm_sending, the_panel_receives_its_values_in_packets_of_at_most_48_bytes)
{
    const auto expected = fx.program_values();
    ASSERT_FALSE(expected.empty());
    test::fake_helper_t helper(fx.document.get());
    helper.otherwise = test::bytes_t{};
    EXPECT_TRUE(fx.node().program(helper, fx.panel));
    EXPECT_EQ(values_in(helper.sent), expected);
    for (const auto& p : helper.sent)
        EXPECT_LE(p.size(), 48u);
    EXPECT_EQ(helper.log.size(), 2 * helper.sent.size()) << "one reply wait per packet, no resend";
}

TEST_F(gsm_sending, a_silent_panel_ends_the_programming_with_no_reply_after_one_resend)
{
    test::fake_helper_t helper(fx.document.get());
    EXPECT_THROW(fx.node().program(helper, fx.panel), net::timeout_exception_t);
    ASSERT_EQ(helper.sent.size(), 2u);
    EXPECT_EQ(helper.sent[0], helper.sent[1]);
}

} // namespace
