#include "link/error_detail.hpp"

#include "base/text.hpp"

#include <mutex>

namespace net {
namespace {

struct pending_t {
    std::mutex mutex;
    std::string detail;
};

// Never destroyed: a link's reader thread that a closing stack left to end by itself may still
// set a detail while the program exits.
pending_t& pending()
{
    static pending_t& instance = *new pending_t;
    return instance;
}

} // namespace

void set_error_detail(const std::string& detail)
{
    auto& p = pending();
    std::lock_guard lock(p.mutex);
    p.detail = detail;
}

std::wstring append_error_detail(const std::wstring& text)
{
    std::string detail;
    {
        auto& p = pending();
        std::lock_guard lock(p.mutex);
        detail.swap(p.detail);
    }
    if (detail.empty())
        return text;
    return text + L" (" + from_utf8(detail) + L")";
}

void clear_error_detail()
{
    set_error_detail(std::string());
}

} // namespace net
