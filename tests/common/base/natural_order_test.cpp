// The natural, case-insensitive text order of the lists the user reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/text.hpp"

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(natural_order, cases)
{
    struct case_t {
        std::wstring a;
        std::wstring b;
        int sign; // of compare(a, b)
    };
    const case_t cases[] = {
        {L"Plate 2", L"Plate 10", -1},
        {L"plate 2", L"PLATE 2", 0},
        {L"a2", L"a10", -1},
        {L"a010", L"a9", 1},                  // the longer run is greater, leading zeros count
        {L"x12", L"x012", -1},
        {L"007", L"8", 1},
        {L"0", L"00", -1},
        {L"1abc", L"abc", -1},                // a digit before a letter
        {L"-", L"1", -1},                     // below "0" before a digit
        {L"-", L"A", -1},                     // below "0" before a letter (the rank alone has A first)
        {L"(", L"A", -1},                     // the rank alone has them equal
        {L"(", L"1", -1},
        {L"1", L"A", -1},
        {L"~", L"-", 1},                      // tilde ranks with the hyphen, but is no punctuation below "0"
        {L"~", L"A", 1},
        {L"\\", L"/", 1},
        {L"@", L"D", 0},                      // one rank
        {L"[", L"Z", -1},
        {L"\u00c9t\u00e9", L"ete", 0},        // accented letters with their base letter
        {L"\u00e7a", L"ca", 0},
        {L"\u0141odz", L"lodz", 0},
        {L"\u00df", L"s", 0},
        {L"\u00d7", L"j", 0},
        {L"\u017e", L"Z", 0},
        {L"\u0410", L"\u0411", -1},           // beyond the table: by code
        {L"abc", L"abcd", -1},
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"12345678901", L"12345678902", -1}, // runs beyond 32 bits by value
        {L"99999999999999999999", L"100000000000000000000", -1},
        {L"User 2", L"user 10", -1},
        {L"alice", L"Bob", -1},
        {L"a", L"a1", -1},
        {L"a10b", L"a10c", -1},
        {L"x99", L"x100", -1},
        {L"a 1", L"a1", -1},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(sign(compare_natural_nocase(c.a, c.b)), c.sign) << c.a << " | " << c.b;
        EXPECT_EQ(sign(compare_natural_nocase(c.b, c.a)), -c.sign) << c.b << " | " << c.a;
    }
}

// A strict weak order is one that ranks every text into classes of equal texts, the classes
// in a line. Sorting the texts and cutting the sorted list where neighbours differ gives the
// only candidate ranking; every pair comparing by its ranks then shows the order irreflexive,
// transitive and with transitive incomparability, as checking every triple would.
void expect_strict_weak_order(std::vector<std::wstring> texts)
{
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::wstring& a, const std::wstring& b) { return compare_natural_nocase(a, b) < 0; });
    std::vector<int> rank(texts.size(), 0);
    for (std::size_t i = 1; i < texts.size(); ++i)
        rank[i] = rank[i - 1] + (compare_natural_nocase(texts[i - 1], texts[i]) != 0 ? 1 : 0);
    int failures = 0;
    for (std::size_t i = 0; i < texts.size() && failures < 10; ++i)
        for (std::size_t j = 0; j < texts.size() && failures < 10; ++j) {
            const int expected = sign(rank[i] - rank[j]);
            if (sign(compare_natural_nocase(texts[i], texts[j])) != expected) {
                ADD_FAILURE() << "\"" << texts[i] << "\" against \"" << texts[j] << "\": expected " << expected;
                ++failures;
            }
        }
}

// Every text of up to three characters over signs on both sides of the digits, digits,
// letters in both cases, an accented letter and characters that share a rank.
TEST(natural_order, is_a_strict_weak_order_over_short_texts)
{
    const std::wstring alphabet = L"Aa-(10\u00c9~@D";
    std::vector<std::wstring> texts{L""};
    for (std::size_t from = 0, length = 0; length < 3; ++length) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (wchar_t c : alphabet)
                texts.push_back(texts[i] + c);
        from = to;
    }
    ASSERT_EQ(texts.size(), 1u + 10u + 100u + 1000u);
    expect_strict_weak_order(texts);
}

std::vector<std::wstring> random_texts(std::size_t count, std::size_t max_length, unsigned seed)
{
    // Control characters, every class, table edges and a character beyond the basic plane.
    const std::wstring alphabet = L"\x01 !(-/09:@AZ[\\`az~\x7f\u00a0\u00c0\u00d7\u00df\u00ff\u0100\u0131\u017f\u0180\u4e2d\U0001F600";
    std::mt19937 gen(seed);
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < count; ++i) {
        std::wstring text;
        for (std::size_t n = gen() % (max_length + 1); n > 0; --n)
            text += alphabet[gen() % alphabet.size()];
        texts.push_back(text);
    }
    return texts;
}

TEST(natural_order, is_a_strict_weak_order_over_random_texts)
{
    expect_strict_weak_order(random_texts(1500, 7, 11));
}

// std::sort walks out of its range on an order that is not a strict weak order; the
// sanitizer builds run this.
TEST(natural_order, sorts_many_names)
{
    std::vector<std::wstring> names = random_texts(10000, 12, 5);
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return compare_natural_nocase(a, b) < 0; });
    for (std::size_t i = 1; i < names.size(); ++i)
        ASSERT_LE(compare_natural_nocase(names[i - 1], names[i]), 0) << i;
}

} // namespace
