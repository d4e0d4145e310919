// The plant backup on a real display: File > "Reload from" > "TL08" as a user runs it against
// the emulated TL08 on a pseudo-terminal (the search window stopped once the devices are
// listed, the backup dialog ending by itself, the plant opening), and the backup dialog
// while it reads. Screenshots in the test output folder: "reload_search.png",
// "reload_opened.png", "backup_dialog_running.png".
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/core/doc_fixture.hpp"
#include "common/programming/pty_document.hpp"
#include "base/text.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "devtypes/dragndrop.hpp"
#include "common/discovery/backup_pool_exchange.hpp"
#include "discovery/backup_reader.hpp"
#include "emulator_core.hpp"
#include "main_window_fixture.hpp"
#include "plant_text.hpp"
#include "programming/layer3_dialog.hpp"
#include "devtypes/prog_value.hpp"
#include "programming/plant_backup.hpp"
#include "shell/config.hpp"
#include "wxport/factories.hpp"
#include "wxport/ids.hpp"
#include "wx_test_support.hpp"

namespace {

// The device types a search finds: the Plim block (the TL08, family 2) and the Plim A/V
// panel (family 1).
constexpr wchar_t backup_wx_block_key[] = L"block_plim";
constexpr wchar_t backup_wx_panel_key[] = L"plate_plim_va";

void backup_wx_click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

wxButton* backup_wx_button(wxWindow* window, const wxString& label)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
            return button;
    return nullptr;
}

template <class W>
W* backup_wx_child(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* w = dynamic_cast<W*>(child))
            return w;
    return nullptr;
}

// A single-block Plim plant: the block under the root, a panel on the block's bus.
std::unique_ptr<doc::document_t> backup_wx_plant()
{
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant::plant_t& plant = document->plant_;
    const plant::vertex_handle_t root = plant::find_root_node(plant);
    doc::node_init_t init;
    init.name = L"TL08 Hall \u00E8";
    init.identifier = L"020001";
    const plant::vertex_handle_t block = doc::registered_device_type(backup_wx_block_key).create_node(*document, init);
    document->add_edge(plant.find_pad(root, plant::plimplant_e), block, 0, plant::attach_color_e);
    init.name = L"Gate \U00010348";
    init.identifier = L"011234";
    const plant::vertex_handle_t panel = doc::registered_device_type(backup_wx_panel_key).create_node(*document, init);
    document->add_edge(plant.find_pad(block, plant::plimplate_e), panel, 0, plant::attach_color_e);
    document->end_transaction(*document, true, false);
    return document;
}

// Shows a layer-3 dialog modally and presses its button once it reads "Close".
template <class D>
std::wstring backup_wx_run_to_close(D& dialog)
{
    std::wstring status;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return backup_wx_button(window, "Close") != nullptr; }, 20000));
        status = dialog.status_text();
        backup_wx_click(backup_wx_button(window, "Close"));
    });
    dialog.show_modal();
    return status;
}

class wx_backup_reload : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(emulator.command("id 0x020001"), "ok");
        ASSERT_EQ(emulator.command("tl08 on"), "ok");
        ASSERT_EQ(emulator.command("detect-devices plim:011234"), "ok");
        const std::string pty = emulator.open_pty();
        saved_port_ = cfg::get_config()->port;
        cfg::get_config()->port = std::wstring(pty.begin(), pty.end());
        main_window_test::SetUp();
    }
    void TearDown() override
    {
        main_window_test::TearDown();
        emulator.stop();
        cfg::get_config()->port = saved_port_;
    }
    std::uint64_t tl08_reads()
    {
        std::istringstream stats(emulator.command("tl08 stats"));
        std::string ok, word;
        std::uint64_t n = 0;
        stats >> ok >> word >> n;
        return n;
    }

    // File > "Reload from" > "TL08" with the user's part: every 100 ms `user` sees each modal
    // dialog; a dialog still open after 30 s is ended. Returns when the command has ended.
    void reload_as_user(const std::function<void(wxDialog*)>& on_dialog)
    {
        wxTimer user;
        user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                    on_dialog(dialog);
        });
        user.Start(100);
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                    dialog->EndModal(99);
        });
        watchdog.StartOnce(30000);
        choose_reload();
        user.Stop();
        watchdog.Stop();
        wxtest::run_for(300);
    }
    // Opens every branch of the window's trees (for a picture of the plant).
    static void expand_trees(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* tree = dynamic_cast<wxTreeCtrl*>(child))
                tree->ExpandAll();
            expand_trees(child);
        }
    }
    void choose_reload()
    {
        const gui::window_t::entry_t* reload = window_->find_entry(L"Reload from", L"TL08");
        ASSERT_NE(reload, nullptr);
        wxCommandEvent event(wxEVT_MENU, gui::wx::to_toolkit_id(reload->id));
        event.SetEventObject(frame_.get());
        frame_->GetEventHandler()->ProcessEvent(event);
    }

    emu::emulator_t emulator;
    std::wstring saved_port_;
};

