// The package lists of the customisation and the property page (with the language names the
// customisation layer reads), the stored logos, and the import of packages from zip archives.
#include "customisation/package_lists.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "customisation/package_parsers.hpp"
#include "firmware/scheme_machine.hpp"
#include "package_fixture.hpp"
#include "support/answering_file_dialogs.hpp"
#include "support/restore.hpp"

namespace package_test {

std::vector<std::wstring> rows(const gui::resource_package_list_t& list)
{
    std::vector<std::wstring> out;
    for (const auto& package : list)
        out.push_back(package.folder + L"=" + package.name);
    return out;
}

class package_lists_test : public package_fixture {
protected:
    std::vector<std::wstring> scan(const wchar_t* file, bool customising)
    {
        gui::resource_package_list_t list{{L"stale", L"Stale"}};
        gui::scan_resource_packages(list, file, customising);
        return rows(list);
    }

    test::restore_t<gui::language_name_reader_t> reader_{gui::language_name_reader(), gui::language_name_reader_t()};
};

TEST_F(package_lists_test, lists_name_packages_by_their_text_and_prefer_the_user_copy)
{
    resources::install_package_lists();
    put(skin_, "it/default.txt", "(text 0 \"Italiano\")");
    put(skin_, "de/default.txt", "(text 0 \"Deutsch\")");
    put(skin_, "zz-none/default.txt", "(text 7 \"no name here\")");
    put(skin_, "CVS/default.txt", "(text 0 \"Never\")");
    put(skin_, "fr/vocal.skin", "(text 0 \"not read\")");
    put(skin_, "de/vocal.skin", "");
    put(skin_, "loose.txt", "");
    put(user_resources(), "de/default.txt", "(text 0 \"Deutsch (mine)\")");
    put(user_resources(), "Greek/default.txt", "(text 0 \"Ellinika\")");
    put(user_resources(), "CVS/default.txt", "(text 0 \"Never\")");

    EXPECT_EQ(scan(resources::default_text_path, true),
              (std::vector<std::wstring>{L"de=Deutsch (mine)", L"it=Italiano", L"zz-none=Unknown", L"de=Deutsch (mine)",
                                         L"Greek=Ellinika", L"<Load new>=<Load new>"}));
    EXPECT_EQ(scan(resources::default_text_path, false),
              (std::vector<std::wstring>{L"de=Deutsch (mine)", L"it=Italiano", L"zz-none=Unknown", L"=Vadiv"}));
    EXPECT_EQ(scan(resources::vocal_skin_path, true),
              (std::vector<std::wstring>{L"fr=French", L"de=German", L"<Load new>=<Load new>"}));
    std::vector<std::wstring> property_page;
    gui::resource_package_list_t list;
    gui::list_resource_packages(list, resources::vocal_skin_path);
    EXPECT_EQ(rows(list), (std::vector<std::wstring>{L"fr=French", L"de=German", L"=Vadiv"}));

    EXPECT_EQ(gui::resolve_package_file(L"de", resources::default_text_path),
              from_utf8(user_resources() + "/de/default.txt"));
    EXPECT_EQ(gui::resolve_package_file(L"it", resources::default_text_path), from_utf8(skin_ + "/it/default.txt"));
    EXPECT_EQ(gui::resolve_package_file(L"pt", resources::vocal_skin_path), from_utf8(skin_ + "/pt/vocal.skin"));
}

TEST_F(package_lists_test, without_packages_only_the_last_row_is_offered)
{
    std::filesystem::remove_all(skin_);
    EXPECT_EQ(scan(resources::default_text_path, false), std::vector<std::wstring>{L"=Vadiv"});
    EXPECT_FALSE(exists(user_resources()));
    EXPECT_EQ(scan(resources::vocal_skin_path, true), std::vector<std::wstring>{L"<Load new>=<Load new>"});
    EXPECT_TRUE(exists(user_resources())); // made for the imports to come
}

TEST_F(package_lists_test, the_logo_list_shows_the_stored_files_then_default_and_load_new)
{
    gui::resource_package_list_t list{{L"stale", L"Stale"}};
    gui::list_logo_files(list);
    EXPECT_EQ(rows(list), (std::vector<std::wstring>{L"<Default>=<Default>", L"<Load new>=<Load new>"}));
    EXPECT_FALSE(exists(user_resources()));

    put(user_resources(), "front.bmp", "BM");
    put(user_resources(), "notes.txt", "");
    put(user_resources(), "de/logo_quor.bmp", "BM");
    put(user_resources(), "en/default.txt", "");
    gui::list_logo_files(list);
    std::vector<std::wstring> shown = rows(list);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(std::vector<std::wstring>(shown.end() - 2, shown.end()),
              (std::vector<std::wstring>{L"<Default>=<Default>", L"<Load new>=<Load new>"}));
    shown.resize(3);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"de=German", L"front.bmp=front.bmp", L"notes.txt=notes.txt"}));
}

