#include "core/progress_hook.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace doc {

namespace {

std::mutex& hook_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const progress_hook_t>& installed_hook()
{
    static std::shared_ptr<const progress_hook_t> hook;
    return hook;
}

// Lets report_progress skip the lock on the common path (no hook installed).
std::atomic<bool> hook_installed{false};

// The progress function of the job the built-in runner runs on this thread.
thread_local const progress_function_t* current_progress = nullptr;

std::shared_ptr<const progress_hook_t> current_hook()
{
    if (!hook_installed.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard<std::mutex> lock(hook_mutex());
    return installed_hook();
}

} // namespace

progress_hook_t set_progress_hook(progress_hook_t hook)
{
    const bool installing = hook.run || hook.report || hook.run_cancellable;
    auto next = installing ? std::make_shared<const progress_hook_t>(std::move(hook)) : nullptr;
    std::lock_guard<std::mutex> lock(hook_mutex());
    auto previous = std::exchange(installed_hook(), std::move(next));
    hook_installed.store(installing, std::memory_order_release);
    return previous ? *previous : progress_hook_t{};
}

void run_with_progress(const std::wstring& title, const progress_job_t& job, const progress_function_t& progress)
{
    auto hook = current_hook();
    if (hook && hook->run) {
        hook->run(title, job, progress);
        return;
    }
    struct restore_t {
        const progress_function_t* previous;
        ~restore_t() { current_progress = previous; }
    } restore{current_progress};
    current_progress = progress ? &progress : nullptr;
    job();
}

void run_with_cancel(const std::wstring& title, const progress_job_t& job, const progress_function_t& progress)
{
    if (auto hook = current_hook(); hook && hook->run_cancellable) {
        hook->run_cancellable(title, job, progress);
        return;
    }
    run_with_progress(title, job, progress);
}

void report_progress(int step)
{
    auto hook = current_hook();
    if (hook && hook->report) {
        hook->report(step);
        return;
    }
    if (current_progress)
        (*current_progress)(step);
}

} // namespace doc
