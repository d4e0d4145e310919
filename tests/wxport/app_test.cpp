// The program's start-up on a real display: the services installed, the main window with its
// menus, tools and caption, a plant of every registered type made through File > New, saved
// under the progress dialog and opened again, a damaged file, a screenshot, the start-up time.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant_types.hpp"
#include "core/progress_hook.hpp"
#include "gui/dispatch.hpp"
#include "shell/config.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "wxport/app.hpp"
#include "wxport/art.hpp"
#include "wxport/wx_menus.hpp"
#include "core/plant_types.hpp"
#include "core/root_node.hpp"
#include "shell/encryption.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"
#include "wxport/factories.hpp"
#include "wxport/ids.hpp"
#include "wxport/ids.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"
#include "answering_file_dialogs.hpp"

namespace {

using test::scripted_file_dialogs_t;

class application : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = wxtest::output_folder() + "/app";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        cfg::get_config()->recent_files.clear();

        // The program's start-up services; message boxes stay recorded and file dialogs
        // scripted, as nobody is there to answer them.
        wxtest::install_program_services();
        dialogs_ = std::make_shared<scripted_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        wxtest::clear_messages();
    }

    void TearDown() override
    {
        if (window_) {
            window_->on_exit();
            wxtest::run_until([&] { return !frame_; }, 3000);
            window_.reset();
        }
        vfs::set_file_dialogs(previous_dialogs_);
        gui::set_callback_exception_reporter(gui::exception_reporter_t());
        doc::set_progress_hook(doc::progress_hook_t());
    }

    void start()
    {
        const auto t0 = std::chrono::steady_clock::now();
        window_ = gui::application_t::get_instance().create_main_window(L"");
        frame_ = dynamic_cast<wxFrame*>(
            dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->frame())->get_window());
        ASSERT_NE(frame_, nullptr);
        ASSERT_TRUE(wxtest::run_until([&] { return frame_->IsShownOnScreen(); }));
        startup_ms_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                          .count();
    }

    // Runs a menu command as the toolkit delivers it.
    void command(int id)
    {
        ASSERT_NE(id, 0);
        wxCommandEvent event(wxEVT_MENU, gui::wx::to_toolkit_id(id));
        event.SetEventObject(frame_.get());
        frame_->GetEventHandler()->ProcessEvent(event);
        wxtest::run_for(20);
    }
    int id_of(const std::wstring& menu, const std::wstring& label)
    {
        const auto* entry = window_->find_entry(menu, label);
        return entry ? entry->id : 0;
    }

    std::string folder_;
    std::shared_ptr<scripted_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    std::unique_ptr<gui::window_t> window_;
    wxWeakRef<wxFrame> frame_;
    long long startup_ms_ = 0;
};