TEST_F(wx_backup_reload, reload_from_tl08_opens_the_programmed_plant)
{
    // The block's programming stores the backup.
    const std::unique_ptr<doc::document_t> original = backup_wx_plant();
    {
        net::prog_pool_t pool;
        ASSERT_TRUE(net::add_plant_backup(*original, pool));
        const plant::vertex_handle_t block = plant::find_by_identifier(original->plant_, L"020001");
        test::backup_pool_exchange_t exchange(*original, dynamic_cast<plant::node_physical_t*>(&original->plant_.data(block)),
                                           block, pool);
        ASSERT_EQ(backup_wx_run_to_close(exchange), L"sent");
    }

    // The user's part: "Stop" once the block and the panel are listed; the backup dialog
    // closes by itself.
    std::string search_shot;
    std::vector<wxString> listed;
    reload_as_user([&](wxDialog* dialog) {
        wxButton* stop = backup_wx_button(dialog, "Stop");
        auto* list = backup_wx_child<wxListCtrl>(dialog);
        if (!stop || !list || !stop->IsEnabled() || list->GetItemCount() < 2 || !search_shot.empty())
            return;
        for (long row = 0; row < list->GetItemCount(); ++row)
            listed.push_back(list->GetItemText(row, 0) + " " + list->GetItemText(row, 1));
        search_shot = wxtest::save_screenshot(dialog, "reload_search");
        backup_wx_click(stop);
    });

    EXPECT_EQ(listed.size(), 2u);
    const gui::document_ptr_t read = window_->get_document();
    ASSERT_TRUE(read);
    original->on_loaded(); // the read plant is brought up to date as an opened file is
    EXPECT_EQ(test::plant_text_but_id_counter(read->plant_), test::plant_text_but_id_counter(original->plant_));
    EXPECT_TRUE(read->file_.empty());
    EXPECT_EQ(frame_->GetTitle(), wxString(L"Lumo/Zefra - " + read->get_system_title() + L" - unnamed"));
    expand_trees(frame_);
    wxtest::run_for(200);
    const std::string opened_shot = wxtest::save_screen_area(frame_->GetScreenRect(), "reload_opened");
    std::printf("screenshots: %s %s\n", search_shot.c_str(), opened_shot.c_str());
    EXPECT_FALSE(search_shot.empty());
}

