// The call server and an IP monitor master inside a programming run driven by the program
// dialog (headless), against OpenSSH's sshd on 127.0.0.1: both are delivered and counted as
// programmed, their capability warnings are shown on the GUI thread while the run goes on,
// and a refused login ends a device's programming with the session's message, the device
// still marked for programming.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

} // namespace server_programming_run_test
