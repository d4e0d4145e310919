// The upload of an IP panel inside a programming run driven by the program dialog (headless):
// the warnings are shown on the GUI thread while the run goes on, and a failed upload ends the
// panel's programming with the session's message, the panel still marked for programming.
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
#include "gui/headless_factory.hpp"
#include "link/packet.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "panel_catalogue/ip_upload.hpp"
#include "panels/install.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace ip_upload_run_test {

using gui::headless::widget_kind_e;
using gui::headless::window_t;
using net::details::gateway_job_t;
using net::details::programming_default_t;
using net::details::programming_options_t;
using plant::vertex_handle_t;

// A Kelvane panel whose programming is the upload alone (the rest of the run is another
// part's), with the features of a serverless master that lacks call mode and app remote
// commands.
class upload_only_kelvane_t : public plant::node_plate_kelvane_t {
public:
    upload_only_kelvane_t(doc::device_type_info_t* type, const std::string& archive_bytes)
        : node_plate_kelvane_t(L"Gate", type, L"00C0FFEE"), archive_bytes_(&archive_bytes)
    {
    }
    plant::vertex_data_t* clone() const override { return new upload_only_kelvane_t(*this); }
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override
    {
        plant::plate_info_t::device_info_t info;
        info.read_failed = false;
        info.serverless = true;
        info.callmode = false;
        info.appremotecmds = false;
        const net::packet_t archive(archive_bytes_->data(), static_cast<std::uint32_t>(archive_bytes_->size()));
        plant::upload_ip_panel_files(helper, *this, vertex, archive, info);
        return true;
    }

private:
    const std::string* archive_bytes_;
};

class ip_upload_run_test : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        plant::install_panels();
        test::use_as_service_account(*server_);
        test::trust_host_key(*server_);
        std::error_code ec;
        for (const char* name : {"progdata.bz2", "version.ini"})
            std::filesystem::remove(server_->home() + "/" + name, ec);

        gateway_ = fx_.add(L"Gateway", run_test::act_e::ok_e, false);
        auto node = boost::make_shared<upload_only_kelvane_t>(&kelvane_type_, archive_bytes_);
        node->ip_ = L"127.0.0.1";
        node->master_ = 1;
        node->make_backup_ = false;
        node->edited_ = true;
        panel_ = fx_.document.plant_.add_vertex(node);
    }

    void TearDown() override
    {
        if (server_) {
            server_->refuse_password(false);
            server_->set_home_writable(true);
        }
        user_folders_fixture::TearDown();
    }

    // Runs the program dialog over the panel; the status line at its end.
    std::wstring run_programming()
    {
        net::program_dialog_t dialog(fx_.document, nullptr, &mode_, {gateway_job_t{gateway_, {panel_}, gateway_}});
        std::wstring status;
        env_.on_modal([&](window_t& w) {
            ASSERT_TRUE(pump_until([&] { return dialog.device_results().size() == 1; }));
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
    bool edited() { return fx_.edited(panel_); }

    gui::headless::environment_t env_;
    run_test::plant_t<> fx_;
    test::test_type_t kelvane_type_{L"plate-kelvane", 1};
    programming_default_t mode_{programming_options_t{}};
    vertex_handle_t gateway_ = nullptr;
    vertex_handle_t panel_ = nullptr;
    std::string archive_bytes_ = std::string(3000, '\x5a');
};

TEST_F(ip_upload_run_test, the_warnings_are_shown_on_the_gui_thread_and_the_panel_is_programmed)
{
    auto root = boost::make_shared<plant::node_root_t>(L"Plant", nullptr, L"");
    root->enable_transfert_call_mode_ = true;
    root->enable_app_remote_cmd_configurations_ = true;
    const vertex_handle_t root_vertex = fx_.document.plant_.add_vertex(root);
    plant::add_own_pad(fx_.document.plant_, root_vertex, boost::make_shared<plant::pad_t>(plant::ipplant_e, 1));
    ASSERT_EQ(plant::find_root_node(fx_.document.plant_), root_vertex);

    const std::thread::id gui_thread = std::this_thread::get_id();
    std::vector<bool> on_gui_thread;
    test::installed_t boxes(gui::set_message_box_hook, gui::message_box_hook_t([&](int, const std::wstring&, const std::wstring&) {
                                on_gui_thread.push_back(std::this_thread::get_id() == gui_thread);
                                return int(mb_result_ok_e);
                            }));

    const std::wstring status = run_programming();
    EXPECT_EQ(status, L"Programming done successfully.");
    EXPECT_FALSE(edited());
    EXPECT_TRUE(on_device("progdata.bz2"));
    EXPECT_TRUE(on_device("version.ini"));
    EXPECT_EQ(on_gui_thread, (std::vector<bool>{true, true}));
}

TEST_F(ip_upload_run_test, a_failed_upload_ends_the_panels_programming_and_leaves_it_marked)
{
    struct failure_case_t {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> undo;
        const wchar_t* message;
    };
    const failure_case_t cases[] = {
        {"refused password", [&] { server_->refuse_password(true); }, [&] { server_->refuse_password(false); },
         L"password check failed"},
        {"unwritable home", [&] { server_->set_home_writable(false); }, [&] { server_->set_home_writable(true); },
         L"Unable to send file with SCP"},
        {"server stopped", [&] { server_->stop(); }, [&] { ASSERT_TRUE(server_->restart()); }, L"failed to connect!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::wstring status = run_programming();
        c.undo();
        EXPECT_NE(status.find(L"Gate"), std::wstring::npos) << to_utf8(status);
        EXPECT_NE(status.find(c.message), std::wstring::npos) << to_utf8(status);
        EXPECT_TRUE(edited()) << "still marked for programming";
        EXPECT_FALSE(on_device("version.ini"));
    }
}

} // namespace ip_upload_run_test
