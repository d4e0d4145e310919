#include "base/assert.hpp"

namespace stdext {

void assertion_failed(const char* expression) { throw assertion_failure_t(expression); }

} // namespace stdext
