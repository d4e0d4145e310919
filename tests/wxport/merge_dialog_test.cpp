// The user merge dialog on a real display: three lines with a choice each, the row colours,
// the button column between the lists once the dialog is shown, and a screenshot
// ("merge_dialog.png" in the test output folder; the path is printed).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "core/categories.hpp"
#include "core/plant.hpp"
#include "devtypes/user_nodes.hpp"
#include "views/merge_dialog.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

plant::node_entry_t entry(std::uint32_t key, std::uint32_t group, const std::wstring& name)
{
    plant::node_entry_t e;
    e.flags_ = 0x18;
    e.vertex_id_ = key;
    e.bus_address_ = group;
    e.user_name_ = name;
    return e;
}

wxButton* button_of(wxWindow* dialog, const wxString& caption)
{
    for (wxWindow* child : dialog->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == caption)
            return button;
    return nullptr;
}

TEST(merge_dialog_wx, shows_the_choices_in_colour_with_the_buttons_between_the_lists)
{
    plant::plant_t plant;
    for (auto [name, address] : {std::pair{L"Flat A", 0x120u}, std::pair{L"Flat B", 0x130u}}) {
        auto group = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        group->address_ = address;
        plant.add_vertex(group);
    }
    plant::merge_output_t out;
    out.plant_ = &plant;
    const wchar_t* names[][2] = {{L"Ann", L"Anne"}, {L"Bob", L"Bobby"}, {L"Cy", L"Cyril"}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        plant::cv_user_conflict_t c;
        c.tool.entry = entry(10 + i, 0x120, names[i][0]);
        c.web.entry = entry(10 + i, i == 2 ? 0x12A : 0x130, names[i][1]);
        out.conflicts_.push_back(c);
    }

    gui::dialog_merge_users_t dialog(nullptr, nullptr, out);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
    watchdog.StartOnce(15000);
    std::vector<wxRect> column;
    wxRect tool_rect, web_rect;
    std::string shot;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
        wxtest::run_for(200);
        dialog.resolve_line(plant::cv_user_conflict_t::tool_e);  // Ann: the tool's version
        dialog.resolve_line(plant::cv_user_conflict_t::web_e);   // Bob: the device's version
        wxtest::run_for(200);
        for (const wxString caption : {"=>", "->", "==", "<-", "<="}) {
            wxButton* b = button_of(window, caption);
            ASSERT_NE(b, nullptr) << caption;
            column.push_back(b->GetRect());
        }
        std::vector<wxListCtrl*> lists;
        for (wxWindow* child : window->GetChildren())
            if (auto* list = dynamic_cast<wxListCtrl*>(child))
                lists.push_back(list);
        ASSERT_EQ(lists.size(), 2u);
        tool_rect = lists[0]->GetRect();
        web_rect = lists[1]->GetRect();
        EXPECT_EQ(lists[0]->GetItemBackgroundColour(0), wxColour(0xE0, 0xFF, 0xE0));
        EXPECT_EQ(lists[1]->GetItemBackgroundColour(0), wxColour(0xFF, 0xE0, 0xE0));
        EXPECT_EQ(lists[1]->GetItemBackgroundColour(1), wxColour(0xE0, 0xFF, 0xE0));
        EXPECT_EQ(lists[0]->GetItemBackgroundColour(2), wxColour(0xFF, 0xFF, 0xE0));
        EXPECT_EQ(lists[1]->GetItemText(2, 1), "Unknown 12A");
        EXPECT_EQ(lists[1]->GetItemText(0, 1), "Flat B");
        shot = wxtest::save_screenshot(window, "merge_dialog");
        wxButton* done = button_of(window, "Done");
        ASSERT_NE(done, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, done->GetId());
        click.SetEventObject(done);
        done->Command(click);
    });
    const int result = dialog.show_modal();
    EXPECT_EQ(result, 1);
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(shot.empty());
    ASSERT_EQ(column.size(), 5u);
    for (std::size_t i = 1; i < column.size(); ++i) {
        EXPECT_EQ(column[i].x, column[0].x) << i;
        EXPECT_EQ(column[i].y, column[i - 1].GetBottom() + 1 + 10) << i;
    }
    EXPECT_GE(column[0].x, tool_rect.GetRight());
    EXPECT_LE(column[0].GetRight(), web_rect.x);
    EXPECT_EQ(out.conflicts_[0].resolve, plant::cv_user_conflict_t::tool_e);
    EXPECT_EQ(out.conflicts_[1].resolve, plant::cv_user_conflict_t::web_e);
    EXPECT_EQ(out.conflicts_[2].resolve, plant::cv_user_conflict_t::unchanged_e);
}

} // namespace
