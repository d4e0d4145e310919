// The plate rows, the ring and call times and the LED colour rows of a plate page: ranges by
// plant type, refusals naming the row, what a refused or thrown row commits, and the rows a
// plant type or panel model hides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands.hpp"
#include "plate_rows_fixture.hpp"
#include "core/device_type.hpp"
#include "shell/options.hpp"
#include "support/pavro_stand_ins.hpp"
#include "support/restore.hpp"

using plate_rows_test::gsm_rows_panel_t;
using plate_rows_test::gsm_title;
using plate_rows_test::tarn_title;

namespace {

using rows_fixture_t = plate_rows_test::page_fixture_t<gsm_rows_panel_t>;

struct plate_rows_case_t {
    const char* name;
    const wchar_t* title;
    bool no_limit_conv;
    const wchar_t* row;
    const wchar_t* text;
    int stored;           // the field behind the row after apply
    const wchar_t* error; // the refusal after the row's caption; empty when accepted
};

void PrintTo(const plate_rows_case_t& c, std::ostream* os) { *os << c.name; }

int plate_rows_field(gsm_rows_panel_t& n, const std::wstring& row)
{
    if (row == L"Door open time (s)")
        return n.door_open_time_;
    if (row == L"Conversation time (s)")
        return n.call_time_;
    return n.ring_time_;
}

class plate_rows_ranges : public ::testing::TestWithParam<plate_rows_case_t> {};

} // namespace

