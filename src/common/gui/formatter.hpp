#pragma once
// The layout formatter: a single-pass row layout.
//
// A cursor walks left to right along a row; every widget takes the width and height of the
// current layout context, or more where the toolkit measures that the widget needs more
// (a caption, a combo's longest entry, a text wrapped to the width on offer); a new row
// moves the cursor below the current row's tallest widget. The window's client size holds
// the widest row and every widget placed. Contexts form a stack, so a description can
// change sizes for a group of widgets and return to the previous ones.
//
// Lengths in descriptions are layout units, converted to pixels by the factor
// (7 + k) / 8, k = 1, 2, 3 for the configuration's font size 0, 1, 2 (1 for any other value).
// The font size is read once per process through the provider the configuration installs.
#include <functional>
#include <vector>

#include "gui/geo.hpp"

namespace gui {

// ---- unit conversion ----------------------------------------------------------------

// Installs the function that reads the configured font size (0, 1 or 2). Without one the
// font size is 0. The value is read on first use and kept for the rest of the process.
// Returns the previous function.
std::function<int()> set_font_size_provider(std::function<int()> provider);
// Forgets the value read so far, so the next conversion reads the provider again (tests).
void reset_font_size();
// k: 1, 2 or 3 for font size 0, 1 or 2 (1 for any other value). Also the number of points
// the toolkit port adds to every window's font.
int font_size_increment();
// The conversion factor f = 7 + k (8, 9 or 10).
int dialog_units_factor();
// Layout units to pixels (value * f / 8) or, with to_pixels false, pixels to layout units
// (value * 8 / f); signed integer arithmetic truncating toward zero.
int dialog_units_to_pixels(int value, bool to_pixels = true);
inline int pixels_to_dialog_units(int value) { return dialog_units_to_pixels(value, false); }

// ---- formatter ------------------------------------------------------------------------

namespace details {
struct format_context_t {
    int width = 0;    // pixels
    int height = 0;   // pixels
    int reserved = 0;
    int mode = 0;     // 0 at the cursor, 1 centred, 2 right-aligned
    int margin = 0;   // pixels
};
} // namespace details

class formatter_base_t {
public:
    virtual ~formatter_base_t() = default;
    virtual void new_row() {}
    virtual void set_skip_empty_rows() {}
    virtual void fill_width() {}
    virtual void advance(int dx, int dy) {}

    // The current (last) context; the stack must not be empty.
    details::format_context_t& current();
    const details::format_context_t& current() const;
    void push();
    void pop();
    std::size_t depth() const { return context_.size(); }

protected:
    std::vector<details::format_context_t> context_;
};

class formatter_t : public formatter_base_t {
public:
    // The initial state: one context {144 x 26 units, mode 0, margin 10 pixels}, the cursor
    // at (10, 10).
    formatter_t();

    void new_row() override;
    // On for the rest of the pass: a new row requested while nothing has been placed on
    // the current row does nothing.
    void set_skip_empty_rows() override;
    // The current width becomes the widest row so far less both margins.
    void fill_width() override;
    void advance(int dx, int dy) override;

    // Setters of the current context; values in layout units unless said otherwise.
    void set_width(int value);
    void set_height(int value);
    void set_size(int width, int height);
    void set_mode(int value);  // not converted
    void set_margin(int value);
    // Moves the cursor; it also moves one margin horizontally.
    void move_cursor(int dx, int dy);

    // The rectangle for the next widget when it needs no more than the context's size.
    geo::rect_t<int> next_rect() const { return next_rect(geo::point_t<int>()); }
    // The rectangle for the next widget that needs `needed` pixels: the context's size, each
    // side grown to what the widget needs; aligned by the context's mode with that width.
    geo::rect_t<int> next_rect(const geo::point_t<int>& needed) const;
    // The width the next widget may take without widening the window: the context's width,
    // or up to the right margin of the widest row so far when that is wider. A text wraps
    // to this width.
    int offered_width() const;
    // Places a visible widget (see next_rect), after which the cursor advances by its width.
    geo::rect_t<int> place(const geo::point_t<int>& needed = geo::point_t<int>());

    int max_x() const { return max_x_; }
    int x() const { return x_; }
    int y() const { return y_; }
    bool skips_empty_rows() const { return skip_empty_rows_; }
    // The size a container is given: the widest row and the final cursor y, grown so that
    // every placed widget lies inside with one row gap below.
    geo::point_t<int> extent() const;

private:
    int max_x_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool skip_empty_rows_ = false;
    // Bottom of the lowest widget of the current row (0: none yet).
    int row_bottom_ = 0;
    // Bottom edge of everything placed (0: nothing yet).
    int bottom_ = 0;
};

// The gap between rows, also kept below the last row (pixels, not converted).
inline constexpr int row_gap = 10;

// ---- layout manipulators ----------------------------------------------------------------

using manipulator_t = formatter_base_t& (*)(formatter_base_t&);

formatter_base_t& newline(formatter_base_t& f);
formatter_base_t& skip_empty_rows(formatter_base_t& f);
formatter_base_t& full_width(formatter_base_t& f);
// A copy of the current context; later property changes last until the matching pop.
formatter_base_t& push_context(formatter_base_t& f);
// Back to the context in force before the matching push ("!context_.empty()").
formatter_base_t& pop_context(formatter_base_t& f);

// ---- format properties ------------------------------------------------------------------

namespace details {
template <class T>
struct format_property_t;

template <>
struct format_property_t<int> {
    int value;
    void (formatter_t::*setter)(int);
    void apply(formatter_t& f) const { (f.*setter)(value); }
};

template <>
struct format_property_t<geo::point_t<int>> {
    geo::point_t<int> value;
    void (formatter_t::*setter)(int, int);
    void apply(formatter_t& f) const { (f.*setter)(value.x, value.y); }
};
} // namespace details

// Properties streamed into a container; they apply to the widgets streamed after them.
inline details::format_property_t<int> width(int units) { return {units, &formatter_t::set_width}; }
inline details::format_property_t<int> height(int units) { return {units, &formatter_t::set_height}; }
inline details::format_property_t<int> mode(int value) { return {value, &formatter_t::set_mode}; }
inline details::format_property_t<int> margin(int units) { return {units, &formatter_t::set_margin}; }
inline details::format_property_t<geo::point_t<int>> size(int width, int height)
{
    return {geo::point_t<int>(width, height), &formatter_t::set_size};
}
inline details::format_property_t<geo::point_t<int>> move_cursor(int dx, int dy)
{
    return {geo::point_t<int>(dx, dy), &formatter_t::move_cursor};
}

} // namespace gui
