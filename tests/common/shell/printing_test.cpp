// Printing: page drawing in millimetres, properties, text layout, the print loop and the
// printer's messages and settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/printing.hpp"
#include "user_folders_fixture.hpp"

namespace {

// Records every call; a character is 10 units wide, a line 20 high.
class recording_dc_t : public prn::device_context_t {
public:
    prn::font_t get_font() const override { return font; }
    void set_font(const prn::font_t& f) override { font = f; }
    prn::pen_t get_pen() const override { return pen; }
    void set_pen(const prn::pen_t& p) override { pen = p; }
    prn::colour_t get_text_colour() const override { return colour; }
    void set_text_colour(prn::colour_t c) override { colour = c; }
    geo::point_t<int> get_text_extent(const std::wstring& text) const override
    {
        return {static_cast<int>(text.size()) * 10, 20};
    }
    void draw_line(int x1, int y1, int x2, int y2) override
    {
        log << "line " << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << '\n';
    }
    void draw_text(const std::wstring& text, int x, int y) override
    {
        log << "text '" << to_utf8(text) << "' " << x << ' ' << y << '\n';
    }
    void set_user_scale(double x, double y) override { log << "scale " << x << ' ' << y << '\n'; }
    void set_logical_offset(double x, double y) override { log << "offset " << x << ' ' << y << '\n'; }

    std::string take()
    {
        std::string text = log.str();
        log.str("");
        return text;
    }

    prn::font_t font{30, L"Sans"};
    prn::pen_t pen{0x000000, 1};
    prn::colour_t colour = 0;
    std::ostringstream log;
};

TEST(page_test, lines_and_pens_in_millimetres)
{
    recording_dc_t dc;
    const std::unique_ptr<prn::page_t> page = prn::details::make_page(dc, {210, 297});
    EXPECT_EQ(page->get_size(), prn::mm_point_t(210, 297));
    page->draw_line({0, 0}, {10.04, 5.25});
    EXPECT_EQ(dc.take(), "line 0 0 100 53\n");
    {
        const auto thin = page->make_pen(0xFF0000, 0.04);
        EXPECT_EQ(dc.pen, (prn::pen_t{0xFF0000, 1}));
        {
            const auto wide = page->make_pen(0x00FF00, 0.26);
            EXPECT_EQ(dc.pen, (prn::pen_t{0x00FF00, 3}));
        }
        EXPECT_EQ(dc.pen, (prn::pen_t{0xFF0000, 1})) << "dropping a property brings back the previous one";
    }
    EXPECT_EQ(dc.pen, (prn::pen_t{0x000000, 1}));
}

TEST(page_test, fonts_and_colours_last_as_long_as_their_property)
{
    recording_dc_t dc;
    std::shared_ptr<prn::property_t> kept;
    {
        const std::unique_ptr<prn::page_t> page = prn::details::make_page(dc, {100, 50});
        {
            const auto font = page->make_font(3.64, L"DejaVu Sans");
            EXPECT_EQ(dc.font, (prn::font_t{36, L"DejaVu Sans"}));
            const auto none = page->make_font(0.01, L"Nothing");
            EXPECT_EQ(dc.font, (prn::font_t{36, L"DejaVu Sans"})) << "the null font changes nothing";
            const auto colour = page->make_colour(0x123456);
            EXPECT_EQ(dc.colour, 0x123456u);
        }
        EXPECT_EQ(dc.font, (prn::font_t{30, L"Sans"}));
        EXPECT_EQ(dc.colour, 0u);
        kept = page->make_colour(0xABCDEF);
    }
    kept.reset(); // outlives its page: restores nothing, touches nothing
    EXPECT_EQ(dc.colour, 0xABCDEFu);
}

TEST(page_test, text_layout_in_its_box)
{
    struct case_t {
        const char* name;
        prn::mm_point_t position, box;
        std::wstring text;
        std::string drawn;
    };
    const case_t cases[] = {
        // Fits: centred, halves in whole units.
        {"fits", {1, 2}, {10, 5}, L"ABC", "text 'ABC' 45 35\n"},
        {"wider box than text, odd difference", {0, 0}, {3.5, 2.1}, L"AB", "text 'AB' 7 0\n"},
        // "//" splits: box 20 mm high gives 5 mm lines, 10 mm gives 4 mm lines.
        {"split 20", {0, 0}, {20, 20}, L"ABC//DEF", "text 'ABC' 85 65\ntext 'DEF' 85 115\n"},
        {"split 10", {0, 0}, {20, 10}, L"ABC//DEF", "text 'ABC' 85 20\ntext 'DEF' 85 60\n"},
        // Too wide: split at the blank nearest the middle (6 is nearer 5 than 3 is).
        {"blank nearest the middle", {0, 0}, {5, 10}, L"abc de fgh", "text 'abc de' -5 20\ntext ' fgh' 5 60\n"},
        // Too wide and no blank: the first line stays empty.
        {"no blank", {0, 0}, {5, 10}, L"ABCDEFGHIJ", "text '' 25 20\ntext 'ABCDEFGHIJ' -25 60\n"},
    };
    for (const case_t& c : cases) {
        recording_dc_t dc;
        const std::unique_ptr<prn::page_t> page = prn::details::make_page(dc, {100, 100});
        page->draw_text(c.position, c.box, c.text);
        EXPECT_EQ(dc.take(), c.drawn) << c.name;
    }
}

// ---- the printer --------------------------------------------------------------------------------

class counted_document_t : public prn::document_t {
public:
    explicit counted_document_t(int pages) : pages_(pages) {}
    std::wstring get_title() override { return L"Labels \u00e8"; }
    int get_page_count(double width, double height) override
    {
        asked.push_back({width, height});
        return pages_;
    }
    void print_page(prn::page_t& page, int number) override
    {
        printed.push_back(number);
        const auto font = page.make_font(5, L"Sans");
        page.draw_text({0, 0}, {20, 10}, L"page " + std::to_wstring(number));
        page.draw_line({0, 0}, {page.get_size().x, 0});
    }
    std::vector<prn::mm_point_t> asked;
    std::vector<int> printed;

private:
    int pages_;
};

class printer_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        previous_hook_ = gui::set_message_box_hook([this](int, const std::wstring& text, const std::wstring& caption) {
            boxes_.push_back(to_utf8(caption) + ": " + to_utf8(text));
            return mb_result_ok_e;
        });
    }
    void TearDown() override
    {
        prn::set_print_driver(nullptr);
        gui::set_message_box_hook(previous_hook_);
        user_folders_fixture::TearDown();
    }
    gui::message_box_hook_t previous_hook_;
    std::vector<std::string> boxes_;
};

