#include "gui/dispatch.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "base/assert.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "gui/hook.hpp"

namespace gui {

std::wstring describe_exception(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return from_utf8(e.what());
    } catch (...) {
    }
    return translate(L"unknown error.");
}

std::wstring failed_command_text(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (stdext::is_internal_fault(e))
            return stdext::internal_fault_message(translate(L"The command"), e);
    } catch (...) {
    }
    return format_t(translate(L"The operation failed: %1")) % describe_exception(error);
}

namespace {
hook_t<exception_reporter_t>& reporter_hook()
{
    static hook_t<exception_reporter_t> hook;
    return hook;
}
} // namespace

exception_reporter_t set_callback_exception_reporter(exception_reporter_t reporter)
{
    return reporter_hook().exchange(std::move(reporter));
}

void report_callback_exception(std::exception_ptr error)
{
    const exception_reporter_t reporter = reporter_hook().get();
    if (reporter) {
        try {
            reporter(error);
            return;
        } catch (...) {
            // Fall back to the plain message box.
        }
    }
    try {
        msg_box_t(mb_ok_e | mb_error_e) << failed_command_text(error);
    } catch (...) {
        // Nothing more can be done from inside the event dispatch.
    }
}

bool invoke_callback(const callback_t& function)
{
    if (!function)
        return true;
    try {
        function();
        return true;
    } catch (...) {
        report_callback_exception(std::current_exception());
        return false;
    }
}

int handler_list_t::add(callback_t function)
{
    std::size_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
        handlers_[index] = std::move(function);
    } else {
        index = handlers_.size();
        handlers_.push_back(std::move(function));
    }
    return first_command_id + static_cast<int>(index);
}

void handler_list_t::remove(int id)
{
    if (!contains(id))
        return;
    const auto index = static_cast<std::size_t>(id - first_command_id);
    callback_t dropped;
    dropped.swap(handlers_[index]);
    if (index + 1 == handlers_.size()) {
        // Trailing free entries shrink the list, so the next ids continue from there.
        handlers_.pop_back();
        while (!handlers_.empty() && !handlers_.back()) {
            const std::size_t last = handlers_.size() - 1;
            free_.erase(std::remove(free_.begin(), free_.end(), last), free_.end());
            handlers_.pop_back();
        }
    } else {
        free_.push_back(index);
        std::sort(free_.begin(), free_.end(), std::greater<std::size_t>());
    }
}

bool handler_list_t::contains(int id) const
{
    if (id < first_command_id)
        return false;
    const auto index = static_cast<std::size_t>(id - first_command_id);
    return index < handlers_.size() && static_cast<bool>(handlers_[index]);
}

bool handler_list_t::dispatch(int id)
{
    if (id < first_command_id || id > last_command_id)
        return false;
    const auto index = static_cast<std::size_t>(id - first_command_id);
    if (index >= handlers_.size() || !handlers_[index])
        return false;
    // A copy: the handler may register further handlers (moving the list) or remove
    // itself while it runs.
    const callback_t handler = handlers_[index];
    invoke_callback(handler);
    return true;
}

void handler_list_t::clear()
{
    std::vector<callback_t> dropped;
    dropped.swap(handlers_);
    free_.clear();
}

} // namespace gui
