// The remote console on a real display against OpenSSH's sshd started on 127.0.0.1: a
// listed command chosen and run with the Run button, its output shown, every control inside
// the window. The screenshot is kept in the test output folder ("remote_console.png").
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <fstream>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "shell/settings.hpp"
#include "views/aspect_ip.hpp"
#include "views/remote_console.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

namespace {

class ip_node_t : public plant::node_named_t, public plant::aspect_ip_t {
public:
    explicit ip_node_t(std::string address) : node_named_t(L"panel", nullptr), address_(std::move(address)) {}
    std::string get_ip_address() const override { return address_; }

private:
    std::string address_;
};

template <class W>
W* child_of(wxWindow* window, const std::function<bool(W*)>& match = [](W*) { return true; })
{
    for (wxWindow* child : window->GetChildren())
        if (auto* w = dynamic_cast<W*>(child); w && match(w))
            return w;
    return nullptr;
}

TEST(remote_console, runs_a_listed_command_and_shows_its_output)
{
    std::string why_not;
    const std::unique_ptr<test::sshd_server_t> server = test::sshd_server_t::start(why_not);
    if (!server)
        GTEST_SKIP() << why_not;
    cfg::set_device_setting(gui::console_user_setting, from_utf8(server->user()));
    cfg::set_device_secret(gui::console_password_setting, from_utf8(server->password()));
    cfg::set_device_setting(gui::console_port_setting, std::to_wstring(server->port()));
    std::ofstream(ssh2::default_known_hosts_path())
        << "[127.0.0.1]:" << server->port() << " " << server->host_key_line() << "\n";

    auto document = std::make_shared<test::test_document_t>();
    const std::uint32_t id =
        document->plant_.get_vertex_id(document->plant_.add_vertex(boost::make_shared<ip_node_t>("127.0.0.1")));
    ASSERT_EQ(gui::open_remote_console(document, id), 1);
    auto console = std::dynamic_pointer_cast<gui::console_dialog_t>(document->get_views().back());
    ASSERT_TRUE(console);
    wxWeakRef<wxWindow> dialog = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(console->factory()).get_window();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsShown());
    ASSERT_TRUE(wxtest::run_until([&] { return dialog->GetLabel() == "Lumo/Zefra "; }, 15000))
        << dialog->GetLabel().ToStdString();

    auto* list = child_of<wxComboBox>(dialog);
    auto* run = child_of<wxButton>(dialog, [](wxButton* b) { return b->GetLabel() == "Run"; });
    auto* output = child_of<wxTextCtrl>(dialog);
    ASSERT_TRUE(list && run && output);
    auto* top = dynamic_cast<wxTopLevelWindow*>(dialog.get());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetDefaultItem(), run) << "Enter runs the chosen command";
    list->SetSelection(1);
    wxCommandEvent click(wxEVT_BUTTON, run->GetId());
    click.SetEventObject(run);
    run->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(wxtest::run_until([&] { return output->GetValue().Contains("load average"); }, 15000))
        << output->GetValue().ToStdString();
    EXPECT_TRUE(output->GetValue().StartsWith(server->user() + "@127.0.0.1> uptime\n"));

    const wxSize client = dialog->GetClientSize();
    for (wxWindow* control : dialog->GetChildren()) {
        const wxRect r = control->GetRect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.GetRight() < client.x && r.GetBottom() < client.y)
            << control->GetClassInfo()->GetClassName() << " at " << r.x << "," << r.y << " " << r.width << "x"
            << r.height << " in " << client.x << "x" << client.y;
    }
    EXPECT_GE(run->GetSize().x, run->GetBestSize().x);
    wxtest::run_for(300);
    std::printf("screenshot: %s\n", wxtest::save_screenshot(dialog, "remote_console").c_str());

    // Closed by the user: the window goes; the document still owns the console (no main
    // window runs the removal here).
    std::weak_ptr<gui::console_dialog_t> weak = console;
    console.reset();
    dialog->Close();
    EXPECT_TRUE(wxtest::run_until([&] { return !dialog; }, 5000));
    EXPECT_FALSE(weak.expired());

    // The document goes while a console window is open: the window goes with it, so that no
    // control of it can call into the destroyed console.
    ASSERT_EQ(gui::open_remote_console(document, id), 1);
    weak = std::dynamic_pointer_cast<gui::console_dialog_t>(document->get_views().back());
    wxWeakRef<wxWindow> second = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(weak.lock()->factory()).get_window();
    ASSERT_TRUE(wxtest::run_until([&] { return second->GetLabel() == "Lumo/Zefra "; }, 15000));
    document.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(wxtest::run_until([&] { return !second; }, 5000));
}

} // namespace
