#include "link/layer_thread.hpp"

namespace net::details {

layer_thread_t::~layer_thread_t()
{
    // Only reached from the last share of the state: the thread has ended or is ending.
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        if (on_thread())
            thread_.detach();
        else
            thread_.join();
    }
}

void layer_thread_t::start(std::function<void()> body)
{
    std::lock_guard lock(mutex_);
    thread_ = std::thread([this, body = std::move(body)] {
        struct finish_t {
            std::promise<void>& finished;
            ~finish_t() { finished.set_value(); }
        } finish{finished_};
        {
            // Waits until start() has stored the thread and its id.
            std::lock_guard started(mutex_);
        }
        body();
    });
    id_ = thread_.get_id();
}

void layer_thread_t::join()
{
    if (on_thread())
        return;
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
    }
    finished_future_.wait();
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        thread_.join();
}

void layer_thread_t::join_or_detach()
{
    if (on_thread()) {
        std::lock_guard lock(mutex_);
        if (thread_.joinable())
            thread_.detach();
        return;
    }
    join();
}

} // namespace net::details
