// The discovery window on a real display, opened from the main window's "Discovery" entry for
// a Plim plant holding found devices: the plant tree with the found devices after the root's
// own children, and a screenshot ("discovery_window.png" in the test output folder).
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <string>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "discovery/device_detection.hpp"
#include "discovery/discovery_dialog.hpp"
#include "discovery/found_devices.hpp"
#include "shell/main_window.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace {

using wx_discovery_window = wxtest::main_window_test;

TEST_F(wx_discovery_window, shows_the_found_devices_after_the_plant)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    // What a search brings in: a Plim device, a Tarn device and a badge.
    std::vector<std::wstring> found_names;
    {
        doc::transaction_t transaction(*document);
        const std::pair<net::detected_device_t, bool> found[] = {
            {{net::details::detected_type_key(0x99, false), L"991234"}, true},
            {{net::details::detected_type_key(0x12, true), L"12345678"}, true},
            {{doc::typeinfo::badge_user, L"123456789ABC"}, true},
        };
        for (const auto& [device, expected] : found) {
            const plant::vertex_handle_t v = plant::insert_found_device(*document, device.type, device.identifier);
            ASSERT_EQ(v != nullptr, expected) << to_utf8(device.type);
            found_names.push_back(document->plant_.data(v).get_name());
        }
    }
    ASSERT_TRUE(gui::main_window_services().discovery);

    std::vector<std::wstring> last_children;
    std::string shot;
    bool closed_by_button = false;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&document](wxTimerEvent&) { gui::discovery_dialog_t::close_for(*document); });
    watchdog.StartOnce(15000);
    wxTheApp->CallAfter([&] {
        gui::discovery_dialog_t* dialog = gui::discovery_dialog_t::open_for(*document);
        ASSERT_NE(dialog, nullptr);
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog->factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
        wxtest::run_for(200);
        auto* tree = dynamic_cast<gui::wx::wx_tree_t*>(dialog->tree())->native();
        const wxTreeItemId root = tree->GetRootItem();
        ASSERT_TRUE(root.IsOk());
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(root, cookie); child.IsOk(); child = tree->GetNextChild(root, cookie))
            last_children.push_back(tree->GetItemText(child).ToStdWstring());
        shot = wxtest::save_screenshot(window, "discovery_window");
        for (wxWindow* child : window->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Close") {
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                button->Command(click);
                closed_by_button = true;
            }
    });
    gui::main_window_services().discovery(document);
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(shot.empty());
    EXPECT_TRUE(closed_by_button);
    ASSERT_GE(last_children.size(), found_names.size());
    EXPECT_EQ(std::vector<std::wstring>(last_children.end() - 3, last_children.end()), found_names);
    EXPECT_EQ(gui::discovery_dialog_t::open_for(*document), nullptr);
}

} // namespace