// ---- import -----------------------------------------------------------------------------------

class import_test : public package_lists_test {
protected:
    std::wstring import(const std::string& name, const entries_t& entries)
    {
        const std::string path = root_ + "/downloads/" + name;
        make_zip(path, entries);
        return gui::import_package_archive(from_utf8(path));
    }
    std::string package(const std::string& name) const { return user_resources() + "/" + name; }
    std::vector<std::string> files_of(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(std::filesystem::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(import_test, an_archive_becomes_the_package_named_before_its_first_dot)
{
    resources::install_package_lists();
    EXPECT_EQ(import("Greek.v2.zip", {{L"default.txt", "(text 0 \"Ellinika\")"},
                                      {L"vocal.skin", "(sound 0 \"a.wav\")(file 0 \"default.txt\")"},
                                      {L"a.wav", "WAVE"},
                                      {L"readme.txt", "not a package file"}}),
              L"Greek");
    EXPECT_TRUE(message_texts().empty());
    EXPECT_EQ(files_of(package("Greek")), (std::vector<std::string>{"a.wav", "default.txt", "vocal.skin"}));
    EXPECT_EQ(get(package("Greek") + "/a.wav"), "WAVE");
    EXPECT_EQ(scan(resources::default_text_path, true),
              (std::vector<std::wstring>{L"Greek=Ellinika", L"<Load new>=<Load new>"}));

    // Again: the files are replaced.
    EXPECT_EQ(import("Greek.zip", {{L"default.txt", "(text 0 \"Elliniki\")"}}), L"Greek");
    EXPECT_EQ(get(package("Greek") + "/default.txt"), "(text 0 \"Elliniki\")");
}

TEST_F(import_test, a_summary_decides_what_is_copied)
{
    EXPECT_EQ(import("pack.zip", {{L"summary.txt", "(file 0 \"vocal.skin\")(sound 0 \"x.wav\")(file 0 \"other.txt\")"
                                                   "(flash \"x.wav\" 0 16)(send \"go\")"},
                                  {L"default.txt", "(text 0 \"unnamed\")"},
                                  {L"vocal.skin", "(sound 0 \"y.wav\")"},
                                  {L"x.wav", "X"},
                                  {L"y.wav", "Y"},
                                  {L"other.txt", "(sound 0 \"z.wav\")"},
                                  {L"z.wav", "Z"}}),
              L"pack");
    EXPECT_EQ(files_of(package("pack")), (std::vector<std::string>{"vocal.skin", "x.wav", "y.wav"}));
}

TEST_F(import_test, names_leaving_the_package_folder_are_skipped)
{
    EXPECT_EQ(import("hostile.zip", {{L"summary.txt", "(sound 0 \"../../escape.wav\")(sound 0 \"/tmp/abs.wav\")"
                                                      "(file 0 \"vocal.skin\")"},
                                     {L"vocal.skin", "(sound 0 \"ok.wav\")(sound 0 \"..\\\\up.wav\")"},
                                     {L"ok.wav", "OK"}}),
              L"hostile");
    EXPECT_EQ(files_of(common()), (std::vector<std::string>{"resources", "resources/hostile",
                                                            "resources/hostile/ok.wav",
                                                            "resources/hostile/vocal.skin"}));
}

struct refused_case_t {
    const char* name;
    const char* file;
    entries_t entries;  // written as a zip; empty: `bytes` written as they stand
    const char* bytes;
    const wchar_t* message;  // the start of the one message shown (null: imported)
    const char* folder;      // the package folder imported ("" none)
    const wchar_t* cause = nullptr; // the end of that message, when it gives a cause
};

const refused_case_t refused_cases[] = {
    {"no_package_file", "readme.zip", {{L"readme.txt", "x"}, {L"a.wav", "A"}}, "", L"Nothing has been imported from this file.", ""},
    {"not_a_zip", "plain.zip", {}, "plain text", L"Cannot open zip file", ""},
    {"not_named_zip", "script.txt", {}, "(text 0 \"x\")", L"Cannot open zip file", ""},
    {"nameless", ".zip", {{L"default.txt", "x"}}, "", L"Cannot open zip file", ""},
    // A name that leaves the package: the whole archive is refused, and the name shown.
    {"name_leaves_the_package", "escape.zip", {{L"default.txt", "x"}, {L"../../escape.wav", "X"}}, "", L"Cannot open zip file", "", L"\nArchive entry name refused: ../../escape.wav"},
    {"script_error", "broken.zip", {{L"summary.txt", "(sound 0 \"a.wav\")\n(oops)"}, {L"a.wav", "A"}}, "", L"Scheme error", ""},
    {"named_file_missing", "gap.zip", {{L"default.txt", "(text 0 \"x\")"}, {L"vocal.skin", "(sound 0 \"absent.wav\")"}}, "", L"Cannot open archive entry absent.wav", ""},
};

entries_t many_entries(std::size_t count)
{
    entries_t entries{{L"default.txt", "(text 0 \"x\")"}};
    while (entries.size() < count)
        entries.emplace_back(L"f" + std::to_wstring(entries.size()), "");
    return entries;
}

const refused_case_t capped_cases[] = {
    {"most_entries", "many.zip", many_entries(256), "", nullptr, "many"},
    {"too_many_entries", "crowd.zip", many_entries(257), "", L"Cannot open zip file", "",
     L"\nArchive holds too many entries"},
    {"largest_entry", "big.zip", {{L"default.txt", std::string(16u << 20, ' ')}}, "", nullptr, "big"},
    {"entry_too_large", "huge.zip", {{L"default.txt", std::string((16u << 20) + 1, ' ')}}, "", L"Cannot open zip file", "", L"\nArchive entry too large: default.txt"},
};

class import_outcome : public import_test, public ::testing::WithParamInterface<refused_case_t> {};

TEST_P(import_outcome, imports_or_shows_why_nothing_was)
{
    const refused_case_t& c = GetParam();
    const std::string path = root_ + "/downloads/" + c.file;
    if (c.entries.empty())
        shell_test::write_bytes(path, c.bytes);
    else
        make_zip(path, c.entries);
    if (!c.message) {
        EXPECT_EQ(gui::import_package_archive(from_utf8(path)), from_utf8(c.folder));
        EXPECT_TRUE(message_texts().empty());
        return;
    }
    EXPECT_EQ(gui::import_package_archive(from_utf8(path)), L"");
    const std::vector<std::wstring> shown = message_texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << to_utf8(shown[0]);
    if (c.cause) {
        const std::wstring cause(c.cause);
        EXPECT_TRUE(shown[0].size() >= cause.size() && shown[0].compare(shown[0].size() - cause.size(), cause.size(), cause) == 0)
            << to_utf8(shown[0]);
    }
    if (*c.folder)
        EXPECT_TRUE(exists(package(c.folder)));
    else
        EXPECT_FALSE(exists(user_resources()) && !files_of(user_resources()).empty());
}

INSTANTIATE_TEST_SUITE_P(cases, import_outcome, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(caps, import_outcome, ::testing::ValuesIn(capped_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(import_test, files_copied_before_a_script_error_are_not_kept)
{
    EXPECT_EQ(import("broken.zip", {{L"summary.txt", "(sound 0 \"a.wav\")\n(oops)"}, {L"a.wav", "A"}}), L"");
    EXPECT_FALSE(exists(package("broken")));
}

// ---- an import happens whole or not at all ----------------------------------------------------

// The resources folder as it stands: every path below it with its bytes ("<folder>" for folders).
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> found;
    if (!std::filesystem::exists(folder))
        return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        found[name] = entry.is_directory() ? "<folder>" : shell_test::read_bytes(entry.path().string());
    }
    return found;
}

struct whole_case_t {
    const char* name;
    const char* file;
    entries_t entries;
    const wchar_t* message;              // the start of the one message shown (null: none)
    std::vector<std::wstring> mentions;  // what that message must name besides the archive
    std::vector<std::string> files;      // the package folder after the import (empty: refused)
};

const whole_case_t whole_cases[] = {
    // Refused: the resources folder stays as it was.
    {"only_sound_leaves_the_folder", "Up.zip", {{L"summary.txt", "(sound 0 \"../a.wav\")"}, {L"a.wav", "A"}}, L"Nothing has been imported from this file.", {L"../a.wav", L"leaves the package folder"}, {}},
    {"only_sound_is_absolute", "Abs.zip", {{L"summary.txt", "(sound 0 \"/tmp/a.wav\")"}}, L"Nothing has been imported from this file.", {L"/tmp/a.wav", L"leaves the package folder"}, {}},
    {"only_sound_in_a_sub_folder", "Sub.zip", {{L"summary.txt", "(sound 0 \"sub/a.wav\")"}, {L"sub/a.wav", "A"}}, L"Nothing has been imported from this file.", {L"sub/a.wav", L"sub-folder"}, {}},
    {"only_sound_behind_a_backslash", "Back.zip", {{L"summary.txt", "(sound 0 \"sub\\\\a.wav\")"}}, L"Nothing has been imported from this file.", {L"sub\\a.wav", L"sub-folder"}, {}},
    {"no_package_file", "Readme.zip", {{L"readme.txt", "x"}, {L"a.wav", "A"}}, L"Nothing has been imported from this file.", {L"summary.txt, default.txt and vocal.skin"}, {}},
    {"summary_names_nothing_to_import", "Idle.zip", {{L"summary.txt", "(text 0 \"x\")(file 0 \"other.txt\")"}, {L"other.txt", "(sound 0 \"a.wav\")"}, {L"a.wav", "A"}}, L"Nothing has been imported from this file.", {L"no file to import"}, {}},
    {"vocal_script_nests_itself", "Loop.zip", {{L"default.txt", "(text 0 \"Loop\")"}, {L"vocal.skin", "(sound 0 \"a.wav\")(file 0 \"vocal.skin\")"}, {L"a.wav", "A"}}, L"Script files nest more than 8 deep in file vocal.skin", {L"has not been imported"}, {}},
    {"vocal_script_error_after_copies", "Late.zip", {{L"default.txt", "(text 0 \"Late\")"}, {L"vocal.skin", "(sound 0 \"a.wav\")\n(oops)"}, {L"a.wav", "A"}}, L"Scheme error", {L"has not been imported"}, {}},
    {"named_sound_missing", "Gap.zip", {{L"vocal.skin", "(sound 0 \"a.wav\")(sound 0 \"absent.wav\")"}, {L"a.wav", "A"}}, L"Cannot open archive entry absent.wav", {L"has not been imported"}, {}},
    // Imported: what could be written, and a word on what was skipped.
    {"text_package", "Text.zip", {{L"default.txt", "(text 0 \"Text\")"}}, nullptr, {}, {"default.txt"}},
    {"a_sound_in_a_sub_folder_is_skipped", "Part.zip", {{L"vocal.skin", "(sound 0 \"a.wav\")(sound 0 \"sub/b.wav\")(sound 0 \"../c.wav\")(sound 0 \"sub/b.wav\")"}, {L"a.wav", "A"}, {L"sub/b.wav", "B"}}, L"Package \"Part\" (Part.zip) has been imported without these files:", {L"\n   sub/b.wav: the file lies in a sub-folder\n   ../c.wav: the name leaves the package folder"}, {"a.wav", "vocal.skin"}},
    {"a_leading_dot_folder_is_the_package_itself", "Dot.zip", {{L"vocal.skin", "(sound 0 \"./a.wav\")"}, {L"a.wav", "A"}}, nullptr, {}, {"a.wav", "vocal.skin"}},
    {"a_leading_dot_folder_before_a_one_letter_name", "Dots.zip", {{L"vocal.skin", "(sound 0 \"./b\")(sound 0 \"././c\")"}, {L"b", "B"}, {L"c", "C"}}, nullptr, {}, {"b", "c", "vocal.skin"}},
};

class import_whole : public import_test, public ::testing::WithParamInterface<whole_case_t> {};

TEST_P(import_whole, or_names_the_package_and_the_cause)
{
    const whole_case_t& c = GetParam();
    const std::string base = std::string(c.file).substr(0, std::string(c.file).find('.'));
    // An earlier package of the same name, and another one.
    put(user_resources(), base + "/default.txt", "(text 0 \"earlier\")");
    put(user_resources(), base + "/old.wav", "OLD");
    put(user_resources(), "Other/default.txt", "(text 0 \"other\")");
    const auto before = snapshot(user_resources());

    const std::wstring imported = import(c.file, c.entries);
    const std::vector<std::wstring> shown = message_texts();
    if (c.message) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << to_utf8(shown[0]);
        EXPECT_NE(shown[0].find(from_utf8("\"" + base + "\" (" + c.file + ")")), std::wstring::npos)
            << to_utf8(shown[0]);
        for (const std::wstring& mention : c.mentions)
            EXPECT_NE(shown[0].find(mention), std::wstring::npos) << to_utf8(mention) << " in " << to_utf8(shown[0]);
    } else {
        EXPECT_TRUE(shown.empty()) << to_utf8(shown[0]);
    }
    if (c.files.empty()) {
        EXPECT_EQ(imported, L"");
        EXPECT_EQ(snapshot(user_resources()), before);
    } else {
        EXPECT_EQ(imported, from_utf8(base));
        // Files of the same names are replaced, the others stay.
        std::vector<std::string> expected = c.files;
        for (const char* earlier : {"default.txt", "old.wav"})
            if (std::find(expected.begin(), expected.end(), earlier) == expected.end())
                expected.push_back(earlier);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_of(package(base)), expected);
        for (const auto& [name, bytes] : c.entries) {
            if (std::find(c.files.begin(), c.files.end(), to_utf8(name)) != c.files.end()) {
                EXPECT_EQ(get(package(base) + "/" + to_utf8(name)), bytes) << to_utf8(name);
            }
        }
        EXPECT_EQ(get(package(base) + "/old.wav"), "OLD");
        EXPECT_EQ(get(user_resources() + "/Other/default.txt"), "(text 0 \"other\")");
    }
    // The private folder of the import is gone either way.
    for (const std::string& name : files_of(common()))
        EXPECT_EQ(name.find(".import"), std::string::npos) << name;
}

TEST_F(import_test, a_package_that_cannot_be_moved_in_leaves_the_resources_folder_as_it_was)
{
    const entries_t entries{{L"vocal.skin", "(sound 0 \"a.wav\")"}, {L"a.wav", "A"}};
    // A folder where the package puts a file: refused before anything moves.
    put(user_resources(), "Taken/a.wav/inner", "kept");
    put(user_resources(), "Taken/vocal.skin", "(text 0 \"earlier\")");
    // A file where the package folder goes.
    put(user_resources(), "Flat", "a file");
    const auto before = snapshot(user_resources());
    for (const char* file : {"Taken.zip", "Flat.zip"}) {
        EXPECT_EQ(import(file, entries), L"") << file;
        EXPECT_EQ(snapshot(user_resources()), before) << file;
    }
    const std::vector<std::wstring> shown = message_texts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind(L"Package \"Taken\" (Taken.zip) has not been imported: its files cannot be moved into ", 0),
              0u)
        << to_utf8(shown[0]);
    EXPECT_EQ(shown[1].rfind(L"Package \"Flat\" (Flat.zip) has not been imported: its files cannot be moved into ", 0),
              0u)
        << to_utf8(shown[1]);
    for (const std::string& name : files_of(common()))
        EXPECT_EQ(name.find(".import"), std::string::npos) << name;
}

TEST_F(import_test, a_name_skipped_twice_is_listed_once)
{
    EXPECT_EQ(import("Twice.zip", {{L"vocal.skin", "(sound 0 \"sub/b.wav\")(sound 0 \"a.wav\")(sound 0 \"sub/b.wav\")"},
                                   {L"a.wav", "A"},
                                   {L"sub/b.wav", "B"}}),
              L"Twice");
    const std::vector<std::wstring> shown = message_texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], L"Package \"Twice\" (Twice.zip) has been imported without these files:\n"
                        L"   sub/b.wav: the file lies in a sub-folder");
}

