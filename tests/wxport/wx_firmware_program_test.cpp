// The firmware update in the program on a real display, as an installer runs it, against the
// device emulator's firmware target on a pseudo-terminal: "Firmware update" in the context
// menu of the display module ("plate-mod-dy") of a modular Zefra plant opened in the main
// window, and "Device recovery" in the discovery window's device menu. Screenshots (printed
// paths) in the test output folder: "program_firmware_ready", "program_firmware_transferring",
// "program_firmware_finished", "program_discovery_window" and "program_device_recovery_finished".
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "answering_file_dialogs.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "discovery/discovery_dialog.hpp"
#include "emulator_core.hpp"
#include "common/firmware/firmware_plant_support.hpp"
#include "firmware_commands.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "main_window_fixture.hpp"
#include "wx_emulated_port.hpp"
#include "wx_test_support.hpp"

namespace {

wxButton* fw_button(wxWindow* window, const wxString& label)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == label && b->IsShown())
            return b;
    return nullptr;
}

void fw_press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

// The newest shown dialog other than `besides`.
wxWindow* fw_shown_dialog(wxWindow* besides = nullptr)
{
    wxWindow* found = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (top != besides && dynamic_cast<wxDialog*>(top) && top->IsShownOnScreen())
            found = top;
    return found;
}

wxString fw_status(wxWindow* window)
{
    wxString status;
    for (wxWindow* child : window->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel().Contains("\n") == false
            && (text->GetLabel().Contains("Update") || text->GetLabel().Contains("!")))
            status = text->GetLabel();
    return status;
}

class firmware_program_test : public wxtest::emulated_port_test<emu::firmware_commands_t> {
protected:
    firmware_program_test() : emulated_port_test("program_firmware") {}

    std::wstring image_file(const std::wstring& name, std::size_t size)
    {
        const std::string path = folder_ + "/" + to_utf8(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, '\x6B');
        return from_utf8(path);
    }
    // Plays the firmware dialog once it shows: screenshots, Start, the end, Close. `hold`
    // holds the device after three blocks for the "transferring" screenshot.
    void play_firmware_dialog(wxWindow* besides, const std::string& shot_prefix, bool hold, wxString& status)
    {
        wxWindow* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (window = fw_shown_dialog(besides)) != nullptr; }, 10000));
        wxtest::run_for(300);
        if (hold)
            shots_.push_back(wxtest::save_screenshot(window, shot_prefix + "_ready"));
        wxButton* start = fw_button(window, "Start");
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->IsEnabled());
        fw_press(start);
        if (hold) {
            // Holds the device after a few blocks to show the transfer.
            ASSERT_TRUE(wxtest::run_until([&] { return blocks() >= 3; }, 15000));
            devices_->command("firmware-fault silent-blocks 1000");
            wxtest::run_for(500);
            shots_.push_back(wxtest::save_screenshot(window, shot_prefix + "_transferring"));
            devices_->command("firmware-fault none"); // the tick sends the held block again
        }
        wxButton* close = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (close = fw_button(window, "Close")) != nullptr; }, 30000));
        wxtest::run_for(300);
        status = fw_status(window);
        shots_.push_back(wxtest::save_screenshot(window, shot_prefix + "_finished"));
        fw_press(close);
    }
    std::size_t blocks() const
    {
        const std::string stats = devices_->command("firmware-stats").value_or("");
        const auto at = stats.find(" blocks ");
        return at == std::string::npos ? 0 : std::stoul(stats.substr(at + 8));
    }
};

TEST_F(firmware_program_test, display_module_of_a_modular_zefra_panel_takes_its_firmware)
{
    auto document = open_plant("modular_plim.quor-zefra");
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    plant::vertex_handle_t display = nullptr;
    ASSERT_EQ(devices_->command(firmware_test::display_target(*document, *emulator_, display)), "ok");

    // The module's context menu as a right click builds it.
    std::function<void()> update;
    for (const doc::menu_entry_t& entry : view->context_menu(view->wrapper().reveal_item(display)))
        if (entry.label == L"Firmware update") {
            EXPECT_TRUE(entry.enabled());
            update = entry.action;
        }
    ASSERT_TRUE(update) << "no \"Firmware update\" entry";
    dialogs_->answer = image_file(firmware_test::firmware_file_name(*document, display, L"_4"), 4000);
    const bool saved_before = document->is_saved();

    wxString status;
    wxTheApp->CallAfter([&] { play_firmware_dialog(nullptr, "program_firmware", true, status); });
    update();
    print_shots();
    EXPECT_EQ(status, "Update completed!");
    EXPECT_EQ(devices_->command("firmware-stats").value_or("").substr(0, 22), "ok image 4000 good 1 b");
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
    EXPECT_EQ(document->is_saved(), saved_before) << "the update leaves the plant as it was";
    EXPECT_EQ(shots_.size(), 3u);
    view = nullptr;
    document.reset();
    window_->set_document(nullptr);
}

TEST_F(firmware_program_test, device_recovery_from_the_discovery_window)
{
    auto document = open_plant("modular_plim.quor-zefra");
    ASSERT_NE(document, nullptr);
    // The device on the PC's serial port, whatever the plant holds.
    ASSERT_EQ(devices_->command("firmware-target serial"), "ok");
    dialogs_->answer = image_file(L"RECOVERY.bin", 300);

    gui::discovery_dialog_t dialog(*document);
    wxtest::watchdog_t watchdog(40000);
    wxString status;
    bool recovered = false;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
        wxtest::run_for(300);
        // The first physical device of the tree, as the user right-clicks it.
        plant::vertex_handle_t device = nullptr;
        plant::for_each_vertex(document->plant_, [&](plant::vertex_handle_t v) {
            if (!device && dynamic_cast<const plant::node_physical_t*>(&document->plant_.data(v)))
                device = v;
        });
        ASSERT_NE(device, nullptr);
        std::function<void()> recovery;
        for (const doc::menu_entry_t& entry : plant::discovery_menu(*document, device))
            if (entry.label == L"Device recovery")
                recovery = entry.action;
        ASSERT_TRUE(recovery);
        shots_.push_back(wxtest::save_screenshot(window, "program_discovery_window"));
        wxTheApp->CallAfter([&, window] {
            play_firmware_dialog(window, "program_device_recovery", false, status);
        });
        recovery();
        recovered = true;
        fw_press(fw_button(window, "Close"));
    });
    dialog.show();
    EXPECT_FALSE(watchdog.fired);
    print_shots();
    EXPECT_TRUE(recovered);
    EXPECT_EQ(status, "Update completed!");
    EXPECT_EQ(devices_->command("firmware-stats").value_or(""), "ok image 300 good 1 blocks 5 restarts 1 versions 1");
    EXPECT_TRUE(wxtest::messages().empty());
    document.reset();
    window_->set_document(nullptr);
}

} // namespace
