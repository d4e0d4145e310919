// The Tarn panel's page: which rows it shows for the plant and the panel type, the limits of
// the times, the values its lists store, the short-code row and the commit.
#include "panel_catalogue/tarn_page.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panels/panel_modules.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"
#include "common/panels/tarn_vrel_page_fixture.hpp"

namespace tarn_page_test {

using namespace tvf_test;

inline constexpr wchar_t tarn_a_key[] = L"plate_tarn_a";
inline constexpr wchar_t tarn_av_key[] = L"plate_tarn_av";
inline constexpr wchar_t corvane_key[] = L"corvane-4";
inline constexpr wchar_t tarn_gorra_key[] = L"gorra_module";

struct tarn_page_fixture_t : tvf_page_t {
    plant::vertex_handle_t add_panel(doc::device_type_info_t* type)
    {
        panel = fx.hang(boost::make_shared<plant::node_plate_tarn_t>(L"Tarn", type, L""));
        return panel;
    }
    void add_gorra()
    {
        fx.hang(boost::make_shared<plant::node_gorra_module_t>(L"Gorra", test::keyed_type<tarn_gorra_key>()), panel,
                plant::module_gorra_e);
    }
    plant::node_plate_tarn_t& node() { return fx.node<plant::node_plate_tarn_t>(panel); }

