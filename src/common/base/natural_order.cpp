// Natural, case-insensitive text order.
//
// A text is read as a sequence of keys, one per character, except that a run of decimal
// digits is one key. Keys fall into three classes, compared class first:
//   0  a character below "0" (space, punctuation before the digits, control characters),
//   1  a digit run: the longer run is greater (leading zeros count), then by value,
//   2  any other character.
// Inside classes 0 and 2 a character compares by its collation rank, which puts a letter
// with its other case and its accented forms (A, a, À and Ā share a rank) and gives a few
// signs the rank of their look-alikes (backslash like slash, tilde like hyphen). The texts
// compare key by key; a text that is a prefix of the other sorts first. Every key has one
// place in a total preorder, so the order is a strict weak order that sorts can rely on.
#include "base/text.hpp"

#include <cstdint>

namespace {

// Ranks of 0xC0 to 0xFF (capital and small letter alike).
constexpr std::uint8_t latin1_ranks[64] = {
    8,   8,   8,   8,   8,   8,   8,   24,  40,  40,  40,  40,  72,  72,  72,  72,  // C0-CF
    40,  112, 120, 120, 120, 120, 120, 80,  120, 168, 168, 168, 168, 200, 160, 152, // D0-DF
    8,   8,   8,   8,   8,   8,   8,   24,  40,  40,  40,  40,  72,  72,  72,  72,  // E0-EF
    40,  112, 120, 120, 120, 120, 120, 120, 120, 168, 168, 168, 168, 200, 160, 200, // F0-FF
};

struct latin_a_range_t {
    std::uint16_t first;
    std::uint16_t last;
    std::uint8_t rank;
};

// Ranks of 0x100 to 0x17F.
constexpr latin_a_range_t latin_a_ranges[] = {
    {0x100, 0x105, 8},   {0x106, 0x10D, 24},  {0x10E, 0x111, 32},  {0x112, 0x11B, 40},  {0x11C, 0x123, 56},
    {0x124, 0x127, 64},  {0x128, 0x130, 72},  {0x131, 0x131, 32},  {0x132, 0x133, 73},  {0x134, 0x135, 80},
    {0x136, 0x138, 88},  {0x139, 0x142, 96},  {0x143, 0x149, 112}, {0x14A, 0x14B, 40},  {0x14C, 0x153, 120},
    {0x154, 0x159, 144}, {0x15A, 0x161, 152}, {0x162, 0x167, 160}, {0x168, 0x173, 168}, {0x174, 0x175, 184},
    {0x176, 0x178, 200}, {0x179, 0x17E, 208}, {0x17F, 0x17F, 96},
};

std::uint32_t collation_rank(wchar_t ch)
{
    const auto c = static_cast<std::uint32_t>(ch);
    if (c >= 0x20 && c <= 0x7F) {
        if (c >= 'a' && c <= 'z')
            return (c - 'a' + 1) * 8;
        if (c >= 'A' && c <= 'Z')
            return (c - 'A' + 1) * 8;
        switch (c) {
        case 0x5C: return 15; // backslash like the slash
        case 0x60: return 7;  // grave accent like the apostrophe
        case 0x7E: return 13; // tilde like the hyphen
        case 0x7F: return 0;  // like the space
        default: return c - 32;
        }
    }
    if (c >= 0xC0 && c <= 0xFF)
        return latin1_ranks[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F)
        for (const latin_a_range_t& range : latin_a_ranges)
            if (c >= range.first && c <= range.last)
                return range.rank;
    return c;
}

int key_class(wchar_t c)
{
    if (c < L'0')
        return 0;
    return is_decimal_digit(c) ? 1 : 2;
}

int sign_of(std::uint32_t a, std::uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Compares the digit runs starting at a[i] and b[j] (longer first, then digit by digit) and
// advances both past their runs.
int compare_digit_runs(const std::wstring& a, std::size_t& i, const std::wstring& b, std::size_t& j)
{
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
            result = sign_of(static_cast<std::uint32_t>(a[i + k]), static_cast<std::uint32_t>(b[j + k]));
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
        const int class_a = key_class(a[i]);
        const int class_b = key_class(b[j]);
        if (class_a != class_b)
            return class_a < class_b ? -1 : 1;
        if (class_a == 1) {
            if (const int result = compare_digit_runs(a, i, b, j))
                return result;
            continue;
        }
        if (const int result = sign_of(collation_rank(a[i]), collation_rank(b[j])))
            return result;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