TEST_F(application, main_window_shows_its_menus_and_tools)
{
    // Nothing stored yet (earlier tests of this process may have closed a window and stored its place).
    test::restore_t stored(cfg::get_config()->position, cfg::config_data_t().position);
    start();
    std::printf("start-up time to the main window (window creation until shown): %lld ms\n", startup_ms_);
    EXPECT_EQ(frame_->GetTitle(), wxString("Lumo/Zefra"));

    wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabelText(0), wxString("File"));
    EXPECT_EQ(bar->GetMenuLabelText(1), wxString("Edit"));
    EXPECT_EQ(bar->GetMenuLabelText(2), wxString("Device"));
    EXPECT_EQ(bar->GetMenuLabelText(3), wxString("Help"));
    // The discovery window is part of the program.
    using gui::wx::to_toolkit_id;
    const int discovery = to_toolkit_id(id_of(L"Device", L"Discovery"));
    ASSERT_NE(bar->FindItem(discovery), nullptr);
    EXPECT_TRUE(bar->IsEnabled(discovery));
    // The phone book is there and enabled.
    const int phone_book = to_toolkit_id(id_of(L"Device", L"Phone book"));
    EXPECT_TRUE(bar->IsEnabled(phone_book));
    // Device programming is.
    const int program = to_toolkit_id(id_of(L"Device", L"Program"));
    EXPECT_TRUE(bar->IsEnabled(program));
    EXPECT_TRUE(bar->IsEnabled(to_toolkit_id(id_of(L"Device", L"Configure"))));
    EXPECT_TRUE(bar->IsEnabled(to_toolkit_id(id_of(L"File", L"Open\tCtrl+O"))));

    // Device > Advanced: its five entries, in this order.
    wxMenu* device = bar->GetMenu(2);
    const int advanced_id = device->FindItem("Advanced");
    ASSERT_NE(advanced_id, wxNOT_FOUND);
    wxMenu* advanced = device->FindItem(advanced_id)->GetSubMenu();
    ASSERT_NE(advanced, nullptr);
    std::vector<std::string> advanced_labels;
    for (const wxMenuItem* item : advanced->GetMenuItems())
        advanced_labels.push_back(item->GetItemLabelText().utf8_string());
    EXPECT_EQ(advanced_labels, (std::vector<std::string>{"FW update", "Modular FW version", " Corvane Sensor data",
                                                         " Corvane version", "Injection"}));

    // Nothing stored yet: the frame at 10, 10 with 640 x 480 pixels.
    EXPECT_EQ(frame_->GetRect(), wxRect(10, 10, 640, 480));

    wxToolBar* tools = frame_->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetToolsCount(), 8u);
    EXPECT_TRUE(tools->GetToolEnabled(to_toolkit_id(window_->open_id())));
    EXPECT_TRUE(tools->GetToolEnabled(program));
    EXPECT_TRUE(tools->GetToolEnabled(phone_book));
    EXPECT_TRUE(tools->GetToolEnabled(discovery));

    // A screenshot of the whole frame (menus, tools, notebook, status bar), not blank.
    // Taken once the tool bar shows its pictures.
    EXPECT_TRUE(wxtest::run_until([&] { return wxtest::count_colours(wxtest::capture(tools)) >= 4; }, 10000));
    const std::string shot = wxtest::save_screen_area(frame_->GetScreenRect(), "main_window");
    ASSERT_FALSE(shot.empty()) << "the screen area of the main window is blank or unreadable";
    wxImage image(wxString(shot), wxBITMAP_TYPE_PNG);
    EXPECT_GE(wxtest::count_colours(image), 8u);
    std::printf("screenshot: %s\n", shot.c_str());
}

TEST_F(application, every_plant_type_is_made_saved_and_reopened_with_the_same_caption)
{
    start();
    const auto& types = doc::document_types();
    ASSERT_FALSE(types.empty());
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i].title);
        command(id_of(L"New", translate(types[i].title)));
        ASSERT_TRUE(window_->get_document());
        EXPECT_TRUE(frame_->GetTitle().StartsWith("Lumo/Zefra - " + wxString(translate(types[i].title)) + " - "));

        const std::wstring path = from_utf8(folder_ + "/plant" + std::to_string(i)) + types[i].extension;
        dialogs_->answers.push_back(path);
        command(window_->save_id());  // saved under the progress dialog
        ASSERT_TRUE(std::filesystem::exists(to_utf8(path)));
        const wxString caption = frame_->GetTitle();
        EXPECT_TRUE(caption.EndsWith(" - plant" + std::to_string(i))) << caption;

        window_->set_document(nullptr);
        ASSERT_TRUE(window_->open_file(path));
        EXPECT_EQ(frame_->GetTitle(), caption);
    }
    EXPECT_TRUE(wxtest::messages().empty());
    // The recent list shows the last five, newest first.
    const auto recent = cfg::get_config()->recent_files;
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(vfs::get_file_name(recent.front()), L"plant" + std::to_wstring(types.size() - 1) + types.back().extension);
}

TEST_F(application, a_damaged_file_is_refused_and_the_program_keeps_running)
{
    start();
    const std::wstring path = from_utf8(folder_ + "/damaged.quor-tarn");
    std::ofstream(to_utf8(path)) << "22 serialization::archive 18 garbage";
    dialogs_->answers.push_back(path);
    command(window_->open_id());
    EXPECT_FALSE(window_->get_document());
    const auto messages = wxtest::messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::wstring head = L"Cannot load file " + path + L".\n";
    EXPECT_EQ(messages[0].text.rfind(head, 0), 0u) << to_utf8(messages[0].text);
    EXPECT_GT(messages[0].text.size(), head.size());
    std::printf("damaged file message: %s\n", to_utf8(messages[0].text).c_str());

    // Still running: the frame is there and a posted call runs.
    bool ran = false;
    gui::post_to_main_window([&] { ran = true; });
    EXPECT_TRUE(wxtest::run_until([&] { return ran; }));
    EXPECT_TRUE(frame_ && frame_->IsShown());
}

