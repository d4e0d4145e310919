// Call-button labels: the blocks of a panel's keypads, their size and drawing, the page
// layout and the print command through the printing layer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "labels_fixture.hpp"
#include "panel_catalogue/labels.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace {

using labels_test::panel_plant_t;
using plant::vertex_handle_t;

// Rounded to 1/1000 mm, so that sums of doubles compare.
long milli(double value) { return std::lround(value * 1000); }
std::string at(prn::mm_point_t p)
{
    std::ostringstream out;
    out << milli(p.x) / 1000.0 << ',' << milli(p.y) / 1000.0;
    return out.str();
}

// Records what is drawn on it, with the text size in force for every text. A setting made
// on it holds until dropped, which brings back the one it replaced.
class recording_page_t : public prn::page_t {
public:
    explicit recording_page_t(prn::mm_point_t size) : size_(size) {}

    struct text_t {
        std::string position;
        std::string box;
        std::wstring text;
        double text_size;
    };

    prn::mm_point_t get_size() const override { return size_; }
    std::shared_ptr<prn::property_t> make_font(double size, const std::wstring&) override
    {
        return std::make_shared<setting_t>(text_size_, size);
    }
    std::shared_ptr<prn::property_t> make_pen(prn::colour_t colour, double width) override
    {
        pens.push_back({colour, width});
        return std::make_shared<setting_t>(pen_width, width);
    }
    std::shared_ptr<prn::property_t> make_colour(prn::colour_t) override { return std::make_shared<prn::property_t>(); }
    void draw_line(prn::mm_point_t from, prn::mm_point_t to) override { lines.push_back(at(from) + " " + at(to)); }
    void draw_text(prn::mm_point_t position, prn::mm_point_t box, const std::wstring& text) override
    {
        texts.push_back(text_t{at(position), at(box), text, text_size_});
    }

    std::vector<std::string> lines;
    std::vector<text_t> texts;
    std::vector<std::pair<prn::colour_t, double>> pens;
    double pen_width = 0;

private:
    struct setting_t : prn::property_t {
        setting_t(double& slot_, double value) : slot(slot_), previous(slot_) { slot = value; }
        ~setting_t() override { slot = previous; }
        double& slot;
        double previous;
    };
    prn::mm_point_t size_;
    double text_size_ = 0;
};

// ---- kinds and blocks ---------------------------------------------------------------------------

TEST(label_kinds, key_types_give_kinds_and_sizes)
{
    struct case_t {
        int key_type;
        int kind;
        double width, height, text_size;
    };
    const case_t cases[] = {
        {0, 1, 24.7, 13, 3.125},   {3, 1, 24.7, 13, 3.125},  {12, 1, 24.7, 13, 3.125}, {16, 1, 24.7, 13, 3.125},
        {1, 2, 53, 13, 3.75},      {4, 2, 53, 13, 3.75},     {2, 4, 53, 33, 4.375},    {6, 4, 53, 33, 4.375},
        {11, 4, 53, 33, 4.375},    {7, 6, 53, 46, 4.375},    {8, 8, 53, 66, 4.375},    {9, 10, 66.2, 14.6, 3.125},
        {15, 10, 66.2, 14.6, 3.125}, {10, 12, 54.6, 14.6, 3.125},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(prn::label_kind(c.key_type), c.kind) << c.key_type;
        EXPECT_EQ(prn::label_size(c.kind), prn::mm_point_t(c.width, c.height)) << c.key_type;
        EXPECT_EQ(prn::label_text_size(c.kind), c.text_size) << c.key_type;
    }
    EXPECT_EQ(prn::label_size(3), prn::mm_point_t(0, 0)) << "no such kind";
}

class labels_fill_test : public testing::Test {
protected:
    void SetUp() override
    {
        panel = p.add<plant::node_plate_plim_t>(L"plate_plim_a", L"Gate", L"");
    }

    // The only block the keypad at `vertex` gives on its own.
    prn::label_group_t block_of(vertex_handle_t vertex)
    {
        prn::document_labels_t document(L"Gate");
        prn::fill_labels(p.plant(), vertex, L"Gate", document, false);
        EXPECT_EQ(document.blocks().size(), 1u);
        return document.blocks().empty() ? prn::label_group_t() : document.blocks().front();
    }

    panel_plant_t p;
    vertex_handle_t panel = nullptr;
};

