// The permission groups of the call-server database: the heritage walk over visibility pads,
// pruning, atoms, group rows, permission texts, the groups of user rows, network masks and
// actuator groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "callserver/permissions.hpp"
#include "common/base/trace_capture.hpp"
#include "callserver/server_database.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "ip/ip_nodes.hpp"
#include "support/keyed_type.hpp"
#include "tree_fixture.hpp"

namespace {

using plant::vertex_handle_t;
using bits_t = net::permission_bits_t;

inline constexpr wchar_t perm_root_key[] = L"devroot";
inline constexpr wchar_t perm_block_key[] = L"block-ip";
inline constexpr wchar_t perm_user_key[] = L"user-ip";
inline constexpr wchar_t perm_device_key[] = L"plate_ip_a";
inline constexpr wchar_t perm_alias_key[] = L"alias-generic-and";

bits_t bits_of(std::initializer_list<std::uint32_t> ids)
{
    bits_t bits;
    for (std::uint32_t id : ids)
        net::set_permission_bit(bits, id);
    return bits;
}

std::vector<std::vector<std::uint32_t>> ids_of(const std::vector<bits_t>& atoms)
{
    std::vector<std::vector<std::uint32_t>> result;
    for (const bits_t& atom : atoms) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t id = 0; id < atom.size() * 32; ++id)
            if (net::test_permission_bit(atom, id))
                ids.push_back(id);
        result.push_back(ids);
    }
    return result;
}

// A plant built by hand: a root, blocks, users with their visibility pads, devices.
struct permission_plant_t {
    plant::plant_t plant;
    vertex_handle_t root, root_pad;

    permission_plant_t()
    {
        root = node<plant::node_named_t>(L"Plant", test::keyed_type<perm_root_key>(), {});
        root_pad = pad(root, plant::ipplant_e);
    }

    template <class Node>
    vertex_handle_t node(const std::wstring& name, doc::device_type_info_t* type,
                         std::initializer_list<plant::category_t> attach)
    {
        boost::shared_ptr<Node> data;
        if constexpr (std::is_constructible_v<Node, std::wstring, doc::device_type_info_t*, std::wstring>)
            data = boost::make_shared<Node>(name, type, L"");
        else
            data = boost::make_shared<Node>(name, type);
        data->mask_ = plant::make_mask(attach);
        return plant.add_vertex(data);
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category)
    {
        const vertex_handle_t p = plant.add_vertex(boost::make_shared<plant::pad_t>(category, 64));
        plant.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(vertex_handle_t child, vertex_handle_t to_pad, std::int32_t color = plant::attach_color_e)
    {
        plant.add_edge(to_pad, child, 0, color);
    }

    // A block under the parent pad, with its own pad for children.
    std::pair<vertex_handle_t, vertex_handle_t> block(const std::wstring& name, vertex_handle_t parent_pad)
    {
        const vertex_handle_t b = node<plant::node_named_t>(name, test::keyed_type<perm_block_key>(), {plant::ipplant_e});
        attach(b, parent_pad);
        return {b, pad(b, plant::block_ip_e)};
    }
    // A user with its own visibility pad.
    std::pair<vertex_handle_t, vertex_handle_t> user(const std::wstring& name, vertex_handle_t parent_pad)
    {
        const vertex_handle_t u = node<plant::node_addressable_t>(name, test::keyed_type<perm_user_key>(),
                                                                  {plant::block_ip_e, plant::user_visible_e});
        attach(u, parent_pad);
        return {u, pad(u, plant::user_visible_e)};
    }
    // A device (an entrance panel) that users may see, with a pad for devices below it.
    std::pair<vertex_handle_t, vertex_handle_t> device(const std::wstring& name, vertex_handle_t parent_pad,
                                                       doc::device_type_info_t* type = nullptr)
    {
        const vertex_handle_t d = node<plant::node_plate_t>(name, type ? type : test::keyed_type<perm_device_key>(),
                                                            {plant::ipplant_e, plant::user_visible_e});
        attach(d, parent_pad);
        return {d, pad(d, plant::ipplant_e)};
    }
    std::uint32_t id(vertex_handle_t v) const { return plant.get_vertex_id(v); }
};

struct permission_run_t {
    std::ostringstream out;
    net::server_features_t features;
    std::unique_ptr<net::server_database_t> builder;

