// The call server and an IP monitor master inside a programming run driven by the program
// dialog (headless), against OpenSSH's sshd on 127.0.0.1: both are delivered and counted as
// programmed, their capability warnings are shown on the GUI thread while the run goes on,
// and a refused login ends a device's programming with the session's message, the device
// still marked for programming. The run's Cancel ends a copy to the device that is under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/programming/run_fixture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/headless_factory.hpp"
#include "ip/ip_nodes.hpp"
#include "ip_fixture.hpp"
#include "link/trace_log.hpp"
#include "link/trace_text.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "server_database_stand_in.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace server_programming_run_test {

using gui::headless::widget_kind_e;
using gui::headless::window_t;
using net::details::gateway_job_t;
using net::details::programming_default_t;
using net::details::programming_options_t;
using plant::vertex_handle_t;

class server_run : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        layers_ = std::make_unique<ip_test::layers_t>();
        database_ = std::make_unique<ip_test::server_database_stand_in_t>();
        test::use_as_service_account(*server_);
        test::trust_host_key(*server_);
        std::error_code ec;
        for (const char* name : {"plant.sql", "version.ini", "progdata.bz2"})
            std::filesystem::remove(server_->home() + "/" + name, ec);
        // Up to date for the masters, without call mode and app remote commands.
        server_->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "sqlite3", "videoconf"});

        auto root = boost::make_shared<plant::node_root_t>(L"Plant", nullptr, L"");
        root->enable_transfert_call_mode_ = true;
        root->enable_app_remote_cmd_configurations_ = true;
        const vertex_handle_t root_vertex = fx_.document.plant_.add_vertex(root);
        plant::add_own_pad(fx_.document.plant_, root_vertex, boost::make_shared<plant::pad_t>(plant::ipplant_e, 8));

        gateway_ = fx_.add(L"Gateway", run_test::act_e::ok_e, false);
        auto server = boost::make_shared<plant::node_server_t>(L"Server", &doc::registered_device_type(L"server_sip"),
                                                               L"127.0.0.1");
        server->make_backup_ = false;
        server->edited_ = true;
        server_vertex_ = fx_.document.plant_.add_vertex(server);
        auto master = boost::make_shared<plant::node_kestro_7_master_t>(
            L"Hall", &doc::registered_device_type(L"kestro_7_ip_master"));
        master->ip_ = L"127.0.0.1";
        master->identifier_ = L"0A0001";
        master->edited_ = true;
        master_vertex_ = fx_.document.plant_.add_vertex(master);
    }

    void TearDown() override
    {
        if (server_) {
            server_->refuse_password(false);
            server_->remove_features();
        }
        database_.reset();
        layers_.reset();
        user_folders_fixture::TearDown();
    }

    // Runs the program dialog over the server and the master; the status line at its end.
    // `results`: the devices the run reports on (a device whose can_program fails is listed
    // with its message only).
    std::wstring run_programming(std::size_t results = 2)
    {
        net::program_dialog_t dialog(fx_.document, nullptr, &mode_,
                                     {gateway_job_t{gateway_, {server_vertex_, master_vertex_}, gateway_}});
        std::wstring status;
        env_.on_modal([&](window_t& w) {
            ASSERT_TRUE(pump_until([&] { return dialog.device_results().size() == results; }));
            ASSERT_TRUE(pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty() || w.is_ended() || w.button_at(0).text() == L"OK"; }));
            if (!w.widgets_of(widget_kind_e::timer_e).empty()) // a run whose gateways all welcomed ends without it
                dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
            ASSERT_TRUE(pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; }));
            status = w.label_at(0).text();
            if (!w.is_ended())
                w.button(L"OK").click();
        });
        dialog.show_modal();
        return status;
    }

    bool pump_until(const std::function<bool()>& done) { return env_.pump_until(done, std::chrono::seconds(30)); }
    bool on_device(const char* name) const { return std::filesystem::exists(server_->home() + "/" + name); }

    gui::headless::environment_t env_;
    std::unique_ptr<ip_test::layers_t> layers_;
    std::unique_ptr<ip_test::server_database_stand_in_t> database_;
    run_test::plant_t<> fx_;
    programming_default_t mode_{programming_options_t{}};
    vertex_handle_t gateway_ = nullptr;
    vertex_handle_t server_vertex_ = nullptr;
    vertex_handle_t master_vertex_ = nullptr;
    // The standard pool is another test's: here the run ends after the uploads.
    test::restore_t<bool> std_prog_{opt::std_prog.value, true};
    test::restore_t<bool> sftp_send_{opt::sftp_send.value, false};
};

