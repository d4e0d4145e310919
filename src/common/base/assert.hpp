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

} // namespace stdext

#define LZ_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::stdext::assertion_failed(#expr))
