// The address reports: the HTML page of a small plant against its golden file, escaping of
// plant texts, the colour thresholds, the text outline, and where the files are written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "addressing/address_report.hpp"
#include "address_fixture.hpp"
#include "shell/folders.hpp"
#include "support/answering_file_dialogs.hpp"

namespace {

using addressing_test::address_plant_t;
using plant::vertex_handle_t;
namespace addr = plant::addresses;
namespace fs = std::filesystem;

const std::string script_name = "<script>alert('x')</script> & co";

// Root "Plant" with pads in categories 0, 3 and 12; an IP block with two flats; a user whose
// name holds a script; a gateway in category 12.
void build_report_plant(address_plant_t& p)
{
    p.make_root();
    vertex_handle_t top0 = p.address_pad(p.root, 3, 5, 0, nullptr, 1);  // 32 units of 8
    vertex_handle_t top3 = p.address_pad(p.root, 0, 4, 0xD40000, nullptr, 1);
    vertex_handle_t top12 = p.address_pad(p.root, 0, 2, 0xF80000, nullptr, 1);
    vertex_handle_t block = p.device(L"Block A", 0x8, p.root_tree_pad, &p.block_type);
    p.hang(block, top0);
    vertex_handle_t block_tree = p.build.pad(block, plant::plimplant_e);
    vertex_handle_t block_pad = p.address_pad(block, 0, 3, 0x8, top0, 2);
    p.hang(p.device(L"Flat 1", 0x9, block_tree), block_pad);
    p.hang(p.device(L"Flat 2", 0xA, block_tree), block_pad);
    p.hang(p.device(from_utf8(script_name), 0xD40001, block_tree), top3);
    p.hang(p.device(L"Gateway", 0xF80001, p.root_tree_pad), top12);
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(address_report, html_page_of_a_small_plant_matches_its_golden_file)
{
    address_plant_t p;
    build_report_plant(p);
    const std::string page = addr::render_address_reports(addr::make_report_rows(p.plant)).html;
    const fs::path golden = fs::path(LZ_SOURCE_DIR) / "tests/data/addressing/address_report.html";
    if (std::getenv("LZ_WRITE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << page;
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(page, read_file(golden));
}

TEST(address_report, plant_texts_are_escaped_in_the_page)
{
    address_plant_t p;
    build_report_plant(p);
    p.device(L"\"Q\" <b>", 0x30, p.root_tree_pad);
    const std::string page = addr::render_address_reports(addr::make_report_rows(p.plant)).html;
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("<li>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; co[Type = Ip Unit]</li>"),
              std::string::npos);
    EXPECT_NE(page.find("<li>&quot;Q&quot; &lt;b&gt;[Type = Tarn]</li>"), std::string::npos);
    // The page's own script is the only one.
    EXPECT_EQ(page.find("<script>"), page.rfind("<script>"));
    EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>"));
}

TEST(address_report, text_outline_of_a_small_plant)
{
    address_plant_t p;
    build_report_plant(p);
    // Category 12 is in the text; 1 of 16 is 6.25% and shows 6; 8 of 256 shows 3.
    EXPECT_EQ(addr::render_address_reports(addr::make_report_rows(p.plant)).text,
              "Plant( GW Master Ice 25%) ( Ip Unit 6%) ( Tarn 3%) \n"
              "  Block A( Tarn 25%) [Tarn]\n"
              "    Flat 1[Tarn]\n"
              "    Flat 2[Tarn]\n"
              "    " + script_name + "[Ip Unit]\n"
              "  Gateway[GW Master Ice]\n");
}

// Each device of the bus category is tagged with its own bus, and a row shows an IP category's
// share only where a device of that category is: a Plim block whose IP block is reserved (for
// units to come) shows none, one with an IP unit below it shows it (the plant's own row sums up
// every category).
TEST(address_report, outline_tags_each_bus_and_shows_ip_shares_only_where_ip_devices_are)
{
    for (const bool with_unit : {false, true}) {
        SCOPED_TRACE(with_unit ? "an IP unit below the block" : "no IP device");
        address_plant_t p;
        test::test_type_t plim_block{L"block_plim", doc::system_kind_plim};
        test::test_type_t plim_panel{L"plate_plim_a", doc::system_kind_plim};
        test::test_type_t tarn_block{L"block_tarn", doc::system_kind_tarn};
        p.make_root();
        const vertex_handle_t top0 = p.address_pad(p.root, 3, 5, 0, nullptr, 1);
        const vertex_handle_t top3 = p.address_pad(p.root, 0, 4, 0xD40000, nullptr, 1);
        const vertex_handle_t block = p.device(L"Block Zefra", 0x8, p.root_tree_pad, &plim_block);
        p.hang(block, top0);
        const vertex_handle_t block_tree = p.build.pad(block, plant::plimplant_e);
        const vertex_handle_t block_bus = p.address_pad(block, 0, 3, 0x8, top0, 2);
        const vertex_handle_t block_ip = p.address_pad(block, 0, 2, 0xD40000, top3, 2);
        p.address_pad(nullptr, 0, 1, 0xD40000, block_ip, 3); // a reserved sub-block
        p.hang(p.device(L"Gate", 0x9, block_tree, &plim_panel), block_bus);
        if (with_unit)
            p.hang(p.device(L"Unit 1", 0xD40002, block_tree), block_ip);
        p.hang(p.device(L"Block Tarn", 0x10, p.root_tree_pad, &tarn_block), top0);
        const std::string text = addr::render_address_reports(addr::make_report_rows(p.plant)).text;
        EXPECT_NE(text.find("  Block Zefra" + std::string(with_unit ? "( Ip Unit 75%) " : "") + "( Tarn 12%) [Plim]\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("    Gate[Plim]\n"), std::string::npos) << text;
        EXPECT_NE(text.find("  Block Tarn[Tarn]\n"), std::string::npos) << text;
        const std::string page = addr::render_address_reports(addr::make_report_rows(p.plant)).html;
        EXPECT_NE(page.find("Block Zefra</span>[Type = Plim]"), std::string::npos) << page;
    }
}

// ---- one summary row --------------------------------------------------------------------------------

struct summary_t {
    test::test_type_t root_type{L"devroot", 0};
    plant::node_named_t root{L"Plant", &root_type};
    plant::node_addressable_t leaf{L"Leaf", nullptr};

    addr::report_row_t row(std::vector<addr::pad_usage_t> usage)
    {
        addr::report_row_t r{nullptr, &root, std::move(usage), {}};
        r.children.push_back(addr::report_row_t{nullptr, &leaf, {}, {}});
        return r;
    }
};

TEST(address_report, summary_row_colours_by_the_share_of_the_block_in_use)
{
    struct case_t {
        addr::pad_usage_t usage;
        const char* html_row;   // empty: not in the page
        const char* text_part;  // empty: not in the outline
    };
    const case_t cases[] = {
        {{256, 128, 0}, "<tr class=\"my-table\"><th>Tarn</th><th>128</th><th>256</th></tr>", "( Tarn 50%) "},
        {{100, 74, 0}, "<tr class=\"my-table-warning\"><th>Tarn</th><th>74</th><th>100</th></tr>", "( Tarn 74%) "},
        {{100, 75, 0}, "<tr class=\"my-table-alert\"><th>Tarn</th><th>75</th><th>100</th></tr>", "( Tarn 75%) "},
        {{100, 51, 0}, "<tr class=\"my-table-warning\">", "( Tarn 51%) "},
        // A block larger than its category may grow: the maximum shown is the capacity, the
        // percentage relative to it, the colour from used / size.
        {{0x20000, 0x8001, 1}, "<tr class=\"my-table\"><th>Porters</th><th>32769</th><th>65536</th></tr>",
         "( Porters 50%) "},
        {{0x80000, 0x50000, 4}, "<tr class=\"my-table-warning\"><th>Ip receivers</th><th>327680</th><th>262144</th>",
         "( Ip receivers 125%) "},
        {{100, 99, 12}, "", "( GW Master Ice 99%) "},
        {{100, 1, 3}, "<tr class=\"my-table\"><th>Ip Unit</th><th>1</th><th>100</th></tr>", ""},  // 0.01: not in the text
        {{1000, 11, 3}, "<tr class=\"my-table\"><th>Ip Unit</th><th>11</th><th>1000</th></tr>", "( Ip Unit 1%) "},
    };
    for (const case_t& c : cases) {
        summary_t s;
        const addr::report_texts_t texts = addr::render_address_reports({s.row({c.usage})});
        const std::string label = std::to_string(c.usage.used) + "/" + std::to_string(c.usage.size);
        if (*c.html_row)
            EXPECT_NE(texts.html.find(c.html_row), std::string::npos) << label;
        else
            EXPECT_EQ(texts.html.find("GW Master Ice"), std::string::npos) << label;
        EXPECT_EQ(texts.text, std::string("Plant") + c.text_part + "\n  Leaf[Tarn]\n") << label;
    }
}

TEST(address_report, other_rows_show_usage_inline_and_leaves_only_their_name)
{
    test::test_type_t block_type{L"block-ip", 0};
    plant::node_addressable_t block{L"Block", &block_type};
    block.address_ = 0xD40010;
    plant::node_named_t floor{L"Floor", nullptr};
    plant::node_addressable_t leaf{L"Leaf", nullptr};
    addr::report_row_t row{nullptr, &block, {{16, 4, 3}, {8, 8, 12}, {0x20000, 2, 2}}, {}};
    row.children.push_back({nullptr, &floor, {{8, 8, 0}}, {}});  // a leaf: its usage is not shown
    row.children.push_back({nullptr, &leaf, {}, {}});
    plant::addr_report_html_t html;
    html.render(row, 1, plant::report_factors_t(14, 1.0));
    const std::string page = html.page();
    const std::string body = page.substr(page.find("</head>\n<body>\n") + 15);
    EXPECT_EQ(body.substr(0, body.find("<script>")),
              "  <li><span class=\"caret\"><span style=\"font-weight: bold\">Block</span>[Type = Ip Unit]"
              "( Ip Unit: reserved=4 optimum=16) ( Porters group: reserved=2 optimum=65536) </span>\n"
              "   <ul class=\"nested\">\n"
              "    <li>Floor</li>\n"
              "    <li>Leaf[Type = Tarn]</li>\n"
              "   </ul>\n"
              "  </li>\n");
}

TEST(address_report, page_without_rows_is_complete)
{
    const std::string page = plant::addr_report_html_t().page();
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html>\n<head>\n<meta name=\"viewport\"", 0), 0u);
    EXPECT_NE(page.find("<div class='legend-title'>Percentage of reserved addresses</div>"), std::string::npos);
    EXPECT_NE(page.find("<li><span style='background:#FFFF00;'></span>50% < reserved  < 75% </li>\n"
                        "<li><span style='background:#FF5C00;'></span>reserved >= 75%</li>"),
              std::string::npos);
    EXPECT_NE(page.find("</head>\n<body>\n<script>\nvar toggler = document.getElementsByClassName("),
              std::string::npos);
    EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>"));
}

// ---- writing the files ----------------------------------------------------------------------------------

class report_files_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lz-addr-report-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        previous_folder_ = fs::current_path();
        fs::current_path(folder_);  // a report written "next to the program" would land here
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        build_report_plant(plant_);
        plant_.document.file_ = (folder_ / "My plant.quor-zefra").wstring();
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        fs::current_path(previous_folder_);
        fs::remove_all(folder_);
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            names.push_back(fs::relative(entry.path(), folder_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    fs::path previous_folder_;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs_ = std::make_shared<test::answering_file_dialogs_t>();
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    address_plant_t plant_;
};

TEST_F(report_files_test, cancelled_dialog_writes_nothing)
{
    test::message_recorder_t boxes;
    addr::write_address_reports(plant_.document);
    ASSERT_EQ(dialogs_->asked.size(), 1u);
    EXPECT_EQ(dialogs_->asked[0].substr(0, 14), L"My plant.html|");
    EXPECT_NE(dialogs_->asked[0].find(L"*.html"), std::wstring::npos);
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(report_files_test, both_reports_go_where_the_user_chose)
{
    fs::create_directory(folder_ / "out");
    dialogs_->answer = (folder_ / "out" / "report.html").wstring();
    test::message_recorder_t boxes;
    addr::write_address_reports(plant_.document);
    const addr::report_texts_t expected = addr::render_address_reports(addr::make_report_rows(plant_.plant));
    EXPECT_EQ(files(), (std::vector<std::string>{"out", "out/report.html", "out/report.html.txt"}));
    EXPECT_EQ(read_file(folder_ / "out" / "report.html"), expected.html);
    EXPECT_EQ(read_file(folder_ / "out" / "report.html.txt"), expected.text);
    // The user is told where both went.
    const std::wstring page = (folder_ / "out" / "report.html").wstring();
    EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"The addressing structure was written to " + page +
                                                     L" (the page) and " + page + L".txt (the text outline)."});
}

TEST_F(report_files_test, a_report_that_cannot_be_written_is_reported)
{
    dialogs_->answer = (folder_ / "missing" / "report.html").wstring();
    test::message_recorder_t boxes;
    addr::write_address_reports(plant_.document);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(L"missing"), std::wstring::npos) << boxes.texts[0];
    EXPECT_TRUE(files().empty());
}

} // namespace
