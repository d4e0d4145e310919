// The main window through sequences an installer walks: a window of the Device or Edit menu
// opened (and closed, or left open), then File > New, File > Open, File > Reload from and
// closing the program. After each step the program is alive, the plant that was replaced has
// no view left (whoever still holds it), and no timer of a replaced view fires into its
// destroyed widgets. And Device > Discovery over a plant from its file leaves the plant and
// its history as they were.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/document.hpp"
#include "discovery/discovery_dialog.hpp"
#include "emulator_core.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "support/source_dir.hpp"
#include "wxport/app.hpp"
#include "wxport/factories.hpp"
#include "wxport/ids.hpp"
#include "wxport/trace_window.hpp"
#include "wx_test_support.hpp"
#include "answering_file_dialogs.hpp"
#include "main_window_fixture.hpp"

namespace {

using test::scripted_file_dialogs_t;

// Ends every dialog that a menu command opens, as a user pressing Esc would: the modal
// ones with Cancel, the others closed. The trace window is a frame and stays.
class dialog_closer_t {
public:
    dialog_closer_t()
    {
        timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (auto top = wxTopLevelWindows.rbegin(); top != wxTopLevelWindows.rend(); ++top)
                if (auto* dialog = dynamic_cast<wxDialog*>(*top); dialog && dialog->IsShown()) {
                    if (dialog->IsModal())
                        dialog->EndModal(wxID_CANCEL);
                    else
                        dialog->Close();
                    return;
                }
        });
        timer_.Start(60);
    }
    ~dialog_closer_t() { timer_.Stop(); }

private:
    wxTimer timer_;
};

// What a sequence does with the window it opened before each File step.
enum class window_left_e {
    closed,
    open
};

struct window_row_t {
    const wchar_t* menu;  // "Device" or "Edit"
    const wchar_t* label; // the entry's label as the menu shows it
    window_left_e left;
};

// The rows: every window the Device menu opens, and the Edit entries that open one (the
// others are run too: they change the plant the File steps then replace).
const window_row_t window_rows[] = {
    {L"Device", L"Diagnostic", window_left_e::open},
    {L"Device", L"Diagnostic", window_left_e::closed},
    {L"Device", L"Configure", window_left_e::closed},
    {L"Device", L"Program", window_left_e::closed},
    {L"Device", L"Phone book", window_left_e::closed},
    {L"Device", L"Discovery", window_left_e::closed},
    {L"Edit", L"Find", window_left_e::closed},
    {L"Edit", L"Set plant password", window_left_e::closed},
    {L"Edit", L"Copy", window_left_e::closed},
    {L"Edit", L"Delete", window_left_e::closed},
    {L"Edit", L"Undo", window_left_e::closed},
};

enum class file_step_e {
    new_plant,
    open,
    reload,
    close
};

const char* step_name(file_step_e step)
{
    switch (step) {
    case file_step_e::new_plant:
        return "New";
    case file_step_e::open:
        return "Open";
    case file_step_e::reload:
        return "Reload from";
    case file_step_e::close:
        return "Close";
    }
    return "?";
}

class wx_plant_window : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        folder_ = wxtest::output_folder() + "/window_sequences";
        std::filesystem::create_directories(folder_);
        plant_ = folder_ + "/plim.quor-zefra";
        std::filesystem::copy_file(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim.quor-zefra", plant_,
                                   std::filesystem::copy_options::overwrite_existing);
        main_window_test::SetUp(); // installs the program's services, its file dialogs among them
        dialogs_ = std::make_shared<scripted_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
    }
    void TearDown() override
    {
        main_window_test::TearDown();
        if (gui::wx::trace_window_t* trace = gui::wx::trace_window_t::instance())
            trace->Destroy();
        wxtest::run_for(20);
        vfs::set_file_dialogs(previous_dialogs_);
    }

    // A menu command as the toolkit delivers it, with the dialogs it opens ended.
    void run_menu_id(int toolkit_id)
    {
        dialog_closer_t closer;
        wxCommandEvent event(wxEVT_MENU, toolkit_id);
        event.SetEventObject(frame_.get());
        frame_->GetEventHandler()->ProcessEvent(event);
        wxtest::run_for(30);
    }
    void run_entry(const std::wstring& menu, const std::wstring& label)
    {
        const auto* entry = window_->find_entry(menu, label);
        ASSERT_NE(entry, nullptr) << to_utf8(menu + L" > " + label);
        run_menu_id(gui::wx::to_toolkit_id(entry->id));
    }
    // Opens the row's window (and closes it again unless the row leaves it open).
    void open_window(const window_row_t& row)
    {
        if (std::wstring(row.menu) == L"Edit") {
            const int id = frame_->GetMenuBar()->FindMenuItem("Edit", wxString(row.label));
            if (id == wxNOT_FOUND)
                return; // not offered for this plant
            run_menu_id(id);
        } else {
            run_entry(row.menu, row.label);
        }
        if (row.left == window_left_e::closed)
            if (gui::wx::trace_window_t* trace = gui::wx::trace_window_t::instance())
                trace->Close();
        wxtest::run_for(30);
    }
    void run_step(file_step_e step)
    {
        switch (step) {
        case file_step_e::new_plant:
            run_entry(L"New", first_label(L"New"));
            break;
        case file_step_e::open:
            dialogs_->answers.push_back(from_utf8(plant_));
            run_menu_id(gui::wx::to_toolkit_id(window_->open_id()));
            break;
        case file_step_e::reload:
            run_entry(L"Reload from", first_label(L"Reload from"));
            break;
        case file_step_e::close:
            window_->on_exit();
            wxtest::run_until([&] { return !frame_; }, 3000);
            window_.reset();
            break;
        }
        wxtest::run_for(30);
    }
    std::wstring first_label(const std::wstring& menu) const
    {
        for (const auto& entry : window_->menu_entries())
            if (entry.menu == menu)
                return entry.label;
        return std::wstring();
    }

    std::string folder_;
    std::string plant_;
    std::shared_ptr<scripted_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
};