TEST_F(wx_backup_reload, the_backup_dialog_while_it_reads)
{
    const std::unique_ptr<doc::document_t> plant = backup_wx_plant();
    const auto image = net::details::make_backup_image(doc::save_document_to_bytes(*plant));
    ASSERT_TRUE(image);
    const std::string file = wxtest::output_folder() + "/tl08_memory.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image->data()),
                                                 static_cast<std::streamsize>(image->size()));
    ASSERT_EQ(emulator.command("tl08 load " + file), "ok");
    // The device stops answering half-way: the dialog waits with its gauge part-filled.
    const std::uint64_t half = (image->size() / 32) / 2;
    ASSERT_EQ(emulator.command("tl08 silent-after " + std::to_string(half)), "ok");

    test::pty_document_t document;
    document.port = to_utf8(cfg::get_config()->port);
    const auto vertex = document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(
        L"TL08 Hall", &doc::registered_device_type(backup_wx_block_key), L"020001"));
    net::dialog_read_backup_t dialog(document, nullptr, dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex)),
                                     vertex);
    std::string shot;
    std::wstring status;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return tl08_reads() > half; }, 20000));
        wxtest::run_for(300);
        status = dialog.status_text();
        shot = wxtest::save_screenshot(window, "backup_dialog_running");
        backup_wx_click(backup_wx_button(window, "Cancel"));
    });
    EXPECT_EQ(dialog.show_modal(), net::layer3_result::cancelled);
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(status, L"Device TL08 contacted, getting backup file.");
    EXPECT_FALSE(dialog.backup());
}

// The open plant stays, with its caption, when the search is cancelled, finds no TL08, or
// the TL08 holds no backup: each time the user closes what the program shows.
TEST_F(wx_backup_reload, a_reload_that_reads_no_plant_keeps_the_open_plant_and_its_caption)
{
    enum class user_e { cancel_search, stop_search };
    struct row_t {
        const char* name;
        const char* link_id;  // the device at the end of the link
        user_e user;
        const wchar_t* message; // what the user is told last, in the status bar or the backup dialog
    };
    const row_t rows[] = {
        {"the search cancelled", "id 0x020001", user_e::cancel_search, L""},
        {"no TL08 found", "id 0x011235", user_e::stop_search, L"Cannot find plant TL08 device"},
        {"no backup on the TL08", "id 0x020001", user_e::stop_search, L"No backup on device"},
    };
    ASSERT_EQ(emulator.command("tl08 erase"), "ok");
    const std::unique_ptr<doc::document_t> original = backup_wx_plant();
    const std::wstring path = from_utf8(wxtest::output_folder()) + L"/reload_kept.quor-zefra";
    ASSERT_TRUE(original->save_as(path));
    ASSERT_TRUE(window_->open_file(path));
    const gui::document_ptr_t before = window_->get_document();
    const wxString caption = frame_->GetTitle();
    ASSERT_TRUE(caption.Contains("reload_kept"));

    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(emulator.command(row.link_id), "ok");
        std::wstring told;
        bool searched = false;
        std::string shot;
        reload_as_user([&](wxDialog* dialog) {
            auto* list = backup_wx_child<wxListCtrl>(dialog);
            wxButton* stop = backup_wx_button(dialog, "Stop");
            if (list && stop && stop->IsEnabled() && list->GetItemCount() >= 2 && !searched) {
                searched = true;
                backup_wx_click(row.user == user_e::cancel_search ? backup_wx_button(dialog, "Cancel") : stop);
            } else if (!list) {
                if (wxButton* close = backup_wx_button(dialog, "Close")) {
                    for (wxWindow* child : dialog->GetChildren())
                        if (auto* label = dynamic_cast<wxStaticText*>(child))
                            told = label->GetLabel().ToStdWstring();
                    shot = wxtest::save_screenshot(dialog, "reload_no_backup");
                    backup_wx_click(close);
                }
            }
        });

        EXPECT_TRUE(searched);
        EXPECT_EQ(window_->get_document(), before);
        EXPECT_EQ(frame_->GetTitle(), caption);
        if (row.user == user_e::stop_search && told.empty())
            told = frame_->GetStatusBar()->GetStatusText(1).ToStdWstring();
        if (*row.message) {
            EXPECT_NE(told.find(row.message), std::wstring::npos) << to_utf8(told);
        }
        if (!shot.empty())
            std::printf("screenshot: %s\n", shot.c_str());
    }
    expand_trees(frame_);
    wxtest::run_for(200);
    const std::string kept_shot = wxtest::save_screen_area(frame_->GetScreenRect(), "reload_kept");
    std::printf("screenshot: %s\n", kept_shot.c_str());
}

} // namespace
