#pragma once
// Printing: a printable document hands out its page count for a page size and draws each
// page in millimetres on a prn::page_t; the printer lays the pages out on the chosen
// paper. The toolkit side (print and page-setup dialogs, the print loop and the device
// context) is an interface the toolkit port implements; file_print_driver_t prints to a
// text description of every drawing call instead, for unattended runs and tests.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "gui/geo.hpp"

namespace prn {

using colour_t = std::uint32_t;        // 0xRRGGBB
using mm_point_t = geo::point_t<double>; // millimetres from the page's top-left corner

// A setting (font, pen, text colour) that is in force while the object lives; dropping
// it brings back the setting it replaced.
class property_t {
public:
    virtual ~property_t() = default;
};

class page_t {
public:
    virtual ~page_t() = default;
    // The page size (width, height) in mm.
    virtual mm_point_t get_size() const = 0;
    // A sans-serif font (normal style and weight) of the face, point size size x 10.
    virtual std::shared_ptr<property_t> make_font(double size, const std::wstring& face) = 0;
    // A solid pen; its width in mm becomes width x 10 logical units, at least 1.
    virtual std::shared_ptr<property_t> make_pen(colour_t colour, double width) = 0;
    virtual std::shared_ptr<property_t> make_colour(colour_t colour) = 0;
    virtual void draw_line(mm_point_t from, mm_point_t to) = 0;
    // Draws the text centred in the box; "//" splits it into two lines, and a text wider
    // than the box is split at the blank nearest its middle.
    virtual void draw_text(mm_point_t position, mm_point_t box, const std::wstring& text) = 0;
};

class document_t {
public:
    virtual ~document_t() = default;
    virtual std::wstring get_title() = 0;
    // How many pages the document needs on a page of this size (mm).
    virtual int get_page_count(double page_width, double page_height) = 0;
    // Draws page `page_number` (from 1).
    virtual void print_page(page_t& page, int page_number) = 0;
};

// ---- the toolkit side ------------------------------------------------------------------------

struct font_t {
    int point_size = 0; // 0 or less: the null font
    std::wstring face;
    bool is_null() const { return point_size <= 0; }
    friend bool operator==(const font_t&, const font_t&) = default;
};

struct pen_t {
    colour_t colour = 0;
    int width = 1;
    friend bool operator==(const pen_t&, const pen_t&) = default;
};

// A page's drawing surface in logical units.
class device_context_t {
public:
    virtual ~device_context_t() = default;
    virtual font_t get_font() const = 0;
    virtual void set_font(const font_t& font) = 0;
    virtual pen_t get_pen() const = 0;
    virtual void set_pen(const pen_t& pen) = 0;
    virtual colour_t get_text_colour() const = 0;
    virtual void set_text_colour(colour_t colour) = 0;
    // Width and height of the text in the current font.
    virtual geo::point_t<int> get_text_extent(const std::wstring& text) const = 0;
    virtual void draw_line(int x1, int y1, int x2, int y2) = 0;
    // Draws the text with its top-left corner at (x, y).
    virtual void draw_text(const std::wstring& text, int x, int y) = 0;
    // Device position = (logical position + offset) x scale.
    virtual void set_user_scale(double x, double y) = 0;
    virtual void set_logical_offset(double x, double y) = 0;
};

// Printer, paper, orientation and copies; `output_file` when printing to a file.
struct print_data_t {
    std::wstring printer;
    int paper_width = 210; // mm
    int paper_height = 297;
    bool landscape = false;
    int copies = 1;
    std::wstring output_file;
    friend bool operator==(const print_data_t&, const print_data_t&) = default;
};

struct page_setup_data_t {
    print_data_t print_data;
    geo::point_t<int> margin_top_left{15, 15};     // mm
    geo::point_t<int> margin_bottom_right{15, 15}; // mm
    friend bool operator==(const page_setup_data_t&, const page_setup_data_t&) = default;
};

// One print job's pages: page n exists while n is at most the page count, which is 1
// until page 1 has been printed (the document is asked for its count there).
//
// An exception the document throws (while counting or drawing) never leaves print_page:
// the job keeps it, has no page any more, and print_page answers false. Toolkit callbacks
// thus never see it; the printer throws it again once the job is over.
class printout_t {
public:
    explicit printout_t(std::shared_ptr<document_t> document);
    std::wstring get_title() const { return title_; }
    bool has_page(int page_number) const { return !error_ && page_number <= page_count_; }
    // Prints page n on `dc` (may be null: nothing is drawn): `page_mm` is the paper size
    // in whole mm, `printable` the printable page in device units. The page image is
    // scaled to fit the printable page and centred. False when the document failed.
    bool print_page(int page_number, device_context_t* dc, geo::point_t<int> page_mm, geo::point_t<int> printable);
    int page_count() const { return error_ ? 0 : page_count_; }
    // What the document threw; null while it has thrown nothing.
    std::exception_ptr error() const { return error_; }

private:
    std::shared_ptr<document_t> document_;
    std::wstring title_;
    int page_count_ = 1;
    bool counted_ = false;
    std::exception_ptr error_;
};

class print_driver_t {
public:
    enum result_e { printed_e, cancelled_e, printer_error_e };
    virtual ~print_driver_t() = default;
    // Shows the print dialog over `data` (the chosen settings are left in it) and, when
    // confirmed, prints every page the printout has (at most 32000).
    virtual result_e print(void* parent, printout_t& printout, print_data_t& data) = 0;
    // The print dialog alone; false when cancelled.
    virtual bool print_dialog(void* parent, print_data_t& data) = 0;
    // The page-setup dialog; false when cancelled.
    virtual bool page_setup_dialog(void* parent, page_setup_data_t& data) = 0;
};

// Installs the toolkit side; returns the previous one. Without one, printing fails with
// the printer-problem message.
std::shared_ptr<print_driver_t> set_print_driver(std::shared_ptr<print_driver_t> driver);

// Prints without dialogs into a text file (data.output_file, or the driver's own path):
// one line per page start, setting and drawing call, in logical units. Text extents are
// 6/10 of the point size per character, the point size high. A page the document fails
// to draw is left out, and the job ends there.
class file_print_driver_t : public print_driver_t {
public:
    explicit file_print_driver_t(std::wstring path, geo::point_t<int> printable = {2100, 2970});
    result_e print(void* parent, printout_t& printout, print_data_t& data) override;
    bool print_dialog(void* parent, print_data_t& data) override { return true; }
    bool page_setup_dialog(void* parent, page_setup_data_t& data) override { return true; }

private:
    std::wstring path_;
    geo::point_t<int> printable_;
};

// ---- the printer -------------------------------------------------------------------------------

class printer_t {
public:
    virtual ~printer_t() = default;
    // Runs the print dialog and job; failures end in a message box captioned "Printing".
    // An exception the document threw ends the job and is thrown again from here, after
    // the toolkit is done with the job, without a message of the printer's own.
    virtual void print(void* parent, std::shared_ptr<document_t> document) = 0;
    // Does nothing.
    virtual void preview(void* parent, std::shared_ptr<document_t> document) = 0;
    virtual void print_setup(void* parent) = 0;
    virtual void page_setup(void* parent) = 0;
    virtual print_data_t get_print_data() const = 0;
    virtual page_setup_data_t get_page_setup_data() const = 0;
};

// The process-wide printer; its print and page settings stay for the next print.
printer_t& get_printer();

namespace details {
// A printer of its own (tests).
std::unique_ptr<printer_t> make_printer();
// A page over `dc` at 10 logical units per mm.
std::unique_ptr<page_t> make_page(device_context_t& dc, mm_point_t size);
} // namespace details

} // namespace prn
