// The view tree wrapper over a headless tree: lazy filling, reconciling after changes,
// removal and icon names.
#include "views/tree_wrapper.hpp"

#include <algorithm>
#include <random>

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

// The templates view's and the unit view's upper trees show a device's picture without its
// state, on the item as it is added and after a redecoration alike.
TEST_F(wrapper_test, the_plain_wrapper_shows_pictures_without_state_from_the_first_show)
{
    vertex_handle_t device = build.node(L"plate_plim", L"P", b, true);
    const std::wstring icon = views_test::type_of(L"plate_plim")->get_icon();
    gui::view_std_tree_wrapper_t plain(document,
                                       std::make_unique<plant::tree_walk_categories_t>(plant::tree_categories()),
                                       frame.make_tree());
    plain.tree()->set_image_list(frame.make_image_list(L"Graphics", 0));
    plain.add_item(nullptr, root, 3);
    fake_tree_t& shown_plain = views_test::fake(plain.tree());
    ASSERT_NE(plain.find_item(device), nullptr);
    EXPECT_EQ(shown_plain.own(plain.find_item(device))->text_, L"P");
    EXPECT_EQ(shown_plain.own(plain.find_item(device))->image_name_, icon);
    plain.redecorate(nullptr);
    EXPECT_EQ(shown_plain.own(plain.find_item(device))->image_name_, icon);
    // The full wrapper shows the state on the same device.
    wrapper->add_item(nullptr, root, 3);
    EXPECT_EQ(tree().own(item_of(device))->image_name_, gui::make_icon_name(icon, L"U"));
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

// ---- the update from the touched list against the whole pass ----------------------------------

// Two trees of one document: `live` is brought up to date from the touched list as the devices
// view does (apply_touched), `whole` by the whole pass (apply_changes). Random edits made through
// the document's commands (additions, deletions, moves, a second parent, renames, identifiers and
// edited flags, several in one transaction, undo and redo) and the same expansions by the user on
// both must leave the two trees identical: the same items in the same order, texts, images and
// expanded states.
class touched_update_test : public ::testing::TestWithParam<unsigned> {
protected:
    // Refreshes both trees with the document's touched list.
    struct probe_view_t : doc::view_t {
        touched_update_test* owner = nullptr;
        void refresh(const doc::touched_list_t& touched) override
        {
            owner->live->apply_touched(touched);
            owner->whole->apply_changes(touched);
        }
    };

    touched_update_test() : frame(window_kind_e::frame_e), build(document), random(GetParam())
    {
        root = build.node(L"devroot", L"root", nullptr);
        nodes.push_back(root);
        // Large enough that a transaction's touched list stays short against the tree (a long
        // one takes the whole pass).
        for (int n = 0; n < 60; ++n)
            nodes.push_back(build.node(n % 3 ? L"area" : L"plate_plim", L"n" + std::to_wstring(n),
                                       nodes[random() % nodes.size()], n % 3 == 0));
        for (auto* wrapper : {&live, &whole}) {
            *wrapper = std::make_unique<gui::view_tree_wrapper_t>(
                document, std::make_unique<plant::tree_walk_categories_t>(plant::tree_categories()), frame.make_tree());
            gui::view_tree_wrapper_t* held = wrapper->get();
            held->tree()->set_expand_callback([held](gui::tree_item_t* item) { held->refresh_item(item, 1); });
            held->add_item(nullptr, root, 1);
            held->expand_to_depth(held->find_item(root), 3);
        }
        probe->owner = this;
        document.add_view(probe);
    }
    ~touched_update_test() override { document.remove_view(probe.get()); }

    // Item lines "name [image] +" (expanded) in tree order, indented by level.
    static void dump(gui::view_tree_wrapper_t& wrapper, gui::tree_item_t* item, int level, strings_t& out)
    {
        auto& tree = views_test::fake(wrapper.tree());
        for (gui::tree_item_t* child : wrapper.child_items(item)) {
            const auto* own = tree.own(child);
            out.push_back(std::wstring(2 * level, L' ') + own->text_ + L" [" + own->image_name_ + L"]" +
                          (own->expanded_ ? L" +" : L""));
            dump(wrapper, child, level + 1, out);
        }
    }
    static strings_t dump(gui::view_tree_wrapper_t& wrapper)
    {
        strings_t out;
        dump(wrapper, nullptr, 0, out);
        return out;
    }

    vertex_handle_t pick() { return nodes[random() % nodes.size()]; }
    vertex_handle_t pick_below_root()
    {
        return nodes.size() > 1 ? nodes[1 + random() % (nodes.size() - 1)] : nullptr;
    }
    // The node's containment pad, added through the document when it has none.
    vertex_handle_t pad_of(vertex_handle_t owner)
    {
        if (owner == root)
            return build.tree_pad(root);
        if (vertex_handle_t pad = document.plant_.find_pad(owner, plant::plimplates_e))
            return pad;
        const vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplates_e, 0x10000));
        document.add_edge(owner, pad, 0, plant::own_pad_color_e);
        return pad;
    }
    bool below(vertex_handle_t vertex, vertex_handle_t ancestor)
    {
        plant::vertex_list_t children;
        plant::collect_child_nodes(document.plant_, ancestor, plant::tree_categories(), children);
        for (vertex_handle_t child : children)
            if (child == vertex || below(vertex, child))
                return true;
        return false;
    }
    // One edit through the document's commands; false when it found nothing to do.
    bool edit()
    {
        plant::plant_t& plant = document.plant_;
        const vertex_handle_t vertex = pick_below_root();
        switch (random() % 7) {
        case 0: {  // a new node
            const bool physical = random() % 2;
            const std::wstring name = L"new" + std::to_wstring(++made);
            boost::shared_ptr<plant::vertex_data_t> data;
            if (physical)
                data = boost::make_shared<plant::node_physical_t>(name, views_test::type_of(L"plate_plim"), L"");
            else
                data = boost::make_shared<plant::node_named_t>(name, views_test::type_of(L"area"));
            const vertex_handle_t parent = pick();
            const vertex_handle_t fresh = document.add_vertex(data);
            document.add_edge(pad_of(parent), fresh, 0, plant::attach_color_e);
            nodes.push_back(fresh);
            return true;
        }
        case 1:  // a deletion: the node's children stay in the plant, detached
            if (!vertex)
                return false;
            document.delete_node(vertex, true);
            nodes.erase(std::find(nodes.begin(), nodes.end(), vertex));
            return true;
        case 2:  // a move under another parent, or a second parent
        case 3: {
            if (!vertex)
                return false;
            const vertex_handle_t parent = pick();
            if (parent == vertex || below(parent, vertex))
                return false;
            plant::edge_handle_t edge;
            const vertex_handle_t old_parent = plant::find_parent_node(plant, vertex, plant::tree_categories());
            if (random() % 4 && old_parent && plant::find_edge(plant, pad_of(old_parent), vertex, edge))
                document.remove_edge(edge);
            document.add_edge(pad_of(parent), vertex, 0, plant::attach_color_e);
            return true;
        }
        case 4: {  // a rename, as a property page applies it
            if (!vertex)
                return false;
            boost::shared_ptr<plant::vertex_data_t> copy(plant.data(vertex).clone());
            auto* named = dynamic_cast<plant::node_named_t*>(copy.get());
            if (!named)
                return false;
            named->name_ = L"renamed" + std::to_wstring(++made);
            document.update_vertex(vertex, copy);
            return true;
        }
        case 5: {  // an identifier, or the edited flag
            auto* physical = vertex ? dynamic_cast<plant::node_physical_t*>(&plant.data(vertex)) : nullptr;
            if (!physical)
                return false;
            if (random() % 2)
                document.set_edited(vertex, physical, !physical->edited_);
            else
                document.update_identifier(
                    vertex, [](plant::node_physical_t& node, std::wstring text) { return node.set_identifier(text); },
                    physical->identifier_.empty() ? L"1A" : L"");
            return true;
        }
        default: {  // the user opens or closes an item in both trees
            if (!vertex)
                return false;
            const bool open = random() % 3;
            for (auto* wrapper : {live.get(), whole.get()})
                if (gui::tree_item_t* item = wrapper->find_item(vertex)) {
                    if (open)
                        views_test::fake(wrapper->tree()).expand_by_user(item);
                    else
                        wrapper->collapse_recursive(item);
                }
            return false;
        }
        }
    }
    void settle_nodes()
    {
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                   [&](vertex_handle_t v) { return !document.plant_.contains(v); }),
                    nodes.end());
        plant::for_each_vertex(document.plant_, [&](vertex_handle_t v) {
            if (document.plant_.data(v).type() == plant::node_e &&
                std::find(nodes.begin(), nodes.end(), v) == nodes.end())
                nodes.push_back(v);
        });
    }

    gui::headless::window_t frame;
    test::test_document_t document;
    views_test::plant_builder_t build;
    std::mt19937 random;
    vertex_handle_t root = nullptr;
    std::vector<vertex_handle_t> nodes;
    int made = 0;
    std::unique_ptr<gui::view_tree_wrapper_t> live;
    std::unique_ptr<gui::view_tree_wrapper_t> whole;
    std::shared_ptr<probe_view_t> probe = std::make_shared<probe_view_t>();
};

TEST_P(touched_update_test, random_edits_leave_the_same_tree_as_the_whole_pass)
{
    int checked = 0;
    for (int step = 0; step < 150; ++step) {
        const int kind = int(random() % 8);
        if (kind == 0 && document.can_undo()) {
            document.undo(document);
        } else if (kind == 1 && document.can_redo()) {
            document.redo(document);
        } else {
            bool changed = false;
            {
                doc::transaction_t transaction(document);
                for (int n = 1 + int(random() % 3); n > 0; --n)
                    changed = edit() || changed;
            }
        }
        settle_nodes();
        const strings_t expected = dump(*whole);
        ASSERT_EQ(dump(*live), expected) << "step " << step;
        ASSERT_EQ(live->item_count(), whole->item_count()) << "step " << step;
        checked += expected.size() > 3;
    }
    EXPECT_GT(checked, 20) << "the trees stayed too small to show anything";
}

INSTANTIATE_TEST_SUITE_P(seeds, touched_update_test, ::testing::Values(1u, 2u, 3u, 4u, 5u));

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
