// The tones editor on a plate page: what tunes_ shows, what apply writes back, the call
// ring lists, the rows the customise box shows and hides, and the vocal-message and
// feedback-type rows that a push-button module or a Vrel panel brings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "plate_rows_fixture.hpp"

using plate_rows_test::gsm_rows_panel_t;
using plate_rows_test::zefra_rows_panel_t;

TEST(tone_bits, a_value_spreads_over_the_set_bits_of_a_mask_lowest_first)
{
    std::uint32_t tunes = 0xFF00;
    plant::put_tune_bits(tunes, 0x30, 2);
    EXPECT_EQ(tunes, 0xFF20u);
    plant::put_tune_bits(tunes, 0x0A, 3);  // bits 1 and 3
    EXPECT_EQ(tunes, 0xFF2Au);
    EXPECT_EQ(plant::get_tune_bits(tunes, 0x0A), 3u);
    EXPECT_EQ(plant::get_tune_bits(tunes, 0x30), 2u);
    EXPECT_EQ(plant::get_tune_bits(0x80000000u, 0x80000001u), 2u);
    plant::put_tune_bits(tunes, 0x08, 0);
    EXPECT_EQ(tunes, 0xFF22u);
}

namespace {

using tones_fixture_t = plate_rows_test::page_fixture_t<gsm_rows_panel_t>;

struct tones_show_case_t {
    const char* name;
    const wchar_t* key;
    std::uint32_t tunes;
    bool customise;
    std::vector<bool> tones;        // Keyboard, Busy, Door open checked
    const wchar_t* call_ring;       // shown text; empty: no selection
    std::vector<std::wstring> ring_list;
};

void PrintTo(const tones_show_case_t& c, std::ostream* os) { *os << c.name; }

class tones_show : public ::testing::TestWithParam<tones_show_case_t> {};

const std::vector<std::wstring> full_rings{L"Silent", L"Single ring", L"Fully enabled"};
const std::vector<std::wstring> gsm_rings{L"Silent", L"Fully enabled"};

} // namespace

TEST_P(tones_show, tunes_set_the_boxes_and_the_call_ring)
{
    const tones_show_case_t& c = GetParam();
    tones_fixture_t f(plate_rows_test::gsm_title, c.key);
    f.node().tunes_ = c.tunes;
    auto& w = f.open();
    EXPECT_EQ(w.checkbox(L"Customize feedback tone use").is_checked(), c.customise);
    const wchar_t* names[] = {L"Keyboard", L"Busy", L"Door open"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.checkbox(names[i]).is_checked(), c.tones[i]) << names[i];
        EXPECT_EQ(w.checkbox(names[i]).visible(), c.customise) << names[i];
    }
    EXPECT_FALSE(w.checkbox(L"Vocal message").visible());
    EXPECT_EQ(w.label(L"Call ring").visible(), c.customise);
    EXPECT_EQ(w.combo_after(L"Call ring").entry_texts(), c.ring_list);
    EXPECT_EQ(w.combo_after(L"Call ring").get_text(), c.call_ring);
    EXPECT_THROW(w.label(L"Feedback type"), gui::headless::not_found_t);
}

