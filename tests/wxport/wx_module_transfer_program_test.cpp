// The module transfers in the program on a real display, as an installer runs them: the
// modular Zefra plant opened in the main window, "Update Font" in the context menu of its
// display module ("plate-mod-dy"), "Update language" and "Install vocal message" in that of
// its push-button and audio module ("plate-mod-bf"), against the device emulator playing a
// Plim panel with both modules on a pseudo-terminal. Screenshots (printed paths) in the test
// output folder: "program_font_ready", "program_font_transferring", "program_font_finished",
// "program_language_audio_ready", "program_language_audio_finished",
// "program_vocal_message_ready" and "program_vocal_message_finished".
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "answering_file_dialogs.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "customisation_commands.hpp"
#include "emulator_core.hpp"
#include "graphics_module.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "main_window_fixture.hpp"
#include "wx_emulated_port.hpp"
#include "wx_test_support.hpp"

namespace {

using bytes_t = std::vector<std::uint8_t>;

// The newest shown dialog.
wxWindow* xfer_shown_dialog()
{
    wxWindow* found = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (dynamic_cast<wxDialog*>(top) && top->IsShownOnScreen())
            found = top;
    return found;
}

// The dialog's status line: its last text.
wxString xfer_status(wxWindow* window)
{
    wxString status;
    for (wxWindow* child : window->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            status = text->GetLabel();
    return status;
}

class module_transfer_program_test : public wxtest::emulated_port_test<emu::customisation_commands_t> {
protected:
    module_transfer_program_test() : emulated_port_test("xfer") {} // short: the path labels show the file names

    // The first module of that type; the emulator then plays its panel (a panel without
    // identifier is the device at the end of the link, which takes the identifier 1A2B) with
    // a display module (code 6) and an audio module (code 9).
    plant::vertex_handle_t module_behind_emulated_panel(doc::document_t& document, const std::wstring& key)
    {
        plant::vertex_list_t found;
        document.plant_.vertices_of_type(key, found);
        if (found.empty())
            return nullptr;
        const plant::vertex_handle_t panel =
            plant::find_parent_node(document.plant_, found.front(), plant::tree_categories());
        if (panel == nullptr)
            return nullptr;
        std::wstring id = dynamic_cast<const plant::node_physical_t&>(document.plant_.data(panel)).get_identifier();
        if (id.empty()) {
            EXPECT_EQ(emulator_->command("id 0x1A2B"), "ok");
            id = L"1A2B";
        }
        EXPECT_EQ(devices_->command("graphics-module plim " + to_utf8(id) + " module 6 module 9"), "ok");
        return found.front();
    }
    emu::graphics_module_t& module(std::uint32_t code)
    {
        for (emu::graphics_module_t* m : devices_->modules())
            if (m->settings().module_code == code)
                return *m;
        throw std::runtime_error("no module " + std::to_string(code));
    }
    // The action of an entry of the node's context menu as a right click builds it; the
    // entry must be enabled.
    std::function<void()> menu_action(doc::document_t& document, plant::vertex_handle_t node, const std::wstring& label)
    {
        auto* view = dynamic_cast<doc::view_tree_t*>(document.get_views().front().get());
        if (view == nullptr)
            return {};
        for (const doc::menu_entry_t& entry : view->context_menu(view->wrapper().reveal_item(node)))
            if (entry.label == label) {
                EXPECT_TRUE(entry.enabled()) << to_utf8(label);
                return entry.action;
            }
        ADD_FAILURE() << "no \"" << to_utf8(label) << "\" entry";
        return {};
    }
    std::wstring data_file(const std::string& name, std::size_t size, int seed, const std::string& head = "")
    {
        bytes_t bytes(head.begin(), head.end());
        for (std::size_t i = bytes.size(); i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(i * seed + 7));
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files_.push_back(bytes);
        return from_utf8(path);
    }
    // Picks a file with the dialog's file button as the user does.
    void pick(wxWindow* window, const wxString& button, const std::wstring& path)
    {
        dialogs_->answer = path;
        wxButton* b = wxtest::shown_button(window, button);
        ASSERT_NE(b, nullptr) << button;
        wxtest::press(b);
    }
    // Waits for the end of the transfer, then screenshot and Exit.
    void finish(wxWindow* window, const std::string& shot, wxString& status)
    {
        wxtest::run_until([&] { return xfer_status(window).EndsWith("!") || xfer_status(window).Contains("out"); },
                          60000);
        wxtest::run_for(300);
        status = xfer_status(window);
        shots_.push_back(wxtest::save_screenshot(window, shot));
        wxButton* exit = wxtest::shown_button(window, "Exit");
        ASSERT_NE(exit, nullptr);
        wxtest::press(exit);
    }
    std::vector<bytes_t> files_; // the data files made, in order
};

std::uint32_t adler_of(const bytes_t& bytes)
{
    return static_cast<std::uint32_t>(adler32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST_F(module_transfer_program_test, update_font_on_the_display_module)
{
    auto document = open_plant("modular_plim.quor-zefra");
    ASSERT_NE(document, nullptr);
    const plant::vertex_handle_t display = module_behind_emulated_panel(*document, L"plate-mod-dy");
    ASSERT_NE(display, nullptr);
    const std::function<void()> update = menu_action(*document, display, L"Update Font");
    ASSERT_TRUE(update);
    EXPECT_TRUE(menu_action(*document, display, L"Update image"));
    // 23 blocks, the last one short.
    const std::wstring font = data_file("glyphs.bin", 720, 13);
    ASSERT_TRUE(document->is_saved()) << "the opened plant starts unmodified";

    wxString status;
    wxTheApp->CallAfter([&] {
        wxWindow* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (window = xfer_shown_dialog()) != nullptr; }, 10000));
        pick(window, "Font", font);
        wxtest::run_for(300);
        shots_.push_back(wxtest::save_screenshot(window, "program_font_ready"));
        wxButton* download = wxtest::shown_button(window, "Download");
        ASSERT_NE(download, nullptr);
        ASSERT_TRUE(download->IsEnabled());
        wxtest::press(download);
        // The module asks for its blocks again and again for a while: the transfer stands
        // still for the screenshot.
        emu::graphics_module_t& display_module = module(6);
        ASSERT_TRUE(wxtest::run_until([&] {
            const auto state = display_module.state();
            return !state.files.empty() && state.files.back().blocks >= 5;
        }, 15000));
        ASSERT_EQ(devices_->command("graphics-fault refuse-blocks 60000 module 6"), "ok");
        wxtest::run_for(600);
        shots_.push_back(wxtest::save_screenshot(window, "program_font_transferring"));
        const wxString held = xfer_status(window);
        ASSERT_EQ(devices_->command("graphics-fault none module 6"), "ok");
        EXPECT_NE(held, "Update completed!");
        finish(window, "program_font_finished", status);
    });
    {
        wxtest::watchdog_t watchdog(90000);
        update();
        EXPECT_FALSE(watchdog.fired);
    }
    print_shots();
    EXPECT_EQ(status, "Update completed!");
    EXPECT_EQ(shots_.size(), 3u);

    // The module kept the font, its checksum matched; the audio module took nothing.
    const auto state = module(6).state();
    ASSERT_EQ(state.files.size(), 1u);
    const auto& kept = state.files.front();
    EXPECT_EQ(kept.size, 720u);
    EXPECT_EQ(kept.kind, 1);
    EXPECT_EQ(kept.data, files_.front());
    EXPECT_GT(kept.refused, 0u);
    EXPECT_FALSE(kept.outside);
    ASSERT_TRUE(kept.end_checksum.has_value());
    EXPECT_EQ(*kept.end_checksum, adler_of(files_.front()));
    EXPECT_TRUE(kept.good);
    EXPECT_EQ(devices_->command("graphics-stats module 6").value_or("").substr(0, 16), "ok files 1 comma");
    EXPECT_TRUE(module(9).state().commands.empty());
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
    EXPECT_TRUE(document->is_saved()) << "the update leaves the plant as it was";
    close_plant(document);
}

// The two audio dialogs: three WAV files, one after the other, to the audio module.
TEST_F(module_transfer_program_test, audio_messages_reach_the_push_button_module)
{
    const struct {
        const char* name;
        const wchar_t* entry;
        const char* start;
        const char* language; // chosen in the list; null: the dialog has none
        std::uint8_t parameter;
        const char* shot;
    } rows[] = {
        {"language", L"Update language", "Update", "English", 9, "program_language_audio"},
        {"vocal message", L"Install vocal message", "Download", nullptr, 0xAA, "program_vocal_message"},
    };
    auto document = open_plant("modular_plim.quor-zefra");
    ASSERT_NE(document, nullptr);
    const plant::vertex_handle_t audio = module_behind_emulated_panel(*document, L"plate-mod-bf");
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(document->is_saved()) << "the opened plant starts unmodified";
    int seed = 3;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::function<void()> update = menu_action(*document, audio, row.entry);
        ASSERT_TRUE(update);
        files_.clear();
        const std::wstring wavs[] = {data_file(std::string(row.name) + " busy.wav", 150, seed++, "RIFF"),
                                     data_file(std::string(row.name) + " open door.wav", 97, seed++, "RIFF"),
                                     data_file(std::string(row.name) + " call incoming.wav", 64, seed++, "RIFF")};
        const std::size_t files_before = module(9).state().files.size();
        wxString status;
        wxTheApp->CallAfter([&] {
            wxWindow* window = nullptr;
            ASSERT_TRUE(wxtest::run_until([&] { return (window = xfer_shown_dialog()) != nullptr; }, 10000));
            pick(window, "Busy", wavs[0]);
            pick(window, "Open door", wavs[1]);
            pick(window, "Call incoming", wavs[2]);
            if (row.language) {
                wxComboBox* list = nullptr;
                for (wxWindow* child : window->GetChildren())
                    if (auto* combo = dynamic_cast<wxComboBox*>(child))
                        list = combo;
                ASSERT_NE(list, nullptr);
                const int at = list->FindString(row.language, true);
                ASSERT_NE(at, wxNOT_FOUND);
                list->SetSelection(at);
                wxCommandEvent chosen(wxEVT_COMBOBOX, list->GetId());
                chosen.SetEventObject(list);
                chosen.SetInt(at);
                list->GetEventHandler()->ProcessEvent(chosen);
            }
            wxtest::run_for(300);
            shots_.push_back(wxtest::save_screenshot(window, std::string(row.shot) + "_ready"));
            wxButton* start = wxtest::shown_button(window, row.start);
            ASSERT_NE(start, nullptr);
            ASSERT_TRUE(start->IsEnabled());
            wxtest::press(start);
            finish(window, std::string(row.shot) + "_finished", status);
        });
        {
            wxtest::watchdog_t watchdog(90000);
            update();
            EXPECT_FALSE(watchdog.fired);
        }
        EXPECT_EQ(status, "Update completed!");

        // Three new files, busy first, each whole and with its checksum matched.
        const auto state = module(9).state();
        ASSERT_EQ(state.files.size(), files_before + 3);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto& kept = state.files[files_before + i];
            EXPECT_EQ(kept.kind, 0);
            EXPECT_EQ(kept.parameter, row.parameter);
            EXPECT_EQ(kept.message, i);
            EXPECT_EQ(kept.data, files_[i]);
            EXPECT_TRUE(kept.good);
        }
        EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
        wxtest::clear_messages();
    }
    print_shots();
    EXPECT_TRUE(module(6).state().commands.empty());
    EXPECT_TRUE(document->is_saved()) << "the updates leave the plant as they were";
    close_plant(document);
}

} // namespace