TEST_F(import_test, a_file_that_cannot_be_written_is_not_counted_as_imported)
{
    const std::string name = std::string(300, 'n') + ".wav"; // longer than a file name may be
    EXPECT_EQ(import("Long.zip", {{L"summary.txt", "(sound 0 \"" + name + "\")"}, {from_utf8(name), "A"}}), L"");
    const std::vector<std::wstring> shown = message_texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(L"Nothing has been imported from this file.", 0), 0u) << to_utf8(shown[0]);
    EXPECT_NE(shown[0].find(from_utf8(name) + L": the file cannot be written (File name too long)"), std::wstring::npos)
        << to_utf8(shown[0]);
    EXPECT_FALSE(exists(user_resources()));
}

// Sets or clears the immutable flag of a file (which even the superuser cannot rename); false
// where the file system or the process cannot.
bool set_immutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

TEST_F(import_test, a_move_that_fails_part_way_puts_every_file_back)
{
    // The earlier package's b.wav cannot be moved aside: a.wav has been replaced by then.
    put(user_resources(), "Part/a.wav", "OLD A");
    put(user_resources(), "Part/b.wav", "OLD B");
    put(user_resources(), "Part/default.txt", "(text 0 \"earlier\")");
    const std::string stuck = package("Part") + "/b.wav";
    if (!set_immutable(stuck, true))
        GTEST_SKIP() << "the file system or the process cannot make a file immutable here";
    struct unstick_t {
        std::string path;
        ~unstick_t() { set_immutable(path, false); }
    } unstick{stuck};
    const auto before = snapshot(user_resources());

    EXPECT_EQ(import("Part.zip", {{L"vocal.skin", "(sound 0 \"a.wav\")(sound 0 \"b.wav\")"},
                                  {L"a.wav", "NEW A"},
                                  {L"b.wav", "NEW B"}}),
              L"");
    EXPECT_EQ(snapshot(user_resources()), before);
    const std::vector<std::wstring> shown = message_texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(L"Package \"Part\" (Part.zip) has not been imported: its files cannot be moved into ", 0),
              0u)
        << to_utf8(shown[0]);
    for (const std::string& name : files_of(common()))
        EXPECT_EQ(name.find(".import"), std::string::npos) << name;
}

