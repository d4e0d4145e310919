// The progress of a longer programming step in the run's status line: its caption and the
// share of its values sent, which never goes back and never leaves 0 to 100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programming/fake_helper.hpp"
#include "programming/prog_feedback_long.hpp"

namespace prog_feedback_long_test {

TEST(prog_feedback_long, the_status_shows_the_caption_and_the_share_sent)
{
    struct case_t {
        std::size_t total;
        std::vector<std::size_t> left;
        std::vector<std::wstring> statuses;
    };
    const std::vector<case_t> cases = {
        {4, {3, 1, 0}, {L"Gate: 25%", L"Gate: 75%", L"Gate: 100%"}},
        // A sender that reports more values left than before does not move the bar back.
        {4, {1, 3}, {L"Gate: 75%", L"Gate: 75%"}},
        // More left than the step holds counts as nothing sent.
        {2, {5}, {L"Gate: 0%"}},
        // A 200-value pool: a quarter left is 75%; a later report of more left keeps it.
        {200, {150, 50, 120, 0}, {L"Gate: 25%", L"Gate: 75%", L"Gate: 75%", L"Gate: 100%"}},
        // A step without values is done at its first report.
        {0, {0}, {L"Gate: 100%"}},
    };
    for (const case_t& c : cases) {
        test::fake_helper_t helper;
        net::prog_feedback_long_t feedback(helper, L"Gate", c.total);
        for (std::size_t left : c.left)
            feedback.progress(left);
        EXPECT_EQ(helper.statuses, c.statuses) << c.total;
        EXPECT_EQ(feedback.caption(), L"Gate");
    }
}

} // namespace prog_feedback_long_test
