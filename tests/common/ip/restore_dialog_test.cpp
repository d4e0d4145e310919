// Reading a plant back from a device: the restore dialog driven headless against sshd (SFTP and
// SCP listings, the password prompt, failures, hostile names) and the HTTP test server (the
// gateway's backup), and the restore service behind "Reload from".
#include "ip/restore_dialog.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/base/trace_capture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_tarn.hpp"
#include "gui/headless_factory.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_plant_backup.hpp"
#include "ip_fixture.hpp"
#include "link/http_test_server.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "shell/config.hpp"
#include "shell/document_commands.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace restore_dialog_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dialog_t = gui::dialog_osselsrv_backup_t;
using gui::headless::window_t;
using http_mode_e = test::http_test_server_t::mode_e;

// ---- names -----------------------------------------------------------------------------------

TEST(restore_dialog_names, a_download_is_stored_under_the_plant_name_without_the_time)
{
    const struct {
        const wchar_t* remote;
        const wchar_t* local;
    } cases[] = {
        {L"site_2021-03-04_10-20.quor-zefra", L"site.quor-zefra"},
        {L"a_b.txt_2024-05-10_12-30.quor-zefra", L"a_b.txt.quor-zefra"},
        {L"plant", L"plant.quor-zefra"},
        {L"short.quor-zefra", L"short.quor-zefra"},
        {L"_2021-03-04_10-20.x", L".x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialog_t::local_backup_name(c.remote), c.local) << to_utf8(c.remote);
}

TEST(restore_dialog_names, only_plain_names_reach_the_remote_and_the_local_path)
{
    test::temp_folder_t temp;
    const std::wstring folder = from_utf8(temp.folder());
    const auto [remote, local] = dialog_t::download_paths("site_2021-03-04_10-20.quor-zefra", folder);
    EXPECT_EQ(remote, "/home/lumozefra/backup/site_2021-03-04_10-20.quor-zefra");
    EXPECT_EQ(local, temp.folder() + "/site.quor-zefra");
    for (const char* hostile : {"../etc/site_2021-03-04_10-20.quor-zefra", "/etc/site_2021-03-04_10-20.quor-zefra",
                                "a\\b_2021-03-04_10-20.quor-zefra", "up..x_2021-03-04_10-20.quor-zefra",
                                "line\nbreak_2021-03-04_10-20.quor-zefra", "", ".."}) {
        try {
            dialog_t::download_paths(hostile, folder);
            ADD_FAILURE() << hostile;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "File recover failed.") << hostile;
        }
    }
}

TEST(restore_dialog_names, long_names_are_shortened_against_the_name_shown_before)
{
    const std::wstring short_name(54, L'a');
    const std::wstring long_old = std::wstring(60, L'b');
    std::wstring long_new = long_old;
    long_new[57] = L'c';
    // Oldest first: the newest is shown first, compared with the oldest.
    const std::vector<std::wstring> shown = dialog_t::display_names({long_old, short_name, long_new});
    ASSERT_EQ(shown.size(), 3u);
    // The newest shares 57 leading characters with the oldest: its tail starts at the
    // difference or the last 40, whichever comes first.
    EXPECT_EQ(shown[0], long_new.substr(0, 15) + L"..." + long_new.substr(20));
    EXPECT_EQ(shown[1], short_name);
    // Nothing in common with the 54 a's: the last 40 characters.
    EXPECT_EQ(shown[2], long_old.substr(0, 15) + L"..." + long_old.substr(20));
    EXPECT_TRUE(dialog_t::display_names({}).empty());
}

// ---- the dialog, headless ----------------------------------------------------------------------

// Helpers that play the user of the restore dialog.
struct user_t {
    gui::headless::environment_t& env;

    static std::wstring status(window_t& w) { return w.label_at(0).text(); }
    static gui::headless::fake_combo_t& host_field(window_t& w) { return w.combo_at(0); }
    static gui::headless::fake_combo_t& choice(window_t& w) { return w.combo_at(1); }

    bool wait(const std::function<bool()>& done) { return env.pump_until(done, 20s); }
    // Types the address, presses Ok and waits until the status leaves "Connecting to host...".
    std::wstring connect(window_t& w, const std::wstring& host)
    {
        host_field(w).type(host);
        w.button(L"Ok").click();
        wait([&] { return w.is_ended() || status(w) != L"Connecting to host..."; });
        return status(w);
    }
};

class restore_sshd_test : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        saved_prompt_ = ssh2::set_host_key_prompt(nullptr);
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        layers_ = std::make_unique<ip_test::layers_t>();
        env_ = std::make_unique<gui::headless::environment_t>();
        env_->set_modal_timeout(30s);
        test::use_as_service_account(*server_);
        test::trust_host_key(*server_);
        for (const auto& entry : fs::directory_iterator(server_->backup_folder()))
            fs::remove_all(entry.path());
    }
    void TearDown() override
    {
        env_.reset();
        layers_.reset();
        if (server_)
            server_->refuse_password(false);
        ssh2::set_host_key_prompt(saved_prompt_);
        user_folders_fixture::TearDown();
    }

    // A backup in the device's folder with its modification time.
    void put_backup(const std::string& name, const std::string& bytes, const std::string& when)
    {
        const std::string path = server_->backup_folder() + "/" + name;
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        ASSERT_EQ(test::run_program({"/usr/bin/touch", "-d", when, path}), 0);
    }
    void put_plant(const std::string& name, doc::document_t& document, const std::string& when)
    {
        const std::string path = server_->backup_folder() + "/" + name;
        doc::save_document_file(document, from_utf8(path));
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                                  fs::perms::group_read);
        ASSERT_EQ(test::run_program({"/usr/bin/touch", "-d", when, path}), 0);
    }
    std::string common_folder() const { return to_utf8(vfs::get_common_config_folder()); }

    ssh2::host_key_prompt_t saved_prompt_;
    std::unique_ptr<ip_test::layers_t> layers_;
    std::unique_ptr<gui::headless::environment_t> env_;
};