    plant::vertex_handle_t panel = nullptr;
};

struct tarn_rows_case_t {
    const char* name;
    bool block_tarn;
    doc::device_type_info_t* (*type)();
    bool times, alarm, osd;
};

class tarn_page_rows : public ::testing::TestWithParam<tarn_rows_case_t> {};

TEST_P(tarn_page_rows, follow_the_plant_and_the_panel_type_and_hidden_rows_keep_their_fields)
{
    const tarn_rows_case_t& c = GetParam();
    tarn_page_fixture_t p;
    p.fx.document.offers_block_tarn_ = c.block_tarn;
    p.add_panel(c.type());
    // Values out of range or offered by no list in the rows the page does not show: they
    // must survive an apply.
    if (!c.times) {
        p.node().call_time_ = 200;
        p.node().ring_time_ = 2;
    }
    if (!c.alarm) {
        p.node().alarm_time_ = 999;
        p.node().alarm_type_ = 7;
    }
    if (!c.osd)
        p.node().osd_enabled_ = 9;
    const plant::node_plate_tarn_t before = p.node();
    p.open(p.panel);

    EXPECT_EQ(p.shows(L"Conversation time (s)"), c.times);
    EXPECT_EQ(p.shows(L"Ring time (s)"), c.times);
    EXPECT_EQ(p.shows(L"Door open alarm time (s)"), c.alarm);
    EXPECT_EQ(p.shows(L"Door status contact"), c.alarm);
    EXPECT_EQ(p.shows(L"OSD enabled"), c.osd);
    EXPECT_FALSE(p.shows(L"Short code"));

    p.page->apply();
    EXPECT_TRUE(p.node() == before);
    EXPECT_EQ(p.fx.undo_steps(), 0u);
    EXPECT_TRUE(p.messages().empty());
}

const tarn_rows_case_t tarn_rows_cases[] = {
    {"tarn_blocks_plant_has_no_times", true, test::keyed_type<tarn_a_key>, false, true, false},
    {"corvane_has_no_alarm_rows_and_no_osd", true, test::keyed_type<corvane_key>, false, false, false},
    {"tarn_a_has_times_and_alarm_but_no_osd", false, test::keyed_type<tarn_a_key>, true, true, false},
    {"tarn_av_has_every_row", false, test::keyed_type<tarn_av_key>, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(cases, tarn_page_rows, ::testing::ValuesIn(tarn_rows_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct tarn_time_case_t {
    const char* name;
    const wchar_t* row;
    const wchar_t* typed;
    bool no_limit;
    std::int32_t stored;       // the field after apply
    const wchar_t* message;    // null: none
};

class tarn_page_times : public ::testing::TestWithParam<tarn_time_case_t> {};

TEST_P(tarn_page_times, are_taken_within_their_limits_and_refused_with_the_field_named)
{
    const tarn_time_case_t& c = GetParam();
    test::restore_t no_limit(opt::no_limit_conv.value, c.no_limit);
    tarn_page_fixture_t p;
    p.add_panel(test::keyed_type<tarn_av_key>());
    p.node().call_time_ = 30;
    p.node().ring_time_ = 30;
    auto& w = p.open(p.panel);
    ASSERT_TRUE(w.edit_after(c.row).type(c.typed));
    // Another row changes as well and is committed whatever happens to the time.
    ASSERT_TRUE(w.combo_after(L"Door status contact").pick(L"Normally closed (NC)"));
    p.page->apply();

    const bool conversation = std::wstring(c.row) == L"Conversation time (s)";
    EXPECT_EQ(conversation ? p.node().call_time_ : p.node().ring_time_, c.stored);
    EXPECT_EQ(conversation ? p.node().ring_time_ : p.node().call_time_, 30);
    EXPECT_EQ(p.node().alarm_type_, 0u);
    EXPECT_EQ(p.messages(), c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
}

const tarn_time_case_t tarn_time_cases[] = {
    {"conversation_15", L"Conversation time (s)", L"15", false, 15, nullptr},
    {"conversation_60", L"Conversation time (s)", L"60", false, 60, nullptr},
    {"conversation_14", L"Conversation time (s)", L"14", false, 30, L"Conversation time (s) Value below minimum 15"},
    {"conversation_61", L"Conversation time (s)", L"61", false, 30, L"Conversation time (s) Value above maximum 60"},
    {"conversation_empty", L"Conversation time (s)", L"", false, 30, L"Conversation time (s) Value is empty"},
    {"conversation_65535_without_limit", L"Conversation time (s)", L"65535", true, 65535, nullptr},
    {"conversation_65536_without_limit", L"Conversation time (s)", L"65536", true, 30,
     L"Conversation time (s) Value above maximum 65535"},
    {"ring_5", L"Ring time (s)", L"5", false, 5, nullptr},
    {"ring_180", L"Ring time (s)", L"180", false, 180, nullptr},
    {"ring_4", L"Ring time (s)", L"4", false, 30, L"Ring time (s) Value below minimum 5"},
    {"ring_181", L"Ring time (s)", L"181", false, 30, L"Ring time (s) Value above maximum 180"},
    {"ring_65535_stays_refused_without_limit", L"Ring time (s)", L"65535", true, 30,
     L"Ring time (s) Value above maximum 180"},
};

INSTANTIATE_TEST_SUITE_P(cases, tarn_page_times, ::testing::ValuesIn(tarn_time_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(tarn_page, lists_store_their_values_as_one_undo_step)
{
    tarn_page_fixture_t p;
    p.add_panel(test::keyed_type<tarn_av_key>());
    auto& w = p.open(p.panel);
    EXPECT_EQ(w.combo_after(L"Door open alarm time (s)").get_text(), L"Disabled");
    EXPECT_EQ(w.combo_after(L"Door status contact").get_text(), L"Normally open (NO)");
    ASSERT_TRUE(w.combo_after(L"Door open alarm time (s)").type(L"45"));
    ASSERT_TRUE(w.combo_after(L"OSD enabled").pick(L"Enabled"));
    ASSERT_TRUE(w.edit_after(L"Door open time (s)").type(L"7"));
    w.checkbox(L"Customize feedback tone use").toggle();
    // "Vocal message" is not a tone of this panel.
    EXPECT_FALSE(w.checkbox(L"Vocal message").visible());
    w.checkbox(L"Busy").toggle();
    p.page->apply();

    EXPECT_EQ(p.node().alarm_time_, 45u);
    EXPECT_EQ(p.node().osd_enabled_, 1u);
    EXPECT_EQ(p.node().door_open_time_, 7);
    EXPECT_EQ(p.node().tunes_enabled_, 0x02u);
    ASSERT_EQ(p.fx.undo_steps(), 1u);
    p.fx.document.undo(p.fx.document);
    EXPECT_TRUE(p.node() == plant::node_plate_tarn_t(L"Tarn", test::keyed_type<tarn_av_key>(), L""));

    // A typed alarm time is shown as typed; an unchanged page commits nothing.
    p.node().alarm_time_ = 45;
    auto& again = p.open(p.panel);
    EXPECT_EQ(again.combo_after(L"Door open alarm time (s)").get_text(), L"45");
    p.page->apply();
    EXPECT_EQ(p.fx.undo_steps(), 0u);
}

struct tarn_shortcode_case_t {
    const char* name;
    std::int32_t root_size;
    bool gorra;
    std::uint32_t held;
    const wchar_t* pick;        // null: the row is hidden
    std::uint32_t stored;
};

class tarn_page_short_code : public ::testing::TestWithParam<tarn_shortcode_case_t> {};

TEST_P(tarn_page_short_code, is_offered_with_a_code_module_and_stores_the_plant_size)
{
    const tarn_shortcode_case_t& c = GetParam();
    tarn_page_fixture_t p;
    p.fx.root_node().size_ = c.root_size;
    p.add_panel(test::keyed_type<tarn_a_key>());
    if (c.gorra)
        p.add_gorra();
    p.node().shortcode_size_ = c.held;
    auto& w = p.open(p.panel);
    EXPECT_EQ(p.shows(L"Short code"), c.pick != nullptr);
    if (c.pick) {
        const std::wstring enabled = L"Enabled with " + std::to_wstring(c.root_size) + L" digits";
        EXPECT_EQ(w.combo_after(L"Short code").entry_texts(),
                  (std::vector<std::wstring>{L"Disabled_short_code", enabled}));
        ASSERT_TRUE(w.combo_after(L"Short code").pick(c.pick == std::wstring(L"on") ? enabled : c.pick));
    }
    p.page->apply();
    EXPECT_EQ(p.node().shortcode_size_, c.stored);
}

const tarn_shortcode_case_t tarn_shortcode_cases[] = {
    {"on_stores_the_plant_size", 4, true, 0, L"on", 4},
    {"a_held_size_follows_the_plant", 6, true, 4, L"on", 6},
    {"off_stores_zero", 6, true, 4, L"Disabled_short_code", 0},
    {"disabled_plant_hides_the_row_and_keeps_the_field", 8, true, 4, nullptr, 4},
    {"no_code_module_hides_the_row", 4, false, 3, nullptr, 3},
};

INSTANTIATE_TEST_SUITE_P(cases, tarn_page_short_code, ::testing::ValuesIn(tarn_shortcode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace tarn_page_test
