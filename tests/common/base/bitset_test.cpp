#include "base/bitset.hpp"

#include <gtest/gtest.h>

namespace {

enum colour_e { red_e = 0, green_e = 5, blue_e = 64, last_e = 95 };
using set_t = stdext::bitset_t<colour_e, 3>;

TEST(BitsetTest, FirstScansWordZeroAndBitZeroFirst)
{
    EXPECT_EQ(set_t().first(), 96u);
    EXPECT_EQ(set_t().set(5).set(70).first(), 5u);
    EXPECT_EQ(set_t(blue_e).first(), 64u);
    EXPECT_EQ(set_t(last_e).first(), 95u);
    EXPECT_EQ(set_t().lowest_or_zero(), 0u);
    EXPECT_EQ(set_t().set(33).lowest_or_zero(), 33u);
}

TEST(BitsetTest, TestIsFalseOutsideTheRange)
{
    set_t full;
    for (unsigned n = 0; n < 96; ++n)
        full.set(n);
    EXPECT_TRUE(full.test(95));
    EXPECT_TRUE(full.test(0));
    EXPECT_FALSE(full.test(96));
    EXPECT_FALSE(full.test(1000));
    // Clearing outside the range changes nothing.
    full.clear(200);
    EXPECT_TRUE(full.test(95));
}

TEST(BitsetTest, ValuesLiveInTheirWordAndBit)
{
    set_t s;
    s.set(0).set(31).set(32).set(95);
    EXPECT_EQ(s.bits_[0], 0x80000001u);
    EXPECT_EQ(s.bits_[1], 0x00000001u);
    EXPECT_EQ(s.bits_[2], 0x80000000u);
    s.clear(31);
    EXPECT_EQ(s.bits_[0], 0x00000001u);
    EXPECT_THROW(s.set(96), stdext::assertion_failure_t);
}

TEST(BitsetTest, IntersectionUnionAndComparison)
{
    set_t a, b;
    a.set(1).set(40).set(80);
    b.set(40).set(81);
    set_t both = a & b;
    EXPECT_TRUE(both.test(40));
    EXPECT_FALSE(both.test(1));
    EXPECT_FALSE(both.test(81));
    EXPECT_TRUE((a | b).test(81));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != a);
    EXPECT_TRUE((a & set_t()).empty());
    EXPECT_TRUE(a.any());
    a.reset_all();
    EXPECT_TRUE(a.empty());
}

TEST(BitsetTest, OneWordInstance)
{
    using kinds_t = stdext::bitset_t<colour_e, 1>;
    kinds_t kinds(green_e);
    EXPECT_EQ(kinds.bits_[0], 0x20u);
    EXPECT_EQ(kinds.first(), 5u);
    EXPECT_EQ(kinds_t().first(), 32u);
    EXPECT_FALSE(kinds.test(32));
}

TEST(BitsetTest, NewerClassVersionIsRefused)
{
    EXPECT_NO_THROW(stdext::check_class_version("x_t", 2, 2));
    try {
        stdext::check_class_version("node_named_t", 3, 1);
        FAIL() << "no exception";
    } catch (const stdext::archive_version_error_t& error) {
        EXPECT_EQ(error.stored_version(), 3u);
        EXPECT_NE(std::string(error.what()).find("node_named_t"), std::string::npos);
    }
}

} // namespace
