// The debug trace: lines written only while tracing is on, to stderr or appended to the
// debug file in UTF-8.
#include "base/text.hpp"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <mutex>

namespace {

std::atomic<bool> trace_enabled{false};

struct debug_file_t {
    std::mutex mutex;
    std::string path;
};

debug_file_t& debug_file()
{
    static debug_file_t* file = new debug_file_t; // usable from static destructors too
    return *file;
}

std::string debug_file_path()
{
    debug_file_t& file = debug_file();
    std::lock_guard<std::mutex> lock(file.mutex);
    return file.path;
}

} // namespace

void set_trace_enabled(bool on) { trace_enabled.store(on); }

bool is_trace_enabled() { return trace_enabled.load(); }

void set_debug_file(const std::string& path)
{
    debug_file_t& file = debug_file();
    std::lock_guard<std::mutex> lock(file.mutex);
    file.path = path;
}

void debug_trace(const wchar_t* text, std::size_t length)
{
    if (!is_trace_enabled() || !text)
        return;
    const std::string bytes = to_utf8(std::wstring(text, length));
    const std::string path = debug_file_path();
    if (path.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        return;
    }
    // Each line opens and closes the file, so several threads and processes can append.
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void debug_trace(const wchar_t* text)
{
    if (text)
        debug_trace(text, std::wcslen(text));
}
