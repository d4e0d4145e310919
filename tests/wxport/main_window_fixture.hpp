#pragma once
// The program's main window on the display, made as the application makes it at start-up
// (message boxes recorded by the test support), and closed as the user closes it.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>

#include <memory>

#include "base/msg_box.hpp"
#include "gui/dispatch.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "wxport/app.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

namespace wxtest {

// An Edit-menu command as the user gives it (its accelerator runs the same id).
inline void choose_edit_entry(wxFrame* frame, const char* label)
{
    const int id = frame->GetMenuBar()->FindMenuItem("Edit", label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
    wxtest::run_for(50);
}

class main_window_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfg::get_config()->recent_files.clear();
        wxtest::install_program_services();
        wxtest::clear_messages();
        window_ = gui::application_t::get_instance().create_main_window(L"");
        frame_ = dynamic_cast<wxFrame*>(dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->frame())->get_window());
        ASSERT_NE(frame_, nullptr);
        ASSERT_TRUE(wxtest::run_until([&] { return frame_->IsShownOnScreen(); }));
    }
    void TearDown() override
    {
        if (window_) {
            window_->on_exit();
            wxtest::run_until([&] { return !frame_; }, 3000);
            window_.reset();
        }
        gui::set_callback_exception_reporter(gui::exception_reporter_t());
    }

    std::unique_ptr<gui::window_t> window_;
    wxWeakRef<wxFrame> frame_;
};

} // namespace wxtest
