// The view tree wrapper over a headless tree: lazy filling, reconciling after changes,
// removal and icon names.
#include "views/tree_wrapper.hpp"

#include <gtest/gtest.h>

#include "core/transaction.hpp"
#include "views/tree_walkers.hpp"
#include "views_fixture.hpp"

namespace {

using gui::headless::fake_tree_t;
using gui::headless::window_kind_e;
using plant::vertex_handle_t;
using strings_t = std::vector<std::wstring>;

// root
//   A
//     A1
//       A11
//     A2
//   B
//     B1
class wrapper_test : public ::testing::Test {
protected:
    wrapper_test() : frame(window_kind_e::frame_e), build(document)
    {
        root = build.node(L"devroot", L"root", nullptr);
        a = build.node(L"area", L"A", root);
        a1 = build.node(L"area", L"A1", a);
        a11 = build.node(L"area", L"A11", a1);
        a2 = build.node(L"area", L"A2", a);
        b = build.node(L"area", L"B", root);
        b1 = build.node(L"area", L"B1", b);
        wrapper = std::make_unique<gui::view_tree_wrapper_t>(
            document, std::make_unique<plant::tree_walk_categories_t>(plant::tree_categories()), frame.make_tree());
        // As the views do: an expanded item is filled one level deeper.
        wrapper->tree()->set_expand_callback([this](gui::tree_item_t* item) { wrapper->refresh_item(item, 1); });
        wrapper->tree()->set_image_list(frame.make_image_list(L"Graphics", 0));
    }

    fake_tree_t& tree() { return views_test::fake(wrapper->tree()); }
    strings_t shown() { return views_test::dump(tree()); }
    gui::tree_item_t* item_of(vertex_handle_t v) { return wrapper->find_item(v); }

    gui::headless::window_t frame;
    test::test_document_t document;
    views_test::plant_builder_t build;
    vertex_handle_t root, a, a1, a11, a2, b, b1;
    std::unique_ptr<gui::view_tree_wrapper_t> wrapper;
};

TEST_F(wrapper_test, add_item_creates_the_levels_asked_for)
{
    struct case_t {
        int depth;
        strings_t expected;
    };
    for (const case_t& c : {case_t{0, {L"root"}},
                            case_t{1, {L"root", L"  A", L"  B"}},
                            case_t{2, {L"root", L"  A", L"    A1", L"    A2", L"  B", L"    B1"}}}) {
        wrapper->clear();
        EXPECT_EQ(wrapper->item_count(), 0u);
        wrapper->add_item(nullptr, root, c.depth);
        EXPECT_EQ(shown(), c.expected) << c.depth;
        EXPECT_EQ(wrapper->item_count(), c.expected.size());
    }
    EXPECT_EQ(wrapper->add_item(nullptr, nullptr, 3), nullptr);
}

TEST_F(wrapper_test, expand_to_depth_refreshes_and_opens_that_many_levels)
{
    wrapper->add_item(nullptr, root, 1);
    wrapper->expand_to_depth(item_of(root), 0);
    EXPECT_FALSE(tree().own(item_of(root))->expanded_);
    wrapper->expand_to_depth(item_of(root), 1);
    EXPECT_TRUE(tree().own(item_of(root))->expanded_);
    EXPECT_FALSE(tree().own(item_of(a))->expanded_);
    // One level deeper than shown is filled, so that the children can be opened.
    EXPECT_EQ(shown(), (strings_t{L"root", L"  A", L"    A1", L"    A2", L"  B", L"    B1"}));
    wrapper->expand_to_depth(item_of(root), 6);
    EXPECT_TRUE(tree().own(item_of(a1))->expanded_);
    EXPECT_NE(item_of(a11), nullptr);
    wrapper->collapse_recursive(item_of(root));
    for (vertex_handle_t v : {root, a, a1, b})
        EXPECT_FALSE(tree().own(item_of(v))->expanded_);
}

TEST_F(wrapper_test, refresh_keeps_positions_removes_the_detached_and_appends_the_new)
{
    wrapper->add_item(nullptr, root, 3);
    // A is detached from the root; C is attached before B in the walker's order.
    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(document.plant_, build.tree_pad(root), a, edge));
    document.plant_.remove_edge(edge);
    vertex_handle_t c = build.node(L"area", L"C", nullptr);
    build.attach(c, build.tree_pad(root));
    wrapper->refresh_item(item_of(root), 1);
    EXPECT_EQ(shown(), (strings_t{L"root", L"  B", L"    B1", L"  C"}));
    EXPECT_EQ(item_of(a1), nullptr) << "the descendants of a removed item leave the map";
    EXPECT_EQ(item_of(a11), nullptr);
    wrapper->refresh_item(nullptr, 1);
}

TEST_F(wrapper_test, a_vertex_under_two_parents_has_two_items)
{
    build.attach(b1, build.tree_pad(a));
    wrapper->add_item(nullptr, root, 2);
    EXPECT_EQ(wrapper->find_items(b1).size(), 2u);
    wrapper->remove_item(b1, wrapper->find_items(b1).back());
    EXPECT_EQ(wrapper->find_items(b1).size(), 1u);
    wrapper->add_item(item_of(b), b1, 0);
    wrapper->remove_item(b1, nullptr);
    EXPECT_TRUE(wrapper->find_items(b1).empty());
    EXPECT_EQ(shown(), (strings_t{L"root", L"  A", L"    A1", L"    A2", L"  B"}));
}