TEST_F(restore_sshd_test, sftp_lists_by_time_skips_dotfiles_and_empty_files_and_downloads_the_choice)
{
    put_backup("b_2021-01-01_00-00.quor-zefra", "oldest", "2021-01-01 10:00");
    put_backup("a_2023-01-01_00-00.quor-zefra", "newest", "2023-01-01 10:00");
    put_backup("c_2022-01-01_00-00.quor-zefra", "middle", "2022-01-01 10:00");
    put_backup(".hidden_2022-01-01_00-00.quor-zefra", "x", "2022-06-01 10:00");
    put_backup("empty_2022-01-01_00-00.quor-zefra", "", "2022-06-01 10:00");
    // An earlier download of the same plant is replaced.
    fs::create_directories(common_folder());
    std::ofstream(common_folder() + "/c.quor-zefra") << "earlier";

    dialog_t dialog(dialog_t::sftp_server_e);
    std::vector<std::wstring> entries;
    std::wstring tooltip, after_pick;
    env_->on_modal([&](window_t& w) {
        user_t user{*env_};
        EXPECT_EQ(user_t::status(w), L"Enter host:");
        EXPECT_FALSE(user_t::choice(w).visible());
        EXPECT_TRUE(user.wait([&] { return !w.widgets_of(gui::headless::widget_kind_e::bitmap_e)[0]->visible(); }));
        EXPECT_EQ(w.focused(), static_cast<gui::headless::fake_widget_t*>(&user_t::host_field(w)));
        ASSERT_EQ(user.connect(w, L"127.0.0.1"), L"Select a file") << w.describe();
        EXPECT_FALSE(user_t::host_field(w).visible());
        EXPECT_TRUE(user_t::choice(w).visible());
        EXPECT_TRUE(w.button(L"Ok").visible());
        entries = user_t::choice(w).entry_texts();
        EXPECT_EQ(user_t::choice(w).selected_, 0);
        tooltip = user_t::choice(w).tooltip_;
        user_t::choice(w).pick(1);
        after_pick = user_t::choice(w).tooltip_;
        w.button(L"Ok").click();
        EXPECT_FALSE(w.button(L"Ok").visible());
    });
    ASSERT_EQ(dialog.show_modal(), 1);
    EXPECT_EQ(dialog.names(), (std::vector<std::wstring>{L"b_2021-01-01_00-00.quor-zefra",
                                                         L"c_2022-01-01_00-00.quor-zefra",
                                                         L"a_2023-01-01_00-00.quor-zefra"}));
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"a_2023-01-01_00-00.quor-zefra", L"c_2022-01-01_00-00.quor-zefra",
                                                  L"b_2021-01-01_00-00.quor-zefra"}));
    EXPECT_EQ(tooltip, L"a_2023-01-01_00-00.quor-zefra");
    EXPECT_EQ(after_pick, L"c_2022-01-01_00-00.quor-zefra");
    EXPECT_EQ(dialog.get_local_file(), from_utf8(common_folder() + "/c.quor-zefra"));
    EXPECT_EQ(shell_test::read_bytes(common_folder() + "/c.quor-zefra"), "middle");
    EXPECT_EQ(shell_test::mode_of(common_folder() + "/c.quor-zefra"), 0600u);
    EXPECT_EQ(cfg::get_config()->recent_ips.front(), L"127.0.0.1");
}

