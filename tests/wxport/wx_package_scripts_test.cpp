// Package scripts under the real toolkit: the package listing and "Injection" run their scripts
// off the GUI thread behind a progress dialog whose Cancel (or close box) stops them, while the
// GUI thread keeps handling events; a question a script asks is put on the GUI thread, and its
// Cancel lets the script go on with 0.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "answering_file_dialogs.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "customisation/resource_archive.hpp"
#include "panels/resource_packages.hpp"
#include "shell/folders.hpp"
#include "wx_test_support.hpp"

namespace {

// A script that runs until its budget (10 s) ends it.
constexpr const char* endless_texts = "(let loop () (text 0 \"x\") (loop))";
constexpr const char* endless_erases = "(let loop () (erase 1 2) (loop))";

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The shown modal dialog with a "Cancel" button (a worker's progress); null when none.
wxDialog* cancellable_dialog()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top);
            dialog && dialog->IsModal() && dialog->IsShownOnScreen() && wxtest::shown_button(dialog, "Cancel"))
            return dialog;
    return nullptr;
}

// Watches for the progress dialog from the GUI thread's own timer: once it is up, lets the GUI
// thread tick a while (it is free while the script runs), then stops the work with the dialog's
// Cancel button or its close box.
class stopper_t {
public:
    explicit stopper_t(bool close_box) : close_box_(close_box)
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        timer_.Start(20);
    }
    ~stopper_t() { timer_.Stop(); }

    bool saw_dialog() const { return seen_ != nullptr; }
    // Ticks of the GUI thread's timer while the dialog was up, before the stop.
    int ticks_while_running() const { return ticks_while_running_; }
    bool stopped() const { return stopped_; }

private:
    void tick()
    {
        if (stopped_)
            return;
        wxDialog* dialog = cancellable_dialog();
        if (!dialog)
            return;
        seen_ = dialog;
        if (++ticks_while_running_ < 15)
            return;
        stopped_ = true;
        if (close_box_)
            dialog->Close();
        else
            wxtest::press(wxtest::shown_button(dialog, "Cancel"));
    }

    bool close_box_;
    wxTimer timer_;
    wxDialog* seen_ = nullptr;
    int ticks_while_running_ = 0;
    bool stopped_ = false;
};

class wx_package_scripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = wxtest::output_folder() + "/package_scripts";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previous_skins_ = resources::set_skin_folder(from_utf8(folder_ + "/skins"));
        wxtest::install_program_services();
        dialogs_ = std::make_shared<test::scripted_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        wxtest::clear_messages();
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        resources::set_skin_folder(previous_skins_);
        wxtest::clear_messages();
    }

    std::string folder_;
    std::wstring previous_skins_;
    std::shared_ptr<test::scripted_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
};

class wx_listing_stop : public wx_package_scripts, public ::testing::WithParamInterface<bool> {};

// Three packages whose text files would each run to the budget: the listing's dialog has a
// Cancel (and its close box does the same), the GUI thread stays free meanwhile, and what was
// not read is listed by its folder's name and named as not read in one box.
TEST_P(wx_listing_stop, stops_the_scripts_and_names_what_was_not_read)
{
    for (const char* code : {"xa", "xb", "xc"})
        write_file(std::filesystem::path(folder_) / "skins" / code / "default.txt", endless_texts);
    gui::resource_package_list_t list;
    {
        stopper_t stopper(GetParam());
        gui::list_resource_packages(list, resources::default_text_path);
        EXPECT_TRUE(stopper.saw_dialog()) << "no progress dialog with a Cancel";
        EXPECT_TRUE(stopper.stopped());
        EXPECT_GE(stopper.ticks_while_running(), 15) << "the GUI thread was held while a script ran";
    }
    ASSERT_EQ(list.size(), 4u);
    const auto shown = wxtest::messages();
    ASSERT_EQ(shown.size(), 1u);
    const std::wstring& text = shown[0].text;
    EXPECT_NE(text.find(L"The listing was canceled; these resource packages were not read"), std::wstring::npos)
        << to_utf8(text);
    for (const char* code : {"/xa", "/xb", "/xc"})
        EXPECT_NE(text.find(from_utf8(code)), std::wstring::npos) << code << " not named: " << to_utf8(text);
    EXPECT_EQ(text.find(L"time budget"), std::wstring::npos) << "a script ran to its budget: " << to_utf8(text);
}

INSTANTIATE_TEST_SUITE_P(stops, wx_listing_stop, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "close_box" : "cancel_button"); });

// "Injection" with a package that floods the pool with erases: the script runs behind a
// progress dialog while the GUI thread keeps ticking, and Cancel ends it naming the package.
TEST_F(wx_package_scripts, injection_runs_an_erase_flood_off_the_gui_thread_until_cancel)
{
    const auto script = std::filesystem::path(folder_) / "flood" / "script.txt";
    write_file(script, endless_erases);
    dialogs_->answers.push_back(from_utf8(script.string()));
    {
        stopper_t stopper(false);
        gui::send_resource_archive_no_plant();
        EXPECT_TRUE(stopper.saw_dialog()) << "the script ran without a progress dialog with a Cancel";
        EXPECT_GE(stopper.ticks_while_running(), 15) << "the GUI thread was held while the script ran";
    }
    const auto shown = wxtest::messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"Package script.txt: Operation canceled in file script.txt") << to_utf8(shown[0].text);
}

// A question of a package's script is asked on the GUI thread; Cancel answers 0 and the script
// goes on (its next message shows).
TEST_F(wx_package_scripts, a_question_is_asked_on_the_gui_thread_and_cancel_lets_the_script_go_on)
{
    const auto script = std::filesystem::path(folder_) / "question" / "script.txt";
    write_file(script, "(if (= (message \"Go on?\" 1) 0) (message \"went on\"))");
    dialogs_->answers.push_back(from_utf8(script.string()));
    const std::thread::id gui_thread = std::this_thread::get_id();
    std::vector<std::wstring> asked;
    bool all_on_gui_thread = true;
    auto recorder = gui::set_message_box_hook([&](int style, const std::wstring& text, const std::wstring&) {
        asked.push_back(text);
        all_on_gui_thread = all_on_gui_thread && std::this_thread::get_id() == gui_thread;
        return static_cast<int>((style & mb_cancel_e) ? mb_result_cancel_e : mb_result_ok_e);
    });
    gui::send_resource_archive_no_plant();
    gui::set_message_box_hook(recorder);
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"Go on?", L"went on"}));
    EXPECT_TRUE(all_on_gui_thread);
}

} // namespace
