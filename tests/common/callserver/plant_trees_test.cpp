// The nested sets of "plant_tree" and "aux_tree": registry lookups, folders, pending users,
// panels with two entries, skipped aliases, bitmasks; and the tree-node tests.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "callserver/plant_trees.hpp"
#include "common/callserver/tree_fixture.hpp"
#include "devtypes/io_nodes.hpp"
#include "ip/ip_nodes.hpp"

namespace {

using callserver_test::vertex_handle_t;
using plant::details::aux_node_t;
using plant::details::plant_node_t;

// One written row as (lft, rght, id column, key).
using tree_row_t = std::tuple<std::int32_t, std::int32_t, std::string, std::int32_t>;

template <class Row>
std::vector<tree_row_t> summary(const std::vector<Row>& rows)
{
    std::vector<tree_row_t> out;
    for (const Row& row : rows)
        out.emplace_back(row.lft, row.rght, row.ref.id_column, row.ref.key);
    return out;
}

struct trees_fixture_t : callserver_test::plant_fixture_t {
    net::row_registry_t registry;
    std::vector<plant::details::folder_row_t> folders;
    std::map<vertex_handle_t, std::wstring> permissions;
    vertex_handle_t server = nullptr;
    bool sqlite3 = false;

    void enter(vertex_handle_t v, const char* column) { net::register_row(registry, v, id(v), column); }

    net::details::tree_context_t context()
    {
        net::sort_registry(plant, registry);
        return {plant,  server, plant::tree_categories(), registry, folders,
                [this](vertex_handle_t v) { return permissions[v]; }, sqlite3};
    }
    std::vector<plant_node_t> plant_tree()
    {
        auto c = context();
        std::vector<plant_node_t> rows;
        net::details::add_plant_tree(c, root, rows);
        return rows;
    }
    std::vector<aux_node_t> aux_tree()
    {
        auto c = context();
        std::vector<aux_node_t> rows;
        net::details::add_aux_tree(c, root, rows);
        return rows;
    }
};

TEST_F(trees_fixture_t, root_and_areas_become_folders_and_unadmitted_blocks_leave_their_range_to_the_parent)
{
    vertex_handle_t area = add(root, L"area", L"Area A");
    vertex_handle_t receiver = add<plant::node_receiver_sip_t>(area, L"receiver-ip", L"R1", 0xD80001);
    vertex_handle_t block = add(root, L"block_plim", L"Block");
    vertex_handle_t receiver2 = add<plant::node_receiver_sip_t>(block, L"receiver-ip", L"R2", 0xD80002);
    enter(receiver, "utente_id");
    enter(receiver2, "utente_id");

    EXPECT_EQ(summary(plant_tree()), (std::vector<tree_row_t>{{1, 8, "folder_id", id(root)},
                                                                {2, 5, "folder_id", id(area)},
                                                                {3, 4, "utente_id", id(receiver)},
                                                                {6, 7, "utente_id", id(receiver2)}}));
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].descrizione, plant::get_node_name(plant, root));
    EXPECT_EQ(folders[0].id, id(root));
    EXPECT_EQ(folders[1].descrizione, L"Area A");
    // The folder entries keep the registry sorted by vertex.
    for (std::size_t i = 1; i < registry.size(); ++i)
        EXPECT_LE(plant.get_vertex_id(registry[i - 1].vertex), plant.get_vertex_id(registry[i].vertex));
}

TEST_F(trees_fixture_t, a_master_is_its_server_and_its_user_follows_in_a_range_of_its_own)
{
    vertex_handle_t master = add<plant::node_kestro_7_master_t>(root, L"kestro_7_ip_master", L"M", 0xD91234);
    // Entries in either order: the server entry wins.
    enter(master, "utente_id");
    enter(master, "server_id");
    EXPECT_EQ(summary(plant_tree()), (std::vector<tree_row_t>{{1, 6, "folder_id", id(root)},
                                                                {2, 3, "server_id", id(master)},
                                                                {4, 5, "utente_id", id(master)}}));
}

TEST_F(trees_fixture_t, several_waiting_users_get_disjoint_ranges_in_list_order)
{
    vertex_handle_t a = add(root, L"area", L"A");
    enter(a, "utente_id");
    enter(a, "server_id");
    enter(a, "utente_id");
    registry.back().key = 77;
    EXPECT_EQ(summary(plant_tree()), (std::vector<tree_row_t>{{1, 8, "folder_id", id(root)},
                                                                {2, 3, "server_id", id(a)},
                                                                {4, 5, "utente_id", id(a)},
                                                                {6, 7, "utente_id", 77}}));
}

