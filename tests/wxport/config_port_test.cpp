// The serial port of the configuration dialog on the display: the ports of a device tree
// as the device link lists them, a pty path typed as a user types it, and that port
// offered again the next time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pty.h>
#include <unistd.h>

#include <wx/combobox.h>
#include <wx/uiaction.h>

#include "base/text.hpp"
#include "link/serial_port.hpp"
#include "shell/config.hpp"
#include "shell/dialog_config.hpp"
#include "wxport/factories.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

namespace fs = std::filesystem;

class wx_config_port : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::path(wxtest::output_folder()) / "config_port";
        fs::remove_all(root_);
        fs::create_directories(root_ / "dev/serial/by-id");
        std::ofstream(root_ / "dev/ttyUSB0") << "";
        fs::create_symlink("../../ttyUSB0", root_ / "dev/serial/by-id/usb-Quor_Bus_adapter_A5-if00-port0");
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        pty_ = from_utf8(::ttyname(slave_));
        previous_lister_ = gui::set_serial_port_lister([root = root_] {
            std::vector<net::serial_port_entry_t> found;
            net::serial_port_t::list_ports(found, root);
            std::vector<gui::serial_port_entry_t> ports;
            for (const auto& port : found)
                ports.push_back({port.port_name, port.friendly_name});
            return ports;
        });
        previous_probe_ = gui::set_serial_port_probe([](const std::wstring& port) {
            return net::serial_port_t::port_exists(port, "/");
        });
        previous_port_ = cfg::get_config()->port;
        cfg::get_config()->port = L"/dev/ttyUSB7";
    }
    void TearDown() override
    {
        gui::set_serial_port_lister(previous_lister_);
        gui::set_serial_port_probe(previous_probe_);
        cfg::get_config()->port = previous_port_;
        ::close(master_);
        ::close(slave_);
        fs::remove_all(root_);
    }

    // Shows the dialog; once it is on screen, `user` plays with its port field.
    int run(gui::dialog_config_t& dialog, const std::function<void(wxDialog*, wxComboBox*)>& user)
    {
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
        watchdog.StartOnce(15000);
        wxTheApp->CallAfter([&] {
            auto* window = dynamic_cast<wxDialog*>(
                dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window());
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen() && window->IsModal(); }));
            wxtest::run_for(100);
            wxComboBox* port = nullptr;
            for (wxWindow* child : window->GetChildren())
                if (auto* combo = dynamic_cast<wxComboBox*>(child); combo && !port &&
                    combo->FindString("usb-Quor_Bus_adapter_A5-if00-port0 (ttyUSB0)") != wxNOT_FOUND)
                    port = combo;
            ASSERT_NE(port, nullptr) << "no port field lists the by-id name";
            user(window, port);
        });
        return dialog.show_modal();
    }

    fs::path root_;
    int master_ = -1;
    int slave_ = -1;
    std::wstring pty_;
    gui::serial_port_lister_t previous_lister_;
    gui::serial_port_probe_t previous_probe_;
    std::wstring previous_port_;
};

TEST_F(wx_config_port, a_typed_pty_is_stored_and_offered_again)
{
    {
        gui::dialog_config_t dialog;
        const int result = run(dialog, [&](wxDialog* window, wxComboBox* port) {
            EXPECT_EQ(port->GetString(0), "/dev/ttyUSB7 (not connected)");
            EXPECT_EQ(port->GetValue(), "/dev/ttyUSB7 (not connected)");
            // The user clears the field and types the pty's path, then presses Enter.
            wxUIActionSimulator user;
            user.MouseMove(port->GetScreenRect().GetPosition() + wxPoint(10, 10));
            window->Raise();
            port->SetFocus();
            port->SelectAll();
            wxtest::run_for(100);
            user.Text(to_utf8(pty_).c_str());
            wxtest::run_until([&] { return port->GetValue() == wxString(pty_); }, 3000);
            EXPECT_EQ(port->GetValue(), wxString(pty_));
            user.Char(WXK_RETURN);
            if (!wxtest::run_until([&] { return !window->IsModal(); }, 3000))
                window->EndModal(99);
        });
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(cfg::get_config()->port, pty_);

    gui::dialog_config_t again;
    EXPECT_EQ(run(again, [&](wxDialog* window, wxComboBox* port) {
                  // Present now: shown by its path, without the mark, and selected.
                  EXPECT_EQ(port->GetString(0), wxString(pty_));
                  EXPECT_EQ(port->GetValue(), wxString(pty_));
                  EXPECT_NE(port->FindString("Serial port (ttyUSB0)"), wxNOT_FOUND);
                  window->EndModal(0);
              }),
              0);
}

} // namespace
