#pragma once
// A clock for serial exchanges in tests: sleeps add up instead of passing, and every look at
// the clock moves it on by `step` (about a port read's time; more where a test waits out a
// silent device).
#include <chrono>

#include "firmware/isp_targets.hpp"

namespace fwtest {

class virtual_clock_t : public net::isp::clock_t {
public:
    explicit virtual_clock_t(std::chrono::milliseconds step = std::chrono::milliseconds(25)) : step_(step) {}
    std::chrono::milliseconds now() override { return now_ += step_; }
    void sleep(std::chrono::milliseconds d) override
    {
        slept += d;
        now_ += d;
    }
    std::chrono::milliseconds slept{0};

private:
    std::chrono::milliseconds step_;
    std::chrono::milliseconds now_{0};
};

} // namespace fwtest
