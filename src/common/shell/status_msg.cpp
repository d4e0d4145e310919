#include "shell/status_msg.hpp"

#include "base/text.hpp"
#include "shell/main_window.hpp"

status_msg_t::~status_msg_t()
{
    try {
        gui::post_status_message(text_, level_);
        const std::wstring line = text_ + L"\n";
        debug_trace(line.c_str(), line.size());
    } catch (...) {
        // A status text is never worth ending the program for.
    }
}