    // The heritage walk, pruning and group rows over the plant, with one "utenti" row per user
    // vertex given (the rows keep their nodes).
    void run(const permission_plant_t& p, std::vector<vertex_handle_t> users, std::vector<vertex_handle_t> porters = {})
    {
        builder = std::make_unique<net::server_database_t>(out, features, p.plant, p.root, false);
        builder->plant_ = &p.plant;
        for (vertex_handle_t user : users) {
            plant::details::utenti_row_t row;
            row.node = user;
            row.gruppi_permessi_id = 1;
            builder->utenti_.push_back(row);
        }
        for (vertex_handle_t porter : porters) {
            plant::details::portieri_row_t row;
            row.node = porter;
            row.gruppi_permessi_id = 1;
            builder->portieri_.push_back(row);
        }
        std::uint32_t counter = 0;
        builder->inherit_permissions(p.root, counter, {}, {});
        builder->prune_permission_groups();
        builder->build_permission_groups();
        builder->resolve_permission_groups(builder->utenti_);
        builder->resolve_permission_groups(builder->portieri_);
    }
    std::wstring text(const permission_plant_t& p, vertex_handle_t v) const
    {
        const auto found = builder->permission_texts_.find(p.id(v));
        return found == builder->permission_texts_.end() ? L"(none)" : found->second;
    }
    std::vector<std::pair<std::int32_t, std::wstring>> groups() const
    {
        std::vector<std::pair<std::int32_t, std::wstring>> rows;
        for (const auto& row : builder->gruppi_permessi_) {
            EXPECT_EQ(row.nome, row.charperm);
            rows.emplace_back(row.id, row.charperm);
        }
        return rows;
    }
    std::vector<std::int32_t> user_ids() const
    {
        std::vector<std::int32_t> ids;
        for (const auto& row : builder->utenti_)
            ids.push_back(row.gruppi_permessi_id);
        return ids;
    }
};

const std::wstring common_text(1, wchar_t(0xBF));
std::wstring with(wchar_t c) { return common_text + c; }

} // namespace

TEST(permissions, group_rows_are_made_from_a_sixteen_bit_number)
{
    const std::tuple<std::uint16_t, wchar_t, std::int32_t> cases[] = {
        {0, 0xC0, 1}, {1, 0xC1, 2}, {0x3F, 0xFF, 0x40}, {0xFFFF, 0xBF, 65536}, {0xFF40, 0x0000, 0xFF41}};
    for (const auto& [n, character, id] : cases) {
        const auto row = net::make_permission_group_row(n);
        EXPECT_EQ(row.nome, std::wstring(1, character)) << n;
        EXPECT_EQ(row.charperm, row.nome) << n;
        EXPECT_EQ(row.id, id) << n;
    }
}

TEST(permissions, atoms_split_partly_covered_groups_and_keep_the_first_set_as_seed)
{
    struct atom_case_t {
        std::vector<bits_t> sets;
        std::vector<std::vector<std::uint32_t>> atoms;
    };
    const atom_case_t cases[] = {
        // An empty first set is atom 0 and shifts the others.
        {{bits_of({}), bits_of({1})}, {{}, {1}}},
        {{bits_of({1}), bits_of({})}, {{1}}},
        // Always together: one atom.
        {{bits_of({}), bits_of({1, 2}), bits_of({1, 2})}, {{}, {1, 2}}},
        // A partial cover splits: outside part first, then the common part.
        {{bits_of({1, 2}), bits_of({2})}, {{1}, {2}}},
        {{bits_of({1, 2, 3}), bits_of({2, 4}), bits_of({3})}, {{2}, {4}, {1}, {3}}},
        {{bits_of({1}), bits_of({1, 2}), bits_of({2, 3})}, {{1}, {2}, {3}}},
        {{bits_of({40}), bits_of({1, 40})}, {{40}, {1}}},
    };
    for (const atom_case_t& c : cases) {
        std::vector<const bits_t*> sets;
        for (const bits_t& set : c.sets)
            sets.push_back(&set);
        EXPECT_EQ(ids_of(net::make_permission_atoms(sets)), c.atoms);
    }
    EXPECT_TRUE(net::make_permission_atoms({}).empty());
}

