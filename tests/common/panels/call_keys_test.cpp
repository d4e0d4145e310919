// Call keys of entrance panels: which key a user gets, when it gives it back, and which
// panels a user's keys follow when it is inserted.
#include "panels/call_keys.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/device_type.hpp"
#include "core/transaction.hpp"
#include "panels/connect.hpp"
#include "devtypes/user_nodes.hpp"
#include "restore.hpp"
#include "views/unit_links.hpp"
#include "walks_fixture.hpp"

namespace call_keys_test {

using plant::vertex_handle_t;

// A panel with its user-group pad, key modules, users and groups; built directly in the
// document's plant, so that only the code under test runs commands.
struct call_keys_plant_t {
    test::test_document_t document;
    test::doc_builder_t build{document};
    plant::plant_t& plant = document.plant_;
    test::test_type_t plate_type{L"plate_plim_a", doc::system_kind_plim};
    test::test_type_t user_type{L"user_marlo", 0};
    test::test_type_t porters_type{L"porters_group", 0};
    test::test_type_t group_type{L"block-ip", 0};

    vertex_handle_t plate;
    vertex_handle_t calls;
    std::vector<vertex_handle_t> keys; // every key made, in the order made
    walks_test::tree_pads_t<test::doc_builder_t> tree{build};

    call_keys_plant_t() : call_keys_plant_t(L"Plate") {}
    explicit call_keys_plant_t(const std::wstring& plate_name)
    {
        plate = new_plate(plate_name);
        calls = plant.find_pad(plate, plant::user_group_e);
    }

    vertex_handle_t new_plate(const std::wstring& name)
    {
        vertex_handle_t p = build.device(name, &plate_type);
        build.pad(p, plant::user_group_e);
        return p;
    }
    // A module on the owner's pad of the category (made on first use), owning keys of those
    // capacities.
    vertex_handle_t module(vertex_handle_t owner, plant::category_t category,
                           std::vector<std::uint32_t> capacities)
    {
        vertex_handle_t pad = plant.find_pad(owner, category);
        if (!pad)
            pad = build.pad(owner, category);
        vertex_handle_t m = build.node(L"Module", nullptr);
        build.attach(m, pad);
        walks_test::add_call_keys(plant, m, capacities, keys);
        return m;
    }
    vertex_handle_t user(const std::wstring& name, vertex_handle_t parent = nullptr,
                         doc::device_type_info_t* type = nullptr)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, type ? type : &user_type);
        return tree.hang(plant.add_vertex(data), parent);
    }
    vertex_handle_t group(const std::wstring& name, vertex_handle_t parent = nullptr)
    {
        return tree.hang(build.node(name, &group_type), parent);
    }
    // Something plugged into the plate's pad of that category.
    void plug(plant::category_t category)
    {
        build.attach(build.node(L"Plugged", nullptr), build.pad(plate, category));
    }

    // The owner of every key, in the order made.
    std::vector<std::wstring> owners() const { return walks_test::key_owners(plant, keys); }
    bool plate_edited() const { return build.edited(plate); }
};

// ---- one user, one panel ---------------------------------------------------------------------

struct assign_case_t {
    const char* name;
    // Builds the panel's modules and returns the user to assign.
    std::function<vertex_handle_t(call_keys_plant_t&)> build;
    bool answer;
    std::vector<std::wstring> owners;
    bool plate_marked;
};

class call_key_assign : public ::testing::TestWithParam<assign_case_t> {};

TEST_P(call_key_assign, links_the_first_free_key_in_module_order)
{
    call_keys_plant_t p;
    const vertex_handle_t u = GetParam().build(p);
    const std::size_t edges = p.plant.num_edges();
    {
        doc::transaction_t action(p.document);
        EXPECT_EQ(plant::assign_call_key(p.document, u, p.plate, true), GetParam().answer);
    }
    EXPECT_EQ(p.owners(), GetParam().owners);
    EXPECT_EQ(p.plate_edited(), GetParam().plate_marked);
    EXPECT_EQ(p.plant.num_edges(), edges + (GetParam().plate_marked ? 1 : 0));
    if (GetParam().plate_marked) {
        p.document.undo(p.document);
        EXPECT_EQ(p.plant.num_edges(), edges);
    }
}

