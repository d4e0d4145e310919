// Finding nodes: the match test of each mode, the order of the hits over the tree walker
// (pre-order after the starting node, no wrap-around), and the find dialog with its
// settings kept for the rest of the run.
#include <gtest/gtest.h>

#include "core/tree_walker.hpp"
#include "gui/aspects.hpp"
#include "gui/headless_factory.hpp"
#include "tools_plant.hpp"
#include "views/find.hpp"

namespace {

using plant::vertex_handle_t;
using mode_e = gui::find_settings_t::mode_e;

// Puts the process-wide settings back as the test found them.
struct settings_guard_t {
    gui::find_settings_t saved = gui::find_settings();
    ~settings_guard_t() { gui::find_settings() = saved; }
};

struct find_case_t {
    const char* what;
    int mode;
    std::wstring text;
    vertex_handle_t test::tools_plant_t::*start;  // null member: no start
    std::vector<vertex_handle_t test::tools_plant_t::*> hits;
};

TEST(find, hits_follow_the_tree_order_after_the_start_and_stop_at_the_end)
{
    using p = test::tools_plant_t;
    const std::vector<find_case_t> cases = {
        {"every node with the text, then none", mode_e::name_e, L"Flat 12", &p::root,
         {&p::flat12, &p::flat12_9, &p::flat12_10}},
        {"the text is case-sensitive", mode_e::name_e, L"flat 12", &p::root, {}},
        {"a part of a name outside the basic plane", mode_e::name_e, L"\U0001F600", &p::root, {&p::smiley}},
        {"the empty text: every following node", mode_e::name_e, L"", &p::zoe,
         {&p::smiley, &p::wide_a, &p::no_code, &p::block_b, &p::panel, &p::flat1}},
        {"the start is never reported, its sub-tree is searched", mode_e::name_e, L"Block", &p::block_a,
         {&p::block_b}},
        {"siblings of an ancestor after the start's branch", mode_e::name_e, L"Flat", &p::flat12_10,
         {&p::smiley, &p::wide_a, &p::flat1}},
        {"identifiers", mode_e::identifier_e, L"NL-", &p::root, {&p::panel}},
        {"status: devices with the edited flag, whatever the text", mode_e::status_e, L"Flat", &p::root,
         {&p::panel}},
        {"from the last node: none, no wrap-around", mode_e::name_e, L"", &p::flat1, {}},
        {"no start: none", mode_e::name_e, L"", nullptr, {}},
    };
    settings_guard_t guard;
    test::tools_plant_t plant;
    plant::tree_walk_categories_t walker(plant::tree_categories());
    const plant::vertex_list_t top = {plant.root};
    for (const find_case_t& c : cases) {
        gui::find_settings().mode = c.mode;
        gui::find_settings().text = c.text;
        std::vector<vertex_handle_t> expected, hits;
        for (auto hit : c.hits)
            expected.push_back(plant.*hit);
        vertex_handle_t at = c.start ? plant.*c.start : nullptr;
        while ((at = gui::find_next_vertex(plant.plant, walker, top, at)) && hits.size() <= expected.size())
            hits.push_back(at);
        EXPECT_EQ(hits, expected) << c.what;
    }
}

TEST(find, status_mode_is_set_for_find_unsync)
{
    settings_guard_t guard;
    gui::find_settings().mode = mode_e::name_e;
    gui::set_find_mode_status();
    EXPECT_EQ(gui::find_settings().mode, mode_e::status_e);
}

// Items the fake search steps through.
struct item_t : gui::tree_item_t {};

TEST(find, dialog_finds_until_no_more_matches_and_keeps_its_settings)
{
    settings_guard_t guard;
    gui::find_settings() = gui::find_settings_t{};
    gui::headless::environment_t env;
    item_t items[3];
    std::vector<gui::tree_item_t*> searched_from;
    auto search = [&](gui::tree_item_t* current) -> gui::tree_item_t* {
        searched_from.push_back(current);
        return current == &items[0] ? &items[1] : nullptr;
    };

    env.on_modal([&](gui::headless::window_t& w) {
        auto& text = w.combo_at(0);
        auto& mode = w.combo_at(1);
        EXPECT_FALSE(text.read_only());
        EXPECT_EQ(w.focused(), &text);
        EXPECT_EQ(mode.entry_texts(), (std::vector<std::wstring>{L"Name", L"Identifier", L"Status"}));
        EXPECT_EQ(mode.text(), L"Name");
        EXPECT_TRUE(text.type(L"Door"));
        w.button(L"Find").click();  // item 1
        EXPECT_TRUE(env.messages().empty());
        w.button(L"Find").click();  // none
        w.button(L"Find").click();  // still none, without searching
        EXPECT_TRUE(text.type(L"Gate"));
        EXPECT_TRUE(mode.pick(L"Identifier"));
        w.button(L"Find").click();
        w.button(L"Cancel").click();
    });
    gui::dialog_find_t dialog(search, &items[0]);
    EXPECT_EQ(dialog.show_modal(), 0);
    EXPECT_EQ(searched_from, (std::vector<gui::tree_item_t*>{&items[0], &items[1]}));
    EXPECT_EQ(dialog.current(), nullptr);
    const auto messages = env.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, L"No more matches");

    EXPECT_EQ(gui::find_settings().mode, mode_e::identifier_e);
    EXPECT_EQ(gui::find_settings().text, L"Gate");
    EXPECT_EQ(gui::find_settings().history, (std::vector<std::wstring>{L"Door", L"Gate"}));

    // The next dialog opens with the last settings, the latest text first; "Status" puts
    // its own text in the field.
    env.on_modal([&](gui::headless::window_t& w) {
        auto& text = w.combo_at(0);
        EXPECT_EQ(text.entry_texts(), (std::vector<std::wstring>{L"Gate", L"Door"}));
        EXPECT_EQ(text.text(), L"Gate");
        EXPECT_EQ(w.combo_at(1).text(), L"Identifier");
        EXPECT_TRUE(w.combo_at(1).pick(L"Status"));
        EXPECT_EQ(text.text(), L"Not programmed");
        w.button(L"Find").click();
        w.button(L"Cancel").click();
    });
    gui::dialog_find_t second(search, nullptr);
    second.show_modal();
    EXPECT_EQ(gui::find_settings().mode, mode_e::status_e);
    EXPECT_EQ(gui::find_settings().history, (std::vector<std::wstring>{L"Door", L"Gate", L"Not programmed"}));
}

} // namespace
