#include "base/text.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// ---- translation --------------------------------------------------------------------------

TEST(Translate, NullAndEmptyAndMissingTexts)
{
    EXPECT_STREQ(translate(nullptr), L"");
    EXPECT_STREQ(translate(L""), L"");
    EXPECT_STREQ(translate(L"No catalogue has this text"), L"No catalogue has this text");
    EXPECT_EQ(translate_string(L"Another missing text"), L"Another missing text");
}

TEST(Translate, ResultOutlivesTheArgument)
{
    const wchar_t* first;
    {
        std::wstring temporary = L"Kept for the whole process";
        first = translate(temporary.c_str());
        temporary.assign(100, L'x');
    }
    EXPECT_STREQ(first, L"Kept for the whole process");
    EXPECT_EQ(first, translate(L"Kept for the whole process")); // one stored copy
}

// A catalogue compiled from a .po file with msgfmt, when gettext is installed.
TEST(Translate, LoadedCatalogueTranslatesAndOlderPointersStayValid)
{
    if (std::system("msgfmt --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "msgfmt (gettext) is not installed: catalogue loading not tested";

    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() /
                          ("lz-catalogue-" + std::to_string(std::random_device{}()));
    const fs::path messages = root / "it" / "LC_MESSAGES";
    fs::create_directories(messages);
    {
        std::ofstream po(root / "default.po", std::ios::binary);
        po << "msgid \"\"\nmsgstr \"\"\n"
              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgid \"Catalogue test: open\"\nmsgstr \"Apri \xF0\x9F\x98\x80\"\n\n"
              "msgid \"%1 of %2 (catalogue test)\"\nmsgstr \"%1 di %2 (prova)\"\n";
    }
    const std::string command = "msgfmt -o '" + (messages / "default.mo").string() + "' '" +
                                (root / "default.po").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const wchar_t* before = translate(L"Catalogue test: open");
    EXPECT_STREQ(before, L"Catalogue test: open");

    EXPECT_FALSE(load_message_catalogue(root.wstring(), L"it", L"no-such-domain"));
    ASSERT_TRUE(load_message_catalogue(root.wstring(), L"it"));
    EXPECT_STREQ(translate(L"Catalogue test: open"), L"Apri \U0001F600");
    EXPECT_STREQ(before, L"Catalogue test: open"); // the earlier result is untouched
    EXPECT_EQ(std::wstring(format_t(translate(L"%1 of %2 (catalogue test)")) % 3 % 7), L"3 di 7 (prova)");
    EXPECT_STREQ(translate(L"Not in the catalogue"), L"Not in the catalogue");

    fs::remove_all(root);
}

// ---- "%1" substitution --------------------------------------------------------------------

TEST(Placeholders, SubstitutionAndRenumbering)
{
    struct step_t {
        const wchar_t* pattern;
        const wchar_t* argument;
        const wchar_t* expected;
    };
    const step_t cases[] = {
        {L"%1 of %2", L"3", L"3 of %1"},
        {L"3 of %1", L"7", L"3 of 7"},
        {L"%2 (%1)", L"a", L"%1 (a)"},
        {L"%1 (a)", L"b", L"b (a)"},
        {L"100%% %1", L"x", L"100%% x"},
        {L"no first %2 %3", L"x", L"no first %1 %2"},   // still lowered without a "%1"
        {L"%1 and %1", L"x", L"x and %0"},              // a second "%1" is never filled
        {L"%1 then %2", L"5%x", L"5%w then %1"},        // a lone '%' in an argument lowers what follows
        {L"%1", L"%2", L"%1"},                          // placeholders inside an argument take part later
        {L"ends with %", L"x", L"ends with %"},         // a trailing '%' stays
        {L"%1%%%2", L"a", L"a%%%1"},
        {L"", L"x", L""},
    };
    for (const step_t& c : cases)
        EXPECT_EQ(replace_first_placeholder(c.pattern, c.argument), c.expected) << c.pattern;
}

TEST(Placeholders, FormatterFeedsArgumentsInOrder)
{
    EXPECT_EQ(std::wstring(format_t(L"%1 of %2") % 3 % 7), L"3 of 7");
    EXPECT_EQ(std::wstring(format_t(L"%2 (%1)") % L"a" % std::wstring(L"b")), L"b (a)");
    EXPECT_EQ((format_t(L"%1/%2/%3") % 0 % -12LL % 4000000000u).str(), L"0/-12/4000000000");
    EXPECT_EQ(std::wstring(format_t(static_cast<const wchar_t*>(nullptr)) % L"x"), L"");
    EXPECT_EQ(std::wstring(format_t(L"[%1]") % static_cast<const wchar_t*>(nullptr)), L"[]");
}

TEST(FormatText, PrintfStyle)
{
    EXPECT_EQ(format_text(L"%s=%d (%04X)", L"a\u00E9", 5, 255u), L"a\u00E9=5 (00FF)");
    EXPECT_EQ(format_text(L"[%-4s|%3s|%.2s|%c|%lld|%5.1f|%%|%hs]", L"ab", L"\U0001F600", L"xyz", L'\u00FC',
                          -1234567890123LL, 2.25, "n\xC3\xA9"),
              L"[ab  |  \U0001F600|xy|\u00FC|-1234567890123|  2.2|%|n\u00E9]");
    EXPECT_EQ(format_text(nullptr), L"");
}

// ---- numbers ----------------------------------------------------------------------------------

TEST(Numbers, Parse)
{
    struct case_t {
        const wchar_t* text;
        unsigned base;
        std::uint32_t expected;
    };
    const case_t cases[] = {
        {L"1A", 16, 26},       {L"1A", 10, 1},      {L"1a", 16, 26},        {L"-5", 10, 0},
        {L"", 10, 0},          {L"4294967296", 10, 0}, {L"4294967295", 10, 4294967295u},
        {L"19", 8, 17},        {L"F", 11, 15},      {L"G", 16, 0},          {L"101", 2, 5},
        {L"777", 8, 511},      {L"zz", 36, 0},      {L"0x10", 16, 0},       {L" 7", 10, 0},
        {L"12ab", 10, 12},     {L"FFFFFFFF", 16, 0xFFFFFFFFu}, {L"100000000", 16, 0},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(parse_unsigned(c.text, c.base), c.expected) << c.text << " base " << c.base;

    EXPECT_EQ(parse_unsigned64(L"4294967296", 10), 4294967296ull);
    EXPECT_EQ(parse_unsigned64(L"FFFFFFFFFFFFFFFF", 16), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(parse_unsigned64(L"10000000000000000", 16), 0u);
}

TEST(Numbers, Format)
{
    struct case_t {
        std::uint32_t value;
        unsigned base;
        int digits;
        const wchar_t* expected;
    };
    const case_t cases[] = {
        {5, 10, 3, L"005"},      {255, 16, 0, L"FF"},         {0, 2, 0, L"0"},
        {10, 2, 8, L"00001010"}, {0, 10, 1, L"0"},            {0, 16, 4, L"0000"},
        {4294967295u, 16, 0, L"FFFFFFFF"}, {4294967295u, 10, 0, L"4294967295"},
        {4294967295u, 2, 0, L"11111111111111111111111111111111"},
        {80, 3, 0, L"2222"},     {123, 7, 5, L"00234"},       {1234, 10, 2, L"1234"},
        {0xABCDEF, 16, 8, L"00ABCDEF"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(format_number(c.value, c.base, c.digits), c.expected) << c.value << " base " << c.base;

    // Every base from 2 to 16 reads back what it writes.
    for (unsigned base = 2; base <= 16; ++base)
        for (std::uint32_t value : {0u, 1u, 9u, 15u, 16u, 255u, 65535u, 123456789u, 4294967295u})
            EXPECT_EQ(parse_unsigned(format_number(value, base), base), value) << value << " base " << base;
}

TEST(Numbers, FormatSignedAndDigits)
{
    EXPECT_EQ(format_signed_number(-5, 10, 3), L"-5");
    EXPECT_EQ(format_signed_number(5, 10, 3), L"005");
    EXPECT_EQ(format_signed_number(-255, 16, 0), L"-FF");
    EXPECT_EQ(format_signed_number(INT32_MIN, 10, 0), L"-2147483648");
    EXPECT_EQ(format_signed_number(INT32_MAX, 10, 0), L"2147483647");

    EXPECT_EQ(digit_to_char(0), L'0');
    EXPECT_EQ(digit_to_char(9), L'9');
    EXPECT_EQ(digit_to_char(10), L'A');
    EXPECT_EQ(digit_to_char(15), L'F');
    EXPECT_EQ(digit_to_char(16), L'G');
    EXPECT_EQ(digit_to_char(-1), L'H');
    EXPECT_EQ(hex_digit_value(L'7'), 7);
    EXPECT_EQ(hex_digit_value(L'b'), 11);
    EXPECT_EQ(hex_digit_value(L'F'), 15);
    EXPECT_EQ(hex_digit_value(L'g'), -1);
}

TEST(Numbers, HexTextEncoding)
{
    EXPECT_EQ(hex_encode_text(L"A"), L"41");
    EXPECT_EQ(hex_encode_text(L"\u00FF\x01"), L"FF01");
    EXPECT_EQ(hex_encode_text(L"\u0100"), L"G0"); // meant for units below 256
    EXPECT_EQ(hex_decode_text(L"414"), L"A");
    EXPECT_EQ(hex_decode_text(L"4a4B"), L"JK");
    EXPECT_EQ(hex_decode_text(hex_encode_text(L"pass\u00E9!")), L"pass\u00E9!");
}

// ---- UTF-8 / UTF-16 -------------------------------------------------------------------------

TEST(Utf8, EncodesWholeCodePoints)
{
    EXPECT_EQ(to_utf8(L"\u00E9"), bytes({0xC3, 0xA9}));
    // The last and first code points of each sequence length.
    EXPECT_EQ(to_utf8(L"\u007F\u0080"), bytes({0x7F, 0xC2, 0x80}));
    EXPECT_EQ(to_utf8(L"\u07FF\u0800"), bytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80}));
    EXPECT_EQ(to_utf8(L"\uFFFF\U00010000"), bytes({0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80}));
    EXPECT_EQ(to_utf8(L"\u20AC"), bytes({0xE2, 0x82, 0xAC}));
    EXPECT_EQ(to_utf8(L"\U0001F600"), bytes({0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_EQ(to_utf8(L"\U00010348"), bytes({0xF0, 0x90, 0x8D, 0x88}));
    EXPECT_EQ(to_utf8(L"\U0010FFFF"), bytes({0xF4, 0x8F, 0xBF, 0xBF}));
    // A surrogate pair held in a wide text is one character, not two 3-byte sequences.
    EXPECT_EQ(to_utf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), bytes({0xF0, 0x9F, 0x98, 0x80}));
    // A lone surrogate has no UTF-8 form.
    EXPECT_EQ(to_utf8(std::wstring{wchar_t(0xD800), L'a'}), bytes({0xEF, 0xBF, 0xBD, 'a'}));
    EXPECT_EQ(to_utf8(std::wstring(L"a\0b", 3)), "ab");
}

TEST(Utf8, RoundTripsOutsideTheBasicPlane)
{
    const std::wstring texts[] = {
        L"plain", L"\u00E9t\u00E9 \u20AC", L"\U0001F600", L"a\U00010348b\U0001F600c",
        L"\u7535\u8BDD \U00020000 \U0010FFFF", L"",
    };
    for (const std::wstring& text : texts) {
        EXPECT_EQ(from_utf8(to_utf8(text)), text);
        EXPECT_EQ(from_utf8(to_utf8(text).c_str()), text);
    }
}

TEST(Utf8, MalformedInputGivesReplacementCharacters)
{
    struct case_t {
        std::string input;
        std::wstring expected;
    };
    const wchar_t r = 0xFFFD;
    const case_t cases[] = {
        {bytes({0xF0, 0x9F, 0x98, 0x80}), L"\U0001F600"},             // valid 4-byte form
        {bytes({0x80, 'a'}), {r, L'a'}},                                // stray continuation byte
        {bytes({0xC0, 0xAF}), {r, r}},                                  // overlong '/'
        {bytes({0xE0, 0x80, 0xAF}), {r, r, r}},                         // overlong 3-byte form
        {bytes({0xF0, 0x80, 0x80, 0xAF}), {r, r, r, r}},                // overlong 4-byte form
        {bytes({0xED, 0xA0, 0x80}), {r, r, r}},                         // encoded surrogate
        {bytes({0xF4, 0x90, 0x80, 0x80}), {r, r, r, r}},                // above U+10FFFF
        {bytes({0xF8, 'a'}), {r, L'a'}},                                // invalid lead byte
        {bytes({0xE2, 0x82, 'A'}), {r, L'A'}},                          // cut short, then a character
        {bytes({'x', 0xE2}), {L'x', r}},                                // lead byte at the end
        {bytes({0xF0, 0x9F, 0x98}), {r}},                               // 4-byte form cut by the end
        {bytes({'a', 0, 'b'}), L"a"},                                   // stops at NUL
        {bytes({0xC3, 0}), {r}},                                        // lead byte before the NUL
    };
    for (const case_t& c : cases)
        EXPECT_EQ(from_utf8(c.input), c.expected) << testing::PrintToString(c.input);
}

TEST(Utf8, DecoderStopsAtTheEndItIsGiven)
{
    const unsigned char buffer[] = {0xE2, 0x82, 0xAC, 0x00};
    const unsigned char* pos = buffer;
    EXPECT_EQ(utf8_decode_unit(pos, buffer + 1), -1); // the valid bytes beyond the end are not used
    EXPECT_EQ(pos, buffer + 1);

    pos = buffer;
    EXPECT_EQ(utf8_decode_unit(pos, buffer + 2), -1);
    EXPECT_EQ(pos, buffer + 2);

    pos = buffer;
    EXPECT_EQ(utf8_decode_unit(pos, buffer + 3), 0x20AC);
    EXPECT_EQ(pos, buffer + 3);
}

TEST(Utf16, SurrogatePairsBothWays)
{
    EXPECT_EQ(to_utf16le(L"A\u00E9"), bytes({0x41, 0x00, 0xE9, 0x00}));
    EXPECT_EQ(to_utf16le(L"\U0001F600"), bytes({0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(to_utf16le(L"\U00010348"), bytes({0x00, 0xD8, 0x48, 0xDF}));
    EXPECT_EQ(to_utf16(L"x\U0001F600"), (std::u16string{u'x', char16_t(0xD83D), char16_t(0xDE00)}));

    for (const std::wstring& text : {std::wstring(L"a\U00010348b\U0001F600c\u20AC"), std::wstring()}) {
        EXPECT_EQ(from_utf16le(to_utf16le(text)), text);
        EXPECT_EQ(from_utf16(to_utf16(text)), text);
    }
    // An odd last byte is ignored; a lone surrogate unit comes back as it went in.
    EXPECT_EQ(from_utf16le(bytes({0x41, 0x00, 0x42})), L"A");
    EXPECT_EQ(from_utf16le(bytes({0x3D, 0xD8, 0x41, 0x00})), (std::wstring{wchar_t(0xD83D), L'A'}));
}

// ---- case, system, version, bit set -------------------------------------------------------------

TEST(TextHelpers, AsciiCaseOnly)
{
    EXPECT_EQ(to_lower_ascii(L"AbZ \u00C4\u00D6 09"), L"abz \u00C4\u00D6 09");
    EXPECT_EQ(stdext::to_upper_ascii(L"abz \u00E4 c8"), L"ABZ \u00E4 C8");
}

TEST(TextHelpers, SystemErrorTextHasNoLineEnd)
{
    const std::wstring text = system_error_text(ENOENT);
    EXPECT_EQ(text, from_utf8(std::strerror(ENOENT)));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), L'\n');
}

TEST(TextHelpers, PackedVersion)
{
    EXPECT_STREQ(program_version(), L"7.1.0");
    EXPECT_EQ(pack_version(), 0x07010000u);
}

TEST(TextHelpers, GrowableBitSet)
{
    bit_set_t bits;
    bits.set(40);
    ASSERT_EQ(bits.words().size(), 2u);
    EXPECT_EQ(bits.words()[1], 256u);
    EXPECT_EQ(bits.count(), 1);
    EXPECT_TRUE(bits.test(40));
    EXPECT_FALSE(bits.test(39));
    EXPECT_FALSE(bits.test(1000));

    bits.ensure_words(1); // never shrinks
    EXPECT_EQ(bits.words().size(), 2u);
    bits.set(0);
    bits.set(31);
    bits.set(40);
    EXPECT_EQ(bits.count(), 3);
}

// ---- languages ----------------------------------------------------------------------------------

TEST(Languages, WindowsPrimaryLanguageIdentifiers)
{
    struct case_t {
        const wchar_t* name;
        int expected;
    };
    const case_t cases[] = {
        {L"it", 0x10},   {L"it_IT", 0x10}, {L"de_DE", 0x07}, {L"de_CH", 0x07}, {L"en", 0x09},
        {L"en_GB", 0x09}, {L"fr", 0x0C},   {L"es", 0x0A},    {L"nl", 0x13},    {L"pl", 0x15},
        {L"pt_BR", 0x16}, {L"ru", 0x19},   {L"sv", 0x1D},    {L"cs", 0x05},    {L"el", 0x08},
        {L"French", 0x0C},                 // a description is found too
        {L"", 255},      {L"not-a-language", 255},
        {L"eo", 255},                      // known to the toolkit, no Windows identifier here
    };
    for (const case_t& c : cases)
        EXPECT_EQ(get_language_code(c.name, false), c.expected) << c.name;
}

TEST(Languages, ToolkitNumbersAndDescriptions)
{
    EXPECT_EQ(get_language_code(L"", true), 0);
    EXPECT_EQ(get_language_code(L"not-a-language", true), 0);
    const int italian = get_language_code(L"it", true);
    EXPECT_GT(italian, 0);
    EXPECT_NE(italian, get_language_code(L"de", true));
    EXPECT_EQ(italian, get_language_code(L"Italian", true));

    EXPECT_EQ(get_language_description(L"it"), L"Italian");
    EXPECT_EQ(get_language_description(L""), L"Unknown");
    EXPECT_EQ(get_language_description(L"not-a-language"), L"Unknown");

    const std::wstring system = get_system_language();
    EXPECT_EQ(system.size(), 2u);
    EXPECT_EQ(system, get_system_language());
}

} // namespace

TEST(BreakLongRuns, OnlyRunsLongerThanTheLimitGetBreakOpportunities)
{
    const struct {
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {L"", L""},
        {L"abcd efgh", L"abcd efgh"},           // runs of the limit itself stay whole
        {L"abcdefghij", L"abcd\u200Befgh\u200Bij"},
        {L"ab abcdefgh\nabcde", L"ab abcd\u200Befgh\nabcd\u200Be"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(break_long_runs(c.text, 4), c.expected) << to_utf8(c.text);
}
