// The plant queries of the receivers: Halvex masters, linked types and call servers, shared
// call-programming pads, the block scope of the call choosers, the call-record words and the
// undoable number updates.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/receivers/receivers_fixture.hpp"
#include "core/commands.hpp"
#include "core/graph_queries.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_queries.hpp"
#include "support/keyed_type.hpp"

using namespace receivers_test;

namespace {

inline constexpr wchar_t server_sip_key[] = L"server_sip";
inline constexpr wchar_t block_ossel_key[] = L"block_ossel";

struct receiver_queries : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    tarn_plant_t p = make_tarn_plant();
    doc::document_t& d = *p.document;

    vertex_handle_t add(const std::wstring& key, vertex_handle_t parent, const std::wstring& name = L"")
    {
        const vertex_handle_t v = add_under(d, key, parent, name);
        EXPECT_TRUE(v) << to_utf8(key);
        return v;
    }
    // A node of a test type hung on the parent's pad of the category (or left loose).
    vertex_handle_t add_keyed(doc::device_type_info_t* type, vertex_handle_t parent, plant::category_t category)
    {
        auto node = boost::make_shared<plant::node_named_t>(L"K", type);
        node->type_name_ = type->get_type_key();
        node->add_attach_category(category);
        const vertex_handle_t v = d.add_vertex(node);
        if (parent)
            d.plant_.add_edge(d.plant_.find_pad(parent, category), v, 0, plant::attach_color_e);
        return v;
    }
};

} // namespace

TEST_F(receiver_queries, halvex_masters_of_the_plant_and_of_an_apartment)
{
    EXPECT_EQ(plant::find_linked_master_halvex(d.plant_), nullptr);
    const vertex_handle_t a = add(L"halvex_7_tarn", p.units[0], L"A");
    const vertex_handle_t b = add(L"halvex_7_tarn", p.units[1], L"B");
    auto& node_b = node_at<plant::node_receiver_halvex_fenn_t>(d, b);
    EXPECT_EQ(node_b.master_, 0u);
    node_b.master_ = 2; // any non-zero value is a master
    // Two linked masters: the later in vertex order.
    EXPECT_EQ(plant::find_linked_master_halvex(d.plant_), b);
    EXPECT_EQ(plant::find_apartment_halvex_master(d.plant_, a), a);
    EXPECT_EQ(plant::find_apartment_halvex_master(d.plant_, b), b);
    // An unlinked master is never the plant's.
    doc::node_init_t init;
    init.name = L"Loose";
    const vertex_handle_t loose = type(L"halvex_7_tarn").create_node(d, init);
    EXPECT_EQ(node_at<plant::node_receiver_halvex_fenn_t>(d, loose).master_, 0u);
    node_at<plant::node_receiver_halvex_fenn_t>(d, loose).master_ = 1;
    EXPECT_EQ(plant::find_linked_master_halvex(d.plant_), b);
    node_b.master_ = 0;
    EXPECT_EQ(plant::find_linked_master_halvex(d.plant_), a);
    EXPECT_EQ(plant::find_apartment_halvex_master(d.plant_, b), nullptr);
    // The icon shows the master; the physical marker goes in front of it, as for every device.
    EXPECT_EQ(d.plant_.data(a).get_icon(&d.plant_, a), L"U-master-KESTRO.ico");
    EXPECT_EQ(d.plant_.data(b).get_icon(&d.plant_, b), L"U-KESTRO.ico");
}

