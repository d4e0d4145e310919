#include "core/document_upgrade.hpp"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <cctype>

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/document.hpp"
#include "core/tree_walker.hpp"
#include "family_fixture.hpp"
#include "support/param_name.hpp"

namespace {

using namespace plant;
using test::pad_spec_t;

const doc::device_type_ref_t plain_table[] = {{L"devroot", 0, false}, {L"block_tarn", 1, false}, {nullptr, 0, false}};
const doc::device_type_ref_t ossel_table[] = {{L"devroot", 0, false}, {L"block_ossel", 1, false}, {nullptr, 0, false}};

// Records the address allocation runs the upgrade asks for.
struct allocation_recorder_t {
    std::vector<vertex_handle_t> starts;
    bool masks_ok = true;
    lz::scoped_hook<lz::hook_t<void(doc::document_t&, const tree_walker_t&, vertex_handle_t)>> hook{
        doc::upgrade_services().allocate_addresses,
        [this](doc::document_t&, const tree_walker_t& walker, vertex_handle_t start) {
            starts.push_back(start);
            auto* categories = dynamic_cast<const tree_walk_categories_t*>(&walker);
            masks_ok = masks_ok && categories && categories->mask() == tree_categories();
        }};
};

struct upgrade_test : ::testing::Test {
    test::test_document_t document;
    test::family_builder_t b{document.plant_};

    // A root ("devroot") with its plant pad and the three address pads of a new plant.
    vertex_handle_t make_root()
    {
        root = b.named(L"devroot", L"root");
        b.pad(root, tarnplant_e, 1);
        old_pads = {b.address_pad(root, 8, 8, 0), b.address_pad(root, 3, 5, 0), b.address_pad(root, 0, 3, 0)};
        return root;
    }
    std::uint32_t address_of(vertex_handle_t vertex)
    {
        return dynamic_cast<node_addressable_t&>(document.plant_.data(vertex)).get_address();
    }
    std::vector<pad_spec_t> pads_in(vertex_handle_t node, unsigned category)
    {
        std::vector<pad_spec_t> out;
        for (const pad_spec_t& pad : test::address_pads_of(document.plant_, node))
            if (pad.category == category)
                out.push_back(pad);
        return out;
    }