TEST_F(labels_fill_test, twenty_single_keys_print_ten_rows_of_pairs)
{
    const vertex_handle_t keypad = p.keypad(L"Keys", 3, panel);
    p.name_key(keypad, 0, L"Flat 1");
    p.name_key(keypad, 1, L"Flat 2");
    p.key(keypad, 19).key_button_func_ = 3;
    p.key(keypad, 19).key_button_label_ = L"CX";
    const prn::label_group_t block = block_of(keypad);
    EXPECT_EQ(block.title_, L"Gate Keys");
    ASSERT_EQ(block.labels_.size(), 20u);
    EXPECT_EQ(block.labels_[0], (prn::button_label_t{L"Flat 1", 1}));
    EXPECT_EQ(block.labels_[1], (prn::button_label_t{L"Flat 2", 1}));
    EXPECT_EQ(block.labels_[2], (prn::button_label_t{L"", 1}));
    EXPECT_EQ(block.labels_[19], (prn::button_label_t{L"Cancel (x)", 1}));
    EXPECT_EQ(at(block.size()), "55.4,149");

    recording_page_t page({210, 297});
    block.draw(page, {10, 20});
    // Title, then the pairs row by row: the pair centred in the block.
    ASSERT_EQ(page.texts.size(), 21u);
    EXPECT_EQ(page.texts[0].position, "13,23");
    EXPECT_EQ(page.texts[0].box, "49.4,10");
    EXPECT_EQ(page.texts[0].text_size, 2.5);
    EXPECT_EQ(page.texts[1].position, "13,36");
    EXPECT_EQ(page.texts[1].box, "24.7,13");
    EXPECT_EQ(page.texts[2].position, "37.7,36");
    EXPECT_EQ(page.texts[3].position, "13,49");
    EXPECT_EQ(page.texts[20].position, "37.7,153");
    EXPECT_EQ(page.texts[20].text, L"Cancel (x)");
    EXPECT_EQ(page.texts[20].text_size, 3.125);
    // Four marks of two strokes per label, then the outline.
    ASSERT_EQ(page.lines.size(), 20u * 8 + 4);
    EXPECT_EQ(std::vector<std::string>(page.lines.begin(), page.lines.begin() + 8),
              (std::vector<std::string>{"13,36 15.5,36", "13,36 13,38.5", "13,49 15.5,49", "13,49 13,46.5",
                                        "37.7,36 35.2,36", "37.7,36 37.7,38.5", "37.7,49 35.2,49",
                                        "37.7,49 37.7,46.5"}));
    EXPECT_EQ(std::vector<std::string>(page.lines.end() - 4, page.lines.end()),
              (std::vector<std::string>{"10,20 65.4,20", "65.4,20 65.4,169", "65.4,169 10,169", "10,169 10,20"}));
    EXPECT_EQ(page.pens, (std::vector<std::pair<prn::colour_t, double>>{{0, 0.1}}));
    EXPECT_EQ(page.pen_width, 0) << "the pen is dropped after the block";
}

TEST_F(labels_fill_test, keys_give_one_label_each_whatever_their_shape)
{
    struct case_t {
        const char* name;
        int model;
        std::size_t labels;
        int kind;
        const char* size;
    };
    const case_t cases[] = {
        {"5  buttons", 1, 5, 4, "59,184"},
        {"10 buttons", 2, 10, 2, "59,149"},
        {"built-in double keys", 5, 1, 4, "59,52"},
        {"modular additional", 10, 8, 12, "60.6,77.4"},
    };
    for (const case_t& c : cases) {
        const vertex_handle_t keypad = p.keypad(L"K", c.model, panel);
        const prn::label_group_t block = block_of(keypad);
        EXPECT_EQ(block.labels_.size(), c.labels) << c.name;
        for (const prn::button_label_t& label : block.labels_)
            EXPECT_EQ(label.kind, c.kind) << c.name;
        EXPECT_EQ(at(block.size()), c.size) << c.name;
    }
}

TEST_F(labels_fill_test, an_area_taken_by_a_component_is_one_label_of_its_size)
{
    // Model 3 with an RFID reader on key 0: its record reads key 6 (2 x 2), which covers
    // cells 0 to 3; the names of keys 1 to 3 are not printed.
    const vertex_handle_t keypad = p.keypad(L"Keys", 3, panel);
    const vertex_handle_t reader = p.build.node(L"Reader", p.type(L"rfid_reader"));
    p.build.attach(reader, p.keys.at(keypad).at(0));
    p.name_key(keypad, 3, L"Hidden");
    p.name_key(keypad, 4, L"Flat 5");
    const prn::label_group_t block = block_of(keypad);
    ASSERT_EQ(block.labels_.size(), 17u);
    EXPECT_EQ(block.labels_[0], (prn::button_label_t{L"Reader", 4}));
    EXPECT_EQ(block.labels_[1], (prn::button_label_t{L"Flat 5", 1}));
    EXPECT_EQ(at(block.size()), "59,156") << "widest row 53, rows 33 + 8 x 13";
}

