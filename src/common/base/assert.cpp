#include "base/assert.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"

namespace stdext {

void assertion_failed(const char* expression) { throw assertion_failure_t(expression); }

bool is_internal_fault(const std::exception& error) noexcept
{
    return dynamic_cast<const std::logic_error*>(&error) != nullptr;
}

std::wstring internal_fault_message(const std::wstring& action, const std::exception& error)
{
    {
        debug_line_t line;
        line.put_string((L"Internal fault in " + action + L": " + from_utf8(error.what())).c_str());
    }
    return format_t(translate(L"%1 could not be completed because of a fault in this program; the plant was "
                              L"left as it was before. Save the plant, restart the program and try again; "
                              L"if it happens again, send the debug log to the program's support.")) %
           action;
}

} // namespace stdext
