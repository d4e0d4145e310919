#include "gui/text_history.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "gui/headless_factory.hpp"

namespace {

using history_t = std::vector<std::wstring>;

TEST(text_with_history, lists_the_newest_first_and_keeps_each_text_once)
{
    gui::headless::environment_t env;
    gui::headless::window_t window(gui::headless::window_kind_e::modal_dialog_e);
    std::unique_ptr<gui::combo_t> owned(window.make_combo(false));
    auto& combo = dynamic_cast<gui::headless::fake_combo_t&>(*owned);
    gui::write_text_with_history(combo, L"10.0.0.9", history_t{L"10.0.0.1", L"10.0.0.2", L"10.0.0.3"});
    EXPECT_EQ(combo.entry_texts(), (history_t{L"10.0.0.3", L"10.0.0.2", L"10.0.0.1"}));
    EXPECT_EQ(combo.get_text(), L"10.0.0.9");

    struct row_t {
        const wchar_t* typed;
        history_t after;
    };
    history_t history{L"10.0.0.1"};
    for (const row_t& row : {row_t{L"10.0.0.2", {L"10.0.0.1", L"10.0.0.2"}},
                             row_t{L"10.0.0.1", {L"10.0.0.1", L"10.0.0.2"}},
                             row_t{L"", {L"10.0.0.1", L"10.0.0.2"}}}) {
        ASSERT_TRUE(combo.type(row.typed));
        std::wstring text = L"old";
        gui::read_text_with_history(combo, text, history);
        EXPECT_EQ(text, row.typed);
        EXPECT_EQ(history, row.after) << row.typed;
    }
}

} // namespace
