// Worker-thread dialogs: the GUI-call queue, closing and destruction.
// These also run under ThreadSanitizer (gtest filter "worker_dialog*").
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "gui/dialog_thread.hpp"
#include "gui/headless_factory.hpp"

namespace {

using namespace std::chrono_literals;
using gui::headless::environment_t;
using gui::headless::window_t;

// A one-shot gate a worker command waits on.
class dialog_gate_t {
public:
    void open()
    {
        // Notified under the lock: the waiter cannot return and destroy the gate first.
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cond_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool open_ = false;
};

class worker_dialog_t : public gui::dialog_thread_t {
public:
    using gui::dialog_thread_t::dialog_thread_t;
    std::function<void(worker_dialog_t&)> on_start;
    bool refuse = false;
    void* started_with = nullptr;

    void build_content(gui::container_t& c) override { c << status_; }
    void start(gui::container_t&, void* parameter) override
    {
        started_with = parameter;
        if (on_start)
            on_start(*this);
    }
    bool refuse_close() override { return refuse; }

    gui::label_slot_t status_;
};

TEST(worker_dialog, gui_calls_run_in_posting_order_on_the_gui_thread)
{
    environment_t env;
    const auto gui_thread = std::this_thread::get_id();
    std::vector<int> order;  // touched on the GUI thread only
    bool all_on_gui_thread = true;
    int parameter = 0;

    worker_dialog_t dialog(nullptr, &parameter);
    dialog.on_start = [&](worker_dialog_t& d) {
        d.post_to_worker([&] {
            for (int i = 0; i < 200; ++i)
                d.post_to_gui([&, i] {
                    order.push_back(i);
                    all_on_gui_thread = all_on_gui_thread && std::this_thread::get_id() == gui_thread;
                    d.status_->set_text(std::to_wstring(i));
                });
            d.post_to_gui([&] { d.end(1); });
        });
    };
    EXPECT_EQ(dialog.show_modal(), 1);
    EXPECT_EQ(dialog.started_with, &parameter);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(all_on_gui_thread);
    EXPECT_EQ(dialog.status_->get_text(), L"199");
    EXPECT_GE(dialog.notifier_id(), 5000);
}

TEST(worker_dialog, no_command_starts_after_close)
{
    environment_t env;
    dialog_gate_t running, release;
    std::atomic<int> first_done{0}, later_ran{0};
    std::atomic<bool> posts_after_close_dropped{false};

    auto dialog = std::make_unique<worker_dialog_t>(nullptr);
    worker_dialog_t* d = dialog.get();
    dialog->on_start = [&](worker_dialog_t& self) {
        self.post_to_worker([&] {
            running.open();
            release.wait();
            // The window has closed meanwhile: this post is dropped.
            self.post_to_gui([] { ADD_FAILURE() << "GUI call after close"; });
            posts_after_close_dropped = self.is_closing();
            first_done = 1;
        });
        self.post_to_worker([&] { ++later_ran; });
        self.post_to_worker([&] { ++later_ran; });
    };
    env.on_modal([&](window_t& w) {
        running.wait();
        EXPECT_TRUE(w.request_close());
        d->post_to_worker([&] { ++later_ran; });  // dropped: the dialog is closing
    });
    EXPECT_EQ(dialog->show_modal(), gui::closed_result);
    EXPECT_TRUE(dialog->is_closing());
    release.open();
    dialog.reset();  // waits for the running command
    EXPECT_EQ(first_done.load(), 1);
    EXPECT_TRUE(posts_after_close_dropped.load());
    EXPECT_EQ(later_ran.load(), 0);
    EXPECT_EQ(env.pump(), 0u);
}

TEST(worker_dialog, destructor_waits_for_the_running_command_and_drops_queued_calls)
{
    environment_t env;
    dialog_gate_t running;
    std::atomic<bool> finished{false};
    std::atomic<int> gui_calls_run{0};
    std::atomic<int> queued_commands_run{0};

    auto dialog = std::make_unique<worker_dialog_t>(nullptr);
    dialog->on_start = [&](worker_dialog_t& self) {
        self.post_to_gui([&] { ++gui_calls_run; });  // queued, never drained: the dialog ends first
        self.post_to_worker([&] {
            running.open();
            std::this_thread::sleep_for(50ms);
            // Still posting while the destructor waits: must stay safe.
            for (int i = 0; i < 100; ++i)
                self.post_to_gui([&] { ++gui_calls_run; });
            finished = true;
        });
        self.post_to_worker([&] { ++queued_commands_run; });
    };
    env.on_modal([](window_t& w) { w.end(5); });
    EXPECT_EQ(dialog->show_modal(), 5);
    running.wait();
    dialog.reset();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(queued_commands_run.load(), 0);
    env.pump();  // notifications for the gone window are dropped
    EXPECT_EQ(gui_calls_run.load(), 0);
}

// A dialog whose worker commands use its own members ends the worker first in its
// destructor, so a running command never sees those members destroyed.
class member_dialog_t : public gui::dialog_thread_t {
public:
    explicit member_dialog_t(std::atomic<bool>& member_alive) : gui::dialog_thread_t(nullptr), alive_(member_alive)
    {
    }
    ~member_dialog_t() override
    {
        end_worker();
        end_worker();  // again: nothing
        alive_ = false;
    }
    void start(gui::container_t&, void*) override
    {
        post_to_worker([this] {
            running_.open();
            std::this_thread::sleep_for(50ms);
            saw_member_alive_ = alive_.load();
            *result_ = saw_member_alive_;
        });
    }
    dialog_gate_t running_;
    bool* result_ = nullptr;

private:
    std::atomic<bool>& alive_;
    bool saw_member_alive_ = false;
};

TEST(worker_dialog, end_worker_lets_the_running_command_finish_before_members_go)
{
    environment_t env;
    std::atomic<bool> alive{true};
    bool command_saw_alive = false;
    auto dialog = std::make_unique<member_dialog_t>(alive);
    dialog->result_ = &command_saw_alive;
    env.on_modal([](window_t& w) { w.end(1); });
    EXPECT_EQ(dialog->show_modal(), 1);
    dialog->running_.wait();
    dialog.reset();
    EXPECT_TRUE(command_saw_alive);
    EXPECT_FALSE(alive.load());
}

TEST(worker_dialog, refused_close_keeps_the_window_and_its_work)
{
    environment_t env;
    std::atomic<int> commands{0};
    worker_dialog_t dialog(nullptr);
    dialog.refuse = true;
    dialog.on_start = [&](worker_dialog_t& self) { self.post_to_worker([&] { ++commands; }); };
    env.on_modal([&](window_t& w) {
        EXPECT_FALSE(w.request_close());
        EXPECT_FALSE(dialog.is_closing());
        dialog.post_to_worker([&] {
            ++commands;
            dialog.post_to_gui([&] { dialog.end(1); });
        });
    });
    EXPECT_EQ(dialog.show_modal(), 1);
    EXPECT_EQ(commands.load(), 2);
}

TEST(worker_dialog, failing_gui_call_is_reported_and_later_calls_still_run)
{
    environment_t env;
    std::vector<int> ran;
    worker_dialog_t dialog(nullptr);
    dialog.on_start = [&](worker_dialog_t& self) {
        self.post_to_worker([&] {
            self.post_to_gui([] { throw std::runtime_error("device did not answer"); });
            self.post_to_gui([&] { ran.push_back(2); });
            self.post_to_gui([&] { self.end(1); });
        });
    };
    EXPECT_EQ(dialog.show_modal(), 1);
    EXPECT_EQ(ran, std::vector<int>{2});
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_NE(env.messages()[0].text.find(L"device did not answer"), std::wstring::npos);
}

TEST(worker_dialog, modeless_dialog_shows_and_returns_at_once)
{
    environment_t env;
    std::atomic<bool> ran{false};
    {
        worker_dialog_t dialog(nullptr, gui::modeless, nullptr);
        dialog.on_start = [&](worker_dialog_t& self) {
            self.post_to_worker([&] { self.post_to_gui([&] { ran = true; }); });
        };
        EXPECT_EQ(dialog.show_modal(), 1);
        auto& window = env.last_window();
        EXPECT_EQ(window.kind(), gui::headless::window_kind_e::modeless_dialog_e);
        EXPECT_TRUE(window.is_visible());
        EXPECT_TRUE(env.pump_until([&] { return ran.load(); }));
        // Closing a modeless window goes through the close handler.
        dialog.end(0);
        EXPECT_TRUE(dialog.is_closing());
        EXPECT_TRUE(window.is_closed());
    }
    EXPECT_TRUE(env.windows().empty());
}

} // namespace
