// Scripts that try to make the program grow or wait without bound through the pool sender's
// commands, the font command, included files and dialogs: each run ends by its budget or a cap
// with a message naming the cause and the file, and the program's memory stays bounded. The
// time and memory bounds are sanity caps far above what the runs take.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "customisation/senders.hpp"
#include "customisation_support.hpp"
#include "firmware/scheme_machine.hpp"
#include "gui/headless_factory.hpp"

namespace {

using namespace customisation_test;
using namespace std::chrono_literals;

// A field of /proc/self/status in kB.
std::size_t status_kb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoul(line.substr(field.size() + 1));
    return 0;
}

// Hands the heap's free pages back, so that what a run allocates shows in the resident size,
// and resets the peak resident size (VmHWM) to the current one.
void reset_peak()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// `depth` files each running the next `width` times: width^depth runs unless start-ups count
// and are capped.
files_t fan_out(int depth, int width)
{
    files_t files;
    for (int i = 0; i < depth; ++i) {
        std::string text;
        for (int n = 0; n < width; ++n)
            text += "(file 0 \"f" + std::to_string(i + 1) + ".txt\")";
        files.emplace_back(i == 0 ? std::wstring(L"script.txt") : L"f" + std::to_wstring(i) + L".txt", text);
    }
    files.emplace_back(L"f" + std::to_wstring(depth) + L".txt", "(text 0 \"x\")");
    return files;
}

struct flood_t {
    const char* name;
    files_t files;
    // What the message the run ends with holds (one of them: a run that ends by its budget on
    // a slow machine may end by a cap on a fast one).
    std::vector<std::string> causes;
    int box_answer = mb_result_ok_e;
    // Dialogs the run may open at most.
    int max_dialogs = 0;
    std::size_t max_growth_mb = 250;
    std::chrono::milliseconds budget = 2000ms;
};

const std::string budget_spent = "The script used up its time budget of 2 s in file ";
const std::string pool_full = "The script asks for more than 1048576 items or 32 MB of data before a send in file "
                              "script.txt";

const flood_t floods[] = {
    {"read_loop", {{L"script.txt", "(let loop () (read 0 4194304) (loop))"}}, {pool_full}},
    {"text_loop",
     {{L"script.txt", "(define s (make-string 4194304 #\\a))(let loop () (text 0 s) (loop))"}},
     // The interpreter's allocation limit may also end it first: its line report.
     {pool_full, budget_spent, "Scheme error at line 1 in file script.txt"}},
    {"flash_of_a_16_MB_file",
     {{L"script.txt", "(flash 0 \"big.bin\" 1)"}, {L"big.bin", std::string(std::size_t(16) << 20, 'b')}},
     {pool_full}},
    {"font_loop", {{L"script.txt", "(let loop () (font \"DejaVu Sans\" 0 2147483647 60 60) (loop))"}}, {budget_spent}},
    // 31 files each running the next twice: the first path goes deeper than the nesting allows.
    {"fan_out_of_31_files", fan_out(31, 2), {"Script files nest more than 8 deep in file f8.txt"}, mb_result_ok_e, 0, 250, 10000ms},
    // 4^6 runs within the nesting.
    {"wide_fan_out", fan_out(6, 4), {budget_spent, "The script runs more than 128 script files"}},
    {"wait_loop", {{L"script.txt", "(let loop () (wait \"x\" 0) (loop))"}}, {budget_spent}, mb_result_ok_e, 9},
    {"message_loop", {{L"script.txt", "(let loop () (message \"Click OK\" 1) (loop))"}}, {budget_spent}, mb_result_ok_e, 9},
    // Cancel answers 0 and the script goes on: the dialogs' cost ends a loop of questions.
    {"message_cancelled", {{L"script.txt", "(let loop () (message \"Click OK\" 1) (loop))"}}, {budget_spent}, mb_result_cancel_e, 9},
};

class script_flood : public ::testing::TestWithParam<flood_t> {};

TEST_P(script_flood, ends_by_its_budget_or_a_cap_with_memory_bounded)
{
    const flood_t& flood = GetParam();
    auto limits = resources::get_scheme_limits();
    limits.budget = flood.budget;
    const auto saved = resources::set_scheme_limits(limits);

    gui::headless::environment_t env;
    env.set_default_answer(flood.box_answer);
    int dialogs = 0;
    env.on_every_modal([&](gui::headless::window_t& w) {
        ++dialogs;
        EXPECT_TRUE(env.pump_until([&] { return w.is_ended(); }, 5000ms));
    });

    reset_peak();
    const std::size_t before_kb = status_kb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::string ended;
    {
        gui::parser_prog_pool_t sender(nullptr, 0, package(flood.files));
        try {
            sender.cmd_file(L"script.txt", 0);
        } catch (const std::exception& e) {
            ended = e.what();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t growth_mb = (status_kb("VmHWM") - std::min(before_kb, status_kb("VmHWM"))) / 1024;
    resources::set_scheme_limits(saved);
    std::printf("[ figures  ] %s: %.1f s, peak +%zu MB, %d dialogs\n", flood.name, seconds, growth_mb,
                dialogs + static_cast<int>(env.messages().size()));

    EXPECT_TRUE(std::any_of(flood.causes.begin(), flood.causes.end(),
                            [&](const std::string& cause) { return ended.find(cause) != std::string::npos; }))
        << ended;
    EXPECT_LT(seconds, 60.0);
    EXPECT_LT(growth_mb, flood.max_growth_mb);
    EXPECT_LE(dialogs + static_cast<int>(env.messages().size()), flood.max_dialogs);
}

INSTANTIATE_TEST_SUITE_P(scripts, script_flood, ::testing::ValuesIn(floods),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
