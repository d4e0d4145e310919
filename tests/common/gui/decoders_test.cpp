// Decoders of imported text files: the four code pages against glibc's iconv, the
// byte-order mark, and malformed UTF-8 that must not swallow the separator after it.
#include "gui/decoders.hpp"
#include "base/text.hpp"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every character the decoder delivers until `at_end`.
std::vector<int> decode_all(const std::string& bytes, int kind)
{
    std::istringstream stream(bytes);
    auto decoder = gui::make_text_encoding(stream, kind);
    std::vector<int> result;
    for (int guard = 0; guard < 1000; ++guard) {
        const int c = decoder->get();
        if (decoder->at_end())
            return result;
        result.push_back(c);
    }
    ADD_FAILURE() << "decoder never reached the end";
    return result;
}

int decode_byte(unsigned char byte, int kind)
{
    const auto chars = decode_all(std::string(1, static_cast<char>(byte)), kind);
    return chars.size() == 1 ? chars[0] : -2;
}

// The byte through glibc's converter; -1 when the code page does not define it.
int iconv_byte(iconv_t cd, unsigned char byte)
{
    char in[1] = {static_cast<char>(byte)};
    wchar_t out[4] = {};
    char* in_ptr = in;
    std::size_t in_left = 1;
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
        return -1;
    return static_cast<int>(out[0]);
}

struct code_page_case_t {
    int kind;
    const char* name;
    std::set<int> undefined;  // bytes the code page leaves undefined
};

class CodePageTest : public testing::TestWithParam<code_page_case_t> {};

