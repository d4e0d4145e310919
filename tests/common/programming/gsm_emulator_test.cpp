// The GSM panel's programming through the engine's pool sender and a programming helper over
// the real device stack, to the device emulator playing the panel behind a pseudo-terminal.
#include "common/devtypes/gsm_fixture.hpp"
#include "emulator_core.hpp"
#include "link/session_stack.hpp"
#include "programming/emulated_run.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/scaled_clock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>

namespace {

using gsm_test::value_t;

std::vector<value_t> recorded_items(const std::filesystem::path& file, unsigned address)
{
    return test::recorded_items<value_t>(file, address);
}

struct gsm_over_emulator : ::testing::Test {
    gsm_over_emulator() : previous(net::install_prog_pool_sender())
    {
        char folder_template[] = "/tmp/gsm_emulator_test_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
    }
    ~gsm_over_emulator() override
    {
        net::set_prog_pool_sender(previous);
        std::filesystem::remove_all(folder);
    }

    // Programs the panel through the emulator set up by `lines`; true when the program ran.
    void program(const std::vector<std::string>& lines)
    {
        emu::emulator_t emulator;
        for (const auto& line : lines)
            ASSERT_EQ(emulator.command(line), "ok") << line;
        ASSERT_EQ(emulator.command("record-values " + values.string()), "ok");
        test::session_stack_t stack(emulator.open_pty());
        test::document_host_t host{*fx.document};
        // The program's reply time-outs on a clock 8 times faster: a silent panel costs an
        // eighth of the real wait.
        test::scaled_clock_t clock(8);
        net::programming_helper_imp_t<test::document_host_t> helper(host, stack.device(0), clock);
        try {
            EXPECT_TRUE(fx.node().program(helper, fx.panel));
        } catch (const net::timeout_exception_t& e) {
            failure = e.what();
        }
        stats = emulator.stats();
    }

    net::prog_pool_sender_t* previous;
    gsm_test::gsm_plant_t fx;
    std::filesystem::path folder, values;
    std::string failure;
    emu::emulator_t::stats_t stats;
};

TEST_F(gsm_over_emulator, the_panel_takes_exactly_its_program_values)
{
    const auto expected = fx.program_values();
    ASSERT_GT(expected.size(), 3u);
    program({"gateway"});
    EXPECT_EQ(failure, "");
    EXPECT_EQ(recorded_items(values, 0), expected);
    EXPECT_EQ(stats.gateway.items, expected.size());
    EXPECT_EQ(stats.gateway.programming_frames, stats.frames_received) << "one frame per packet, no resend";
}

TEST_F(gsm_over_emulator, a_panel_that_falls_silent_mid_run_ends_it_with_no_reply)
{
    const auto expected = fx.program_values();
    program({"gateway", "silent-after 2"});
    EXPECT_EQ(failure, "No reply");
    // Two packets answered; the third went unanswered, was sent once more, and the run ended.
    EXPECT_EQ(stats.gateway.programming_frames, 4u);
    const auto recorded = recorded_items(values, 0);
    ASSERT_LT(recorded.size(), expected.size());
    EXPECT_EQ(recorded, std::vector<value_t>(expected.begin(), expected.begin() + recorded.size()));
}

} // namespace
