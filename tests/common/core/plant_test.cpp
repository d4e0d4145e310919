#include "core/plant.hpp"
#include "core/root_node.hpp"

#include <gtest/gtest.h>

#include "archive_test_util.hpp"
#include <random>

#include "doc_fixture.hpp"
#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "plant_fixture.hpp"
#include "support/restore.hpp"

namespace {

using namespace plant;
using test::plant_builder_t;

std::string assertion_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const stdext::assertion_failure_t& failure) {
        return failure.expression();
    }
    return "(no assertion)";
}

// ---- ids and edits ------------------------------------------------------------------------

TEST(PlantGraphTest, IdsAreHandedOutOnceAndNeverReused)
{
    plant_builder_t b;
    vertex_handle_t first = b.node(L"first");
    EXPECT_EQ(b.plant.get_vertex_id(first), 1u);
    EXPECT_EQ(b.plant.get_next_id(), 2u);

    // An explicit id below next_ leaves it unchanged; one at or above it raises it.
    b.plant.add_vertex(boost::make_shared<node_named_t>(L"old", nullptr), 1000);
    EXPECT_EQ(b.plant.get_next_id(), 1001u);
    vertex_handle_t seven = b.plant.add_vertex(boost::make_shared<node_named_t>(L"seven", nullptr), 7);
    EXPECT_EQ(b.plant.get_next_id(), 1001u);
    EXPECT_EQ(b.plant.find_vertex(7), seven);
    EXPECT_EQ(assertion_text([&] { b.plant.add_vertex(boost::make_shared<pad_t>(none_e, 0), 7); }),
              "vmap_.find(id) == vmap_.end()");
    EXPECT_EQ(b.plant.num_vertices(), 3u);

    // Undo of a removal re-adds an id that new vertices never take.
    b.plant.remove_vertex(seven);
    EXPECT_EQ(b.plant.find_vertex(7), nullptr);
    EXPECT_FALSE(b.plant.contains(seven));
    EXPECT_EQ(b.plant.get_vertex_id(b.node(L"new")), 1001u);
    EXPECT_NE(b.plant.add_vertex(boost::make_shared<node_named_t>(L"seven", nullptr), 7), nullptr);
    EXPECT_EQ(b.plant.get_vertex_id(nullptr), 0u);
}

// Every id is found, near or far from the others, after removals, re-adds, a rebuild of the
// indexes with a shared id, and a clear.
TEST(PlantGraphTest, FindVertexFollowsEveryEdit)
{
    plant_builder_t b;
    std::vector<vertex_handle_t> made;
    for (int i = 0; i < 40; ++i)
        made.push_back(b.node(L"n"));
    vertex_handle_t far = b.plant.add_vertex(boost::make_shared<node_named_t>(L"far", nullptr), 4000000000u);
    for (vertex_handle_t v : made)
        EXPECT_EQ(b.plant.find_vertex(b.plant.get_vertex_id(v)), v);
    EXPECT_EQ(b.plant.find_vertex(4000000000u), far);
    EXPECT_EQ(b.plant.find_vertex(41), nullptr);

    b.plant.remove_vertex(made[5]);
    b.plant.remove_vertex(far);
    EXPECT_EQ(b.plant.find_vertex(6), nullptr);
    EXPECT_EQ(b.plant.find_vertex(4000000000u), nullptr);
    vertex_handle_t again = b.plant.add_vertex(boost::make_shared<node_named_t>(L"again", nullptr), 6);
    EXPECT_EQ(b.plant.find_vertex(6), again);

    // Two vertices sharing an id: the lookup agrees with the id index.
    b.plant.graph()[made[1]].id_ = 1;
    b.plant.rebuild_indexes();
    EXPECT_EQ(b.plant.find_vertex(1), b.plant.id_index().at(1));
    EXPECT_EQ(b.plant.find_vertex(2), nullptr);
    EXPECT_EQ(b.plant.find_vertex(7), made[6]);

    b.plant.clear();
    EXPECT_EQ(b.plant.find_vertex(1), nullptr);
    EXPECT_EQ(b.plant.get_vertex_id(b.node(L"first")), 1u);
    EXPECT_NE(b.plant.find_vertex(1), nullptr);
}

TEST(PlantGraphTest, ExplicitIdAtNextIsNotHandedOutAgain)
{
    plant_builder_t b;
    b.node(L"a");  // id 1, next_ 2
    b.plant.add_vertex(boost::make_shared<node_named_t>(L"b", nullptr), 2);
    vertex_handle_t c = b.node(L"c");
    EXPECT_EQ(b.plant.get_vertex_id(c), 3u);
}

