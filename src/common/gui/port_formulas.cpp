#include "gui/port_formulas.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/text.hpp"

namespace gui {

// ---- progress gauge -------------------------------------------------------------------

int progress_gauge_percent(int& maximum, int remaining)
{
    if (remaining > maximum)
        maximum = remaining;
    const double divisor = maximum > 0 ? maximum : 1;
    return static_cast<int>((static_cast<double>(maximum) - remaining + 1) * 100.0 / divisor);
}

std::wstring format_remaining_time(unsigned seconds)
{
    if (seconds >= 120)
        return std::to_wstring(seconds / 60) + L" " + translate(L"minutes");
    if (seconds >= 60)
        return std::wstring(translate(L"1 minute")) + L" " + std::to_wstring(seconds % 60) + L" " +
               translate(L"seconds");
    return std::to_wstring(seconds) + L" " + translate(L"seconds");
}

progress_estimator_t::progress_estimator_t(clock_t clock) : clock_(std::move(clock)) { start(); }

double progress_estimator_t::now() const
{
    if (clock_)
        return clock_();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void progress_estimator_t::start()
{
    updates_ = 0;
    last_remaining_ = 0;
    start_time_ = now();
    rate_ = -1;
    shown_seconds_ = 0;
    shown_time_ = 0;
    last_time_ = 0;
}

std::wstring progress_estimator_t::estimate(unsigned remaining)
{
    ++updates_;
    if (updates_ <= 2) {
        last_remaining_ = remaining;
        start_time_ = now();
        rate_ = -1;
        shown_seconds_ = 0;
        shown_time_ = 0;
        last_time_ = 0;
        return std::wstring(L", ") + translate(L"starting operation");
    }
    if (remaining > last_remaining_)
        return std::wstring(L", ") + translate(L"estimating time required");

    const double t = now() - start_time_;
    const double done = static_cast<double>(last_remaining_ - remaining);
    double deviation = 1.0;
    if (rate_ < 0) {
        if (t <= 3.0 || updates_ < 6)
            return std::wstring();
        rate_ = done / t;
    } else {
        const double dt = t - last_time_;
        if (dt < 1e-7)
            return std::wstring();
        const double instant = done / (dt + 1e-11);
        // A gap longer than ten seconds takes the instant rate alone; a larger weight would
        // push the average below zero.
        const double weight = std::min(dt / 10.0, 1.0);
        const double updated = (1.0 - weight) * rate_ + weight * instant;
        deviation = std::sqrt(updated / rate_ + rate_ / updated - 2.0);
        rate_ = updated;
    }
    last_remaining_ = remaining;
    last_time_ = t;

    // Without progress there is no time to show (and no finite quotient to convert).
    if (!(rate_ > 0))
        return std::wstring();
    const double exact = remaining / rate_ + 0.5;
    const double limit = static_cast<double>(std::numeric_limits<unsigned>::max());
    const unsigned seconds = exact >= limit ? std::numeric_limits<unsigned>::max() : static_cast<unsigned>(exact);
    if (seconds == shown_seconds_)
        return std::wstring();
    if (!(deviation <= 0.05))
        return std::wstring();
    if (t - shown_time_ < 1.0)
        return std::wstring();
    if (seconds < shown_seconds_ && static_cast<double>(shown_seconds_ - seconds) < 0.01 * (shown_seconds_ + 1.0))
        return std::wstring();
    shown_time_ = t;
    shown_seconds_ = seconds;
    return std::wstring(L", ") + std::wstring(format_t(translate(L"remaining %1")) % format_remaining_time(seconds));
}

// ---- notification window ------------------------------------------------------------------

int notification_width(int text_width, int text_height) { return text_width + 40 - text_height; }

notification_step_t notification_step(int tick, geo::point_t<int> display, int width, int height)
{
    notification_step_t step;
    if (tick <= 0) {
        step.action = notification_step_t::prepare_e;
    } else if (tick < 40) {
        step.action = notification_step_t::slide_e;
        step.alpha = tick * 512 / 40;
        step.apply_alpha = step.alpha < 255;
        step.rect = geo::rect_t<int>(display.x - width - 5, display.y - tick - 5, width, height);
    } else if (tick < 60) {
        step.action = notification_step_t::hold_e;
    } else if (tick < notification_ticks) {
        step.action = notification_step_t::fade_e;
        step.alpha = (100 - tick) * 255 / 40;
        step.apply_alpha = true;
    } else {
        step.action = notification_step_t::hide_e;
    }
    return step;
}

int notification_alpha_after(int tick)
{
    int alpha = 255;
    for (int t = 0; t <= tick && t < notification_ticks; ++t) {
        const notification_step_t step = notification_step(t, geo::point_t<int>(), 0, 0);
        if (step.apply_alpha)
            alpha = step.alpha;
    }
    return alpha;
}

// ---- windows --------------------------------------------------------------------------------

geo::point_t<int> centre_on_parent(const geo::rect_t<int>& parent, geo::point_t<int> outer)
{
    const int x = (parent.width - outer.x) / 2 + parent.x;
    const int y = (parent.height - outer.y) / 2 + parent.y;
    return geo::point_t<int>(std::max(x, 0), std::max(y, 0));
}

geo::rect_t<int> place_on_display(const geo::rect_t<int>& window, const geo::rect_t<int>& area)
{
    // One axis: the start kept between the area's start and the last start that still shows
    // the whole length (64-bit: stored values may be anything).
    const auto place = [](int start, int& length, int area_start, int area_length) {
        if (area_length <= 0)
            return start;
        length = std::min(length, area_length);
        const long long last = static_cast<long long>(area_start) + area_length - std::max(length, 0);
        return static_cast<int>(std::clamp(static_cast<long long>(start), static_cast<long long>(area_start), last));
    };
    geo::rect_t<int> placed = window;
    placed.x = place(window.x, placed.width, area.x, area.width);
    placed.y = place(window.y, placed.height, area.y, area.height);
    return placed;
}

int clamp_sash_position(int position, int limit)
{
    if (limit <= 0)
        return 0;
    return std::clamp(position, 0, limit);
}

geo::rect_t<int> centre_in_rect(geo::point_t<int> size, const geo::rect_t<int>& area)
{
    return geo::rect_t<int>(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2, size.x,
                            size.y);
}

// ---- status bar ---------------------------------------------------------------------------------

std::wstring status_connection_text(const std::wstring& text, const std::wstring& connected_word)
{
    if (connected_word.empty())
        return text;
    const std::size_t at = text.find(connected_word);
    if (at == std::wstring::npos)
        return text;
    return L"     " + text.substr(at + connected_word.size());
}

geo::point_t<int> status_icon_position(int bar_height, int icon_height)
{
    const int half = (bar_height - icon_height) / 2;
    return geo::point_t<int>(half - 1, half + 1);
}

// ---- accelerators -------------------------------------------------------------------------------

int accelerator_flag(int modifier, const int (&flags)[4])
{
    switch (modifier) {
    case accel_shift_e:
        return flags[1];
    case accel_ctrl_e:
        return flags[2];
    case accel_alt_e:
        return flags[3];
    default:
        return flags[0];
    }
}

int accelerator_key(int key, int delete_code) { return key == accel_delete_key ? delete_code : key; }

} // namespace gui
