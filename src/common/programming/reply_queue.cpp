#include "programming/reply_queue.hpp"

#include <thread>

namespace net::details {

namespace {

class steady_clock_t : public programming_clock_t {
public:
    std::uint64_t now_ms() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void sleep_ms(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        const auto now = now_ms();
        const auto left = deadline_ms > now ? deadline_ms - now : 0;
        return condition.wait_for(lock, std::chrono::milliseconds(left), ready);
    }
};

} // namespace

programming_clock_t& steady_programming_clock()
{
    static steady_clock_t clock;
    return clock;
}

void reply_queue_t::push(const packet_t& packet)
{
    {
        std::lock_guard lock(mutex_);
        replies_.push_back(packet);
    }
    arrived_.notify_all();
}

bool reply_queue_t::pop(packet_t& reply, std::uint32_t timeout_ms)
{
    std::unique_lock lock(mutex_);
    const auto deadline = clock_->now_ms() + timeout_ms;
    const bool ready = clock_->wait_until(lock, arrived_, deadline, [this] { return cancelled_ || !replies_.empty(); });
    if (!ready || cancelled_)
        return false;
    reply.assign(replies_.front());
    replies_.pop_front();
    return true;
}

bool reply_queue_t::drop_repeat(const packet_t& repeated, std::uint32_t timeout_ms)
{
    std::unique_lock lock(mutex_);
    const auto deadline = clock_->now_ms() + timeout_ms;
    const bool ready = clock_->wait_until(lock, arrived_, deadline, [this] { return cancelled_ || !replies_.empty(); });
    if (!ready || cancelled_ || !(replies_.front() == repeated))
        return false;
    replies_.pop_front();
    return true;
}

void reply_queue_t::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    arrived_.notify_all();
}

void reply_queue_t::reset()
{
    std::lock_guard lock(mutex_);
    replies_.clear();
    cancelled_ = false;
}

std::size_t reply_queue_t::size() const
{
    std::lock_guard lock(mutex_);
    return replies_.size();
}

} // namespace net::details