TEST(PlantGraphTest, RemoveVertexPreconditions)
{
    plant_builder_t b;
    vertex_handle_t n = b.node(L"n");
    vertex_handle_t p = b.pad(n, plimplates_e);
    // Still joined to its owner.
    EXPECT_EQ(assertion_text([&] { b.plant.remove_vertex(p); }), "boost::out_degree(vertex, graph_) == 0");
    EXPECT_TRUE(b.plant.contains(p));

    edge_handle_t e;
    ASSERT_TRUE(find_edge(b.plant, p, n, e));
    auto ends = b.plant.remove_edge(e);
    EXPECT_EQ(ends.first, p);
    EXPECT_EQ(ends.second, n);
    b.plant.remove_vertex(p);
    EXPECT_EQ(assertion_text([&] { b.plant.remove_vertex(p); }), "false");
    EXPECT_EQ(b.plant.num_vertices(), 1u);
    EXPECT_EQ(b.plant.num_edges(), 0u);
}

TEST(PlantGraphTest, RemoveEdgeRemovesExactlyThatParallelEdge)
{
    plant_builder_t b;
    vertex_handle_t n = b.node(L"n");
    vertex_handle_t m = b.node(L"m");
    b.plant.add_edge(n, m, 5, 0);
    edge_handle_t second = b.plant.add_edge(n, m, 6, 1);
    b.plant.remove_edge(second);
    ASSERT_EQ(b.plant.get_degree(n), 1u);
    edge_handle_t left;
    ASSERT_TRUE(find_edge(b.plant, m, n, left));
    EXPECT_EQ(b.plant.graph()[left].extra, 5);
}

// A watch hears of edges only when it asks: both ends of each edge added or removed.
TEST(PlantGraphTest, AWatchOfEdgesGetsBothEndsOfEachEdgeChange)
{
    plant_builder_t b;
    vertex_handle_t n = b.node(L"n");
    vertex_handle_t m = b.node(L"m");
    auto of_data = std::make_shared<plant_watch_t>();
    auto of_edges = std::make_shared<plant_watch_t>();
    of_edges->edges = true;
    b.plant.add_watch(of_data);
    b.plant.add_watch(of_edges);
    const std::uint32_t in = b.plant.get_vertex_id(n);
    const std::uint32_t im = b.plant.get_vertex_id(m);
    edge_handle_t edge = b.plant.add_edge(n, m, 0, attach_color_e);
    EXPECT_EQ(of_edges->changed, (std::vector<std::uint32_t>{in, im}));
    of_edges->changed.clear();
    b.plant.remove_edge(edge);
    EXPECT_EQ(of_edges->changed, (std::vector<std::uint32_t>{in, im}));
    EXPECT_TRUE(of_data->changed.empty());
}

TEST(PlantGraphTest, ReplaceDataAndAssign)
{
    plant_builder_t b;
    vertex_handle_t n = b.node(L"n");
    vertex_handle_t p = b.pad(n, plimplates_e, 3);
    b.plant.add_edge(p, b.node(L"child"), 42, side_link_color_e);

    auto replacement = boost::make_shared<node_named_t>(L"renamed", nullptr);
    auto previous = b.plant.replace_vertex_data(n, replacement);
    EXPECT_EQ(previous->get_name(), L"n");
    EXPECT_EQ(b.plant.data(n).get_name(), L"renamed");
    EXPECT_EQ(b.plant.get_vertex_id(n), 1u);

    plant_t copy;
    copy.add_vertex(boost::make_shared<pad_t>(none_e, 0));  // replaced by assign
    copy.assign(b.plant);
    EXPECT_EQ(copy.num_vertices(), 3u);
    EXPECT_EQ(copy.num_edges(), 2u);
    EXPECT_EQ(copy.get_next_id(), 4u);
    vertex_handle_t cn = copy.find_vertex(1);
    ASSERT_NE(cn, nullptr);
    EXPECT_NE(cn, n);
    EXPECT_EQ(copy.get_vertex_data(cn), b.plant.get_vertex_data(n));  // shared, not cloned
    edge_handle_t e;
    ASSERT_TRUE(find_edge_by_ids(copy, 2, 3, e));
    EXPECT_EQ(copy.graph()[e].extra, 42);
    EXPECT_EQ(copy.graph()[e].color, side_link_color_e);
    EXPECT_FALSE(copy.contains(n));
}

// A node whose device type can be changed in place, as a value command may change data.
class retyped_node_t : public node_named_t {
public:
    using node_named_t::node_named_t;
    void retype(doc::device_type_info_t* type) { type_info_ = type; }
};

