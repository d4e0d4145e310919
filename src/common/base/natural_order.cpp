// Natural, case-insensitive text order.
#include <cwctype>

#include "base/text.hpp"

namespace {

// Compares the digit runs starting at a[i] and b[j] by value; advances both past their runs.
int compare_digit_runs(const std::wstring& a, std::size_t& i, const std::wstring& b, std::size_t& j)
{
    auto skip_zeros = [](const std::wstring& s, std::size_t& k) {
        while (k < s.size() && s[k] == L'0' && k + 1 < s.size() && is_decimal_digit(s[k + 1]))
            ++k;
    };
    skip_zeros(a, i);
    skip_zeros(b, j);
    std::size_t end_a = i, end_b = j;
    while (end_a < a.size() && is_decimal_digit(a[end_a]))
        ++end_a;
    while (end_b < b.size() && is_decimal_digit(b[end_b]))
        ++end_b;
    int result = 0;
    if (end_a - i != end_b - j) {
        result = end_a - i < end_b - j ? -1 : 1;
    } else {
        for (std::size_t k = 0; k < end_a - i && result == 0; ++k)
            if (a[i + k] != b[j + k])
                result = a[i + k] < b[j + k] ? -1 : 1;
    }
    i = end_a;
    j = end_b;
    return result;
}

} // namespace

int compare_natural_nocase(const std::wstring& a, const std::wstring& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digit_a = is_decimal_digit(a[i]);
        const bool digit_b = is_decimal_digit(b[j]);
        if (digit_a && digit_b) {
            if (int result = compare_digit_runs(a, i, b, j))
                return result;
            continue;
        }
        if (digit_a != digit_b)
            return digit_a ? -1 : 1;
        const auto upper_a = static_cast<std::wint_t>(std::towupper(static_cast<std::wint_t>(a[i])));
        const auto upper_b = static_cast<std::wint_t>(std::towupper(static_cast<std::wint_t>(b[j])));
        if (upper_a != upper_b)
            return upper_a < upper_b ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