class wx_window_sequences : public wx_plant_window, public ::testing::WithParamInterface<window_row_t> {};

TEST_P(wx_window_sequences, every_file_step_after_the_window_leaves_no_view_of_the_replaced_plant)
{
    const window_row_t row = GetParam();
    for (const file_step_e step :
         {file_step_e::new_plant, file_step_e::open, file_step_e::reload, file_step_e::close}) {
        SCOPED_TRACE(std::string(step_name(step)));
        // The plant from its file, the window over it, then the File step.
        dialogs_->answers.push_back(from_utf8(plant_));
        run_menu_id(gui::wx::to_toolkit_id(window_->open_id()));
        const std::shared_ptr<doc::document_t> before = window_->get_document();
        ASSERT_NE(before, nullptr);
        ASSERT_FALSE(before->get_views().empty());
        std::vector<std::weak_ptr<doc::view_t>> views(before->get_views().begin(), before->get_views().end());
        open_window(row);

        run_step(step);

        // A reload whose device dialog is cancelled (no device answers here) keeps the plant.
        if (step == file_step_e::reload && window_->get_document() == before) {
            wxtest::clear_messages();
            continue;
        }
        // The replaced plant may still be held (here by the test, as the trace window held
        // it), but it shows nothing and its views are gone with their widgets.
        EXPECT_TRUE(before->get_views().empty());
        for (const auto& view : views)
            EXPECT_TRUE(view.expired());
        if (step == file_step_e::close) {
            EXPECT_EQ(gui::wx::trace_window_t::instance(), nullptr);
            break;
        }
        ASSERT_TRUE(frame_);
        // Without a plant the Edit menu offers nothing of the views that went.
        if (!window_->get_document()) {
            wxMenuBar* bar = frame_->GetMenuBar();
            EXPECT_EQ(bar->GetMenu(static_cast<std::size_t>(bar->FindMenu("Edit")))->GetMenuItemCount(), 0u);
        }
        if (step != file_step_e::reload) {
            ASSERT_NE(window_->get_document(), nullptr);
            EXPECT_NE(window_->get_document(), before);
        }
        if (gui::wx::trace_window_t* trace = gui::wx::trace_window_t::instance())
            trace->Close();
    }
    // Longer than the devices view's drag poll: a timer left running would fire now.
    wxtest::run_for(1200);
}

std::string row_name(const ::testing::TestParamInfo<window_row_t>& info)
{
    std::string name = to_utf8(std::wstring(info.param.menu) + L"_" + info.param.label) +
                       (info.param.left == window_left_e::open ? "_left_open" : "_closed");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(rows, wx_window_sequences, ::testing::ValuesIn(window_rows), row_name);

} // namespace

namespace {

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Presses "Stop" in the searching window once its list shows `rows` devices.
class search_stopper_t {
public:
    explicit search_stopper_t(int rows)
    {
        timer_.Bind(wxEVT_TIMER, [this, rows](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxDialog*>(top);
                wxButton* stop = dialog && dialog->IsShown() ? wxtest::shown_button(dialog, "Stop") : nullptr;
                wxListCtrl* list = stop ? find_list(dialog) : nullptr;
                if (list && list->GetItemCount() >= rows && !list->GetItemText(rows - 1, 1).empty()) {
                    listed = list->GetItemCount();
                    timer_.Stop();
                    wxtest::press(stop);
                    return;
                }
            }
        });
        timer_.Start(50);
    }
    ~search_stopper_t() { timer_.Stop(); }
    int listed = 0;

private:
    static wxListCtrl* find_list(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* list = dynamic_cast<wxListCtrl*>(child))
                return list;
            if (wxListCtrl* list = find_list(child))
                return list;
        }
        return nullptr;
    }
    wxTimer timer_;
};

