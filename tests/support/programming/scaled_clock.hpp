#pragma once
// A programming clock that runs `factor` times faster than the machine's steady clock, for
// tests that run the program's exchanges against a device at the far end of a real link (the
// emulator on a pty). The program's time-outs and pauses keep their values, measured on this
// clock, so a silent device gives "No reply" after the program's own time-out in 1/factor of the
// real time; a device that answers still answers at its own pace, well inside even the
// shortened waits.
#include "programming/reply_queue.hpp"

#include <chrono>
#include <cstdint>
#include <thread>

namespace test {

class scaled_clock_t : public net::details::programming_clock_t {
public:
    explicit scaled_clock_t(std::uint32_t factor) : factor_(factor ? factor : 1) {}

    std::uint64_t now_ms() override { return real_us() * factor_ / 1000; }
    void sleep_ms(std::uint32_t ms) override { std::this_thread::sleep_for(real_wait(ms)); }
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        while (!ready()) {
            const std::uint64_t now = now_ms();
            if (now >= deadline_ms)
                return false;
            condition.wait_for(lock, real_wait(deadline_ms - now) + std::chrono::microseconds(100));
        }
        return true;
    }

    std::uint32_t factor() const noexcept { return factor_; }

private:
    std::uint64_t real_us() const
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now() - start_).count());
    }
    std::chrono::microseconds real_wait(std::uint64_t clock_ms) const
    {
        return std::chrono::microseconds(clock_ms * 1000 / factor_);
    }

    std::uint32_t factor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace test
