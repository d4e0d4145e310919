// "Install Graphics" as an installer reaches it in the program's main window: an opened Plim
// plant holding a found Vrel panel that the device emulator on a pseudo-terminal plays,
// Device > Discovery, the found panel's "Install Graphics" entry opening the Vrel
// customisation window with its lists filled, and its "Download" taking the front logo
// through the send dialog to the panel (screenshot "vrel/customisation_window" in the test
// output folder).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "discovery/discovery_dialog.hpp"
#include "discovery/found_devices.hpp"
#include "emulator_core.hpp"
#include "layer3_device.hpp"
#include "panels/resource_packages.hpp"
#include "pool_device.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "block_window_fixture.hpp"
#include "common/customisation/resource_files.hpp"
#include "wx_page_support.hpp"

namespace {

constexpr std::uint32_t vrel_identifier = 0x061234; // family 6: "plate_vrel_a"

// A 128 x 48 24-bit BMP: a dark left half.
std::string vrel_logo()
{
    return customisation_test::bmp(128, 48, 24, [](int x, int) { return x < 64 ? 0u : 0xFFFFFFu; });
}

void vrel_write(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

wxDialog* vrel_modal_titled(const wxString& title)
{
    wxDialog* found = nullptr;
    wxtest::run_until([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top);
                dialog && dialog->IsModal() && dialog->IsShownOnScreen() && dialog->GetTitle().Contains(title))
                found = dialog;
        return found != nullptr;
    }, 10000);
    return found;
}

std::vector<wxButton*> vrel_buttons(wxWindow* window, const wxString& label)
{
    std::vector<wxButton*> out;
    for (wxWindow* child : window->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
            out.push_back(button);
    return out;
}

void vrel_click(wxButton* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

class wx_vrel_customisation : public wxtest::plant_view_test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/vrel");
        skins_ = wxtest::output_folder() + "/vrel/skins";
        std::filesystem::remove_all(skins_);
        vrel_write(skins_ + "/logo_quor.bmp", vrel_logo());
        vrel_write(skins_ + "/en/default.txt", "(text 0 \"English\")");
        vrel_write(skins_ + "/de/default.txt", "(text 0 \"Deutsch\")");
        vrel_write(skins_ + "/city.skin", "(file 200000 \"en/default.txt\")");
        previous_skins_ = resources::set_skin_folder(from_utf8(skins_));
        saved_port_ = cfg::get_config()->port;
        saved_delay_ = opt::send_delay.value;
        opt::send_delay.value = 1;
        wxtest::plant_view_test::SetUp();
    }
    void TearDown() override
    {
        wxtest::plant_view_test::TearDown();
        emulator_.stop();
        cfg::get_config()->port = saved_port_;
        opt::send_delay.value = saved_delay_;
        resources::set_skin_folder(previous_skins_);
    }

    emu::emulator_t emulator_;
    std::shared_ptr<emu::pool_device_t> device_ =
        std::make_shared<emu::pool_device_t>(emu::pool_device_t::form_e::application);
    std::string skins_;
    std::wstring previous_skins_;
    std::wstring saved_port_;
    int saved_delay_ = 0;
};

