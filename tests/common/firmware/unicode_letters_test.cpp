// Base letters and Unicode-range bits of glyph fonts, against the generated tables.
#include <gtest/gtest.h>

#include "firmware/unicode_tables.hpp"

namespace {

TEST(unicode_letters, base_letters_follow_title_case_then_decomposition)
{
    const struct {
        char32_t code, base;
    } rows[] = {
        {U'a', 0x41},    {U'à', 0x41},    {0x1EA5, 0x41},  {U'é', 0x45},    {U'½', 0x31},   {U'g', 0x47},
        {U'α', 0x391},   {0x2126, 0x3A9}, {0x01C4, 0x44},  {0x01C5, 0x44},  {0x01C6, 0x44}, {0xFB01, 0x46},
        {U'A', 0x41},    {0, 0},          {0x10D0, 0x10D0}, // Georgian: no title case before Unicode 11
        {0x4DB5, 0x4DB5}, {0x4DB6, 0x4DB6}, // a range end of 5.2, a code point the table lacks
    };
    for (const auto& row : rows)
        EXPECT_EQ(resources::base_letter(row.code), row.base) << std::hex << static_cast<unsigned>(row.code);
}

TEST(unicode_letters, the_tables_hold_unicode_5_2_and_the_os2_bits)
{
    EXPECT_EQ(resources::details::base_letter_record_count, 21829u);
    EXPECT_EQ(resources::details::base_letter_records[0].code, 0u);
    for (char32_t end : {0x4DB5, 0x9FCB, 0x2A6D6, 0x2B734}) {
        bool found = false;
        for (std::size_t i = 0; i < resources::details::base_letter_record_count; ++i)
            found = found || resources::details::base_letter_records[i].code == static_cast<std::uint32_t>(end);
        EXPECT_TRUE(found) << std::hex << static_cast<unsigned>(end);
    }
    // Nothing newer than 5.2: the last ideograph of Extension A in 15.0, and a 6.0 emoji.
    for (std::size_t i = 0; i < resources::details::base_letter_record_count; ++i) {
        EXPECT_NE(resources::details::base_letter_records[i].code, 0x4DBFu);
        EXPECT_NE(resources::details::base_letter_records[i].code, 0x1F600u);
    }
    EXPECT_EQ(resources::details::unicode_range_record_count, 111u);
    for (std::size_t i = 0; i < resources::details::unicode_range_record_count; ++i)
        EXPECT_NE(resources::details::unicode_range_records[i].bit, 12);
}

TEST(unicode_letters, range_bits)
{
    const struct {
        char32_t code;
        int bit;
    } rows[] = {
        {U'A', 0},     {U'é', 1},      {U'ÿ', 1},      {0x1E00, 29},   {0x2C60, 29},  {0xA720, 29},
        {0xA500, 127}, {0x0860, 127},  {0x2E80, 59},   {0x2A6DF, 59},  {0x12000, 110}, {0x12400, 110},
        {0x1247F, 110}, {0x12480, 127},
    };
    for (const auto& row : rows)
        EXPECT_EQ(resources::unicode_range_bit(row.code), row.bit) << std::hex << static_cast<unsigned>(row.code);
}

} // namespace