// Device > Discovery > Search over a copy of the reference plant "blocks" against the device
// emulator: a Plim panel with a built-in module, a block and a Tarn receiver are found and
// shown; once the window is closed the plant is the one opened: its title, its vertices, the
// bytes File > Save writes, and its history (Undo: "Nothing to undo"; the changes the opening
// made stay in the plant).
TEST_F(wx_plant_window, a_discovery_search_leaves_the_saved_plant_as_it_was)
{
    const std::string plant = folder_ + "/blocks.quor-zefra";
    std::filesystem::copy_file(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/blocks.quor-zefra", plant,
                               std::filesystem::copy_options::overwrite_existing);
    dialogs_->answers.push_back(from_utf8(plant));
    run_menu_id(gui::wx::to_toolkit_id(window_->open_id()));
    const std::shared_ptr<doc::document_t> document = window_->get_document();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->has_carried_changes()) << "the file's upgrade left changes pending";
    const wxString title = frame_->GetTitle();
    const std::size_t vertices = document->plant_.num_vertices();
    // The plant as this program writes it (the reference file may be of another version).
    run_menu_id(gui::wx::to_toolkit_id(window_->save_id()));
    const std::string saved = file_bytes(plant);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(frame_->GetTitle(), title);

    emu::emulator_t emulator;
    ASSERT_EQ(emulator.command("id " + std::to_string(0x020101)), "ok");
    ASSERT_EQ(emulator.command("detect-devices plim:0A1B2C plim:020101 tarn:65000001"), "ok");
    const std::wstring port = cfg::get_config()->port;
    cfg::get_config()->port = from_utf8(emulator.open_pty());
    plant::discovery_services_t services = plant::discovery_services();
    plant::discovery_services().found_sound = [] {};
    std::vector<std::wstring> found_while_open;
    std::size_t vertices_while_open = 0;
    wxString title_while_open;
    std::string shot;
    int listed = 0;
    wxTheApp->CallAfter([&] {
        wxtest::run_until([&] { return gui::discovery_dialog_t::open_for(*document) != nullptr; }, 5000);
        gui::discovery_dialog_t* dialog = gui::discovery_dialog_t::open_for(*document);
        ASSERT_NE(dialog, nullptr);
        wxWindow* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog->factory()).get_window();
        wxButton* search = wxtest::shown_button(window, "Search");
        ASSERT_NE(search, nullptr);
        {
            search_stopper_t stopper(3);
            wxtest::press(search);
            listed = stopper.listed;
        }
        for (plant::vertex_handle_t v : plant::detached_devices(document->plant_))
            found_while_open.push_back(document->plant_.data(v).get_name());
        vertices_while_open = document->plant_.num_vertices();
        wxtest::run_for(100);
        title_while_open = frame_->GetTitle();
        shot = wxtest::save_screenshot(window, "discovery_found_in_blocks");
        wxtest::press(wxtest::shown_button(window, "Close"));
    });
    {
        // The window is closed by the call above; the watchdog only if that never comes.
        wxtest::watchdog_t watchdog(20000);
        const auto* entry = window_->find_entry(L"Device", L"Discovery");
        ASSERT_NE(entry, nullptr);
        wxCommandEvent event(wxEVT_MENU, gui::wx::to_toolkit_id(entry->id));
        event.SetEventObject(frame_.get());
        frame_->GetEventHandler()->ProcessEvent(event);
        wxtest::run_for(30);
        EXPECT_FALSE(watchdog.fired);
    }
    plant::discovery_services() = services;
    cfg::get_config()->port = port;
    std::printf("screenshot: %s\n", shot.c_str());

    EXPECT_EQ(listed, 3);
    EXPECT_EQ(found_while_open, (std::vector<std::wstring>{L"Block Zefra", L"HXVT/08", L"UB/350 receiver"}));
    EXPECT_GT(vertices_while_open, vertices + 3) << "the panel comes with its built-in parts";
    EXPECT_NE(title_while_open, title);

    // Closed: the plant as opened.
    EXPECT_TRUE(plant::detached_devices(document->plant_).empty());
    EXPECT_EQ(document->plant_.num_vertices(), vertices);
    EXPECT_EQ(frame_->GetTitle(), title);
    EXPECT_FALSE(document->can_undo());
    EXPECT_TRUE(document->is_saved());
    EXPECT_TRUE(document->has_carried_changes());
    run_menu_id(gui::wx::to_toolkit_id(window_->save_id()));
    EXPECT_EQ(file_bytes(plant), saved);

    // Ctrl+Z: nothing to undo, and the opening's changes stay.
    wxtest::clear_messages();
    wxtest::choose_edit_entry(frame_.get(), "Undo");
    const std::vector<wxtest::message_t> shown = wxtest::messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"Nothing to undo");
    wxtest::clear_messages();
    EXPECT_EQ(document->plant_.num_vertices(), vertices);
    run_menu_id(gui::wx::to_toolkit_id(window_->save_id()));
    EXPECT_EQ(file_bytes(plant), saved);
    EXPECT_EQ(frame_->GetTitle(), title);
}

} // namespace
