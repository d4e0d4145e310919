// Combo handlers over headless combos: filling from a table, reading the chosen value,
// typed numbers of the integer variant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands.hpp"
#include "devtypes/combo_handlers.hpp"
#include "gui/headless_factory.hpp"

namespace {

const plant::combo_entry_t modes[] = {{L"Off", 0}, {L"On", 1}, {L"Auto", 5}, {nullptr, 0}};
const plant::combo_entry_t times[] = {{L"10", 10}, {L"20", 20}, {nullptr, 0}};
const plant::combo_entry_t with_zero[] = {{L"None", 0}, {L"10", 10}, {nullptr, 0}};

class ComboHandlerTest : public ::testing::Test {
protected:
    gui::combo_t* make_combo(bool read_only) { return window_.make_combo(read_only); }
    static gui::headless::fake_combo_t& fake(gui::combo_t* combo) { return gui::headless::fake_of(combo); }

    // The message of the document error get_value throws.
    template <class F>
    static std::string error_of(F&& f)
    {
        try {
            f();
        } catch (const doc::document_exception_simple_t& e) {
            return e.what();
        }
        return "(no error)";
    }

    gui::headless::environment_t env_;
    gui::headless::window_t window_{gui::headless::window_kind_e::panel_e};
};

TEST_F(ComboHandlerTest, FillSelectsTheRowWithTheValue)
{
    gui::combo_t* combo = make_combo(true);
    const gui::combo_handler_t handler(modes);
    EXPECT_TRUE(handler.fill(combo, 5));
    EXPECT_EQ(fake(combo).entry_texts(), (std::vector<std::wstring>{L"Off", L"On", L"Auto"}));
    EXPECT_EQ(combo->get_selected_index(), 2);
    EXPECT_EQ(handler.get_value(combo), 5);

    fake(combo).pick(L"On");
    EXPECT_EQ(handler.get_value(combo), 1);
}

TEST_F(ComboHandlerTest, ValueNotInTheTableLeavesNoSelectionAndGetValueThrows)
{
    gui::combo_t* combo = make_combo(true);
    const gui::combo_handler_t handler(modes);
    EXPECT_FALSE(handler.fill(combo, 7));
    EXPECT_EQ(combo->get_selected_index(), -1);
    EXPECT_EQ(error_of([&] { handler.get_value(combo); }), "Select one item from the drop-down menu");
}

TEST_F(ComboHandlerTest, NullComboIsAccepted)
{
    const gui::combo_handler_t handler(modes);
    EXPECT_FALSE(handler.fill(nullptr, 1));
    EXPECT_EQ(handler.get_value(nullptr), 0);
}

// An editable combo whose typed text equals an entry's text (no entry selected) gives
// that entry's value, not 0.
TEST_F(ComboHandlerTest, TypedTextOfAnEntryGivesThatEntrysValue)
{
    gui::combo_t* combo = make_combo(false);
    const gui::combo_handler_t handler(modes);
    handler.fill(combo, 7);
    fake(combo).type(L"On");
    EXPECT_EQ(handler.get_value(combo), 1);
    fake(combo).type(L"Auto");
    EXPECT_EQ(handler.get_value(combo), 5);
    fake(combo).type(L"on"); // the texts are compared case-sensitively
    EXPECT_EQ(error_of([&] { handler.get_value(combo); }), "Select one item from the drop-down menu");

    gui::combo_t* numbers = make_combo(false);
    const gui::combo_handler_int_t int_handler(modes, 300, 5);
    int_handler.fill(numbers, 45);
    fake(numbers).type(L"Off");
    EXPECT_EQ(int_handler.get_value(numbers), 0);
}

TEST_F(ComboHandlerTest, IntHandlerShowsAValueNotInTheTableAsTypedText)
{
    gui::combo_t* combo = make_combo(false);
    const gui::combo_handler_int_t handler(times, 300, 5);
    EXPECT_TRUE(handler.fill(combo, 45));
    EXPECT_EQ(combo->get_text(), L"45");
    EXPECT_EQ(combo->get_selected_index(), -1);
    EXPECT_EQ(handler.get_value(combo), 45);

    gui::combo_t* negative = make_combo(false);
    EXPECT_TRUE(handler.fill(negative, -7));
    EXPECT_EQ(negative->get_text(), L"-7");

    gui::combo_t* listed = make_combo(false);
    EXPECT_TRUE(handler.fill(listed, 20));
    EXPECT_EQ(listed->get_selected_index(), 1);
    EXPECT_EQ(handler.get_value(listed), 20);
}

TEST_F(ComboHandlerTest, IntHandlerLimitsTypedNumbersAndRefusesOtherTexts)
{
    gui::combo_t* combo = make_combo(false);
    const gui::combo_handler_int_t handler(times, 300, 5);
    handler.fill(combo, 45);

    const std::vector<std::pair<std::wstring, int>> accepted = {
        {L"3", 5}, {L"0", 5}, {L"5", 5}, {L"45", 45}, {L"300", 300}, {L"500", 300}, {L"4294967295", 300},
    };
    for (const auto& [text, value] : accepted) {
        fake(combo).type(text);
        EXPECT_EQ(handler.get_value(combo), value) << std::string(text.begin(), text.end());
    }
    for (const wchar_t* text : {L"045", L"+45", L"-45", L"4 5", L"", L"abc", L"45s", L"4294967296"}) {
        fake(combo).type(text);
        EXPECT_EQ(error_of([&] { handler.get_value(combo); }), "Insert a valid number")
            << std::string(text, text + wcslen(text));
    }
}

TEST_F(ComboHandlerTest, SelectedEntryOfTheIntHandlerIsNotLimited)
{
    gui::combo_t* combo = make_combo(false);
    const gui::combo_handler_int_t handler(with_zero, 300, 5);
    EXPECT_TRUE(handler.fill(combo, 0));
    EXPECT_EQ(handler.get_value(combo), 0);
}

} // namespace
