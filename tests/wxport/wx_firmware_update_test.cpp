// The firmware update dialog on a real display, sending an image to the emulator's firmware
// target on a pseudo-terminal (the update without a device, as "Device recovery" runs it):
// screenshots "firmware_update_ready", "firmware_update_transferring" and
// "firmware_update_finished" in the test output folder.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "emulator_core.hpp"
#include "firmware/firmware_update.hpp"
#include "firmware_target.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"
#include "wx_test_support.hpp"

namespace {

struct fw_document_t : doc::document_t {
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Firmware"; }
};

wxButton* button_labelled(wxWindow* window, const wxString& label)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == label && b->IsShown())
            return b;
    return nullptr;
}

void press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

TEST(firmware_update_wx, sends_an_image_to_the_device_on_the_serial_port)
{
    emu::emulator_t emulator;
    emu::firmware_target_t device;
    emulator.add_responder(
        [&device](const net::packet_t& p, std::vector<net::packet_t>& r) { return device.answer(p, r); });
    const std::wstring port = cfg::get_config()->port;
    cfg::get_config()->port = from_utf8(emulator.open_pty());

    std::string image(640, '\x42');
    std::istringstream stream(image);
    fw_document_t document;
    std::vector<std::string> shots;
    wxString status;
    wxTimer watchdog;
    bool watchdog_fired = false;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        watchdog_fired = true;
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<wxDialog*>(top))
                top->Close();
    });
    watchdog.StartOnce(45000);
    auto blocks = [&] {
        std::size_t n = 0;
        for (const auto& c : device.state().commands)
            n += c[0] == 0x14 ? 1 : 0;
        return n;
    };
    wxTheApp->CallAfter([&] {
        wxWindow* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (dynamic_cast<wxDialog*>(top) && top->IsShownOnScreen())
                    window = top;
            return window != nullptr;
        }));
        wxtest::run_for(200);
        shots.push_back(wxtest::save_screenshot(window, "firmware_update_ready"));
        wxButton* start = button_labelled(window, "Start");
        ASSERT_NE(start, nullptr);
        press(start);
        // Hold the device after a few blocks to show the transfer.
        ASSERT_TRUE(wxtest::run_until([&] { return blocks() >= 3; }, 10000));
        device.change([](emu::firmware_target_t::settings_t& s) { s.silent_blocks = 1000; });
        wxtest::run_for(500);
        shots.push_back(wxtest::save_screenshot(window, "firmware_update_transferring"));
        // The tick sends the held block again after five seconds; the device answers now.
        device.change([](emu::firmware_target_t::settings_t& s) { s.silent_blocks = 0; });
        wxButton* close = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (close = button_labelled(window, "Close")) != nullptr; }, 25000));
        wxtest::run_for(200);
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel().Contains("Update"))
                status = text->GetLabel();
        shots.push_back(wxtest::save_screenshot(window, "firmware_update_finished"));
        press(close);
    });
    net::dialog_firmware_update_t dialog(document, gui::dialog_parent(), nullptr, nullptr, stream, L"/tmp/WRK08.bin");
    dialog.show_modal();
    watchdog.Stop();
    for (const auto& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(watchdog_fired);
    EXPECT_EQ(status, "Update completed!");
    EXPECT_EQ(shots.size(), 3u);
    const auto received = device.state();
    EXPECT_TRUE(received.image_good);
    EXPECT_EQ(std::string(received.image.begin(), received.image.end()), image);
    cfg::get_config()->port = port;
}

} // namespace