// The cached answer of one change against a fresh search after each kind of edit: loose
// masters made, one hung into the tree by an edge alone (the master itself unchanged), taken
// out again, a linked receiver made master in place (through its undoable value edit), and a
// linked master's data replaced by a non-master's.
TEST_F(receiver_queries, the_cached_master_answer_follows_every_edit_of_the_change)
{
    doc::transaction_t transaction(d);
    auto agrees = [&](const char* step) {
        EXPECT_EQ(plant::has_linked_master_halvex(d), plant::find_linked_master_halvex(d.plant_) != nullptr) << step;
    };
    agrees("empty");
    doc::node_init_t init;
    std::vector<vertex_handle_t> loose;
    for (int i = 0; i < 3; ++i) {
        init.name = L"Loose " + std::to_wstring(i);
        loose.push_back(type(L"halvex_7_tarn").create_node(d, init));
        // No linked master yet: every loose one becomes a master.
        EXPECT_NE(node_at<plant::node_receiver_halvex_fenn_t>(d, loose.back()).master_, 0u) << i;
        agrees("loose");
    }
    EXPECT_FALSE(plant::has_linked_master_halvex(d));
    ASSERT_TRUE(d.attach_to_pad(p.units[0], loose[1], plant::tarnreceiver_e));
    agrees("hung");
    EXPECT_TRUE(plant::has_linked_master_halvex(d));
    init.name = L"After";
    const vertex_handle_t after = type(L"halvex_7_tarn").create_node(d, init);
    EXPECT_EQ(node_at<plant::node_receiver_halvex_fenn_t>(d, after).master_, 0u);
    for (auto [it, end] = d.plant_.incident_edges(loose[1]); it != end; ++it) {
        if (d.plant_.edge_color(*it) == plant::attach_color_e) {
            d.remove_edge(*it);
            break;
        }
    }
    agrees("taken out");
    EXPECT_FALSE(plant::has_linked_master_halvex(d));
    const vertex_handle_t linked = add(L"halvex_7_tarn", p.units[1], L"Linked");
    agrees("linked receiver added");
    d.run_command(std::make_shared<doc::command_value_update_t<plant::node_receiver_halvex_fenn_t, std::uint32_t>>(
        linked,
        [](plant::node_receiver_halvex_fenn_t& node, std::uint32_t value) {
            std::swap(node.master_, value);
            return value;
        },
        1u));
    agrees("made master in place");
    EXPECT_TRUE(plant::has_linked_master_halvex(d));
    auto plain = boost::make_shared<plant::node_receiver_halvex_fenn_t>(
        node_at<plant::node_receiver_halvex_fenn_t>(d, linked));
    plain->master_ = 0;
    d.update_vertex(linked, plain);
    agrees("master replaced by a plain receiver");
    EXPECT_FALSE(plant::has_linked_master_halvex(d));
}

// The cached answer sees an edge alone: a loose master hung into the tree and taken out again
// by the plant's own edge edits, without a command or an update strategy marking anything,
// and a plant whose watches lost track (indexes rebuilt) before the master is hung.
TEST_F(receiver_queries, the_cached_master_answer_sees_an_edge_added_or_removed_alone)
{
    doc::node_init_t init;
    init.name = L"Loose";
    const vertex_handle_t loose = type(L"halvex_7_tarn").create_node(d, init);
    ASSERT_NE(node_at<plant::node_receiver_halvex_fenn_t>(d, loose).master_, 0u);
    const vertex_handle_t pad = d.plant_.find_pad(p.units[0], plant::tarnreceiver_e);
    ASSERT_TRUE(pad);
    EXPECT_FALSE(plant::has_linked_master_halvex(d));
    plant::edge_handle_t edge = d.plant_.add_edge(pad, loose, 0, plant::attach_color_e);
    EXPECT_TRUE(plant::has_linked_master_halvex(d)) << "hung";
    d.plant_.remove_edge(edge);
    EXPECT_FALSE(plant::has_linked_master_halvex(d)) << "taken out";
    d.plant_.rebuild_indexes();
    d.plant_.add_edge(pad, loose, 0, plant::attach_color_e);
    EXPECT_TRUE(plant::has_linked_master_halvex(d)) << "hung after the watch lost track";
}

