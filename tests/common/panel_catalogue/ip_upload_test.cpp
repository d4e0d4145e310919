// The upload that ends an IP panel's programming, against OpenSSH's sshd on 127.0.0.1: the
// archive and the version file over SCP, the local version file, the plant backup and its
// trace lines, the two warnings through the GUI-call queue, and the failures that end it.
#include "panel_catalogue/ip_upload.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/base/trace_capture.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/document.hpp"
#include "core/document_tarn.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "link/packet.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "panels/install.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/fake_helper.hpp"
#include "programming/plate_features.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace ip_upload_test {

using plant::vertex_handle_t;
using device_info_t = plant::plate_info_t::device_info_t;

// A helper on a real device whose GUI calls wait in a queue until the test runs them.
class upload_helper_t : public test::fake_helper_t {
public:
    using fake_helper_t::fake_helper_t;
    bool is_physical() const override { return true; }
    void post_to_gui(std::function<void()> call) override { gui_calls.push_back(std::move(call)); }
    void run_gui_calls()
    {
        auto calls = std::move(gui_calls);
        gui_calls.clear();
        for (auto& call : calls)
            call();
    }
    std::vector<std::function<void()>> gui_calls;
};

// What a readable feature list of a serverless master gives.
device_info_t upload_info()
{
    device_info_t info;
    info.read_failed = false;
    info.serverless = info.callmode = info.appremotecmds = info.videoconf = true;
    return info;
}

std::string random_archive_bytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

class ip_upload_test : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        plant::install_panels();
        test::use_as_service_account(*server_);
        trust_server();
        std::error_code ec;
        for (const char* name : {"progdata.bz2", "version.ini"})
            std::filesystem::remove(server_->home() + "/" + name, ec);
        for (const auto& entry : std::filesystem::directory_iterator(server_->backup_folder()))
            std::filesystem::remove(entry.path());

        document_.reset(doc::document_tarn_t::create(false));
        document_->file_ = L"/plants/villa.quor-zefra";
        auto node = boost::make_shared<plant::node_plate_kelvane_t>(L"Gate", &kelvane_type_, L"");
        node->ip_ = L"127.0.0.1";
        node->master_ = 1;
        panel_vertex_ = document_->plant_.add_vertex(node);
        helper_ = std::make_unique<upload_helper_t>(document_.get());
        archive_bytes_ = random_archive_bytes(5000);
        archive_ = std::make_unique<net::packet_t>(archive_bytes_.data(), static_cast<std::uint32_t>(archive_bytes_.size()));
    }

    void TearDown() override
    {
        if (server_) {
            server_->refuse_password(false);
            server_->set_home_writable(true);
        }
        user_folders_fixture::TearDown();
    }

    void trust_server()
    {
        test::trust_host_key(*server_);
    }

    plant::node_plate_ip_t& panel() { return dynamic_cast<plant::node_plate_ip_t&>(document_->plant_.data(panel_vertex_)); }
    plant::node_root_t& root()
    {
        return dynamic_cast<plant::node_root_t&>(document_->plant_.data(plant::find_root_node(document_->plant_)));
    }

    void upload(const device_info_t& info = upload_info())
    {
        plant::upload_ip_panel_files(*helper_, panel(), panel_vertex_, *archive_, info);
    }

    std::string on_device(const std::string& name) const { return server_->home() + "/" + name; }
    bool exists_on_device(const std::string& name) const { return std::filesystem::exists(on_device(name)); }
    std::vector<std::string> backups() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(server_->backup_folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string common_folder() const { return to_utf8(vfs::get_common_config_folder()); }

    test::test_type_t kelvane_type_{L"plate-kelvane", 1};
    std::unique_ptr<doc::document_t> document_;
    vertex_handle_t panel_vertex_ = nullptr;
    std::unique_ptr<upload_helper_t> helper_;
    std::string archive_bytes_;
    std::unique_ptr<net::packet_t> archive_;
};

// "<stem>_YYYY-MM-DD_HH-MM.quor-zefra"
bool is_backup_name(const std::string& name, const std::string& stem)
{
    return name.rfind(stem, 0) == 0 &&
           std::regex_match(name.substr(stem.size()), std::regex(R"(_\d{4}-\d\d-\d\d_\d\d-\d\d\.quor-zefra)"));
}