TEST_F(wrapper_test, reveal_item_fills_the_ancestor_chain_with_siblings)
{
    wrapper->add_item(nullptr, root, 0);
    gui::tree_item_t* revealed = wrapper->reveal_item(a11);
    EXPECT_NE(revealed, nullptr);
    EXPECT_EQ(revealed, item_of(a11));
    EXPECT_NE(item_of(a2), nullptr) << "siblings come with the chain";
    EXPECT_NE(item_of(b), nullptr);
    EXPECT_EQ(wrapper->reveal_item(nullptr), nullptr);
}

TEST_F(wrapper_test, apply_changes_after_commands_and_their_undo)
{
    wrapper->add_item(nullptr, root, 1);
    tree().expand_by_user(item_of(root));
    // A new child of the visible root gets an item; one of the collapsed A does not.
    vertex_handle_t fresh, hidden;
    {
        doc::transaction_t transaction(document);
        fresh = document.add_vertex(boost::make_shared<plant::node_named_t>(L"new", views_test::type_of(L"area")));
        document.add_edge(build.tree_pad(root), fresh, 0, plant::attach_color_e);
        hidden = document.add_vertex(boost::make_shared<plant::node_named_t>(L"deep", views_test::type_of(L"area")));
        document.add_edge(build.tree_pad(a1), hidden, 0, plant::attach_color_e);
    }
    wrapper->apply_changes({fresh, hidden});
    EXPECT_NE(item_of(fresh), nullptr);
    EXPECT_EQ(item_of(hidden), nullptr);
    // Expanding A then A1 shows it.
    tree().expand_by_user(item_of(a));
    tree().expand_by_user(item_of(a1));
    EXPECT_NE(item_of(hidden), nullptr);
    // Undo removes both: their items go although nothing names them as changed.
    document.undo(document);
    wrapper->apply_changes({});
    EXPECT_EQ(item_of(fresh), nullptr);
    EXPECT_EQ(item_of(hidden), nullptr);
    EXPECT_EQ(wrapper->item_count(), tree().item_count());
}

TEST_F(wrapper_test, redecorate_shows_renames_and_state_icons)
{
    vertex_handle_t device = build.node(L"plate_plim", L"P", b, true);
    wrapper->add_item(nullptr, root, 3);
    const std::wstring icon = views_test::type_of(L"plate_plim")->get_icon();
    EXPECT_EQ(tree().own(item_of(device))->image_name_, gui::make_icon_name(icon, L"U"));
    auto& physical = dynamic_cast<plant::node_physical_t&>(document.plant_.data(device));
    physical.identifier_ = L"123456";
    physical.edited_ = false;
    physical.name_ = L"Renamed";
    wrapper->redecorate(nullptr);
    EXPECT_EQ(tree().own(item_of(device))->text_, L"Renamed");
    EXPECT_EQ(tree().own(item_of(device))->image_name_, icon);
    physical.edited_ = true;
    wrapper->apply_changes({});
    EXPECT_EQ(tree().own(item_of(device))->image_name_, gui::make_icon_name(icon, L"E"));
}

TEST_F(wrapper_test, delete_subtree_removes_leaves_first_and_is_one_undo_step)
{
    wrapper->add_item(nullptr, root, 3);
    std::vector<vertex_handle_t> order;
    {
        doc::transaction_t transaction(document);
        wrapper->delete_subtree(a, true);
    }
    for (vertex_handle_t v : {a, a1, a11, a2})
        EXPECT_FALSE(document.plant_.contains(v));
    EXPECT_EQ(shown(), (strings_t{L"root", L"  B", L"    B1"}));
    document.undo(document);
    wrapper->refresh_item(item_of(root), 3);
    EXPECT_EQ(shown(), (strings_t{L"root", L"  B", L"    B1", L"  A", L"    A1", L"      A11", L"    A2"}));
}

TEST(icon_name_test, markers_join_and_strip)
{
    struct case_t {
        std::wstring name;
        std::wstring base;
    };
    EXPECT_EQ(gui::make_icon_name(L"user.ico", L"E"), L"E-user.ico");
    EXPECT_EQ(gui::make_icon_name(gui::make_icon_name(L"plate.ico", L"master"), L"U"), L"U-master-plate.ico");
    for (const case_t& c : {case_t{L"E-user.ico", L"user.ico"}, {L"plant.ico", L"plant.ico"},
                            {L"U-master-plate.ico", L"master-plate.ico"}, {L"D-x.ico", L"x.ico"},
                            {L"master-x.ico", L"master-x.ico"}, {L"D-U-x.ico", L"x.ico"},
                            {L"Ux-x.ico", L"Ux-x.ico"}})
        EXPECT_EQ(gui::icon_base_name(c.name), c.base) << c.name;
}

} // namespace
