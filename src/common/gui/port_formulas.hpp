#pragma once
// Arithmetic of the toolkit port, kept free of the toolkit so it can be tested without a
// display: the progress gauge's value and remaining-time estimate, the fading notification
// window's animation, window centring, the splitter's sash limit, the centring of
// animations, the status bar's connection text and the accelerator key codes.
#include <functional>
#include <string>

#include "gui/geo.hpp"

namespace gui {

// ---- progress gauge -------------------------------------------------------------------

// The gauge's percentage for `remaining` items still to do. `maximum` grows to `remaining`
// when that is larger; the result is (maximum - remaining + 1) * 100 / maximum (maximum
// taken as 1 when not positive), truncated.
int progress_gauge_percent(int& maximum, int remaining);

// The duration text of a remaining time: "3 minutes" (120 s and more), "1 minute 5 seconds"
// (60 to 119 s), "59 seconds"; the words translated.
std::wstring format_remaining_time(unsigned seconds);

// Estimates the time left from the remaining counts reported over time. The clock returns
// seconds from any fixed origin; the default is the steady clock.
class progress_estimator_t {
public:
    using clock_t = std::function<double()>;

    explicit progress_estimator_t(clock_t clock = clock_t());

    // Begins a new operation now.
    void start();
    // One report of the remaining count; returns the suffix to append to the gauge's text
    // (", starting operation", ", estimating time required", ", remaining 3 minutes") or
    // empty when nothing new is to be shown.
    std::wstring estimate(unsigned remaining);

    double rate() const { return rate_; }
    unsigned shown_seconds() const { return shown_seconds_; }

private:
    double now() const;

    clock_t clock_;
    unsigned last_remaining_ = 0;
    double last_time_ = 0;
    unsigned updates_ = 0;
    unsigned shown_seconds_ = 0;
    double shown_time_ = 0;
    double rate_ = -1;
    double start_time_ = 0;
};

// ---- notification window ------------------------------------------------------------------

// Width of the notification window for a text of w x h pixels: w + 40 - h (height 40).
int notification_width(int text_width, int text_height);
inline constexpr int notification_height = 40;
inline constexpr int notification_period_ms = 40;
inline constexpr int notification_ticks = 100;

// What one timer tick (the tick count before it is incremented) does to the window.
struct notification_step_t {
    enum action_e {
        prepare_e, // tick 0: make the window translucent-capable, nothing else
        slide_e,   // 1..39: alpha (when apply_alpha) and the rectangle
        hold_e,    // 40..59: nothing
        fade_e,    // 60..99: alpha
        hide_e,    // 100 and above: stop the timer and hide
    };
    action_e action = prepare_e;
    bool apply_alpha = false;
    int alpha = 0;
    geo::rect_t<int> rect; // slide_e only
};
// `display` is the primary display's size; the window size is width x height.
notification_step_t notification_step(int tick, geo::point_t<int> display, int width, int height);
// The alpha the window shows after the ticks up to and including `tick` have run
// (255 before the first one is applied).
int notification_alpha_after(int tick);

// ---- windows --------------------------------------------------------------------------------

// Position of a dialog of outer size `outer` centred on its parent's rectangle; each
// coordinate raised to 0 when negative.
geo::point_t<int> centre_on_parent(const geo::rect_t<int>& parent, geo::point_t<int> outer);
// The splitter's sash position: the smaller of `position` and `limit` (the client height of
// a horizontal splitter, else its width), and 0 (the first side's edge) for a position below
// it or a limit that is not positive. The toolkit keeps the sash bar itself inside the window.
int clamp_sash_position(int position, int limit);
// A control of its own size `size` centred in `area` (each halving truncated toward zero).
geo::rect_t<int> centre_in_rect(geo::point_t<int> size, const geo::rect_t<int>& area);

// Where a top-level window of the stored rectangle `window` goes on a display whose work
// area is `area`: a side longer than the area's is cut to it, and a window reaching past an
// edge is moved back inside; a window that lies on the area keeps its place, at its edges
// too.
geo::rect_t<int> place_on_display(const geo::rect_t<int>& window, const geo::rect_t<int>& area);

// ---- status bar ---------------------------------------------------------------------------------

// The text field 0 shows beside the connection icon: when `text` contains `connected_word`
// (the translated "Connected:"), five spaces (where the icon sits) followed by what comes
// after the word's first occurrence; otherwise the text unchanged.
std::wstring status_connection_text(const std::wstring& text, const std::wstring& connected_word);
// Where the connection icon goes in a status bar `bar_height` high: ((h - ih)/2 - 1, (h - ih)/2 + 1).
geo::point_t<int> status_icon_position(int bar_height, int icon_height);

// ---- accelerators -------------------------------------------------------------------------------

// Modifier codes of accelerator entries.
enum accel_modifier_e { accel_none_e = 0, accel_shift_e = 1, accel_ctrl_e = 2, accel_alt_e = 3 };
// The code that stands for the Delete key.
inline constexpr int accel_delete_key = 65537;
// The modifier's flag in `flags` (the toolkit's normal/shift/ctrl/alt flag values given by
// the caller, in that order) for a modifier code; any unknown code gives `flags[0]`.
int accelerator_flag(int modifier, const int (&flags)[4]);
// The key code for the toolkit: `delete_code` for 65537, every other code unchanged.
int accelerator_key(int key, int delete_code);

} // namespace gui
