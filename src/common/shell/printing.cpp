// The printer, the page drawing in millimetres and the print-to-file driver.
#include "shell/printing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/msg_box.hpp"
#include "base/text.hpp"

namespace prn {

namespace {

constexpr double scale_x = 10.0;
constexpr double scale_y = 10.0;

int round_int(double value) { return static_cast<int>(std::lround(value)); }

// The page's device context, shared with the properties made on it; a property that
// outlives its page restores nothing.
struct dc_holder_t {
    device_context_t* dc;
};

struct font_traits_t {
    using value_t = font_t;
    static value_t get(const device_context_t& dc) { return dc.get_font(); }
    static void set(device_context_t& dc, const value_t& v) { dc.set_font(v); }
};
struct pen_traits_t {
    using value_t = pen_t;
    static value_t get(const device_context_t& dc) { return dc.get_pen(); }
    static void set(device_context_t& dc, const value_t& v) { dc.set_pen(v); }
};
struct colour_traits_t {
    using value_t = colour_t;
    static value_t get(const device_context_t& dc) { return dc.get_text_colour(); }
    static void set(device_context_t& dc, const value_t& v) { dc.set_text_colour(v); }
};

template <class Traits>
class page_prop_t : public property_t {
public:
    page_prop_t(const std::shared_ptr<dc_holder_t>& holder, typename Traits::value_t value)
        : holder_(holder), new_(std::move(value)), old_(Traits::get(*holder->dc))
    {
        Traits::set(*holder->dc, new_);
    }
    ~page_prop_t() override
    {
        if (const std::shared_ptr<dc_holder_t> holder = holder_.lock())
            Traits::set(*holder->dc, old_);
    }

private:
    std::weak_ptr<dc_holder_t> holder_;
    typename Traits::value_t new_;
    typename Traits::value_t old_;
};

// Stands for the null font: changes nothing and restores nothing.
class null_prop_t : public property_t {};

class page_imp_t : public page_t {
public:
    page_imp_t(device_context_t& dc, mm_point_t size)
        : holder_(std::make_shared<dc_holder_t>(dc_holder_t{&dc})), size_(size)
    {
    }

    mm_point_t get_size() const override { return size_; }

    std::shared_ptr<property_t> make_font(double size, const std::wstring& face) override
    {
        font_t font{round_int(size * scale_x), face};
        if (font.is_null())
            return std::make_shared<null_prop_t>();
        return std::make_shared<page_prop_t<font_traits_t>>(holder_, font);
    }

    std::shared_ptr<property_t> make_pen(colour_t colour, double width) override
    {
        return std::make_shared<page_prop_t<pen_traits_t>>(holder_, pen_t{colour, std::max(1, round_int(width * scale_x))});
    }

    std::shared_ptr<property_t> make_colour(colour_t colour) override
    {
        return std::make_shared<page_prop_t<colour_traits_t>>(holder_, colour);
    }

    void draw_line(mm_point_t from, mm_point_t to) override
    {
        dc().draw_line(round_int(from.x * scale_x), round_int(from.y * scale_y), round_int(to.x * scale_x),
                       round_int(to.y * scale_y));
    }

    void draw_text(mm_point_t position, mm_point_t box, const std::wstring& text) override
    {
        const std::size_t split = text.find(L"//");
        if (split != std::wstring::npos)
            draw_two_lines(position, box, text.substr(0, split), text.substr(split + 2));
        else
            draw_in_box(position, box, text, true);
    }

private:
    device_context_t& dc() { return *holder_->dc; }

    void draw_in_box(mm_point_t position, mm_point_t box, const std::wstring& text, bool may_split)
    {
        const geo::point_t<int> extent = dc().get_text_extent(text);
        const int box_width = round_int(box.x * scale_x);
        const int box_height = round_int(box.y * scale_y);
        if (!may_split || extent.x <= box_width) {
            dc().draw_text(text, round_int(position.x * scale_x) + (box_width - extent.x) / 2,
                           round_int(position.y * scale_y) + (box_height - extent.y) / 2);
            return;
        }
        // Split at the blank nearest the middle; the second line starts with it.
        const long half = static_cast<long>(text.size() / 2);
        std::size_t best = std::wstring::npos;
        long best_distance = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != L' ' && text[i] != L'\t' && text[i] != L'\n')
                continue;
            const long distance = std::labs(static_cast<long>(i) - half);
            if (best == std::wstring::npos || distance < best_distance) {
                best = i;
                best_distance = distance;
            }
        }
        if (best == std::wstring::npos)
            draw_two_lines(position, box, std::wstring(), text);
        else
            draw_two_lines(position, box, text.substr(0, best), text.substr(best));
    }

