#pragma once
// Texts that name a pseudo-terminal (/dev/pts/7) compare equal whatever number the test's
// link was given: the number becomes "N".
#include <regex>
#include <string>

namespace test_support {

inline std::wstring with_pty_masked(const std::wstring& text)
{
    static const std::wregex pty(L"/dev/pts/[0-9]+");
    return std::regex_replace(text, pty, L"/dev/pts/N");
}

} // namespace test_support
