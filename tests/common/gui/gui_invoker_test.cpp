// The GUI invoker: calls posted from any thread run on the GUI thread in posting order;
// deferral keeps them back and its end flushes them behind the queued calls.
#include "gui/gui_invoker.hpp"
#include "gui/headless_factory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stands for a window: `notify` posts an event that its event loop handles later by
// running the invoker's drain.
struct fake_window_t {
    gui::gui_invoker_t invoker;
    thrd::queue_t<std::function<void()>> events;
    std::atomic<int> notifications{0};

    fake_window_t()
    {
        invoker.attach([this] {
            ++notifications;
            events.push([this] { invoker.drain(); });
        });
    }
    // Handles the events waiting now (single-threaded tests).
    void run_events()
    {
        std::function<void()> event;
        while (events.try_pop(event))
            event();
    }
};

TEST(GuiInvokerTest, CallsFromAWorkerRunOnTheGuiThreadInPostingOrder)
{
    fake_window_t window;
    std::vector<std::string> ran;  // touched only on the GUI thread
    std::vector<std::thread::id> ran_on;

    std::thread gui([&] {
        std::function<void()> event;
        while (window.events.pop_wait(event))
            event();
    });
    std::thread worker([&] {
        for (const char* name : {"first", "second", "third"})
            window.invoker.post([&, name] {
                ran.push_back(name);
                ran_on.push_back(std::this_thread::get_id());
            });
    });
    const std::thread::id gui_id = gui.get_id();
    worker.join();
    window.events.close();
    gui.join();

    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    for (const auto& id : ran_on)
        EXPECT_EQ(id, gui_id);
}

TEST(GuiInvokerTest, DeferredCallsRunAfterTheQueuedOnesWhenTheDeferralEnds)
{
    fake_window_t window;
    std::vector<int> ran;
    window.invoker.post([&] { ran.push_back(1); });  // queued, not yet drained
    {
        gui::gui_invoker_t::defer_scope defer(window.invoker);
        EXPECT_TRUE(window.invoker.is_deferred());
        const int before = window.notifications;
        window.invoker.post([&] { ran.push_back(2); });
        window.invoker.post([&] { ran.push_back(3); });
        EXPECT_EQ(window.notifications, before);  // kept back: nothing is woken
        window.run_events();
        EXPECT_EQ(ran, (std::vector<int>{1}));
        window.invoker.post([&] { ran.push_back(4); });
    }
    EXPECT_FALSE(window.invoker.is_deferred());
    window.run_events();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(GuiInvokerTest, PendingCallsJoinBehindCallsQueuedBeforeTheFlush)
{
    fake_window_t window;
    std::vector<int> ran;
    window.invoker.set_deferred(true);
    window.invoker.post([&] { ran.push_back(2); });
    window.invoker.set_deferred(false);  // flush without draining
    window.invoker.post([&] { ran.push_back(3); });
    window.run_events();
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));
}

TEST(GuiInvokerTest, EndingAnEmptyDeferralNotifiesOnceAndRunsNothing)
{
    fake_window_t window;
    window.invoker.set_deferred(true);
    window.invoker.set_deferred(false);
    EXPECT_EQ(window.notifications, 1);
    window.run_events();  // the drain finds an empty queue
}

TEST(GuiInvokerTest, ACallPostedByARunningCallRunsInTheSameDrain)
{
    fake_window_t window;
    std::vector<int> ran;
    window.invoker.post([&] {
        ran.push_back(1);
        window.invoker.post([&] { ran.push_back(2); });
    });
    window.invoker.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(GuiInvokerTest, AThrowingCallLeavesTheCallsBehindItQueued)
{
    fake_window_t window;
    std::vector<int> ran;
    window.invoker.post([] { throw std::runtime_error("bad call"); });
    window.invoker.post([&] { ran.push_back(2); });
    EXPECT_THROW(window.invoker.drain(), std::runtime_error);
    EXPECT_TRUE(ran.empty());
    window.invoker.drain();
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST(GuiInvokerTest, CallsPostedBeforeAttachWaitAndAttachWakesTheGuiThread)
{
    gui::gui_invoker_t invoker;
    int ran = 0;
    invoker.post([&] { ++ran; });
    int notified = 0;
    invoker.attach([&] { ++notified; });
    EXPECT_EQ(notified, 1);
    invoker.drain();
    EXPECT_EQ(ran, 1);
}

TEST(GuiInvokerTest, DestructionDropsQueuedAndPendingCalls)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weak = token;
    {
        gui::gui_invoker_t invoker;
        invoker.attach([] {});
        invoker.post([token] { ++*token; });
        invoker.set_deferred(true);
        invoker.post([token] { ++*token; });
        token.reset();
    }
    EXPECT_TRUE(weak.expired());
}

TEST(GuiInvokerTest, PostsRacingWithDeferralRunOnceEachInPerThreadOrder)
{
    // Workers post while the GUI thread switches deferred mode on and off.
    constexpr int workers = 3;
    constexpr int per_worker = 500;
    fake_window_t window;
    std::vector<std::vector<int>> ran(workers);  // touched only on the GUI thread
    std::atomic<int> finished{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < per_worker; ++i)
                window.invoker.post([&, w, i] { ran[w].push_back(i); });
            ++finished;
        });
    }
    // GUI thread: this one.
    bool deferred = false;
    std::function<void()> event;
    while (finished < workers) {
        deferred = !deferred;
        window.invoker.set_deferred(deferred);
        while (window.events.try_pop(event))
            event();
    }
    for (auto& thread : threads)
        thread.join();
    window.invoker.set_deferred(false);
    while (window.events.try_pop(event))
        event();

    for (int w = 0; w < workers; ++w) {
        ASSERT_EQ(ran[w].size(), static_cast<std::size_t>(per_worker)) << "worker " << w;
        for (int i = 0; i < per_worker; ++i)
            ASSERT_EQ(ran[w][i], i) << "worker " << w;
    }
}

TEST(GuiInvokerTest, WindowCommandHandlerIsTheInvoker)
{
    gui::window_command_handler_t handler;
    EXPECT_FALSE(handler.is_attached());
    handler.attach([] {});
    EXPECT_TRUE(handler.is_attached());
}

TEST(GuiInvokerTest, AttachedToAWindowItRunsThroughTheWindowsHandler)
{
    gui::headless::environment_t env;
    gui::headless::window_t window(gui::headless::window_kind_e::frame_e);
    window.add_handler([] {});  // 5000 is taken
    gui::gui_invoker_t invoker;
    invoker.attach(window);
    EXPECT_EQ(invoker.notifier_id(), 5001);
    EXPECT_TRUE(invoker.is_attached());

    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            invoker.post([&ran, i] { ran.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the window's events are handled
    env.pump();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(window.command(invoker.notifier_id()));  // the drain itself
}

} // namespace
