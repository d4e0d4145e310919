#pragma once
// Callbacks and event dispatch, the toolkit-neutral half.
//
// Every frame and dialog numbers the functions registered with it (handlers, menu items):
// id = 5000 + index in its handler list, in registration order. The window dispatches
// command events whose id lies in 5000..6000; `notify` (any thread) has the GUI thread
// dispatch an id later. Removing a handler frees its id for a later registration, so a
// long session does not run out of ids in the dispatch window.
//
// A callback that throws is reported in a message box and the program keeps running. Toolkit
// ports run every widget event (click, toggle, selection, Enter, timer tick) through
// invoke_callback and every window command through handler_list_t::dispatch.
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "gui/aspects.hpp"

namespace gui {

inline constexpr int first_command_id = 5000;
inline constexpr int last_command_id = 6000;

// The text reported for an exception caught at dispatch: the exception's message (UTF-8
// narrow text) or "unknown error." for anything that is not a standard exception.
std::wstring describe_exception(std::exception_ptr error);
// The message a box shows for an exception that escaped a command: a fault of the program
// itself (stdext::is_internal_fault) says what to do, its own text going to the debug log
// only; anything else is "The operation failed: " and describe_exception's text.
std::wstring failed_command_text(std::exception_ptr error);
// Reports an exception that escaped a callback: through the installed reporter, else a
// message box with describe_exception's text. Never throws.
void report_callback_exception(std::exception_ptr error);
// Installs the reporter (the application installs one that also rolls back a document's
// open transaction for document errors); an empty one restores the message box. Returns
// the previous reporter.
using exception_reporter_t = std::function<void(std::exception_ptr)>;
exception_reporter_t set_callback_exception_reporter(exception_reporter_t reporter);
// Calls the function when it is not empty; an exception escaping it is reported (message
// box) instead of leaving the event dispatch. Returns false when it threw.
bool invoke_callback(const callback_t& function);

// A window's numbered functions. GUI thread only (no lock).
class handler_list_t {
public:
    // Stores the function and returns its id: 5000 + the lowest free index (a fresh list
    // hands out 5000, 5001, ... in registration order). An id above 6000 is never
    // dispatched.
    int add(callback_t function);
    // Frees the id; its function is destroyed (unless it is running, then afterwards).
    // Ids that are not registered are ignored.
    void remove(int id);
    // Runs the function of a command id in 5000..6000; any other id, or a free one, does
    // nothing. The function may register or remove handlers while it runs. An exception
    // escaping it is reported and swallowed. Returns true when a function ran.
    bool dispatch(int id);
    // True when the id names a registered function.
    bool contains(int id) const;
    // Registered functions.
    std::size_t size() const { return handlers_.size() - free_.size(); }
    void clear();

private:
    std::vector<callback_t> handlers_;
    std::vector<std::size_t> free_;  // free indexes, lowest last
};

} // namespace gui
