// Background command lists: ordering across threads, close and clear semantics,
// failures inside commands, destruction from the worker itself.
#include "gui/command_list.hpp"

#include "base/assert.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A gate a command waits on until the test opens it.
class gate_t {
public:
    void open()
    {
        // Signalled under the lock: the waiter may destroy the gate as soon as it sees it open.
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

// Occupies the worker until `release` opens the gate; returns once the command runs.
struct blocker_t {
    gate_t started;
    gate_t release;
    void occupy(thrd::command_list_t& list)
    {
        list.add_function([this] {
            started.open();
            release.wait();
        });
        started.wait();
    }
};

TEST(QueueTest, ClosedQueueStillDeliversWhatItHolds)
{
    thrd::queue_t<int> queue;
    queue.push(1);
    queue.push(2);
    queue.close();
    queue.push(3);  // a closed queue still accepts values

    int value = 0;
    ASSERT_TRUE(queue.try_pop(value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(queue.pop_wait(value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(queue.pop_wait(value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(queue.pop_wait(value));  // closed and empty: no wait
    EXPECT_FALSE(queue.try_pop(value));
}

TEST(QueueTest, CloseWakesAWaitingConsumer)
{
    thrd::queue_t<int> queue;
    auto waiter = std::async(std::launch::async, [&] {
        int value = 0;
        return queue.pop_wait(value);
    });
    queue.close();
    EXPECT_FALSE(waiter.get());
}

TEST(QueueTest, ClearIsSeenByAPopThatCameBefore)
{
    thrd::queue_t<int> queue;
    queue.push(1);
    queue.push(2);
    int value = 0;
    std::uint64_t clears = 0;
    ASSERT_TRUE(queue.pop_wait(value, clears));
    EXPECT_FALSE(queue.cleared_since(clears));
    queue.clear();
    EXPECT_TRUE(queue.cleared_since(clears));
    EXPECT_TRUE(queue.empty());
}

TEST(CommandListTest, CommandsFromSeveralThreadsRunOneAtATimeInPushOrder)
{
    constexpr int threads = 4;
    constexpr int per_thread = 200;
    std::vector<int> pushed;  // ids in the order their pushes were made
    std::vector<int> ran;     // touched only by the worker until it is joined
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    {
        thrd::command_list_t list;
        std::mutex push_mutex;
        std::vector<std::thread> producers;
        for (int t = 0; t < threads; ++t) {
            producers.emplace_back([&, t] {
                for (int i = 0; i < per_thread; ++i) {
                    const int id = t * per_thread + i;
                    std::lock_guard<std::mutex> lock(push_mutex);  // fixes the push order
                    pushed.push_back(id);
                    list.add_function([&, id] {
                        if (running.fetch_add(1) != 0)
                            overlapped = true;
                        ran.push_back(id);
                        running.fetch_sub(1);
                    });
                }
            });
        }
        for (auto& producer : producers)
            producer.join();
    }
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(ran, pushed);
}

TEST(CommandListTest, ClosingRunsEveryQueuedCommandBeforeTheDestructorReturns)
{
    std::vector<int> ran;
    {
        blocker_t blocker;  // outlives the list, whose destructor joins the worker
        thrd::command_list_t list;
        blocker.occupy(list);
        for (int i = 1; i <= 3; ++i)
            list.add_function([&ran, i] { ran.push_back(i); });
        list.close();
        list.add_function([&ran] { ran.push_back(4); });  // the worker has not seen it empty yet
        blocker.release.open();
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(CommandListTest, ClearThenCloseRunsNothingNotYetStarted)
{
    std::atomic<int> ran{0};
    bool running_finished = false;
    {
        gate_t started, release;  // outlive the list, whose destructor joins the worker
        thrd::command_list_t list;
        list.add_function([&] {
            started.open();
            release.wait();
            running_finished = true;
        });
        started.wait();
        for (int i = 0; i < 3; ++i)
            list.add_function([&ran] { ++ran; });
        list.clear();
        list.close();
        release.open();  // the running command is not interrupted
    }
    EXPECT_TRUE(running_finished);
    EXPECT_EQ(ran, 0);
}

TEST(CommandListTest, NoCommandStartsAfterClearWhileCommandsKeepComing)
{
    // The worker is busy with a stream of short commands while the queue is cleared; at
    // most the command already taken by the worker may still run afterwards.
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> ran{0};
        thrd::command_list_t list;
        for (int i = 0; i < 2000; ++i)
            list.add_function([&ran] { ++ran; });
        list.clear();
        const int at_clear = ran.load();
        list.join();
        EXPECT_LE(ran.load(), at_clear + 1) << "round " << round;
    }
}

// The pending count covers the running command until it ends, queued ones until they run or are
// cleared, and never drops to 0 while work is left: a waiter that polls it for 0 (wait_idle)
// never returns before the last command has ended.
TEST(CommandListTest, PendingCountHoldsTheRunningCommandUntilItEnds)
{
    blocker_t blocker;
    thrd::command_list_t list;
    EXPECT_EQ(list.count_pending(), 0u);
    blocker.occupy(list);
    EXPECT_EQ(list.count_pending(), 1u);
    list.add_function([] {});
    list.add_function([] {});
    EXPECT_EQ(list.count_pending(), 3u);
    list.clear();
    EXPECT_EQ(list.count_pending(), 1u);
    list.queue().clear();  // through the queue too
    std::atomic<int> ran{0};
    for (int i = 0; i < 200; ++i)
        list.add_function([&ran] { ++ran; });
    blocker.release.open();
    while (list.count_pending() != 0)
        std::this_thread::yield();
    EXPECT_EQ(ran.load(), 200);

    // A command that throws, and one dropped between its pop and its start, are released too.
    testing::internal::CaptureStderr();
    list.add_function([] { throw std::runtime_error("x"); });
    for (int round = 0; round < 200; ++round) {
        list.add_function([] {});
        list.clear();
    }
    while (list.count_pending() != 0)
        std::this_thread::yield();
    testing::internal::GetCapturedStderr();
}

TEST(CommandListTest, AnEscapingExceptionLeavesTheWorkerRunning)
{
    std::vector<int> ran;
    testing::internal::CaptureStderr();
    {
        thrd::command_list_t list;
        list.add_function([] { throw std::runtime_error("port vanished"); });
        list.add_function([&ran] { ran.push_back(1); });
        list.add_function([] { throw 42; });
        list.add_function([&ran] { ran.push_back(2); });
        list.add_command(new thrd::command_funct_t(nullptr));  // empty callable
        list.add_function([&ran] { ran.push_back(3); });
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(errors.find("port vanished"), std::string::npos) << errors;
    EXPECT_NE(errors.find("unknown exception"), std::string::npos) << errors;
}

TEST(CommandListTest, CurrentKeepsTheLastCommandUntilTheNextStarts)
{
    thrd::command_list_t list;
    EXPECT_EQ(list.current(), nullptr);

    std::promise<void> first_done;
    auto first = std::make_shared<thrd::command_funct_t>([&] { first_done.set_value(); });
    std::weak_ptr<thrd::command_t> first_weak = first;
    list.add_command(std::move(first));
    first_done.get_future().wait();
    // Once the first command returned, the worker still refers to it.
    std::promise<void> second_done;
    list.add_function([&] { second_done.set_value(); });
    second_done.get_future().wait();
    list.join();
    EXPECT_TRUE(first_weak.expired());
    EXPECT_NE(list.current(), nullptr);  // the second, released with the list
}

TEST(CommandListTest, JoinFromTheWorkerIsRefusedAndDestructionFromItDoesNotDeadlock)
{
    auto* list = new thrd::command_list_t;
    std::promise<bool> join_refused;
    list->add_function([&] {
        try {
            list->join();
            join_refused.set_value(false);
        } catch (const stdext::assertion_failure_t&) {
            join_refused.set_value(true);
        }
    });
    EXPECT_TRUE(join_refused.get_future().get());

    // A command that destroys its own list: the worker finishes what is queued and ends.
    auto after = std::make_shared<std::promise<void>>();
    gate_t release;
    testing::internal::CaptureStderr();
    list->add_function([&] {
        release.wait();
        delete list;
    });
    auto done = after->get_future();
    list->add_function([after] { after->set_value(); });
    release.open();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("destroyed from its own worker"), std::string::npos) << errors;
}

TEST(CommandListTest, GlobalListRunsCommands)
{
    std::promise<std::thread::id> ran_on;
    thrd::global_command_list().add_function([&] { ran_on.set_value(std::this_thread::get_id()); });
    EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
}

} // namespace
