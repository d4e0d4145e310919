// The phone book: which users are listed with which location, their order, the exact text
// and HTML files, and what happens when the file cannot be written.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>


#include <gtest/gtest.h>

#include "shell/folders.hpp"
#include "support/answering_file_dialogs.hpp"
#include "tools_plant.hpp"
#include "views/phone_book.hpp"

namespace {

namespace fs = std::filesystem;
using gui::phone_book_entry_t;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void expect_golden(const std::string& content, const char* name)
{
    const fs::path golden = fs::path(LZ_SOURCE_DIR) / "tests/data/views" / name;
    if (std::getenv("LZ_WRITE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << content;
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(content, read_file(golden)) << name;
}

TEST(phone_book, entries_locations_and_order)
{
    test::tools_plant_t p;
    const std::wstring stair = L"Site/Block A/Stair 2";
    // Ordinal UTF-16 order: "10" before "9", the name outside the basic plane (a surrogate
    // pair) before U+FF21; users without a code and other nodes are left out.
    const std::vector<phone_book_entry_t> expected = {
        {L"Flat 1", L"0201", L"Site/Block B"},
        {L"Flat 12", L"0101", stair},
        {L"Flat 12", L"10", stair},
        {L"Flat 12", L"9", stair},
        {L"Porter, Main", L"0001", L"Site/Block A"},
        {L"Zo\u00eb <&> \"Co\" 'x'", L"0103", stair},
        {L"\U0001F600 Flat", L"0104", stair},
        {L"\uFF21 Flat", L"0105", stair},
    };
    const std::vector<phone_book_entry_t> entries = gui::make_phone_book_entries(p.plant);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].code, expected[i].code) << i;
        EXPECT_EQ(entries[i].location, expected[i].location) << i;
    }
}

TEST(phone_book, location_starts_at_the_first_ancestor_with_two_children)
{
    struct location_case_t {
        const char* what;
        bool second_block;  // B2 next to B1 under A
        bool second_top;    // another child of the root
        std::wstring location;
    };
    const location_case_t cases[] = {
        {"A branches", true, false, L"A/B1"},
        {"nothing branches above B1", false, false, L"B1"},
        {"the root branches", true, true, L"R/A/B1"},
    };
    for (const location_case_t& c : cases) {
        test::tools_plant_t p;  // only its types are used
        test::test_document_t document;
        test::doc_builder_t build(document);
        auto root = build.node(L"R", &p.root_type);
        build.pad(root, plant::plimplant_e, 1);
        auto root_items = build.pad(root, plant::plimplates_e, 8);
        auto a = build.node(L"A", &p.area_type);
        build.attach(a, root_items);
        if (c.second_top)
            build.attach(build.node(L"Other", &p.area_type), root_items);
        auto a_items = build.pad(a, plant::area_e, 8);
        auto b1 = build.node(L"B1", &p.area_type);
        build.attach(b1, a_items);
        if (c.second_block)
            build.attach(build.node(L"B2", &p.area_type), a_items);
        auto b1_items = build.pad(b1, plant::area_e, 8);
        for (const wchar_t* name : {L"U1", L"U2"}) {
            auto data = boost::make_shared<plant::node_user_marlo_t>(name, &p.user_type);
            data->call_code_ = L"1";
            build.attach(document.plant_.add_vertex(data), b1_items);
        }
        const auto entries = gui::make_phone_book_entries(document.plant_);
        ASSERT_EQ(entries.size(), 2u) << c.what;
        EXPECT_EQ(entries[0].location, c.location) << c.what;
        EXPECT_EQ(entries[1].location, c.location) << c.what;
    }
}

TEST(phone_book, text_file_matches_its_golden_file)
{
    test::tools_plant_t p;
    gui::phone_book_saver_txt_t saver;
    const std::string text = gui::render_phone_book(p.plant, saver);
    // Written as they are, commas included.
    EXPECT_NE(text.find("Porter, Main,0001,Site/Block A\n"), std::string::npos);
    // One 4-byte sequence for the character outside the basic plane.
    EXPECT_NE(text.find("\xF0\x9F\x98\x80 Flat,0104,"), std::string::npos);
    expect_golden(text, "phone_book.txt");
}

TEST(phone_book, html_file_matches_its_golden_file)
{
    test::tools_plant_t p;
    gui::phone_book_saver_html_t saver;
    const std::string page = gui::render_phone_book(p.plant, saver);
    EXPECT_TRUE(page.starts_with("<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                 "charset=utf-8\">\n<title>Plant phone book</title></head><body>\n<table border=\"1\" "
                                 "cellspacing=\"0\" cellpadding=\"3\"><tr><th>Name</th><th>Code</th><th>Location</th>"
                                 "</tr>\n"));
    EXPECT_NE(page.find("<tr><td>Zo\xC3\xAB &lt;&amp;&gt; &quot;Co&quot; 'x'</td><td>0103</td>"
                        "<td>Site/Block A/Stair 2</td></tr>\n"),
              std::string::npos);
    EXPECT_TRUE(page.ends_with("</tr>\n</table></body></html>"));
    expect_golden(page, "phone_book.html");
}

TEST(phone_book, extension_picks_the_layout)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/x/book.txt", L".txt"},   {L"/x/book.html", L".html"}, {L"/x/book.HTML", L".txt"},
        {L"/x/book", L".txt"},       {L"/x.d/book", L".txt"},     {L"/x/book.txt.html", L".html"},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_STREQ(gui::phone_book_format_for(path).extension, extension) << path;
}

class phone_book_file_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lz-phone-book-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    test::tools_plant_t p_;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs_ = std::make_shared<test::answering_file_dialogs_t>();
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
};

TEST_F(phone_book_file_test, cancelled_dialog_writes_nothing)
{
    test::message_recorder_t boxes;
    gui::export_phone_book(p_.plant);
    ASSERT_EQ(dialogs_->asked.size(), 1u);
    EXPECT_EQ(dialogs_->asked[0], L"Phone_book|Text files (*.txt)|*.txt|Html files (*.html)|*.html");
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(phone_book_file_test, chosen_file_gets_the_layout_of_its_extension)
{
    dialogs_->answer = (folder_ / "book.html").wstring();
    test::message_recorder_t boxes;
    gui::export_phone_book(p_.plant);
    gui::phone_book_saver_html_t html;
    EXPECT_EQ(read_file(folder_ / "book.html"), gui::render_phone_book(p_.plant, html));
    EXPECT_EQ(files(), std::vector<std::string>{"book.html"});
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(phone_book_file_test, a_file_that_cannot_be_written_is_reported_and_left_as_it_was)
{
    // A target without write permission (refused even for the superuser) and one in a
    // missing folder: a message naming the file, and
    // nothing (not even part of the book) written.
    const fs::path read_only = folder_ / "old.txt";
    std::ofstream(read_only) << "previous";
    fs::permissions(read_only, fs::perms::owner_read);
    const fs::path cases[] = {read_only, folder_ / "missing" / "book.txt"};
    for (const fs::path& target : cases) {
        dialogs_->answer = target.wstring();
        test::message_recorder_t boxes(mb_result_yes_e);  // overwrite: yes
        gui::export_phone_book(p_.plant);
        ASSERT_FALSE(boxes.texts.empty()) << target;
        EXPECT_NE(boxes.texts.back().find(target.wstring()), std::wstring::npos) << boxes.texts.back();
        EXPECT_EQ(files(), std::vector<std::string>{"old.txt"}) << target;
    }
    EXPECT_EQ(read_file(read_only), "previous");
}

} // namespace