TEST(permissions, texts_name_each_atom_once_and_the_trace_form_of_the_sets)
{
    const std::vector<bits_t> atoms = {bits_of({}), bits_of({1, 2}), bits_of({3}), bits_of({4})};
    EXPECT_EQ(net::make_permission_text(bits_of({}), atoms), common_text);
    EXPECT_EQ(net::make_permission_text(bits_of({2}), atoms), with(0xC1));
    EXPECT_EQ(net::make_permission_text(bits_of({1, 2, 4}), atoms), with(0xC1) + wchar_t(0xC3));

    EXPECT_EQ(net::format_permission_bits({}), "0");
    EXPECT_EQ(net::format_permission_bits(bits_of({})), "0");
    EXPECT_EQ(net::format_permission_bits(bits_t(1, 0)), "0000");
    EXPECT_EQ(net::format_permission_bits(bits_of({1})), "0100");
    EXPECT_EQ(net::format_permission_bits(bits_of({0, 5})), "100001");
    bits_t cleared = bits_of({33});
    net::clear_permission_bit(cleared, 33);
    EXPECT_EQ(net::format_permission_bits(cleared), "0000");
}

TEST(permissions, without_grants_only_the_common_row_and_bare_texts)
{
    permission_plant_t p;
    const auto [block, block_pad] = p.block(L"Block", p.root_pad);
    const auto [user, user_pad] = p.user(L"User", block_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    permission_run_t run;
    run.run(p, {user});
    EXPECT_EQ(run.groups(), (std::vector<std::pair<std::int32_t, std::wstring>>{{65536, common_text}}));
    for (vertex_handle_t v : {p.root, block, user, device})
        EXPECT_EQ(run.text(p, v), common_text);
    EXPECT_EQ(run.user_ids(), std::vector<std::int32_t>{0});
}

TEST(permissions, one_grant_gives_one_group_to_the_device_its_subtree_and_the_users_below_the_granting_user)
{
    permission_plant_t p;
    const auto [block, block_pad] = p.block(L"Block", p.root_pad);
    const auto [user, user_pad] = p.user(L"User", block_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    const auto [below, below_pad] = p.device(L"Below", device_pad);
    const auto [other, other_pad] = p.device(L"Other", p.root_pad);
    p.attach(device, user_pad);
    permission_run_t run;
    run.run(p, {user});
    // The root's empty set comes first: atom 0 is empty, the group is atom 1.
    EXPECT_EQ(run.groups(), (std::vector<std::pair<std::int32_t, std::wstring>>{{2, L"\u00C1"}, {65536, common_text}}));
    EXPECT_EQ(run.text(p, device), with(0xC1));
    EXPECT_EQ(run.text(p, below), with(0xC1));
    EXPECT_EQ(run.text(p, user), with(0xC1));
    EXPECT_EQ(run.text(p, other), common_text);
    EXPECT_EQ(run.text(p, block), common_text);
    EXPECT_EQ(run.user_ids(), std::vector<std::int32_t>{2});
}

TEST(permissions, the_walk_traces_its_grants_and_the_sets_it_hands_down)
{
    permission_plant_t p;
    const auto [user, user_pad] = p.user(L"User", p.root_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    p.attach(device, user_pad);
    std::vector<std::string> lines;
    {
        const test::trace_capture_t trace;
        permission_run_t run;
        run.run(p, {user});
        lines = trace.lines();
    }
    const auto has = [&lines](const std::string& head, const std::string& tail) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(head, 0) == 0 && line.size() >= tail.size() &&
                   line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
        });
    };
    EXPECT_TRUE(has("heritage of User(", ")"));
    EXPECT_TRUE(has("group_id of Panel(", ") \xC3\x80"));
    EXPECT_TRUE(has("Node Panel(", ") allows 0100"));
    EXPECT_TRUE(has("Node Plant(", ") allows 0"));
}

