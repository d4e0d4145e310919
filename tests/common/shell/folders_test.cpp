// Per-user and program folders, file-dialog filters, the file and folder dialogs, listings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/folders.hpp"
#include "user_folders_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using shell_test::mode_of;
using shell_test::write_bytes;

TEST(file_filter_test, a_saved_name_without_extension_takes_the_chosen_entrys)
{
    const std::wstring filter = vfs::make_file_filter(L"Zefra plant", L".quor-zefra", false) +
                                vfs::make_file_filter(L"Text", L".txt", false) + L"Any|*.*|Odd|a*.txt|Two|*.htm;*.html";
    struct row_t {
        const wchar_t* path;
        int index;
        const wchar_t* saved;
    };
    const row_t rows[] = {
        {L"/home/u/g1", 0, L"/home/u/g1.quor-zefra"},
        {L"/home/u/g1", 1, L"/home/u/g1.txt"},
        {L"g1", 0, L"g1.quor-zefra"},
        {L"/home/u/g1.bak", 0, L"/home/u/g1.bak"},       // an extension of its own
        {L"/home/u/g1.quor-zefra", 0, L"/home/u/g1.quor-zefra"},
        {L"/home/my.plants/g1", 0, L"/home/my.plants/g1.quor-zefra"},  // a dot in a folder
        {L"/home/u/.g1", 0, L"/home/u/.g1.quor-zefra"},  // a leading dot
        {L"/home/u/g1", 2, L"/home/u/g1"},               // "*.*"
        {L"/home/u/g1", 3, L"/home/u/g1"},               // not a plain "*.ext"
        {L"/home/u/g1", 4, L"/home/u/g1.htm"},           // the first of two patterns
        {L"/home/u/g1", 5, L"/home/u/g1"},               // past the last entry
        {L"/home/u/g1", -1, L"/home/u/g1"},
        {L"/home/u/", 0, L"/home/u/"},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(vfs::add_filter_extension(row.path, filter, row.index), row.saved) << row.path << " " << row.index;
}

class folders_test : public shell_test::user_folders_fixture {};

TEST(file_filter_test, single_filter_pairs)
{
    EXPECT_EQ(vfs::make_file_filter(L"Plant", L".quor-zefra", true), L"Plant files (*.quor-zefra)|*.quor-zefra");
    EXPECT_EQ(vfs::make_file_filter(L"Single plate Tarn plant", L".quor-tarn", false),
              L"Single plate Tarn plant files (*.quor-tarn)|*.quor-tarn|");
    // The addressing report's "Text files": the word once.
    EXPECT_EQ(vfs::make_file_filter(L"Text files", L".html", true), L"Text files (*.html)|*.html");
    EXPECT_EQ(vfs::make_file_filter(L"Profiles", L".txt", true), L"Profiles files (*.txt)|*.txt");
    std::wstring filter = L"Text";
    vfs::append_filter_pattern(filter, L".txt");
    EXPECT_EQ(filter, L"Text (*.txt)|*.txt");
}

TEST(file_filter_test, combined_first_pair_of_an_open_dialog)
{
    struct case_t {
        std::wstring filter;
        std::wstring combined;
    };
    const case_t cases[] = {
        {L"", L""},
        {L"A (*.a)|*.a", L""},
        {L"A (*.a)|*.a|B (*.b)|*.b", L"All files (*.a;*.b)|*.a;*.b|"},
        {L"A (*.a)|*.a|B (*.b)|*.b|", L"All files (*.a;*.b)|*.a;*.b|"},
        {L"A (*.a)|*.a|T (*.txt)|*.txt|X (*.xml)|*.xml|A2 (*.a)|*.a", L"All files (*.a)|*.a|"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(vfs::make_all_files_filter(c.filter), c.combined) << to_utf8(c.filter);

    // The combined list is shown in brackets only while it is shorter than 48 characters.
    const std::wstring a = L"*." + std::wstring(21, L'a');
    const std::wstring b47 = L"*." + std::wstring(21, L'b');
    const std::wstring b48 = L"*." + std::wstring(22, L'b');
    ASSERT_EQ((a + L";" + b47).size(), 47u);
    EXPECT_EQ(vfs::make_all_files_filter(L"A (" + a + L")|" + a + L"|B (" + b47 + L")|" + b47),
              L"All files (" + a + L";" + b47 + L")|" + a + L";" + b47 + L"|");
    EXPECT_EQ(vfs::make_all_files_filter(L"A (" + a + L")|" + a + L"|B (" + b48 + L")|" + b48),
              L"All files |" + a + L";" + b48 + L"|");
}

TEST(file_filter_test, plant_file_filter_with_text_documents)
{
    // The open filter of three plant types, with the text and generic XML entries that
    // "text-docs" adds: those two stay out of the combined entry.
    const std::wstring filter = vfs::make_file_filter(L"Zefra plant", L".quor-zefra", false) +
                                vfs::make_file_filter(L"Tarn plant", L".quor-tarn", false) +
                                vfs::make_file_filter(L"GSM plant", L".quor-gsm", false) +
                                vfs::make_file_filter(L"Text plant", L".txt", false) +
                                vfs::make_file_filter(L"XML plant", L".xml", true);
    EXPECT_EQ(vfs::make_all_files_filter(filter), L"All files (*.quor-zefra;*.quor-tarn;*.quor-gsm)|"
                                                  L"*.quor-zefra;*.quor-tarn;*.quor-gsm|");
}

TEST_F(folders_test, per_user_folders_are_private_and_follow_xdg)
{
    EXPECT_EQ(to_utf8(vfs::get_config_file_path(false)), config_file());
    EXPECT_EQ(mode_of(config_brand()), 0700u);
    EXPECT_EQ(mode_of(version_folder()), 0700u);
    EXPECT_EQ(mode_of(config_root_), 0700u) << "missing parents are created private too";

    const std::string common = state_root_ + "/.quor/lumozefra-common";
    EXPECT_EQ(to_utf8(vfs::get_common_config_folder()), common);
    EXPECT_EQ(mode_of(common), 0700u);
    EXPECT_EQ(to_utf8(vfs::get_log_folder()), state_root_ + "/.quor/logs");
    const std::string saved = state_root_ + "/.quor/lumozefra-saved";
    EXPECT_EQ(to_utf8(vfs::get_script_save_folder()), saved);
    EXPECT_EQ(mode_of(saved), 0700u);

    // Without (or with a relative) XDG variable the home folder's defaults are used.
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(to_utf8(vfs::get_config_file_path(false)), home_ + "/.config/.quor/lumozefra-7.1.0/config.cfg");
    EXPECT_EQ(to_utf8(vfs::get_common_config_folder()), home_ + "/.local/state/.quor/lumozefra-common");
    EXPECT_EQ(mode_of(home_ + "/.config/.quor/lumozefra-7.1.0"), 0700u);

    // An existing folder keeps its mode.
    fs::create_directories(root_ + "/open");
    fs::permissions(root_ + "/open", fs::perms::all);
    EXPECT_TRUE(vfs::create_private_folder(from_utf8(root_ + "/open")));
    EXPECT_EQ(mode_of(root_ + "/open"), 0777u);
}

TEST_F(folders_test, configuration_pick_up_takes_the_most_recent_version_folder)
{
    const auto now = fs::file_time_type::clock::now();
    const auto make = [&](const std::string& folder, int hours_ago) {
        const std::string path = config_brand() + "/" + folder + "/config.cfg";
        write_bytes(path, folder);
        fs::last_write_time(path, now - std::chrono::hours(hours_ago));
        return path;
    };
    make("lumozefra-6.0.0", 5);
    const std::string newer = make("lumozefra-7.0.0", 2);
    make("other-9.9", 0);                       // wrong prefix
    make("lumozefra-5.0.0/lumozefra-8.0.0", 0); // not descended into
    write_bytes(config_brand() + "/lumozefra-9.0.0", "a file, not a folder");

    EXPECT_EQ(to_utf8(vfs::get_config_file_path(true)), newer);
    EXPECT_EQ(to_utf8(vfs::get_config_file_path(false)), config_file());

    const std::string common = make("lumozefra-common", 1);
    EXPECT_EQ(to_utf8(vfs::get_config_file_path(true)), common);

    write_bytes(config_file(), "mine");
    EXPECT_EQ(to_utf8(vfs::get_config_file_path(true)), config_file());
}

TEST(program_folder_test, is_the_executable_folder)
{
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(to_utf8(vfs::get_program_file_path(L"locale")), exe.parent_path().string() + "/locale");
    EXPECT_EQ(to_utf8(vfs::get_program_file_path(L"Graphics/ding.wav")),
              exe.parent_path().string() + "/Graphics/ding.wav");
    EXPECT_EQ(vfs::get_plant_file_description(), L"Lumo/Zefra");
}

// ---- dialogs -------------------------------------------------------------------------------

struct fake_dialogs_t : vfs::file_dialogs_t {
    bool show_file_dialog(bool open, const std::wstring& title, const std::wstring& start_folder,
                          const std::wstring& default_file, const std::wstring& filter, std::wstring& chosen) override
    {
        calls.push_back({open, title, start_folder, default_file, filter});
        if (answer.empty())
            return false;
        chosen = answer;
        return true;
    }
    bool show_folder_dialog(const std::wstring& message, const std::wstring& start_folder, std::wstring& chosen) override
    {
        calls.push_back({true, message, start_folder, L"", L""});
        if (answer.empty())
            return false;
        chosen = answer;
        return true;
    }
    struct call_t {
        bool open;
        std::wstring title, start_folder, default_file, filter;
    };
    std::vector<call_t> calls;
    std::wstring answer;
};

class dialogs_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        dialogs_ = std::make_shared<fake_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        previous_hook_ = gui::set_message_box_hook([this](int style, const std::wstring& text, const std::wstring& caption) {
            boxes_.push_back({style, text, caption});
            return box_answer_;
        });
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        gui::set_message_box_hook(previous_hook_);
        user_folders_fixture::TearDown();
    }
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    gui::message_box_hook_t previous_hook_;
    struct box_t {
        int style;
        std::wstring text, caption;
    };
    std::shared_ptr<fake_dialogs_t> dialogs_;
    std::vector<box_t> boxes_;
    int box_answer_ = mb_result_no_e;
};

TEST_F(dialogs_test, open_shows_the_combined_filter_first_and_asks_nothing)
{
    const std::string existing = root_ + "/plants/a.quor-zefra";
    write_bytes(existing, "x");
    dialogs_->answer = from_utf8(existing);
    const std::wstring filter = L"A (*.a)|*.a|B (*.b)|*.b";
    EXPECT_EQ(vfs::choose_file(true, filter, L"/plants/last.quor-zefra"), from_utf8(existing));
    ASSERT_EQ(dialogs_->calls.size(), 1u);
    const fake_dialogs_t::call_t& call = dialogs_->calls[0];
    EXPECT_TRUE(call.open);
    EXPECT_EQ(call.title, L"Open file");
    EXPECT_EQ(call.start_folder, L"/plants");
    EXPECT_EQ(call.default_file, L"/plants/last.quor-zefra");
    EXPECT_EQ(call.filter, L"All files (*.a;*.b)|*.a;*.b|" + filter);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(dialogs_test, saving_over_an_existing_file_needs_a_yes)
{
    const std::string existing = root_ + "/a.quor-zefra";
    write_bytes(existing, "x");
    dialogs_->answer = from_utf8(existing);
    const std::wstring filter = L"A (*.a)|*.a|B (*.b)|*.b";

    EXPECT_EQ(vfs::choose_file(false, filter, L""), L"") << "answered No";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"The file already exists. Do you want to overwrite it?");
    EXPECT_EQ(boxes_[0].caption, L"Lumo/Zefra");
    EXPECT_EQ(boxes_[0].style, mb_yes_no_e | mb_yes_no_default_no_e | mb_question_e);
    EXPECT_EQ(dialogs_->calls[0].title, L"Save file");
    EXPECT_EQ(dialogs_->calls[0].filter, filter) << "no combined entry when saving";

    box_answer_ = mb_result_yes_e;
    EXPECT_EQ(vfs::choose_file(false, filter, L""), from_utf8(existing));

    dialogs_->answer = from_utf8(root_ + "/new.quor-zefra");
    EXPECT_EQ(vfs::choose_file(false, filter, L""), dialogs_->answer);
    EXPECT_EQ(boxes_.size(), 2u) << "a new file needs no question";

    dialogs_->answer.clear();
    EXPECT_EQ(vfs::choose_file(true, filter, L""), L"") << "cancelled";
    vfs::set_file_dialogs(nullptr);
    EXPECT_EQ(vfs::choose_file(true, filter, L""), L"") << "no dialogs installed";
}

TEST_F(dialogs_test, folder_dialog)
{
    dialogs_->answer = L"/var/logs";
    EXPECT_EQ(vfs::choose_folder(L"Choose the log folder", L"/tmp"), L"/var/logs");
    EXPECT_EQ(dialogs_->calls.back().title, L"Choose the log folder");
    EXPECT_EQ(dialogs_->calls.back().start_folder, L"/tmp");
    dialogs_->answer.clear();
    EXPECT_EQ(vfs::choose_folder(L"x", L"/tmp"), L"");
}

// ---- listings ---------------------------------------------------------------------------------

TEST_F(folders_test, locale_folders_and_listings)
{
    const std::string locale = root_ + "/locale";
    write_bytes(locale + "/it/default.mo", "");
    write_bytes(locale + "/de/default.mo", "");
    write_bytes(locale + "/CVS/default.mo", "");
    write_bytes(locale + "/fr/other.mo", "");
    write_bytes(locale + "/logo_quor.bmp", "");
    write_bytes(locale + "/.hidden.wav", "");
    write_bytes(locale + "/ding.wav", "");

    std::vector<std::pair<std::wstring, std::wstring>> languages;
    vfs::list_locale_folders(from_utf8(locale), L"default.mo", languages);
    std::set<std::wstring> names;
    for (const auto& entry : languages) {
        names.insert(entry.first);
        EXPECT_EQ(entry.second, get_language_description(entry.first));
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"it", L"de"}));

    std::vector<std::pair<std::wstring, std::wstring>> logos;
    vfs::list_locale_folders(from_utf8(locale), L"logo_quor.bmp", logos);
    std::set<std::wstring> files;
    for (const auto& entry : logos)
        files.insert(entry.first);
    EXPECT_EQ(files, (std::set<std::wstring>{L"logo_quor.bmp", L".hidden.wav", L"ding.wav"}));

    std::vector<std::wstring> listed;
    EXPECT_TRUE(vfs::list_folder(from_utf8(locale), L"*.wav", listed));
    EXPECT_EQ(std::set<std::wstring>(listed.begin(), listed.end()), (std::set<std::wstring>{L".hidden.wav", L"ding.wav"}));
    listed.clear();
    EXPECT_TRUE(vfs::list_folder(from_utf8(locale), L"", listed));
    EXPECT_EQ(listed.size(), 7u);
    EXPECT_FALSE(vfs::list_folder(from_utf8(root_ + "/missing"), L"*", listed));
}

} // namespace
