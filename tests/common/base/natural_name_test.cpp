#include "base/natural_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(natural_name_less, orders_numbers_by_value_where_the_names_agree_before_them)
{
    struct row_t {
        const wchar_t* a;
        const wchar_t* b;
        bool less; // a before b
    };
    const row_t rows[] = {
        {L"Panel 2", L"Panel 10", true},
        {L"Panel 10", L"Panel 2", false},
        {L"Panel 2", L"Panel 2", false},
        {L"2", L"10", true},
        {L"a2b10", L"a2b9", false},       // equal numbers go on with the rest, the same way
        {L"a2b9", L"a2b10", true},
        {L"a10x", L"a10y", true},
        {L"a10", L"a10 b", true},         // a name that ends first
        {L"a007", L"a7", true},           // equal by value: plain text order decides
        {L"a7", L"a007", false},
        {L"a0", L"a00", true},
        {L"a99999999999999999999", L"a100000000000000000000", true}, // beyond 64 bits
        {L"b2", L"a10", false},           // different texts before the digit: plain order
        {L"ab2", L"a10", false},          // first digits at different places: plain order
        {L"a10", L"ab2", true},
        {L"Panel", L"Panel 1", true},     // no digit in one name: plain order
        {L"", L"1", true},
        {L"1", L"", false},
        {L"x\u00e9 3", L"x\u00e9 12", true},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(natural_name_less(row.a, row.b), row.less) << row.a << " vs " << row.b;
}

// A sort needs a strict weak order: irreflexive, asymmetric and transitive over every name
// the program may meet, also where the two rules (by value, plain text) mix.
TEST(natural_name_less, is_a_strict_total_order)
{
    std::mt19937 gen(7);
    const std::wstring alphabet = L"a b0129.-:";
    std::vector<std::wstring> names;
    for (int i = 0; i < 120; ++i) {
        std::wstring name;
        for (int n = gen() % 6; n > 0; --n)
            name += alphabet[gen() % alphabet.size()];
        names.push_back(name);
    }
    for (const auto& a : names) {
        EXPECT_FALSE(natural_name_less(a, a));
        for (const auto& b : names) {
            if (a != b) {
                EXPECT_NE(natural_name_less(a, b), natural_name_less(b, a)) << "total";
            }
            if (!natural_name_less(a, b))
                continue;
            for (const auto& c : names)
                if (natural_name_less(b, c) && !natural_name_less(a, c))
                    ADD_FAILURE() << "not transitive";
        }
    }
}

} // namespace
