#pragma once
// A queue of calls that any thread posts and the GUI thread runs from the event loop of
// one window.
//
// The owner attaches the invoker to its window once its widgets are built: it registers
// `drain` as a handler of the window and passes a callback that makes the window's event
// loop run that handler later (the window's `notify` for the handler's id, the only
// window operation another thread may call):
//
//   auto id = factory.add_handler([this] { invoker_.drain(); });
//   invoker_.attach([&factory, id] { factory.notify(id); });
//
// While deferred, posted calls are kept back; ending the deferral appends them, in the
// order posted, behind the calls already queued and wakes the GUI thread once.
#include "gui/command_list.hpp"

#include <functional>
#include <mutex>
#include <vector>

namespace gui {

class widget_factory_t;

class gui_invoker_t {
public:
    using call_t = std::function<void()>;
    using notify_t = std::function<void()>;

    gui_invoker_t() = default;
    gui_invoker_t(const gui_invoker_t&) = delete;
    gui_invoker_t& operator=(const gui_invoker_t&) = delete;
    // Calls still queued or kept back are dropped without running.
    ~gui_invoker_t() = default;

    // Stores the callback that wakes the GUI thread. Calls posted before this wait in the
    // queue; when there are any, the GUI thread is woken at once.
    void attach(notify_t notify);
    // The usual form: registers `drain` with the window's callback handler, keeps the id it
    // returns and wakes the GUI thread through the window's `notify` of that id. The
    // registration stays: the owner destroys the invoker together with its window.
    void attach(widget_factory_t& factory);
    // The id `drain` is registered under by attach(factory); 0 otherwise.
    int notifier_id() const;
    bool is_attached() const;

    // Any thread. Queues the call and wakes the GUI thread, or keeps it back while deferred.
    void post(call_t call);

    // GUI thread only: runs the queued calls, oldest first, until the queue is empty.
    // A call posted by a running call runs in the same drain. A call that throws ends the
    // drain with its exception; the calls behind it stay queued until the next wake-up.
    void drain();

    // true: keep posted calls back. false: queue the kept calls behind the queued ones and
    // wake the GUI thread once (also when nothing was kept).
    void set_deferred(bool deferred);
    bool is_deferred() const;

    // Defers posted calls for the guard's lifetime.
    class defer_scope {
    public:
        explicit defer_scope(gui_invoker_t& invoker) : invoker_(invoker) { invoker_.set_deferred(true); }
        ~defer_scope() { invoker_.set_deferred(false); }
        defer_scope(const defer_scope&) = delete;
        defer_scope& operator=(const defer_scope&) = delete;

    private:
        gui_invoker_t& invoker_;
    };

private:
    void notify();

    // Guards the notify callback, the deferred flag and the kept calls, so that a post from
    // a worker cannot slip between the end of a deferral and the flush of the kept calls.
    mutable std::mutex mutex_;
    notify_t notify_;
    int notifier_id_ = 0;
    thrd::queue_t<call_t> queue_;
    bool deferred_ = false;
    std::vector<call_t> pending_;
};

// The main window's call queue goes by this name too.
using window_command_handler_t = gui_invoker_t;

} // namespace gui