TEST_F(restore_sshd_test, scp_lists_through_ls_tr)
{
    put_backup("b_2021-01-01_00-00.quor-zefra", "oldest", "2021-01-01 10:00");
    put_backup("a_2023-01-01_00-00.quor-zefra", "newest", "2023-01-01 10:00");
    put_backup("c_2022-01-01_00-00.quor-zefra", "middle", "2022-01-01 10:00");

    dialog_t dialog(dialog_t::scp_panel_e);
    env_->on_modal([&](window_t& w) {
        user_t user{*env_};
        ASSERT_EQ(user.connect(w, L"127.0.0.1"), L"Select a file") << w.describe();
        // The newest is selected: Ok downloads it.
        w.button(L"Ok").click();
    });
    ASSERT_EQ(dialog.show_modal(), 1);
    EXPECT_EQ(dialog.names(), (std::vector<std::wstring>{L"b_2021-01-01_00-00.quor-zefra",
                                                         L"c_2022-01-01_00-00.quor-zefra",
                                                         L"a_2023-01-01_00-00.quor-zefra"}));
    EXPECT_EQ(shell_test::read_bytes(common_folder() + "/a.quor-zefra"), "newest");
}

TEST_F(restore_sshd_test, an_empty_backup_folder_gives_an_empty_choice_where_ok_does_nothing)
{
    dialog_t dialog(dialog_t::sftp_server_e);
    env_->on_modal([&](window_t& w) {
        user_t user{*env_};
        ASSERT_EQ(user.connect(w, L"127.0.0.1"), L"Select a file");
        EXPECT_TRUE(user_t::choice(w).entry_texts().empty());
        w.button(L"Ok").click();
        user.env.pump_until([&] { return w.is_ended(); }, 300ms);
        EXPECT_FALSE(w.is_ended());
        EXPECT_TRUE(w.button(L"Ok").visible());
        EXPECT_EQ(user_t::status(w), L"Select a file");
        w.button(L"Cancel").click();
    });
    EXPECT_EQ(dialog.show_modal(), 0);
    EXPECT_TRUE(dialog.names().empty());
}

TEST_F(restore_sshd_test, a_refused_password_asks_for_the_server_password_and_logs_in_again)
{
    put_backup("s_2022-01-01_00-00.quor-zefra", "plant", "2022-01-01 10:00");
    cfg::set_device_setting(L"console-password", L"not-the-password");
    test::trace_capture_t trace;

    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "typed" : "cancelled");
        dialog_t dialog(dialog_t::sftp_server_e);
        std::wstring prompt;
        std::wstring status;
        env_->on_modal([&](window_t& w) {
            user_t user{*env_};
            status = user.connect(w, L"127.0.0.1");
            if (!w.is_ended())
                w.button(L"Cancel").click();
        });
        env_->on_modal([&](window_t& w) {
            prompt = w.label_at(0).text();
            if (!confirm) {
                w.button(L"Cancel").click();
                return;
            }
            w.edit_at(0).type(from_utf8(server_->password()));
            w.button(L"Ok").click();
        });
        EXPECT_EQ(dialog.show_modal(), 0);
        EXPECT_EQ(prompt, L"Enter server password");
        if (confirm) {
            EXPECT_EQ(status, L"Select a file");
            EXPECT_EQ(dialog.names(), std::vector<std::wstring>{L"s_2022-01-01_00-00.quor-zefra"});
        } else {
            // Cancelled: the dialog ended with the question.
            EXPECT_EQ(status, L"Connecting to host...");
            EXPECT_TRUE(dialog.names().empty());
        }
    }
    EXPECT_EQ(env_->timeouts(), 0);
    for (const std::string& line : trace.lines()) {
        EXPECT_EQ(line.find(server_->password()), std::string::npos) << line;
        EXPECT_EQ(line.find("not-the-password"), std::string::npos) << line;
    }
}

