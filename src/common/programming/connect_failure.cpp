#include "programming/connect_failure.hpp"

#include "base/text.hpp"
#include "core/nodes.hpp"
#include "link/error_detail.hpp"
#include "link/protocol.hpp"
#include "link/protocol_tracer.hpp"

namespace net {

std::wstring device_label(const plant::vertex_data_t* node)
{
    if (node == nullptr)
        return std::wstring();
    std::wstring device = node->get_name();
    if (!node->get_identifier().empty())
        device += L" " + node->get_identifier();
    return device;
}

std::wstring cannot_connect_text(const std::wstring& device, const std::wstring& cause)
{
    std::wstring text = translate(L"Cannot connect to plant");
    if (!device.empty())
        text += L" - " + device;
    if (!cause.empty())
        text += L": " + cause;
    return append_error_detail(text);
}

std::wstring no_link_cause()
{
    return translate(L"no link reaches the plant (no serial port or gateway for it)");
}

std::wstring open_failure_cause(const std::exception& error)
{
    return from_utf8(error.what());
}

std::wstring silent_link_cause(protocol_t* connection, int timeout_ms)
{
    // A stack without a tracer has no name of its own ("device link"): it is "the link".
    std::string name = connection != nullptr ? link_name_of(*connection) : std::string();
    const std::wstring link = name.empty() || name == "device link" ? std::wstring(L"the link") : from_utf8(name);
    return format_t(translate(L"no device on %1 identified itself within %2 ms")) % link % std::to_wstring(timeout_ms);
}

} // namespace net
