// UTF-8 cut to a byte limit.
#include <gtest/gtest.h>

#include <string>

#include "base/text.hpp"

namespace {

TEST(Utf8Truncated, CutsAtWholeCharacters)
{
    struct case_t {
        const char* what;
        std::wstring text;
        std::size_t limit;
        std::string expected;
    };
    const case_t cases[] = {
        {"fits", L"abc", 3, "abc"},
        {"cut", L"abcdef", 4, "abcd"},
        {"zero limit", L"abc", 0, ""},
        {"empty", L"", 5, ""},
        {"two-byte character not split", L"a\u00e9", 2, "a"},
        {"two-byte character fits", L"a\u00e9", 3, "a\xc3\xa9"},
        {"three-byte character not split", L"\u20ac\u20ac", 5, "\xe2\x82\xac"},
        {"character outside the basic plane not split", L"x\U0001F600", 4, "x"},
        {"character outside the basic plane fits", L"x\U0001F600", 5, "x\xf0\x9f\x98\x80"},
        {"surrogate pair held in two units is one character",
         std::wstring{L'x', wchar_t(0xD83D), wchar_t(0xDE00)}, 4, "x"},
        {"surrogate pair held in two units, fitting", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, 4,
         "\xf0\x9f\x98\x80"},
        {"lone surrogate becomes the replacement character", std::wstring{wchar_t(0xD800), L'a'}, 4,
         "\xef\xbf\xbd" "a"},
        {"a later short character is not taken after a cut", L"a\u00e9b", 2, "a"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(to_utf8_truncated(c.text, c.limit), c.expected) << c.what;
}

} // namespace
