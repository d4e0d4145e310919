// Arithmetic of the toolkit port: gauge and remaining-time estimate, notification animation,
// centring, sash limit, status text and accelerator codes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/port_formulas.hpp"

namespace {

TEST(progress_gauge, grows_its_maximum_and_counts_the_current_item)
{
    int maximum = 1;
    EXPECT_EQ(gui::progress_gauge_percent(maximum, 10), 10);
    EXPECT_EQ(maximum, 10);
    EXPECT_EQ(gui::progress_gauge_percent(maximum, 1), 100);
    EXPECT_EQ(gui::progress_gauge_percent(maximum, 0), 110);
    int pulsed = 1; // after pulse
    EXPECT_EQ(gui::progress_gauge_percent(pulsed, 5), 20);
    int broken = 0;
    EXPECT_EQ(gui::progress_gauge_percent(broken, 0), 100);
}

struct fake_clock_t {
    double now = 0;
    gui::progress_estimator_t::clock_t clock()
    {
        return [this] { return now; };
    }
};

// (time, remaining) -> expected suffix
using step_t = std::pair<std::pair<double, unsigned>, std::wstring>;

void run_steps(gui::progress_estimator_t& estimator, fake_clock_t& clock, const std::vector<step_t>& steps)
{
    int n = 0;
    for (const auto& step : steps) {
        clock.now = step.first.first;
        EXPECT_EQ(estimator.estimate(step.first.second), step.second)
            << "call " << n << " at t=" << step.first.first << " remaining " << step.first.second;
        ++n;
    }
}

TEST(progress_estimator, texts_from_start_to_minutes_and_seconds)
{
    fake_clock_t clock;
    gui::progress_estimator_t estimator(clock.clock());
    run_steps(estimator, clock,
              {
                  {{0, 200}, L", starting operation"},
                  {{0, 200}, L", starting operation"},
                  {{0.5, 201}, L", estimating time required"},
                  {{1, 199}, L""},  // too early for a rate
                  {{2, 198}, L""},
                  {{10, 190}, L""}, // sixth call after 3 s: first rate (1/s) is shown no time
                  {{15, 185}, L", remaining 3 minutes"},
                  {{135, 65}, L", remaining 1 minute 5 seconds"},
                  {{141, 59}, L", remaining 59 seconds"},
              });
    EXPECT_NEAR(estimator.rate(), 1.0, 1e-6);
}

// Brings the estimator to 100 seconds shown at t = 100 with a rate of 100 items/s.
void show_hundred_seconds(gui::progress_estimator_t& estimator, fake_clock_t& clock)
{
    run_steps(estimator, clock,
              {
                  {{0, 20000}, L", starting operation"},
                  {{0, 20000}, L", starting operation"},
                  {{1, 20000}, L""},
                  {{2, 20000}, L""},
                  {{3, 20000}, L""},
                  {{4, 19600}, L""},
                  {{100, 10000}, L", remaining 1 minute 40 seconds"},
              });
    ASSERT_EQ(estimator.shown_seconds(), 100u);
}

TEST(progress_estimator, small_decrease_is_not_shown_but_larger_steps_and_increases_are)
{
    fake_clock_t clock;
    gui::progress_estimator_t estimator(clock.clock());
    show_hundred_seconds(estimator, clock);
    run_steps(estimator, clock,
              {
                  {{101, 9900}, L""}, // 99: less than 1% of 101 below 100
                  {{102, 9800}, L", remaining 1 minute 38 seconds"},
              });

    estimator.start();
    show_hundred_seconds(estimator, clock);
    run_steps(estimator, clock, {{{101, 9920}, L", remaining 1 minute 41 seconds"}});
}

TEST(progress_estimator, shows_nothing_less_than_a_second_after_the_last_text_or_without_progress)
{
    fake_clock_t clock;
    gui::progress_estimator_t estimator(clock.clock());
    show_hundred_seconds(estimator, clock);
    run_steps(estimator, clock, {{{100.5, 9950}, L""}});

    // No progress at all: the rate is zero and no time can be given.
    fake_clock_t still;
    gui::progress_estimator_t stalled(still.clock());
    run_steps(stalled, still,
              {{{0, 50}, L", starting operation"},
               {{0, 50}, L", starting operation"},
               {{1, 50}, L""},
               {{2, 50}, L""},
               {{3, 50}, L""},
               {{10, 50}, L""},
               {{20, 50}, L""},
               {{40, 50}, L""}});

    // A gap of more than ten seconds must not drive the rate below zero.
    fake_clock_t gap;
    gui::progress_estimator_t gapped(gap.clock());
    run_steps(gapped, gap,
              {{{0, 1000}, L", starting operation"},
               {{0, 1000}, L", starting operation"},
               {{1, 1000}, L""},
               {{2, 1000}, L""},
               {{3, 1000}, L""},
               {{10, 900}, L""}});
    gap.now = 40;
    gapped.estimate(899);
    EXPECT_GT(gapped.rate(), 0.0);
}

TEST(progress_estimator, durations)
{
    EXPECT_EQ(gui::format_remaining_time(185), L"3 minutes");
    EXPECT_EQ(gui::format_remaining_time(120), L"2 minutes");
    EXPECT_EQ(gui::format_remaining_time(119), L"1 minute 59 seconds");
    EXPECT_EQ(gui::format_remaining_time(65), L"1 minute 5 seconds");
    EXPECT_EQ(gui::format_remaining_time(59), L"59 seconds");
}

TEST(notification, alpha_table_and_slide)
{
    EXPECT_EQ(gui::notification_alpha_after(19), 243);
    EXPECT_EQ(gui::notification_alpha_after(20), 243); // 256 is never applied
    EXPECT_EQ(gui::notification_alpha_after(59), 243);
    EXPECT_EQ(gui::notification_alpha_after(60), 255);
    EXPECT_EQ(gui::notification_alpha_after(99), 6);

    const geo::point_t<int> display(1024, 768);
    EXPECT_EQ(gui::notification_step(0, display, 224, 40).action, gui::notification_step_t::prepare_e);
    const auto first = gui::notification_step(1, display, 224, 40);
    EXPECT_EQ(first.action, gui::notification_step_t::slide_e);
    EXPECT_EQ(first.alpha, 12);
    EXPECT_EQ(first.rect, geo::rect_t<int>(1024 - 224 - 5, 768 - 1 - 5, 224, 40));
    const auto last = gui::notification_step(39, display, 224, 40);
    EXPECT_EQ(last.rect.y, 768 - 39 - 5); // lower edge 4 pixels above the bottom
    EXPECT_FALSE(last.apply_alpha);
    EXPECT_EQ(gui::notification_step(40, display, 224, 40).action, gui::notification_step_t::hold_e);
    EXPECT_EQ(gui::notification_step(59, display, 224, 40).action, gui::notification_step_t::hold_e);
    EXPECT_EQ(gui::notification_step(99, display, 224, 40).action, gui::notification_step_t::fade_e);
    EXPECT_EQ(gui::notification_step(100, display, 224, 40).action, gui::notification_step_t::hide_e);

    EXPECT_EQ(gui::notification_width(200, 16), 224);
}

TEST(window_geometry, centring_sash_and_animation)
{
    EXPECT_EQ(gui::centre_on_parent({100, 50, 800, 600}, {316, 239}), geo::point_t<int>(342, 230));
    EXPECT_EQ(gui::centre_on_parent({0, 0, 200, 100}, {316, 239}), geo::point_t<int>(0, 0));
    // The sash goes to the smaller of the position and the splitter's extent, never before
    // the first edge.
    struct sash_row_t {
        int position;
        int limit;
        int placed;
    };
    for (const sash_row_t& row : {sash_row_t{299, 300, 299}, sash_row_t{300, 300, 300}, sash_row_t{301, 300, 300},
                                  sash_row_t{5000, 300, 300}, sash_row_t{120, 300, 120}, sash_row_t{1, 300, 1},
                                  sash_row_t{0, 300, 0}, sash_row_t{-444, 300, 0}, sash_row_t{70, 60, 60},
                                  sash_row_t{5, 0, 0}, sash_row_t{5, -3, 0}})
        EXPECT_EQ(gui::clamp_sash_position(row.position, row.limit), row.placed) << row.position << " in " << row.limit;
    EXPECT_EQ(gui::centre_in_rect({32, 32}, {0, 0, 100, 50}), geo::rect_t<int>(34, 9, 32, 32));
    EXPECT_EQ(gui::centre_in_rect({32, 32}, {10, 10, 20, 20}), geo::rect_t<int>(4, 4, 32, 32));
}

TEST(window_geometry, stored_windows_are_placed_where_they_can_be_seen)
{
    const geo::rect_t<int> screen(0, 0, 1024, 768);
    const geo::rect_t<int> right_screen(1024, 0, 1280, 1024); // a second display right of the first
    const struct {
        geo::rect_t<int> stored;
        geo::rect_t<int> area;
        geo::rect_t<int> placed;
    } cases[] = {
        {{10, 10, 640, 480}, screen, {10, 10, 640, 480}},
        {{0, 0, 640, 480}, screen, {0, 0, 640, 480}},             // at the left and top edges
        {{384, 288, 640, 480}, screen, {384, 288, 640, 480}},     // at the right and bottom edges
        {{-32000, 10, 640, 480}, screen, {0, 10, 640, 480}},      // a minimised window's place
        {{-8, -30, 640, 480}, screen, {0, 0, 640, 480}},
        {{2000, 900, 640, 480}, screen, {384, 288, 640, 480}},    // past the display
        {{385, 289, 640, 480}, screen, {384, 288, 640, 480}},     // one pixel past
        {{100, 100, 3000, 2000}, screen, {0, 0, 1024, 768}},      // larger than the display
        {{2147483647, 2147483647, 640, 480}, screen, {384, 288, 640, 480}},
        {{-32000, 10, 640, 480}, right_screen, {1024, 10, 640, 480}},
        {{1500, 100, 640, 480}, right_screen, {1500, 100, 640, 480}},
        {{-32000, 10, 640, 480}, {0, 0, 0, 0}, {-32000, 10, 640, 480}}, // no display known
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::place_on_display(c.stored, c.area), c.placed) << c.stored << " on " << c.area;
}

TEST(status_bar, connection_word_gives_way_to_the_icon)
{
    EXPECT_EQ(gui::status_connection_text(L"Connected: /dev/ttyUSB0", L"Connected:"), L"      /dev/ttyUSB0");
    EXPECT_EQ(gui::status_connection_text(L"Ready", L"Connected:"), L"Ready");
    EXPECT_EQ(gui::status_connection_text(L"Connected:", L"Connected:"), L"     ");
    EXPECT_EQ(gui::status_icon_position(22, 16), geo::point_t<int>(2, 4));
}

TEST(accelerators, modifier_and_key_codes)
{
    const int flags[4] = {10, 11, 12, 13};
    EXPECT_EQ(gui::accelerator_flag(0, flags), 10);
    EXPECT_EQ(gui::accelerator_flag(1, flags), 11);
    EXPECT_EQ(gui::accelerator_flag(2, flags), 12);
    EXPECT_EQ(gui::accelerator_flag(3, flags), 13);
    EXPECT_EQ(gui::accelerator_flag(7, flags), 10);
    EXPECT_EQ(gui::accelerator_key(65537, 127), 127);
    EXPECT_EQ(gui::accelerator_key(81, 127), 81);
}

} // namespace