TEST_F(labels_fill_test, base_keys_share_one_label_in_halves_without_outline)
{
    const vertex_handle_t keypad = p.keypad(L"Base", 9, panel, L"plate-mod-ch0");
    p.name_key(keypad, 0, L"Left");
    p.name_key(keypad, 1, L"Right");
    const prn::label_group_t block = block_of(keypad);
    EXPECT_EQ(block.labels_, (std::vector<prn::button_label_t>{{L"Left", 12}, {L"Right", 12}}));
    EXPECT_EQ(at(block.size()), "60.6,33.6");

    recording_page_t page({210, 297});
    block.draw(page, {0, 0});
    ASSERT_EQ(page.texts.size(), 3u);
    EXPECT_EQ(page.texts[1].position, "3,16");
    EXPECT_EQ(page.texts[1].box, "27.3,14.6");
    EXPECT_EQ(page.texts[2].position, "30.3,16");
    EXPECT_EQ(page.texts[2].box, "27.3,14.6");
    EXPECT_EQ(page.texts[2].text_size, 3.125) << "the right half keeps the size of the left";
    EXPECT_EQ(page.lines.size(), 8u) << "the marks of one label and no outline";
}

TEST_F(labels_fill_test, a_partner_without_marks_keeps_the_size_of_the_label_before)
{
    // A kind-12 label followed by a double key: the partner is drawn without marks, in the
    // text size of the kind-12 label, never in the title's.
    prn::label_group_t block(L"Mixed");
    block.labels_ = {{L"A", 12}, {L"B", 4}, {L"C", 2}};
    EXPECT_EQ(at(block.size()), "60.6,46.6") << "rows 14.6 (the pair, 54.6 wide) and 13";
    recording_page_t page({210, 297});
    block.draw(page, {0, 0});
    ASSERT_EQ(page.texts.size(), 4u);
    EXPECT_EQ(page.texts[2].text, L"B");
    EXPECT_EQ(page.texts[2].text_size, 3.125);
    EXPECT_EQ(page.texts[2].position, "3,16");
    EXPECT_EQ(page.texts[3].position, "3,49") << "down by the partner's height (33)";
    EXPECT_EQ(page.texts[3].text_size, 3.75);
    EXPECT_EQ(page.lines.size(), 16u) << "marks of A and C only, no outline";
}

TEST_F(labels_fill_test, a_panel_prints_every_keypad_below_it_a_keypad_only_its_own)
{
    const vertex_handle_t first = p.keypad(L"Keys 1", 3, panel);
    const vertex_handle_t second = p.keypad(L"Keys 2", 1, first);
    p.keypad(L"Keys 3", 2, second);

    const auto whole = prn::make_label_document(p.plant(), p.id(panel), true);
    EXPECT_EQ(whole->get_title(), L"Gate");
    std::vector<std::wstring> titles;
    for (const prn::label_group_t& block : whole->blocks())
        titles.push_back(block.title_);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Gate Keys 1", L"Gate Keys 2", L"Gate Keys 3"}));

    const auto one = prn::make_label_document(p.plant(), p.id(second), false);
    EXPECT_EQ(one->get_title(), L"Gate") << "the panel above the keypad names the document";
    ASSERT_EQ(one->blocks().size(), 1u);
    EXPECT_EQ(one->blocks()[0].title_, L"Gate Keys 2");
    EXPECT_EQ(one->blocks()[0].labels_.size(), 5u);

    // A keypad below no panel: empty title; a vertex that holds no keypad: no block.
    const vertex_handle_t loose = p.keypad(L"Loose", 8, nullptr);
    const auto orphan = prn::make_label_document(p.plant(), p.id(loose), false);
    EXPECT_EQ(orphan->get_title(), L"");
    ASSERT_EQ(orphan->blocks().size(), 1u);
    EXPECT_EQ(orphan->blocks()[0].title_, L" Loose");
    EXPECT_TRUE(prn::make_label_document(p.plant(), p.id(panel), false)->blocks().empty());
    EXPECT_EQ(prn::make_label_document(p.plant(), p.id(panel), false)->get_page_count(210, 297), 0);
}

// ---- pages ----------------------------------------------------------------------------------------

prn::label_group_t five_buttons(const std::wstring& title)
{
    prn::label_group_t block(title);
    block.labels_.assign(5, prn::button_label_t{L"", 4});
    return block;
}

