// Call-button labels printed by the toolkit port into a PDF file named in the print data,
// without any dialog; a document that fits no page ends the job with no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <wx/dcmemory.h>

#include "base/text.hpp"
#include "common/panel_catalogue/labels_fixture.hpp"
#include "panel_catalogue/labels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "wxport/services.hpp"
#include "wx_test_support.hpp"

namespace {

std::string read_pdf_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Page objects of a PDF ("/Type /Page", not the "/Type /Pages" tree).
std::size_t count_pdf_pages(const std::string& pdf)
{
    std::size_t pages = 0;
    const std::string key = "/Type /Page";
    for (std::size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
        pages += at + key.size() >= pdf.size() || pdf[at + key.size()] != 's';
    return pages;
}

class wx_labels_pdf_test : public testing::Test {
protected:
    void SetUp() override
    {
        panel_ = plant_.add<plant::node_plate_plim_t>(L"plate_plim_a", L"Gate", L"");
        const plant::vertex_handle_t first = plant_.keypad(L"Keys 1", 3, panel_);
        plant_.name_key(first, 0, L"Flat 1");
        plant_.keypad(L"Keys 2", 1, first);
        path_ = wxtest::output_folder() + "/labels.pdf";
        std::filesystem::remove(path_);
        wxtest::clear_messages();
    }

    // Prints the panel's labels with the port's driver on paper of that size.
    prn::print_driver_t::result_e print(prn::printout_t& printout, int width, int height)
    {
        prn::print_data_t data;
        data.paper_width = width;
        data.paper_height = height;
        data.output_file = from_utf8(path_);
        gui::wx::wx_print_driver_t driver;
        return driver.print(nullptr, printout, data);
    }

    labels_test::panel_plant_t plant_;
    plant::vertex_handle_t panel_ = nullptr;
    std::string path_;
};

TEST_F(wx_labels_pdf_test, a_two_keypad_panel_prints_on_one_pdf_page)
{
    const auto document = prn::make_label_document(plant_.plant(), plant_.id(panel_), true);
    ASSERT_EQ(document->blocks().size(), 2u);
    prn::printout_t printout(document);
    EXPECT_EQ(print(printout, 210, 297), prn::print_driver_t::printed_e);
    EXPECT_FALSE(printout.error());
    const std::string pdf = read_pdf_bytes(path_);
    ASSERT_FALSE(pdf.empty()) << path_;
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(count_pdf_pages(pdf), 1u);
    EXPECT_TRUE(wxtest::messages().empty()) << "no dialog, no message";
}

TEST_F(wx_labels_pdf_test, a_page_too_small_ends_the_job_with_no_file)
{
    prn::printout_t printout(prn::make_label_document(plant_.plant(), plant_.id(panel_), true));
    EXPECT_EQ(print(printout, 50, 50), prn::print_driver_t::printer_error_e);
    ASSERT_TRUE(printout.error());
    try {
        std::rethrow_exception(printout.error());
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Page too small.");
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

} // namespace

namespace {

// Counts how often its pages are laid out; throws "Page too small." below 100 mm.
class sized_document_t : public prn::document_t {
public:
    std::wstring get_title() override { return L"Sized"; }
    int get_page_count(double width, double height) override
    {
        ++counted;
        if (width < 100 || height < 100)
            throw std::runtime_error("Page too small.");
        return 3;
    }
    void print_page(prn::page_t&, int) override { ++drawn; }
    int counted = 0;
    int drawn = 0;
};

TEST(wx_labels_printout, pages_are_laid_out_on_the_jobs_paper_and_a_failure_stays_inside)
{
    struct case_t {
        const char* name;
        int mm_width, mm_height;
        int max_page;
        int counted;
        bool failed;
    };
    const case_t cases[] = {
        // Asked before the print dialog: no paper yet, the document is not asked.
        {"no paper yet", 0, 0, 1, 0, false},
        {"A4", 210, 297, 3, 1, false},
        {"too small", 50, 50, 1, 1, true},
    };
    for (const case_t& c : cases) {
        auto document = std::make_shared<sized_document_t>();
        prn::printout_t printout(document);
        gui::wx::wx_printout_t job(printout);
        int cancelled = 0;
        job.set_failure_handler([&cancelled] { ++cancelled; });
        wxBitmap bitmap(100, 100, 24);
        wxMemoryDC dc(bitmap);
        job.SetDC(&dc);
        job.SetPageSizeMM(c.mm_width, c.mm_height);
        int min_page = 0, max_page = 0, from = 0, to = 0;
        job.GetPageInfo(&min_page, &max_page, &from, &to);
        EXPECT_EQ(max_page, c.max_page) << c.name;
        EXPECT_EQ(to, c.max_page) << c.name;
        EXPECT_EQ(document->counted, c.counted) << c.name;
        EXPECT_EQ(job.failed(), c.failed) << c.name;
        EXPECT_EQ(static_cast<bool>(printout.error()), c.failed) << c.name;
        if (c.failed) {
            EXPECT_FALSE(job.HasPage(1)) << c.name;
            EXPECT_FALSE(job.OnPrintPage(1)) << c.name;
            EXPECT_EQ(document->drawn, 0) << c.name;
            job.GetPageInfo(&min_page, &max_page, &from, &to);
            EXPECT_EQ(document->counted, 1) << c.name << ": laid out once";
        }
        EXPECT_EQ(cancelled, c.failed ? 1 : 0) << c.name << ": the job is cancelled once";
        dc.SelectObject(wxNullBitmap);
    }
}

} // namespace
