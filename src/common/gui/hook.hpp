#pragma once
// A process-wide replaceable function (a window maker, an exception reporter, a handler
// the application installs at start-up and tests replace). Any thread may install or read
// it; readers get a copy, so an installation never pulls a function out from under a
// running call.
#include <mutex>
#include <utility>

namespace gui {

template <class F>
class hook_t {
public:
    // Installs `function` and returns the one installed before.
    F exchange(F function)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(function_, function);
        return function;
    }
    // A copy of the installed function (empty when none).
    F get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return function_;
    }

private:
    mutable std::mutex mutex_;
    F function_;
};

} // namespace gui
