// UTF-8 and UTF-16 conversions of wide text (one wchar_t holds one code point).
#include "base/text.hpp"

namespace {

constexpr char32_t replacement_char = 0xFFFD;

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

char32_t combine_surrogates(char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Surrogate pairs held in a wide text become one code point each.
template <class Sink>
void for_each_code_point(const std::wstring& text, Sink sink)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(static_cast<char32_t>(text[i + 1]))) {
            sink(combine_surrogates(c, static_cast<char32_t>(text[i + 1])));
            ++i;
        } else {
            sink(c);
        }
    }
}

void append_utf16_unit(std::string& out, char16_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

void put_utf16(std::u16string& out, char32_t c)
{
    if (c > 0xFFFF && c <= 0x10FFFF) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else if (c > 0x10FFFF) {
        out += static_cast<char16_t>(replacement_char);
    } else {
        out += static_cast<char16_t>(c);
    }
}

// UTF-16 units back to wide text; a valid pair becomes one code point, a lone
// surrogate is kept as it is so that the units survive a round trip.
template <class Next>
std::wstring decode_utf16(std::size_t count, Next unit_at)
{
    std::wstring out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t u = unit_at(i);
        if (is_high_surrogate(u) && i + 1 < count && is_low_surrogate(unit_at(i + 1))) {
            out += static_cast<wchar_t>(combine_surrogates(u, unit_at(i + 1)));
            ++i;
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

} // namespace

void utf8_encode_unit(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = replacement_char; // not encodable as UTF-8
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string to_utf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for_each_code_point(text, [&](char32_t c) {
        if (c != 0)
            utf8_encode_unit(out, c);
    });
    return out;
}

std::string to_utf8_truncated(const std::wstring& text, std::size_t max_bytes)
{
    std::string out;
    std::string unit;
    bool full = false;
    for_each_code_point(text, [&](char32_t c) {
        if (full || c == 0)
            return;
        unit.clear();
        utf8_encode_unit(unit, c);
        if (out.size() + unit.size() > max_bytes)
            full = true;
        else
            out += unit;
    });
    return out;
}

int utf8_decode_unit(const unsigned char*& pos, const unsigned char* end)
{
    const unsigned char lead = *pos++;
    if (lead < 0x80)
        return lead;

    int length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return -1; // stray continuation byte, overlong lead C0/C1 or F5-FF
    }

    // The second byte decides whether this is a sequence at all (otherwise only the
    // lead is consumed); later bytes cut short consume the valid part.
    if (pos == end || *pos < low || *pos > high)
        return -1;
    value = (value << 6) | (*pos++ & 0x3F);
    for (int i = 2; i < length; ++i) {
        if (pos == end || !is_continuation(*pos))
            return -1;
        value = (value << 6) | (*pos++ & 0x3F);
    }
    return static_cast<int>(value);
}

std::wstring from_utf8(const std::string& text)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    std::wstring out;
    out.reserve(text.size());
    for (const unsigned char* p = begin; p != end && *p != 0;) {
        const int c = utf8_decode_unit(p, end);
        out += static_cast<wchar_t>(c < 0 ? replacement_char : static_cast<char32_t>(c));
    }
    return out;
}

std::wstring from_utf8(const char* text)
{
    return text ? from_utf8(std::string(text)) : std::wstring();
}

std::u16string to_utf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        put_utf16(out, static_cast<char32_t>(c));
    return out;
}

std::wstring from_utf16(const std::u16string& units)
{
    return decode_utf16(units.size(), [&](std::size_t i) { return static_cast<char32_t>(units[i]); });
}

std::string to_utf16le(const std::wstring& text)
{
    const std::u16string units = to_utf16(text);
    std::string out;
    out.reserve(units.size() * 2);
    for (char16_t u : units)
        append_utf16_unit(out, u);
    return out;
}

std::wstring from_utf16le(const std::string& bytes)
{
    return decode_utf16(bytes.size() / 2, [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    });
}
