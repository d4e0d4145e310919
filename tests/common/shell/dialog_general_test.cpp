// The about, help, optional-message and progress dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/commands.hpp"
#include "core/progress_hook.hpp"
#include "dialog_test_support.hpp"
#include "gui/port_formulas.hpp"
#include "shell/dialog_general.hpp"

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;
using namespace std::chrono_literals;

class dialog_general_test : public shell_test::dialog_fixture {};

class general_gate_t {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cond_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool open_ = false;
};

gui::headless::fake_progress_t& gauge_of(window_t& w) {
    return dynamic_cast<gui::headless::fake_progress_t&>(w.nth(widget_kind_e::progress_e, 0));
}

// ---- about and help ------------------------------------------------------------------------------

TEST_F(dialog_general_test, about_box_shows_the_version_of_the_build) {
    EXPECT_EQ(gui::version_text(2), L"  7.1.0-Official  Mar 25 2024 Build\u00a0389");
    EXPECT_EQ(gui::version_text(1), L"  7.1.0-Vexa  Mar 25 2024 Build\u00a0389");
    EXPECT_EQ(gui::version_text(0), L"  7.1.0  Mar 25 2024 Build\u00a0389");

    env_->on_modal([](window_t& w) {
        EXPECT_NO_THROW(w.label(L"Lumo/Zefra version  7.1.0-Official  Mar 25 2024 Build\u00a0389"));
        EXPECT_NO_THROW(w.label(L"Velmora door entry system plant design tool."));
        EXPECT_EQ(w.parent(), nullptr);
        w.button(L"Ok").click();
    });
    EXPECT_EQ(gui::dialog_about_t().show_modal(), 0);

    env_->on_modal([](window_t& w) {
        auto& label = w.label_at(0);
        EXPECT_EQ(label.text().rfind(L"To make large or complex structures", 0), 0u);
        EXPECT_NE(label.text().find(L" [http"), std::wstring::npos);
        w.button(L"Ok").click();
    });
    EXPECT_EQ(gui::dialog_help_t().show_modal(), 0);
    EXPECT_EQ(env_->timeouts(), 0) << "both ended by their Ok button";
}

TEST_F(dialog_general_test, text_blocks_hold_the_whole_text) {
    struct case_t {
        std::size_t length;
        int max_width;
        int width;
        int height;
    } cases[] = {
        {0, 432, 360, 26},                       // the centring width of an empty text
        {10, 432, 320, 26},                      // (432 - 80) / 2 + 144
        {40, 432, 320, 26},                      // a 320-unit text: its own width
        {53, 432, 424, 26},  {54, 432, 432, 52}, // 432 units: wraps
        {120, 432, 432, 78},                     // 960 units: two full rows and a part
        {30, 288, 240, 26},  {36, 288, 288, 52},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.length);
        const auto size = gui::text_block_size(c.length, c.max_width);
        EXPECT_EQ(size.x, c.width);
        EXPECT_EQ(size.y, c.height);
        EXPECT_GE(static_cast<long long>(size.x) * (size.y / 26), 8LL * static_cast<long long>(c.length));
    }
}

// ---- optional messages -----------------------------------------------------------------------------

TEST_F(dialog_general_test, optional_message_is_switched_off_for_good_by_its_box) {
    prepare_config([](cfg::config_data_t& c) { c.disabled_msgs = {L"visible_callable_default"}; });

    // Already switched off: nothing shown, nothing written.
    gui::show_optional_message(L"visible_callable_default", L"When adding users ...");
    EXPECT_TRUE(env_->windows().empty());
    EXPECT_EQ(writes_.load(), 0);

    // Ok without the box: shown again next time.
    int shown = 0;
    env_->on_modal([&](window_t& w) {
        ++shown;
        EXPECT_NO_THROW(w.label(L"Some users cannot be called."));
        EXPECT_FALSE(w.checkbox(L"Don't show this message anymore").is_checked());
        w.button(L"Ok").click();
    });
    gui::show_optional_message(L"plate_users_disabled", L"Some users cannot be called.");
    EXPECT_EQ(writes_.load(), 0);

    env_->on_modal([&](window_t& w) {
        ++shown;
        w.checkbox(L"Don't show this message anymore").toggle();
        w.button(L"Ok").click();
    });
    gui::show_optional_message(L"plate_users_disabled", L"Some users cannot be called.");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(writes_.load(), 1);
    EXPECT_EQ(config_on_disk().disabled_msgs,
              (std::vector<std::wstring>{L"visible_callable_default", L"plate_users_disabled"}));

    gui::show_optional_message(L"plate_users_disabled", L"Some users cannot be called.");
    EXPECT_EQ(env_->pending_scripts(), 0u);
    EXPECT_EQ(shown, 2);
}

