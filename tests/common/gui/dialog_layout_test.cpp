// Containers, widget slots and modal dialogs, through the headless factory.
#include <gtest/gtest.h>

#include <vector>

#include "base/assert.hpp"
#include "gui/container.hpp"
#include "gui/dialog.hpp"
#include "gui/headless_factory.hpp"

namespace {

using geo::rect_t;
using gui::headless::environment_t;
using gui::headless::window_t;

// A small dialog: a narrow label and an edit on one row, OK flush right below.
class name_dialog_t : public gui::dialog_base_t {
public:
    explicit name_dialog_t(gui::widget_factory_t* parent = nullptr) : dialog_base_t(parent)
    {
        label_.caption = L"Name";
        ok_.caption = L"OK";
    }

    void build(gui::widget_factory_t& factory) override
    {
        container_ << gui::push_context << gui::width(80) << label_ << gui::pop_context << edit_ << gui::newline
                   << gui::mode(2) << ok_ << gui::newline;
        ok_->set_callback([this] {
            name = edit_->get_text();
            end(7);
        });
    }

    gui::label_slot_t label_;
    gui::edit_slot_t edit_;
    gui::button_slot_t ok_;
    std::wstring name;
};

struct layout_case_t {
    int font_size;
    rect_t<int> label, edit, ok;
    geo::point_t<int> client;
};

class dialog_layout_test : public ::testing::TestWithParam<layout_case_t> {};

TEST_P(dialog_layout_test, lays_out_to_the_expected_rectangles_and_returns_the_end_value)
{
    const auto& c = GetParam();
    environment_t env;
    env.set_font_size(c.font_size);
    env.on_modal([&](window_t& w) {
        SCOPED_TRACE(::testing::PrintToString(w.describe()));
        EXPECT_EQ(w.label(L"Name").rect(), c.label);
        EXPECT_EQ(w.edit_at(0).rect(), c.edit);
        EXPECT_EQ(w.button(L"OK").rect(), c.ok);
        EXPECT_EQ(w.get_client_size(), c.client);
        EXPECT_TRUE(w.is_running());
        w.edit_at(0).type(L"Hall A");
        EXPECT_TRUE(w.button(L"OK").click());
    });
    name_dialog_t dialog;
    EXPECT_EQ(dialog.show_modal(), 7);
    EXPECT_EQ(dialog.name, L"Hall A");
    EXPECT_EQ(env.timeouts(), 0);
    EXPECT_EQ(env.pending_scripts(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    font_sizes, dialog_layout_test,
    ::testing::Values(layout_case_t{0, {10, 10, 80, 26}, {100, 10, 144, 26}, {100, 46, 144, 26}, {254, 82}},
                      layout_case_t{2, {10, 10, 100, 32}, {120, 10, 180, 32}, {120, 52, 180, 32}, {310, 94}}),
    [](const auto& info) { return "font_size_" + std::to_string(info.param.font_size); });

TEST(dialog, closing_the_window_returns_the_closed_value)
{
    environment_t env;
    env.on_modal([](window_t& w) { EXPECT_TRUE(w.request_close()); });
    name_dialog_t dialog;
    EXPECT_EQ(dialog.show_modal(), gui::closed_result);
    EXPECT_TRUE(dialog.name.empty());
}

TEST(dialog, never_shown_dialog_releases_its_window_without_widgets)
{
    environment_t env;
    {
        name_dialog_t dialog;
        ASSERT_EQ(env.windows().size(), 1u);
        EXPECT_TRUE(env.last_window().widgets().empty());
        EXPECT_EQ(dialog.label_.widget, nullptr);
    }
    EXPECT_TRUE(env.windows().empty());
}

TEST(dialog, a_second_show_modal_is_refused)
{
    environment_t env;
    env.on_every_modal([](window_t& w) { w.end(1); });
    name_dialog_t dialog;
    EXPECT_EQ(dialog.show_modal(), 1);
    EXPECT_THROW(dialog.show_modal(), stdext::assertion_failure_t);
    EXPECT_EQ(env.last_window().widgets().size(), 3u);
}

TEST(dialog, panel_dialog_returns_one_at_once)
{
    environment_t env;
    window_t frame(gui::headless::window_kind_e::frame_e);
    struct page_t : gui::dialog_base_t {
        explicit page_t(gui::widget_factory_t* panel) : dialog_base_t(gui::own_window, panel) {}
        void build(gui::widget_factory_t&) override { container_ << edit_; }
        gui::edit_slot_t edit_;
    } page(frame.make_panel());
    EXPECT_EQ(page.show_modal(), 1);
    EXPECT_EQ(frame.children().size(), 1u);
}

// ---- containers ----

class container_test : public ::testing::Test {
protected:
    environment_t env;
    window_t* window = new window_t(gui::headless::window_kind_e::modal_dialog_e);
    gui::container_t container{window};  // owns the window
};

TEST_F(container_test, empty_container_lays_out_to_0_by_10)
{
    EXPECT_EQ(container.compute_layout(), geo::point_t<int>(0, 10));
    env.on_modal([](window_t& w) { w.end(3); });
    EXPECT_EQ(container.show(), 3);
    EXPECT_EQ(window->get_client_size(), geo::point_t<int>(0, 10));
}

TEST_F(container_test, hidden_widget_takes_no_place)
{
    gui::label_slot_t a, hidden, b;
    container << a << hidden << b;
    hidden->show(false);
    EXPECT_EQ(container.compute_layout(), geo::point_t<int>(318, 10 + 26 + 10));  // holds its last row
    EXPECT_EQ(a->get_rect(), rect_t<int>(10, 10, 144, 26));
    EXPECT_EQ(b->get_rect(), rect_t<int>(164, 10, 144, 26));
    EXPECT_EQ(gui::headless::fake_of(hidden.widget).placements_, 0);
}

TEST_F(container_test, slots_create_their_widget_once)
{
    gui::label_slot_t label(L"Port");
    gui::edit_slot_t edit;
    gui::combo_slot_t combo;
    gui::checkbox_slot_t check(L"Verify");
    container << label << edit << combo << check;
    EXPECT_EQ(label->get_text(), L"Port");
    EXPECT_EQ(check->get_text(), L"Verify");
    EXPECT_FALSE(gui::headless::fake_of(edit.widget).is_password());
    EXPECT_TRUE(gui::headless::fake_of(combo.widget).read_only());
    EXPECT_EQ(window->widgets().size(), 4u);

    // Streaming a slot again places the same widget again, under the same ownership.
    gui::label_t* first = label.widget;
    container << gui::newline << label;
    EXPECT_EQ(label.widget, first);
    EXPECT_EQ(window->widgets().size(), 4u);
    container.compute_layout();
    EXPECT_EQ(label->get_rect(), rect_t<int>(10, 46, 144, 26));  // the last placement wins

    // A slot whose widget the window made itself is only appended.
    gui::edit_slot_t memo;
    memo.widget = window->make_memo(true, true);
    container << memo;
    EXPECT_EQ(window->widgets().size(), 5u);
    EXPECT_EQ(window->edit_at(1).kind(), gui::headless::widget_kind_e::memo_e);

    container << L"free text";
    EXPECT_EQ(window->label(L"free text").kind(), gui::headless::widget_kind_e::label_e);
}

TEST_F(container_test, items_take_effect_in_stream_order)
{
    gui::label_slot_t a, b;
    // A property after a widget does not change it; an object that is neither placed nor a
    // streamer (a timer) changes nothing.
    container << a << gui::size(50, 40) << window->make_timer() << b << gui::move_cursor(0, 0);
    EXPECT_EQ(container.compute_layout(), geo::point_t<int>(164 + 50 + 10 + 10, 10 + 40 + 10));
    EXPECT_EQ(a->get_rect(), rect_t<int>(10, 10, 144, 26));
    EXPECT_EQ(b->get_rect(), rect_t<int>(164, 10, 50, 40));
    EXPECT_EQ(container.objects().size(), 5u);
}

// A widget the toolkit measures: it answers what it needs for the width it is offered.
struct measured_widget_t : gui::object_t, gui::aspect_position_t {
    explicit measured_widget_t(geo::point_t<int> need_) : need(need_) {}
    geo::point_t<int> get_best_size(int width) override
    {
        offered.push_back(width);
        return need;
    }
    void set_rect(const rect_t<int>& r) override { rect = r; }
    rect_t<int> get_rect() override { return rect; }
    geo::point_t<int> need;
    std::vector<int> offered;
    rect_t<int> rect;
};

TEST_F(container_test, measured_widgets_get_what_they_need_and_the_window_holds_them)
{
    // A caption wider than its context, then a row of two short widgets under a tall text,
    // then a button row without a final newline (the window must still hold it).
    auto* caption = new measured_widget_t({300, 20});
    auto* text = new measured_widget_t({100, 70});
    auto* small = new measured_widget_t({20, 10});
    auto* ok = new measured_widget_t({90, 34});
    container << caption << gui::newline << gui::push_context << gui::width(200) << text << gui::pop_context << small
              << gui::newline << gui::mode(1) << ok;
    const geo::point_t<int> size = container.compute_layout();

    EXPECT_EQ(caption->rect, rect_t<int>(10, 10, 300, 26));
    EXPECT_EQ(caption->offered, std::vector<int>{144});
    EXPECT_EQ(text->rect, rect_t<int>(10, 46, 200, 70));
    EXPECT_EQ(text->offered, std::vector<int>{300});  // up to the widest row's right margin
    EXPECT_EQ(small->rect, rect_t<int>(220, 46, 144, 26));
    EXPECT_EQ(ok->rect.y, 46 + 70 + 10);
    EXPECT_EQ(ok->rect.height, 34);
    EXPECT_EQ(size, geo::point_t<int>(374, ok->rect.y + 34 + 10));
    for (const measured_widget_t* w : {caption, text, small, ok}) {
        EXPECT_GE(w->rect.x, 0);
        EXPECT_LE(w->rect.x + w->rect.width, size.x);
        EXPECT_LE(w->rect.y + w->rect.height, size.y);
    }
}

TEST_F(container_test, a_hidden_row_gives_its_place_to_the_next_once_the_container_is_laid_out_again)
{
    gui::label_slot_t first_label(L"First"), second_label(L"Second");
    gui::edit_slot_t first_edit, second_edit;
    container << gui::skip_empty_rows << first_label << first_edit << gui::newline << second_label << second_edit
              << gui::newline;
    gui::relayout_container(&container);
    const geo::point_t<int> both = window->get_client_size();
    const rect_t<int> second_before = second_edit->get_rect();

    gui::hide_row(first_label, first_edit);
    EXPECT_FALSE(gui::headless::fake_of(first_label.widget).visible());
    EXPECT_FALSE(gui::headless::fake_of(first_edit.widget).visible());
    EXPECT_TRUE(gui::headless::fake_of(second_edit.widget).visible());
    gui::relayout_container(&container);
    EXPECT_LT(window->get_client_size().y, both.y);
    EXPECT_LT(second_edit->get_rect().y, second_before.y);
    EXPECT_EQ(second_edit->get_rect().y, first_edit->get_rect().y);

    // Neither helper needs its objects.
    gui::label_slot_t never_made;
    gui::hide_row(never_made, second_edit);
    gui::relayout_container(nullptr);
    EXPECT_FALSE(gui::headless::fake_of(second_edit.widget).visible());
}

TEST_F(container_test, null_object_is_refused)
{
    try {
        container.add(nullptr);
        FAIL();
    } catch (const stdext::assertion_failure_t& e) {
        EXPECT_STREQ(e.expression(), "px != 0");
    }
}

} // namespace
