// The tone parts of the modular panels' aspects on a plate page: the rows each offers, the
// call ring list, where bit 3 comes from, and the page's refresh running the tone rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aspects/aspect_tones_page.hpp"
#include "common/devtypes/plate_rows_fixture.hpp"

namespace {

template <class Tones>
using tones_page_fixture_t = plate_rows_test::page_fixture_t<plate_rows_test::rows_panel_t<Tones>>;

enum class tones_kind_e { tarn, lite, zefra };

struct tones_part_case_t {
    const char* name;
    tones_kind_e kind;
    const wchar_t* key;
    bool push_buttons;                   // a "plate-mod-bf" child
    std::uint32_t tunes;
    std::vector<std::wstring> shown;     // tone boxes and rows shown, in order
    const wchar_t* uncheck;              // a box the user unchecks (null: none)
    std::uint32_t after;
};

void PrintTo(const tones_part_case_t& c, std::ostream* os) { *os << c.name; }

const wchar_t* const tones_part_rows[] = {L"Keyboard", L"Busy", L"Door open", L"Vocal message"};

// A row made but hidden and a row never made both count as not shown.
bool tones_part_label_shown(gui::headless::window_t& w, const wchar_t* text)
{
    try {
        return w.label(text).visible();
    } catch (const gui::headless::not_found_t&) {
        return false;
    }
}

template <class Tones>
void tones_part_run(const tones_part_case_t& c)
{
    tones_page_fixture_t<Tones> f(plate_rows_test::gsm_title, c.key);
    if (c.push_buttons)
        f.hang_push_buttons();
    f.node().tunes_ = c.tunes;
    auto& w = f.open();
    std::vector<std::wstring> shown;
    for (const wchar_t* row : tones_part_rows)
        if (w.checkbox(row).visible())
            shown.push_back(row);
    for (const wchar_t* row : {L"Feedback type", L"Call ring"})
        if (tones_part_label_shown(w, row))
            shown.push_back(row);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(w.combo_after(L"Call ring").entry_texts(),
              (std::vector<std::wstring>{L"Silent", L"Single ring", L"Fully enabled"}));
    if (c.uncheck) {
        ASSERT_TRUE(w.checkbox(c.uncheck).set_by_user(false));
    }
    f.page->apply();
    EXPECT_EQ(f.node().tunes_, c.after);
}

class tones_parts : public ::testing::TestWithParam<tones_part_case_t> {};

} // namespace

TEST_P(tones_parts, each_panel_offers_its_rows_and_keeps_the_bits_it_does_not_show)
{
    const tones_part_case_t& c = GetParam();
    switch (c.kind) {
    case tones_kind_e::tarn:
        tones_part_run<plant::aspect_plate_tones_t>(c);
        break;
    case tones_kind_e::lite:
        tones_part_run<plant::aspect_plate_tones_lite_t>(c);
        break;
    case tones_kind_e::zefra:
        tones_part_run<plant::aspect_plate_modular_zefra_tones_t>(c);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, tones_parts,
    ::testing::Values(
        tones_part_case_t{"tarn_three_tones", tones_kind_e::tarn, L"", false, 0x48,
                          {L"Keyboard", L"Busy", L"Door open", L"Call ring"}, L"Door open", 0x4C},
        tones_part_case_t{"tarn_vrel_key_brings_no_feedback_row", tones_kind_e::tarn, L"plate_vrel_a", false, 0x20,
                          {L"Keyboard", L"Busy", L"Door open", L"Call ring"}, nullptr, 0x20},
        tones_part_case_t{"tarn_push_buttons_offer_vocal", tones_kind_e::tarn, L"", true, 0x01,
                          {L"Keyboard", L"Busy", L"Door open", L"Vocal message", L"Call ring"}, L"Vocal message",
                          0x09},
        tones_part_case_t{"lite_busy_and_door_open", tones_kind_e::lite, L"", false, 0x31,
                          {L"Busy", L"Door open", L"Call ring"}, L"Busy", 0x33},
        tones_part_case_t{"lite_takes_no_vocal_row", tones_kind_e::lite, L"", true, 0x08,
                          {L"Busy", L"Door open", L"Call ring"}, nullptr, 0x08},
        tones_part_case_t{"zefra_hidden_vocal_keeps_bit_3", tones_kind_e::zefra, L"plate-modzefra-av", false, 0x28,
                          {L"Keyboard", L"Busy", L"Door open", L"Call ring"}, L"Keyboard", 0x29},
        tones_part_case_t{"zefra_push_buttons_vocal_off", tones_kind_e::zefra, L"", true, 0x02,
                          {L"Keyboard", L"Busy", L"Door open", L"Vocal message", L"Call ring"}, L"Vocal message",
                          0x0A},
        tones_part_case_t{"zefra_vrel_feedback_row", tones_kind_e::zefra, L"plate_vrel_av", false, 0x08,
                          {L"Keyboard", L"Busy", L"Door open", L"Feedback type", L"Call ring"}, nullptr, 0x08}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(tones_parts_refresh, the_page_refresh_runs_the_tone_rule_of_its_chain)
{
    tones_page_fixture_t<plant::aspect_plate_modular_zefra_tones_t> f(plate_rows_test::gsm_title, L"");
    auto& w = f.open();
    auto& customise = w.checkbox(L"Customize feedback tone use");
    ASSERT_FALSE(customise.is_checked());
    ASSERT_FALSE(w.checkbox(L"Busy").visible());
    customise.set_checked(true);  // no change callback: only the refresh shows the rows
    auto* part = dynamic_cast<plant::node_named_properties_t*>(f.page.get());
    ASSERT_NE(part, nullptr);
    part->update_controls();
    EXPECT_TRUE(w.checkbox(L"Busy").visible());
    EXPECT_TRUE(w.label(L"Call ring").visible());
    EXPECT_FALSE(w.checkbox(L"Vocal message").visible());
    EXPECT_FALSE(w.label(L"Feedback type").visible());
}
