// printf-style formatting of wide texts.
//
// The C library's wide printf converts "%ls" arguments through the current C locale and
// stops at the first character the locale cannot represent, so texts are placed here by
// hand; numbers go through the narrow printf, whose output is plain ASCII.
#include "base/text.hpp"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace {

void pad_and_append(std::wstring& out, const std::wstring& text, int width, bool left)
{
    const int fill = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
    if (!left)
        out.append(static_cast<std::size_t>(fill), L' ');
    out += text;
    if (left)
        out.append(static_cast<std::size_t>(fill), L' ');
}

template <class T>
void append_printf(std::wstring& out, const std::string& spec, T value)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n > 0)
        out += from_utf8(std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1));
}

int read_number(const wchar_t*& p, va_list& args)
{
    if (*p == L'*') {
        ++p;
        return va_arg(args, int);
    }
    int n = 0;
    while (*p >= L'0' && *p <= L'9')
        n = n * 10 + (*p++ - L'0');
    return n;
}

} // namespace

std::wstring format_text(const wchar_t* format, ...)
{
    if (!format)
        return std::wstring();
    va_list args;
    va_start(args, format);
    std::wstring out;
    for (const wchar_t* p = format; *p;) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == L'%') {
            out += *p++;
            continue;
        }
        // flags, width, precision
        std::string spec = "%";
        bool left = false;
        while (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0') {
            left = left || *p == L'-';
            spec += static_cast<char>(*p++);
        }
        int width = read_number(p, args);
        if (width < 0) {
            left = true;
            width = -width;
        }
        if (width > 0)
            spec += std::to_string(width);
        int precision = -1;
        if (*p == L'.') {
            ++p;
            precision = read_number(p, args);
            if (precision >= 0) {
                spec += '.';
                spec += std::to_string(precision);
            }
        }
        // length
        std::string length;
        while (*p == L'h' || *p == L'l' || *p == L'L' || *p == L'z' || *p == L'j' || *p == L't' || *p == L'q')
            length += static_cast<char>(*p++);
        const wchar_t conversion = *p;
        if (!conversion)
            break;
        ++p;
        switch (conversion) {
        case L's':
        case L'S': {
            std::wstring text;
            if (length == "h") {
                const char* narrow = va_arg(args, const char*);
                text = narrow ? from_utf8(narrow) : L"(null)";
            } else {
                const wchar_t* wide = va_arg(args, const wchar_t*);
                text = wide ? wide : L"(null)";
            }
            if (precision >= 0 && static_cast<std::size_t>(precision) < text.size())
                text.resize(static_cast<std::size_t>(precision));
            pad_and_append(out, text, width, left);
            break;
        }
        case L'c':
        case L'C':
            pad_and_append(out, std::wstring(1, static_cast<wchar_t>(va_arg(args, wint_t))), width, left);
            break;
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'o': {
            spec += length + static_cast<char>(conversion);
            if (length == "ll" || length == "q" || length == "j")
                append_printf(out, spec, va_arg(args, long long));
            else if (length == "l" || length == "z" || length == "t")
                append_printf(out, spec, va_arg(args, long));
            else
                append_printf(out, spec, va_arg(args, int));
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (length == "L") {
                spec += 'L';
                spec += static_cast<char>(conversion);
                append_printf(out, spec, va_arg(args, long double));
            } else {
                spec += static_cast<char>(conversion);
                append_printf(out, spec, va_arg(args, double));
            }
            break;
        case L'p':
            append_printf(out, "%p", va_arg(args, void*));
            break;
        default: // unknown conversion: written as it stands
            out += L'%';
            out += conversion;
            break;
        }
    }
    va_end(args);
    return out;
}
