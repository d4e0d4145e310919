#include "gui/formatter.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "base/assert.hpp"

namespace gui {

namespace {

struct font_size_state_t {
    std::mutex mutex;
    std::function<int()> provider;
    std::atomic<int> increment{0};  // 0: not read yet
};

font_size_state_t& font_size_state()
{
    static font_size_state_t state;
    return state;
}

int increment_for(int font_size)
{
    switch (font_size) {
    case 1: return 2;
    case 2: return 3;
    default: return 1;
    }
}

} // namespace

std::function<int()> set_font_size_provider(std::function<int()> provider)
{
    auto& state = font_size_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    return std::exchange(state.provider, std::move(provider));
}

void reset_font_size()
{
    auto& state = font_size_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.increment.store(0);
}

int font_size_increment()
{
    auto& state = font_size_state();
    int k = state.increment.load(std::memory_order_acquire);
    if (k != 0)
        return k;
    std::lock_guard<std::mutex> lock(state.mutex);
    k = state.increment.load();
    if (k == 0) {
        k = increment_for(state.provider ? state.provider() : 0);
        state.increment.store(k, std::memory_order_release);
    }
    return k;
}

int dialog_units_factor() { return 7 + font_size_increment(); }

int dialog_units_to_pixels(int value, bool to_pixels)
{
    const int f = dialog_units_factor();
    return to_pixels ? value * f / 8 : value * 8 / f;
}

// ---- formatter_base_t ----

details::format_context_t& formatter_base_t::current()
{
    LZ_ASSERT(!context_.empty());
    return context_.back();
}

const details::format_context_t& formatter_base_t::current() const
{
    LZ_ASSERT(!context_.empty());
    return context_.back();
}

void formatter_base_t::push()
{
    LZ_ASSERT(!context_.empty());
    context_.push_back(context_.back());
}

void formatter_base_t::pop()
{
    LZ_ASSERT(!context_.empty());
    context_.pop_back();
}

// ---- formatter_t ----

formatter_t::formatter_t()
{
    details::format_context_t initial;
    initial.width = dialog_units_to_pixels(144);
    initial.height = dialog_units_to_pixels(26);
    initial.reserved = 0;
    initial.mode = 0;
    initial.margin = 10;
    context_.push_back(initial);
    x_ = y_ = initial.margin;
}

void formatter_t::new_row()
{
    const auto& c = current();
    if (skip_empty_rows_ && x_ == c.margin)
        return;
    x_ = c.margin;
    y_ = std::max(y_ + c.height, row_bottom_) + row_gap;
    row_bottom_ = 0;
}

void formatter_t::set_skip_empty_rows() { skip_empty_rows_ = true; }

void formatter_t::fill_width()
{
    // In pixels: a round trip through layout units would lose pixels at any scale but 1:1,
    // and the margin is a pixel value already.
    auto& c = current();
    c.width = max_x_ - 2 * c.margin;
}

void formatter_t::advance(int dx, int dy)
{
    x_ += dx + current().margin;
    y_ += dy;
    max_x_ = std::max(max_x_, x_);
}

void formatter_t::set_width(int value) { current().width = dialog_units_to_pixels(value); }
void formatter_t::set_height(int value) { current().height = dialog_units_to_pixels(value); }

void formatter_t::set_size(int width, int height)
{
    auto& c = current();
    c.width = dialog_units_to_pixels(width);
    c.height = dialog_units_to_pixels(height);
}

void formatter_t::set_mode(int value) { current().mode = value; }
void formatter_t::set_margin(int value) { current().margin = dialog_units_to_pixels(value); }

void formatter_t::move_cursor(int dx, int dy)
{
    advance(dialog_units_to_pixels(dx), dialog_units_to_pixels(dy));
}

geo::rect_t<int> formatter_t::next_rect(const geo::point_t<int>& needed) const
{
    const auto& c = current();
    const int width = std::max(c.width, needed.x);
    const int height = std::max(c.height, needed.y);
    const int limit = max_x_ - c.margin;
    int x = x_;
    if (c.mode == 1)
        x = (x_ + limit - width) / 2;
    else if (c.mode == 2)
        x = limit - width;
    return geo::rect_t<int>(x, y_, width, height);
}

int formatter_t::offered_width() const
{
    const auto& c = current();
    return std::max(c.width, max_x_ - c.margin - x_);
}

geo::rect_t<int> formatter_t::place(const geo::point_t<int>& needed)
{
    const geo::rect_t<int> rect = next_rect(needed);
    advance(rect.width, 0);
    row_bottom_ = std::max(row_bottom_, rect.y + rect.height);
    bottom_ = std::max(bottom_, rect.y + rect.height);
    return rect;
}

geo::point_t<int> formatter_t::extent() const
{
    // Every widget ends left of max_x (the cursor passes its right edge and one margin); only
    // the last row's height may lie below the cursor.
    return geo::point_t<int>(max_x_, bottom_ > 0 ? std::max(y_, bottom_ + row_gap) : y_);
}

// ---- manipulators ----

formatter_base_t& newline(formatter_base_t& f)
{
    f.new_row();
    return f;
}

formatter_base_t& skip_empty_rows(formatter_base_t& f)
{
    f.set_skip_empty_rows();
    return f;
}

formatter_base_t& full_width(formatter_base_t& f)
{
    f.fill_width();
    return f;
}

formatter_base_t& push_context(formatter_base_t& f)
{
    f.push();
    return f;
}

formatter_base_t& pop_context(formatter_base_t& f)
{
    f.pop();
    return f;
}

} // namespace gui
