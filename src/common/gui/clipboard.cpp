#include "gui/clipboard.hpp"

#include "gui/hook.hpp"

namespace gui {

namespace {

hook_t<std::shared_ptr<clipboard_port_t>>& port_hook()
{
    static hook_t<std::shared_ptr<clipboard_port_t>> hook;
    return hook;
}

} // namespace

std::shared_ptr<clipboard_port_t> set_clipboard_port(std::shared_ptr<clipboard_port_t> port)
{
    return port_hook().exchange(std::move(port));
}

bool clipboard_has_format(const std::string& format)
{
    auto port = port_hook().get();
    return port && port->has_format(format);
}

std::string clipboard_get_text(const std::string& format, std::size_t max_bytes, bool* too_large)
{
    if (too_large)
        *too_large = false;
    auto port = port_hook().get();
    return port ? port->get_text(format, max_bytes, too_large) : std::string();
}

bool clipboard_put_text(const std::string& format, const std::string& text)
{
    auto port = port_hook().get();
    return port && port->put_text(format, text);
}

} // namespace gui