TEST_F(restore_sshd_test, failures_leave_only_close)
{
    put_backup("up..x_2022-01-01_00-00.quor-zefra", "hostile", "2022-01-01 10:00");
    put_backup("back\\slash_2022-01-01_00-00.quor-zefra", "hostile", "2022-02-01 10:00");
    put_backup("site_2022-01-01_00-00.quor-zefra", "unreadable", "2022-03-01 10:00");
    fs::permissions(server_->backup_folder() + "/site_2022-01-01_00-00.quor-zefra", fs::perms::none);
    fs::create_directories(common_folder());
    std::ofstream(common_folder() + "/site.quor-zefra") << "earlier";

    const auto failed = [](window_t& w) {
        EXPECT_FALSE(w.button(L"Ok").visible());
        EXPECT_TRUE(w.button(L"Close").visible());
        EXPECT_FALSE(w.widgets_of(gui::headless::widget_kind_e::bitmap_e)[0]->visible());
        w.button(L"Close").click();
    };
    // Each backup in turn (newest first): unreadable, then the two hostile names.
    for (int pick = 0; pick < 3; ++pick) {
        SCOPED_TRACE(pick);
        dialog_t dialog(dialog_t::sftp_server_e);
        env_->on_modal([&](window_t& w) {
            user_t user{*env_};
            ASSERT_EQ(user.connect(w, L"127.0.0.1"), L"Select a file");
            user_t::choice(w).pick(pick);
            w.button(L"Ok").click();
            ASSERT_TRUE(user.wait([&] { return user_t::status(w) != L"Select a file"; }));
            // A refused name is that text alone; a refused read names its cause after it.
            if (pick == 0)
                EXPECT_EQ(user_t::status(w).rfind(L"File recover failed. (Unable to open file with SFTP: ", 0), 0u)
                    << to_utf8(user_t::status(w));
            else
                EXPECT_EQ(user_t::status(w), L"File recover failed.");
            failed(w);
        });
        EXPECT_EQ(dialog.show_modal(), 0);
    }
    // The earlier download stayed; nothing was written under a device's name.
    EXPECT_EQ(shell_test::read_bytes(common_folder() + "/site.quor-zefra"), "earlier");
    for (const auto& entry : fs::directory_iterator(common_folder()))
        EXPECT_EQ(entry.path().filename().string().find("up"), std::string::npos) << entry.path();

    // No server behind the port, an empty address, a changed host key.
    const auto connection_failed = [&](const std::wstring& host) {
        dialog_t dialog(dialog_t::scp_panel_e);
        env_->on_modal([&](window_t& w) {
            user_t user{*env_};
            EXPECT_EQ(user.connect(w, host), L"Connection failed.");
            failed(w);
        });
        EXPECT_EQ(dialog.show_modal(), 0);
    };
    connection_failed(L"");
    test::trust_host_key(*server_, server_->other_key_line());
    connection_failed(L"127.0.0.1");
    test::trust_host_key(*server_);
    cfg::set_device_setting(L"console-port", std::to_wstring(test::free_loopback_port()));
    connection_failed(L"127.0.0.1");
}

// A backup over the cap of received files is refused before any byte, naming the server, the
// file and the cap; the earlier download of that plant stays, and nothing else is left.
TEST_F(restore_sshd_test, a_backup_over_the_cap_is_refused_and_leaves_nothing)
{
    ssh2::limits_t limits = ssh2::session_t::default_limits();
    limits.received_file_bytes = 1000;
    test::installed_t capped(&ssh2::session_t::set_default_limits, limits);
    put_backup("site_2022-01-01_00-00.quor-zefra", std::string(1001, 'x'), "2022-01-01 10:00");
    fs::create_directories(common_folder());
    std::ofstream(common_folder() + "/site.quor-zefra") << "earlier";

    const std::string remote = server_->backup_folder() + "/site_2022-01-01_00-00.quor-zefra";
    for (const auto mode : {dialog_t::sftp_server_e, dialog_t::scp_panel_e}) {
        SCOPED_TRACE(mode);
        dialog_t dialog(mode);
        env_->on_modal([&](window_t& w) {
            user_t user{*env_};
            ASSERT_EQ(user.connect(w, L"127.0.0.1"), L"Select a file");
            w.button(L"Ok").click();
            ASSERT_TRUE(user.wait([&] { return user_t::status(w) != L"Select a file"; }));
            EXPECT_EQ(user_t::status(w),
                      L"File recover failed. (SSH to 127.0.0.1:" + std::to_wstring(server_->port()) + L": the file " +
                          from_utf8(remote) + L" is larger than 1000 bytes, the most this program receives; it "
                                              L"was not received)");
            w.button(L"Close").click();
        });
        EXPECT_EQ(dialog.show_modal(), 0);
    }
    EXPECT_EQ(shell_test::read_bytes(common_folder() + "/site.quor-zefra"), "earlier");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(common_folder()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& name) { return name.find("site") != std::string::npos; }),
              1)
        << ::testing::PrintToString(left);
}