TEST_F(application, a_file_dropped_on_the_views_opens_in_the_main_window)
{
    start();
    const std::wstring path = from_utf8(folder_ + "/dropped.quor-zefra");
    command(id_of(L"New", translate(doc::document_types().front().title)));
    ASSERT_TRUE(window_->get_document()->save_as(path));
    window_->set_document(nullptr);

    auto* notebook = dynamic_cast<gui::wx::wxMyNotebook*>(
        dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->views_notebook())->get_window());
    ASSERT_NE(notebook, nullptr);
    notebook->drop_files({from_utf8(folder_), path});  // the folder is skipped
    EXPECT_TRUE(wxtest::run_until([&] { return window_->get_document() != nullptr; }));
    EXPECT_EQ(window_->get_document()->file_, path);
}

TEST_F(application, start_up_services_reach_the_other_layers)
{
    // The root node keeps its key in the stored-text form.
    ASSERT_TRUE(plant::root_key_encryptor());
    EXPECT_EQ(plant::root_key_encryptor()(L"A0A1A2A3A4A5"), vfs::encrypt_text(L"A0A1A2A3A4A5"));
    // "text-docs" adds the text plant files to the filters.
    const bool saved = opt::text_docs.value;
    opt::text_docs.value = true;
    EXPECT_NE(doc::make_open_file_filter().find(L"*.txt"), std::wstring::npos);
    opt::text_docs.value = false;
    EXPECT_EQ(doc::make_open_file_filter().find(L"*.txt"), std::wstring::npos);
    opt::text_docs.value = saved;

    // A language without a catalogue leaves the interface untranslated, without a message.
    const std::wstring language = cfg::get_config()->language;
    cfg::get_config()->language = L"xx_NOWHERE";
    {
        wxLocale locale;
        gui::wx::load_interface_language(locale);
    }
    cfg::get_config()->language = language;
    EXPECT_EQ(std::wstring(translate(L"Open\tCtrl+O")), L"Open\tCtrl+O");
    EXPECT_TRUE(wxtest::messages().empty());
}

TEST_F(application, exit_closes_the_frame_and_keeps_the_code)
{
    start();
    gui::set_exit_code(0);
    gui::exit_application(0);
    EXPECT_TRUE(wxtest::run_until([&] { return !frame_; }, 3000));
    EXPECT_EQ(gui::get_exit_code(), 0);
    window_.reset();
}

// The number of pixels that are not fully transparent.
std::size_t visible_pixels(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return 0;
    const wxImage image = bitmap.ConvertToImage();
    std::size_t count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!image.HasAlpha() || image.GetAlpha(x, y) > 0)
                ++count;
    return count;
}

