// The download manifests of the Vrel customisation: their exact text, the logo line and its
// default logo, and what the manifest makes the script machine run.
#include "customisation/manifests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/resource_parser.hpp"
#include "package_fixture.hpp"

namespace package_test {

using manifests_test = package_fixture;

TEST(quote_script_path, drops_one_leading_separator_and_quotes_the_rest)
{
    EXPECT_EQ(resources::quote_script_path(L"/default.txt"), "\"default.txt\"");
    EXPECT_EQ(resources::quote_script_path(L"C:\\x.txt"), "\"C:\\x.txt\"");
    EXPECT_EQ(resources::quote_script_path(L":a"), "\"a\"");
    EXPECT_EQ(resources::quote_script_path(L"\\\\two"), "\"\\two\"");
    EXPECT_EQ(resources::quote_script_path(L""), "\"\"");
    EXPECT_EQ(resources::quote_script_path(L"/Ελληνικά.txt"), "\"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.txt\"");
}

TEST_F(manifests_test, the_text_and_vocal_manifests_name_the_working_files)
{
    put(skin_, "logo_quor.bmp", "default logo");
    const std::string sent = common() + "/sent.txt";

    EXPECT_EQ(resources::write_vocal_manifest(), from_utf8(sent));
    EXPECT_EQ(get(sent), "(file 454950 \"vocal.skin\")\n(bitmap 500000 \"logo_quor.bmp\")\n");
    // The default logo became the working one.
    EXPECT_EQ(get(common() + "/logo_quor.bmp"), "default logo");

    put(common(), "default.txt", "");
    EXPECT_EQ(resources::write_vocal_manifest(), from_utf8(sent));
    EXPECT_EQ(get(sent),
              "(file 454950 \"vocal.skin\")\n(file 455000 \"default.txt\")\n(bitmap 500000 \"logo_quor.bmp\")\n");

    // A shorter manifest replaces the longer one whole.
    EXPECT_EQ(resources::write_text_manifest(), from_utf8(sent));
    EXPECT_EQ(get(sent), "(file 455000 \"default.txt\")\n(bitmap 500000 \"logo_quor.bmp\")\n");
}

TEST_F(manifests_test, the_logo_line_keeps_a_working_logo_and_copies_the_default_only_when_missing)
{
    put(skin_, "logo_quor.bmp", "default logo");
    put(common(), "logo_quor.bmp", "my logo");
    EXPECT_EQ(resources::make_logo_bitmap_line(), "(bitmap 500000 \"logo_quor.bmp\")\n");
    EXPECT_EQ(get(common() + "/logo_quor.bmp"), "my logo");

    // Neither logo: the line all the same (the script reports the missing file).
    std::filesystem::remove(common() + "/logo_quor.bmp");
    std::filesystem::remove(skin_ + "/logo_quor.bmp");
    EXPECT_EQ(resources::make_logo_bitmap_line(), "(bitmap 500000 \"logo_quor.bmp\")\n");
    EXPECT_FALSE(exists(common() + "/logo_quor.bmp"));
}

// Records where the manifest's commands land.
class landing_parser_t : public resources::parser_t {
public:
    using parser_t::parser_t;
    void cmd_text(const std::wstring& text, int address) override
    {
        landed.push_back("text " + to_utf8(text) + " @" + std::to_string(current_offset() + address));
    }
    void cmd_bitmap(const std::wstring& file, int code, int) override
    {
        landed.push_back("bitmap " + to_utf8(file) + " " + std::to_string(code) + " " + read_file(file));
    }
    std::vector<std::string> landed;
};

TEST_F(manifests_test, a_manifest_runs_the_working_files_at_their_bases)
{
    put(skin_, "logo_quor.bmp", "LOGO");
    put(common(), "vocal.skin", "(text 0 \"vocal\")");
    put(common(), "default.txt", "(text 3 \"three\")");
    const std::wstring sent = resources::write_vocal_manifest();

    landing_parser_t parser(vfs::make_file_system_std(vfs::get_folder(sent)));
    parser.cmd_file(vfs::get_file_name(sent), 0);
    EXPECT_EQ(parser.landed, (std::vector<std::string>{"text vocal @454950", "text three @455003",
                                                       "bitmap logo_quor.bmp 500000 LOGO"}));
}

} // namespace package_test