    void draw_two_lines(mm_point_t position, mm_point_t box, const std::wstring& first, const std::wstring& second)
    {
        const double line_height = box.y > 15 ? box.y / 4 : box.y / 2.5;
        const double middle = position.y + box.y / 2;
        draw_in_box({position.x, middle - line_height}, {box.x, line_height}, first, false);
        draw_in_box({position.x, middle}, {box.x, line_height}, second, false);
    }

    std::shared_ptr<dc_holder_t> holder_;
    mm_point_t size_;
};

std::mutex driver_mutex;
std::shared_ptr<print_driver_t>& driver_slot()
{
    static std::shared_ptr<print_driver_t> driver;
    return driver;
}
std::shared_ptr<print_driver_t> current_driver()
{
    std::lock_guard<std::mutex> lock(driver_mutex);
    return driver_slot();
}

class printer_imp_t : public printer_t {
public:
    void print(void* parent, std::shared_ptr<document_t> document) override
    {
        if (!document)
            return;
        const std::shared_ptr<print_driver_t> driver = current_driver();
        printout_t printout(std::move(document));
        print_data_t chosen = print_data_;
        const print_driver_t::result_e result =
            driver ? driver->print(parent, printout, chosen) : print_driver_t::printer_error_e;
        if (const std::exception_ptr error = printout.error())
            std::rethrow_exception(error);
        if (result == print_driver_t::printed_e) {
            print_data_ = chosen;
        } else if (result == print_driver_t::printer_error_e) {
            msg_box_t(mb_ok_e, L"Printing") << L"There was a problem printing.\nPerhaps your current printer is not set correctly?";
        } else {
            msg_box_t(mb_ok_e, L"Printing") << L"You canceled printing";
        }
    }

    void preview(void*, std::shared_ptr<document_t>) override {}

    void print_setup(void* parent) override
    {
        const std::shared_ptr<print_driver_t> driver = current_driver();
        print_data_t copy = print_data_;
        if (driver && driver->print_dialog(parent, copy))
            print_data_ = copy;
    }

    void page_setup(void* parent) override
    {
        const std::shared_ptr<print_driver_t> driver = current_driver();
        page_setup_data_t copy = page_setup_data_;
        if (driver && driver->page_setup_dialog(parent, copy)) {
            print_data_ = copy.print_data;
            page_setup_data_ = copy;
        }
    }

    print_data_t get_print_data() const override { return print_data_; }
    page_setup_data_t get_page_setup_data() const override { return page_setup_data_; }

private:
    print_data_t print_data_;
    page_setup_data_t page_setup_data_;
};

// ---- the print-to-file context -------------------------------------------------------------------

std::string quoted(const std::wstring& text)
{
    std::string out = "\"";
    for (char c : to_utf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

std::string hex_colour(colour_t colour)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    return buffer;
}

class text_context_t : public device_context_t {
public:
    explicit text_context_t(std::ostream& out) : out_(out) {}
    font_t get_font() const override { return font_; }
    void set_font(const font_t& font) override
    {
        font_ = font;
        out_ << "font " << font.point_size << ' ' << quoted(font.face) << '\n';
    }
    pen_t get_pen() const override { return pen_; }
    void set_pen(const pen_t& pen) override
    {
        pen_ = pen;
        out_ << "pen " << hex_colour(pen.colour) << ' ' << pen.width << '\n';
    }
    colour_t get_text_colour() const override { return colour_; }
    void set_text_colour(colour_t colour) override
    {
        colour_ = colour;
        out_ << "colour " << hex_colour(colour) << '\n';
    }
    geo::point_t<int> get_text_extent(const std::wstring& text) const override
    {
        return {round_int(static_cast<double>(text.size()) * font_.point_size * 0.6), font_.point_size};
    }
    void draw_line(int x1, int y1, int x2, int y2) override
    {
        out_ << "line " << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << '\n';
    }
    void draw_text(const std::wstring& text, int x, int y) override
    {
        out_ << "text " << x << ' ' << y << ' ' << quoted(text) << '\n';
    }
    void set_user_scale(double x, double y) override { out_ << "scale " << x << ' ' << y << '\n'; }
    void set_logical_offset(double x, double y) override { out_ << "offset " << x << ' ' << y << '\n'; }

private:
    std::ostream& out_;
    font_t font_{100, L"Sans"};
    pen_t pen_;
    colour_t colour_ = 0;
};

} // namespace