// The type and pad indexes against a whole-plant scan after every kind of edit, in plant order: adds
// (explicit ids too, as an undo of a removal re-adds at the end of the order), removals, data
// replaced or changed in place, assign and clear; queried before the index exists,
// between edits, and not at all for a while.
TEST(PlantGraphTest, TypeIndexFollowsEveryEdit)
{
    test::test_type_t server(L"server_sip", 0), switchboard(L"drassa-sb", 0), other(L"plate", 0);
    doc::device_type_info_t* const types[] = {&server, &switchboard, &other, nullptr};
    const std::wstring keys[] = {L"server_sip", L"drassa-sb", L"plate", L"absent"};
    plant_t plant;
    auto scan = [&](const std::wstring& key) {
        vertex_list_t out;
        for_each_vertex(plant, [&](vertex_handle_t v) {
            auto* type = plant.data(v).get_device_type_info();
            if (type && type->get_type_key() == key)
                out.push_back(v);
        });
        return out;
    };
    const category_t categories[] = {plimplant_e, tarnplates_e, plimplates_e};
    auto expect_index = [&](int step) {
        for (category_t category : categories) {
            vertex_handle_t first = nullptr;
            for_each_vertex(plant, [&](vertex_handle_t v) {
                if (!first && plant.data(v).type() == pad_e && plant.data(v).category() == category)
                    first = v;
            });
            ASSERT_EQ(plant.first_pad_of(category), first) << "step " << step << " category " << category;
        }
        for (const std::wstring& key : keys) {
            vertex_list_t found{nullptr};  // appended to
            plant.vertices_of_type(key, found);
            found.erase(found.begin());
            ASSERT_EQ(found, scan(key)) << "step " << step << " key " << to_utf8(key);
        }
    };
    expect_index(-1);  // empty, and the index is made here
    std::mt19937 random(37);
    std::vector<std::uint32_t> removed;
    auto pick = [&]() -> vertex_handle_t {
        if (plant.num_vertices() == 0)
            return nullptr;
        auto it = plant.id_index().begin();
        std::advance(it, random() % plant.id_index().size());
        return it->second;
    };
    for (int step = 0; step < 600; ++step) {
        doc::device_type_info_t* type = types[random() % 4];
        switch (step % 50 == 0 ? 6 : random() % 8) {
        case 0:
        case 1:
            plant.add_vertex(boost::make_shared<retyped_node_t>(L"n", type));
            break;
        case 2:
            if (!removed.empty()) {  // back with its old id, last in the plant order
                plant.add_vertex(boost::make_shared<retyped_node_t>(L"back", type), removed.back());
                removed.pop_back();
            }
            break;
        case 3:
            if (vertex_handle_t v = pick()) {
                removed.push_back(plant.get_vertex_id(v));
                plant.remove_vertex(v);
            }
            break;
        case 4:
            if (vertex_handle_t v = pick())
                plant.replace_vertex_data(v, boost::make_shared<retyped_node_t>(L"r", type));
            break;
        case 5:
            if (vertex_handle_t v = pick()) {
                if (auto* node = dynamic_cast<retyped_node_t*>(&plant.data(v)); node && type) {
                    node->retype(type);
                    plant.note_data_changed(v);
                }
            }
            break;
        case 6:
            if (step % 100 == 50) {  // the indexes made again from the graph
                plant_t copy;
                copy.assign(plant);
                plant.assign(copy);
            } else if (step == 500) {
                plant.clear();
                removed.clear();
            }
            break;
        default:
            if (random() % 2 == 0)
                plant.add_vertex(boost::make_shared<pad_t>(categories[random() % 3], 4));
            else if (vertex_handle_t v = pick())  // a pad: no type
                plant.replace_vertex_data(v, boost::make_shared<pad_t>(categories[random() % 3], 4));
            break;
        }
        if (step % 7 != 3)
            expect_index(step);
    }
}

// ---- pad admission --------------------------------------------------------------------------

