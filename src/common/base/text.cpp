// Placeholder substitution, number and hex formatting, case helpers, system texts.
#include "base/text.hpp"

#include <cwctype>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/assert.hpp"

// ---- "%1" text formatter ---------------------------------------------------------

std::wstring renumber_placeholders(const std::wstring& text)
{
    std::wstring result = text;
    std::size_t i = 0;
    while (i < result.size()) {
        if (result[i] == L'%' && i + 1 < result.size()) {
            if (result[i + 1] == L'%') {
                i += 2;
                continue;
            }
            // Every character after a lone '%' is lowered by one unit ("%2" -> "%1").
            result[i + 1] = static_cast<wchar_t>(result[i + 1] - 1);
            i += 2;
            continue;
        }
        ++i;
    }
    return result;
}

std::wstring replace_first_placeholder(const std::wstring& pattern, const std::wstring& argument)
{
    const std::size_t at = pattern.find(L"%1");
    if (at == std::wstring::npos)
        return renumber_placeholders(pattern);
    std::wstring result;
    result.reserve(pattern.size() + argument.size());
    result.append(pattern, 0, at);
    result += argument;
    result.append(pattern, at + 2, std::wstring::npos);
    return renumber_placeholders(result);
}

format_t::format_t(const wchar_t* pattern) : text_(pattern ? pattern : L"") {}

format_t::format_t(std::wstring pattern) : text_(std::move(pattern)) {}

format_t& format_t::operator%(const std::wstring& argument)
{
    text_ = replace_first_placeholder(text_, argument);
    return *this;
}

format_t& format_t::operator%(const wchar_t* argument)
{
    return *this % std::wstring(argument ? argument : L"");
}

format_t& format_t::operator%(long long number)
{
    return *this % std::to_wstring(number);
}

// ---- numbers -------------------------------------------------------------------------

namespace {

template <class T>
T parse_number(const std::wstring& text, unsigned base)
{
    T value = 0;
    for (wchar_t c : text) {
        T digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<T>(c - L'0');
        else if (base > 10 && c >= L'A' && c <= L'F')
            digit = static_cast<T>(c - L'A' + 10);
        else if (base > 10 && c >= L'a' && c <= L'f')
            digit = static_cast<T>(c - L'a' + 10);
        else
            break;
        value = static_cast<T>(value * base + digit); // wraps, as unsigned arithmetic does
    }
    return value;
}

void append_number(std::wstring& out, std::uint32_t value, unsigned base, int min_digits)
{
    if (min_digits > 1 || value >= base)
        append_number(out, value / base, base, min_digits - 1);
    out += digit_to_char(static_cast<int>(value % base));
}

} // namespace

std::uint32_t parse_unsigned(const std::wstring& text, unsigned base)
{
    return parse_number<std::uint32_t>(text, base);
}

std::uint64_t parse_unsigned64(const std::wstring& text, unsigned base)
{
    return parse_number<std::uint64_t>(text, base);
}

std::wstring format_number(std::uint32_t value, unsigned base, int min_digits)
{
    LZ_ASSERT(base >= 2 && base <= 16);
    std::wstring out;
    append_number(out, value, base, min_digits);
    return out;
}

std::wstring format_signed_number(std::int32_t value, unsigned base, int min_digits)
{
    if (value >= 0)
        return format_number(static_cast<std::uint32_t>(value), base, min_digits);
    const std::uint32_t magnitude = 0u - static_cast<std::uint32_t>(value);
    return L"-" + format_number(magnitude, base, 0);
}

wchar_t digit_to_char(int digit)
{
    if (digit < 0)
        return L'H';
    if (digit < 10)
        return static_cast<wchar_t>(L'0' + digit);
    if (digit < 16)
        return static_cast<wchar_t>(L'A' + digit - 10);
    return L'G';
}

int hex_digit_value(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

std::wstring hex_encode_text(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() * 2);
    for (wchar_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        out += digit_to_char(static_cast<int>(u >> 4));
        out += digit_to_char(static_cast<int>(u & 0xF));
    }
    return out;
}

std::wstring hex_decode_text(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<wchar_t>(hex_digit_value(text[i]) * 16 + hex_digit_value(text[i + 1]));
    return out;
}

// ---- case --------------------------------------------------------------------------------

std::wstring to_lower_ascii(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

namespace stdext {

std::wstring to_upper_ascii(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return out;
}

namespace {

template <class Text>
Text strip_zeros(const Text& text, zeros_only_e zeros)
{
    using char_t = typename Text::value_type;
    const std::size_t first = text.find_first_not_of(char_t('0'));
    if (first != Text::npos)
        return text.substr(first);
    return zeros == zeros_only_e::keep_e ? text : Text();
}

} // namespace

std::wstring strip_leading_zeros(const std::wstring& text, zeros_only_e zeros)
{
    return strip_zeros(text, zeros);
}

std::string strip_leading_zeros(const std::string& text, zeros_only_e zeros)
{
    return strip_zeros(text, zeros);
}

} // namespace stdext

// ---- system ----------------------------------------------------------------------------

namespace {

// strerror_r comes in two flavours; both are handled without knowing which one libc has.
[[maybe_unused]] const char* error_text_of(int result, const char* buffer)
{
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* error_text_of(const char* result, const char*) { return result; }

} // namespace

std::wstring system_error_text(int code)
{
    char buffer[512];
    buffer[0] = 0;
    const char* message = error_text_of(strerror_r(code, buffer, sizeof buffer), buffer);
    std::wstring text = message ? from_utf8(message) : std::wstring();
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

const wchar_t* program_version() { return L"7.1.0"; }

std::uint32_t pack_version()
{
    std::uint32_t component[4] = {0, 0, 0, 0};
    int index = 0;
    for (const wchar_t* p = program_version(); *p && index < 4; ++p) {
        if (*p >= L'0' && *p <= L'9')
            component[index] = component[index] * 10 + static_cast<std::uint32_t>(*p - L'0');
        else if (*p == L'.')
            ++index;
    }
    return (component[0] & 0xFF) << 24 | (component[1] & 0xFF) << 16 | (component[2] & 0xFF) << 8 |
           (component[3] & 0xFF);
}

void sleep_ms(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- growable bit set --------------------------------------------------------------------

void bit_set_t::ensure_words(std::size_t n)
{
    if (words_.size() < n)
        words_.resize(n, 0);
}

void bit_set_t::set(std::size_t bit)
{
    ensure_words(bit / 32 + 1);
    words_[bit / 32] |= std::uint32_t(1) << (bit % 32);
}

bool bit_set_t::test(std::size_t bit) const
{
    return bit / 32 < words_.size() && (words_[bit / 32] >> (bit % 32) & 1u) != 0;
}

int bit_set_t::count() const
{
    int n = 0;
    for (std::uint32_t w : words_)
        n += __builtin_popcount(w);
    return n;
}

std::wstring break_long_runs(const std::wstring& text, std::size_t every)
{
    if (every == 0)
        return text;
    std::wstring out;
    out.reserve(text.size() + text.size() / every);
    std::size_t run = 0;
    for (const wchar_t c : text) {
        if (std::iswspace(c)) {
            run = 0;
        } else if (run == every) {
            out += L'\u200B';
            run = 0;
        }
        if (!std::iswspace(c))
            ++run;
        out += c;
    }
    return out;
}