TEST_F(import_test, a_link_in_the_earlier_package_is_replaced_not_written_through)
{
    put(root_, "outside/target.wav", "outside");
    put(user_resources(), "Linked/default.txt", "(text 0 \"earlier\")");
    std::filesystem::create_symlink(root_ + "/outside/target.wav", package("Linked") + "/a.wav");
    EXPECT_EQ(import("Linked.zip", {{L"vocal.skin", "(sound 0 \"a.wav\")"}, {L"a.wav", "A"}}), L"Linked");
    EXPECT_EQ(get(root_ + "/outside/target.wav"), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(package("Linked") + "/a.wav"));
    EXPECT_EQ(get(package("Linked") + "/a.wav"), "A");
}

// The resources folder a first import had to make goes again when the package cannot be
// moved into it; one that was there stays.
TEST_F(import_test, a_failed_first_import_removes_the_resources_folder_it_made)
{
    struct failing_move_t {
        gui::details::package_move_t previous = gui::details::set_package_move(
            [](const std::filesystem::path&, const std::filesystem::path&, const std::filesystem::path&,
               std::error_code& error) {
                error = std::make_error_code(std::errc::io_error);
                return false;
            });
        ~failing_move_t() { gui::details::set_package_move(previous); }
    } failing;
    const entries_t entries{{L"vocal.skin", "(sound 0 \"a.wav\")"}, {L"a.wav", "A"}};
    ASSERT_FALSE(exists(user_resources()));
    EXPECT_EQ(import("First.zip", entries), L"");
    EXPECT_FALSE(exists(user_resources()));
    std::filesystem::create_directories(user_resources());
    EXPECT_EQ(import("First.zip", entries), L"");
    EXPECT_TRUE(exists(user_resources()));
    const std::vector<std::wstring> shown = message_texts();
    ASSERT_EQ(shown.size(), 2u);
    for (const std::wstring& text : shown)
        EXPECT_EQ(text.rfind(L"Package \"First\" (First.zip) has not been imported: its files cannot be moved into ", 0),
                  0u)
            << to_utf8(text);
}

