// The call-key table of the Tarn panels: how the cell addresses are cut into runs, the
// padding of the table and the commands that carry it.
#include "panel_catalogue/tarn_call_keys.hpp"

#include "core/device_type.hpp"
#include "support/pavro_stand_ins.hpp"
#include "programming/fake_helper.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using plant::key_run_t;

std::vector<std::uint32_t> rising(std::uint32_t first, std::size_t count)
{
    std::vector<std::uint32_t> out(count);
    std::iota(out.begin(), out.end(), first);
    return out;
}

TEST(tarn_call_key_runs, cut_the_entries_into_the_widest_runs)
{
    struct case_t {
        const char* name;
        std::vector<std::uint32_t> entries;
        std::vector<key_run_t> runs;
    };
    const case_t cases[] = {
        {"pairs", {5, 5, 6, 6, 7, 7}, {{5, 2, 3}}},
        {"rising then empty", {10, 11, 12, 0}, {{10, 1, 3}, {0, 1, 1}}},
        {"empty cells, 63 at most", std::vector<std::uint32_t>(100, 0), {{0, 1, 63}, {0, 1, 37}}},
        {"fours beat pairs", {3, 3, 3, 3, 4, 4, 4, 4}, {{3, 4, 2}}},
        {"rising, 63 at most", rising(1, 70), {{1, 1, 63}, {64, 1, 7}}},
        // The 2 after the 1 would start a pair with the next 2: it is left to that pair.
        {"a last group that opens a wider one", {1, 2, 2}, {{1, 1, 1}, {2, 2, 1}}},
        {"lone entries", {9, 4}, {{9, 1, 1}, {4, 1, 1}}},
        {"an odd pair tail", {8, 8, 9}, {{8, 2, 1}, {9, 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plant::split_key_runs(c.entries), c.runs);
    }
    EXPECT_EQ(plant::scan_key_run(2, std::vector<std::uint32_t>{5, 5, 6, 6, 7}), 2u) << "the walk's end: m / g";
    EXPECT_EQ(plant::scan_key_run(1, std::vector<std::uint32_t>{}), 0u);
}

TEST(tarn_call_key_table, is_padded_to_100_in_fours_except_on_pavro_panels)
{
    struct case_t {
        const wchar_t* type;
        std::size_t count;
        std::size_t padded;
    };
    const case_t cases[] = {
        {L"plate_tarn_a", 0, 100}, {L"plate_tarn_a", 8, 100},    {L"plate_tarn_a", 97, 101},
        {L"plate_tarn_a", 100, 100}, {L"plate_tarn_a", 120, 120}, {L"plate-pavroa", 8, 8},
        {L"plate-pavrov", 0, 0},     {L"plate-pavrov-plus", 3, 3}, {L"plate-modra-a", 3, 103},
    };
    for (const auto& c : cases) {
        const auto padded = plant::pad_call_key_table(c.type, std::vector<std::uint32_t>(c.count, 7));
        ASSERT_EQ(padded.size(), c.padded) << c.count;
        for (std::size_t i = c.count; i < padded.size(); ++i)
            EXPECT_EQ(padded[i], 0u);
    }
}

TEST(tarn_call_key_table, goes_as_one_command_per_run_with_the_command_pause)
{
    test::fake_helper_t helper;
    std::vector<std::uint32_t> cells{0x0105, 0x0106, 0x0107};
    plant::program_tarn_call_keys(helper, L"plate_tarn_a", cells);
    EXPECT_EQ(helper.log, (std::vector<std::string>{"0 send ff 01 05 7e 43", "0 wait 180", "180 send ff 00 00 7e 7f",
                                                     "180 wait 180", "360 send ff 00 00 7e 65", "360 wait 180"}));

    test::fake_helper_t pavro;
    plant::program_tarn_call_keys(pavro, L"plate-pavrov", {});
    EXPECT_TRUE(pavro.sent.empty());
}

} // namespace
