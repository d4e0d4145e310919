#include "programming/prog_feedback_long.hpp"

#include <algorithm>
#include <utility>

#include "devtypes/programming_helper.hpp"

namespace net {

prog_feedback_long_t::prog_feedback_long_t(programming_helper_t& helper, std::wstring caption, std::size_t total_steps)
    : helper_(helper), caption_(std::move(caption)), total_(std::max<std::size_t>(total_steps, 1)),
      start_(std::chrono::steady_clock::now())
{
}

void prog_feedback_long_t::progress(std::size_t values_left)
{
    const std::size_t done = total_ - std::min(values_left, total_);
    percent_ = std::max(percent_, static_cast<unsigned>(done * 100 / total_));
    helper_.set_status(caption_ + L": " + std::to_wstring(percent_) + L"%");
}

} // namespace net