TEST_F(import_test, a_refused_import_makes_no_resources_folder)
{
    EXPECT_EQ(import("Sub.zip", {{L"summary.txt", "(sound 0 \"sub/a.wav\")"}, {L"sub/a.wav", "A"}}), L"");
    EXPECT_EQ(import("Loop.zip", {{L"vocal.skin", "(file 0 \"vocal.skin\")"}}), L"");
    EXPECT_EQ(message_texts().size(), 2u);
    EXPECT_FALSE(exists(user_resources()));
    EXPECT_EQ(import("Loop.zip", {{L"vocal.skin", "(sound 0 \"a.wav\")"}, {L"a.wav", "A"}}), L"Loop");
    EXPECT_EQ(files_of(user_resources()), (std::vector<std::string>{"Loop", "Loop/a.wav", "Loop/vocal.skin"}));
}

INSTANTIATE_TEST_SUITE_P(packages, import_whole, ::testing::ValuesIn(whole_cases),
                         [](const auto& info) { return std::string(info.param.name); });


TEST_F(import_test, the_archive_is_asked_for_zip_files_only)
{
    auto dialogs = std::make_shared<test::answering_file_dialogs_t>();
    test::installed_t installed(vfs::set_file_dialogs, dialogs);
    EXPECT_EQ(gui::import_package(), L"");
    EXPECT_TRUE(message_texts().empty());
    ASSERT_EQ(dialogs->asked.size(), 1u);
    EXPECT_EQ(dialogs->asked[0], L"|Zip files (*.zip)|*.zip");

    dialogs->answer = from_utf8(root_ + "/downloads/Italiano.zip");
    make_zip(to_utf8(dialogs->answer), {{L"default.txt", "(text 0 \"Italiano\")"}});
    EXPECT_EQ(gui::import_package(), L"Italiano");
    EXPECT_TRUE(exists(package("Italiano") + "/default.txt"));
}

