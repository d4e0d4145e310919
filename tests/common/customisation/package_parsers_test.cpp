// The parsers that read resource packages without sending: the language name of a text
// package (and its cache), the vocal copy, and the package summary.
#include "customisation/package_parsers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/font_hinter.hpp"
#include "package_fixture.hpp"

namespace package_test {

using parsers_test = package_fixture;

struct langname_case_t {
    const char* name;
    entries_t files;   // below a fresh package folder; the first is the one read
    const wchar_t* expected;
};

const langname_case_t langname_cases[] = {
    {"the_text_of_address_0_wins_over_later_addresses",
     {{L"default.txt", "(text 0 \"Hrvatski\")\n(text 10 \"Izlaz\")"}}, L"Hrvatski"},
    {"the_last_text_of_address_0_is_kept", {{L"default.txt", "(text 0 \"a\")(text 0 \"b\")"}}, L"b"},
    {"no_text_at_address_0_gives_the_default", {{L"default.txt", "(text 1 \"x\")"}}, L"fallback"},
    {"an_include_beside_the_script_is_read",
     {{L"default.txt", "(file 0 \"names/inner.txt\")"}, {L"names/inner.txt", "(text 0 \"Inner\")"}}, L"Inner"},
    {"sending_commands_do_nothing",
     {{L"default.txt", "(flash \"x.bin\" 0 10)(send \"go\")(message \"m\" 1)(text 0 \"Dansk\")"}}, L"Dansk"},
    {"a_script_error_keeps_the_name_read_before_it",
     {{L"default.txt", "(text 0 \"Before\")\n(oops)\n(text 0 \"After\")"}}, L"Before"},
    {"a_missing_include_keeps_the_name_read_before_it",
     {{L"default.txt", "(text 0 \"Kept\")(file 0 \"nope.txt\")(text 0 \"Lost\")"}}, L"Kept"},
    {"nothing_outside_the_package_folder_is_readable",
     {{L"default.txt", "(file 0 \"../outside.txt\")"}, {L"../outside.txt", "(text 0 \"Outside\")"}}, L"fallback"},
    {"an_upper_case_extension_is_read_like_txt", {{L"DEFAULT.TXT", "(text 0 \"Upper\")"}}, L"Upper"},
    {"a_vocal_skin_is_not_read", {{L"vocal.skin", "(text 0 \"Skin\")"}}, L"fallback"},
};

class language_name : public package_fixture, public ::testing::WithParamInterface<langname_case_t> {};

TEST_P(language_name, is_read_from_the_package_script)
{
    const langname_case_t& c = GetParam();
    const std::string folder = root_ + "/packages/" + c.name;
    for (const auto& [name, bytes] : c.files)
        put(folder, to_utf8(name), bytes);
    const std::wstring path = from_utf8(folder + "/") + c.files.front().first;
    EXPECT_EQ(resources::read_language_name(path, L"fallback"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(cases, language_name, ::testing::ValuesIn(langname_cases), [](const auto& info) { return std::string(info.param.name); });

// A file the package names twice whose second write fails is gone from the folder and not
// counted as imported, though its first write worked.
TEST_F(parsers_test, a_file_whose_second_write_fails_is_not_counted_as_imported)
{
    const std::string folder = root_ + "/built";
    std::filesystem::create_directories(folder);
    resources::parser_import_t importer(
        std::make_unique<vfs::file_system_imp_t>(vfs::archive_entries_t{{L"a.wav", "A"}}), from_utf8(folder));
    importer.cmd_sound(L"a.wav", 0, 0);
    ASSERT_FALSE(importer.nothing_imported());
    // Something in the way of the second write: a folder of that name.
    std::filesystem::remove(folder + "/a.wav");
    std::filesystem::create_directory(folder + "/a.wav");
    importer.cmd_sound(L"a.wav", 0, 0);
    EXPECT_TRUE(importer.nothing_imported());
    ASSERT_EQ(importer.skipped().size(), 1u);
    EXPECT_EQ(importer.skipped()[0].name, L"a.wav");
    EXPECT_EQ(importer.skipped()[0].reason.rfind(L"the file cannot be written (", 0), 0u)
        << to_utf8(importer.skipped()[0].reason);
}

TEST_F(parsers_test, language_names_are_read_once_per_folder_and_kept_for_the_run)
{
    const std::string folder = root_ + "/once";
    put(folder, "default.txt", "(text 0 \"First\")");
    put(folder, "other.txt", "(text 0 \"Second\")");
    // A vocal skin is not read and leaves no entry behind.
    EXPECT_EQ(resources::read_language_name(from_utf8(folder + "/vocal.skin"), L"d"), L"d");
    EXPECT_EQ(resources::read_language_name(from_utf8(folder + "/default.txt"), L"d"), L"First");
    // The same folder: the cached name, neither the other file nor the changed one is read.
    EXPECT_EQ(resources::read_language_name(from_utf8(folder + "/other.txt"), L"d"), L"First");
    put(folder, "default.txt", "(text 0 \"Changed\")");
    EXPECT_EQ(resources::read_language_name(from_utf8(folder + "/default.txt"), L"d"), L"First");

    // A failed read is cached as well.
    const std::string broken = root_ + "/broken";
    put(broken, "default.txt", "(text 0 \"Half\")(oops)");
    EXPECT_EQ(resources::read_language_name(from_utf8(broken + "/default.txt"), L"d"), L"Half");
    put(broken, "default.txt", "(text 0 \"Whole\")");
    EXPECT_EQ(resources::read_language_name(from_utf8(broken + "/default.txt"), L"d"), L"Half");
}

TEST_F(parsers_test, the_vocal_copy_copies_every_sound_the_skin_names_and_nothing_outside)
{
    const std::string package = root_ + "/pkg/en";
    const std::string work = root_ + "/work";
    put(package, "vocal.skin",
        "(sound 0 \"busy.wav\")(file 1000 \"more.skin\")(sound 0 \"missing.wav\")(sound 0 \"../escape.wav\")"
        "(send \"x\")(sound 0 \"door.wav\")");
    put(package, "more.skin", "(sound 5 \"call.wav\" 80)");
    put(package, "busy.wav", "BUSY");
    put(package, "call.wav", "CALL");
    put(package, "door.wav", "DOOR");
    put(root_ + "/pkg", "escape.wav", "ESCAPE");
    put(work, "busy.wav", "an older copy, longer than the new one");

    EXPECT_TRUE(resources::copy_vocal_files(from_utf8(package + "/vocal.skin"), from_utf8(work)));
    EXPECT_EQ(get(work + "/busy.wav"), "BUSY");
    EXPECT_EQ(get(work + "/call.wav"), "CALL");
    EXPECT_EQ(get(work + "/door.wav"), "DOOR");
    EXPECT_FALSE(exists(work + "/missing.wav"));
    EXPECT_FALSE(exists(root_ + "/escape.wav"));

    EXPECT_FALSE(resources::copy_vocal_files(from_utf8(root_ + "/none/vocal.skin"), from_utf8(work)));
}

// ---- summary ----------------------------------------------------------------------------------

struct summary_case_t {
    const char* name;
    const char* skin;
    const wchar_t* expected;
};

const summary_case_t summary_cases[] = {
    {"a_language_without_sounds_is_marked",
     "(file 200000 \"en.txt\")(file 201000 \"de.txt\")(sound 200000 \"a.wav\")",
     L"Languages present in this package:\n   English\n   Deutsch(*)\n\n (*)  without vocal messages"},
    {"languages_with_sounds_have_no_note",
     "(file 200000 \"en.txt\")(file 201000 \"de.txt\")(sound 200000 \"a.wav\")(sound 201000 \"b.wav\")",
     L"Languages present in this package:\n   English\n   Deutsch"},
    {"slots_are_1000_bytes_apart_from_199950_in_ascending_order",
     "(file 201000 \"de.txt\")(file 200000 \"en.txt\")(sound 199950 \"a.wav\")(sound 201949 \"b.wav\")",
     L"Languages present in this package:\n   English\n   Deutsch"},
    {"the_next_slot_begins_1000_bytes_on_and_lower_addresses_wrap",
     "(file 200000 \"en.txt\")(sound 200950 \"a.wav\")(sound 199949 \"b.wav\")",
     L"Languages present in this package:\n   English(*)\n   Unknown\n   Unknown\n\n (*)  without vocal messages"},
    {"a_sound_without_a_name_gives_unknown", "(sound 202000 \"a.wav\")",
     L"Languages present in this package:\n   Unknown"},
    {"texts_at_other_addresses_name_no_slot", "(text 5 \"x\")(sound 200000 \"a.wav\")",
     L"Languages present in this package:\n   Unknown"},
    {"nothing_gives_the_heading_alone", "(flash \"a.bin\" 0 10)(send \"x\")",
     L"Languages present in this package:"},
};

class package_summary : public package_fixture, public ::testing::WithParamInterface<summary_case_t> {};

TEST_P(package_summary, lists_the_language_slots)
{
    const summary_case_t& c = GetParam();
    put(skin_, "quor.skin", c.skin);
    put(skin_, "en.txt", "(text 0 \"English\")(text 7 \"Exit\")");
    put(skin_, "de.txt", "(text 0 \"Deutsch\")");
    EXPECT_EQ(resources::skin_summary_text(L"quor.skin"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(cases, package_summary, ::testing::ValuesIn(summary_cases), [](const auto& info) { return std::string(info.param.name); });

resources::font_record_t latin_font(const wchar_t* face)
{
    resources::font_record_t record{face, face, {}, {}, std::string(), 0};
    record.unicode_ranges[0] = 1; // Basic Latin
    return record;
}

TEST_F(parsers_test, the_summary_reports_the_first_missing_font_only)
{
    resources::font_hinter_imp_t hinter({latin_font(L"Arial"), latin_font(L"Helvetica")});
    const std::wstring alternatives = hinter.list_alternatives(L"Verdana", 32, 128, 10);
    ASSERT_FALSE(alternatives.empty());
    const std::wstring chosen = hinter.choose_font(L"Verdana", 32, 128);

    put(skin_, "fonts.skin",
        "(font \"Arial\" 32 128)(font \"Verdana\" 32 128 20 6)(font \"Tahoma\" 32 128)(file 200000 \"en.txt\")");
    put(skin_, "en.txt", "(text 0 \"English\")");
    EXPECT_EQ(resources::skin_summary_text(L"fonts.skin", &hinter),
              L"Languages present in this package:\n   English(*)\n\n (*)  without vocal messages\n\nFont Verdana not "
              L"present.\n" + chosen + L" will be used instead.\nAlternatives are: " + alternatives);

    put(skin_, "present.skin", "(font \"Helvetica\" 32 128)");
    EXPECT_EQ(resources::skin_summary_text(L"present.skin", &hinter), L"Languages present in this package:");
}

TEST_F(parsers_test, a_skin_is_found_by_name_in_the_skin_folder_or_by_its_full_path)
{
    put(skin_, "in-skins.skin", "(sound 200000 \"a.wav\")");
    const std::string elsewhere = root_ + "/chosen";
    put(elsewhere, "picked.skin", "(file 200000 \"en.txt\")");
    put(elsewhere, "en.txt", "(text 0 \"Picked\")(sound 0 \"a.wav\")");

    EXPECT_EQ(resources::skin_summary_text(L"in-skins.skin"), L"Languages present in this package:\n   Unknown");
    EXPECT_EQ(resources::skin_summary_text(from_utf8(elsewhere + "/picked.skin")),
              L"Languages present in this package:\n   Picked");
    // Errors give no summary at all.
    put(skin_, "broken.skin", "(sound 200000 \"a.wav\")(oops)");
    EXPECT_EQ(resources::skin_summary_text(L"broken.skin"), L"");
    EXPECT_EQ(resources::skin_summary_text(L"absent.skin"), L"");
    EXPECT_EQ(resources::skin_path(L"quor.skin"), from_utf8(skin_) + L"/quor.skin");
    EXPECT_EQ(resources::skin_path(L"C:\\skins\\q.skin"), L"C:\\skins\\q.skin");
}

} // namespace package_test