// "X" and "Y" take keys before the user "U" asks for one.
const assign_case_t assign_cases[] = {
    {"no_key_module_pad", [](call_keys_plant_t& p) { return p.user(L"U"); }, true, {}, false},
    {"push_buttons_before_a_keypad_module",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_glm4_e, {1});
         p.module(p.plate, plant::module_buttons_e, {1});
         return p.user(L"U");
     },
     true,
     {L"-", L"U"},
     true},
    {"along_the_chain_before_the_next_category",
     [](call_keys_plant_t& p) {
         auto u = p.user(L"U");
         auto first = p.module(p.plate, plant::module_buttons_e, {1});
         p.build.attach(p.user(L"X"), p.keys[0]);
         p.module(p.plate, plant::module_ch_e, {1});
         p.module(first, plant::module_buttons_e, {1, 1});
         return u;
     },
     true,
     {L"X", L"-", L"U", L"-"},
     true},
    {"keys_of_a_module_in_their_order",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_glm8_e, {1, 1, 1});
         p.build.attach(p.user(L"X"), p.keys[0]);
         return p.user(L"U");
     },
     true,
     {L"X", L"U", L"-"},
     true},
    {"capacity_zero_is_never_chosen",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_buttons_e, {0, 1});
         return p.user(L"U");
     },
     true,
     {L"-", L"U"},
     true},
    {"covers_are_never_chosen",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_buttons_e, {1, 1, 1, 1, 1, 1});
         // A double key over its three covered cells, a wide cover, then a single key.
         const int types[] = {2, 3, 3, 3, 4, 0};
         for (std::size_t i = 0; i < std::size(types); ++i)
             dynamic_cast<plant::pad_plate_key_t&>(p.plant.data(p.keys[i])).type_ = plant::pad_plate_key_t::type_e(types[i]);
         p.build.attach(p.user(L"X"), p.keys[0]);
         return p.user(L"U");
     },
     true,
     {L"X", L"-", L"-", L"-", L"-", L"U"},
     true},
    {"only_capacity_zero_keys",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_buttons_e, {0});
         return p.user(L"U");
     },
     false,
     {L"-"},
     false},
    {"own_key_is_kept",
     [](call_keys_plant_t& p) {
         auto u = p.user(L"U");
         p.module(p.plate, plant::module_buttons_e, {1, 1});
         p.build.attach(u, p.keys[1]);
         return u;
     },
     true,
     {L"-", L"U"},
     false},
    {"full_push_buttons",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_buttons_e, {1});
         p.build.attach(p.user(L"X"), p.keys[0]);
         return p.user(L"U");
     },
     false,
     {L"X"},
     false},
    {"full_keys_with_a_gorra_module",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_buttons_e, {1});
         p.build.attach(p.user(L"X"), p.keys[0]);
         p.plug(plant::module_gorra_e);
         return p.user(L"U");
     },
     true,
     {L"X"},
     false},
    {"full_keys_with_a_keyboard_module",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_buttons_e, {1});
         p.build.attach(p.user(L"X"), p.keys[0]);
         p.plug(plant::module_kb_e);
         return p.user(L"U");
     },
     true,
     {L"X"},
     false},
    {"full_keys_with_a_keypad_module",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_hrn2_e, {1});
         p.build.attach(p.user(L"X"), p.keys[0]);
         return p.user(L"U");
     },
     true,
     {L"X"},
     false},
    // A Fastel module (category 60) does not reach users without keys.
    {"full_keys_with_a_fastel_module",
     [](call_keys_plant_t& p) {
         p.module(p.plate, plant::module_buttons_e, {1});
         p.build.attach(p.user(L"X"), p.keys[0]);
         p.plug(plant::module_combo_e);
         return p.user(L"U");
     },
     false,
     {L"X"},
     false},
};