// Stored before each case: door open 5, conversation 30, ring 20; the intensity is changed as
// well and is committed whether the row under test is accepted or not.
TEST_P(plate_rows_ranges, a_value_in_range_is_stored_and_one_outside_is_refused_naming_the_row)
{
    const plate_rows_case_t& c = GetParam();
    test::restore_t option(opt::no_limit_conv.value, c.no_limit_conv);
    rows_fixture_t f(c.title);
    f.node().door_open_time_ = 5;
    f.node().call_time_ = 30;
    f.node().ring_time_ = 20;
    auto& w = f.open();
    ASSERT_TRUE(w.edit_after(c.row).type(c.text));
    ASSERT_TRUE(w.combo_after(L"LED Intensity").pick(L"Maximum"));
    f.page->apply();
    EXPECT_EQ(plate_rows_field(f.node(), c.row), c.stored);
    EXPECT_EQ(f.node().intensity_, 4u);
    EXPECT_EQ(f.undo_steps(), 1u);
    if (*c.error) {
        EXPECT_EQ(f.messages(), std::vector<std::wstring>{std::wstring(c.row) + L" " + c.error});
    } else {
        EXPECT_TRUE(f.messages().empty()) << f.messages().front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, plate_rows_ranges,
    ::testing::Values(
        plate_rows_case_t{"door_1", L"Plim plant", false, L"Door open time (s)", L"1", 1, L""},
        plate_rows_case_t{"door_25", tarn_title, false, L"Door open time (s)", L"25", 25, L""},
        plate_rows_case_t{"door_0", gsm_title, false, L"Door open time (s)", L"0", 5, L"Value below minimum 1"},
        plate_rows_case_t{"door_26", L"Plim plant", false, L"Door open time (s)", L"26", 5, L"Value above maximum 25"},
        plate_rows_case_t{"door_empty", tarn_title, false, L"Door open time (s)", L"", 5, L"Value is empty"},
        plate_rows_case_t{"tarn_conversation_60", tarn_title, false, L"Conversation time (s)", L"60", 60, L""},
        plate_rows_case_t{"tarn_conversation_61", tarn_title, false, L"Conversation time (s)", L"61", 30,
                          L"Value above maximum 60"},
        plate_rows_case_t{"tarn_conversation_14", tarn_title, false, L"Conversation time (s)", L"14", 30,
                          L"Value below minimum 15"},
        plate_rows_case_t{"tarn_ring_180", tarn_title, false, L"Ring time (s)", L"180", 180, L""},
        plate_rows_case_t{"tarn_ring_181", tarn_title, false, L"Ring time (s)", L"181", 20, L"Value above maximum 180"},
        plate_rows_case_t{"tarn_ring_4", tarn_title, false, L"Ring time (s)", L"4", 20, L"Value below minimum 5"},
        plate_rows_case_t{"gsm_conversation_600", gsm_title, false, L"Conversation time (s)", L"600", 600, L""},
        plate_rows_case_t{"gsm_conversation_601", gsm_title, false, L"Conversation time (s)", L"601", 30,
                          L"Value above maximum 600"},
        plate_rows_case_t{"gsm_ring_90", gsm_title, false, L"Ring time (s)", L"90", 90, L""},
        plate_rows_case_t{"gsm_ring_91", gsm_title, false, L"Ring time (s)", L"91", 20, L"Value above maximum 90"},
        plate_rows_case_t{"gsm_ring_5", gsm_title, false, L"Ring time (s)", L"5", 5, L""},
        plate_rows_case_t{"tarn_no_limit_65535", tarn_title, true, L"Conversation time (s)", L"65535", 65535, L""},
        plate_rows_case_t{"tarn_no_limit_65536", tarn_title, true, L"Conversation time (s)", L"65536", 30,
                          L"Value above maximum 65535"},
        plate_rows_case_t{"gsm_no_limit_65535", gsm_title, true, L"Conversation time (s)", L"65535", 65535, L""},
        plate_rows_case_t{"gsm_no_limit_65536", gsm_title, true, L"Conversation time (s)", L"65536", 30,
                          L"Value above maximum 65535"},
        plate_rows_case_t{"tarn_no_limit_keeps_ring_limit", tarn_title, true, L"Ring time (s)", L"181", 20,
                          L"Value above maximum 180"},
        plate_rows_case_t{"gsm_no_limit_keeps_ring_limit", gsm_title, true, L"Ring time (s)", L"91", 20,
                          L"Value above maximum 90"},
        plate_rows_case_t{"door_no_limit_unchanged", gsm_title, true, L"Door open time (s)", L"26", 5,
                          L"Value above maximum 25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(plate_rows, other_plant_types_have_no_ring_or_intercom_rows_and_keep_the_stored_times)
{
    rows_fixture_t f(L"Plim plant");
    f.node().ring_time_ = 3;  // outside every range: never shown nor checked
    f.node().call_time_ = 7000;
    f.node().intercom_enabled_ = true;
    auto& w = f.open();
    for (const wchar_t* row : {L"Conversation time (s)", L"Ring time (s)", L"Intercom mode:"})
        EXPECT_THROW(w.label(row), gui::headless::not_found_t) << row;
    ASSERT_TRUE(w.edit_after(L"Door open time (s)").type(L"9"));
    f.page->apply();
    EXPECT_EQ(f.node().door_open_time_, 9);
    EXPECT_EQ(f.node().ring_time_, 3);
    EXPECT_EQ(f.node().call_time_, 7000);
    EXPECT_TRUE(f.node().intercom_enabled_);
    EXPECT_TRUE(f.messages().empty());
}

TEST(plate_rows, letters_in_a_time_abandon_the_apply_with_every_other_change)
{
    rows_fixture_t f(tarn_title);
    auto& w = f.open();
    ASSERT_TRUE(w.edit_after(L"Door open time (s)").type(L"12"));
    ASSERT_TRUE(w.edit_after(L"Ring time (s)").type(L"2O"));
    EXPECT_THROW(f.page->apply(), doc::conversion_error_t);
    EXPECT_EQ(f.node().door_open_time_, plant::node_plate_t().door_open_time_);
    EXPECT_EQ(f.undo_steps(), 0u);
    EXPECT_FALSE(f.fx.document.has_open_transaction());
}

TEST(plate_rows, the_intercom_mode_of_a_single_plate_tarn_plate)
{
    rows_fixture_t f(tarn_title);
    f.node().intercom_enabled_ = true;
    auto& w = f.open();
    EXPECT_EQ(w.combo_after(L"Intercom mode:").get_text(), L"Enabled");
    EXPECT_EQ(w.combo_after(L"Intercom mode:").entry_texts(), (std::vector<std::wstring>{L"Disabled", L"Enabled"}));
    ASSERT_TRUE(w.combo_after(L"Intercom mode:").pick(L"Disabled"));
    f.page->apply();
    EXPECT_FALSE(f.node().intercom_enabled_);
    ASSERT_TRUE(f.open().combo_after(L"Intercom mode:").pick(L"Enabled"));
    f.page->apply();
    EXPECT_TRUE(f.node().intercom_enabled_);
}

namespace {

struct led_case_t {
    const char* name;
    const wchar_t* key;
    std::uint32_t color, intensity;  // stored before
    const wchar_t* pick_color;       // null: untouched
    const wchar_t* pick_intensity;
    bool color_row;                  // "LED Color" shown
    std::uint32_t color_after, intensity_after;
    bool refused;                    // apply throws and commits nothing
};

void PrintTo(const led_case_t& c, std::ostream* os) { *os << c.name; }

class led_rows : public ::testing::TestWithParam<led_case_t> {};

} // namespace

TEST_P(led_rows, colour_and_intensity_follow_the_tables_and_the_pavro_panels_keep_their_colour)
{
    const led_case_t& c = GetParam();
    rows_fixture_t f(gsm_title, c.key);
    f.node().color_ = c.color;
    f.node().intensity_ = c.intensity;
    auto& w = f.open();
    EXPECT_EQ(w.label(L"LED Color").visible(), c.color_row);
    EXPECT_EQ(w.combo_after(L"LED Color").visible(), c.color_row);
    if (c.pick_color) {
        ASSERT_TRUE(w.combo_after(L"LED Color").pick(c.pick_color));
    }
    if (c.pick_intensity) {
        ASSERT_TRUE(w.combo_after(L"LED Intensity").pick(c.pick_intensity));
    }
    if (c.refused) {
        EXPECT_EQ(w.combo_after(L"LED Intensity").get_selected_index(), -1);
        try {
            f.page->apply();
            ADD_FAILURE() << "applied";
        } catch (const doc::document_exception_t& e) {
            EXPECT_STREQ(e.what(), "Select one item from the drop-down menu");
        }
        EXPECT_EQ(f.undo_steps(), 0u);
    } else {
        f.page->apply();
    }
    EXPECT_EQ(f.node().color_, c.color_after);
    EXPECT_EQ(f.node().intensity_, c.intensity_after);
}

INSTANTIATE_TEST_SUITE_P(
    cases, led_rows,
    ::testing::Values(led_case_t{"pavrov_keeps_colour_7", L"plate-pavrov", 7, 2, nullptr, L"Dim", false, 7, 1, false},
                      led_case_t{"pavroa_hides_colour", L"plate-pavroa", 0, 2, nullptr, L"Bright", false, 0, 3, false},
                      led_case_t{"pavrov_plus_hides_colour", L"plate-pavrov-plus", 1, 2, nullptr, nullptr, false, 1, 2,
                                 false},
                      led_case_t{"blue_stores_1", L"", 0, 2, L"Blue", nullptr, true, 1, 2, false},
                      led_case_t{"white_stores_0", L"", 1, 2, L"White", nullptr, true, 0, 2, false},
                      led_case_t{"maximum_stores_4", L"", 1, 0, nullptr, L"Maximum", true, 1, 4, false},
                      led_case_t{"off_stores_0", L"", 1, 4, nullptr, L"OFF", true, 1, 0, false},
                      led_case_t{"intensity_9_has_no_selection", L"", 1, 9, L"White", nullptr, true, 1, 9, true}),
    [](const auto& info) { return std::string(info.param.name); });