TEST(label_pages, blocks_fill_the_page_row_by_row_and_then_the_next_page)
{
    prn::document_labels_t document(L"Gate");
    for (const wchar_t* title : {L"A", L"B", L"C", L"D"})
        document.add_block(five_buttons(title));
    EXPECT_EQ(document.get_page_count(210, 297), 2);
    EXPECT_EQ(document.blocks_per_row(), 3);
    EXPECT_EQ(document.rows_per_page(), 1);
    EXPECT_EQ(document.get_page_count(50, 50), 2) << "worked out once, whatever the later size";

    struct case_t {
        int page;
        std::vector<std::string> titles; // position of each block's title box
    };
    // Cells of (210 - 20) / 3 across: each 59-wide block centred in its cell.
    const case_t cases[] = {{1, {"10.167,8", "73.5,8", "136.833,8"}}, {2, {"10.167,8"}}, {3, {}}};
    for (const case_t& c : cases) {
        recording_page_t page({210, 297});
        document.print_page(page, c.page);
        std::vector<std::string> titles;
        for (const auto& text : page.texts)
            if (text.text_size == prn::label_title_text_size)
                titles.push_back(text.position);
        EXPECT_EQ(titles, c.titles) << "page " << c.page;
    }
}

TEST(label_pages, a_page_that_fits_no_block_is_refused_until_one_does)
{
    prn::document_labels_t document(L"Gate");
    document.add_block(five_buttons(L"A"));
    struct case_t {
        double width, height;
    };
    for (const case_t& c : {case_t{50, 50}, case_t{68, 300}, case_t{300, 193}, case_t{2, 2}})
        EXPECT_THROW(
            {
                try {
                    document.get_page_count(c.width, c.height);
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "Page too small.");
                    throw;
                }
            },
            std::runtime_error)
            << c.width << " x " << c.height;
    EXPECT_EQ(document.get_page_count(69, 194), 1) << "exactly one block: (69 - 5) / 64, (194 - 5) / 189";
    recording_page_t page({69, 194});
    document.print_page(page, 1);
    ASSERT_FALSE(page.texts.empty());
    EXPECT_EQ(page.texts[0].position, "8,8");
}

// ---- the print command ------------------------------------------------------------------------------

// The print-to-file driver on a paper of a chosen size.
class paper_driver_t : public prn::file_print_driver_t {
public:
    paper_driver_t(std::wstring path, int width, int height)
        : file_print_driver_t(std::move(path)), width_(width), height_(height)
    {
    }
    result_e print(void* parent, prn::printout_t& printout, prn::print_data_t& data) override
    {
        data.paper_width = width_;
        data.paper_height = height_;
        return file_print_driver_t::print(parent, printout, data);
    }

private:
    int width_;
    int height_;
};

class print_labels_test : public labels_fill_test {
protected:
    void SetUp() override
    {
        labels_fill_test::SetUp();
        path_ = std::filesystem::temp_directory_path() / ("labels_" + std::to_string(::getpid()) + ".txt");
        const vertex_handle_t first = p.keypad(L"Keys 1", 3, panel);
        p.name_key(first, 0, L"Flat 1");
        p.keypad(L"Keys 2", 1, first);
    }
    void TearDown() override
    {
        prn::set_print_driver(nullptr);
        std::filesystem::remove(path_);
    }
    std::string printed() const
    {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void print_on(int width, int height)
    {
        prn::set_print_driver(std::make_shared<paper_driver_t>(from_utf8(path_.string()), width, height));
        prn::print_labels(p.plant(), p.id(panel), true);
    }
    std::filesystem::path path_;
};

TEST_F(print_labels_test, both_keypads_of_the_panel_are_printed_on_one_page)
{
    test::message_recorder_t boxes;
    print_on(210, 297);
    EXPECT_TRUE(boxes.texts.empty());
    const std::string out = printed();
    EXPECT_EQ(out.rfind("job \"Gate\"\npage 1 210x297\n", 0), 0u) << out;
    EXPECT_NE(out.find("\"Gate Keys 1\""), std::string::npos);
    EXPECT_NE(out.find("\"Gate Keys 2\""), std::string::npos);
    EXPECT_NE(out.find("\"Flat 1\""), std::string::npos);
    EXPECT_EQ(out.find("page 2"), std::string::npos);
    EXPECT_NE(out.find("end job"), std::string::npos);
}

TEST_F(print_labels_test, page_too_small_is_shown_and_nothing_is_printed)
{
    test::message_recorder_t boxes;
    print_on(50, 50);
    EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"Page too small."});
    const std::string out = printed();
    EXPECT_EQ(out.find("page "), std::string::npos) << out;
    EXPECT_EQ(out.find("end job"), std::string::npos) << out;
}

} // namespace