INSTANTIATE_TEST_SUITE_P(cases, call_key_assign, ::testing::ValuesIn(assign_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(call_key_release, removes_exactly_the_users_link_and_flags_the_plate)
{
    call_keys_plant_t p;
    p.module(p.plate, plant::module_buttons_e, {1, 1, 1});
    const vertex_handle_t u = p.user(L"U");
    p.build.attach(p.user(L"X"), p.keys[0]);
    p.build.attach(u, p.keys[1]);
    const vertex_handle_t other = p.user(L"Other");

    {
        doc::transaction_t action(p.document);
        EXPECT_TRUE(plant::assign_call_key(p.document, other, p.plate, false));
    }
    EXPECT_FALSE(p.plate_edited());
    EXPECT_EQ(p.owners(), (std::vector<std::wstring>{L"X", L"U", L"-"}));

    {
        doc::transaction_t action(p.document);
        EXPECT_TRUE(plant::assign_call_key(p.document, u, p.plate, false));
    }
    EXPECT_EQ(p.owners(), (std::vector<std::wstring>{L"X", L"-", L"-"}));
    EXPECT_TRUE(p.plate_edited());

    p.document.undo(p.document);
    EXPECT_EQ(p.owners(), (std::vector<std::wstring>{L"X", L"U", L"-"}));
    EXPECT_FALSE(p.plate_edited());
}

// ---- every user below a node ------------------------------------------------------------------

struct walk_case_t {
    const char* name;
    // Builds the users and modules; returns the node whose users get keys.
    std::function<vertex_handle_t(call_keys_plant_t&)> build;
    bool answer;
    std::vector<std::wstring> owners;
};

class call_keys_walk : public ::testing::TestWithParam<walk_case_t> {};

TEST_P(call_keys_walk, gives_the_users_below_a_node_keys_in_tree_order)
{
    call_keys_plant_t p;
    const vertex_handle_t node = GetParam().build(p);
    doc::transaction_t action(p.document);
    EXPECT_EQ(plant::assign_call_keys(p.document, node, p.plate, true), GetParam().answer);
    EXPECT_EQ(p.owners(), GetParam().owners);
}

const walk_case_t walk_cases[] = {
    {"three_users_one_free_key",
     [](call_keys_plant_t& p) {
         auto g = p.group(L"Block");
         p.user(L"B", g);
         p.user(L"A", g);
         p.user(L"C", g);
         p.module(p.plate, plant::module_buttons_e, {1});
         return g;
     },
     false,
     {L"B"}},
    {"keys_enough_for_every_user_of_nested_groups",
     [](call_keys_plant_t& p) {
         auto g = p.group(L"Block");
         p.user(L"B", g);
         auto stair = p.group(L"Stair", g);
         p.user(L"A", stair);
         p.user(L"C", g);
         p.module(p.plate, plant::module_buttons_e, {1, 1, 1, 1});
         return g;
     },
     true,
     {L"B", L"A", L"C", L"-"}},
    {"not_below_a_panel_pad",
     [](call_keys_plant_t& p) {
         auto g = p.group(L"Block");
         p.user(L"A", g);
         auto panel = p.build.node(L"Inner panel", nullptr);
         p.build.attach(panel, p.build.pad(g, plant::plimplate_e));
         p.user(L"D", panel);
         p.module(p.plate, plant::module_buttons_e, {1, 1});
         return g;
     },
     true,
     {L"A", L"-"}},
    {"a_plain_marlo_user_ends_the_walk",
     [](call_keys_plant_t& p) {
         auto a = p.user(L"A");
         p.user(L"B", a);
         p.module(p.plate, plant::module_buttons_e, {1, 1});
         return a;
     },
     true,
     {L"A", L"-"}},
    {"a_porters_group_gets_a_key_and_so_do_its_porters",
     [](call_keys_plant_t& p) {
         auto porters = p.user(L"Porters", nullptr, &p.porters_type);
         p.user(L"B", porters);
         p.module(p.plate, plant::module_buttons_e, {1, 1, 1});
         return porters;
     },
     true,
     {L"Porters", L"B", L"-"}},
};

INSTANTIATE_TEST_SUITE_P(cases, call_keys_walk, ::testing::ValuesIn(walk_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a user inserted into the plant ---------------------------------------------------------

TEST(update_user_call_keys, the_nearest_link_to_a_plate_decides)
{
    call_keys_plant_t p;
    p.module(p.plate, plant::module_buttons_e, {1});
    const vertex_handle_t second = p.new_plate(L"Second");
    p.module(second, plant::module_buttons_e, {1});
    const vertex_handle_t second_calls = p.plant.find_pad(second, plant::user_group_e);

    const vertex_handle_t outer = p.group(L"Block");
    const vertex_handle_t inner = p.group(L"Stair", outer);
    const vertex_handle_t u = p.user(L"U", inner);
    p.build.attach(u, p.keys[0]);
    p.build.attach(outer, p.calls);
    p.build.attach(inner, p.calls, plant::side_link_color_e);
    p.build.attach(outer, second_calls);

    doc::transaction_t action(p.document);
    EXPECT_TRUE(plant::update_user_call_keys(p.document, u));
    // Released on the plate that the nearer inactive link cuts off, given on the other.
    EXPECT_EQ(p.owners(), (std::vector<std::wstring>{L"-", L"U"}));
}

TEST(update_user_call_keys, false_when_a_plate_has_no_key_left)
{
    call_keys_plant_t p;
    p.module(p.plate, plant::module_buttons_e, {1});
    p.build.attach(p.user(L"X"), p.keys[0]);
    const vertex_handle_t g = p.group(L"Block");
    const vertex_handle_t u = p.user(L"U", g);
    p.build.attach(g, p.calls);

    doc::transaction_t action(p.document);
    EXPECT_FALSE(plant::update_user_call_keys(p.document, u));
    EXPECT_EQ(p.owners(), (std::vector<std::wstring>{L"X"}));
}

// ---- small helpers ------------------------------------------------------------------------------

TEST(call_keys_helpers, vrel_plates_and_the_warning)
{
    test::test_type_t vrel_a(L"plate_vrel_a", 0), vrel_av(L"plate_vrel_av", 0), plim(L"plate_plim_a", 0);
    EXPECT_TRUE(plant::is_plate_vrel(plant::node_named_t(L"P", &vrel_a)));
    EXPECT_TRUE(plant::is_plate_vrel(plant::node_named_t(L"P", &vrel_av)));
    EXPECT_FALSE(plant::is_plate_vrel(plant::node_named_t(L"P", &plim)));

    std::vector<std::pair<std::wstring, std::wstring>> shown;
    test::restore_t hook(
        plant::unit_link_services().optional_message,
        [&](const std::wstring& key, const std::wstring& text) { shown.emplace_back(key, text); });
    const auto text = [](const std::wstring& panel) {
        return L"It's impossible to connect every user of the panel " + panel +
               L" to a button.\nSome users cannot be called. Additional keyboards are required.";
    };
    call_keys_plant_t p(L"Entrance");
    const vertex_handle_t other = p.new_plate(L"Back door");
    // One user action: each panel is told once, however many of its steps find keys short.
    {
        doc::transaction_t action(p.document);
        p.document.add_vertex(boost::make_shared<plant::pad_t>(plant::code_input_e, 1)); // the action has begun
        plant::warn_users_without_keys(p.document, p.plate);
        // A later step of the same action.
        p.document.add_vertex(boost::make_shared<plant::pad_t>(plant::code_input_e, 1));
        plant::warn_users_without_keys(p.document, p.plate);
        plant::warn_users_without_keys(p.document, other);
        plant::warn_users_without_keys(p.document, p.plate);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, L"plate_users_disabled");
    EXPECT_EQ(shown[0].second, text(L"Entrance"));
    EXPECT_EQ(shown[1].second, text(L"Back door"));
    // The next action tells again.
    {
        doc::transaction_t action(p.document);
        p.document.add_vertex(boost::make_shared<plant::pad_t>(plant::code_input_e, 1));
        plant::warn_users_without_keys(p.document, p.plate);
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].second, text(L"Entrance"));
}

// A group of users dropped on a panel joins it by every category the panel takes (its calls and
// its self-activation): keys short for its users is told once for the drop, naming the panel.
TEST(call_keys_helpers, a_drop_short_of_keys_is_told_once_naming_the_panel)
{
    std::vector<std::wstring> shown;
    test::restore_t hook(plant::unit_link_services().optional_message,
                         [&](const std::wstring&, const std::wstring& text) { shown.push_back(text); });
    call_keys_plant_t p(L"Entrance");
    p.build.pad(p.plate, plant::selfact_e);
    p.module(p.plate, plant::module_buttons_e, {1});
    p.build.attach(p.user(L"X"), p.keys[0]);
    const vertex_handle_t g = p.group(L"Block");
    p.user(L"U", g);
    p.plant.data(g).add_attach_category(plant::user_group_e)->add_attach_category(plant::selfact_e);
    doc::transaction_t action(p.document);
    plant::connect_to_ancestor(p.document, g, p.plate, plant::make_mask({plant::user_group_e, plant::selfact_e}));
    EXPECT_EQ(shown, std::vector<std::wstring>{L"It's impossible to connect every user of the panel Entrance to a "
                                               L"button.\nSome users cannot be called. Additional keyboards are "
                                               L"required."});
}

TEST(call_keys_helpers, the_unit_view_assigns_through_the_installed_step)
{
    test::restore_t services(plant::unit_link_services());
    plant::install_call_keys();
    call_keys_plant_t p;
    p.module(p.plate, plant::module_buttons_e, {1});
    const vertex_handle_t u = p.user(L"U");
    doc::transaction_t action(p.document);
    EXPECT_TRUE(plant::assign_unit_call_keys(p.document, u, p.plate, true, nullptr));
    EXPECT_EQ(p.owners(), std::vector<std::wstring>{L"U"});
}

} // namespace call_keys_test
