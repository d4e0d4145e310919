// The plant tools' dialogs ("Set globally", Find) on a real display: the posted fill of the
// scheme list runs in the toolkit's event loop, the chosen scheme is applied as one undo
// step, and the find dialog reports the end of the search. Screenshots go to the test
// output folder ("tools/...").
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/timer.h>

#include <filesystem>

#include "common/views/tools_plant.hpp"
#include "views/find.hpp"
#include "views/set_globally.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

gui::wx::wxMyDialog* native_dialog(gui::dialog_base_t& dialog)
{
    return dynamic_cast<gui::wx::wxMyDialog*>(
        dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window());
}

template <class Control>
std::vector<Control*> controls_of(wxWindow* window)
{
    std::vector<Control*> found;
    for (wxWindow* child : window->GetChildren())
        if (auto* control = dynamic_cast<Control*>(child))
            found.push_back(control);
    return found;
}

// Shows the dialog; once it is on screen, saves a screenshot and runs `act` on the GUI
// thread. A watchdog ends a run that nothing ended with 99.
int run_dialog(gui::dialog_base_t& dialog, const std::string& name, const std::function<void(wxWindow*)>& act)
{
    std::filesystem::create_directories(wxtest::output_folder() + "/tools");
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
    watchdog.StartOnce(15000);
    wxTheApp->CallAfter([&] {
        gui::wx::wxMyDialog* window = native_dialog(dialog);
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen() && window->IsModal(); }));
        wxtest::run_for(100);
        EXPECT_FALSE(wxtest::save_screenshot(window, "tools/" + name).empty());
        act(window);
    });
    return dialog.show_modal();
}

TEST(plant_tools_dialogs, set_globally_fills_its_schemes_and_applies_one_undo_step)
{
    test::tools_plant_t p;
    gui::dialog_global_set_t dialog(p.document, p.block_b);
    const int result = run_dialog(dialog, "set_globally", [&](wxWindow* window) {
        // Feature and scheme lists; the schemes arrive through the posted call.
        auto choices = controls_of<wxComboBox>(window);
        ASSERT_EQ(choices.size(), 2u);
        EXPECT_EQ(choices[0]->GetCount(), 3u);
        ASSERT_TRUE(wxtest::run_until([&] { return choices[1]->GetCount() == 2u; }));
        EXPECT_EQ(choices[1]->GetStringSelection(), "Block, number");
        dialog.on_ok();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(p.user_data(p.flat1).name_, L"Block B 1");
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
}

TEST(plant_tools_dialogs, find_reports_no_more_matches)
{
    wxtest::clear_messages();
    gui::tree_item_t* searched = nullptr;
    struct item_t : gui::tree_item_t {} start;
    gui::dialog_find_t dialog([&](gui::tree_item_t* item) { searched = item; return nullptr; }, &start);
    const gui::find_settings_t saved = gui::find_settings();
    const int result = run_dialog(dialog, "find", [&](wxWindow* window) {
        auto combos = controls_of<wxComboBox>(window);
        ASSERT_EQ(combos.size(), 2u);
        EXPECT_FALSE(combos[0]->HasFlag(wxCB_READONLY));  // the search text is typed
        EXPECT_TRUE(combos[1]->HasFlag(wxCB_READONLY));
        dialog.on_find();
        dialog.end(0);
    });
    gui::find_settings() = saved;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(searched, &start);
    const auto messages = wxtest::messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"No more matches");
}

} // namespace