TEST(PadAdmissionTest, CapacityCountsEveryAttachmentAndSideLink)
{
    struct {
        std::uint32_t capacity;
        int attached;
        int side_links;
        bool accepts;
    } cases[] = {
        {1, 0, 0, true}, {1, 1, 0, false}, {64, 63, 0, true}, {64, 64, 0, false},
        {2, 1, 1, false}, {2, 0, 1, true}, {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        plant_builder_t b;
        vertex_handle_t owner = b.node(L"owner");
        vertex_handle_t p = b.pad(owner, callprog_e, c.capacity);
        for (int i = 0; i < c.attached; ++i)
            b.attach(b.node(L"child"), p);
        for (int i = 0; i < c.side_links; ++i)
            b.attach(b.node(L"linked"), p, side_link_color_e);
        EXPECT_EQ(can_attach_to_pad(b.plant, p), c.accepts)
            << c.capacity << " " << c.attached << " " << c.side_links;
        EXPECT_EQ(get_free_categories(b.plant, owner).test(callprog_e), c.accepts);
    }
}

// A Tarn line: a line node with a sub-line pad (category 6) of capacity `line_capacity`,
// two devices on it, each with a users pad (11) and a porters pad (44).
struct tarn_line_t {
    plant_builder_t b;
    vertex_handle_t line_node, line_pad, d1, d2, users1, users2, porters1;

    explicit tarn_line_t(std::uint32_t line_capacity, category_t line_category = tarnsubline_e)
    {
        line_node = b.node(L"line");
        line_pad = b.pad(line_node, line_category, line_capacity);
        d1 = b.node(L"d1");
        d2 = b.node(L"d2");
        b.attach(d1, line_pad);
        b.attach(d2, line_pad);
        users1 = b.pad(d1, tarnusers_e, 10);
        users2 = b.pad(d2, tarnusers_e, 10);
        porters1 = b.pad(d1, porters_tarn_e, 2);
    }
    void add_users(vertex_handle_t pad, int n)
    {
        for (int i = 0; i < n; ++i)
            b.attach(b.node(L"user"), pad);
    }
};

TEST(PadAdmissionTest, TarnUsersAreCountedPerLine)
{
    tarn_line_t t(3);
    t.add_users(t.users1, 2);
    EXPECT_TRUE(can_attach_to_pad(t.b.plant, t.users1));
    t.add_users(t.users2, 1);
    // Three users on the line: the line pad's capacity, not the device pad's 10.
    EXPECT_FALSE(can_attach_to_pad(t.b.plant, t.users1));
    EXPECT_FALSE(can_attach_to_pad(t.b.plant, t.users2));
    EXPECT_EQ(count_pad_attachments(t.b.plant, t.line_node, tree_categories(), tarnusers_e), 3u);
}

TEST(PadAdmissionTest, TarnPortersUseTheirOwnCapacityAcrossTheLine)
{
    tarn_line_t t(1);  // the line capacity does not matter for porters
    vertex_handle_t porters2 = t.b.pad(t.d2, porters_tarn_e, 5);
    t.add_users(t.porters1, 1);
    EXPECT_TRUE(can_attach_to_pad(t.b.plant, t.porters1));
    t.add_users(porters2, 1);
    // Two porters on the line, limit the pad's own capacity 2.
    EXPECT_FALSE(can_attach_to_pad(t.b.plant, t.porters1));
    EXPECT_TRUE(can_attach_to_pad(t.b.plant, porters2));
}

TEST(PadAdmissionTest, UpLinePadCountsWithoutSubLines)
{
    tarn_line_t t(2, tarnupline_e);
    t.add_users(t.users1, 1);
    EXPECT_TRUE(can_attach_to_pad(t.b.plant, t.users1));
    t.add_users(t.users2, 1);
    EXPECT_FALSE(can_attach_to_pad(t.b.plant, t.users1));
}

TEST(PadAdmissionTest, TarnPadOffAnyLineIsRefused)
{
    plant_builder_t b;
    vertex_handle_t d = b.node(L"lonely");
    vertex_handle_t users = b.pad(d, tarnusers_e, 10);
    EXPECT_FALSE(can_attach_to_pad(b.plant, users));
    EXPECT_FALSE(get_free_categories(b.plant, d).test(tarnusers_e));
}

TEST(PadAdmissionTest, NestedUsersPadIsAlsoBoundByItsOwnCapacity)
{
    tarn_line_t t(10);
    // A device hanging on d1's users pad, with a users pad of its own of capacity 1.
    vertex_handle_t sub = t.b.node(L"sub");
    t.b.attach(sub, t.users1);
    vertex_handle_t sub_users = t.b.pad(sub, tarnusers_e, 1);
    EXPECT_TRUE(can_attach_to_pad(t.b.plant, sub_users));
    t.add_users(sub_users, 1);
    EXPECT_FALSE(can_attach_to_pad(t.b.plant, sub_users));
}

// ---- root search ---------------------------------------------------------------------------

TEST(PlantQueriesTest, RootSearchPriority)
{
    struct {
        std::vector<category_t> pads;  // one owner node per pad, in this order
        int expected;                  // index into pads, -1 for none
    } cases[] = {
        {{}, -1},
        {{tarnplant_e, tarnplant_e}, 0},
        {{plimplant_e, ipplant_e, server_sip_e}, 2},
        {{tarnplates_e, tarnplant_e}, 1},
        {{tarnplates_e, plimplant_e, tarnplant_e}, 1},
        {{ipplant_e, plimplant_e}, 0},
        {{tarnplates_e, module_rfid_e}, 0},
        {{callprog_e}, -1},
        // The first pad of the category that wins, wherever the others lie.
        {{tarnplant_e, plimplant_e, tarnplates_e, plimplant_e}, 1},
        {{tarnplant_e, server_sip_e, server_sip_e, ipplant_e}, 1},
    };
    for (const auto& c : cases) {
        plant_builder_t b;
        std::vector<vertex_handle_t> owners;
        for (category_t category : c.pads) {
            owners.push_back(b.node(L"owner"));
            b.pad(owners.back(), category);
        }
        vertex_handle_t expected = c.expected < 0 ? nullptr : owners[static_cast<std::size_t>(c.expected)];
        EXPECT_EQ(find_root_node(b.plant), expected) << c.pads.size();
    }
}

// ---- queries on a small plant ----------------------------------------------------------------

// root R owns plates (2), users (16) and plate (3) pads. X hangs on plates and plate, Y on
// plates, Z is side-linked to plates, U hangs on the users pad. X owns a numbered pad.
struct small_plant_t : ::testing::Test {
    plant_builder_t b;
    vertex_handle_t root, plates, users, plate, x, y, z, u, x_pad;

    void SetUp() override
    {
        root = b.node(L"root");
        plates = b.pad(root, plimplates_e, 10);
        users = b.pad(root, user_group_e, 10);
        plate = b.pad(root, plimplate_e, 1);
        x = b.node(L"x");
        y = b.node(L"y");
        z = b.node(L"z");
        u = b.node(L"u");
        b.attach(x, plates);
        b.attach(y, plates);
        b.attach(z, plates, side_link_color_e);
        b.attach(u, users);
        b.attach(x, plate);
        x_pad = b.plant.add_vertex(boost::make_shared<pad_numbered_t>(numbered_e, 4, 7));
        b.plant.add_edge(x, x_pad, 0, own_pad_color_e);
    }
};

TEST_F(small_plant_t, ChildrenByMaskListEachChildOnce)
{
    EXPECT_EQ(get_child_nodes(b.plant, root, tree_categories()), (vertex_list_t{x, y}));
    EXPECT_EQ(get_child_nodes(b.plant, root, category_mask_t(user_group_e)), (vertex_list_t{u}));
    EXPECT_EQ(get_child_nodes(b.plant, root, category_mask_t(plimplate_e)), (vertex_list_t{x}));
    EXPECT_TRUE(get_child_nodes(b.plant, root, category_mask_t()).empty());
    EXPECT_EQ(find_child_node(b.plant, root, tree_categories()), x);
    EXPECT_EQ(find_child_node(b.plant, y, tree_categories()), nullptr);

    vertex_list_t out{y};
    collect_child_nodes(b.plant, root, tree_categories(), out);
    EXPECT_EQ(out, (vertex_list_t{y, x}));  // y was there already
    EXPECT_TRUE(has_nodes_of_categories(b.plant, root, category_mask_t(plimplates_e)));
    EXPECT_FALSE(has_nodes_of_categories(b.plant, root, category_mask_t(numbered_e)));
}

TEST_F(small_plant_t, ParentsFollowOnlyAttachmentEdges)
{
    EXPECT_EQ(find_parent_node(b.plant, x, tree_categories()), root);
    EXPECT_EQ(find_parent_node(b.plant, x, category_mask_t()), nullptr);
    EXPECT_EQ(find_parent_node(b.plant, u, tree_categories()), nullptr);  // 16 is not a tree category
    EXPECT_EQ(find_parent_node(b.plant, u, category_mask_t(user_group_e)), root);
    // The side link makes no parent, but find_parent_edge sees it.
    EXPECT_EQ(find_parent_node(b.plant, z, tree_categories()), nullptr);
    edge_position_t edge = find_parent_edge(b.plant, z, tree_categories());
    ASSERT_NE(edge.first, edge.second);
    EXPECT_EQ(b.plant.far_end(*edge.first), plates);
    edge = find_parent_edge(b.plant, root, tree_categories());
    EXPECT_EQ(edge.first, edge.second);  // own pads are not parents

    vertex_list_t parents;
    collect_parent_nodes(b.plant, x, tree_categories(), parents);
    EXPECT_EQ(parents, (vertex_list_t{root}));
    EXPECT_TRUE(is_attached_to_category(b.plant, x, plimplate_e));
    EXPECT_FALSE(is_attached_to_category(b.plant, z, plimplates_e));
    EXPECT_FALSE(is_attached_to_category(b.plant, root, plimplates_e));
}

TEST_F(small_plant_t, PadLookups)
{
    EXPECT_EQ(b.plant.get_pad_owner(plates), root);
    EXPECT_EQ(b.plant.get_pad_owner(root), plates);  // a node's first pad
    EXPECT_EQ(b.plant.get_pad_owner(y), nullptr);
    EXPECT_EQ(b.plant.find_pad(root, plimplate_e), plate);
    EXPECT_EQ(b.plant.find_pad(root, numbered_e), nullptr);
    EXPECT_EQ(b.plant.find_pad(nullptr, numbered_e), x_pad);
    EXPECT_EQ(b.plant.find_pads(root, plimplates_e), (vertex_list_t{plates}));
    EXPECT_EQ(b.plant.find_pads(nullptr, plimplate_e), (vertex_list_t{plate}));
    EXPECT_EQ(assertion_text([&] { b.plant.find_pad(plates, plimplates_e); }),
              "graph_[vertex]->type() == node_e");
    EXPECT_EQ(assertion_text([&] { b.plant.find_pads(plates, plimplates_e); }),
              "graph_[vertex]->type() == node_e");

    vertex_list_t first;
    b.plant.find_first_neighbour(root, make_mask({user_group_e, plimplate_e}), true, first);
    b.plant.find_first_neighbour(x, tree_categories(), false, first);
    b.plant.find_first_neighbour(x, category_mask_t(user_group_e), false, first);
    EXPECT_EQ(first, (vertex_list_t{users, plates}));
}

TEST_F(small_plant_t, FreeAndConnectableCategories)
{
    category_mask_t free = get_free_categories(b.plant, root);
    EXPECT_TRUE(free.test(plimplates_e));
    EXPECT_TRUE(free.test(user_group_e));
    EXPECT_FALSE(free.test(plimplate_e));  // capacity 1, taken by x
    auto& ydata = static_cast<node_t&>(b.plant.data(y));
    ydata.add_attach_category(plimplates_e)->add_attach_category(plimplate_e);
    category_mask_t connectable = get_connectable_categories(b.plant, root, y);
    EXPECT_TRUE(connectable.test(plimplates_e));
    EXPECT_FALSE(connectable.test(plimplate_e));
    EXPECT_FALSE(connectable.test(user_group_e));
}

TEST_F(small_plant_t, EdgesAndIteration)
{
    edge_handle_t e;
    EXPECT_TRUE(find_edge(b.plant, x, plate, e));
    // The descriptor found from x's list starts at x.
    EXPECT_EQ(b.plant.get_edge_ends(e), std::make_pair(x, plate));
    EXPECT_FALSE(find_edge(b.plant, y, plate, e));
    EXPECT_TRUE(find_edge_by_ids(b.plant, b.plant.get_vertex_id(plates), b.plant.get_vertex_id(z), e));
    EXPECT_EQ(b.plant.graph()[e].color, side_link_color_e);
    EXPECT_FALSE(find_edge_by_ids(b.plant, 1, 9999, e));

    out_edge_iterator_t first_link = skip_pad_edges(b.plant, x);
    EXPECT_EQ(b.plant.far_end(*first_link), plates);
    auto [it, end] = b.plant.incident_edges(root);
    (void)it;
    EXPECT_EQ(skip_pad_edges(b.plant, root), end);

    std::vector<std::uint32_t> numbers;
    for (auto& pad : typed_neighbour_iterator_t<pad_numbered_t>(b.plant, x))
        numbers.push_back(pad.number_);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{7}));
    EXPECT_FALSE(typed_neighbour_iterator_t<pad_numbered_t>(b.plant, root));

    std::vector<std::wstring> attached;
    for (typed_neighbour_iterator_t<node_named_t> n(b.plant, plates); n; ++n)
        attached.push_back(n->get_name());
    EXPECT_EQ(attached, (std::vector<std::wstring>{L"x", L"y"}));  // colour 0 only
    attached.clear();
    for (typed_neighbour_iterator_t<node_named_t> n(b.plant, plates, side_link_color_e); n; ++n)
        attached.push_back(n->get_name());
    EXPECT_EQ(attached.size(), 2u);  // colour 1 means the automatic choice
    attached.clear();
    for (typed_neighbour_iterator_t<node_named_t> n(b.plant, plates, own_pad_color_e); n; ++n)
        attached.push_back(n->get_name());
    EXPECT_EQ(attached, (std::vector<std::wstring>{L"root"}));

    std::vector<vertex_handle_t> all;
    for_each_vertex(b.plant, [&](vertex_handle_t v) { all.push_back(v); });
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.front(), root);
    EXPECT_EQ(all.back(), x_pad);
}