// ---- hostile packages at listing ----------------------------------------------------------------

// Imported packages whose text file floods (itself included twice at every level, a loop of
// waits) are read once, off the GUI thread, within the scripts' budget; the listing names them
// in one message with the cause and shows them by their folder's name. A later listing of the
// same run, or of a later run of the program (a child process here), does not run them again.
TEST_F(import_test, a_package_failing_at_listing_is_named_once_and_not_read_again)
{
    resources::install_package_lists();
    test::restore_t<gui::language_names_preparer_t> preparer{gui::language_names_preparer()};
    auto limits = resources::get_scheme_limits();
    limits.budget = std::chrono::milliseconds(2000);
    const auto saved = resources::set_scheme_limits(limits);
    struct put_back_t {
        resources::scheme_limits_t limits;
        ~put_back_t() { resources::set_scheme_limits(limits); }
    } put_back{saved};

    ASSERT_EQ(import("Evil.zip", {{L"default.txt", "(file 0 \"default.txt\")(file 0 \"default.txt\")"}}), L"Evil");
    ASSERT_EQ(import("Slow.zip", {{L"default.txt", "(let loop () (wait \"x\" 0) (loop))"}}), L"Slow");
    env_.clear_messages();
    const std::vector<std::wstring> expected{L"Evil=Unknown", L"Slow=Unknown", L"<Load new>=<Load new>"};

    // A later run of the program lists what the first one remembered: the child lists first.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool listed = scan(resources::default_text_path, true) == expected;
        const auto texts = message_texts();
        const bool told = texts.size() == 1 && texts[0].find(L"/Evil: ") != std::wstring::npos &&
                          texts[0].find(L"/Slow: ") != std::wstring::npos &&
                          texts[0].find(L"time budget") != std::wstring::npos;
        std::fflush(nullptr);
        ::_exit(listed && told ? 0 : 1);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::printf("[ figures  ] first listing of two hostile packages: %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first listing named both packages";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

    // This run: "Evil" as remembered, without running it; "Slow" changed since and is read again.
    put(package("Slow"), "default.txt", "(text 0 \"Langsam\")");
    EXPECT_EQ(scan(resources::default_text_path, true),
              (std::vector<std::wstring>{L"Slow=Langsam", L"Evil=Unknown", L"<Load new>=<Load new>"}));
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{}) << "remembered from the earlier run: not run, not told";
}

} // namespace package_test

