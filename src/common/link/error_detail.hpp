#pragma once
// The pending error detail of the device link: the last failure a reader thread or a
// transport met that no caller has shown yet. The detail has its own lock, so any thread
// may set it and the GUI thread may take it.
#include <string>

namespace net {

// Replaces the pending detail (UTF-8).
void set_error_detail(const std::string& detail);
// The text, a blank and the pending detail in parentheses; the text unchanged when none is
// pending. Clears the detail.
std::wstring append_error_detail(const std::wstring& text);
// Drops the pending detail.
void clear_error_detail();

} // namespace net