TEST_F(server_run, both_are_delivered_and_programmed_with_their_warnings_on_the_gui_thread)
{
    const std::thread::id gui_thread = std::this_thread::get_id();
    std::vector<std::wstring> shown;
    std::vector<bool> on_gui_thread;
    test::installed_t boxes(gui::set_message_box_hook,
                            gui::message_box_hook_t([&](int, const std::wstring& text, const std::wstring&) {
                                shown.push_back(text);
                                on_gui_thread.push_back(std::this_thread::get_id() == gui_thread);
                                return int(mb_result_ok_e);
                            }));

    EXPECT_EQ(run_programming(), L"Programming done successfully.");
    EXPECT_FALSE(fx_.edited(server_vertex_));
    EXPECT_FALSE(fx_.edited(master_vertex_));
    EXPECT_TRUE(on_device("plant.sql"));
    EXPECT_TRUE(on_device("version.ini"));
    EXPECT_TRUE(on_device("progdata.bz2"));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Parallel calls mode not availables. IP:127.0.0.1",
                                                L"App remote commands configuration mode not available. IP:127.0.0.1",
                                                L"App remote commands configuration mode not available. IP:127.0.0.1"}));
    EXPECT_EQ(on_gui_thread, (std::vector<bool>{true, true, true}));
}

TEST_F(server_run, a_refused_password_fails_each_device_with_the_sessions_message)
{
    server_->refuse_password(true);
    test::installed_t boxes(gui::set_message_box_hook,
                            gui::message_box_hook_t([](int, const std::wstring&, const std::wstring&) {
                                return int(mb_result_ok_e);
                            }));
    const std::wstring status = run_programming(1);
    server_->refuse_password(false);
    EXPECT_NE(status, L"Programming done successfully.");
    EXPECT_NE(status.find(L"password check failed"), std::wstring::npos) << to_utf8(status);
    EXPECT_TRUE(fx_.edited(server_vertex_)) << "still marked for programming";
    EXPECT_TRUE(fx_.edited(master_vertex_));
    EXPECT_FALSE(on_device("plant.sql"));
    EXPECT_FALSE(on_device("progdata.bz2"));

    // The run's trace log, as it is saved, holds the failures but no password.
    const std::string trace = net::format_trace_text(net::trace_log().snapshot());
    EXPECT_NE(trace.find("password check failed"), std::string::npos);
    EXPECT_EQ(trace.find(server_->password()), std::string::npos);
}

// ---- Cancel during a copy to the device ---------------------------------------------------------

