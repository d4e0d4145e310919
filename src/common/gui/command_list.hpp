#pragma once
// Background command lists: a thread-safe FIFO of commands served by one worker thread
// that runs them strictly in the order they were added, one at a time.
//
// The same queue type carries the calls that workers send back to the GUI thread.
//
//   thrd::command_list_t worker;
//   worker.add_function([] { ...long work... });
//   worker.clear();   // drop what has not started yet
//   // destruction closes the queue, lets the queued commands finish and joins the worker
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace thrd {

// Thread-safe FIFO. Every operation takes the queue's mutex for its whole duration
// (values removed by `clear` are destroyed after the mutex is released, so a value's
// destructor may use the queue again).
template <class T>
class queue_t {
public:
    queue_t() = default;
    queue_t(const queue_t&) = delete;
    queue_t& operator=(const queue_t&) = delete;

    // Appends at the back and wakes a waiter. A closed queue still accepts values.
    void push(T value)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            list_.push_back(std::move(value));
        }
        cond_.notify_one();
    }

    // Waits until the queue is not empty or is closed. Returns false when it is empty
    // (and therefore closed); otherwise moves the front value to `out` and returns true.
    bool pop_wait(T& out)
    {
        std::uint64_t clears = 0;
        return pop_wait(out, clears);
    }

    // As above; `clears` receives the number of `clear` calls made before the pop, so the
    // consumer can tell later (`cleared_since`) whether the value was dropped meanwhile.
    bool pop_wait(T& out, std::uint64_t& clears)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return pop_locked(lock, out, clears);
    }

    // As pop_wait; the value also counts as taken (count_pending) until `release_taken`.
    // For a consumer that reports how much work is left, the value it is working on included.
    bool pop_wait_taking(T& out, std::uint64_t& clears)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!pop_locked(lock, out, clears))
            return false;
        ++taken_;
        return true;
    }

    // One value taken by pop_wait_taking is done with.
    void release_taken()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (taken_ != 0)
            --taken_;
    }

    // The queued values plus those taken and not yet released, read at one moment.
    std::size_t count_pending() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return list_.size() + taken_;
    }

    // Never waits and ignores the closed flag.
    bool try_pop(T& out)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (list_.empty())
            return false;
        out = std::move(list_.front());
        list_.pop_front();
        return true;
    }

    // Removes and destroys every queued value.
    void clear()
    {
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            dropped.swap(list_);
            ++clears_;
        }
    }

    // Sets the closed flag (never reset) and wakes the waiters. Values still queued are
    // delivered by the pops that follow.
    void close()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        cond_.notify_all();
    }

    bool is_closed() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return closed_;
    }
    bool empty() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return list_.empty();
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return list_.size();
    }
    // True when `clear` was called after the pop that reported `clears`.
    bool cleared_since(std::uint64_t clears) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return clears_ != clears;
    }

private:
    // Waits (lock held) for a value or the close; the value is moved out.
    bool pop_locked(std::unique_lock<std::mutex>& lock, T& out, std::uint64_t& clears)
    {
        cond_.wait(lock, [this] { return !list_.empty() || closed_; });
        clears = clears_;
        if (list_.empty())
            return false;
        out = std::move(list_.front());
        list_.pop_front();
        return true;
    }

    mutable std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<T> list_;
    bool closed_ = false;
    std::uint64_t clears_ = 0;
    std::size_t taken_ = 0;
};

// One job for a command list.
class command_t {
public:
    virtual ~command_t() = default;
    virtual void execute() = 0;
};

// A command running one callable. An empty callable throws std::bad_function_call.
class command_funct_t : public command_t {
public:
    explicit command_funct_t(std::function<void()> function) : function_(std::move(function)) {}
    void execute() override { function_(); }

private:
    std::function<void()> function_;
};

using command_ptr_t = std::shared_ptr<command_t>;
using command_queue_t = queue_t<command_ptr_t>;

// A command queue with its own worker thread.
//
// - Commands run one at a time in the order their pushes took the queue's lock.
// - `clear` drops every command that has not started; no such command starts afterwards.
//   The command that is running is never interrupted.
// - Destruction (or `join`) closes the queue, lets the worker run what is still queued and
//   waits for it. Owners that want to cancel pending work call `clear` first.
// - A command should catch its own failures; one that escapes is reported on the debug
//   output and the worker goes on with the next command.
// - A list must not be destroyed from its own worker (the join would wait for itself):
//   `join` refuses it with an assertion; the destructor then leaves the worker to finish
//   the queued commands on its own and end, instead of deadlocking.
class command_list_t {
public:
    // Starts the worker thread; throws std::system_error when it cannot be created.
    command_list_t();
    ~command_list_t();
    command_list_t(const command_list_t&) = delete;
    command_list_t& operator=(const command_list_t&) = delete;

    // Takes ownership of a heap-allocated command and queues it. Any thread.
    void add_command(command_t* command);
    void add_command(command_ptr_t command);
    // Queues a command running `function`.
    void add_function(std::function<void()> function);

    // Drops every queued command that has not started.
    void clear();
    // Closes the queue: the worker ends once the queue is empty.
    void close();
    // close, then waits for the worker to end. Not from the worker itself (assertion).
    void join();

    // The queue itself (clear / close / push also work through it).
    command_queue_t& queue();
    // The command being run or, after it, the last one run (empty at first).
    command_ptr_t current() const;
    // The commands queued plus the one running (a command the worker has taken off the
    // queue counts until it has ended or been dropped). Any thread.
    std::size_t count_pending() const;
    // True on this list's worker thread.
    bool is_worker_thread() const;

    struct state_t;

private:
    std::shared_ptr<state_t> state_;
    std::thread thread_;
};

// The process-wide command list, created on first use and ended at process exit.
command_list_t& global_command_list();

} // namespace thrd
