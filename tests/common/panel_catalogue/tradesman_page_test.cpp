// The tradesman window's page through the headless factory: the typed and shown forms of the
// times, the refused texts, and what an apply commits (closed days compare equal).
#include "panels/tradesman_page.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <vector>

#include "core/commands.hpp"
#include "core/plant.hpp"
#include "plim_page_fixture.hpp"
#include "support/keyed_type.hpp"
#include "support/page_apply.hpp"

namespace tradesman_page_test {
namespace {

using plant::vertex_handle_t;

inline constexpr wchar_t tradesman_key[] = L"tradesman";

struct tradesman_page_t {
    tradesman_page_t()
    {
        auto node = boost::make_shared<plant::node_tradesman_t>(L"Tradesman", test::keyed_type<tradesman_key>());
        vertex = fx.plant().add_vertex(node);
        fx.plant().add_edge(fx.plates_pad, vertex, 0, plant::attach_color_e);
    }
    plant::node_tradesman_t& node() { return dynamic_cast<plant::node_tradesman_t&>(fx.plant().data(vertex)); }
    gui::headless::window_t& open()
    {
        page.reset();
        page.reset(node().create_property_dialog(frame));
        page->show(fx.document, vertex);
        return *frame.children().back();
    }
    // The start (column 0) or end (column 1) edit of the day.
    gui::headless::fake_edit_t& edit(gui::headless::window_t& w, int day, int column)
    {
        // The name edit comes first, then each day's start and end.
        return w.edit_at(1 + 2 * day + column);
    }
    std::wstring apply_error() { return test::apply_error(*page); }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    plimpage_test::plimpage_fixture_t fx;
    vertex_handle_t vertex = nullptr;
    std::unique_ptr<doc::property_page_t> page;
};

const wchar_t invalid_character[] = L"Invalid character tradesman start/end time";
const wchar_t out_of_range[] = L"Tradesman start/end time out of range";

TEST(tradesman_page, lays_out_one_row_per_weekday_and_shows_a_new_window_as_08_00)
{
    tradesman_page_t p;
    auto& w = p.open();
    for (const wchar_t* day : {L"Monday", L"Tuesday", L"Wensday", L"Thursday", L"Friday", L"Saturday", L"Sunday"})
        EXPECT_NO_THROW(w.label(day)) << day;
    EXPECT_EQ(w.widgets_of(gui::headless::widget_kind_e::edit_e).size(), 15u);
    for (int day = 0; day < 7; ++day)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(p.edit(w, day, column).get_text(), L"08:00");
}

TEST(tradesman_page, typed_times_are_stored_in_seconds_and_shown_as_hours_and_minutes)
{
    struct case_t {
        std::wstring typed;
        std::int32_t stored;
        std::wstring shown;
    };
    const case_t cases[] = {
        {L"8", 28800, L"08:00"},     {L"8:30", 30600, L"08:30"}, {L"24", 86400, L"24:00"},
        {L"24:00", 86400, L"24:00"}, {L"", 0, L"00:00"},         {L"8:75", 33300, L"09:15"},
        {L"1:2:3", 3720, L"01:02"},  {L"08:05", 29100, L"08:05"}, {L":30", 1800, L"00:30"},
        {L"0:1440", 86400, L"24:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(plant::tradesman_time_seconds(c.typed), c.stored);
        EXPECT_EQ(plant::tradesman_time_text(c.stored), c.shown);
    }
    // Through the page: Wednesday opened from 8:30 to 24.
    tradesman_page_t p;
    auto& w = p.open();
    p.edit(w, 2, 0).type(L"8:30");
    p.edit(w, 2, 1).type(L"24");
    EXPECT_EQ(p.apply_error(), L"");
    EXPECT_EQ(p.node().start_time_[2], 30600);
    EXPECT_EQ(p.node().end_time_[2], 86400);
    EXPECT_EQ(p.fx.undo_steps(), 1u);
    auto& again = p.open();
    EXPECT_EQ(p.edit(again, 2, 0).get_text(), L"08:30");
    EXPECT_EQ(p.edit(again, 2, 1).get_text(), L"24:00");
}

TEST(tradesman_page, a_refused_time_commits_nothing_of_the_page)
{
    struct case_t {
        std::wstring typed;
        const wchar_t* error;
    };
    const case_t cases[] = {
        {L"24:01", out_of_range},         {L"8.30", invalid_character}, {L"8h", invalid_character},
        {L" 8", invalid_character},       {L"8 ", invalid_character},   {L"-1", invalid_character},
        {L"596524", out_of_range},        {L"99999999999999999999", out_of_range},
        {L"0:99999999999", out_of_range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        tradesman_page_t p;
        auto& w = p.open();
        w.edit_at(0).type(L"Renamed");
        p.edit(w, 0, 1).type(L"10:00");
        p.edit(w, 6, 0).type(c.typed);
        EXPECT_EQ(p.apply_error(), c.error);
        EXPECT_EQ(p.node().name_, L"Tradesman");
        EXPECT_EQ(p.node().end_time_[0], 28800);
        EXPECT_EQ(p.fx.undo_steps(), 0u);
    }
}

TEST(tradesman_page, closed_days_compare_equal_whatever_their_times)
{
    struct case_t {
        const char* what;
        std::int32_t start, end;         // stored
        std::wstring new_start, new_end; // typed
        bool committed;
    };
    const case_t cases[] = {
        {"closed to another closed pair", 36000, 32400, L"12:00", L"11:00", false},
        {"closed to open", 36000, 32400, L"09:00", L"10:00", true},
        {"stored seconds on a closed day", 30630, 30630, L"08:30", L"08:30", false},
        {"stored seconds on an open day", 30630, 36000, L"08:30", L"10:00", true},
        {"open, unchanged", 30600, 36000, L"08:30", L"10:00", false},
        {"open to closed", 30600, 36000, L"10:00", L"10:00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tradesman_page_t p;
        p.node().start_time_[4] = c.start;
        p.node().end_time_[4] = c.end;
        auto& w = p.open();
        p.edit(w, 4, 0).type(c.new_start);
        p.edit(w, 4, 1).type(c.new_end);
        EXPECT_EQ(p.apply_error(), L"");
        EXPECT_EQ(p.fx.undo_steps(), c.committed ? 1u : 0u);
    }
}

TEST(tradesman_page, a_stored_time_with_seconds_shows_whole_minutes)
{
    tradesman_page_t p;
    p.node().start_time_[0] = 30630;
    EXPECT_EQ(p.edit(p.open(), 0, 0).get_text(), L"08:30");
    EXPECT_EQ(plant::tradesman_time_text(86400), L"24:00");
    EXPECT_EQ(plant::tradesman_time_text(0), L"00:00");
}

} // namespace
} // namespace tradesman_page_test