TEST_F(receiver_queries, a_call_server_counts_only_when_linked)
{
    doc::device_type_info_t* server = test::keyed_type<server_sip_key>();
    EXPECT_TRUE(plant::is_serverless(d.plant_));
    add_keyed(server, nullptr, plant::server_sip_e);
    EXPECT_TRUE(plant::is_serverless(d.plant_));
    EXPECT_FALSE(plant::has_linked_node_of_type(d.plant_, server_sip_key));
    EXPECT_TRUE(plant::has_linked_node_of_type(d.plant_, L"block_tarn"));
    EXPECT_FALSE(plant::has_linked_node_of_type(d.plant_, L"vosk"));
    add(L"vosk", p.units[0]);
    EXPECT_TRUE(plant::has_linked_node_of_type(d.plant_, L"vosk"));
    // Linked below the block (a system device with a parent).
    const vertex_handle_t linked = add_keyed(server, p.block, plant::tarnsubline_e);
    (void)linked;
    EXPECT_FALSE(plant::is_serverless(d.plant_));
}

TEST_F(receiver_queries, shared_callprog_pads_list_every_attachment)
{
    const vertex_handle_t r1 = add(L"yr301", p.units[0], L"R1");
    const vertex_handle_t r2 = add(L"vosk", p.units[0], L"R2");
    EXPECT_TRUE(plant::collect_callprog_pad_links(d.plant_).empty());
    const vertex_handle_t pad1 = d.plant_.find_pad(r1, plant::callprog_e);
    d.plant_.add_edge(pad1, p.units[1], 0, plant::attach_color_e);
    d.plant_.add_edge(pad1, p.units[0], 0, plant::attach_color_e);
    d.plant_.add_edge(pad1, p.block, 0, plant::attach_color_e);
    const vertex_handle_t pad2 = d.plant_.find_pad(r2, plant::callprog_e);
    d.plant_.add_edge(pad2, p.units[1], 0, plant::attach_color_e);
    const std::vector<plant::callprog_pad_links_t> links = plant::collect_callprog_pad_links(d.plant_);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].owner, r1);
    EXPECT_EQ(links[0].pad, pad1);
    ASSERT_EQ(links[0].links.size(), 3u);
    EXPECT_EQ(d.plant_.far_end(links[0].last_link()), p.block);
    EXPECT_EQ(links[1].owner, r2);
    EXPECT_EQ(d.plant_.far_end(links[1].last_link()), p.units[1]);
}

TEST_F(receiver_queries, the_block_scope_limits_users_to_the_receivers_block)
{
    const vertex_handle_t receiver = add(L"yr301", p.units[0]);
    // Outside the block: a unit of a sub-block hung straight on the root (as a plant with a
    // bus line on its root has it).
    plant::add_own_pad(d.plant_, p.root, boost::make_shared<plant::pad_t>(plant::tarnupline_e, 8));
    const vertex_handle_t outer_users = add(L"users", p.root, L"Outer");
    const vertex_handle_t outer_unit = add(L"user_marlo", outer_users, L"Outside");
    const vertex_handle_t outer_receiver = add(L"yr301", outer_unit);
    const vertex_handle_t porter = add(L"porter-tarn", p.users);

    const plant::block_scope_t scope(d, receiver, false);
    EXPECT_EQ(scope.block, p.block);
    EXPECT_EQ(scope.key, L"block_tarn");
    EXPECT_TRUE(scope.flag); // a Tarn plant offers no "block_ossel"
    EXPECT_TRUE(scope.accepts_user(d.plant_, p.units[1]));
    EXPECT_TRUE(scope.accepts_user(d.plant_, porter));
    EXPECT_FALSE(scope.accepts_user(d.plant_, outer_unit));
    EXPECT_FALSE(scope.accepts_user(d.plant_, receiver)); // not a user

    const plant::block_scope_t outside(d, outer_receiver, false);
    EXPECT_EQ(outside.block, nullptr);
    EXPECT_TRUE(outside.key.empty());
    EXPECT_TRUE(outside.accepts_user(d.plant_, outer_unit));
    EXPECT_FALSE(outside.accepts_user(d.plant_, p.units[0]));
}