// ---- progress ------------------------------------------------------------------------------------------

TEST_F(dialog_general_test, progress_reports_move_the_gauge_from_the_worker) {
    const auto gui_thread = std::this_thread::get_id();
    std::thread::id job_thread;
    std::vector<int> history;
    env_->on_modal([&](window_t& w) {
        // The dialog ends itself once the job has ended; the gauge is read on the GUI thread.
        EXPECT_TRUE(env_->pump_until([&] { return w.is_ended(); }));
        history = gauge_of(w).history_;
        EXPECT_NO_THROW(w.label(L"Loading plant..."));
        EXPECT_TRUE(w.widgets_of(widget_kind_e::button_e).empty());
    });
    gui::run_with_progress(
        L"Loading plant...",
        [&] {
            job_thread = std::this_thread::get_id();
            for (int value : {100, 40, 40, 40, 70, 0, 0})
                gui::report_progress(value);
        },
        [](int value) { return static_cast<long long>(value); });
    EXPECT_NE(job_thread, std::thread::id());
    EXPECT_NE(job_thread, gui_thread) << "the job runs on the dialog's worker";
    EXPECT_EQ(history, (std::vector<int>{40, 70, 0}))
        << "one gauge change per new percentage, none for 100 first";

    // With no dialog running, a report does nothing.
    EXPECT_NO_THROW(gui::report_progress(5));
}

