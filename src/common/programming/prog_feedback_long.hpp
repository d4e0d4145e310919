#pragma once
// The progress of one longer programming step (an IP device's pools): the step's caption and
// how far its values have gone, shown in the run's status line, with the time the step began.
#include <chrono>
#include <cstddef>
#include <string>

#include "devtypes/prog_value.hpp"

namespace net {

class programming_helper_t;

class prog_feedback_long_t : public prog_feedback_t {
public:
    // `total_steps`: the number of values the step sends (0 counts as 1).
    prog_feedback_long_t(programming_helper_t& helper, std::wstring caption, std::size_t total_steps);

    // Shows "<caption>: <percent>%" in the helper's status line; the percentage never goes
    // down and stays within 0 to 100 whatever the sender reports.
    void progress(std::size_t values_left) override;

    const std::wstring& caption() const noexcept { return caption_; }
    std::size_t total_steps() const noexcept { return total_; }
    unsigned percent() const noexcept { return percent_; }
    std::chrono::steady_clock::time_point start_time() const noexcept { return start_; }

private:
    programming_helper_t& helper_;
    std::wstring caption_;
    std::size_t total_;
    unsigned percent_ = 0;
    std::chrono::steady_clock::time_point start_;
};

} // namespace net
