#pragma once
// Worker-thread dialogs: a dialog that does its work on a background thread of its own
// while the GUI thread keeps running the window.
//
// The GUI thread hands work to the worker with post_to_worker (run in order on the
// dialog's command list); the worker hands results back with post_to_gui (queued, then
// run in posting order on the GUI thread when the window's notification arrives). Widgets
// are touched only by calls that run on the GUI thread.
//
// Closing the window (unless refuse_close says no) raises the closing flag and drops the
// queued work: no queued command starts afterwards, posts are dropped and a drain in
// progress stops. The destructor does the same, then waits for a running command to end
// before it releases the GUI-call queue and the window, so that command can keep posting
// safely until it returns.
#include <atomic>
#include <functional>
#include <memory>

#include "gui/command_list.hpp"
#include "gui/dialog.hpp"

namespace gui {

// Tag of the modeless constructor.
struct modeless_t {};
inline constexpr modeless_t modeless{};

class dialog_thread_base_t : public dialog_base_t {
public:
    using gui_call_t = std::function<void()>;

    // A modal dialog window with its close box.
    explicit dialog_thread_base_t(widget_factory_t* parent);
    // A modal dialog window of the given kind (1 keeps the close box).
    dialog_thread_base_t(widget_factory_t* parent, int kind);
    // A modeless dialog window: show_modal returns 1 at once.
    dialog_thread_base_t(widget_factory_t* parent, modeless_t);
    ~dialog_thread_base_t() override;

    // Registers the close handler and the drain of the GUI-call queue with the window,
    // then calls build_content.
    void build(widget_factory_t& factory) override;
    // Asked when the user closes the window: true keeps it open (and its work going).
    virtual bool refuse_close() { return false; }
    // Derived dialogs stream their content here.
    virtual void build_content(container_t& container) {}

    // Queues a command for the worker (GUI thread or the worker itself); dropped once the
    // dialog is closing.
    void post_to_worker(std::function<void()> command);
    // Queues a call for the GUI thread and wakes it (any thread); dropped once the dialog
    // is closing.
    void post_to_gui(gui_call_t call);

    bool is_closing() const { return closing_.load() != 0; }
    int notifier_id() const { return notifier_id_.load(); }
    thrd::command_list_t& worker() { return *worker_; }

protected:
    // Raises the closing flag and drops the queued commands; the running one finishes.
    void stop_worker();
    // stop_worker, then waits until a running command has returned. A derived dialog whose
    // commands use its own members calls this first in its destructor (the base destructor
    // runs only after those members are gone). Not from the worker itself; again: nothing.
    void end_worker();

private:
    bool on_close_request();
    void drain();

    std::unique_ptr<thrd::command_list_t> worker_;
    thrd::queue_t<gui_call_t> gui_calls_;
    std::atomic<int> closing_{0};
    std::atomic<int> notifier_id_{0};
};

// A worker dialog with an untyped parameter (for example the document it works on) that
// `start` receives after the content is built.
class dialog_thread_t : public dialog_thread_base_t {
public:
    explicit dialog_thread_t(widget_factory_t* parent, void* parameter = nullptr)
        : dialog_thread_base_t(parent), parameter_(parameter)
    {
    }
    dialog_thread_t(widget_factory_t* parent, int kind, void* parameter)
        : dialog_thread_base_t(parent, kind), parameter_(parameter)
    {
    }
    dialog_thread_t(widget_factory_t* parent, modeless_t tag, void* parameter)
        : dialog_thread_base_t(parent, tag), parameter_(parameter)
    {
    }

    void build(widget_factory_t& factory) override;
    // Derived dialogs post their first worker command here.
    virtual void start(container_t& container, void* parameter) {}

protected:
    void* parameter_;
};

} // namespace gui
