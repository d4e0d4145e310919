#include "wx_dialog_support.hpp"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include "wx_test_support.hpp"

namespace wxtest {

closed_dialog_t run_dialog_until_close(const std::function<void()>& open, const std::string& shot_name)
{
    closed_dialog_t seen;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        seen.watchdog_fired = true;
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<wxDialog*>(top))
                top->Close();
    });
    watchdog.StartOnce(15000);
    wxTheApp->CallAfter([&] {
        wxWindow* window = nullptr;
        ASSERT_TRUE(run_until([&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (dynamic_cast<wxDialog*>(top) && top->IsShownOnScreen())
                    window = top;
            return window != nullptr;
        }));
        wxButton* close = nullptr;
        ASSERT_TRUE(run_until([&] {
            for (wxWindow* child : window->GetChildren())
                if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == "Close")
                    close = b;
            return close != nullptr;
        }));
        run_for(200);
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                seen.status = text->GetLabel();
        seen.button = close->GetLabel();
        seen.shot = save_screenshot(window, shot_name);
        wxCommandEvent click(wxEVT_BUTTON, close->GetId());
        click.SetEventObject(close);
        close->Command(click);
    });
    open();
    watchdog.Stop();
    return seen;
}

} // namespace wxtest