// A job reporting every object (a plant load counts down its remaining bytes) posts only
// what changes the gauge: the percentages the gauge shows, one after the other, are those
// it would show with every value posted.
TEST_F(dialog_general_test, progress_posts_only_what_changes_the_gauge) {
    // The percentages a gauge shows, in order without repeats, for values posted to it.
    const auto shown = [](const std::vector<int>& values) {
        int maximum = 1;
        std::vector<int> percents;
        for (int value : values) {
            const int percent = std::clamp(gui::progress_gauge_percent(maximum, value), 0, 100);
            if (percents.empty() || percents.back() != percent)
                percents.push_back(percent);
        }
        return percents;
    };
    std::vector<int> countdown;
    for (int left = 200000; left >= 0; left -= 7)
        countdown.push_back(left);
    const struct {
        const char* name;
        std::vector<int> values;
        std::size_t most_posts;
    } cases[] = {
        {"a long countdown", countdown, 102},
        {"the total grows on the way", {200, 300, 150, 1000, 999, 500, 0}, 7},
        {"a few steps (the last one past the full gauge)", {3, 2, 1, 0}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> history;
        env_->on_modal([&](window_t& w) {
            EXPECT_TRUE(env_->pump_until([&] { return w.is_ended(); }));
            history = gauge_of(w).history_;
        });
        gui::run_with_progress(
            L"Loading plant...",
            [&] {
                for (int value : c.values)
                    gui::report_progress(value);
            },
            [](int value) { return static_cast<long long>(value); });
        EXPECT_LE(history.size(), c.most_posts);
        EXPECT_EQ(shown(history), shown(c.values));
    }
}

TEST_F(dialog_general_test, progress_without_mapping_shows_an_animation) {
    bool job_ran = false;
    env_->on_modal([&](window_t& w) {
        EXPECT_TRUE(w.widgets_of(widget_kind_e::progress_e).empty());
        EXPECT_EQ(w.widgets_of(widget_kind_e::bitmap_e).size(), 1u);
        EXPECT_TRUE(env_->pump_until([&] { return w.is_ended(); }));
    });
    gui::run_with_progress(
        L"Saving plant...",
        [&] {
            gui::report_progress(3);
            job_ran = true;
        },
        nullptr);
    EXPECT_TRUE(job_ran);
}

TEST_F(dialog_general_test, a_wait_job_runs_under_an_animation_the_user_may_close) {
    int dialog_kind = -1;
    bool animated = false;
    env_->on_every_modal([&](window_t& w) {
        dialog_kind = w.dialog_kind();
        animated = w.widgets_of(widget_kind_e::progress_e).empty() && w.widgets_of(widget_kind_e::bitmap_e).size() == 1;
        EXPECT_TRUE(env_->pump_until([&] { return w.is_ended(); }));
    });
    bool job_ran = false;
    gui::run_with_progress_wait(L"Please wait...", [&] { job_ran = true; });
    EXPECT_TRUE(job_ran);
    EXPECT_EQ(dialog_kind, 1);
    EXPECT_TRUE(animated);
    EXPECT_THROW(gui::run_with_progress_wait(L"Please wait...", [] { throw std::runtime_error("no reply"); }),
                 std::runtime_error);

    // The plant load and save get no close box.
    gui::run_with_progress(L"Loading plant...", [] {}, [](int value) { return static_cast<long long>(value); });
    EXPECT_EQ(dialog_kind, 0);
}

TEST_F(dialog_general_test, closing_the_progress_window_cancels_the_job_at_its_next_report) {
    general_gate_t closed;
    general_gate_t released;
    std::atomic<bool> job_done{false};
    std::string canceled_text;
    int reports_after_close = 0;
    {
        gui::dialog_progress_t dialog(L"Loading plant...", 1);
        env_->on_modal([&](window_t& w) {
            EXPECT_TRUE(env_->pump_until([&] { return !gauge_of(w).history_.empty(); }));
            EXPECT_TRUE(w.request_close());
            closed.open();
        });
        const int result = dialog.run(
            [&] {
                gui::report_progress(10);
                closed.wait();
                try {
                    for (; reports_after_close < 1000; ++reports_after_close)
                        gui::report_progress(20);
                } catch (const doc::document_exception_simple_t& e) {
                    canceled_text = e.what();
                }
                released.wait();
                std::this_thread::sleep_for(20ms);  // still busy when the destructor starts
                job_done = true;
            },
            [](int value) { return static_cast<long long>(value); });
        EXPECT_EQ(result, 0);
        // The modal run ended at once; the job is still finishing.
        EXPECT_FALSE(job_done.load());
        released.open();
    } // the destructor waits for the job
    EXPECT_TRUE(job_done.load());
    EXPECT_EQ(canceled_text, "Operation canceled");
    EXPECT_EQ(reports_after_close, 0) << "the first report after the close throws";
}

TEST_F(dialog_general_test, run_with_progress_hands_the_job_error_to_the_caller) {
    env_->on_every_modal([&](window_t& w) { EXPECT_TRUE(env_->pump_until([&] { return w.is_ended(); })); });
    EXPECT_THROW(gui::run_with_progress(
                     L"Saving plant...", [] { throw std::runtime_error("disk full"); }, nullptr),
                 std::runtime_error);

    // Cancelled: the caller sees "Operation canceled".
    env_->on_every_modal(nullptr);
    env_->on_modal([&](window_t& w) { w.request_close(); });
    try {
        gui::run_with_progress(
            L"Loading plant...",
            [] {
                for (int i = 0; i < 10000; ++i) {
                    gui::report_progress(i % 2);
                    std::this_thread::sleep_for(1ms);
                }
            },
            [](int value) { return static_cast<long long>(value); }, 1);
        ADD_FAILURE() << "no error after the close";
    } catch (const doc::document_exception_simple_t& e) {
        EXPECT_STREQ(e.what(), "Operation canceled");
    }
}

TEST_F(dialog_general_test, the_core_progress_hook_runs_plant_jobs_under_the_dialog) {
    const doc::progress_hook_t previous = gui::install_progress_hook();
    struct restore_t {
        doc::progress_hook_t hook;
        ~restore_t() { doc::set_progress_hook(hook); }
    } restore{previous};

    std::vector<int> history;
    std::thread::id job_thread;
    env_->on_modal([&](window_t& w) {
        EXPECT_TRUE(env_->pump_until([&] { return w.is_ended(); }));
        history = gauge_of(w).history_;
    });
    long long left = 4;
    doc::run_with_progress(
        L"Saving plant...",
        [&] {
            job_thread = std::this_thread::get_id();
            for (int i = 0; i < 4; ++i)
                doc::report_progress(0);
        },
        [&](int) { return --left * 25; });
    EXPECT_NE(job_thread, std::this_thread::get_id());
    EXPECT_EQ(history, (std::vector<int>{75, 50, 25, 0}));
}

} // namespace