TEST_F(trees_fixture_t, a_user_waiting_above_a_child_is_numbered_after_the_childs_range)
{
    vertex_handle_t a = add(root, L"area", L"A");
    vertex_handle_t b = add(a, L"area", L"B");
    enter(a, "server_id");
    enter(a, "utente_id");
    // b's walk ends first and takes a's user, walking b's (empty) children below it.
    EXPECT_EQ(summary(plant_tree()), (std::vector<tree_row_t>{{1, 8, "folder_id", id(root)},
                                                                {2, 7, "server_id", id(a)},
                                                                {3, 4, "folder_id", id(b)},
                                                                {5, 6, "utente_id", id(a)}}));
}

TEST_F(trees_fixture_t, a_vertex_without_entries_is_a_folder_whatever_entry_follows_it)
{
    vertex_handle_t area = add(root, L"area", L"A");
    vertex_handle_t panel = add(root, L"area", L"P");  // a later vertex with panel entries
    enter(panel, "gruppiattuatori_id");
    enter(panel, "targa_id");
    auto rows = summary(plant_tree());
    EXPECT_EQ(rows[1], (tree_row_t{2, 3, "folder_id", id(area)}));
    EXPECT_EQ(rows[2], (tree_row_t{4, 5, "targa_id", id(panel)}));
}

TEST_F(trees_fixture_t, a_panel_is_its_targhe_row_in_the_plant_tree_and_its_actuator_group_in_the_aux_tree)
{
    for (bool group_first : {true, false}) {
        SCOPED_TRACE(group_first);
        registry.clear();
        folders.clear();
        vertex_handle_t panel = add<plant::node_plate_t>(root, L"plate_ip_a", L"Panel");
        if (group_first)
            enter(panel, "gruppiattuatori_id");
        enter(panel, "targa_id");
        if (!group_first)
            enter(panel, "gruppiattuatori_id");
        EXPECT_EQ(summary(plant_tree()).back(), (tree_row_t{2, 3, "targa_id", id(panel)}));
        EXPECT_EQ(summary(aux_tree()).back(), (tree_row_t{2, 3, "gruppiattuatori_id", id(panel)}));
        plant.remove_edge(plant.incident_edges(panel).first.operator*());
    }
}

TEST_F(trees_fixture_t, rows_left_out_by_the_entry_rules_keep_their_number_used)
{
    // A panel with an actuator group and no "targhe" row has no plant-tree row; a camera
    // without entries has no folder; a panel without actuator group has no aux-tree row.
    vertex_handle_t panel = add<plant::node_plate_t>(root, L"plate_ip_a", L"Panel");
    vertex_handle_t camera = add(root, L"ip_camera", L"Camera");
    vertex_handle_t panel2 = add<plant::node_plate_t>(root, L"plate_ip_av", L"Panel 2");
    enter(panel, "gruppiattuatori_id");
    enter(panel2, "targa_id");
    // lft 2 (the panel) and 3 (the camera) stay used.
    EXPECT_EQ(summary(plant_tree()), (std::vector<tree_row_t>{{1, 6, "folder_id", id(root)},
                                                                {4, 5, "targa_id", id(panel2)}}));
    (void)camera;
    // The camera is no aux-tree node (no number); lft 4 (the second panel) stays used.
    EXPECT_EQ(summary(aux_tree()), (std::vector<tree_row_t>{{1, 5, "folder_id", id(root)},
                                                              {2, 3, "gruppiattuatori_id", id(panel)}}));
}

TEST_F(trees_fixture_t, folders_of_the_plant_tree_serve_the_aux_tree_and_a_server_root_is_a_folder_there_with_sqlite)
{
    vertex_handle_t relay_parent = add(root, L"area", L"A");
    (void)relay_parent;
    enter(root, "server_id");
    sqlite3 = true;
    EXPECT_EQ(summary(plant_tree()).front(), (tree_row_t{1, 4, "server_id", id(root)}));
    EXPECT_EQ(summary(aux_tree()).front(), (tree_row_t{1, 2, "folder_id", id(root)}));
    // Only the root got a folder (the area is no aux-tree node), and only once.
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(summary(aux_tree()).front(), (tree_row_t{1, 2, "folder_id", id(root)}));
    EXPECT_EQ(folders.size(), 2u);

    sqlite3 = false;
    registry.clear();
    folders.clear();
    enter(root, "server_id");
    EXPECT_EQ(summary(aux_tree()).front(), (tree_row_t{1, 2, "server_id", id(root)}));
    EXPECT_TRUE(folders.empty());
}

