// The font and language-audio transfer dialogs on a real display. The font goes over the
// framed serial link to a module played by the emulator on a pseudo-terminal (start, blocks,
// end unframed, as on the direct route); screenshots "font_transfer_running",
// "font_transfer_done" and "language_audio_dialog" in the test output folder.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

#include "answering_file_dialogs.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "customisation/transfer_dialogs.hpp"
#include "emulator_core.hpp"
#include "link/device_stacks.hpp"
#include "restore.hpp"
#include "shell/dialog_general.hpp"
#include "shell/folders.hpp"
#include "wx_test_support.hpp"

namespace transfer_wx {

struct transfer_document_t : doc::document_t {
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Customisation"; }
};

wxWindow* shown_dialog()
{
    wxWindow* window = nullptr;
    wxtest::run_until([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<wxDialog*>(top) && top->IsShownOnScreen())
                window = top;
        return window != nullptr;
    });
    return window;
}

std::filesystem::path scratch_folder(const char* name)
{
    auto folder = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-xfer") / name;
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(transfer_dialogs_wx, a_font_reaches_the_module_block_by_block)
{
    const auto folder = scratch_folder("fonts");
    std::string font(300, '\0');
    for (std::size_t i = 0; i < font.size(); ++i)
        font[i] = static_cast<char>(i * 13 + 5);
    const auto font_path = folder / "glyphs.bin";
    std::ofstream(font_path, std::ios::binary) << font;

    // The module: 83 with status 1 to the start and to every block, held on demand; any
    // answer to the end command.
    emu::emulator_t emulator;
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> received;
    std::atomic<bool> hold{false};
    emulator.add_responder([&](const net::packet_t& p, std::vector<net::packet_t>& replies) {
        if (p.size() < 3 || (p[0] != 0x53 && p[0] != 0x54))
            return false;
        {
            std::lock_guard lock(mutex);
            received.emplace_back(p.data(), p.data() + p.size());
        }
        if (hold.load())
            return true;
        const std::uint8_t ack[] = {p[0], 0x00, 0x00, 0x01};
        replies.emplace_back(ack, 4);
        return true;
    });
    const std::wstring port = from_utf8(emulator.open_pty());
    auto blocks = [&] {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (const auto& r : received)
            n += r[0] == 0x53 && r[1] == 0x00 ? 1 : 0;
        return n;
    };

    auto dialogs = std::make_shared<test::answering_file_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, dialogs);
    transfer_document_t document;
    gui::dialog_font_customization_t dialog(document, 0, gui::dialog_parent());
    std::vector<std::string> shots;
    wxString status;
    wxtest::watchdog_t watchdog(60000);
    wxTheApp->CallAfter([&] {
        wxWindow* window = shown_dialog();
        ASSERT_NE(window, nullptr);
        dialogs->answer = font_path.wstring();
        wxButton* pick = wxtest::shown_button(window, "Font");
        ASSERT_NE(pick, nullptr);
        wxtest::press(pick);
        // The exchange over the serial port, as the direct route runs it.
        ASSERT_TRUE(dialog.begin_transfer());
        dialog.start_exchange(net::make_framed_serial_protocol(port));
        dialog.start_tick();
        ASSERT_TRUE(wxtest::run_until([&] { return blocks() >= 3; }, 10000));
        hold = true;
        wxtest::run_for(600);
        shots.push_back(wxtest::save_screenshot(window, "font_transfer_running"));
        hold = false;
        // The tick does not resend: the module takes the held block again when asked.
        const std::uint8_t again[] = {0x53, 0x00, 0x00, 0x00};
        emulator.send(net::packet_t(again, 4));
        ASSERT_TRUE(wxtest::run_until([&] { return !dialog.transfer_running(); }, 20000));
        wxtest::run_for(200);
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel().Contains("Update"))
                status = text->GetLabel();
        shots.push_back(wxtest::save_screenshot(window, "font_transfer_done"));
        wxButton* exit = wxtest::shown_button(window, "Exit");
        ASSERT_NE(exit, nullptr);
        wxtest::press(exit);
    });
    dialog.show_modal();
    for (const auto& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(watchdog.fired);
    EXPECT_EQ(status, "Update completed!");
    EXPECT_EQ(shots.size(), 2u);

    std::lock_guard lock(mutex);
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received.front(), (std::vector<std::uint8_t>{0x53, 0x40, 0x07, 0x2C, 0x01, 0, 0, 1, 0, 0}));
    // The blocks (a repeated one once more) rebuild the file; the end carries its Adler-32.
    std::string rebuilt(font.size(), '\0');
    for (const auto& r : received)
        if (r[0] == 0x53 && r[1] == 0x00) {
            const std::uint32_t offset = r[3] | (r[4] << 8) | (r[5] << 16) | (std::uint32_t(r[6]) << 24);
            ASSERT_EQ(r[2], r.size() - 3);
            ASSERT_LE(offset + r.size() - 7, rebuilt.size());
            std::copy(r.begin() + 7, r.end(), rebuilt.begin() + offset);
        }
    EXPECT_EQ(rebuilt, font);
    const std::uint32_t sum =
        static_cast<std::uint32_t>(adler32(0, reinterpret_cast<const unsigned char*>(font.data()), 300));
    EXPECT_EQ(received.back(), (std::vector<std::uint8_t>{0x54, 0x00, 0x04, std::uint8_t(sum), std::uint8_t(sum >> 8),
                                                          std::uint8_t(sum >> 16), std::uint8_t(sum >> 24)}));
    std::filesystem::remove_all(folder.parent_path());
}

TEST(transfer_dialogs_wx, the_language_audio_dialog_with_its_choices)
{
    const auto folder = scratch_folder("sounds");
    auto dialogs = std::make_shared<test::answering_file_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, dialogs);
    transfer_document_t document;
    gui::dialog_plate_language_audio_customization_t dialog(document, 0, gui::dialog_parent());
    std::vector<std::string> shots;
    std::vector<wxString> labels;
    wxtest::watchdog_t watchdog(30000);
    wxTheApp->CallAfter([&] {
        wxWindow* window = shown_dialog();
        ASSERT_NE(window, nullptr);
        for (const char* name : {"Busy", "Open door", "Call incoming"}) {
            const auto path = folder / (std::string(name) + ".wav");
            std::ofstream(path, std::ios::binary) << "RIFF";
            dialogs->answer = path.wstring();
            wxButton* pick = wxtest::shown_button(window, name);
            ASSERT_NE(pick, nullptr);
            wxtest::press(pick);
        }
        ASSERT_NE(dialog.language_list.widget, nullptr);
        dialog.language_list->select(3);
        EXPECT_TRUE(dialog.on_language_selected());
        wxtest::run_for(300);
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                labels.push_back(text->GetLabel());
        shots.push_back(wxtest::save_screenshot(window, "language_audio_dialog"));
        wxtest::press(wxtest::shown_button(window, "Exit"));
    });
    dialog.show_modal();
    for (const auto& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(watchdog.fired);
    EXPECT_EQ(dialog.language_index, 3);
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[0], "Audio language update:");
    EXPECT_TRUE(labels[2].EndsWith("/Busy.wav")) << labels[2];
    EXPECT_EQ(labels[5], "Select audio files");
    std::filesystem::remove_all(folder.parent_path());
}

} // namespace transfer_wx
