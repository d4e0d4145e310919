#pragma once
// Precondition checks that name the failed expression.
//
// A failed check throws assertion_failure_t carrying the expression text instead of
// ending the process: the caller's transaction is rolled back and the installer keeps
// the open plant.
#include <stdexcept>
#include <string>

namespace stdext {

class assertion_failure_t : public std::logic_error {
public:
    explicit assertion_failure_t(const std::string& expression) : std::logic_error(expression) {}
    // The failed expression as written in the source, e.g. "vmap_.find(id) == vmap_.end()".
    const char* expression() const noexcept { return what(); }
};

[[noreturn]] void assertion_failed(const char* expression);

// A fault of the program itself rather than of the plant, a file, a device or what the user
// typed: a failed check (assertion_failure_t) or any other std::logic_error. Its text is the
// program's own (an expression, a library's internal wording) and never a message to show.
bool is_internal_fault(const std::exception& error) noexcept;

// What a message box says when `action` (translated, "Paste") met an internal fault: what
// became of the plant and what to do, without the fault's own text, which goes to the debug
// log here with the action.
std::wstring internal_fault_message(const std::wstring& action, const std::exception& error);

} // namespace stdext

#define LZ_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::stdext::assertion_failed(#expr))
