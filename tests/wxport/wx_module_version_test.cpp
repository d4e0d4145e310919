// "Modular FW version" on a real display, against the device emulator's module on a
// pseudo-terminal: the dialog as the menu entry opens it, with the version the module
// answered and "Close" (screenshot "module_version.png" in the test output folder).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdio>
#include <string>

#include "base/text.hpp"
#include "emulator_core.hpp"
#include "modular/module_version.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

TEST(module_version_wx, shows_the_version_the_module_answers)
{
    emu::emulator_t emulator;
    ASSERT_EQ(emulator.command("module-version V1.2"), "ok");
    const std::wstring port = cfg::get_config()->port;
    cfg::get_config()->port = from_utf8(emulator.open_pty());
    auto& services = gui::main_window_services();
    const auto saved = services.modular_version;
    net::install_modular_version();

    std::string shot;
    wxString status, button;
    wxTimer watchdog;
    bool watchdog_fired = false;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        watchdog_fired = true;
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<wxDialog*>(top))
                top->Close();
    });
    watchdog.StartOnce(15000);
    wxTheApp->CallAfter([&] {
        wxWindow* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (dynamic_cast<wxDialog*>(top) && top->IsShownOnScreen())
                    window = top;
            return window != nullptr;
        }));
        wxButton* close = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] {
            for (wxWindow* child : window->GetChildren())
                if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == "Close")
                    close = b;
            return close != nullptr;
        }));
        wxtest::run_for(200);
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                status = text->GetLabel();
        button = close->GetLabel();
        shot = wxtest::save_screenshot(window, "module_version");
        wxCommandEvent click(wxEVT_BUTTON, close->GetId());
        click.SetEventObject(close);
        close->Command(click);
    });
    services.modular_version();
    watchdog.Stop();
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(watchdog_fired);
    EXPECT_EQ(status, "Firmware version is V1.2");
    EXPECT_EQ(button, "Close");
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(emulator.settings().module_version.requests, 1u);
    services.modular_version = saved;
    cfg::get_config()->port = port;
}

} // namespace