    vertex_handle_t root = nullptr;
    std::vector<vertex_handle_t> old_pads;
};

// The root's pads outside category 0, as the address-pad table gives them.
std::vector<pad_spec_t> root_pads_after_category_0()
{
    std::vector<pad_spec_t> pads = {{1, 8, 8}};
    for (unsigned c = 2; c <= 6; ++c) {
        pads.push_back({c, 0, 8});
        pads.push_back({c, 8, 8});
    }
    pads.insert(pads.end(), {{7, 6, 10}, {8, 8, 8}, {9, 8, 8}, {10, 0, 8}, {11, 0, 8}, {11, 8, 8}, {12, 0, 8},
                             {12, 8, 8}, {13, 0, 2}, {13, 2, 2}, {13, 4, 2}, {13, 6, 10}});
    return pads;
}

TEST_F(upgrade_test, root_without_ossel_blocks_keeps_its_three_pads)
{
    document.table_ = plain_table;
    make_root();
    vertex_handle_t child = b.addressable(0x000105);
    b.attach(child, old_pads[0]);
    allocation_recorder_t allocations;

    EXPECT_FALSE(doc::upgrade_plant(document));

    std::vector<pad_spec_t> expected = {{0, 8, 8}, {0, 3, 5}, {0, 0, 3}};
    const auto rest = root_pads_after_category_0();
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(test::address_pads_of(document.plant_, root), expected);
    const auto vertices = test::address_pad_vertices(document.plant_, root);
    EXPECT_EQ(std::vector<vertex_handle_t>(vertices.begin(), vertices.begin() + 3), old_pads);
    EXPECT_EQ(address_of(child), 0x000105u);
    EXPECT_EQ(allocations.starts, std::vector<vertex_handle_t>{root});
    EXPECT_TRUE(allocations.masks_ok);
    // The changes are commands of the open transaction.
    EXPECT_TRUE(document.has_open_transaction());

    // A second run finds nothing to do.
    document.end_transaction(document, true, false);
    EXPECT_FALSE(doc::upgrade_plant(document));
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(allocations.starts.size(), 1u);
}

TEST_F(upgrade_test, root_with_ossel_blocks_gets_four_new_pads_and_resets_addresses)
{
    document.table_ = ossel_table;
    make_root();
    vertex_handle_t child = b.addressable(0x000123);
    b.attach(child, old_pads[1]);
    // The old pads by id: a new pad may take the place in memory of a deleted one.
    std::vector<std::uint32_t> old_ids;
    for (vertex_handle_t pad : old_pads)
        old_ids.push_back(document.plant_.get_vertex_id(pad));

    EXPECT_FALSE(doc::upgrade_plant(document));

    std::vector<pad_spec_t> expected = {{0, 0, 3}, {0, 3, 5}, {0, 8, 8}, {0, 16, 8}};
    EXPECT_EQ(pads_in(root, 0), expected);
    for (std::uint32_t id : old_ids)
        EXPECT_EQ(document.plant_.find_vertex(id), nullptr) << id;
    EXPECT_TRUE(document.plant_.contains(child));
    EXPECT_EQ(document.plant_.get_degree(child), 0u);
    EXPECT_EQ(address_of(child), 0u);
    // The other categories are there too, and the root fix-up's server pad.
    EXPECT_EQ(pads_in(root, 13).size(), 4u);
    vertex_handle_t server_pad = document.plant_.find_pad(root, server_sip_e);
    ASSERT_NE(server_pad, nullptr);
    EXPECT_EQ(document.plant_.data(server_pad).degree(), 8u);

    document.end_transaction(document, true, false);
    doc::upgrade_plant(document);
    EXPECT_FALSE(document.has_open_transaction());
}

TEST_F(upgrade_test, block_tarn_with_a_small_pad_gets_the_pads_of_its_description)
{
    document.table_ = plain_table;
    vertex_handle_t block = b.physical(L"block_tarn");
    vertex_handle_t old_pad = b.address_pad(block, 0, 2, 3);
    vertex_handle_t child = b.addressable(0xD40007);
    b.attach(child, old_pad);

    doc::upgrade_subtree(document, block);

    EXPECT_EQ(pads_in(block, 3), (std::vector<pad_spec_t>{{3, 0, 2}, {3, 2, 2}}));
    EXPECT_EQ(pads_in(block, 0), (std::vector<pad_spec_t>{{0, 0, 3}, {0, 3, 5}}));
    EXPECT_EQ(pads_in(block, 11), (std::vector<pad_spec_t>{{11, 0, 2}, {11, 2, 2}}));
    EXPECT_FALSE(document.plant_.contains(old_pad));
    EXPECT_EQ(address_of(child), 0xD40000u);
}

TEST_F(upgrade_test, of_two_duplicate_blocks_the_one_with_more_edges_stays)
{
    vertex_handle_t users = b.named(L"users");
    vertex_handle_t fewer = b.address_pad(users, 0, 3, 0);
    vertex_handle_t more = b.address_pad(users, 0, 3, 0);
    vertex_handle_t lost = b.addressable(0x000031);
    vertex_handle_t kept_1 = b.addressable(0x000041);
    vertex_handle_t kept_2 = b.addressable(0x000042);
    b.attach(lost, fewer);
    b.attach(kept_1, more);
    b.attach(kept_2, more);

    EXPECT_TRUE(doc::clean_allocators(document, users, doc::get_address_description(L"users")));

    EXPECT_TRUE(document.plant_.contains(more));
    EXPECT_FALSE(document.plant_.contains(fewer));
    EXPECT_EQ(pads_in(users, 0), (std::vector<pad_spec_t>{{0, 0, 3}}));
    EXPECT_EQ(address_of(lost), 0u);
    EXPECT_EQ(address_of(kept_1), 0x000041u);
    EXPECT_EQ(address_of(kept_2), 0x000042u);
}

TEST_F(upgrade_test, a_pad_outside_every_category_is_removed)
{
    vertex_handle_t users = b.named(L"users");
    vertex_handle_t stray = b.address_pad(users, 0, 3, 0);
    dynamic_cast<pad_address_t&>(document.plant_.data(stray)).start_ = 0xF90000;
    ASSERT_EQ(addresses::get_address_category(0xF90000), 14u);

    EXPECT_TRUE(doc::clean_allocators(document, users, doc::get_address_description(L"users")));
    EXPECT_FALSE(document.plant_.contains(stray));
    EXPECT_EQ(pads_in(users, 0), (std::vector<pad_spec_t>{{0, 0, 3}}));
}

TEST_F(upgrade_test, vrel_capacity_fix_keeps_the_attachments_and_is_undoable)
{
    vertex_handle_t panel = b.physical(L"plate_vrel_a");
    vertex_handle_t tradesman = b.pad(panel, tradesman_e, 2);
    vertex_handle_t window = b.physical(L"block_plim", L"window");
    b.attach(window, tradesman);

    doc::upgrade_subtree(document, panel);

    EXPECT_EQ(document.plant_.find_pad(panel, tradesman_e), tradesman);
    EXPECT_EQ(document.plant_.data(tradesman).degree(), 1u);
    edge_handle_t edge;
    EXPECT_TRUE(find_edge(document.plant_, tradesman, window, edge));
    vertex_handle_t hrn2 = document.plant_.find_pad(panel, module_hrn2_e);
    ASSERT_NE(hrn2, nullptr);
    EXPECT_EQ(document.plant_.data(hrn2).degree(), 1u);

    document.end_transaction(document, true, false);
    document.undo(document);
    EXPECT_EQ(document.plant_.data(document.plant_.find_pad(panel, tradesman_e)).degree(), 2u);
    EXPECT_EQ(document.plant_.find_pad(panel, module_hrn2_e), nullptr);
}

TEST_F(upgrade_test, only_nodes_linked_to_the_root_are_upgraded)
{
    document.table_ = plain_table;
    make_root();
    vertex_handle_t tree_pad = document.plant_.find_pad(root, tarnplant_e);
    vertex_handle_t linked = b.physical(L"block_tarn", L"linked");
    b.attach(linked, tree_pad);
    vertex_handle_t loose = b.physical(L"block_tarn", L"loose");

    doc::upgrade_plant(document);

    EXPECT_FALSE(test::address_pads_of(document.plant_, linked).empty());
    EXPECT_TRUE(test::address_pads_of(document.plant_, loose).empty());
}

TEST_F(upgrade_test, upgrade_subtree_walks_down_the_tree)
{
    document.table_ = plain_table;
    make_root();
    vertex_handle_t block = b.physical(L"block_tarn");
    b.attach(block, document.plant_.find_pad(root, tarnplant_e));
    vertex_handle_t users_pad = b.pad(block, tarnusers_e, 64);
    vertex_handle_t users = b.named(L"users");
    b.attach(users, users_pad);

    doc::upgrade_subtree(document, root);

    EXPECT_EQ(pads_in(root, 0).size(), 3u);  // no Ossel blocks: the root's first category keeps three
    EXPECT_EQ(pads_in(root, 13).size(), 4u);
    EXPECT_EQ(pads_in(block, 12), (std::vector<pad_spec_t>{{12, 0, 2}, {12, 2, 2}}));
    EXPECT_EQ(pads_in(users, 6), (std::vector<pad_spec_t>{{6, 0, 2}}));
    EXPECT_NE(document.plant_.find_pad(users, user_visible_e), nullptr);  // the users fix-up ran
}

TEST_F(upgrade_test, upgrade_node_gives_only_the_address_pads)
{
    vertex_handle_t panel = b.physical(L"plate_vrel_a");
    doc::upgrade_node(document, panel, L"plate_vrel_a");
    EXPECT_EQ(document.plant_.find_pad(panel, module_hrn2_e), nullptr);  // no pad rules here

    vertex_handle_t block = b.physical(L"block_plim");
    doc::upgrade_node(document, block, L"block_plim");
    EXPECT_EQ(pads_in(block, 5), (std::vector<pad_spec_t>{{5, 0, 2}, {5, 2, 2}, {5, 4, 3}}));
}

TEST_F(upgrade_test, a_plant_without_root_is_left_alone)
{
    b.physical(L"block_tarn");
    const std::size_t vertices = document.plant_.num_vertices();
    EXPECT_FALSE(doc::upgrade_plant(document));
    EXPECT_EQ(document.plant_.num_vertices(), vertices);
    EXPECT_FALSE(document.has_open_transaction());
}

TEST_F(upgrade_test, move_pad_hands_the_pad_over_undoably)
{
    vertex_handle_t from = b.named(L"area", L"from");
    vertex_handle_t to = b.named(L"area", L"to");
    vertex_handle_t pad = b.pad(from, ipplant_e, 4);

    EXPECT_FALSE(doc::move_pad(document, from, to, block_ip_e));
    ASSERT_TRUE(doc::move_pad(document, from, to, ipplant_e));
    EXPECT_EQ(document.plant_.find_pad(to, ipplant_e), pad);
    EXPECT_EQ(document.plant_.find_pad(from, ipplant_e), nullptr);

    document.end_transaction(document, true, false);
    document.undo(document);
    EXPECT_EQ(document.plant_.get_vertex_id(document.plant_.find_pad(from, ipplant_e)), b.id(pad));
    EXPECT_EQ(document.plant_.find_pad(to, ipplant_e), nullptr);
}

TEST_F(upgrade_test, call_server_fixup)
{
    vertex_handle_t block = b.physical(L"block_ossel", L"block");
    vertex_handle_t servers = b.pad(block, server_sip_e, 8);
    vertex_handle_t ipplant = b.pad(block, ipplant_e, 1);
    vertex_handle_t block_ip = b.pad(block, block_ip_e, 1);
    vertex_handle_t legacy = b.address_pad(block, 0, 8, 2);
    auto server = boost::make_shared<node_physical_t>(L"server", test::family_type(L"server_sip"), L"");
    server->address_ = 0xF00010;
    vertex_handle_t node = document.plant_.add_vertex(server);
    b.attach(node, servers);
    b.attach(node, legacy);

    EXPECT_TRUE(doc::fixup_server_sip(document, node));
    edge_handle_t edge;
    EXPECT_FALSE(find_edge(document.plant_, legacy, node, edge));
    EXPECT_EQ(document.plant_.find_pad(node, ipplant_e), ipplant);
    EXPECT_EQ(document.plant_.find_pad(node, block_ip_e), block_ip);
    EXPECT_FALSE(doc::fixup_server_sip(document, node));  // nothing left to move

    server->address_ = 0x000010;
    EXPECT_THROW(doc::fixup_server_sip(document, node), doc::document_exception_t);
}

TEST_F(upgrade_test, users_fixup_adds_the_display_pad_once)
{
    vertex_handle_t users = b.named(L"users");
    EXPECT_FALSE(doc::fixup_users(document, users));
    vertex_handle_t pad = document.plant_.find_pad(users, user_visible_e);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(document.plant_.data(pad).degree(), 64u);
    EXPECT_TRUE(is_attached_to_category(document.plant_, users, user_visible_e));
    const std::size_t vertices = document.plant_.num_vertices();
    doc::fixup_users(document, users);
    EXPECT_EQ(document.plant_.num_vertices(), vertices);
}

// ---- the tables -----------------------------------------------------------------------------------

struct rule_case_t {
    const wchar_t* key;
    bool found;
    bool fixup;
    unsigned first_range;  // 14: no address description
    // The pad rules, {category, capacity}, up to two.
    std::vector<std::pair<category_t, unsigned>> pads;
};

class rule_lookup_test : public ::testing::TestWithParam<rule_case_t> {};

TEST_P(rule_lookup_test, finds_rules_and_descriptions)
{
    const rule_case_t& c = GetParam();
    doc::upgrade_rule_t rule{};
    EXPECT_EQ(doc::find_upgrade_rule(c.key, rule), c.found);
    EXPECT_EQ(rule.fixup != nullptr, c.fixup);
    std::vector<std::pair<category_t, unsigned>> pads;
    for (std::size_t i = 0; c.found && i < 2 && rule.pads[i].category != none_e; ++i)
        pads.emplace_back(rule.pads[i].category, rule.pads[i].capacity);
    EXPECT_EQ(pads, c.pads);
    if (!c.found) {
        EXPECT_EQ(rule.pads[0].category, none_e);
    }
    if (c.first_range == doc::addr_range_last_e) {
        EXPECT_EQ(rule.address, nullptr);
    } else {
        ASSERT_NE(rule.address, nullptr);
        EXPECT_EQ(rule.address->range, c.first_range);
    }
}

INSTANTIATE_TEST_SUITE_P(
    keys, rule_lookup_test,
    ::testing::Values(rule_case_t{L"brakka-sip", true, false, 0, {}}, rule_case_t{L"brakka-loc", true, false, 3, {}},
                      rule_case_t{L"block_plim", true, false, 0, {}}, rule_case_t{L"devroot", true, true, 0, {}},
                      rule_case_t{L"user-ip", true, false, 14, {{tarnusers_e, 1}}},
                      rule_case_t{L"area", true, false, 0, {{ext_gateway_e, 16}}},
                      rule_case_t{L"block-ip", true, true, 3, {{ext_gateway_e, 16}}},
                      rule_case_t{L"plate_vrel_a", true, false, 14, {{tradesman_e, 1}, {module_hrn2_e, 1}}},
                      rule_case_t{L"plate_vrel_av", true, false, 14, {{tradesman_e, 1}, {module_hrn2_e, 1}}},
                      rule_case_t{L"porter_sip", true, true, 14, {}}, rule_case_t{L"sip_gw_dev", true, false, 9, {}},
                      rule_case_t{L"Block_plim", false, false, 14, {}}, rule_case_t{L"relay", false, false, 14, {}}),
    [](const auto& info) { return test::name_part(info.param.key); });

TEST(upgrade_tables, sixteen_rules_and_well_formed_descriptions)
{
    int rules = 0;
    for (const doc::upgrade_rule_t* rule = doc::upgrade_rules(); rule->key; ++rule) {
        ++rules;
        EXPECT_EQ(rule->pads[2].category, none_e);
    }
    EXPECT_EQ(rules, 16);

    for (unsigned category = 0; category < 14; ++category) {
        for (const doc::address_pad_entry_t* entry = doc::address_pad_table(category); entry->key; ++entry) {
            const doc::address_description_t* info = doc::get_address_description(entry->key);
            ASSERT_NE(info, nullptr);
            for (; info->range != doc::addr_range_last_e; ++info) {
                EXPECT_GE(doc::count_pad_specs(*info), 1u);
                EXPECT_LT(info[0].range, info[1].range);
            }
        }
    }
    // Category 4 is category 3 without "brakka-sip"; 5, 6, 11 and 12 are category 3.
    EXPECT_EQ(doc::address_pad_table(5), doc::address_pad_table(3));
    EXPECT_EQ(doc::address_pad_table(12), doc::address_pad_table(3));
    int in_3 = 0;
    int in_4 = 0;
    for (auto* e = doc::address_pad_table(3); e->key; ++e)
        ++in_3;
    for (auto* e = doc::address_pad_table(4); e->key; ++e) {
        ++in_4;
        EXPECT_NE(std::wstring(e->key), L"brakka-sip");
    }
    EXPECT_EQ(in_4 + 1, in_3);
    EXPECT_EQ(doc::address_pad_table(14), nullptr);

    // The root's description names every category, four pads in categories 0 and 13.
    const doc::address_description_t* root = doc::get_address_description(L"devroot");
    int records = 0;
    for (auto* r = root; r->range != doc::addr_range_last_e; ++r)
        ++records;
    EXPECT_EQ(records, 14);
    EXPECT_EQ(doc::count_pad_specs(root[0]), 4u);
    EXPECT_EQ(doc::count_pad_specs(root[13]), 4u);
    EXPECT_EQ(doc::get_address_description(L"devroot"), root);  // cached
    EXPECT_EQ(doc::get_address_description(L"relay"), nullptr);
}

// Every value of the address-pad table: per type key, the pads of each address category as
// {bits per block, bits per level}, categories listed together sharing the same pads.
TEST(upgrade_tables, address_pads_of_every_type)
{
    using groups_t = std::vector<std::pair<std::vector<unsigned>, std::string>>;
    const std::vector<unsigned> lines_3_to_6 = {3, 4, 5, 6, 11, 12};
    const std::vector<std::pair<const wchar_t*, groups_t>> expected = {
        {L"devroot",
         {{{0}, "{0,3}{3,5}{8,8}{16,8}"}, {{1}, "{8,8}"}, {{2, 3, 4, 5, 6, 11, 12}, "{0,8}{8,8}"}, {{7}, "{6,10}"},
          {{8, 9}, "{8,8}"}, {{10}, "{0,8}"}, {{13}, "{0,2}{2,2}{4,2}{6,10}"}}},
        {L"server_sip",
         {{{0}, "{16,2}"}, {{1}, "{0,4}{4,2}{6,2}"}, {{2}, "{0,8}"}, {lines_3_to_6, "{7,1}{8,2}"}, {{7}, "{5,1}"},
          {{8}, "{0,4}{4,4}"}, {{9}, "{7,1}"}, {{13}, "{0,2}{2,2}{4,2}"}}},
        {L"brakka-sip",
         {{{0}, "{16,2}"}, {{3, 5, 6, 11, 12}, "{7,1}{8,2}"}, {{7}, "{5,1}"}, {{8}, "{0,4}{4,4}"}, {{9}, "{7,1}"},
          {{13}, "{0,2}{2,2}{4,2}"}}},
        {L"area",
         {{{0}, "{16,1}"}, {{1}, "{0,4}{4,3}"}, {{3, 4, 5, 6, 9, 11, 12}, "{7,1}"}, {{7}, "{0,2}{2,3}{5,1}"},
          {{8}, "{0,4}{4,2}"}, {{13}, "{0,2}{2,2}{4,1}"}}},
        {L"block_ossel", {{{0}, "{0,3}{3,5}{8,8}"}}},
        {L"block_plim", {{{0}, "{0,3}{3,5}"}, {lines_3_to_6, "{0,2}{2,2}{4,3}"}}},
        {L"block_tarn", {{{0}, "{0,3}{3,5}"}, {lines_3_to_6, "{0,2}{2,2}"}}},
        {L"users", {{{0}, "{0,3}"}, {lines_3_to_6, "{0,2}"}}},
        {L"porter_group", {{{1}, "{0,4}"}}},
        {L"block-ip", {{lines_3_to_6, "{2,5}"}, {{7}, "{0,2}{2,3}"}, {{8}, "{0,4}"}, {{13}, "{0,2}{2,2}"}}},
        {L"sub-ip", {{{3, 4, 5, 6, 7, 11, 12, 13}, "{0,2}"}}},
        {L"brakka-loc", {{lines_3_to_6, "{0,2}"}}},
        {L"sip_gw_blk", {{{9}, "{0,4}"}}},
        {L"sip_gw_dev", {{{9}, "{4,3}"}}},
    };
    std::set<std::wstring> keys_in_table;
    for (unsigned category = 0; category < 14; ++category)
        for (const doc::address_pad_entry_t* entry = doc::address_pad_table(category); entry->key; ++entry)
            keys_in_table.insert(entry->key);
    EXPECT_EQ(keys_in_table.size(), expected.size());

    for (const auto& [key, groups] : expected) {
        SCOPED_TRACE(to_utf8(key));
        std::map<unsigned, std::string> want;
        for (const auto& [categories, pads] : groups)
            for (unsigned category : categories)
                want[category] = pads;
        std::map<unsigned, std::string> have;
        const doc::address_description_t* record = doc::get_address_description(key);
        ASSERT_NE(record, nullptr);
        for (; record->range != doc::addr_range_last_e; ++record)
            for (unsigned i = 0; i < doc::count_pad_specs(*record); ++i)
                have[record->range].append("{")
                    .append(std::to_string(record->pads[i].bits_per_block))
                    .append(",")
                    .append(std::to_string(record->pads[i].bits_per_level))
                    .append("}");
        EXPECT_EQ(have, want);
    }
}

// ---- the walker of the upgrade --------------------------------------------------------------------

TEST(tree_walk_categories, refusals_and_tree_queries)
{
    plant_t plant;
    test::family_builder_t b(plant);
    vertex_handle_t root = b.named(L"devroot");
    vertex_handle_t pad = b.pad(root, tarnplant_e, 4);
    vertex_handle_t io = b.named(L"family-io-point");
    vertex_handle_t block = b.physical(L"block_tarn");
    b.attach(block, pad);

    tree_walk_categories_t walker(tree_categories());
    EXPECT_FALSE(walker.accepts(plant, nullptr));
    EXPECT_FALSE(walker.accepts(plant, io));
    EXPECT_TRUE(walker.accepts(plant, block));
    EXPECT_EQ(walker.parent_of(plant, block), root);
    vertex_list_t children;
    walker.children_of(plant, root, children);
    EXPECT_EQ(children, vertex_list_t{block});
    vertex_list_t parents;
    walker.parents_of(plant, block, parents);
    EXPECT_EQ(parents, vertex_list_t{root});
    EXPECT_EQ(walker.item_text(plant.get_vertex_data(block)), L"device");

    // Keyboards are told apart by the modular panels' hook.
    auto previous = keyboard_model_hook();
    keyboard_model_hook() = [&](const vertex_data_t& data) {
        if (&data == &plant.data(block))
            return 4;
        if (&data == &plant.data(io))
            return 1;
        return -1;
    };
    EXPECT_FALSE(walker.accepts(plant, block));
    EXPECT_TRUE(walker.accepts(plant, io));
    keyboard_model_hook() = previous;

    tree_walker_t base;
    EXPECT_EQ(base.parent_of(plant, block), nullptr);
    EXPECT_TRUE(base.accepts(plant, nullptr));
    EXPECT_THROW(base.item_text(nullptr), stdext::assertion_failure_t);
}

} // namespace
