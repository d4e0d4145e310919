// The walkers and visibility rules of the plant views, over small plants laid out directly.
#include "views/tree_walkers.hpp"

#include <gtest/gtest.h>

#include "views_fixture.hpp"

namespace {

using plant::vertex_handle_t;
using views_test::type_of;

std::unique_ptr<plant::visibility_rule_t> rule_of(std::initializer_list<const wchar_t*> keys,
                                                  std::initializer_list<plant::category_t> conditions = {})
{
    auto rule = std::make_unique<plant::visible_type_list_cond_t>();
    for (const wchar_t* key : keys)
        rule->add(key);
    for (plant::category_t category : conditions)
        rule->add_condition(category);
    return rule;
}

std::vector<std::wstring> names(const plant::plant_t& plant, const plant::vertex_list_t& vertices)
{
    std::vector<std::wstring> out;
    for (vertex_handle_t v : vertices)
        out.push_back(v ? plant.data(v).get_name() : L"(null)");
    return out;
}

// root (devroot)
//   area A (area)
//     plate P1 (plate_plim, hidden)
//       user U1 (user-ip)
//     block B (block_ossel)
//   plate P2 (plate_plim, hidden)
//     plate P3 (plate_plim, hidden)
//       user U2 (user-ip)
//   monitor M (kestro_7_ip_master, on a pad of category 29)
//   user U3 (user-ip)
class walker_test : public ::testing::Test {
protected:
    walker_test() : build(document)
    {
        root = build.node(L"devroot", L"root", nullptr);
        area = build.node(L"area", L"A", root);
        p1 = build.node(L"plate_plim", L"P1", area);
        u1 = build.node(L"user-ip", L"U1", p1);
        block = build.node(L"block_ossel", L"B", area);
        p2 = build.node(L"plate_plim", L"P2", root);
        p3 = build.node(L"plate_plim", L"P3", p2);
        u2 = build.node(L"user-ip", L"U2", p3);
        monitor = build.node(L"kestro_7_ip_master", L"M", root);
        build.attach(monitor, build.pad(area, plant::plimplate_camera_e));
        u3 = build.node(L"user-ip", L"U3", root);
    }

    plant::tree_walker_visible_t walker()
    {
        return plant::tree_walker_visible_t(
            plant::tree_categories(),
            rule_of({L"devroot", L"area", L"block_ossel", L"user-ip", L"kestro_7_ip_master"},
                    {plant::plimplate_camera_e, plant::plate_jw16e_e}));
    }

    test::test_document_t document;
    views_test::plant_builder_t build;
    vertex_handle_t root, area, p1, u1, block, p2, p3, u2, monitor, u3;
};

TEST_F(walker_test, hidden_vertices_lift_their_shown_descendants_into_their_place)
{
    const auto w = walker();
    const plant::plant_t& plant = document.plant_;
    plant::vertex_list_t children;
    w.children_of(plant, root, children);
    // P2 and P3 are hidden: U2 takes P2's place; M is excluded by its pad of category 29.
    EXPECT_EQ(names(plant, children), (std::vector<std::wstring>{L"A", L"U2", L"U3"}));
    children.clear();
    w.children_of(plant, area, children);
    EXPECT_EQ(names(plant, children), (std::vector<std::wstring>{L"U1", L"B"}));

    struct parent_case_t {
        vertex_handle_t vertex;
        vertex_handle_t parent;
    };
    for (const parent_case_t& c : {parent_case_t{u2, root}, {u1, area}, {block, area}, {area, root}, {root, nullptr},
                                   {p1, nullptr}, {p3, nullptr}, {monitor, nullptr}}) {
        EXPECT_EQ(w.parent_of(plant, c.vertex), c.parent) << plant.data(c.vertex).get_name();
        plant::vertex_list_t parents;
        w.parents_of(plant, c.vertex, parents);
        EXPECT_EQ(parents.size(), c.parent ? 1u : 0u);
    }
}

TEST_F(walker_test, appends_without_clearing_and_selfact_walker_lists_only_for_its_group)
{
    const auto w = walker();
    plant::vertex_list_t out{nullptr};
    w.children_of(document.plant_, area, out);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(out.front(), nullptr);

    plant::tree_walker_selfact_t selfact;
    selfact.set_group(area, {u3, u1});
    plant::vertex_list_t members;
    selfact.children_of(document.plant_, area, members);
    EXPECT_EQ(members, (plant::vertex_list_t{u3, u1}));
    members.clear();
    selfact.children_of(document.plant_, root, members);
    EXPECT_TRUE(members.empty());
    EXPECT_EQ(selfact.parent_of(document.plant_, u1), area);
    EXPECT_EQ(selfact.parent_of(document.plant_, u2), nullptr);
}

TEST_F(walker_test, type_rules_compare_types_and_refuse_pads_and_unregistered_keys)
{
    plant::visible_type_list_cond_t rule;
    rule.add_condition(plant::user_visible_e);
    rule.add(L"user-ip").add(L"not-registered");
    EXPECT_EQ(rule.types().size(), 1u);
    const plant::plant_t& plant = document.plant_;
    EXPECT_TRUE(rule.accepts(plant, u1));
    EXPECT_FALSE(rule.accepts(plant, area));
    EXPECT_FALSE(rule.accepts(plant, build.tree_pad(root)));
    // An index pad of the user's own (colour 2) does not exclude it; being attached does.
    plant::vertex_handle_t own = build.pad(u1, plant::user_visible_e);
    EXPECT_TRUE(rule.accepts(plant, u1));
    build.attach(u1, own);
    EXPECT_FALSE(rule.accepts(plant, u1));
}

TEST_F(walker_test, a_vertex_under_two_parents_is_collected_under_both)
{
    // U3 also hangs on B's containment pad: listed under both, parent_of names the first owner.
    build.attach(u3, build.tree_pad(block));
    const auto w = walker();
    const plant::plant_t& plant = document.plant_;
    plant::vertex_list_t under_block;
    w.children_of(plant, block, under_block);
    EXPECT_EQ(names(plant, under_block), (std::vector<std::wstring>{L"U3"}));
    plant::vertex_list_t under_root;
    w.children_of(plant, root, under_root);
    EXPECT_EQ(names(plant, under_root), (std::vector<std::wstring>{L"A", L"U2", L"U3"}));
}

TEST(categories_walker_test, refuses_io_points_and_null)
{
    test::test_document_t document;
    views_test::plant_builder_t build(document);
    vertex_handle_t root = build.node(L"devroot", L"root", nullptr);
    vertex_handle_t io = build.node(L"io_point", L"IO", root);
    vertex_handle_t plate = build.node(L"plate_plim", L"P", root);
    plant::tree_walk_categories_t walker(plant::tree_categories());
    EXPECT_FALSE(walker.accepts(document.plant_, nullptr));
    EXPECT_FALSE(walker.accepts(document.plant_, io));
    EXPECT_TRUE(walker.accepts(document.plant_, plate));
}

} // namespace