TEST_F(printer_test, every_counted_page_is_printed_to_the_file)
{
    const std::string out = root_ + "/print.txt";
    prn::set_print_driver(std::make_shared<prn::file_print_driver_t>(from_utf8(out), geo::point_t<int>{1050, 1485}));
    const std::unique_ptr<prn::printer_t> printer = prn::details::make_printer();

    const auto three = std::make_shared<counted_document_t>(3);
    printer->print(nullptr, three);
    EXPECT_EQ(three->printed, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(three->asked.size(), 1u) << "the count is asked once, on page 1";
    EXPECT_EQ(three->asked[0], prn::mm_point_t(210, 297));
    EXPECT_TRUE(boxes_.empty());
    const std::string printed = shell_test::read_bytes(out);
    EXPECT_EQ(printed.rfind("job \"Labels \xC3\xA8\"\npage 1 210x297\nscale 0.5 0.5\noffset 0 0\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("font 50 \"Sans\"\ntext 10 25 \"page 1\"\nline 0 0 2100 0\nfont 100 \"Sans\"\nend page\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("page 3 210x297"), std::string::npos);
    EXPECT_EQ(printed.find("page 4"), std::string::npos);

    const auto none = std::make_shared<counted_document_t>(0);
    printer->print(nullptr, none);
    EXPECT_EQ(none->printed, std::vector<int>{1}) << "page 1 is printed before the count is known";
}

TEST_F(printer_test, page_image_is_fitted_and_centred)
{
    recording_dc_t dc;
    prn::printout_t printout(std::make_shared<counted_document_t>(1));
    EXPECT_TRUE(printout.has_page(1));
    EXPECT_FALSE(printout.has_page(2));
    // A printable page twice as wide as the image's height ratio allows: centred across.
    ASSERT_TRUE(printout.print_page(1, &dc, {100, 50}, {2000, 250}));
    const std::string log = dc.take();
    EXPECT_EQ(log.rfind("scale 0.5 0.5\noffset 1500 0\n", 0), 0u) << log;
    EXPECT_TRUE(printout.print_page(1, nullptr, {100, 50}, {2000, 500})) << "no device context: nothing drawn";
}

// A driver whose dialogs answer as told.
class scripted_driver_t : public prn::print_driver_t {
public:
    result_e print(void*, prn::printout_t& printout, prn::print_data_t& data) override
    {
        data.copies = 4;
        return result;
    }
    bool print_dialog(void*, prn::print_data_t& data) override
    {
        data.printer = L"Office";
        return confirm;
    }
    bool page_setup_dialog(void*, prn::page_setup_data_t& data) override
    {
        data.margin_top_left = {20, 25};
        data.print_data.landscape = true;
        return confirm;
    }
    result_e result = printed_e;
    bool confirm = true;
};

TEST_F(printer_test, messages_and_settings)
{
    const auto driver = std::make_shared<scripted_driver_t>();
    prn::set_print_driver(driver);
    const std::unique_ptr<prn::printer_t> printer = prn::details::make_printer();
    EXPECT_EQ(printer->get_page_setup_data().margin_top_left, geo::point_t<int>(15, 15));
    EXPECT_EQ(printer->get_page_setup_data().margin_bottom_right, geo::point_t<int>(15, 15));
    const auto document = std::make_shared<counted_document_t>(1);

    driver->result = prn::print_driver_t::cancelled_e;
    printer->print(nullptr, document);
    driver->result = prn::print_driver_t::printer_error_e;
    printer->print(nullptr, document);
    EXPECT_EQ(boxes_, (std::vector<std::string>{
                          "Printing: You canceled printing",
                          "Printing: There was a problem printing.\nPerhaps your current printer is not set correctly?"}));
    EXPECT_EQ(printer->get_print_data().copies, 1) << "a failed print keeps the settings";

    driver->result = prn::print_driver_t::printed_e;
    printer->print(nullptr, document);
    EXPECT_EQ(printer->get_print_data().copies, 4) << "the settings chosen for a print stay chosen";

    driver->confirm = false;
    printer->print_setup(nullptr);
    printer->page_setup(nullptr);
    EXPECT_TRUE(printer->get_print_data().printer.empty());
    EXPECT_EQ(printer->get_page_setup_data().margin_top_left, geo::point_t<int>(15, 15));

    driver->confirm = true;
    printer->print_setup(nullptr);
    EXPECT_EQ(printer->get_print_data().printer, L"Office");
    printer->page_setup(nullptr);
    EXPECT_EQ(printer->get_page_setup_data().margin_top_left, geo::point_t<int>(20, 25));
    EXPECT_TRUE(printer->get_print_data().landscape) << "page setup's print data replace the print data";

    printer->preview(nullptr, document); // does nothing
    prn::set_print_driver(nullptr);
    printer->print(nullptr, document);
    EXPECT_EQ(boxes_.size(), 3u) << "no driver: the printer problem";
}

} // namespace

namespace {

// Throws while counting, or while drawing page `failing_page`.
class failing_document_t : public counted_document_t {
public:
    failing_document_t(int pages, int failing_page) : counted_document_t(pages), failing_page_(failing_page) {}
    int get_page_count(double width, double height) override
    {
        if (failing_page_ == 0)
            throw std::runtime_error("Page too small.");
        return counted_document_t::get_page_count(width, height);
    }
    void print_page(prn::page_t& page, int number) override
    {
        if (number == failing_page_)
            throw std::runtime_error("page failed");
        counted_document_t::print_page(page, number);
    }

private:
    int failing_page_;
};

TEST_F(printer_test, a_document_failure_ends_the_job_and_reaches_the_caller_after_it)
{
    const std::string out = root_ + "/failed.txt";
    prn::set_print_driver(std::make_shared<prn::file_print_driver_t>(from_utf8(out)));
    const std::unique_ptr<prn::printer_t> printer = prn::details::make_printer();
    struct case_t {
        const char* name;
        int failing_page;
        const char* message;
        int pages_written;
    };
    const case_t cases[] = {{"while counting", 0, "Page too small.", 0}, {"drawing page 2", 2, "page failed", 1}};
    for (const case_t& c : cases) {
        const auto document = std::make_shared<failing_document_t>(3, c.failing_page);
        try {
            printer->print(nullptr, document);
            ADD_FAILURE() << c.name << ": the failure is thrown again";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.name;
        }
        EXPECT_TRUE(boxes_.empty()) << c.name << ": no printer message of its own";
        const std::string printed = shell_test::read_bytes(out);
        std::size_t pages = 0;
        std::istringstream lines(printed);
        for (std::string line; std::getline(lines, line);)
            pages += line.rfind("page ", 0) == 0;
        EXPECT_EQ(pages, static_cast<std::size_t>(c.pages_written)) << c.name << "\n" << printed;
        EXPECT_EQ(printed.find("end job"), std::string::npos) << c.name << ": the job ends at the failure";
    }

    // The job itself never lets the failure out, and has no page after it.
    prn::printout_t printout(std::make_shared<failing_document_t>(3, 0));
    recording_dc_t dc;
    EXPECT_FALSE(printout.print_page(1, &dc, {210, 297}, {2100, 2970}));
    EXPECT_TRUE(printout.error());
    EXPECT_FALSE(printout.has_page(1));
    EXPECT_EQ(printout.page_count(), 0);
}

} // namespace