TEST_F(restore_sshd_test, an_address_that_fails_the_check_stays_in_the_host_field)
{
    const std::vector<std::wstring> recent = cfg::get_config()->recent_ips;
    dialog_t dialog(dialog_t::sftp_server_e);
    env_->on_modal([&](window_t& w) {
        // The recent addresses, newest first.
        EXPECT_EQ(user_t::host_field(w).entry_texts(), recent);
        user_t::host_field(w).type(L"256.1.1.1");
        w.button(L"Ok").click();
        EXPECT_EQ(user_t::status(w), L"Enter host:");
        EXPECT_TRUE(user_t::host_field(w).visible());
        EXPECT_TRUE(w.button(L"Ok").visible());
        w.button(L"Cancel").click();
    });
    EXPECT_EQ(dialog.show_modal(), 0);
    const auto messages = env_->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"IP address elements must lie between 0 and 255");
    EXPECT_EQ(cfg::get_config()->recent_ips, recent);
}

TEST_F(restore_sshd_test, reload_opens_the_downloaded_plant_and_refuses_a_foreign_one)
{
    std::unique_ptr<doc::document_t> wan(doc::make_document_wan(false));
    put_plant("wan_2022-01-01_00-00.quor-zefra", *wan, "2022-01-01 10:00");
    std::unique_ptr<doc::document_t> tarn(doc::document_tarn_t::create(false));
    put_plant("tarn_2023-01-01_00-00.quor-zefra", *tarn, "2023-01-01 10:00");

    for (const int pick : {1, 0}) {
        env_->on_modal([&](window_t& w) {
            user_t user{*env_};
            ASSERT_EQ(user.connect(w, L"127.0.0.1"), L"Select a file");
            user_t::choice(w).pick(pick);
            w.button(L"Ok").click();
        });
        if (pick == 1) {
            std::unique_ptr<doc::document_t> read(doc::make_document_wan(true));
            ASSERT_TRUE(read);
            EXPECT_EQ(typeid(*read), typeid(doc::document_wan_t));
        } else {
            try {
                std::unique_ptr<doc::document_t> read(doc::make_document_wan(true));
                ADD_FAILURE() << "a Tarn plant was taken";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), doc::invalid_content_text());
            }
        }
    }
    // Cancelled: nothing.
    env_->on_modal([&](window_t& w) { w.button(L"Cancel").click(); });
    EXPECT_EQ(doc::make_document_plate_serverless(true), nullptr);
}

// ---- the gateway over HTTP ------------------------------------------------------------------------

class restore_http_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        layers_ = std::make_unique<ip_test::layers_t>();
        env_ = std::make_unique<gui::headless::environment_t>();
        env_->set_modal_timeout(30s);
        test::use_as_gateway_http(server_);
    }
    void TearDown() override
    {
        env_.reset();
        layers_.reset();
        user_folders_fixture::TearDown();
    }
    // Runs the dialog in mode 0 against the server; the status after the fetch, or empty when
    // the dialog ended.
    std::wstring fetch(dialog_t& dialog, const std::wstring& host = L"127.0.0.1")
    {
        std::wstring status;
        env_->on_modal([&](window_t& w) {
            user_t user{*env_};
            status = user.connect(w, host);
            if (!w.is_ended())
                w.button(L"Close").click();
            else
                status.clear();
        });
        dialog.show_modal();
        return status;
    }

    test::http_test_server_t server_;
    std::unique_ptr<ip_test::layers_t> layers_;
    std::unique_ptr<gui::headless::environment_t> env_;
};

