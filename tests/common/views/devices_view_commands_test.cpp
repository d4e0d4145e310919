// The devices view's clipboard, delete, drop and context menu as the user reaches them: the
// Edit menu, the context menu of the plant tree and a drag from the palette, through the
// headless window makers.
#include <gtest/gtest.h>

#include "addressing/allocation.hpp"
#include "clipboard_fixture.hpp"
#include "gui/key_state.hpp"
#include "gui/menus.hpp"
#include "gui/headless_factory.hpp"
#include "programming/program_commands.hpp"
#include "support/restore.hpp"
#include "views/devices_view.hpp"

using namespace clipboard_test;
using gui::headless::fake_menu_t;
using gui::headless::fake_tree_t;
using gui::headless::window_kind_e;

namespace {

struct devices_view_commands_test : ::testing::Test {
    devices_view_commands_test()
        : frame(window_kind_e::frame_e), notebook(frame.make_notebook(nullptr)), menu(frame.make_menu(L"Edit"))
    {
        notebook->set_client_size({1000, 700});
        block_a = plant.block(plant.build.root, L"Block A");
        plant.device(block_a, L"Door 1", L"4D0001");
        block_b = plant.block(plant.build.root, L"Block B");
        view = doc::view_tree_t::create(plant.document, notebook.get());
        plant.document.attach_view(view, menu.get(), nullptr, nullptr);
        view->activate(menu.get());
    }
    fake_menu_t& edit() { return dynamic_cast<fake_menu_t&>(*menu); }
    fake_tree_t& tree() { return dynamic_cast<fake_tree_t&>(*view->plant_tree()); }
    gui::tree_item_t* item(vertex_handle_t vertex) { return view->wrapper().reveal_item(vertex); }
    std::vector<std::wstring> child_texts(vertex_handle_t vertex)
    {
        std::vector<std::wstring> texts;
        for (gui::tree_item_t* child : view->wrapper().child_items(item(vertex)))
            texts.push_back(tree().get_item_text(child));
        return texts;
    }

    gui::headless::environment_t env;
    clipboard_scope_t clipboard;
    clip_plant_t plant;
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
    std::unique_ptr<gui::menu_item_t> menu;
    std::shared_ptr<doc::view_tree_t> view;
    vertex_handle_t block_a = nullptr, block_b = nullptr;
};

TEST_F(devices_view_commands_test, copy_and_paste_from_the_edit_menu_and_the_context_menu)
{
    // Edit menu on the selection: Copy on Block A, Paste on Block B.
    ASSERT_TRUE(tree().click(item(block_a)));
    ASSERT_TRUE(edit().choose(L"Copy"));
    ASSERT_TRUE(tree().click(item(block_b)));
    ASSERT_TRUE(edit().choose(L"Paste"));
    EXPECT_EQ(named(plant.plant(), L"Block A").size(), 2u);
    view->wrapper().refresh_item(item(block_b), 1);
    EXPECT_EQ(child_texts(block_b), (std::vector<std::wstring>{L"Block A"}));
    EXPECT_TRUE(addresses_unique(plant.plant()));

    // Context menu: Delete on the pasted copy, then Undo brings it back.
    vertex_handle_t copy = named(plant.plant(), L"Block A")[1];
    env.on_popup([](fake_menu_t& popup) { EXPECT_TRUE(popup.choose(L"Delete")); });
    ASSERT_TRUE(tree().right_click(item(copy)));
    EXPECT_EQ(named(plant.plant(), L"Block A").size(), 1u);
    ASSERT_TRUE(edit().choose(L"Undo"));
    EXPECT_EQ(named(plant.plant(), L"Block A").size(), 2u);
}

TEST_F(devices_view_commands_test, context_menu_lists_the_entries_and_with_control_only_add)
{
    std::vector<std::wstring> labels;
    env.on_popup([&labels](fake_menu_t& popup) { labels = popup.labels(); });
    ASSERT_TRUE(tree().right_click(item(block_a)));
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Cut", L"Copy", L"Paste", L"Delete", L"-", L"Expand", L"Collapse",
                                                 L"Find unsync.", L"Add", L"Addressing structure",
                                                 L"Check duplicated addresses"}));

    auto previous = gui::set_control_key_query([] { return true; });
    labels.clear();
    env.on_popup([&labels](fake_menu_t& popup) { labels = popup.labels(); });
    ASSERT_TRUE(tree().right_click(item(block_a)));
    gui::set_control_key_query(previous);
    EXPECT_FALSE(labels.empty());
    for (const auto& label : labels)
        EXPECT_NE(label, L"Cut");
}

TEST_F(devices_view_commands_test, a_type_dragged_from_the_palette_lands_under_the_block)
{
    auto& palette = dynamic_cast<fake_tree_t&>(*view->palette());
    gui::tree_item_t* entry = palette.find(device_key);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(palette.begin_drag(entry));
    EXPECT_TRUE(tree().drag_over(item(block_a)));
    ASSERT_TRUE(tree().drop(item(block_a)));
    palette.end_drag(nullptr);
    auto made = named(plant.plant(), device_key);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(plant::find_parent_node(plant.plant(), made[0], plant::tree_categories()), block_a);
    EXPECT_NE(address_of(plant.plant(), made[0]), 0u);
    EXPECT_TRUE(addresses_unique(plant.plant()));
    EXPECT_TRUE(tree().own(item(block_a))->expanded_);
    EXPECT_EQ(view->drag_handler(), nullptr) << "the drag source is forgotten after the drop";
}

TEST_F(devices_view_commands_test, check_duplicated_addresses_from_the_menu_says_when_there_are_none)
{
    // The check shows its own box for a duplicate; the menu adds one for a clean plant.
    for (const bool clean : {true, false}) {
        SCOPED_TRACE(clean ? "clean" : "duplicates");
        env.clear_messages();
        int calls = 0;
        test::restore_t hook(net::run_services().check_duplicated_addresses, [&](doc::document_t& checked) {
            EXPECT_EQ(&checked, &plant.document);
            ++calls;
            return clean;
        });
        env.on_popup([](fake_menu_t& popup) { EXPECT_TRUE(popup.choose(L"Check duplicated addresses")); });
        ASSERT_TRUE(tree().right_click(item(block_a)));
        EXPECT_EQ(calls, 1);
        const auto messages = env.messages();
        if (clean) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, L"No duplicated addresses found.") << "the fall-back without the check's text";
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

} // namespace
