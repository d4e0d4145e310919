// The restore dialog of "Reload from" on a real display: a multi-server plant's backups listed
// over SFTP from sshd on 127.0.0.1 ("Select a file", screenshot "restore_select_file.png"),
// a gateway's fetch waiting on a silent HTTP server with the busy animation running
// (screenshot "restore_connecting.png"), and File > "Reload from" > "Ossel/LAN" (the LAN plant)
// and "Ossel/SRV" (the multi-server plant) in the main window opening the plant the device kept (screenshots
// "reload_lan_opened.png", "reload_multi_server_opened.png").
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
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_plant_backup.hpp"
#include "ip/restore_dialog.hpp"
#include "main_window_fixture.hpp"
#include "plant_text.hpp"
#include "wxport/ids.hpp"
#include "link/http_test_server.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "shell/file_system.hpp"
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

// sshd on 127.0.0.1 as the devices' service account, its host key trusted, no host-key prompt.
struct service_sshd_t {
    service_sshd_t() : server(test::sshd_server_t::start(why_not)), saved_prompt(ssh2::set_host_key_prompt(nullptr))
    {
        if (!server)
            return;
        test::use_as_service_account(*server);
        test::trust_host_key(*server);
    }
    ~service_sshd_t() { ssh2::set_host_key_prompt(saved_prompt); }

    std::string why_not;
    std::unique_ptr<test::sshd_server_t> server;
    ssh2::host_key_prompt_t saved_prompt;
};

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
    service_sshd_t sshd;
    if (!sshd.server)
        GTEST_SKIP() << sshd.why_not;
    test::sshd_server_t* server = sshd.server.get();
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

// ---- File > "Reload from" in the main window ---------------------------------------------------------

class wx_restore_reload : public wxtest::main_window_test {
protected:
    // File > "Reload from" > the plant type, with the user's part played on every modal
    // dialog every 100 ms; a dialog still open after 30 s is ended.
    void reload_as_user(const std::wstring& type, const std::function<void(wxDialog*)>& on_dialog)
    {
        install_animation();
        wxTimer user;
        user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                    on_dialog(dialog);
        });
        user.Start(100);
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            watchdog_fired_ = true;
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                    dialog->EndModal(0);
        });
        watchdog.StartOnce(30000);
        const gui::window_t::entry_t* reload = window_->find_entry(L"Reload from", type);
        ASSERT_NE(reload, nullptr);
        wxCommandEvent event(wxEVT_MENU, gui::wx::to_toolkit_id(reload->id));
        event.SetEventObject(frame_.get());
        frame_->GetEventHandler()->ProcessEvent(event);
        user.Stop();
        watchdog.Stop();
        wxtest::run_for(300);
    }
    // Types the address and presses Ok once, then presses Ok again at "Select a file".
    std::function<void(wxDialog*)> choose_first_backup()
    {
        return [this](wxDialog* dialog) {
            if (!asked_) {
                for (wxWindow* child : dialog->GetChildren())
                    if (auto* combo = dynamic_cast<wxComboBox*>(child); combo && combo->IsShown())
                        combo->SetValue("127.0.0.1");
                if (wxButton* ok = button_of(dialog, "Ok"); ok && ok->IsShown()) {
                    asked_ = true;
                    click(ok);
                }
            } else if (!chosen_ && status_of(dialog) == "Select a file") {
                if (wxButton* ok = button_of(dialog, "Ok"); ok && ok->IsShown()) {
                    chosen_ = true;
                    click(ok);
                }
            }
        };
    }
    std::string opened_shot(const std::string& name)
    {
        wxtest::run_for(200);
        const std::string shot = wxtest::save_screen_area(frame_->GetScreenRect(), name);
        std::printf("screenshot: %s\n", shot.c_str());
        return shot;
    }

    bool asked_ = false;
    bool chosen_ = false;
    bool watchdog_fired_ = false;
};

TEST_F(wx_restore_reload, the_lan_plant_comes_back_from_the_gateways_backup)
{
    test::http_test_server_t server;
    test::use_as_gateway_http(server);
    std::unique_ptr<doc::document_t> original(doc::make_document_ossel(false));
    server.put_file("plant.bak", net::make_plant_backup_text(*original));

    reload_as_user(L"Ossel/LAN", choose_first_backup());
    EXPECT_FALSE(watchdog_fired_);
    EXPECT_TRUE(asked_);
    const gui::document_ptr_t read = window_->get_document();
    ASSERT_TRUE(read);
    EXPECT_EQ(typeid(*read), typeid(doc::document_ossel_t));
    original->on_loaded(); // the read plant is brought up to date as an opened file is
    EXPECT_EQ(test::plant_text_but_id_counter(read->plant_), test::plant_text_but_id_counter(original->plant_));
    EXPECT_FALSE(opened_shot("reload_lan_opened").empty());
}

TEST_F(wx_restore_reload, the_multi_server_plant_comes_back_from_the_servers_backup)
{
    service_sshd_t sshd;
    if (!sshd.server)
        GTEST_SKIP() << sshd.why_not;
    test::sshd_server_t* server = sshd.server.get();
    std::unique_ptr<doc::document_t> original(doc::make_document_wan(false));
    const std::string backup = server->backup_folder() + "/Campus_2024-05-10_12-30.quor-zefra";
    doc::save_document_file(*original, from_utf8(backup));
    fs::permissions(backup, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);

    reload_as_user(L"Ossel/SRV", choose_first_backup());
    EXPECT_FALSE(watchdog_fired_);
    EXPECT_TRUE(chosen_);
    const gui::document_ptr_t read = window_->get_document();
    ASSERT_TRUE(read);
    EXPECT_EQ(typeid(*read), typeid(doc::document_wan_t));
    EXPECT_EQ(vfs::get_file_name(read->file_), L"Campus.quor-zefra");
    EXPECT_FALSE(opened_shot("reload_multi_server_opened").empty());
}

} // namespace