TEST_F(wx_vrel_customisation, discovery_finds_a_vrel_panel_whose_install_graphics_downloads_the_logo)
{
    ASSERT_EQ(emulator_.command("id 0x00AA0001"), "ok");
    emulator_.add_responder(emu::layer3_address_responder({{vrel_identifier, vrel_identifier, 8, 0x00010105}}));
    auto device = device_;
    emulator_.add_responder([device](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        return device->answer(request, replies);
    });
    cfg::get_config()->port = from_utf8(emulator_.open_pty());
    open("plim.quor-zefra");

    // What a search brings in (the search itself is the discovery layer's): the panel the
    // emulator announces as found.
    {
        doc::transaction_t transaction(*document_);
        ASSERT_NE(plant::insert_found_device(*document_, L"plate_vrel_a", L"061234"), nullptr);
        transaction.commit();
    }
    const int discovery = frame_->GetMenuBar()->FindMenuItem("Device", "Discovery");
    ASSERT_NE(discovery, wxNOT_FOUND);
    ASSERT_TRUE(frame_->GetMenuBar()->IsEnabled(discovery));

    std::wstring found_type;
    bool install_enabled = false;
    std::vector<std::string> shots;
    std::vector<wxString> skin_rows;
    std::vector<wxString> text_rows;
    wxString send_status;
    wxTheApp->CallAfter([&] {
        wxDialog* window = vrel_modal_titled("Device discovery");
        ASSERT_NE(window, nullptr);
        // The found panel's device menu: "Install Graphics" (the entry the popup shows).
        plant::vertex_handle_t panel = nullptr;
        std::wstring seen;
        for (plant::vertex_handle_t v : plant::detached_devices(document_->plant_))
            if (auto* node = dynamic_cast<const plant::node_named_t*>(&document_->plant_.data(v))) {
                seen += node->get_type_name() + L" " + node->get_identifier() + L"; ";
                if (node->get_identifier() == L"061234") {
                    panel = v;
                    found_type = node->get_type_name();
                }
            }
        if (!panel)
            vrel_click(vrel_buttons(window, "Close").front());
        ASSERT_NE(panel, nullptr) << to_utf8(seen);
        std::function<void()> install;
        for (const auto& entry : plant::discovery_menu(*document_, panel))
            if (entry.label == L"Install Graphics") {
                install_enabled = static_cast<bool>(plant::discovery_services().install_graphics);
                install = entry.action;
            }
        ASSERT_TRUE(install);

        // The window opens once the packages are listed, which runs behind a progress dialog of
        // its own: a timer looks for the window until it is up (and gives up after a while).
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        wxTimer wait_window;
        wait_window.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxDialog* vrel = nullptr;
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal() &&
                                                                 dialog->IsShownOnScreen() &&
                                                                 dialog->GetTitle().Contains("Install Graphics"))
                    vrel = dialog;
            if (!vrel && std::chrono::steady_clock::now() < give_up)
                return;
            wait_window.Stop();
            ASSERT_NE(vrel, nullptr);
            wxtest::run_for(200);
            for (wxWindow* child : vrel->GetChildren())
                if (auto* combo = dynamic_cast<wxItemContainer*>(child)) {
                    std::vector<wxString> rows;
                    for (unsigned i = 0; i < combo->GetCount(); ++i)
                        rows.push_back(combo->GetString(i));
                    if (skin_rows.empty())
                        skin_rows = rows;
                    else if (text_rows.empty() && rows.size() > 2)
                        text_rows = rows;
                }
            // The installer picks the English text messages (the handler copies them into use).
            std::vector<wxComboBox*> combos;
            for (wxWindow* child : vrel->GetChildren())
                if (auto* combo = dynamic_cast<wxComboBox*>(child))
                    combos.push_back(combo);
            ASSERT_EQ(combos.size(), 4u);
            combos[2]->SetSelection(combos[2]->FindString("English"));
            wxCommandEvent pick(wxEVT_COMBOBOX, combos[2]->GetId());
            pick.SetEventObject(combos[2]);
            pick.SetInt(combos[2]->GetSelection());
            combos[2]->GetEventHandler()->ProcessEvent(pick);
            wxtest::run_for(100);
            shots.push_back(wxtest::save_screenshot(vrel, "vrel/customisation_window"));
            // The bottom "Download" sends the logo; the send dialog ends with "Close". A poll that
            // never blocks: the send runs its own event loops.
            wxTimer poll;
            poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                for (wxWindow* top : wxTopLevelWindows) {
                    auto* send = dynamic_cast<wxDialog*>(top);
                    if (!send || send == window || send == vrel || !send->IsShownOnScreen() ||
                        vrel_buttons(send, "Close").empty())
                        continue;
                    poll.Stop();
                    for (wxWindow* child : send->GetChildren())
                        if (auto* text = dynamic_cast<wxStaticText*>(child))
                            send_status += text->GetLabel() + "|";
                    shots.push_back(wxtest::save_screenshot(send, "vrel/send_dialog"));
                    vrel_click(vrel_buttons(send, "Close").front());
                    return;
                }
            });
            poll.Start(100);
            const auto downloads = vrel_buttons(vrel, "Download");
            ASSERT_EQ(downloads.size(), 2u);
            vrel_click(downloads[1]);
            poll.Stop();
            wxtest::run_for(100);
            vrel_click(vrel_buttons(vrel, "Exit").front());
        });
        wait_window.Start(50);
        install();
        wait_window.Stop();
        vrel_click(vrel_buttons(window, "Close").front());
    });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                dialog->EndModal(0);
    });
    watchdog.Start(20000);
    wxCommandEvent event(wxEVT_MENU, discovery);
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
    wxtest::run_for(100);

    for (const std::string& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
    // The send dialog closes by itself when the panel took everything; a poll closes it otherwise.
    ASSERT_FALSE(shots.empty());
    EXPECT_FALSE(shots.front().empty());
    EXPECT_EQ(found_type, L"plate_vrel_a");
    EXPECT_TRUE(install_enabled);
    EXPECT_EQ(skin_rows, (std::vector<wxString>{"city.skin", "<Select from file>"}));
    EXPECT_EQ(text_rows, (std::vector<wxString>{"Deutsch", "English", "<Load new>"}));
    std::printf("send dialog: %s\n", send_status.utf8_str().data());
    // The panel took the start value, then the logo's data at 500000 (774 bytes in all).
    const auto items = device_->items();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].id, 0x002C);
    EXPECT_EQ(items[0].bytes, (std::vector<std::uint8_t>{0x20, 0xA1, 0x07, 0x00}));
    std::size_t logo_bytes = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, 0x0025);
        ASSERT_GE(items[i].bytes.size(), 13u);
        EXPECT_EQ(std::vector<std::uint8_t>(items[i].bytes.begin(), items[i].bytes.begin() + 8),
                  (std::vector<std::uint8_t>{0x20, 0xA1, 0x07, 0x00, 0x06, 0x03, 0x00, 0x00}));
        logo_bytes += items[i].bytes[12];
    }
    EXPECT_EQ(logo_bytes, 774u);
    std::ifstream working(to_utf8(vfs::get_common_config_folder()) + "/default.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(working), {}), "(text 0 \"English\")");
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
}

} // namespace