// ---- printout -----------------------------------------------------------------------------------

printout_t::printout_t(std::shared_ptr<document_t> document)
    : document_(std::move(document)), title_(document_ ? document_->get_title() : std::wstring())
{
}

bool printout_t::print_page(int page_number, device_context_t* dc, geo::point_t<int> page_mm, geo::point_t<int> printable)
{
    if (!document_)
        return true;
    if (error_)
        return false;
    try {
        if (!counted_) {
            page_count_ = document_->get_page_count(page_mm.x, page_mm.y);
            counted_ = true;
        }
        if (dc && page_mm.x > 0 && page_mm.y > 0 && printable.x > 0 && printable.y > 0) {
            const double image_width = page_mm.x * scale_x;
            const double image_height = page_mm.y * scale_y;
            const double scale = std::min(printable.x / image_width, printable.y / image_height);
            dc->set_user_scale(scale, scale);
            dc->set_logical_offset((printable.x / scale - image_width) / 2, (printable.y / scale - image_height) / 2);
            page_imp_t page(*dc, mm_point_t(page_mm.x, page_mm.y));
            document_->print_page(page, page_number);
        }
    } catch (...) {
        error_ = std::current_exception();
        return false;
    }
    return true;
}

// ---- drivers -----------------------------------------------------------------------------------

std::shared_ptr<print_driver_t> set_print_driver(std::shared_ptr<print_driver_t> driver)
{
    std::lock_guard<std::mutex> lock(driver_mutex);
    std::swap(driver, driver_slot());
    return driver;
}

file_print_driver_t::file_print_driver_t(std::wstring path, geo::point_t<int> printable)
    : path_(std::move(path)), printable_(printable)
{
}

print_driver_t::result_e file_print_driver_t::print(void*, printout_t& printout, print_data_t& data)
{
    const std::wstring path = data.output_file.empty() ? path_ : data.output_file;
    std::ofstream out(to_utf8(path), std::ios::binary | std::ios::trunc);
    if (!out)
        return printer_error_e;
    const geo::point_t<int> paper = data.landscape ? geo::point_t<int>(data.paper_height, data.paper_width)
                                                   : geo::point_t<int>(data.paper_width, data.paper_height);
    out << "job " << quoted(printout.get_title()) << '\n';
    for (int page = 1; page <= 32000 && printout.has_page(page); ++page) {
        // A page reaches the file only once it is drawn whole.
        std::ostringstream drawn;
        drawn << "page " << page << ' ' << paper.x << 'x' << paper.y << '\n';
        text_context_t dc(drawn);
        if (!printout.print_page(page, &dc, paper, printable_))
            return printer_error_e;
        out << drawn.str() << "end page\n";
    }
    out << "end job\n";
    out.flush();
    return out ? printed_e : printer_error_e;
}

// ---- the printer ------------------------------------------------------------------------------------

printer_t& get_printer()
{
    static printer_imp_t printer;
    return printer;
}

namespace details {
std::unique_ptr<printer_t> make_printer() { return std::make_unique<printer_imp_t>(); }
std::unique_ptr<page_t> make_page(device_context_t& dc, mm_point_t size) { return std::make_unique<page_imp_t>(dc, size); }
} // namespace details

} // namespace prn
