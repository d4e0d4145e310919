#include "link/port_changes.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "link/serial_port.hpp"

namespace net {

serial_port_watch_t::serial_port_watch_t(std::filesystem::path root) : root_(std::move(root)) {}

namespace {

std::vector<std::wstring> present_ports(const std::filesystem::path& root)
{
    std::vector<serial_port_entry_t> ports;
    serial_port_t::list_ports(ports, root);
    std::vector<std::wstring> names;
    for (const serial_port_entry_t& port : ports)
        if (port.port_name.rfind(L"/dev/serial/", 0) != 0)
            names.push_back(port.port_name);
    return names;
}

serial_port_watch_t& process_watch()
{
    static serial_port_watch_t watch(serial_port_t::device_root());
    return watch;
}

} // namespace

void serial_port_watch_t::prime() { known_ = present_ports(root_); }

std::wstring serial_port_watch_t::describe_changes()
{
    std::vector<std::wstring> present = present_ports(root_);

    auto holds = [](const std::vector<std::wstring>& names, const std::wstring& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::wstring text;
    auto add_line = [&text](const std::wstring& line) {
        if (!text.empty())
            text += L'\n';
        text += line;
    };
    for (const std::wstring& name : present)
        if (!holds(known_, name))
            add_line(format_t(translate(L"Connected %1")) % name);
    for (const std::wstring& name : known_)
        if (!holds(present, name))
            add_line(format_t(translate(L"%1 disconnected")) % name);
    if (!text.empty())
        known_ = std::move(present);
    return text;
}

std::wstring describe_serial_port_changes() { return process_watch().describe_changes(); }

void prime_serial_port_changes() { process_watch().prime(); }

} // namespace net
