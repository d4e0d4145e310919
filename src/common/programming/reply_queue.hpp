#pragma once
// The time-out of a device exchange, the clock the programming thread waits on, and the
// queue of replies between a device stack's reader thread and the programming thread.
// Time-outs and pauses are in milliseconds.
#include "link/packet.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace net {

// The device did not answer in time.
class timeout_exception_t : public std::runtime_error {
public:
    timeout_exception_t() : std::runtime_error("No reply") {}
};

namespace details {

// The time source of a programming run. The program uses the steady clock; tests give a
// virtual clock whose waits return at once and only move its time on.
class programming_clock_t {
public:
    virtual ~programming_clock_t() = default;
    // Milliseconds since an arbitrary start.
    virtual std::uint64_t now_ms() = 0;
    virtual void sleep_ms(std::uint32_t ms) = 0;
    // Waits on `condition` (with `lock` held on entry and return) until `ready` holds or
    // the clock reaches `deadline_ms`; answers `ready()`.
    virtual bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                            std::uint64_t deadline_ms, const std::function<bool()>& ready) = 0;
};

// The steady clock of the machine.
programming_clock_t& steady_programming_clock();

// Replies in arrival order. push may be called on any thread; pop waits on the clock.
class reply_queue_t {
public:
    explicit reply_queue_t(programming_clock_t& clock = steady_programming_clock()) : clock_(&clock) {}

    void push(const packet_t& packet);
    // Takes the oldest reply into `reply`, waiting at most `timeout_ms` for one; false when
    // none came in time or the queue was cancelled.
    bool pop(packet_t& reply, std::uint32_t timeout_ms);
    // Waits at most `timeout_ms` for a reply; when it has the same bytes as `repeated`, takes
    // it and answers true. A different reply stays in the queue.
    bool drop_repeat(const packet_t& repeated, std::uint32_t timeout_ms);
    // Wakes a waiting pop, which fails, and fails every later one until reset.
    void cancel();
    // Drops the replies and the cancellation.
    void reset();
    std::size_t size() const;
    programming_clock_t& clock() const noexcept { return *clock_; }

private:
    programming_clock_t* clock_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<packet_t> replies_;
    bool cancelled_ = false;
};

} // namespace details
} // namespace net