TEST_F(restore_http_test, the_gateways_backup_becomes_the_document)
{
    std::unique_ptr<doc::document_t> lan(doc::make_document_ossel(false));
    server_.put_file("plant.bak", net::make_plant_backup_text(*lan));
    dialog_t dialog(dialog_t::http_gateway_e);
    EXPECT_EQ(fetch(dialog), L"");
    std::unique_ptr<doc::document_t> read = dialog.take_document();
    ASSERT_TRUE(read);
    EXPECT_EQ(typeid(*read), typeid(doc::document_ossel_t));
    ASSERT_FALSE(server_.requests().empty());
    EXPECT_EQ(server_.requests().back().rfind("GET /lumofile/plant.bak ", 0), 0u);
}

TEST_F(restore_http_test, damaged_foreign_and_missing_backups_are_refused)
{
    std::unique_ptr<doc::document_t> tarn(doc::document_tarn_t::create(false));
    const std::wstring corrupted = L"Download failed (Backup file corrupted.).";
    test::trace_capture_t trace;
    {
        server_.set_mode(http_mode_e::html_e);
        dialog_t dialog(dialog_t::http_gateway_e);
        EXPECT_EQ(fetch(dialog), corrupted);
        EXPECT_FALSE(dialog.take_document());
    }
    {
        server_.set_mode(http_mode_e::normal_e);
        server_.put_file("plant.bak", net::make_plant_backup_text(*tarn));
        dialog_t dialog(dialog_t::http_gateway_e);
        EXPECT_EQ(fetch(dialog), corrupted);
        EXPECT_FALSE(dialog.take_document());
    }
    {
        dialog_t dialog(dialog_t::http_gateway_e);
        EXPECT_EQ(fetch(dialog, L""), L"Download failed (Connection failed.).");
    }
    bool traced = false;
    for (const std::string& line : trace.lines())
        traced = traced || line == "Exception: cannot get OSSEL backup. Backup file corrupted.";
    EXPECT_TRUE(traced);
}

TEST_F(restore_http_test, closing_is_refused_while_a_step_runs_and_cancel_stops_it)
{
    server_.set_mode(http_mode_e::silence_e);
    dialog_t dialog(dialog_t::http_gateway_e);
    bool refused = false;
    std::wstring closing;
    env_->on_modal([&](window_t& w) {
        user_t user{*env_};
        user_t::host_field(w).type(L"127.0.0.1");
        w.button(L"Ok").click();
        ASSERT_TRUE(user.wait([&] { return !server_.requests().empty(); }));
        refused = !w.request_close();
        w.button(L"Cancel").click();
        closing = user_t::status(w);
        EXPECT_FALSE(w.button(L"Cancel").visible());
        // Cancel stops the running fetch (the gateway is still silent) and the dialog ends.
        EXPECT_TRUE(user.env.pump_until([&] { return w.is_ended(); }, 10s));
        server_.set_mode(http_mode_e::not_found_e);
    });
    EXPECT_EQ(dialog.show_modal(), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(closing, L"Closing connection...");
    // The command that ended the dialog counts until its worker has returned from it, which
    // may come a moment after the window ended: nothing else may be left.
    for (int i = 0; i < 400 && dialog.worker().count_pending() != 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(dialog.worker().count_pending(), 0u);
}

TEST_F(restore_http_test, the_window_closes_when_no_step_runs)
{
    dialog_t dialog(dialog_t::http_gateway_e);
    bool closed = false;
    env_->on_modal([&](window_t& w) { closed = w.request_close(); });
    EXPECT_EQ(dialog.show_modal(), 0);
    EXPECT_TRUE(closed);
}

// ---- without the service ---------------------------------------------------------------------------

TEST(restore_service, reload_without_the_service_says_it_is_not_available)
{
    ip_test::layers_t layers;
    EXPECT_TRUE(doc::ip_document_services().restore_plant);
    test::restore_t restore(doc::ip_document_services().restore_plant, nullptr);
    for (const auto factory : {doc::make_document_ossel, doc::make_document_ossel_kit, doc::make_document_wan,
                               doc::make_document_plate_serverless}) {
        try {
            std::unique_ptr<doc::document_t> made(factory(true));
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& e) {
            EXPECT_EQ(from_utf8(e.what()), gui::reload_unavailable_text());
        }
    }
}

} // namespace restore_dialog_test