TEST_F(ip_upload_test, sends_the_archive_and_the_version_then_leaves_a_backup_with_its_trace_lines)
{
    test::restore_t level(opt::log_level.value, 1);
    shell_test::write_bytes(server_->backup_folder() + "/other_2024-05-10_12-30.quor-zefra", "other plant");
    std::vector<std::string> lines;
    {
        test::trace_capture_t trace;
        upload();
        lines = trace.lines();
    }

    EXPECT_EQ(shell_test::read_bytes(on_device("progdata.bz2")), archive_bytes_);
    EXPECT_EQ(shell_test::mode_of(on_device("progdata.bz2")), 0755u);
    EXPECT_EQ(shell_test::read_bytes(on_device("version.ini")), "7.1.0");
    const std::string local_version = common_folder() + "/lumozefra-version127.0.0.1.ini";
    EXPECT_EQ(shell_test::read_bytes(local_version), "7.1.0");
    EXPECT_EQ(shell_test::mode_of(local_version), 0600u);

    const auto names = backups();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "other_2024-05-10_12-30.quor-zefra") << "another plant's backup stays";
    EXPECT_TRUE(is_backup_name(names[1], "villa")) << names[1];
    // With tracing on, the upload copy stays, private to the user.
    EXPECT_EQ(shell_test::mode_of(common_folder() + "/127.0.0.1-villa.quor-zefra"), 0600u);
    EXPECT_EQ(shell_test::read_bytes(common_folder() + "/127.0.0.1-villa.quor-zefra"),
              shell_test::read_bytes(server_->backup_folder() + "/" + names[1]));

    const std::vector<std::string> expected{
        "Initializing sftp session",
        "Starting data delivery",
        "SCP write of progdata.bz2 done",
        "Data delivery done.",
        "SCP write of version.ini done",
        "Upload done, saving backup",
        "SCP write of " + server_->backup_folder() + "/" + names[1] + " done",
        "Processing " + names[1],
        "Processing " + names[0],
        "Backup handling done",
    };
    std::vector<std::string> seen;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(server_->password()), std::string::npos) << "the password in the trace: " << line;
        if (std::find(expected.begin(), expected.end(), line) != expected.end())
            seen.push_back(line);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(helper_->gui_calls.empty());
    EXPECT_TRUE(helper_->sent.empty()) << "the upload sends no programming packet";
}

TEST_F(ip_upload_test, the_backup_follows_make_backup_and_the_plant_name)
{
    struct backup_case_t {
        const char* name;
        const wchar_t* file;
        bool make_backup;
        int log_level;
        const char* stem; // null: no backup
    };
    const backup_case_t cases[] = {
        {"saved plant", L"/plants/villa.quor-zefra", true, 0, "villa"},
        {"unsaved plant", L"", true, 1, "unnamed"},
        {"a:b.txt", L"/plants/a:b.txt", true, 0, "a_b.txt"},
        {"make_backup_ clear", L"/plants/villa.quor-zefra", false, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(server_->backup_folder()))
            std::filesystem::remove(entry.path());
        document_->file_ = c.file;
        panel().make_backup_ = c.make_backup;
        test::restore_t level(opt::log_level.value, c.log_level);
        std::vector<std::string> lines;
        {
            test::trace_capture_t trace;
            upload();
            lines = trace.lines();
        }
        EXPECT_EQ(shell_test::read_bytes(on_device("version.ini")), "7.1.0");
        const auto names = backups();
        const bool traced_backup =
            std::count(lines.begin(), lines.end(), "Upload done, saving backup") +
                std::count(lines.begin(), lines.end(), "Backup handling done") ==
            2;
        if (!c.stem) {
            EXPECT_TRUE(names.empty());
            for (const auto& line : lines)
                EXPECT_EQ(line.find("backup"), std::string::npos) << line;
            continue;
        }
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(is_backup_name(names[0], c.stem)) << names[0];
        EXPECT_EQ(traced_backup, c.log_level > 0) << "the backup's trace lines only above log level 0";
    }
}

TEST_F(ip_upload_test, the_warnings_go_through_the_gui_queue_and_the_run_goes_on)
{
    const std::wstring parallel = L"Parallel calls mode not availables. IP:127.0.0.1";
    const std::wstring remote = L"App remote commands configuration mode not available. IP:127.0.0.1";
    struct warning_case_t {
        const char* name;
        bool callmode, transfer, serverless, master, appremotecmds, app_remote;
        std::vector<std::wstring> expected;
    };
    const warning_case_t cases[] = {
        {"no callmode, transfer on", false, true, true, true, true, false, {parallel}},
        {"callmode, transfer on", true, true, true, true, true, false, {}},
        {"no callmode, transfer off", false, false, true, true, true, false, {}},
        {"no appremotecmds, app remote on", true, false, true, true, false, true, {remote}},
        {"not the master", true, false, true, false, false, true, {}},
        {"not serverless", true, false, false, true, false, true, {}},
        {"app remote off", true, false, true, true, false, false, {}},
        {"both", false, true, true, true, false, true, {parallel, remote}},
    };
    panel().make_backup_ = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(on_device("version.ini"));
        device_info_t info = upload_info();
        info.callmode = c.callmode;
        info.serverless = c.serverless;
        info.appremotecmds = c.appremotecmds;
        panel().master_ = c.master ? 1 : 0;
        root().enable_transfert_call_mode_ = c.transfer;
        root().enable_app_remote_cmd_configurations_ = c.app_remote;

        test::message_recorder_t boxes;
        upload(info);
        EXPECT_TRUE(boxes.texts.empty()) << "no box shown from the worker";
        EXPECT_TRUE(exists_on_device("version.ini")) << "the run goes on";
        helper_->run_gui_calls();
        EXPECT_EQ(boxes.texts, c.expected);
        for (int style : boxes.styles)
            EXPECT_EQ(style, mb_ok_e);
    }
}

