#pragma once
// Control characters in the texts of a plant (names, codes, keys).
#include <type_traits>

// A character below 0x20 other than tab, line feed and carriage return: XML 1.0 has no
// form for it (not even a character reference), so no name or code of a plant holds one.
constexpr bool is_forbidden_control(wchar_t c)
{
    return c >= 0 && c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r';
}
template <class String>
bool has_forbidden_control(const String& text)
{
    for (const auto c : text)
        if (is_forbidden_control(static_cast<wchar_t>(static_cast<std::make_unsigned_t<decltype(c)>>(c))))
            return true;
    return false;
}