TEST(permissions, a_deny_below_a_grant_cuts_its_own_subtree_only)
{
    permission_plant_t p;
    const auto [user, user_pad] = p.user(L"User", p.root_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    const auto [denied, denied_pad] = p.device(L"Denied", device_pad);
    const auto [deep, deep_pad] = p.device(L"Deep", denied_pad);
    const auto [kept, kept_pad] = p.device(L"Kept", device_pad);
    p.attach(device, user_pad);
    p.attach(denied, user_pad, plant::side_link_color_e);
    permission_run_t run;
    run.run(p, {user});
    const std::wstring granted = with(0xC1);
    EXPECT_EQ(run.text(p, device), granted);
    EXPECT_EQ(run.text(p, kept), granted);
    EXPECT_EQ(run.text(p, denied), common_text);
    EXPECT_EQ(run.text(p, deep), common_text);
}

TEST(permissions, users_always_granted_together_share_one_row_and_unused_groups_get_none)
{
    permission_plant_t p;
    const auto [first, first_pad] = p.user(L"First", p.root_pad);
    const auto [second, second_pad] = p.user(L"Second", p.root_pad);
    const auto [unused, unused_pad] = p.user(L"Unused", p.root_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    const auto [alone, alone_pad] = p.device(L"Alone", p.root_pad);
    // The panel lists both users on its own visibility pad, so each grant also reaches them.
    const vertex_handle_t index = p.pad(device, plant::user_visible_e);
    p.attach(first, index);
    p.attach(second, index);
    for (vertex_handle_t pad : {first_pad, second_pad, unused_pad})
        p.attach(device, pad);
    p.attach(alone, unused_pad);
    permission_run_t run;
    run.run(p, {first, second});
    // First and Second: one atom, one row, one id. Unused has no user row: pruned away.
    EXPECT_EQ(run.groups(), (std::vector<std::pair<std::int32_t, std::wstring>>{{2, L"\u00C1"}, {65536, common_text}}));
    EXPECT_EQ(run.user_ids(), (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(run.text(p, device), with(0xC1));
    EXPECT_EQ(run.text(p, alone), common_text);
}

TEST(permissions, two_groups_partly_overlapping_give_atoms_in_map_order)
{
    permission_plant_t p;
    const auto [a, a_pad] = p.user(L"A", p.root_pad);
    const auto [b, b_pad] = p.user(L"B", p.root_pad);
    const auto [both, both_pad] = p.device(L"Both", p.root_pad);
    const auto [only_a, only_a_pad] = p.device(L"Only A", p.root_pad);
    p.attach(both, a_pad);
    p.attach(both, b_pad);
    p.attach(only_a, a_pad);
    permission_run_t run;
    run.run(p, {a, b});
    // Map order: root {} -> atom 0; A {1} -> atom 1; B {2} -> atom 2.
    EXPECT_EQ(run.user_ids(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(run.text(p, both), with(0xC1) + wchar_t(0xC2));
    EXPECT_EQ(run.text(p, only_a), with(0xC1));
    EXPECT_EQ(run.groups().size(), 3u);
}

TEST(permissions, a_deny_on_a_sub_user_also_cuts_the_grants_of_the_users_above_it)
{
    permission_plant_t p;
    const auto [user, user_pad] = p.user(L"User", p.root_pad);
    const vertex_handle_t subs = p.pad(user, plant::block_ip_e);
    const auto [sub, sub_pad] = p.user(L"Sub", subs);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    const auto [denied, denied_pad] = p.device(L"Denied", device_pad);
    p.attach(device, user_pad);
    p.attach(denied, sub_pad, plant::side_link_color_e);
    permission_run_t run;
    run.run(p, {user});
    EXPECT_EQ(run.text(p, device), with(0xC1));
    EXPECT_EQ(run.text(p, denied), common_text);
}

TEST(permissions, a_porter_row_keeps_its_group_and_takes_its_id)
{
    permission_plant_t p;
    const auto [porter, porter_pad] = p.user(L"Porter", p.root_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    p.attach(device, porter_pad);
    permission_run_t run;
    run.run(p, {}, {porter});
    EXPECT_EQ(run.text(p, device), with(0xC1));
    ASSERT_EQ(run.builder->portieri_.size(), 1u);
    EXPECT_EQ(run.builder->portieri_[0].gruppi_permessi_id, 2);
}

TEST(permissions, a_container_listed_on_a_visibility_pad_makes_its_users_visible)
{
    permission_plant_t p;
    const auto [block, block_pad] = p.block(L"Block", p.root_pad);
    const auto [first, first_pad] = p.user(L"First", block_pad);
    const auto [second, second_pad] = p.user(L"Second", block_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    // The panel lists the block; the grant of First then reaches every user of the block.
    p.attach(block, p.pad(device, plant::user_visible_e));
    p.attach(device, first_pad);
    permission_run_t run;
    run.run(p, {first});
    EXPECT_EQ(run.text(p, second), with(0xC1));
    EXPECT_EQ(run.text(p, block), common_text);
}

TEST(permissions, aliases_of_generic_devices_and_their_children_are_left_out)
{
    permission_plant_t p;
    const auto [user, user_pad] = p.user(L"User", p.root_pad);
    const auto [alias, alias_pad] = p.device(L"Alias", p.root_pad, test::keyed_type<perm_alias_key>());
    const auto [child, child_pad] = p.device(L"Child", alias_pad);
    p.attach(alias, user_pad);
    p.attach(child, user_pad);
    permission_run_t run;
    run.run(p, {user});
    EXPECT_EQ(run.text(p, alias), L"(none)");
    EXPECT_EQ(run.text(p, child), L"(none)");
    EXPECT_EQ(run.user_ids(), std::vector<std::int32_t>{0});
}

TEST(permissions, a_user_row_takes_the_group_of_its_nearest_user_ancestor)
{
    permission_plant_t p;
    const auto [user, user_pad] = p.user(L"User", p.root_pad);
    const vertex_handle_t sub_pad = p.pad(user, plant::block_ip_e);
    const auto [sub, sub_visible] = p.user(L"Sub", sub_pad);
    const auto [device, device_pad] = p.device(L"Panel", p.root_pad);
    p.attach(device, user_pad);
    permission_run_t run;
    run.run(p, {user, sub, p.root});
    EXPECT_EQ(run.user_ids(), (std::vector<std::int32_t>{2, 2, 0}));
    EXPECT_EQ(run.builder->find_permission_group(sub), 2);
}

TEST(permissions, network_masks_are_found_again_by_value_and_mask)
{
    permission_plant_t p;
    permission_run_t run;
    run.run(p, {});
    net::server_database_t& b = *run.builder;
    EXPECT_EQ(b.find_or_add_netmask(0xD80000, 0xFFFF0000), 1);
    EXPECT_EQ(b.find_or_add_netmask(0xD90000, 0xFFFF0000), 2);
    EXPECT_EQ(b.find_or_add_netmask(0xD80000, 0xFFFF0000), 1);
    EXPECT_EQ(b.find_or_add_netmask(0xD80000, 0xFFFFFF00), 3);
    ASSERT_EQ(b.l3netmask_.size(), 3u);
    EXPECT_EQ(static_cast<std::uint32_t>(b.l3netmask_[2].baseaddr), 0xD80000u);
    EXPECT_EQ(static_cast<std::uint32_t>(b.l3netmask_[2].netmask), 0xFFFFFF00u);
}

TEST(permissions, an_actuator_without_gateway_needs_wrkipac_and_then_names_its_highest_panel)
{
    permission_plant_t p;
    const auto [upper, upper_pad] = p.device(L"Upper panel", p.root_pad);
    const auto [lower, lower_pad] = p.device(L"Lower panel", upper_pad);
    const vertex_handle_t relay = p.node<plant::node_named_t>(L"Relay", nullptr, {plant::ipplant_e});
    p.attach(relay, lower_pad);

    permission_run_t refused;
    refused.features.wrkipac_ = false;
    refused.run(p, {});
    try {
        refused.builder->add_actuator_group(relay);
        ADD_FAILURE() << "no error";
    } catch (const doc::document_exception_t& e) {
        EXPECT_STREQ(e.what(), "Cannot complete programming: server not up to date.");
    }
    EXPECT_TRUE(refused.builder->gruppi_attuatori_.empty());

    permission_run_t run;
    run.run(p, {});
    net::server_database_t& b = *run.builder;
    EXPECT_EQ(b.add_actuator_group(relay), static_cast<std::int32_t>(p.id(relay)));
    EXPECT_EQ(b.add_actuator_group(relay), static_cast<std::int32_t>(p.id(relay)));
    ASSERT_EQ(b.gruppi_attuatori_.size(), 1u);
    EXPECT_EQ(b.gruppi_attuatori_[0].descrizione, L"Relay");
    EXPECT_EQ(b.gruppi_attuatori_[0].trunk_id, 0);
    EXPECT_EQ(b.gruppi_attuatori_[0].targa_id, static_cast<std::int32_t>(p.id(upper)));
    ASSERT_EQ(b.registry_.size(), 1u);
    EXPECT_EQ(b.registry_[0].vertex, relay);
    EXPECT_EQ(b.registry_[0].id_column, "gruppiattuatori_id");
    EXPECT_EQ(b.add_actuator_group(upper), static_cast<std::int32_t>(p.id(upper)));
    EXPECT_EQ(b.gruppi_attuatori_[1].targa_id, static_cast<std::int32_t>(p.id(upper)));
}

namespace {

struct permission_groups : callserver_test::plant_fixture_t {
    std::ostringstream out;
    std::unique_ptr<net::server_database_t> builder;

    // Links the device's self-activation pad (made on first use) to the vertex.
    void link(vertex_handle_t device, vertex_handle_t to, std::int32_t color = plant::attach_color_e)
    {
        vertex_handle_t pad = plant.find_pad(device, plant::selfact_e);
        if (!pad)
            pad = plant::add_own_pad(plant, device, boost::make_shared<plant::pad_t>(plant::selfact_e, 64));
        plant.add_edge(pad, to, 0, color);
    }
    net::server_database_t& start()
    {
        builder = std::make_unique<net::server_database_t>(out, net::server_features_t(), plant, root, false);
        builder->plant_ = &plant;
        return *builder;
    }
};

} // namespace

TEST_F(permission_groups, a_porter_relates_to_the_devices_of_the_first_group_its_address_falls_in)
{
    const vertex_handle_t porter = add<plant::node_porter_t>(root, L"porter_sip", L"Porter", 0xD00005);
    const vertex_handle_t other = add<plant::node_porter_t>(root, L"porter_sip", L"Other", 0xD00006);
    const vertex_handle_t first = add<plant::node_plate_t>(root, L"plate_ip_a", L"First", 0xE00001);
    const vertex_handle_t second = add<plant::node_plate_t>(root, L"plate_ip_a", L"Second", 0xE00002);
    const vertex_handle_t denied = add<plant::node_plate_t>(root, L"plate_ip_a", L"Denied", 0xE00003);
    link(first, porter);
    link(second, porter);
    link(denied, porter, plant::side_link_color_e);
    net::server_database_t& b = start();
    b.add_porter_plate_relations();
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    for (const auto& row : b.r_portieri_targhe_)
        rows.emplace_back(row.portiere_id, row.targa_id);
    EXPECT_EQ(rows, (std::vector<std::pair<std::int32_t, std::int32_t>>{{id(porter), id(first)}, {id(porter), id(second)}}));
    (void)other;

    // The same group gives one network mask and one relation per device, numbered on.
    b.add_network_masks(plant::category_t(1));
    b.add_network_masks(plant::category_t(4));
    ASSERT_EQ(b.l3netmask_.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(b.l3netmask_[0].baseaddr), 0xD00005u);
    EXPECT_EQ(static_cast<std::uint32_t>(b.l3netmask_[0].netmask), 0xFFFFFFFFu);
    ASSERT_EQ(b.r_l3netmask_targhe_.size(), 2u);
    EXPECT_EQ(b.r_l3netmask_targhe_[0].id, 1);
    EXPECT_EQ(b.r_l3netmask_targhe_[0].l3netmask_id, 1);
    EXPECT_EQ(b.r_l3netmask_targhe_[0].targa_id, id(first));
    EXPECT_EQ(b.r_l3netmask_targhe_[1].id, 2);
    EXPECT_EQ(b.r_l3netmask_targhe_[1].targa_id, id(second));
}
