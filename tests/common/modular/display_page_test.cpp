// The display module's message rule and its page on the headless widget factory.
#include <gtest/gtest.h>

#include <string>

#include "modular/display_page.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "module_page_fixture.hpp"
#include "support/page_apply.hpp"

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

// ---- the page ----------------------------------------------------------------------------------

namespace {

struct display_env_t : modpage_test::modpage_modular_page_fixture_t {
    display_env_t()
    {
        display = fx.hang(boost::make_shared<plant::node_modular_display_t>(L"Display", modpage_test::modpage_type_of<modpage_test::modpage_display_key>()));
    }
    plant::node_modular_display_t& node() { return fx.node<plant::node_modular_display_t>(display); }
    gui::headless::window_t& open_display() { return open(node(), display); }
    gui::headless::fake_edit_t& message_edit(gui::headless::window_t& w)
    {
        return dynamic_cast<gui::headless::fake_edit_t&>(*w.widgets_of(gui::headless::widget_kind_e::text_e).back());
    }
    std::wstring apply_error() { return test::apply_error(*page); }

    plant::vertex_handle_t display = nullptr;
};

} // namespace

TEST(display_page, a_new_module_shows_its_defaults_and_an_unchanged_apply_commits_nothing)
{
    display_env_t e;
    auto& w = e.open_display();
    EXPECT_EQ(w.combo_after(L"LCD Color").get_text(), L"Blue");
    EXPECT_EQ(w.combo_after(L"LCD Intensity").get_text(), L"Medium");
    EXPECT_FALSE(w.checkbox(L"Enable Standby").is_checked());
    EXPECT_FALSE(w.label(L"Standby Dimmer").visible());
    EXPECT_FALSE(w.combo_after(L"Standby Dimmer").visible());
    EXPECT_EQ(w.edit_after(L"Division steps").text(), L"1");
    EXPECT_EQ(w.edit_after(L"Plain list limit").text(), L"4");
    EXPECT_FALSE(w.checkbox(L"Enable Alphanumeric Search").is_checked());
    EXPECT_EQ(e.message_edit(w).text(), L"");
    // Ticking standby shows the dimmer row.
    ASSERT_TRUE(w.checkbox(L"Enable Standby").toggle());
    EXPECT_TRUE(w.combo_after(L"Standby Dimmer").visible());
    ASSERT_TRUE(w.checkbox(L"Enable Standby").toggle());
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.fx.undo_steps(), 0u);
    EXPECT_TRUE(e.messages().empty());
}

TEST(display_page, numbers_out_of_range_are_refused_alone)
{
    struct case_t {
        const wchar_t* label;
        const wchar_t* text;
        unsigned division;
        unsigned limit;
        std::wstring message;
    } cases[] = {
        {L"Division steps", L"1", 1, 4, L""},
        {L"Division steps", L"4", 4, 4, L""},
        {L"Division steps", L"0", 1, 4, L"Division steps Value below minimum 1"},
        {L"Division steps", L"5", 1, 4, L"Division steps Value above maximum 4"},
        {L"Plain list limit", L"12", 1, 12, L""},
        {L"Plain list limit", L"3", 1, 4, L"Plain list limit Value below minimum 4"},
        {L"Plain list limit", L"13", 1, 4, L"Plain list limit Value above maximum 12"},
        {L"Plain list limit", L"", 1, 4, L"Plain list limit Value is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(std::wstring(c.label) + L" " + c.text));
        display_env_t e;
        auto& w = e.open_display();
        ASSERT_TRUE(w.edit_after(c.label).type(c.text));
        // Another change goes through whatever the number does.
        ASSERT_TRUE(w.combo_after(L"LCD Color").pick(L"White"));
        EXPECT_EQ(e.apply_error(), L"");
        EXPECT_EQ(e.node().src_division_steps_, c.division);
        EXPECT_EQ(e.node().plain_list_limit_, c.limit);
        EXPECT_EQ(e.node().color_, 0u);
        EXPECT_EQ(e.messages(), c.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});
    }
}

TEST(display_page, a_message_the_display_cannot_show_keeps_the_page_in_editing)
{
    struct case_t {
        const char* name;
        std::wstring text;
        std::wstring error;
    } cases[] = {
        {"sixteen lines", display_lines_of(16, 20), L""},
        {"seventeen lines", display_lines_of(17, 20), L"Too many lines (17) for the device\n. Maximum is 16"},
        {"long line", L"abcdefghijklmnopqrstu",
         L"Line [abcdefghijklmnopqrstu] is too long for device.\nIt has 21 chars while maximum is 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display_env_t e;
        auto& w = e.open_display();
        ASSERT_TRUE(w.combo_after(L"LCD Intensity").pick(L"Maximum"));
        ASSERT_TRUE(e.message_edit(w).type(c.text));
        EXPECT_EQ(e.apply_error(), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(e.node().message_, c.text);
            EXPECT_EQ(e.node().intensity_, 4u);
            EXPECT_EQ(e.fx.undo_steps(), 1u);
        } else {
            EXPECT_EQ(e.node().message_, L"");
            EXPECT_EQ(e.node().intensity_, 2u);
            EXPECT_EQ(e.fx.undo_steps(), 0u);
        }
    }
}

TEST(display_page, show_after_apply_gives_the_stored_values_back)
{
    display_env_t e;
    auto& w = e.open_display();
    ASSERT_TRUE(w.combo_after(L"LCD Color").pick(L"White"));
    ASSERT_TRUE(w.combo_after(L"LCD Intensity").pick(L"Bright"));
    ASSERT_TRUE(w.checkbox(L"Enable Standby").toggle());
    ASSERT_TRUE(w.combo_after(L"Standby Dimmer").pick(L"Dim"));
    ASSERT_TRUE(w.checkbox(L"Enable Alphanumeric Search").toggle());
    ASSERT_TRUE(w.edit_after(L"Division steps").type(L"3"));
    ASSERT_TRUE(w.edit_after(L"Plain list limit").type(L"9"));
    ASSERT_TRUE(e.message_edit(w).type(L"Hello\nWorld"));
    ASSERT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.fx.undo_steps(), 1u);
    const plant::node_modular_display_t& n = e.node();
    EXPECT_EQ(std::vector<unsigned>({n.color_, n.intensity_, n.standby_dimmer_, n.src_division_steps_,
                                     n.plain_list_limit_}),
              std::vector<unsigned>({0, 3, 1, 3, 9}));
    EXPECT_TRUE(n.standby_);
    EXPECT_TRUE(n.alphanumeric_search_);

    auto& again = e.open_display();
    EXPECT_EQ(again.combo_after(L"LCD Color").get_text(), L"White");
    EXPECT_EQ(again.combo_after(L"LCD Intensity").get_text(), L"Bright");
    EXPECT_TRUE(again.checkbox(L"Enable Standby").is_checked());
    EXPECT_TRUE(again.combo_after(L"Standby Dimmer").visible());
    EXPECT_EQ(again.combo_after(L"Standby Dimmer").get_text(), L"Dim");
    EXPECT_TRUE(again.checkbox(L"Enable Alphanumeric Search").is_checked());
    EXPECT_EQ(again.edit_after(L"Division steps").text(), L"3");
    EXPECT_EQ(again.edit_after(L"Plain list limit").text(), L"9");
    EXPECT_EQ(e.message_edit(again).text(), L"Hello\nWorld");
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.fx.undo_steps(), 1u);
}
