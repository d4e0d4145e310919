// The merge dialog, played headless: the choices of its buttons and lists, the row colours,
// the group texts and the button column it lays out once shown.
#include <functional>

#include <gtest/gtest.h>

#include "common/views/merge_fixture.hpp"
#include "gui/headless_factory.hpp"
#include "views/merge_dialog.hpp"

namespace {

using gui::headless::window_t;
using plant::cv_user_conflict_t;

constexpr unsigned green = 0xE0FFE0;
constexpr unsigned red = 0xFFE0E0;
constexpr unsigned yellow = 0xFFFFE0;

struct merge_dialog_test : ::testing::Test {
    // `lines` conflicts, each a user of group A whose device version is in group B.
    void conflicts(std::size_t lines)
    {
        out.plant_ = &p.document.plant_;
        for (std::size_t i = 0; i < lines; ++i) {
            const auto user = p.add_user(L"User " + std::to_wstring(i), p.group_a);
            cv_user_conflict_t c;
            c.tool = plant::tool_user_t{merge_test::web_entry(p.id(user), merge_test::group_a_address, p.name(user)), user};
            c.web = plant::web_user_t{merge_test::web_entry(p.id(user), merge_test::group_b_address, L"Web " + std::to_wstring(i)),
                                      nullptr};
            out.conflicts_.push_back(c);
        }
    }
    // Shows the dialog; the script runs once the dialog's posted layout step has run.
    int show(std::function<void(window_t&)> script)
    {
        env.on_modal([script](window_t& w) {
            gui::headless::event_loop_t::instance().pump();
            script(w);
            if (!w.is_ended())
                w.button(L"Done").click();
        });
        auto hand_off = std::make_shared<plant::merge_hand_off_t>();
        done = hand_off->done();
        gui::dialog_merge_users_t dialog(nullptr, hand_off, out);
        hand_off.reset();
        dialog_ = &dialog;
        const int result = dialog.show_modal();
        dialog_ = nullptr;
        return result;
    }

    gui::headless::environment_t env;
    merge_test::merge_plant_t p;
    plant::merge_output_t out;
    std::future<void> done;
    gui::dialog_merge_users_t* dialog_ = nullptr;
};

TEST_F(merge_dialog_test, buttons_and_lists_set_the_choices)
{
    struct case_t {
        const char* name;
        std::size_t lines;
        std::function<void(window_t&)> act;
        std::vector<cv_user_conflict_t::resolve_e> resolves;
        std::size_t current;
    };
    using R = cv_user_conflict_t;
    const auto click = [](const wchar_t* caption) { return [caption](window_t& w) { w.button(caption).click(); }; };
    const std::vector<case_t> cases = {
        {"-> on the only line", 1, click(L"->"), {R::tool_e}, 0},
        {"<= on five lines", 5, click(L"<="), {R::web_e, R::web_e, R::web_e, R::web_e, R::web_e}, 0},
        {"=> on three lines", 3, click(L"=>"), {R::tool_e, R::tool_e, R::tool_e}, 0},
        {"== after a choice", 1, [](window_t& w) { w.button(L"->").click(); w.button(L"==").click(); }, {R::unchanged_e}, 0},
        {"line buttons walk down and stay on the last line", 2,
         [](window_t& w) {
             w.button(L"->").click();
             w.button(L"<-").click();
             w.button(L"->").click();
         },
         {R::tool_e, R::tool_e}, 1},
        {"a row picked in the web list is the line", 5,
         [](window_t& w) {
             w.list_at(1).pick_row(3);
             EXPECT_EQ(w.list_at(0).selected_, 3);
             w.button(L"<-").click();
         },
         {R::unchanged_e, R::unchanged_e, R::unchanged_e, R::web_e, R::unchanged_e}, 4},
        {"a row picked in the tool list is the line", 3,
         [](window_t& w) {
             w.list_at(0).pick_row(2);
             EXPECT_EQ(w.list_at(1).selected_, 2);
             w.button(L"->").click();
         },
         {R::unchanged_e, R::unchanged_e, R::tool_e}, 2},
        {"closed without Done: the choices stand", 2,
         [](window_t& w) {
             w.button(L"<-").click();
             w.request_close();
         },
         {R::web_e, R::unchanged_e}, 1},
    };
    for (const auto& c : cases) {
        out = plant::merge_output_t();
        conflicts(c.lines);
        std::size_t current = 99;
        std::vector<unsigned> tool_colours, web_colours;
        show([&](window_t& w) {
            c.act(w);
            current = dialog_->current_line();
            EXPECT_EQ(w.list_at(0).selected_, static_cast<int>(current)) << c.name;
            EXPECT_EQ(w.list_at(1).selected_, static_cast<int>(current)) << c.name;
            for (const auto& row : w.list_at(0).rows_)
                tool_colours.push_back(row.colour);
            for (const auto& row : w.list_at(1).rows_)
                web_colours.push_back(row.colour);
        });
        EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready) << c.name;
        std::vector<R::resolve_e> resolves;
        std::vector<unsigned> expected_tool, expected_web;
        for (const auto& conflict : out.conflicts_) {
            resolves.push_back(conflict.resolve);
            expected_tool.push_back(conflict.resolve == R::tool_e ? green : conflict.resolve == R::web_e ? red : yellow);
            expected_web.push_back(conflict.resolve == R::tool_e ? red : conflict.resolve == R::web_e ? green : yellow);
        }
        EXPECT_EQ(resolves, c.resolves) << c.name;
        EXPECT_EQ(current, c.current) << c.name;
        EXPECT_EQ(tool_colours, expected_tool) << c.name;
        EXPECT_EQ(web_colours, expected_web) << c.name;
    }
}