TEST_F(application, every_picture_the_main_window_names_is_a_theme_picture_or_a_resource)
{
    start();
    const std::string resources = std::string(LZ_SOURCE_DIR) + "/resources";
    auto check = [&](const std::wstring& image, const std::wstring& where) {
        SCOPED_TRACE(to_utf8(where + L": " + image));
        if (!gui::wx::standard_art_name(image).empty()) {
            const wxBitmap art = gui::wx::find_standard_image(image, 16);
            ASSERT_TRUE(art.IsOk());
            EXPECT_EQ(art.GetSize(), wxSize(16, 16));
            EXPECT_GT(visible_pixels(art), 16u);
            return;
        }
        const std::string menu_file = resources + "/Graphics/menu/" + to_utf8(image);
        const std::string icon_file = resources + "/icons/" + to_utf8(image) + ".ico";
        if (std::filesystem::exists(menu_file)) {
            wxImage picture(wxString(menu_file), wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(picture.IsOk());
            EXPECT_EQ(picture.GetSize(), wxSize(16, 16));
            // Drawn at the general folder's size as well.
            wxImage large(wxString(resources + "/Graphics/" + to_utf8(image)), wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(large.IsOk());
            EXPECT_EQ(large.GetSize(), wxSize(32, 32));
            return;
        }
        // An icon resource: 16, 24 and 32 pixels in one file, as image lists read it.
        ASSERT_TRUE(std::filesystem::exists(icon_file)) << "no picture";
        ASSERT_EQ(wxImage::GetImageCount(wxString(icon_file), wxBITMAP_TYPE_ICO), 3);
        for (int index = 0; index < 3; ++index) {
            wxImage picture(wxString(icon_file), wxBITMAP_TYPE_ICO, index);
            ASSERT_TRUE(picture.IsOk());
            EXPECT_EQ(picture.GetWidth(), 16 + 8 * index);
        }
    };
    std::size_t named = 0;
    for (const auto& entry : window_->menu_entries())
        if (!entry.image.empty()) {
            check(entry.image, entry.menu + L" > " + entry.label);
            ++named;
        }
    for (const auto& tool : window_->tools())
        if (!tool.image.empty())
            check(tool.image, L"tool " + tool.label);
    for (const wchar_t* image : {L"new.png", L"reload.png", L"advanced.png", L"connected.png"})
        check(image, L"submenu or status bar");
    EXPECT_GT(named, 15u);
    // The pictures of the dialogs and the frame.
    EXPECT_EQ(wxImage(wxString(resources + "/Graphics/logo.png"), wxBITMAP_TYPE_PNG).GetSize(), wxSize(64, 64));
    EXPECT_TRUE(wxImage(wxString(resources + "/Graphics/lock.png"), wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_EQ(wxImage(wxString(resources + "/icons/appicon.png"), wxBITMAP_TYPE_PNG).GetSize(), wxSize(48, 48));
    EXPECT_TRUE(gui::wx::standard_art_name(L"book.png").empty());  // one of our own

    // The frame's standard entries and tools show the theme's pictures (no file of that name
    // is in the test program's folder).
    wxMenuItem* save = frame_->GetMenuBar()->FindItem(gui::wx::to_toolkit_id(window_->save_id()));
    ASSERT_NE(save, nullptr);
    EXPECT_GT(visible_pixels(save->GetBitmap()), 16u);
    const wxToolBarToolBase* save_tool = frame_->GetToolBar()->FindById(gui::wx::to_toolkit_id(window_->save_id()));
    ASSERT_NE(save_tool, nullptr);
    EXPECT_GT(visible_pixels(save_tool->GetNormalBitmap()), 16u);
    EXPECT_GT(visible_pixels(gui::wx::find_menu_image(L"quit.png")), 16u);
}

// GTK is told to skip the GL driver only while the toolkit starts, and only when the user
// set nothing: the programs launched later see the user's environment.
TEST(start_up_environment, gl_is_skipped_at_display_open_and_the_environment_put_back)
{
    const char* const before = std::getenv("GDK_GL");
    const std::string saved = before ? before : "";
    const struct {
        const char* name;
        const char* user_value;  // null: not set
    } cases[] = {{"not set by the user", nullptr}, {"set by the user", "always"}, {"set empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.user_value)
            ::setenv("GDK_GL", c.user_value, 1);
        else
            ::unsetenv("GDK_GL");
        gui::wx::skip_gl_at_display_open();
        const char* during = std::getenv("GDK_GL");
        ASSERT_NE(during, nullptr);
        EXPECT_STREQ(during, c.user_value ? c.user_value : "disable");
        gui::wx::restore_gl_environment();
        const char* after = std::getenv("GDK_GL");
        if (c.user_value) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, c.user_value);
        } else {
            EXPECT_EQ(after, nullptr);
        }
        // A second restore changes nothing.
        gui::wx::restore_gl_environment();
        EXPECT_EQ(std::getenv("GDK_GL") != nullptr, c.user_value != nullptr);
    }
    if (before)
        ::setenv("GDK_GL", saved.c_str(), 1);
    else
        ::unsetenv("GDK_GL");
}

} // namespace
