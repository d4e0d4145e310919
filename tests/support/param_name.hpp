#pragma once
// Names of parameterised test cases. GoogleTest prints a parameter without a printer as its
// raw bytes, which ctest then shows in the test's name and which change from build to build;
// a case named by what it checks stays the same and says what failed.
#include <string>
#include <string_view>

namespace test {

// The ASCII letters and digits of `text`, each run of other characters as one '_';
// "empty" for an empty text.
template <class Char>
std::string name_part(std::basic_string_view<Char> text)
{
    if (text.empty())
        return "empty";
    std::string name;
    bool gap = false;
    for (const Char c : text) {
        const bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (keep)
            name += static_cast<char>(c);
        else if (!gap)
            name += '_';
        gap = !keep;
    }
    return name;
}

inline std::string name_part(const char* text) { return name_part(std::string_view(text ? text : "")); }
inline std::string name_part(const wchar_t* text) { return name_part(std::wstring_view(text ? text : L"")); }
inline std::string name_part(const std::string& text) { return name_part(std::string_view(text)); }
inline std::string name_part(const std::wstring& text) { return name_part(std::wstring_view(text)); }

} // namespace test