TEST_F(merge_dialog_test, groups_are_named_from_the_plant)
{
    conflicts(2);
    out.conflicts_[1].web.entry.bus_address_ = 298;
    // A second apartment user with group B's address, later in vertex order: it names the group.
    const auto later = p.add_group(L"Flat B2", merge_test::group_b_address);
    std::vector<std::vector<std::wstring>> tool_rows, web_rows;
    std::vector<std::wstring> columns;
    show([&](window_t& w) {
        for (const auto& row : w.list_at(0).rows_)
            tool_rows.push_back(row.cells);
        for (const auto& row : w.list_at(1).rows_)
            web_rows.push_back(row.cells);
        for (const auto& column : w.list_at(1).columns_)
            columns.push_back(column.title + L" " + std::to_wstring(column.width));
    });
    EXPECT_EQ(columns, (std::vector<std::wstring>{L"Name: 106", L"Group: 106"}));
    EXPECT_EQ(tool_rows, (std::vector<std::vector<std::wstring>>{{L"User 0", L"Flat A"}, {L"User 1", L"Flat A"}}));
    EXPECT_EQ(web_rows, (std::vector<std::vector<std::wstring>>{{L"Web 0", L"Flat B2"}, {L"Web 1", L"Unknown 12A"}}));
    EXPECT_EQ(out.conflicts_[0].web.vertex, later);
    EXPECT_EQ(out.conflicts_[1].web.vertex, nullptr);
    EXPECT_NE(out.conflicts_[0].tool.vertex, nullptr);
}

TEST_F(merge_dialog_test, the_choice_buttons_stand_in_one_column_between_the_lists)
{
    conflicts(2);
    const wchar_t* column[] = {L"=>", L"->", L"==", L"<-", L"<="};
    std::vector<geo::rect_t<int>> rects;
    geo::rect_t<int> tool_list, web_list;
    std::wstring tip;
    env.on_modal([&](window_t& w) {
        // Before the posted step: "=>" where the layout put it, between the lists.
        const geo::rect_t<int> laid_out = w.button(L"=>").rect();
        gui::headless::event_loop_t::instance().pump();
        for (const wchar_t* caption : column)
            rects.push_back(w.button(caption).rect());
        tool_list = w.list_at(0).rect();
        web_list = w.list_at(1).rect();
        tip = w.button(L"<-").tooltip_;
        EXPECT_EQ(rects[0].y, laid_out.y + laid_out.height + 10);
        EXPECT_EQ(w.list_at(0).selected_, 0);
        EXPECT_EQ(w.list_at(1).selected_, 0);
        w.button(L"Done").click();
    });
    gui::dialog_merge_users_t dialog(nullptr, nullptr, out);
    EXPECT_EQ(dialog.show_modal(), 1);
    ASSERT_EQ(rects.size(), 5u);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].x, rects[0].x) << i;
        EXPECT_EQ(rects[i].width, rects[0].width) << i;
        if (i > 0) {
            EXPECT_EQ(rects[i].y, rects[i - 1].bottom() + 10) << i;
        }
    }
    EXPECT_GE(rects[0].x, tool_list.right());
    EXPECT_LE(rects[0].right(), web_list.x);
    EXPECT_EQ(tip, L"Transfer web value into tool");
}

} // namespace