TEST_F(trees_fixture_t, aliases_and_what_hangs_below_them_give_no_rows)
{
    vertex_handle_t user = add<plant::node_user_marlo_t>(root, L"user_marlo", L"U", 0x050001);
    vertex_handle_t alias = add<plant::node_alias_generic_sip_t>(user, L"alias-generic-and", L"Alias", 0xE60001);
    vertex_handle_t below = add(alias, L"area", L"Below");
    enter(user, "utente_id");
    enter(below, "utente_id");
    EXPECT_EQ(summary(plant_tree()), (std::vector<tree_row_t>{{1, 4, "folder_id", id(root)},
                                                                {2, 3, "utente_id", id(user)}}));
    // A database made for a device below an alias gets no tree at all.
    registry.clear();
    folders.clear();
    server = below;
    EXPECT_TRUE(plant_tree().empty());
    EXPECT_TRUE(aux_tree().empty());
}

TEST_F(trees_fixture_t, a_bitmask_is_the_union_of_the_own_set_and_the_descendants)
{
    vertex_handle_t area = add(root, L"area", L"A");
    vertex_handle_t group = add<plant::node_porters_group_t>(area, L"porter_group", L"G", 0xD10001);
    vertex_handle_t porter = add<plant::node_porter_t>(group, L"porter_sip", L"P", 0xD00001);
    vertex_handle_t receiver = add<plant::node_receiver_sip_t>(area, L"receiver-ip", L"R", 0xD80001);
    enter(porter, "portiere_id");
    enter(receiver, "utente_id");
    permissions[root] = {0xC5};
    permissions[group] = {0xC3};
    permissions[porter] = {0xC1};
    permissions[receiver] = {0xC0, 0xC2};
    std::map<std::int32_t, std::wstring> masks;
    for (const plant_node_t& row : plant_tree())
        masks[row.ref.key] = row.bitmask;
    EXPECT_EQ(masks[id(porter)], (std::wstring{0xC1, 0xC3}));  // a porter adds its group's set
    EXPECT_EQ(masks[id(receiver)], (std::wstring{0xC0, 0xC2}));
    EXPECT_EQ(masks[id(group)], (std::wstring{0xC1, 0xC3}));
    EXPECT_EQ(masks[id(area)], (std::wstring{0xC0, 0xC1, 0xC2, 0xC3}));
    EXPECT_EQ(masks[id(root)], (std::wstring{0xC0, 0xC1, 0xC2, 0xC3, 0xC5}));
}

TEST(permission_sets, merge_keeps_units_ascending_and_once)
{
    const std::vector<std::tuple<std::wstring, std::wstring, std::wstring>> cases = {
        {{192, 194}, {193, 194}, {192, 193, 194}},
        {{}, {200}, {200}},
        {{192, 300, 400}, {}, {192, 300, 400}},
        {{192}, {193, 194, 195}, {192, 193, 194, 195}},
    };
    for (const auto& [a, b, merged] : cases) {
        EXPECT_EQ(net::merge_permission_sets(a, b), merged);
        EXPECT_EQ(net::merge_permission_sets(b, a), merged);
    }
}

TEST_F(trees_fixture_t, tree_node_tests_by_type_and_publication)
{
    struct case_t {
        vertex_handle_t vertex;
        bool plant_tree;
        bool aux_tree;
    };
    vertex_handle_t published = add<plant::node_relay_t>(root, L"relay", L"Published");
    node<plant::node_relay_t>(published).publish_ = 2;
    vertex_handle_t input = add<plant::node_input_t>(root, L"digitalinput", L"Input");
    node<plant::node_input_t>(input).publish_ = 1;
    const std::vector<case_t> cases = {
        {add<plant::node_receiver_sip_t>(root, L"receiver-ip", L"R"), true, false},
        {add(root, L"badge", L"B"), false, false},
        {add(root, L"block_plim", L"P"), false, false},
        {add<plant::node_plate_t>(root, L"plate_ip_a", L"Panel"), true, true},
        {root, true, true},
        {published, true, true},
        {input, true, true},
        {add<plant::node_relay_t>(root, L"relay", L"Unpublished"), false, false},
        {add<plant::node_input_t>(root, L"digitalinput", L"Unpublished input"), false, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(plant::get_node_name(plant, c.vertex));
        EXPECT_EQ(net::is_plant_tree_node(plant.data(c.vertex)), c.plant_tree);
        EXPECT_EQ(net::is_tree_node(plant.data(c.vertex)), c.aux_tree);
    }
}

} // namespace
