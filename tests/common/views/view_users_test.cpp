// The unit view over headless widgets: its trees, the unit tree of a selected plate or
// group, drops from the user tree, the link toggles of the context menu, and its menu.
#include <gtest/gtest.h>

#include "common/views/unit_fixture.hpp"
#include "gui/menus.hpp"
#include "views/view_users.hpp"
#include "views_fixture.hpp"

namespace unit_test {
namespace {

using gui::headless::window_kind_e;
using strings_t = std::vector<std::wstring>;

struct view_fixture_t : unit_plant_t {
    gui::headless::window_t frame{window_kind_e::frame_e};
    std::shared_ptr<doc::view_users_t> view;

    view_fixture_t()
    {
        view = doc::view_users_t::create(document, &frame);
        document.add_view(view);
    }

    gui::tree_t* device_tree() { return view->device_wrapper().tree(); }
    gui::tree_t* user_tree() { return view->user_wrapper().tree(); }
    gui::tree_t* unit_tree() { return view->unit_wrapper().tree(); }
    strings_t unit(bool icons = false) { return views_test::dump(views_test::fake(unit_tree()), icons); }

    void select(vertex_handle_t v) { view->on_device_selected(view->device_wrapper().reveal_item(v)); }
    gui::tree_item_t* unit_item(vertex_handle_t v, plant::category_t c)
    {
        return view->unit_wrapper().find_item({v, c});
    }
    // Drags the node from the user tree onto the unit tree's item of (v, c).
    void drag(vertex_handle_t node, vertex_handle_t v, plant::category_t c)
    {
        view->begin_user_drag(view->user_wrapper().reveal_item(node));
        gui::tree_item_t* target = unit_item(v, c);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(view->unit_accepts(target));
        view->unit_drop(target);
    }
    strings_t labels(const std::vector<doc::view_users_t::entry_t>& entries)
    {
        strings_t out;
        for (const auto& entry : entries)
            out.push_back(entry.label.empty() ? L"-" : entry.label);
        return out;
    }
    void choose(const std::vector<doc::view_users_t::entry_t>& entries, const std::wstring& label)
    {
        for (const auto& entry : entries)
            if (entry.label == label && entry.action)
                return entry.action();
        FAIL() << "no entry";
    }
};

TEST(UnitView, UpperTreesFollowTheirRules)
{
    view_fixture_t f;
    f.view->device_wrapper().expand_to_depth(f.device_tree()->get_first_child(nullptr), 6);
    f.view->user_wrapper().expand_to_depth(f.user_tree()->get_first_child(nullptr), 6);
    // The door module is in neither list; the porter only in the user tree; the Tarn plate
    // only in the device tree.
    EXPECT_EQ(views_test::dump(views_test::fake(f.device_tree())),
              (strings_t{L"Plant", L"  Block A", L"    User 1", L"    User 2", L"  Block B", L"    User 3", L"  Plate",
                         L"  Tarn block", L"    Tarn plate"}));
    EXPECT_EQ(views_test::dump(views_test::fake(f.user_tree())),
              (strings_t{L"Plant", L"  Block A", L"    User 1", L"    User 2", L"  Block B", L"    User 3",
                         L"  Plate", L"  Tarn block", L"    Porter"}));
    EXPECT_EQ(f.view->get_name(), L"Unit view");
    EXPECT_EQ(f.view->get_icon(), L"users.png");
}

TEST(UnitView, SelectingAPlateShowsItsLinkCategories)
{
    view_fixture_t f;
    f.link(f.calls, f.block_a);
    f.link(f.calls, f.user2, plant::side_link_color_e);
    f.select(f.plate);
    ASSERT_TRUE(f.view->unit_tree_active());
    f.view->unit_wrapper().expand_to_depth(f.unit_tree()->get_first_child(nullptr), 6);
    EXPECT_EQ(f.unit(), (strings_t{L"Plate", L"  Calls", L"    Block A", L"      User 1", L"  Self activation",
                                   L"  Access control", L"  Show on display"}));

    // A node without link pads and not a group leaves the unit tree empty.
    f.select(f.user1);
    EXPECT_FALSE(f.view->unit_tree_active());
    EXPECT_TRUE(f.unit().empty());
    // Switching away empties it too.
    f.select(f.plate);
    f.view->notify(0);
    EXPECT_TRUE(f.unit().empty());
}

TEST(UnitView, ADropLinksAndTheUnitTreeFollows)
{
    view_fixture_t f;
    f.select(f.plate);
    f.drag(f.block_b, f.calls, plant::user_group_e);
    EXPECT_EQ(f.links(), (std::vector<link_t>{{f.plate, plant::user_group_e, f.block_b, 0}}));
    EXPECT_EQ(f.key_calls.size(), 1u);
    f.view->unit_wrapper().expand_to_depth(f.unit_item(f.calls, plant::user_group_e), 6);
    EXPECT_EQ(f.unit(), (strings_t{L"Plate", L"  Calls", L"    Block B", L"      User 3", L"  Self activation",
                                   L"  Access control", L"  Show on display"}));

    // Undo takes the link back, and the unit tree with it.
    f.document.undo(f.document);
    EXPECT_TRUE(f.links().empty());
    EXPECT_EQ(f.unit(), (strings_t{L"Plate", L"  Calls", L"  Self activation", L"  Access control",
                                   L"  Show on display"}));
}

TEST(UnitView, TogglesOfTheContextMenu)
{
    view_fixture_t f;
    f.link(f.calls, f.block_a);
    f.select(f.plate);
    f.view->unit_wrapper().expand_to_depth(f.unit_tree()->get_first_child(nullptr), 6);

    gui::tree_item_t* user = f.unit_item(f.user1, plant::user_group_e);
    ASSERT_NE(user, nullptr);
    auto entries = f.view->unit_tree_entries(user);
    EXPECT_EQ(f.labels(entries), (strings_t{L"Expand", L"Collapse", L"-", L"Enable all", L"Delete call"}));
    f.choose(entries, L"Delete call");
    EXPECT_EQ(f.links(), sorted({{f.plate, plant::user_group_e, f.block_a, 0},
                                 {f.plate, plant::user_group_e, f.user1, plant::side_link_color_e},
                                 {f.plate, plant::user_visible_e, f.user1, plant::side_link_color_e}}));
    // The excluded user leaves the calls.
    EXPECT_EQ(f.unit_item(f.user1, plant::user_group_e), nullptr);

    // The category item offers to empty the category.
    entries = f.view->unit_tree_entries(f.unit_item(f.calls, plant::user_group_e));
    EXPECT_EQ(f.labels(entries), (strings_t{L"Expand", L"Collapse", L"-", L"Delete call"}));
    f.choose(entries, L"Delete call");
    EXPECT_TRUE(f.links().empty());
    EXPECT_EQ(f.document.get_undo_list().size(), 2u);
}

TEST(UnitView, AnUnlinkedNodeDrawsItsDisabledImage)
{
    view_fixture_t f;
    f.link(f.calls, f.user3);
    f.select(f.plate);
    f.view->unit_wrapper().expand_to_depth(f.unit_item(f.calls, plant::user_group_e), 6);
    gui::tree_item_t* block = f.unit_item(f.block_b, plant::user_group_e);
    ASSERT_NE(block, nullptr);
    auto& fake_block = dynamic_cast<gui::headless::fake_tree_item_t&>(*block);
    EXPECT_EQ(fake_block.image_name_, gui::make_icon_name(L"default.ico", L"D"));
    auto& fake_user = dynamic_cast<gui::headless::fake_tree_item_t&>(*f.unit_item(f.user3, plant::user_group_e));
    EXPECT_EQ(fake_user.image_name_, L"default.ico");
    // The way down offers to link the block itself.
    EXPECT_EQ(f.labels(f.view->unit_tree_entries(block)), (strings_t{L"Expand", L"Collapse", L"-", L"Restore call"}));

    // An activation item is never offered as off.
    f.link(f.selfact, f.user1);
    f.select(f.plate);
    f.view->unit_wrapper().expand_to_depth(f.unit_item(f.selfact, plant::selfact_e), 6);
    gui::tree_item_t* activated_block = f.unit_item(f.block_a, plant::selfact_e);
    ASSERT_NE(activated_block, nullptr);
    EXPECT_EQ(f.labels(f.view->unit_tree_entries(activated_block)),
              (strings_t{L"Expand", L"Collapse", L"-", L"Enable all", L"Disable activation"}));
}

TEST(UnitView, PrivacyAndVisibilityEntries)
{
    view_fixture_t f;
    auto& users = f.view->user_wrapper();
    const auto block = f.view->upper_tree_entries(users, users.reveal_item(f.block_a));
    EXPECT_EQ(f.labels(block), (strings_t{L"Expand", L"Collapse", L"Add unit privacy", L"Remove unit privacy",
                                          L"Add visibility rules"}));
    const auto user = f.view->upper_tree_entries(users, users.reveal_item(f.user1));
    EXPECT_EQ(f.labels(user), (strings_t{L"Expand", L"Collapse", L"Add visibility rules"}));
    f.choose(user, L"Add visibility rules");
    EXPECT_NE(f.plant.find_pad(f.user1, plant::user_visible_e), nullptr);
    const auto again = f.view->upper_tree_entries(users, users.reveal_item(f.user1));
    EXPECT_EQ(f.labels(again), (strings_t{L"Expand", L"Collapse", L"Remove visibility rules"}));
    auto& devices = f.view->device_wrapper();
    EXPECT_EQ(f.labels(f.view->upper_tree_entries(devices, devices.reveal_item(f.plate))),
              (strings_t{L"Expand", L"Collapse"}));
}

TEST(UnitView, MenuAndShortcutsAreMadeAnewOnEveryActivation)
{
    view_fixture_t f;
    std::unique_ptr<gui::menu_item_t> menu(f.frame.make_menu(L"View"));
    auto& fake_menu = dynamic_cast<gui::headless::fake_menu_t&>(*menu);
    for (int round = 0; round < 2; ++round) {
        f.view->activate(menu.get());
        EXPECT_EQ(fake_menu.labels(), (strings_t{L"Undo", L"Redo"}));
        f.view->activate(nullptr);
    }
    f.view->activate(menu.get());
    f.select(f.plate);
    f.drag(f.user1, f.access, plant::badge_reader_e);
    ASSERT_FALSE(f.links().empty());
    ASSERT_TRUE(fake_menu.choose(L"Undo"));
    EXPECT_TRUE(f.links().empty());
    ASSERT_TRUE(fake_menu.choose(L"Redo"));
    EXPECT_FALSE(f.links().empty());
}

TEST(UnitView, AGroupShowsItsSelfActivationList)
{
    view_fixture_t f;
    dynamic_cast<plant::node_addressable_t&>(f.plant.data(f.block_a)).address_ =
        plant::addresses::get_category_start(0) + 0x10;
    f.link(f.selfact, f.block_a);
    f.select(f.block_a);
    ASSERT_TRUE(f.view->unit_tree_active());
    EXPECT_EQ(f.unit(), (strings_t{L"Block A", L"  Self activation", L"    Plate"}));
    const auto entries = f.view->unit_tree_entries(f.unit_item(f.plate, plant::selfact_e));
    EXPECT_EQ(f.labels(entries), (strings_t{L"Expand", L"Collapse", L"-", L"Move up", L"Move down", L"-",
                                            L"Disable activation"}));
    f.choose(entries, L"Disable activation");
    EXPECT_EQ(f.links(), sorted({{f.plate, plant::selfact_e, f.block_a, plant::side_link_color_e}}));
}

} // namespace
} // namespace unit_test
