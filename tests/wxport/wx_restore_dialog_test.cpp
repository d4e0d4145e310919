// The restore dialog of "Reload from" on a real display: a multi-server plant's backups listed
// over SFTP from sshd on 127.0.0.1 ("Select a file", screenshot "restore_select_file.png"),
// and a gateway's fetch waiting on a silent HTTP server with the busy animation running
// (screenshot "restore_connecting.png").
#include <gtest/gtest.h>

#include <wx/animate.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/text.hpp"
#include "ip/restore_dialog.hpp"
#include "link/http_test_server.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "shell/folders.hpp"
#include "wx_test_support.hpp"

namespace {

namespace fs = std::filesystem;

// The status line's text of the dialog.
wxString status_of(wxWindow* window)
{
    wxString text;
    for (wxWindow* child : window->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->IsShown())
            text = label->GetLabel();
    return text;
}

wxButton* button_of(wxWindow* window, const wxString& caption)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == caption)
            return b;
    return nullptr;
}

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->Command(event);
}

wxDialog* shown_dialog()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsShownOnScreen())
            return dialog;
    return nullptr;
}

// The program's animation next to the test program, where the dialog looks for it.
void install_animation()
{
    const fs::path target = fs::path(to_utf8(vfs::get_program_file_path(L"Graphics/status_anim.gif")));
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(LZ_SOURCE_DIR) / "resources/Graphics/status_anim.gif", target,
                  fs::copy_options::overwrite_existing);
}

// Runs the dialog; `play` runs on the GUI thread once it is on screen and must end it.
int run_dialog(int mode, const std::function<void(wxDialog*)>& play, bool& watchdog_fired)
{
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        watchdog_fired = true;
        if (wxDialog* dialog = shown_dialog())
            dialog->EndModal(0);
    });
    watchdog.StartOnce(30000);
    wxTheApp->CallAfter([&] {
        wxDialog* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (window = shown_dialog()) != nullptr; }));
        // The dialog is ready once it has hidden its animation.
        ASSERT_TRUE(wxtest::run_until([&] {
            for (wxWindow* child : window->GetChildren())
                if (auto* animation = dynamic_cast<wxAnimationCtrl*>(child))
                    return !animation->IsShown();
            return false;
        }));
        play(window);
    });
    gui::dialog_osselsrv_backup_t dialog(mode);
    const int result = dialog.show_modal();
    watchdog.Stop();
    return result;
}

TEST(restore_dialog_wx, lists_the_servers_backups_to_select_a_file)
{
    std::string why_not;
    std::unique_ptr<test::sshd_server_t> server = test::sshd_server_t::start(why_not);
    if (!server)
        GTEST_SKIP() << why_not;
    const auto saved_prompt = ssh2::set_host_key_prompt(nullptr);
    test::use_as_service_account(*server);
    test::trust_host_key(*server);
    install_animation();
    for (const auto* name : {"Residence Les Tilleuls_2024-03-02_09-07.quor-zefra",
                             "Residence Les Tilleuls_2024-05-10_12-30.quor-zefra", "Office_2024-05-11_08-00.quor-zefra"})
        std::ofstream(server->backup_folder() + "/" + name) << "plant";

    std::string shot;
    wxString status;
    bool watchdog_fired = false;
    const int result = run_dialog(
        gui::dialog_osselsrv_backup_t::sftp_server_e,
        [&](wxDialog* window) {
            wxComboBox* host = nullptr;
            for (wxWindow* child : window->GetChildren())
                if (auto* combo = dynamic_cast<wxComboBox*>(child); combo && combo->IsShown())
                    host = combo;
            ASSERT_TRUE(host);
            host->SetValue("127.0.0.1");
            click(button_of(window, "Ok"));
            ASSERT_TRUE(wxtest::run_until([&] { return status_of(window) == "Select a file"; }, 20000));
            wxtest::run_for(300);
            status = status_of(window);
            shot = wxtest::save_screenshot(window, "restore_select_file");
            click(button_of(window, "Cancel"));
        },
        watchdog_fired);
    ssh2::set_host_key_prompt(saved_prompt);
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(watchdog_fired);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(status, "Select a file");
    EXPECT_FALSE(shot.empty());
}

TEST(restore_dialog_wx, the_animation_runs_while_the_gateway_is_asked)
{
    install_animation();
    test::http_test_server_t server;
    test::use_as_gateway_http(server);
    server.set_mode(test::http_test_server_t::mode_e::silence_e);

    std::string shot;
    bool playing = false;
    bool watchdog_fired = false;
    const int result = run_dialog(
        gui::dialog_osselsrv_backup_t::http_gateway_e,
        [&](wxDialog* window) {
            for (wxWindow* child : window->GetChildren())
                if (auto* combo = dynamic_cast<wxComboBox*>(child); combo && combo->IsShown())
                    combo->SetValue("127.0.0.1");
            click(button_of(window, "Ok"));
            ASSERT_TRUE(wxtest::run_until([&] { return !server.requests().empty(); }, 10000));
            wxtest::run_for(300);
            for (wxWindow* child : window->GetChildren())
                if (auto* animation = dynamic_cast<wxAnimationCtrl*>(child))
                    playing = animation->IsShown() && animation->IsPlaying() && animation->GetAnimation().IsOk();
            shot = wxtest::save_screenshot(window, "restore_connecting");
            click(button_of(window, "Cancel"));
            server.set_mode(test::http_test_server_t::mode_e::not_found_e);
        },
        watchdog_fired);
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(watchdog_fired);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(shot.empty());
}

} // namespace
