#include "gui/gui_invoker.hpp"

#include "base/assert.hpp"
#include "gui/widget_factory.hpp"

#include <utility>

namespace gui {

void gui_invoker_t::attach(notify_t notify)
{
    LZ_ASSERT(notify != nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notify_ = std::move(notify);
    }
    if (!queue_.empty())
        this->notify();
}

void gui_invoker_t::attach(widget_factory_t& factory)
{
    const int id = factory.add_handler([this] { drain(); });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notifier_id_ = id;
    }
    widget_factory_t* window = &factory;
    attach([window, id] { window->notify(id); });
}

int gui_invoker_t::notifier_id() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return notifier_id_;
}

bool gui_invoker_t::is_attached() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(notify_);
}

void gui_invoker_t::post(call_t call)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (deferred_) {
            pending_.push_back(std::move(call));
            return;
        }
        queue_.push(std::move(call));
    }
    notify();
}

void gui_invoker_t::drain()
{
    call_t call;
    while (queue_.try_pop(call)) {
        call_t running = std::move(call);
        call = nullptr;
        running();
    }
}

void gui_invoker_t::set_deferred(bool deferred)
{
    std::vector<call_t> flushed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deferred_ = deferred;
        if (deferred)
            return;
        for (auto& call : pending_)
            queue_.push(std::move(call));
        flushed.swap(pending_);  // moved-from shells, destroyed outside the lock
    }
    notify();
}

bool gui_invoker_t::is_deferred() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deferred_;
}

void gui_invoker_t::notify()
{
    // Called outside mutex_: the window's notification may take locks of its own.
    notify_t notify;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notify = notify_;
    }
    if (notify)
        notify();
}

} // namespace gui