namespace package_test {

// Lists the user's text packages in a child process (a later run of the program reads what
// it remembered); true when that listing showed exactly one box and it named every folder.
bool listed_in_child(import_test& test, const std::vector<std::string>& folders,
                     const std::function<std::vector<std::wstring>()>& scan, const std::function<std::vector<std::wstring>()>& texts)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        scan();
        const auto shown = texts();
        bool told = shown.size() == 1;
        for (const std::string& folder : folders)
            told = told && shown[0].find(from_utf8("/" + folder + ": ")) != std::wstring::npos;
        std::fflush(nullptr);
        ::_exit(told ? 0 : 1);
    }
    int status = -1;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A failing package is remembered whatever its folder is called: a TAB, CR or LF in the name
// (which an import makes from the archive's name), and a '%' that looks like an escape.
TEST_F(import_test, a_failing_package_is_remembered_whatever_its_folder_name)
{
    resources::install_package_lists();
    const std::vector<std::string> folders{"Tab\there", "Cr\rhere", "Lf\nhere", "Per%09cent", "Plain"};
    for (const std::string& folder : folders)
        put(user_resources(), folder + "/default.txt", "(text 0 \"Half\")(no-such-command)");
    ASSERT_TRUE(listed_in_child(
        *this, folders, [this] { return scan(resources::default_text_path, true); },
        [this] { return message_texts(); }))
        << "the first listing did not name every failing package";

    // This run remembers every one of them: none runs, nothing is told.
    const std::vector<std::wstring> shown = scan(resources::default_text_path, true);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
    ASSERT_EQ(shown.size(), folders.size() + 1);
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_EQ(shown[i].substr(shown[i].find(L'=')), L"=Half") << to_utf8(shown[i]);
}

