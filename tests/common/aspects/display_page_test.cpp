// The display module's message rule and its page on the headless widget factory.
#include <gtest/gtest.h>

#include <string>

#include "aspects/display_page.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"

namespace {

std::wstring display_lines_of(int count, std::size_t length)
{
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += L"\n";
        text += std::wstring(length, static_cast<wchar_t>(L'a' + i % 26));
    }
    return text;
}

struct display_rule_case_t {
    const char* name;
    std::wstring text;
    std::wstring error;  // empty: accepted
};

} // namespace

TEST(display_message_rule, lines_and_their_lengths_are_checked_in_text_order)
{
    const display_rule_case_t cases[] = {
        {"empty text is one empty line", L"", L""},
        {"sixteen lines of twenty", display_lines_of(16, 20), L""},
        {"seventeenth line", display_lines_of(17, 20), L"Too many lines (17) for the device\n. Maximum is 16"},
        {"line of twenty-one",
         L"abcdefghijklmnopqrstu",
         L"Line [abcdefghijklmnopqrstu] is too long for device.\nIt has 21 chars while maximum is 20"},
        {"long line reported before the count", display_lines_of(17, 20) + L"\n" + std::wstring(22, L'x'),
         L"Line [" + std::wstring(22, L'x') + L"] is too long for device.\nIt has 22 chars while maximum is 20"},
        {"first long line is the one reported", L"ok\n" + std::wstring(21, L'b') + L"\n" + std::wstring(25, L'c'),
         L"Line [" + std::wstring(21, L'b') + L"] is too long for device.\nIt has 21 chars while maximum is 20"},
        // Runs of separators and a final one make no line; a leading one makes an empty line.
        {"separator runs add no line", display_lines_of(16, 3) + L"\n\n\n\n", L""},
        {"leading separator counts", L"\n" + display_lines_of(16, 3),
         L"Too many lines (17) for the device\n. Maximum is 16"},
        // Characters outside the basic plane take two units each.
        {"astral characters count twice", std::wstring(10, L'\U0001F600'), L""},
        {"astral characters over the limit", std::wstring(10, L'\U0001F600') + L"x",
         L"Line [" + std::wstring(10, L'\U0001F600') + L"x] is too long for device.\nIt has 21 chars while maximum is 20"},
        {"accented letters count once", std::wstring(20, L'\u00e8'), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error.empty()) {
            EXPECT_NO_THROW(plant::validate_display_message(c.text));
            continue;
        }
        try {
            plant::validate_display_message(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const doc::document_keep_editing_t& e) {
            EXPECT_EQ(from_utf8(e.what()), c.error);
        }
    }
}

TEST(display_message_rule, lines_are_split_as_the_display_counts_them)
{
    using lines_t = std::vector<std::wstring>;
    EXPECT_EQ(plant::split_display_lines(L""), lines_t{L""});
    EXPECT_EQ(plant::split_display_lines(L"A\n\nB"), (lines_t{L"A", L"B"}));
    EXPECT_EQ(plant::split_display_lines(L"A\n"), lines_t{L"A"});
    EXPECT_EQ(plant::split_display_lines(L"\nA"), (lines_t{L"", L"A"}));
}
