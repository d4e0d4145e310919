// Message boxes shown through an installable hook, and the debug line buffer.
#include "base/msg_box.hpp"

#include <cstdio>
#include <exception>
#include <mutex>

#include "base/text.hpp"

namespace gui {

namespace {

struct hook_store_t {
    std::mutex mutex;
    message_box_hook_t hook;
};

hook_store_t& hook_store()
{
    static hook_store_t store;
    return store;
}

} // namespace

message_box_hook_t set_message_box_hook(message_box_hook_t hook)
{
    hook_store_t& store = hook_store();
    std::lock_guard<std::mutex> lock(store.mutex);
    std::swap(store.hook, hook);
    return hook;
}

int show_message_box(int style, const std::wstring& text, const std::wstring& caption)
{
    const std::wstring title = caption.empty() ? std::wstring(translate(L"Lumo/Zefra")) : caption;
    message_box_hook_t hook;
    {
        hook_store_t& store = hook_store();
        std::lock_guard<std::mutex> lock(store.mutex);
        hook = store.hook;
    }
    if (hook)
        return hook(style, text, title);
    const std::string line = to_utf8(title) + ": " + to_utf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return mb_result_cancel_e;
}

} // namespace gui

// ---- msg_box_t -----------------------------------------------------------------------------

msg_box_t::msg_box_t(int style, std::wstring caption) : style_(style), caption_(std::move(caption)) {}

int msg_box_t::show()
{
    shown_ = true;
    return gui::show_message_box(style_, text_, caption_);
}

msg_box_t::~msg_box_t()
{
    if (shown_)
        return;
    // A destructor must not throw (it also runs during stack unwinding).
    try {
        show();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "message box could not be shown: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "message box could not be shown: unknown error\n");
    }
}

// ---- debug_line_t ----------------------------------------------------------------------------

debug_line_t::~debug_line_t()
{
    if (!done_)
        end_line();
}

void debug_line_t::put(wchar_t c)
{
    if (count_ < capacity)
        buffer_[count_++] = c;
    buffer_[count_] = 0;
}

void debug_line_t::put_ascii(const char* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        put(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
}

void debug_line_t::put_string(const wchar_t* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        put(*text);
}

void debug_line_t::put_uint(std::uint32_t value, unsigned base, int min_digits)
{
    if (base < 2 || base > 36)
        base = 10;
    if (value >= base || min_digits > 1)
        put_uint(value / base, base, min_digits - 1);
    const unsigned digit = value % base;
    put(static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'A' + digit - 10));
}

void debug_line_t::put_int(std::int32_t value, unsigned base, int min_digits)
{
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        put(L'-');
        magnitude = 0u - magnitude;
    }
    put_uint(magnitude, base, min_digits);
}

void debug_line_t::end_line()
{
    done_ = true;
    put(L'\n');
    debug_trace(buffer_, static_cast<std::size_t>(count_));
}

void debug_line_t::write()
{
    done_ = true;
    debug_trace(buffer_, static_cast<std::size_t>(count_));
}
