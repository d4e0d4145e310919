// The code-prefix and alphanumeric-string editors on the headless widget factory: the grid
// they show, adding and removing rows, the cell checks on "Ok" and the rows they return.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/headless_factory.hpp"
#include "panels/code_list_editors.hpp"

using gui::headless::environment_t;
using gui::headless::fake_grid_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;
using plant::text_pair_list_t;

namespace {

struct code_list_editors_test : ::testing::Test {
    // Runs the editor with the script as the user; returns show_modal's result.
    template <class Editor>
    int run(Editor& editor, std::function<void(window_t&, fake_grid_t&)> script)
    {
        env.on_modal([script](window_t& w) { script(w, w.grid_at(0)); });
        return editor.show_modal();
    }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }

    environment_t env;
    window_t parent{window_kind_e::frame_e};
};

TEST_F(code_list_editors_test, an_empty_list_shows_eight_rows_and_returns_nothing)
{
    const text_pair_list_t list;
    plant::dialog_code_prefixes_t editor(&parent, list);
    std::vector<std::wstring> titles;
    int rows = 0;
    bool closes = false;
    EXPECT_EQ(run(editor,
                  [&](window_t& w, fake_grid_t& grid) {
                      rows = grid.get_row_count();
                      for (const auto& [column, spec] : grid.column_specs_)
                          titles.push_back(spec.label);
                      EXPECT_EQ(grid.column_specs_.at(1).width, 117);
                      EXPECT_TRUE(w.label(L"Edit code prefixes and corresponding numeric code").visible());
                      closes = w.has_close_handler();
                      w.button(L"Ok").click();
                  }),
              1);
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Text", L"Prefix code"}));
    EXPECT_TRUE(closes);
    text_pair_list_t out{{L"OLD", L"1"}};
    editor.read_grid(out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(code_list_editors_test, a_long_list_grows_the_grid_and_remove_takes_the_reported_row)
{
    text_pair_list_t list;
    for (int i = 0; i < 12; ++i)
        list.emplace_back(L"T" + std::to_wstring(i), std::to_wstring(i));
    plant::dialog_code_prefixes_t editor(&parent, list);
    std::vector<int> counts;
    EXPECT_EQ(run(editor,
                  [&](window_t& w, fake_grid_t& grid) {
                      counts.push_back(grid.get_row_count());
                      // Before any cell was reported the first row goes.
                      w.button(L"Remove").click();
                      counts.push_back(grid.get_row_count());
                      EXPECT_EQ(grid.get_cell_text(0, 0), L"T1");
                      // The reported row, clamped to the last row once fewer are left.
                      grid.pick_cell(10, 1);
                      w.button(L"Remove").click();
                      w.button(L"Remove").click();
                      w.button(L"Add").click();
                      counts.push_back(grid.get_row_count());
                      EXPECT_EQ(grid.get_cell_text(8, 0), L"T9");
                      EXPECT_EQ(grid.get_cell_text(9, 0), L"");
                      w.button(L"Ok").click();
                  }),
              1);
    EXPECT_EQ(counts, (std::vector<int>{12, 11, 10}));
    text_pair_list_t out;
    editor.read_grid(out);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out.front(), (std::pair<std::wstring, std::wstring>{L"T1", L"1"}));
    EXPECT_EQ(out.back(), (std::pair<std::wstring, std::wstring>{L"T9", L"9"}));
}

TEST_F(code_list_editors_test, cancel_returns_0_and_the_list_stays)
{
    const text_pair_list_t list{{L"AB", L"12"}};
    plant::dialog_code_alpha_strings_t editor(&parent, list);
    EXPECT_EQ(run(editor,
                  [](window_t& w, fake_grid_t& grid) {
                      EXPECT_EQ(grid.get_column_count(), 1);
                      EXPECT_EQ(grid.get_cell_text(0, 0), L"AB");
                      grid.set_cell_text(L"CD", 0, 0);
                      w.button(L"Remove").click();
                      w.button(L"Cancel").click();
                  }),
              0);
    EXPECT_EQ(list, (text_pair_list_t{{L"AB", L"12"}}));
}

// One grid filled by the user, "Ok" pressed, then Cancel when the editor stayed open.
struct code_cells_case_t {
    const char* name;
    bool prefixes;  // else the alphanumeric editor
    std::vector<std::vector<std::wstring>> rows;
    std::wstring message;      // empty: accepted
    text_pair_list_t returned; // when accepted
};

void PrintTo(const code_cells_case_t& c, std::ostream* os) { *os << c.name; }

class code_list_cells : public code_list_editors_test, public ::testing::WithParamInterface<code_cells_case_t> {};

TEST_P(code_list_cells, ok_checks_every_cell_and_returns_the_filled_rows)
{
    const code_cells_case_t& c = GetParam();
    const text_pair_list_t list;
    std::unique_ptr<plant::code_list_editor_t> editor;
    if (c.prefixes)
        editor = std::make_unique<plant::dialog_code_prefixes_t>(&parent, list);
    else
        editor = std::make_unique<plant::dialog_code_alpha_strings_t>(&parent, list);
    bool stayed_open = false;
    const int result = run(*editor, [&](window_t& w, fake_grid_t& grid) {
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            for (std::size_t k = 0; k < c.rows[r].size(); ++k)
                grid.set_cell_text(c.rows[r][k], static_cast<int>(r), static_cast<int>(k));
        w.button(L"Ok").click();
        stayed_open = !w.is_ended();
        if (stayed_open)
            w.button(L"Cancel").click();
    });
    if (c.message.empty()) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(messages().empty());
        text_pair_list_t out;
        editor->read_grid(out);
        EXPECT_EQ(out, c.returned);
    } else {
        EXPECT_TRUE(stayed_open);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(messages(), std::vector<std::wstring>{c.message});
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, code_list_cells,
    ::testing::Values(
        code_cells_case_t{"prefix_without_code_is_dropped", true, {{L"AB", L""}, {L"", L"12"}, {L"CD", L"34"}}, L"",
                          {{L"CD", L"34"}}},
        code_cells_case_t{"prefix_code_with_a_letter",
                          true,
                          {{L"AB", L"12"}, {L"", L""}, {L"CD", L"12a"}},
                          L"Error in row 3, column Prefix code:\nCharacter 'a' is not allowed (only 0123456789 are)",
                          {}},
        code_cells_case_t{"prefix_text_of_nine", true, {{L"ABCDEFGHI", L"1"}},
                          L"Error in row 1, column Text:\ntoo long, maximum size is 8", {}},
        code_cells_case_t{"string_of_seven", false, {{L"ABCDEFG"}, {L""}, {L"\u00C4BC"}}, L"",
                          {{L"ABCDEFG", L""}, {L"\u00C4BC", L""}}},
        code_cells_case_t{"string_of_eight", false, {{L"ABCDEFG"}, {L"ABCDEFGH"}},
                          L"Error in row 2, column Text:\ntoo long, maximum size is 7", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