TEST_F(small_plant_t, ForEachChildTracesEachChild)
{
    std::vector<std::wstring> described;
    std::vector<vertex_handle_t> visited;
    {
        test::restore_t hook(node_services().describe_vertex, [&](const plant_t& p, vertex_handle_t v) {
            described.push_back(p.data(v).get_name());
            return described.back();
        });
        for_each_child(b.plant, root, [&](vertex_handle_t v) { visited.push_back(v); });
    }
    EXPECT_EQ(visited, (vertex_list_t{x, y}));
    EXPECT_EQ(described, (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(PlantQueriesTest, FindByIdentifier)
{
    plant_builder_t b;
    vertex_handle_t owner = b.node(L"owner");
    b.pad(owner, plimplates_e);
    vertex_handle_t first = b.device(L"a", L"AB12cd");
    b.device(L"no id", L"");
    EXPECT_EQ(find_by_identifier(b.plant, L"ab12CD"), first);
    EXPECT_TRUE(has_identifier(b.plant, L"AB12CD"));
    EXPECT_FALSE(has_identifier(b.plant, L"AB12C"));
    // An empty identifier matches nothing, although pads and unidentified nodes have one.
    EXPECT_EQ(find_by_identifier(b.plant, L""), nullptr);
    EXPECT_FALSE(has_identifier(b.plant, L""));
    // With duplicates the last in vertex order wins.
    vertex_handle_t second = b.device(L"b", L"ab12cd");
    EXPECT_EQ(find_by_identifier(b.plant, L"AB12CD"), second);
    // Only ASCII letters are folded.
    b.device(L"c", L"\u00e9x");
    EXPECT_EQ(find_by_identifier(b.plant, L"\u00c9X"), nullptr);
    EXPECT_NE(find_by_identifier(b.plant, L"\u00e9X"), nullptr);
}

TEST(PlantQueriesTest, VertexWithoutDataStopsQueries)
{
    plant_builder_t b;
    vertex_handle_t empty = b.plant.add_vertex(boost::shared_ptr<vertex_data_t>());
    EXPECT_EQ(assertion_text([&] { b.plant.find_pad(nullptr, plimplates_e); }), "px != 0");
    EXPECT_EQ(b.plant.get_vertex_id(empty), 1u);
}

// ---- stored form --------------------------------------------------------------------------------

boost::shared_ptr<vertex_data_t> root_named(const std::wstring& name)
{
    auto node = boost::make_shared<node_root_t>();
    node->set_name(name);
    return node;
}

struct stored_plant_t : ::testing::Test {
    plant_builder_t b;

    void SetUp() override
    {
        // Classes with export keys: only those are written through pointers.
        vertex_handle_t root = b.plant.add_vertex(root_named(L"root \u00e8\U0001F600"));
        vertex_handle_t plates = b.pad(root, plimplates_e, 5);
        vertex_handle_t plate = b.plant.add_vertex(root_named(L"plate"));
        b.plant.add_edge(plates, plate, -3, attach_color_e);
        vertex_handle_t key = b.plant.add_vertex(boost::make_shared<pad_numbered_t>(numbered_e, 1, 9), 40);
        b.plant.add_edge(plate, key, 17, own_pad_color_e);
        b.plant.add_edge(key, root, 0, side_link_color_e);
    }

    void expect_same_plant(const plant_t& other)
    {
        ASSERT_EQ(other.num_vertices(), b.plant.num_vertices());
        ASSERT_EQ(other.num_edges(), b.plant.num_edges());
        EXPECT_EQ(other.get_next_id(), b.plant.get_next_id());
        auto [it, end] = boost::vertices(b.plant.graph());
        auto [oit, oend] = boost::vertices(other.graph());
        for (; it != end; ++it, ++oit) {
            EXPECT_EQ(b.plant.get_vertex_id(*it), other.get_vertex_id(*oit));
            EXPECT_EQ(b.plant.data(*it).get_name(), other.data(*oit).get_name());
            EXPECT_EQ(b.plant.data(*it).category(), other.data(*oit).category());
            EXPECT_EQ(typeid(b.plant.data(*it)), typeid(other.data(*oit)));
            EXPECT_EQ(other.find_vertex(other.get_vertex_id(*oit)), *oit);
        }
        auto [e, eend] = boost::edges(b.plant.graph());
        auto [oe, oeend] = boost::edges(other.graph());
        for (; e != eend; ++e, ++oe) {
            EXPECT_EQ(b.plant.get_vertex_id(boost::source(*e, b.plant.graph())),
                      other.get_vertex_id(boost::source(*oe, other.graph())));
            EXPECT_EQ(b.plant.get_vertex_id(boost::target(*e, b.plant.graph())),
                      other.get_vertex_id(boost::target(*oe, other.graph())));
            EXPECT_EQ(b.plant.graph()[*e].extra, other.graph()[*oe].extra);
            EXPECT_EQ(b.plant.graph()[*e].color, other.graph()[*oe].color);
        }
    }
};

TEST_F(stored_plant_t, RoundTripsThroughBothArchives)
{
    std::vector<int> steps;
    test::restore_t hook(node_services().archive_progress, [&](int step) { steps.push_back(step); });

    const std::wstring xml = test::save_xml(b.plant, "plant_");
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
    steps.clear();
    plant_t from_xml;
    test::load_xml(xml, from_xml, "plant_");
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
    expect_same_plant(from_xml);

    plant_t from_text;
    test::load_text(test::save_text(b.plant), from_text);
    expect_same_plant(from_text);
    EXPECT_EQ(from_text.data(from_text.find_vertex(1)).get_name(), L"root \u00e8\U0001F600");
}

TEST_F(stored_plant_t, RecordLayout)
{
    const std::wstring flat = test::compact(test::save_xml(b.plant, "plant_"));
    auto at = [&](const wchar_t* text) { return flat.find(text); };
    EXPECT_NE(at(L"<graph_ class_id="), std::wstring::npos);
    EXPECT_NE(at(L"tracking_level=\"0\" version=\"1\"><V>4</V><E>4</E><vertex_property"), std::wstring::npos) << flat;
    EXPECT_NE(at(L"<property_base class_id="), std::wstring::npos);
    EXPECT_LT(at(L"<property_base"), at(L"<property_value"));
    EXPECT_LT(at(L"<property_value"), at(L"<id_>1</id_><data_"));
    EXPECT_NE(at(L"<u>1</u><v>2</v><edge_property"), std::wstring::npos);
    EXPECT_NE(at(L"<extra>-3</extra><color>0</color>"), std::wstring::npos);
    EXPECT_NE(at(L"<graph_property></graph_property></graph_>"), std::wstring::npos);
    EXPECT_LT(at(L"</graph_>"), at(L"<next_>41</next_>"));
}

TEST_F(stored_plant_t, EdgeEndOutsideTheVertexListIsRefused)
{
    std::wstring xml = test::save_xml(b.plant, "plant_");
    ASSERT_TRUE(test::replace_once(xml, L"<v>2</v>", L"<v>4</v>"));
    plant_t back;
    EXPECT_THROW(test::load_xml(xml, back, "plant_"), archive_content_error_t);
}

TEST_F(stored_plant_t, DuplicateIdsAreRefusedAndALowCounterIsRaised)
{
    std::wstring xml = test::save_xml(b.plant, "plant_");
    std::wstring duplicate = xml;
    ASSERT_TRUE(test::replace_once(duplicate, L"<id_>40</id_>", L"<id_>2</id_>"));
    plant_t back;
    EXPECT_THROW(test::load_xml(duplicate, back, "plant_"), archive_content_error_t);

    std::wstring low = xml;
    ASSERT_TRUE(test::replace_once(low, L"<next_>41</next_>", L"<next_>3</next_>"));
    test::load_xml(low, back, "plant_");
    EXPECT_EQ(back.get_next_id(), 41u);
}

TEST_F(stored_plant_t, VertexWithoutDataIsRefused)
{
    b.plant.add_vertex(boost::shared_ptr<vertex_data_t>());
    const std::wstring xml = test::save_xml(b.plant, "plant_");
    plant_t back;
    EXPECT_THROW(test::load_xml(xml, back, "plant_"), archive_content_error_t);
}

TEST_F(stored_plant_t, NewerGraphVersionIsRefused)
{
    std::wstring xml = test::save_xml(b.plant, "plant_");
    ASSERT_TRUE(test::replace_once(xml, L"version=\"1\"", L"version=\"2\"", L"<graph_"));
    plant_t back;
    EXPECT_THROW(test::load_xml(xml, back, "plant_"), archive_version_error_t);
}

} // namespace
