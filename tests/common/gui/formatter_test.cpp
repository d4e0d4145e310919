// Layout units, the row formatter and its manipulators.
#include <gtest/gtest.h>

#include "base/assert.hpp"
#include "gui/container.hpp"
#include "gui/formatter.hpp"
#include "gui/headless_factory.hpp"

namespace {

using gui::headless::environment_t;

struct scale_case_t {
    int font_size;
    int factor;
    int width_px;   // 144 units
    int height_px;  // 26 units
    int units_7px;  // 7 pixels back to units, truncated
    int px_minus_9; // -9 units, truncated toward zero
};

class formatter_scale_test : public ::testing::TestWithParam<scale_case_t> {};

TEST_P(formatter_scale_test, initial_context_scales_with_the_font_size)
{
    environment_t env;
    env.set_font_size(GetParam().font_size);
    EXPECT_EQ(gui::dialog_units_factor(), GetParam().factor);
    EXPECT_EQ(gui::dialog_units_to_pixels(144), GetParam().width_px);
    EXPECT_EQ(gui::dialog_units_to_pixels(26), GetParam().height_px);
    EXPECT_EQ(gui::pixels_to_dialog_units(7), GetParam().units_7px);
    EXPECT_EQ(gui::dialog_units_to_pixels(-9), GetParam().px_minus_9);
    EXPECT_EQ(gui::pixels_to_dialog_units(GetParam().width_px), 144);

    gui::formatter_t f;
    EXPECT_EQ(f.current().width, GetParam().width_px);
    EXPECT_EQ(f.current().height, GetParam().height_px);
    EXPECT_EQ(f.current().reserved, 0);
    EXPECT_EQ(f.current().mode, 0);
    EXPECT_EQ(f.current().margin, 10);  // pixels, never converted
    EXPECT_EQ(f.x(), 10);
    EXPECT_EQ(f.y(), 10);
    EXPECT_EQ(f.max_x(), 0);
}

INSTANTIATE_TEST_SUITE_P(font_sizes, formatter_scale_test,
                         ::testing::Values(scale_case_t{0, 8, 144, 26, 7, -9}, scale_case_t{1, 9, 162, 29, 6, -10},
                                           scale_case_t{2, 10, 180, 32, 5, -11},
                                           // any other value counts as 0
                                           scale_case_t{7, 8, 144, 26, 7, -9}, scale_case_t{-1, 8, 144, 26, 7, -9}),
                         [](const auto& info) {
                             return "font_size_" + std::to_string(info.index) + "_f" + std::to_string(info.param.factor);
                         });

TEST(formatter_units, conversions_truncate_toward_zero_and_do_not_round_trip)
{
    environment_t env;
    env.set_font_size(1);  // f = 9
    EXPECT_EQ(gui::dialog_units_to_pixels(-9), -10);  // -81 / 8
    EXPECT_EQ(gui::pixels_to_dialog_units(29), 25);   // 26 -> 29 -> 25
    env.set_font_size(0);  // f = 8: identity both ways
    for (int v : {-17, -1, 0, 1, 26, 144, 1000}) {
        EXPECT_EQ(gui::dialog_units_to_pixels(v), v);
        EXPECT_EQ(gui::pixels_to_dialog_units(v), v);
    }
}

TEST(formatter_units, font_size_is_read_once_until_reset)
{
    environment_t env;
    int reads = 0;
    int configured = 2;
    gui::set_font_size_provider([&] {
        ++reads;
        return configured;
    });
    gui::reset_font_size();
    EXPECT_EQ(gui::dialog_units_factor(), 10);
    configured = 0;  // a change of the setting applies at the next start only
    EXPECT_EQ(gui::dialog_units_factor(), 10);
    EXPECT_EQ(gui::dialog_units_to_pixels(640), 800);
    EXPECT_EQ(reads, 1);
    gui::reset_font_size();
    EXPECT_EQ(gui::dialog_units_factor(), 8);
    EXPECT_EQ(reads, 2);
}

TEST(formatter, size_property_at_largest_font_keeps_margin_and_gap)
{
    environment_t env;
    env.set_font_size(2);
    gui::formatter_t f;
    f.set_size(640, 480);
    EXPECT_EQ(f.current().width, 800);
    EXPECT_EQ(f.current().height, 600);
    f.new_row();
    EXPECT_EQ(f.x(), 10);
    EXPECT_EQ(f.y(), 10 + 600 + 10);
}

TEST(formatter, move_cursor_zero_still_moves_one_margin)
{
    environment_t env;
    gui::formatter_t f;
    f.move_cursor(0, 0);
    EXPECT_EQ(f.x(), 20);
    EXPECT_EQ(f.y(), 10);
    EXPECT_EQ(f.max_x(), 20);
    env.set_font_size(1);
    gui::formatter_t g;
    g.move_cursor(-9, 8);  // -10 and 9 pixels
    EXPECT_EQ(g.x(), 10 - 10 + 10);
    EXPECT_EQ(g.y(), 19);
}

TEST(formatter, new_row_and_skip_empty_rows)
{
    environment_t env;
    gui::formatter_t f;
    f.new_row();
    f.new_row();
    EXPECT_EQ(f.y(), 10 + 2 * (26 + 10));  // without the flag every newline counts

    gui::formatter_t g;
    g.set_skip_empty_rows();
    g.new_row();  // nothing placed yet: nothing happens
    EXPECT_EQ(g.y(), 10);
    g.place();
    g.new_row();
    g.new_row();  // the second one is on an empty row
    EXPECT_EQ(g.x(), 10);
    EXPECT_EQ(g.y(), 46);
}

TEST(formatter, alignment_modes_refer_to_the_widest_row_so_far)
{
    environment_t env;
    gui::formatter_t f;
    // Mode 2 on the first row: nothing is wider yet, the x is negative.
    f.set_mode(2);
    EXPECT_EQ(f.next_rect(), geo::rect_t<int>(0 - 10 - 144, 10, 144, 26));
    f.set_mode(0);
    EXPECT_EQ(f.place(), geo::rect_t<int>(10, 10, 144, 26));
    EXPECT_EQ(f.place(), geo::rect_t<int>(164, 10, 144, 26));
    EXPECT_EQ(f.max_x(), 318);
    f.new_row();

    f.set_mode(1);  // centred between the cursor and max_x - margin
    f.set_width(100);
    EXPECT_EQ(f.place(), geo::rect_t<int>((10 + 308 - 100) / 2, 46, 100, 26));
    EXPECT_EQ(f.x(), 120);  // advanced from the cursor, not from the centred x
    f.set_mode(2);          // flush right
    EXPECT_EQ(f.place(), geo::rect_t<int>(308 - 100, 46, 100, 26));
    EXPECT_EQ(f.x(), 230);
    // Centred and wider than the space left of the limit: left of the cursor.
    f.set_width(300);
    f.set_mode(1);
    EXPECT_EQ(f.next_rect().x, (230 + 308 - 300) / 2);
}

TEST(formatter, full_width_spans_the_widest_row_less_both_margins)
{
    // The widest row, its margins and the control below it, in pixels, at every scale: the
    // full-width control ends exactly one margin left of the widest row's end.
    struct row_t {
        int font_size;
        int margin_units; // 0: the initial margin of 10 pixels
        int max_x;
    };
    for (const row_t row : {row_t{0, 0, 318}, row_t{1, 0, 354}, row_t{2, 0, 390}, row_t{1, 7, 345},
                            row_t{2, 7, 384}}) {
        SCOPED_TRACE(testing::Message() << "font size " << row.font_size << ", margin " << row.margin_units);
        environment_t env;
        env.set_font_size(row.font_size);
        gui::formatter_t f;
        if (row.margin_units != 0) {
            f.set_margin(row.margin_units);
            f.new_row(); // the cursor one margin from the left
        }
        const int margin = f.current().margin;
        f.place();
        f.place();
        f.new_row();
        ASSERT_EQ(f.max_x(), row.max_x);
        gui::full_width(f);
        EXPECT_EQ(f.current().width, row.max_x - 2 * margin);
        const geo::rect_t<int> rect = f.place();
        EXPECT_EQ(rect.x, margin);
        EXPECT_EQ(rect.x + rect.width + margin, row.max_x);
    }
}

TEST(formatter, contexts_push_and_pop)
{
    environment_t env;
    gui::formatter_t f;
    gui::push_context(f);
    f.set_size(50, 60);
    f.set_margin(4);
    f.set_mode(2);
    EXPECT_EQ(f.depth(), 2u);
    gui::pop_context(f);
    EXPECT_EQ(f.current().width, 144);
    EXPECT_EQ(f.current().height, 26);
    EXPECT_EQ(f.current().margin, 10);
    EXPECT_EQ(f.current().mode, 0);

    gui::pop_context(f);  // the initial context (descriptions never do this)
    try {
        gui::pop_context(f);
        FAIL() << "pop on an empty stack must assert";
    } catch (const stdext::assertion_failure_t& e) {
        EXPECT_STREQ(e.expression(), "!context_.empty()");
    }
    EXPECT_THROW(f.next_rect(), stdext::assertion_failure_t);
}

// Widgets that need more than their context (measured by the toolkit) grow, and the rows
// and the window grow with them; a widget that needs less keeps the context's size.
TEST(formatter_measured, widgets_grow_to_what_they_need_and_rows_follow)
{
    environment_t env;
    gui::formatter_t f;
    // A wide caption on the first row: the rectangle and the cursor take its width.
    EXPECT_EQ(f.place({200, 20}), geo::rect_t<int>(10, 10, 200, 26));
    EXPECT_EQ(f.x(), 220);
    EXPECT_EQ(f.max_x(), 220);
    // A tall picture in a pushed context: the next row starts below it, not below the
    // height of the context in force at the newline.
    gui::push_context(f);
    f.set_size(64, 64);
    EXPECT_EQ(f.place({10, 10}), geo::rect_t<int>(220, 10, 64, 64));
    gui::pop_context(f);
    f.new_row();
    EXPECT_EQ(f.y(), 10 + 64 + 10);
    // Right-aligned with a grown width: flush with the widest row's right margin.
    f.set_mode(2);
    EXPECT_EQ(f.place({100, 30}), geo::rect_t<int>(294 - 10 - 144, 84, 144, 30));
    f.set_mode(1);
    EXPECT_EQ(f.next_rect({250, 0}).x, (f.x() + 284 - 250) / 2);
    // A row of context height still advances by the context height.
    f.new_row();
    EXPECT_EQ(f.y(), 84 + 30 + 10);
    f.new_row();
    EXPECT_EQ(f.y(), 124 + 26 + 10);
}

TEST(formatter_measured, offered_width_reaches_the_widest_row)
{
    environment_t env;
    gui::formatter_t f;
    EXPECT_EQ(f.offered_width(), 144);  // nothing wider yet
    f.place({400, 0});
    f.new_row();
    EXPECT_EQ(f.offered_width(), 400);  // 410 - margin - cursor 10
    f.move_cursor(64, 0);               // indented: less is left
    EXPECT_EQ(f.offered_width(), 400 - 74);
    f.set_width(380);
    EXPECT_EQ(f.offered_width(), 380);  // the context's own width counts when wider
}

TEST(formatter_measured, extent_holds_every_widget_and_never_shrinks)
{
    environment_t env;
    env.set_font_size(2);  // f = 10
    {
        // A description that ends on its last row: the window still holds that row.
        gui::formatter_t f;
        f.place();
        f.new_row();
        f.set_size(78, 28);  // 97 x 35 pixels
        f.place({90, 40});
        EXPECT_EQ(f.extent(), geo::point_t<int>(10 + 180 + 10, 10 + 32 + 10 + 40 + 10));
    }
    {
        // Ending with a newline: the same size as the unmeasured layout.
        gui::formatter_t f;
        f.place();
        f.new_row();
        EXPECT_EQ(f.extent(), geo::point_t<int>(200, 10 + 32 + 10));
    }
}

} // namespace