TEST_F(receiver_queries, a_plim_block_counts_only_with_the_flag)
{
    tarn_plant_t plim = make_tarn_plant(true);
    doc::document_t& pd = *plim.document;
    const vertex_handle_t plim_block = plant::find_parent_node(pd.plant_, plim.block, plant::tree_categories());
    ASSERT_EQ(plant::get_type_key(pd.plant_, plim_block), L"block_plim");
    plant::block_scope_t scope;
    EXPECT_EQ(scope.enclosing_block(pd.plant_, plim.units[0]), plim.block);
    EXPECT_EQ(scope.enclosing_block(pd.plant_, plim.block), plim.block); // the vertex itself counts
    EXPECT_EQ(scope.enclosing_block(pd.plant_, plim_block), nullptr);
    scope.flag = true;
    EXPECT_EQ(scope.enclosing_block(pd.plant_, plim_block), plim_block);
    scope.key = L"block_plim";
    EXPECT_EQ(scope.enclosing_block(pd.plant_, plim.units[0]), plim_block);
}

TEST_F(receiver_queries, call_record_words)
{
    const struct {
        std::uint32_t address;
        std::uint16_t code;
    } codes[] = {{0x0105, 0xFD05}, {0x0000, 0xFE00}, {0xFF07, 0xFF07}, {0x023456, 0xCA56}, {0xFE00, 0x0000}};
    for (const auto& c : codes)
        EXPECT_EQ(plant::call_forward_code(c.address), c.code) << std::hex << c.address;

    using record_t = std::vector<std::uint16_t>;
    const struct {
        record_t a, b;
        bool equal;
    } records[] = {
        {{1, 2, 3, 4, 5}, {1, 3, 2, 4, 5}, true},
        {{1, 2, 3, 4, 5}, {1, 2, 2, 4, 5}, false},
        {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 0, 0}, true},
        {{1, 2, 3, 4, 5}, {9, 2, 3, 4, 5}, false},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 9, 5}, false},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, false},
        {{1, 2, 3}, {1, 3, 2}, false},
    };
    for (const auto& r : records)
        EXPECT_EQ(plant::call_record_equal(r.a, r.b), r.equal);
}

TEST_F(receiver_queries, number_updates_are_undoable_and_only_for_their_classes)
{
    const vertex_handle_t vosk = add(L"vosk", p.units[0]);
    const vertex_handle_t wifi = add(L"vosk_wifi", p.units[0]);
    const vertex_handle_t halvex = add(L"halvex_7_tarn", p.units[0]);
    const vertex_handle_t yr301 = add(L"yr301", p.units[0]);
    d.end_transaction(d, true, false);
    {
        doc::transaction_t action(d);
        plant::update_intercom(d, vosk, 5);
        plant::update_intercom(d, wifi, 10);
        plant::update_intercom(d, halvex, 7);
        plant::update_intercom(d, yr301, 3); // no intercom number: nothing
        plant::update_master(d, halvex, 0);
        plant::update_master(d, vosk, 1); // not a Halvex: nothing
    }
    auto state = [&] {
        return std::vector<std::uint32_t>{node_at<plant::node_receiver_intercom_t>(d, vosk).intercom_,
                                          node_at<plant::node_receiver_vosk_wifi_t>(d, wifi).intercom_,
                                          node_at<plant::node_receiver_halvex_fenn_t>(d, halvex).intercom_,
                                          node_at<plant::node_receiver_halvex_fenn_t>(d, halvex).master_};
    };
    EXPECT_EQ(state(), (std::vector<std::uint32_t>{5, 10, 7, 0}));
    d.undo(d);
    EXPECT_EQ(state(), (std::vector<std::uint32_t>{0, 0, 0, 1}));
    d.redo(d);
    EXPECT_EQ(state(), (std::vector<std::uint32_t>{5, 10, 7, 0}));
    EXPECT_TRUE(env.messages().empty());
}
