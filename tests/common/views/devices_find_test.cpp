// The devices view's search: found nodes in collapsed branches get their items and are
// selected, "Find unsync." selects the next device to program, and the Find dialog opened
// from the view walks from the selected item.
#include <gtest/gtest.h>

#include "gui/headless_factory.hpp"
#include "shell/main_window.hpp"
#include "support/restore.hpp"
#include "tools_plant.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "views/find.hpp"
#include "views/plant_tools.hpp"
#include "views/tree_wrapper.hpp"
#include "support/window_commands.hpp"

namespace {

struct devices_find_test : ::testing::Test {
    gui::find_settings_t saved = gui::find_settings();
    gui::headless::environment_t env;
    std::unique_ptr<gui::widget_factory_t> frame{gui::make_frame_factory(nullptr)};
    test::tools_plant_t p;
    std::shared_ptr<doc::view_tree_t> view = doc::view_tree_t::create(p.document, frame.get());

    devices_find_test() { p.document.add_view(view); }
    ~devices_find_test() override
    {
        p.document.remove_view(view.get());
        gui::find_settings() = saved;
    }

    gui::headless::fake_tree_t& tree() { return gui::headless::fake_of(view->plant_tree()); }
    plant::vertex_handle_t selected_vertex() { return gui::find_item_value(tree().selected()); }
};

TEST_F(devices_find_test, found_nodes_get_their_items_and_are_selected)
{
    gui::find_settings().mode = gui::find_settings_t::name_e;
    gui::find_settings().text = L"Flat 1";
    ASSERT_EQ(view->wrapper().find_item(p.flat12), nullptr);  // a collapsed branch
    gui::tree_item_t* item = view->wrapper().find_item(p.root);
    std::vector<plant::vertex_handle_t> hits;
    while ((item = view->find_next(item)) && hits.size() < 10) {
        EXPECT_EQ(tree().selected(), tree().own(item));
        EXPECT_TRUE(tree().is_item_visible(item));
        hits.push_back(gui::find_item_value(item));
    }
    EXPECT_EQ(hits, (std::vector<plant::vertex_handle_t>{p.flat12, p.flat12_9, p.flat12_10, p.flat1}));
    EXPECT_EQ(selected_vertex(), p.flat1);  // no match left: the selection stays
    EXPECT_EQ(view->find_next(nullptr), nullptr);
}

TEST_F(devices_find_test, find_unsynced_selects_the_next_device_to_program)
{
    gui::find_settings().mode = gui::find_settings_t::name_e;
    doc::find_unsynced(p.document, p.root);
    EXPECT_EQ(selected_vertex(), p.panel);
    EXPECT_EQ(gui::find_settings().mode, gui::find_settings_t::status_e);
    // Nothing after the last device to program: the selection stays.
    doc::find_unsynced(p.document, p.panel);
    EXPECT_EQ(selected_vertex(), p.panel);
    EXPECT_TRUE(env.messages().empty());
}

TEST_F(devices_find_test, dialog_walks_from_the_selected_item)
{
    gui::find_settings() = gui::find_settings_t{};
    tree().click(view->wrapper().find_item(p.site));
    env.on_modal([&](gui::headless::window_t& w) {
        EXPECT_TRUE(w.combo_at(0).type(L"Block"));
        w.button(L"Find").click();
        EXPECT_EQ(selected_vertex(), p.block_a);
        w.button(L"Find").click();
        EXPECT_EQ(selected_vertex(), p.block_b);
        EXPECT_TRUE(env.messages().empty());
        w.button(L"Find").click();
        w.button(L"Cancel").click();
    });
    view->open_find();
    const auto messages = env.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"No more matches");
}

TEST_F(devices_find_test, context_menu_reaches_the_installed_tools)
{
    test::restore_t<doc::devices_menu_services_t> menu_services(doc::devices_menu_services());
    test::restore_t<gui::main_window_services_t> main_services(gui::main_window_services());
    test::restore_t<gui::window_commands_t> main_services_commands(gui::main_window_commands());
    gui::install_plant_tools();
    EXPECT_TRUE(test::window_command_registered(gui::window_command::phone_book));

    gui::find_settings().mode = gui::find_settings_t::name_e;
    env.on_popup([](gui::headless::fake_menu_t& menu) { EXPECT_TRUE(menu.choose(L"Find unsync.")); });
    view->show_context_menu(view->wrapper().find_item(p.root));
    EXPECT_EQ(selected_vertex(), p.panel);
    EXPECT_EQ(gui::find_settings().mode, gui::find_settings_t::status_e);

    // "Set globally" on Block B with the dialog's first scheme ("Block, number" from 1).
    env.on_popup([](gui::headless::fake_menu_t& menu) { EXPECT_TRUE(menu.choose(L"Set globally")); });
    env.on_modal([&](gui::headless::window_t& w) {
        env.pump();
        w.button(L"OK").click();
    });
    view->show_context_menu(view->wrapper().reveal_item(p.block_b));
    EXPECT_EQ(p.user_data(p.flat1).name_, L"Block B 1");
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
}

} // namespace