// The remembered name of a failing package is kept to max_language_name_length characters
// (one under, at and one over), and so is the name the listing shows.
TEST_F(import_test, a_remembered_name_is_cut_to_its_bound)
{
    resources::install_package_lists();
    const std::size_t bound = resources::max_language_name_length;
    std::vector<std::string> folders;
    for (const std::size_t length : {bound - 1, bound, bound + 1}) {
        folders.push_back("n" + std::to_string(length));
        put(user_resources(), folders.back() + "/default.txt",
            "(text 0 \"" + std::string(length, 'a') + "\")(no-such-command)");
    }
    ASSERT_TRUE(listed_in_child(
        *this, folders, [this] { return scan(resources::default_text_path, true); },
        [this] { return message_texts(); }));
    const std::string list = get(common() + "/skipped_packages.txt");
    for (const std::size_t length : {bound - 1, bound, bound + 1}) {
        const std::string tail = "/n" + std::to_string(length) + "/default.txt\t" +
                                 std::string(std::min(length, bound), 'a') + "\n";
        EXPECT_NE(list.find(tail), std::string::npos) << length;
    }
    const auto shown = scan(resources::default_text_path, true);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L"n" + std::to_wstring(bound + 1) + L"=" + std::wstring(bound, L'a')),
              1);
}

// A line of the remembered list is read up to max_remembered_line_bytes: a line of that length
// is honoured (the package is not run), a longer one (a huge name an older program kept) is
// passed over and the package runs.
TEST_F(import_test, a_remembered_line_is_read_up_to_its_bound)
{
    resources::install_package_lists();
    const std::size_t bound = resources::max_remembered_line_bytes;
    for (const std::size_t length : {bound - 1, bound, bound + 1}) {
        const std::string folder = "line" + std::to_string(length);
        put(user_resources(), folder + "/default.txt", "(no-such-command)");
        const std::string path = user_resources() + "/" + folder + "/default.txt";
        const std::string key = std::to_string(std::filesystem::file_size(path)) + "\t" +
                                std::to_string(std::filesystem::last_write_time(path).time_since_epoch().count()) +
                                "\t" + path + "\t";
        ASSERT_LT(key.size(), length);
        put(common(), "skipped_packages.txt", key + std::string(length - key.size(), 'n') + "\n");
        env_.clear_messages();
        scan(resources::default_text_path, true);
        const bool ran = !message_texts().empty();
        EXPECT_EQ(ran, length > bound) << length;
    }
}

// Slow packages at a listing: the whole listing stops at max_listing_time, whatever the
// scripts' budget. The package that used that time alone is remembered as failed, naming the
// listing's time; the others are not read, named so, and read at a later listing.
TEST_F(import_test, a_listing_stops_at_its_time_and_names_what_was_not_read)
{
    resources::install_package_lists();
    for (const char* folder : {"Slow1", "Slow2", "Slow3"})
        put(user_resources(), std::string(folder) + "/default.txt", "(let loop () (text 0 \"x\") (loop))");
    const auto start = std::chrono::steady_clock::now();
    scan(resources::default_text_path, true);
    std::printf("[ figures  ] listing of three endless packages: %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const auto texts = message_texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::wstring& text = texts[0];
    const std::wstring out_of_time = L"used up its " + std::to_wstring(resources::max_listing_time.count() / 1000) + L" s";
    const std::size_t not_read = text.find(L"these were not read");
    ASSERT_NE(not_read, std::wstring::npos) << to_utf8(text);
    EXPECT_EQ(text.find(L"time budget"), std::wstring::npos) << to_utf8(text);
    // The first package read (the folder listing's order) failed; the two others were not read.
    const std::string remembered = get(common() + "/skipped_packages.txt");
    int failed = 0;
    int unread = 0;
    for (const std::wstring folder : {L"/Slow1", L"/Slow2", L"/Slow3"}) {
        const std::size_t at = text.find(folder);
        ASSERT_NE(at, std::wstring::npos) << to_utf8(text);
        if (at < not_read) {
            ++failed;
            EXPECT_EQ(text.compare(at + folder.size(), 2, L": "), 0) << to_utf8(text);
            EXPECT_NE(text.find(L"The listing of the resource packages " + out_of_time, at), std::wstring::npos);
            EXPECT_NE(remembered.find(to_utf8(folder) + "/default.txt\t"), std::string::npos);
        } else {
            ++unread;
            EXPECT_EQ(remembered.find(to_utf8(folder) + "/"), std::string::npos);
        }
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(unread, 2);
}

} // namespace package_test