TEST_F(ip_upload_test, failures_end_the_upload_with_the_sessions_message)
{
    struct failure_case_t {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> undo;
        std::string message;
        bool archive_sent;
    };
    const std::string version_path = common_folder() + "/lumozefra-version127.0.0.1.ini";
    const failure_case_t cases[] = {
        {"refused password", [&] { server_->refuse_password(true); }, [&] { server_->refuse_password(false); },
         "password check failed", false},
        {"regenerated host key", [&] { ASSERT_TRUE(server_->regenerate_host_key()); }, [&] { trust_server(); },
         "has changed", false},
        {"unwritable home", [&] { server_->set_home_writable(false); }, [&] { server_->set_home_writable(true); },
         "Unable to send file with SCP", false},
        {"server stopped", [&] { server_->stop(); }, [&] { ASSERT_TRUE(server_->restart()); }, "failed to connect!",
         false},
        // The local version file cannot be written: the run ends naming it.
        {"local version file", [&] { std::filesystem::create_directories(version_path); },
         [&] { std::filesystem::remove_all(version_path); }, version_path, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        std::string message;
        try {
            upload();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            message = e.what();
        }
        c.undo();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(exists_on_device("progdata.bz2"), c.archive_sent);
        EXPECT_FALSE(exists_on_device("version.ini"));
        EXPECT_TRUE(backups().empty());
        std::error_code ec;
        std::filesystem::remove(on_device("progdata.bz2"), ec);
    }
}

TEST_F(ip_upload_test, an_unknown_host_key_is_asked_for_once_with_its_fingerprint)
{
    panel().make_backup_ = false;
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        std::filesystem::remove(ssh2::default_known_hosts_path());
        std::vector<std::string> asked;
        test::installed_t prompt(ssh2::set_host_key_prompt, ssh2::host_key_prompt_t([&](const ssh2::host_key_t& key) {
                                     asked.push_back(key.fingerprint);
                                     return accept;
                                 }));
        if (accept) {
            upload();
            upload(); // the key is known now
        } else {
            EXPECT_THROW(upload(), ssh2::error_t);
        }
        EXPECT_EQ(asked, std::vector<std::string>{server_->host_key_fingerprint()});
        EXPECT_EQ(exists_on_device("progdata.bz2"), accept);
        EXPECT_EQ(exists_on_device("version.ini"), accept);
    }
}

TEST_F(ip_upload_test, an_address_that_is_not_ipv4_ends_the_run_before_any_connection)
{
    for (const wchar_t* address : {L"../../x", L"1.2.3"}) {
        SCOPED_TRACE(to_utf8(address));
        panel().ip_ = address;
        std::string message;
        try {
            upload();
            ADD_FAILURE() << "no error";
        } catch (const doc::document_exception_t& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("Gate"), std::string::npos) << message;
        EXPECT_FALSE(exists_on_device("progdata.bz2"));
        EXPECT_FALSE(std::filesystem::exists(common_folder() + "/lumozefra-version" + to_utf8(address) + ".ini"));
    }
}

// The fixture's second device, which the call-server features come from.
TEST_F(ip_upload_test, the_call_server_address_serves_its_own_feature_list)
{
    server_->write_features({"serverless"});
    server_->write_call_server_features({"callmode", "sqlite3"});
    shell_test::write_bytes(ssh2::default_known_hosts_path(),
                            "[" + std::string(test::sshd_server_t::call_server_address) + "]:" +
                                std::to_string(server_->port()) + " " + server_->host_key_line() + "\n");
    auto session = ssh2::session_t::make_sftp();
    session->connect(test::sshd_server_t::call_server_address, server_->port(), server_->user(), server_->password(),
                     std::chrono::seconds(10));
    plant::plate_info_t::features_t features;
    plant::plate_info_t::read_features(features, session.get(), document_.get());
    EXPECT_TRUE(features.callmode_);
    EXPECT_TRUE(features.sqlite3_);
    EXPECT_FALSE(features.aux_);
    server_->remove_features();
}

} // namespace ip_upload_test
