#pragma once
// A programming clock for runs against the device emulator: pauses take no time; a wait of
// at most a second (the drain of stale replies) gives up after a few real milliseconds;
// longer waits are for replies and wait for them for real, up to `reply_wait`.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "programming/reply_queue.hpp"

namespace test {

class skipping_clock_t : public net::details::programming_clock_t {
public:
    explicit skipping_clock_t(std::chrono::milliseconds reply_wait) : reply_wait_(reply_wait) {}

    std::uint64_t now_ms() override { return now_.load(); }
    void sleep_ms(std::uint32_t ms) override { now_ += ms; }
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        const std::uint64_t now = now_.load();
        const std::uint64_t length = deadline_ms > now ? deadline_ms - now : 0;
        const auto real = length <= 1000 ? std::chrono::milliseconds(20) : reply_wait_;
        const bool answered = ready() || (length > 0 && condition.wait_for(lock, real, ready));
        if (!answered && deadline_ms > now_.load())
            now_.store(deadline_ms);
        return answered;
    }

private:
    std::chrono::milliseconds reply_wait_;
    std::atomic<std::uint64_t> now_{0};
};

} // namespace test