// The device's side of a copy made to stall. Part-way: once the device's file holds `part`
// bytes, the server process writing it is stopped (SIGSTOP), so the copy waits with the file
// half written; going, it lets that process go on (SIGCONT). At the open (`part` 0): a named
// pipe without a reader stands in place of the file, so the copy waits in the file's open;
// going, it opens and closes the pipe once, which lets that open end.
class stalled_file_t {
public:
    stalled_file_t(std::string path, std::size_t part) : path_(std::move(path)), part_(part)
    {
        std::filesystem::remove(path_);
        if (part_ == 0) {
            if (::mkfifo(path_.c_str(), 0666) != 0 || ::chmod(path_.c_str(), 0666) != 0)
                throw std::runtime_error("cannot make the pipe " + path_);
        } else {
            watcher_ = std::thread([this] { stop_writer(); });
        }
    }
    ~stalled_file_t()
    {
        done_ = true;
        if (watcher_.joinable())
            watcher_.join();
        if (stopped_ > 0)
            ::kill(stopped_, SIGCONT);
        if (part_ == 0)
            if (const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
        std::filesystem::remove(path_);
    }
    stalled_file_t(const stalled_file_t&) = delete;
    stalled_file_t& operator=(const stalled_file_t&) = delete;

    // Part-way: the writer is stopped, the file holds at least `part` bytes.
    bool stalled() const { return stopped_ > 0; }
    std::uintmax_t size() const
    {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(path_, ec);
        return ec ? 0 : bytes;
    }

private:
    // The process that holds the file open.
    pid_t writer() const
    {
        std::error_code ec;
        for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
            std::error_code fd_ec;
            for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fd_ec)) {
                std::error_code link_ec;
                if (std::filesystem::read_symlink(fd.path(), link_ec) == path_)
                    return static_cast<pid_t>(std::stol(process.path().filename().string()));
            }
        }
        return 0;
    }
    void stop_writer()
    {
        while (!done_) {
            if (size() >= part_) {
                if (const pid_t pid = writer(); pid > 0 && ::kill(pid, SIGSTOP) == 0) {
                    stopped_ = pid;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    std::string path_;
    std::size_t part_;
    std::atomic<bool> done_{false};
    std::atomic<pid_t> stopped_{0};
    std::thread watcher_;
};

struct cancel_case_t {
    const char* name;
    bool server;      // the call server (SFTP), else the IP monitor master (SCP)
    const char* file; // the stalled file in the home
    std::size_t part; // bytes the device's file holds when the copy stalls (0: stalls at its open)
};

void PrintTo(const cancel_case_t& c, std::ostream* os)
{
    *os << c.name;
}

class server_run_cancel : public server_run, public ::testing::WithParamInterface<cancel_case_t> {};

// The user presses Cancel while a device's file is being copied: the copy ends within a
// second, not at the transfer's bound of ten minutes; the device is named as cancelled with
// the copy's step, neither as programmed nor as silent, and stays marked for programming; the
// files after it are not sent.
TEST_P(server_run_cancel, cancel_ends_a_copy_under_way_and_the_device_is_cancelled)
{
    const auto& c = GetParam();
    test::installed_t boxes(gui::set_message_box_hook,
                            gui::message_box_hook_t([](int, const std::wstring&, const std::wstring&) {
                                return int(mb_result_ok_e);
                            }));
    // The call server's database far larger than the part after which the copy stalls (the
    // master's archive, which holds one too, keeps the small one).
    const std::size_t database_bytes = c.server ? std::size_t(32) << 20 : 0;
    test::restore_t large(plant::catalogue_services().write_server_database,
                          [database_bytes](const plant::plant_t&, std::ostream& out,
                                           const plant::plate_info_t::features_t&, plant::vertex_handle_t, bool) {
                              const std::string line = "DELETE FROM extension;\n";
                              for (std::size_t i = 0; i <= database_bytes / line.size(); ++i)
                                  out << line;
                          });
    stalled_file_t stalled(server_->home() + "/" + c.file, c.part);
    const vertex_handle_t device = c.server ? server_vertex_ : master_vertex_;
    // The processes are looked at five times a second, not at every turn of the GUI loop.
    auto looked = std::chrono::steady_clock::now();
    const auto under_way = [&] {
        if (c.part != 0)
            return stalled.stalled();
        if (std::chrono::steady_clock::now() - looked < std::chrono::milliseconds(200))
            return false;
        looked = std::chrono::steady_clock::now();
        return server_->copy_runs(c.file);
    };

    net::program_dialog_t dialog(fx_.document, nullptr, &mode_, {gateway_job_t{gateway_, {device}, gateway_}});
    std::wstring status;
    std::chrono::steady_clock::duration after_cancel{};
    env_.on_modal([&](window_t& w) {
        ASSERT_TRUE(pump_until(under_way)) << w.describe();
        const auto pressed = std::chrono::steady_clock::now();
        w.button(L"Cancel").click();
        ASSERT_TRUE(pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; }));
        after_cancel = std::chrono::steady_clock::now() - pressed;
        status = w.label_at(0).text();
        if (!w.is_ended())
            w.button(L"OK").click();
    });
    dialog.show_modal();

    EXPECT_LT(after_cancel, std::chrono::seconds(10));
    const std::string remote = c.server ? server_->home() + "/" + c.file : std::string(c.file);
    const std::wstring cancelled = L"Operation canceled (SSH to 127.0.0.1:" + std::to_wstring(server_->port()) +
                                   L": sending " + from_utf8(remote) + L" was cancelled)";
    EXPECT_NE(status.find(cancelled), std::wstring::npos) << to_utf8(status);
    EXPECT_EQ(status.find(L"No reply"), std::wstring::npos) << to_utf8(status);
    EXPECT_EQ(status.find(L"done successfully"), std::wstring::npos) << to_utf8(status);
    for (const auto& result : dialog.device_results())
        EXPECT_EQ(result.ok, 0);
    EXPECT_TRUE(fx_.edited(device)) << "still marked for programming";
    EXPECT_FALSE(on_device("version.ini"));
    if (c.part != 0) {
        const auto left = stalled.size();
        EXPECT_GE(left, c.part);
        EXPECT_LT(left, std::uintmax_t(32) << 20) << "stalled part-way";
    }
}

INSTANTIATE_TEST_SUITE_P(
    copies, server_run_cancel,
    ::testing::Values(cancel_case_t{"call_server_sftp_part_way", true, "plant.sql", std::size_t(256) << 10},
                      cancel_case_t{"monitor_master_scp_at_the_open", false, "progdata.bz2", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace server_programming_run_test
