#pragma once
// A clock for serial exchanges in tests: sleeps add up instead of passing, and every look at
// the clock moves it on by `step` (about a port read's time; more where a test waits out a
// silent device).
#include <chrono>

#include "programming/reply_queue.hpp"

namespace fwtest {

class virtual_clock_t : public net::details::programming_clock_t {
public:
    explicit virtual_clock_t(std::chrono::milliseconds step = std::chrono::milliseconds(25)) : step_(step) {}
    std::uint64_t now_ms() override { return now_ += static_cast<std::uint64_t>(step_.count()); }
    void sleep_ms(std::uint32_t ms) override
    {
        slept += std::chrono::milliseconds(ms);
        now_ += ms;
    }
    // Nothing else moves the clock: the wait ends at its deadline unless `ready` already holds.
    bool wait_until(std::unique_lock<std::mutex>&, std::condition_variable&, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        if (ready())
            return true;
        now_ = std::max(now_, deadline_ms);
        return ready();
    }
    std::chrono::milliseconds slept{0};

private:
    std::chrono::milliseconds step_;
    std::uint64_t now_ = 0;
};

} // namespace fwtest