INSTANTIATE_TEST_SUITE_P(
    cases, tones_show,
    ::testing::Values(
        tones_show_case_t{"zero_everything_on", L"", 0, false, {true, true, true}, L"Fully enabled", full_rings},
        tones_show_case_t{"silent", L"", 0x30, true, {true, true, true}, L"Silent", full_rings},
        tones_show_case_t{"single_ring", L"", 0x20, true, {true, true, true}, L"Single ring", full_rings},
        tones_show_case_t{"single_ring_not_on_a_gsm_panel", L"plate-gsm", 0x20, true, {true, true, true}, L"",
                          gsm_rings},
        tones_show_case_t{"gsm_silent", L"plate-gsm", 0x35, true, {false, true, false}, L"Silent", gsm_rings},
        tones_show_case_t{"ring_value_1_matches_nothing", L"", 0x10, true, {true, true, true}, L"", full_rings},
        tones_show_case_t{"gsm_reference_plant_ring_value_1", L"plate-gsm", 0x17, true, {false, false, false}, L"",
                          gsm_rings},
        tones_show_case_t{"busy_off_only", L"", 0x02, true, {true, false, true}, L"Fully enabled", full_rings}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(tones_apply, a_stored_ring_value_off_the_list_refuses_the_apply_naming_the_row_until_one_is_picked)
{
    // 0x17 is the tone word of the GSM panel in the reference GSM plant.
    struct ring_case_t {
        const wchar_t* key;
        std::uint32_t tunes;
        const wchar_t* stored;
        std::uint32_t silent_result;
    };
    for (const ring_case_t& c : {ring_case_t{L"", 0x10, L"1", 0x32}, ring_case_t{L"plate-gsm", 0x17, L"1", 0x35},
                                 ring_case_t{L"plate-gsm", 0x20, L"2", 0x32}}) {
        tones_fixture_t f(plate_rows_test::gsm_title, c.key);
        f.node().tunes_ = c.tunes;
        auto& w = f.open();
        // Busy flipped: the edit the refusal holds back.
        ASSERT_TRUE(w.checkbox(L"Busy").set_by_user((c.tunes & 0x02) != 0));
        ASSERT_TRUE(w.label(L"Call ring").visible());
        try {
            f.page->apply();
            ADD_FAILURE() << "applied with no call ring chosen, tunes " << c.tunes;
        } catch (const doc::document_exception_simple_t& e) {
            EXPECT_EQ(from_utf8(e.what()),
                      std::wstring(L"Select one item from the drop-down menu\n\"Call ring\": stored value ") + c.stored);
        }
        EXPECT_EQ(f.node().tunes_, c.tunes);
        EXPECT_EQ(f.undo_steps(), 0u);

        // Picking a ring lets the same page apply, with the other edit.
        ASSERT_TRUE(w.combo_after(L"Call ring").pick(L"Silent"));
        f.page->apply();
        EXPECT_EQ(f.node().tunes_, c.silent_result);
        EXPECT_EQ(f.undo_steps(), 1u);
    }
}

TEST(tones_apply, unchecking_a_tone_sets_its_bit_and_keeps_the_bits_the_editor_does_not_own)
{
    tones_fixture_t f(plate_rows_test::gsm_title, L"plate-gsm");
    f.node().tunes_ = 0x40;
    auto& w = f.open();
    ASSERT_TRUE(w.checkbox(L"Busy").set_by_user(false));
    f.page->apply();
    EXPECT_EQ(f.node().tunes_, 0x42u);
    EXPECT_EQ(f.undo_steps(), 1u);

    ASSERT_TRUE(f.open().combo_after(L"Call ring").pick(L"Silent"));
    f.page->apply();
    EXPECT_EQ(f.node().tunes_, 0x72u);
}

TEST(tones_apply, unchecking_the_customise_box_hides_the_rows_and_turns_every_offered_tone_on)
{
    tones_fixture_t f(plate_rows_test::gsm_title, L"");
    f.node().tunes_ = 0x80 | 0x08 | 0x37;  // bit 3 is no row of this panel
    auto& w = f.open();
    ASSERT_TRUE(w.checkbox(L"Keyboard").visible());
    ASSERT_TRUE(w.checkbox(L"Customize feedback tone use").set_by_user(false));
    for (const wchar_t* tone : {L"Keyboard", L"Busy", L"Door open"}) {
        EXPECT_FALSE(w.checkbox(tone).visible()) << tone;
        EXPECT_TRUE(w.checkbox(tone).is_checked()) << tone;
    }
    EXPECT_FALSE(w.label(L"Call ring").visible());
    EXPECT_EQ(w.combo_after(L"Call ring").get_text(), L"Fully enabled");
    f.page->apply();
    EXPECT_EQ(f.node().tunes_, 0x88u);

    // Checked again by the user, the rows come back as they were left.
    auto& again = f.open();
    EXPECT_TRUE(again.checkbox(L"Customize feedback tone use").is_checked());
    ASSERT_TRUE(again.checkbox(L"Customize feedback tone use").set_by_user(false));
    ASSERT_TRUE(again.checkbox(L"Customize feedback tone use").set_by_user(true));
    EXPECT_TRUE(again.checkbox(L"Busy").visible());
    EXPECT_TRUE(again.label(L"Call ring").visible());
    EXPECT_FALSE(again.checkbox(L"Vocal message").visible());
}

TEST(tones_apply, a_push_button_module_offers_the_vocal_message_box)
{
    tones_fixture_t f(plate_rows_test::gsm_title, L"plate-gsm");
    f.hang_push_buttons();
    f.node().tunes_ = 0x08;
    auto& w = f.open();
    EXPECT_TRUE(w.checkbox(L"Vocal message").visible());
    EXPECT_FALSE(w.checkbox(L"Vocal message").is_checked());
    ASSERT_TRUE(w.checkbox(L"Vocal message").set_by_user(true));
    ASSERT_TRUE(w.checkbox(L"Keyboard").set_by_user(false));
    f.page->apply();
    EXPECT_EQ(f.node().tunes_, 0x01u);
    // Unchecking the customise box turns the vocal message on as well.
    f.node().tunes_ = 0x0F;
    auto& again = f.open();
    ASSERT_TRUE(again.checkbox(L"Customize feedback tone use").set_by_user(false));
    EXPECT_FALSE(again.checkbox(L"Vocal message").visible());
    f.page->apply();
    EXPECT_EQ(f.node().tunes_, 0u);
}

namespace {

using zefra_fixture_t = plate_rows_test::page_fixture_t<zefra_rows_panel_t>;

struct vocal_case_t {
    const char* name;
    const wchar_t* key;
    bool push_buttons;             // a "plate-mod-bf" child
    std::uint32_t tunes;
    bool feedback_row;             // "Feedback type" shown
    bool vocal_row;                // "Vocal message" shown
    const wchar_t* feedback_pick;  // null: untouched
    int vocal_box;                 // -1 untouched, else set by the user
    std::uint32_t after;
};

void PrintTo(const vocal_case_t& c, std::ostream* os) { *os << c.name; }

class vocal_rows : public ::testing::TestWithParam<vocal_case_t> {};

} // namespace

TEST_P(vocal_rows, bit_3_comes_from_the_vocal_box_after_the_feedback_type)
{
    const vocal_case_t& c = GetParam();
    zefra_fixture_t f(plate_rows_test::gsm_title, c.key);
    if (c.push_buttons)
        f.hang_push_buttons();
    f.node().tunes_ = c.tunes;
    auto& w = f.open();
    EXPECT_EQ(w.label(L"Feedback type").visible(), c.feedback_row);
    EXPECT_EQ(w.checkbox(L"Vocal message").visible(), c.vocal_row);
    if (c.feedback_pick) {
        ASSERT_TRUE(w.combo_after(L"Feedback type").pick(c.feedback_pick));
    }
    if (c.vocal_box >= 0) {
        ASSERT_TRUE(w.checkbox(L"Vocal message").set_by_user(c.vocal_box == 1));
    }
    f.page->apply();
    EXPECT_EQ(f.node().tunes_, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    cases, vocal_rows,
    ::testing::Values(
        // The hidden box of a plate without push buttons is filled and read back: bit 3 kept.
        vocal_case_t{"hidden_box_keeps_bit_3_set", L"", false, 0x09, false, false, nullptr, -1, 0x09},
        vocal_case_t{"hidden_box_keeps_bit_3_clear", L"", false, 0x01, false, false, nullptr, -1, 0x01},
        vocal_case_t{"vrel_feedback_use_tones", L"plate_vrel_a", false, 0x01, true, false, L"Use tones", -1, 0x09},
        vocal_case_t{"vrel_vocal_box_wins_over_tones", L"plate_vrel_av", true, 0x01, true, true, L"Use tones", 1,
                     0x01},
        vocal_case_t{"vrel_vocal_box_off", L"plate_vrel_av", true, 0x01, true, true, L"Use vocal messages", 0, 0x09},
        vocal_case_t{"vrel_feedback_alone", L"plate_vrel_a", false, 0x09, true, false, L"Use vocal messages", -1,
                     0x01},
        vocal_case_t{"push_buttons_vocal_off", L"", true, 0x01, false, true, nullptr, 0, 0x09}),
    [](const auto& info) { return std::string(info.param.name); });