TEST_P(CodePageTest, EveryByteMatchesIconvAndUndefinedBytesDecodeAsSpecified)
{
    const auto& param = GetParam();
    iconv_t cd = iconv_open("WCHAR_T", param.name);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << param.name << ": " << std::strerror(errno);
    std::set<int> undefined_by_iconv;
    for (int b = 0; b < 256; ++b) {
        const int expected = iconv_byte(cd, static_cast<unsigned char>(b));
        const int got = decode_byte(static_cast<unsigned char>(b), param.kind);
        if (expected < 0) {
            undefined_by_iconv.insert(b);
            // Windows-1252 lists only 0x9D as undefined; its other gaps decode to themselves.
            const bool self = param.kind == 3 && b != 0x9D;
            EXPECT_EQ(got, self ? b : 0) << param.name << " byte " << b;
        } else {
            EXPECT_EQ(got, expected) << param.name << " byte " << b;
        }
    }
    iconv_close(cd);
    EXPECT_EQ(undefined_by_iconv, param.undefined) << param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Decoders, CodePageTest,
    testing::Values(code_page_case_t{1, "CP1250", {0x81, 0x83, 0x88, 0x90, 0x98}},
                    code_page_case_t{2, "CP1251", {0x98}},
                    code_page_case_t{3, "CP1252", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
                    code_page_case_t{4, "CP1253",
                                     {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A,
                                      0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF}}),
    [](const testing::TestParamInfo<code_page_case_t>& info) { return std::string(info.param.name); });

TEST(DecodersTest, TablesHoldTheListedNumberOfPairs)
{
    const int pairs[] = {79, 113, 28, 107};
    for (int kind = 1; kind <= 4; ++kind) {
        int count = 0;
        for (const gui::code_pair_t* p = gui::code_page_table(kind); p->byte != 0; ++p) {
            if (p != gui::code_page_table(kind)) {
                EXPECT_LT(p[-1].byte, p->byte) << "kind " << kind << ": not sorted";
            }
            ++count;
        }
        EXPECT_EQ(count, pairs[kind - 1]) << "kind " << kind;
    }
    EXPECT_EQ(gui::code_page_table(0), nullptr);
}

TEST(DecodersTest, SameByteAcrossCodePages)
{
    struct row_t {
        unsigned char byte;
        int by_kind[4];
    };
    const row_t rows[] = {
        {0xC8, {0x010C, 0x0418, 0x00C8, 0x0398}},
        {0x98, {0, 0, 0x02DC, 0}},
        {0x81, {0, 0x0403, 0x0081, 0}},
    };
    for (const auto& row : rows)
        for (int kind = 1; kind <= 4; ++kind)
            EXPECT_EQ(decode_byte(row.byte, kind), row.by_kind[kind - 1]) << "byte " << int(row.byte) << " kind " << kind;
}

TEST(DecodersTest, EmptyInputEndsAtTheFirstGetForEveryKind)
{
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_TRUE(decode_all("", kind).empty()) << "kind " << kind;
}

TEST(DecodersTest, CodePageLineKeepsSeparators)
{
    EXPECT_EQ(decode_all("\x8A;a\r\n", 1), (std::vector<int>{0x0160, ';', 'a', '\r', '\n'}));
}

struct utf8_case_t {
    const char* name;
    std::string bytes;
    std::vector<int> chars;
};

class Utf8Test : public testing::TestWithParam<utf8_case_t> {};

TEST_P(Utf8Test, Decodes)
{
    EXPECT_EQ(decode_all(GetParam().bytes, 0), GetParam().chars);
}

constexpr int bad = gui::replacement_character;

INSTANTIATE_TEST_SUITE_P(
    Decoders, Utf8Test,
    testing::Values(
        // byte-order mark
        utf8_case_t{"MarkSkipped", "\xEF\xBB\xBF" "a", {'a'}},
        utf8_case_t{"MarkOnly", "\xEF\xBB\xBF", {}},
        utf8_case_t{"FirstCharFF01NotAMark", "\xEF\xBC\x81;", {0xFF01, ';'}},
        utf8_case_t{"MarkBrokenAtThirdByte", "\xEF\xBB" "A", {bad, 'A'}},
        utf8_case_t{"MarkBrokenAtSecondByte", "\xEF" "A", {bad, 'A'}},
        utf8_case_t{"PlainStart", "ab", {'a', 'b'}},
        utf8_case_t{"MarkOnlyOnce", "\xEF\xBB\xBF\xEF\xBB\xBF", {0xFEFF}},
        // valid sequences
        utf8_case_t{"TwoBytes", "\xC3\xA9", {0xE9}},
        utf8_case_t{"ThreeBytes", "\xE2\x82\xAC", {0x20AC}},
        utf8_case_t{"FourBytesOneCodePoint", "\xF0\x9F\x98\x80,x", {0x1F600, ',', 'x'}},
        utf8_case_t{"HighestCodePoint", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        // malformed: one replacement, the byte that broke the sequence survives
        utf8_case_t{"LoneContinuation", "\x80,", {bad, ','}},
        utf8_case_t{"TruncatedTwoBeforeSeparator", "\xC3;", {bad, ';'}},
        utf8_case_t{"TruncatedThreeBeforeNewline", "\xE2\x82\n", {bad, '\n'}},
        utf8_case_t{"TruncatedFourBeforeSeparator", "\xF0\x9F\x98;", {bad, ';'}},
        utf8_case_t{"LeadAfterLead", "\xC3\xC3\xA9", {bad, 0xE9}},
        utf8_case_t{"TruncatedAtEnd", "a\xE2\x82", {'a', bad}},
        utf8_case_t{"OverlongTwo", "\xC0\xAF", {bad, bad}},
        utf8_case_t{"OverlongThree", "\xE0\x80\xAF", {bad, bad, bad}},
        utf8_case_t{"Surrogate", "\xED\xA0\x80", {bad, bad, bad}},
        utf8_case_t{"AboveUnicode", "\xF4\x90\x80\x80", {bad, bad, bad, bad}},
        utf8_case_t{"NeverUsedByte", "\xFF" "A", {bad, 'A'}},
        utf8_case_t{"F5Lead", "\xF5\x80", {bad, bad}}),
    [](const testing::TestParamInfo<utf8_case_t>& info) { return std::string(info.param.name); });

TEST(DecodersTest, NonUtf8KindsFallBackToUtf8)
{
    EXPECT_EQ(decode_all("\xC3\xA9", 0), (std::vector<int>{0xE9}));
    EXPECT_EQ(decode_all("\xC3\xA9", 7), (std::vector<int>{0xE9}));
    EXPECT_EQ(decode_all("\xC3\xA9", 3), (std::vector<int>{0xC3, 0xA9}));
}

// A text with a UTF-16 byte-order mark (a spreadsheet's "Unicode text") is read as
// UTF-16 whatever kind was asked: never characters with NULs between them.
TEST(DecodersTest, Utf16WithByteOrderMark)
{
    struct case_t {
        const char* name;
        std::string bytes;
        std::vector<int> chars;
    };
    const case_t cases[] = {
        {"LittleEndian", std::string("\xFF\xFE" "a\0;\0\xE9\0\xAC\x20\n\0", 12), {'a', ';', 0xE9, 0x20AC, '\n'}},
        {"BigEndian", std::string("\xFE\xFF\0a\0;\x04\x18", 8), {'a', ';', 0x418}},
        {"SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE,\0", 8), {0x1F600, ','}},
        {"LowestPair", std::string("\xFE\xFF\xD8\x00\xDC\x00", 6), {0x10000}},
        {"HighestPair", std::string("\xFE\xFF\xDB\xFF\xDF\xFF", 6), {0x10FFFF}},
        {"AroundTheSurrogates", std::string("\xFE\xFF\xD7\xFF\xE0\x00\xDC\x00\xDF\xFF", 10),
         {0xD7FF, 0xE000, bad, bad}},
        {"HighSurrogateAlone", std::string("\xFF\xFE\x3D\xD8,\0", 6), {bad, ','}},
        {"LowSurrogateAlone", std::string("\xFF\xFE\x00\xDE,\0", 6), {bad, ','}},
        {"OddLastByteIsPastTheEnd", std::string("\xFF\xFE" "a\0b", 5), {'a'}},
        {"MarkOnly", "\xFF\xFE", {}},
        {"MarkInsideTheTextIsACharacter", std::string("\xFF\xFE" "a\0\xFF\xFE", 6), {'a', 0xFEFF}},
    };
    for (const auto& c : cases)
        for (int kind : {0, 1, 3})
            EXPECT_EQ(decode_all(c.bytes, kind), c.chars) << c.name << " kind " << kind;

    // Half a mark, or a mark's bytes in the other order after text, stay code-page bytes.
    EXPECT_EQ(decode_all("\xFF", 3), (std::vector<int>{0xFF}));
    EXPECT_EQ(decode_all("\xFE", 3), (std::vector<int>{0xFE}));
    EXPECT_EQ(decode_all("\xFF\xFF", 3), (std::vector<int>{0xFF, 0xFF}));
    EXPECT_EQ(decode_all("\xFE\xFE", 3), (std::vector<int>{0xFE, 0xFE}));
    EXPECT_EQ(decode_all("a\xFF\xFE", 3), (std::vector<int>{'a', 0xFF, 0xFE}));
    EXPECT_EQ(decode_all("\xFE" "a", 0), (std::vector<int>{bad, 'a'}));
}

// The stream decoder and the program's own UTF-8 decoder agree on any bytes (no mark, no
// NUL): the same characters, the same replacements, nothing swallowed.
TEST(DecodersTest, Utf8AgreesWithTheProgramsDecoderOnRandomBytes)
{
    std::mt19937 random(20261214);
    // Bytes around the sequence boundaries are drawn more often than the rest.
    const unsigned char interesting[] = {',', 'a', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                         0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = "a";
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) {
            unsigned char b = random() % 2 ? interesting[random() % sizeof(interesting)]
                                           : static_cast<unsigned char>(random() % 256);
            bytes += static_cast<char>(b == 0 ? 1 : b);
        }
        const std::wstring expected = from_utf8(bytes);
        ASSERT_EQ(decode_all(bytes, 0), std::vector<int>(expected.begin(), expected.end()))
            << testing::PrintToString(bytes);
    }
}

} // namespace
