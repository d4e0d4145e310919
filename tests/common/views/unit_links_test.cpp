// Connections and link toggles of the unit view, over a small plant in a document.
#include <gtest/gtest.h>

#include "base/msg_box.hpp"
#include "common/views/unit_fixture.hpp"
#include "core/transaction.hpp"
#include "views/link_rules.hpp"
#include "views/unit_links.hpp"

namespace unit_test {
namespace {

using plant::attach_color_e;
using plant::badge_reader_e;
using plant::selfact_e;
using plant::side_link_color_e;
using plant::user_group_e;
using plant::user_visible_e;

TEST(LinkRules, TarnDevicesLinkCallsAndActivationOnlyBelowTheirParent)
{
    unit_plant_t p;
    const auto all = doc::unit_link_categories();
    const auto no_calls = plant::make_mask({user_visible_e, badge_reader_e});
    struct row_t {
        const char* what;
        vertex_handle_t target, root;
        plant::category_mask_t expected;
    } rows[] = {
        {"IP plate, any node", p.plate, p.tarn_user, all},
        {"Tarn plate, user below its block", p.tarn_plate, p.tarn_user, all},
        {"Tarn plate, its own block", p.tarn_plate, p.tarn_block, all},
        {"Tarn plate, the plant root above its block", p.tarn_plate, p.root, no_calls},
        {"Tarn plate, user elsewhere", p.tarn_plate, p.user3, no_calls},
        {"Tarn plate, block elsewhere", p.tarn_plate, p.block_a, no_calls},
        {"bus-independent device under a Tarn plate, user below the block", p.door, p.tarn_user, all},
        {"bus-independent device under a Tarn plate, user elsewhere", p.door, p.user1, no_calls},
    };
    for (const auto& row : rows)
        EXPECT_EQ(doc::restrict_tarn_link_categories(p.plant, all, row.target, row.root), row.expected) << row.what;
    // A mask without calls and activation passes unchanged.
    EXPECT_EQ(doc::restrict_tarn_link_categories(p.plant, no_calls, p.tarn_plate, p.user3), no_calls);
}

TEST(LinkRules, SelfOrAncestorClimbsTheContainmentTree)
{
    unit_plant_t p;
    const auto& tree = plant::tree_categories();
    EXPECT_TRUE(doc::is_self_or_ancestor(p.plant, p.user1, p.user1, tree));
    EXPECT_TRUE(doc::is_self_or_ancestor(p.plant, p.block_a, p.user1, tree));
    EXPECT_TRUE(doc::is_self_or_ancestor(p.plant, p.root, p.user1, tree));
    EXPECT_FALSE(doc::is_self_or_ancestor(p.plant, p.block_b, p.user1, tree));
    EXPECT_FALSE(doc::is_self_or_ancestor(p.plant, p.user1, p.block_a, tree));
    EXPECT_FALSE(doc::is_self_or_ancestor(p.plant, nullptr, p.user1, tree));
}

// A drop: the links before, the dragged node, the target (node or pad), the links after.
struct drop_case_t {
    const char* name;
    std::function<void(unit_plant_t&)> before;
    std::function<vertex_handle_t(unit_plant_t&)> source;
    std::function<vertex_handle_t(unit_plant_t&)> target;
    std::function<std::vector<link_t>(unit_plant_t&)> after;
    bool call_keys;  // the source's call keys of the unit tree's plate are assigned
};

void PrintTo(const drop_case_t& row, std::ostream* out) { *out << row.name; }

class UnitDrop : public ::testing::TestWithParam<drop_case_t> {};

TEST_P(UnitDrop, LinksAsTheTableSays)
{
    unit_plant_t p;
    const drop_case_t& row = GetParam();
    if (row.before)
        row.before(p);
    vertex_handle_t source = row.source(p);
    vertex_handle_t target = row.target(p);
    vertex_handle_t unit_root = p.plant.data(target).type() == plant::pad_e ? p.plant.get_pad_owner(target) : target;

    doc::dragndrop_handler_connect_t handler(p.document, doc::unit_link_categories());
    ASSERT_TRUE(handler.set_root(source));
    EXPECT_NE(handler.accepts(target), 0);
    const std::size_t undo_before = p.document.get_undo_list().size();
    doc::complete_unit_drop(p.document, handler, target, unit_root);

    EXPECT_EQ(p.links(), sorted(row.after(p)));
    const bool assigned = std::count(p.key_calls.begin(), p.key_calls.end(), std::make_tuple(source, unit_root, true)) == 1;
    EXPECT_EQ(assigned, row.call_keys);
    EXPECT_FALSE(p.document.has_open_transaction());
    EXPECT_LE(p.document.get_undo_list().size(), undo_before + 1);
}

const drop_case_t drop_cases[] = {
    {"user_on_plate_links_every_category_it_can_attach_in", nullptr, [](auto& p) { return p.user1; },
     [](auto& p) { return p.plate; },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.user1, 0},
                                    {p.plate, badge_reader_e, p.user1, 0},
                                    {p.plate, user_visible_e, p.user1, 0}};
     },
     true},
    {"block_on_plate_links_activation_too", nullptr, [](auto& p) { return p.block_a; }, [](auto& p) { return p.plate; },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.block_a, 0},
                                    {p.plate, selfact_e, p.block_a, 0},
                                    {p.plate, badge_reader_e, p.block_a, 0},
                                    {p.plate, user_visible_e, p.block_a, 0}};
     },
     true},
    {"user_on_calls_pad", nullptr, [](auto& p) { return p.user1; }, [](auto& p) { return p.calls; },
     [](auto& p) { return std::vector<link_t>{{p.plate, user_group_e, p.user1, 0}}; }, true},
    {"user_on_access_pad_assigns_no_keys", nullptr, [](auto& p) { return p.user1; }, [](auto& p) { return p.access; },
     [](auto& p) { return std::vector<link_t>{{p.plate, badge_reader_e, p.user1, 0}}; }, false},
    {"user_on_index_pad_of_an_activated_plate_also_calls", nullptr, [](auto& p) { return p.user1; },
     [](auto& p) { return p.index; },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.user1, 0}, {p.plate, user_visible_e, p.user1, 0}};
     },
     true},
    {"group_drop_replaces_member_links_and_exclusions",
     [](auto& p) {
         p.link(p.calls, p.user1);
         p.link(p.calls, p.user2, side_link_color_e);
     },
     [](auto& p) { return p.block_a; }, [](auto& p) { return p.calls; },
     [](auto& p) { return std::vector<link_t>{{p.plate, user_group_e, p.block_a, 0}}; }, true},
    {"node_under_a_linked_ancestor_adds_nothing", [](auto& p) { p.link(p.calls, p.block_a); },
     [](auto& p) { return p.user1; }, [](auto& p) { return p.calls; },
     [](auto& p) { return std::vector<link_t>{{p.plate, user_group_e, p.block_a, 0}}; }, true},
    {"excluded_node_under_a_linked_ancestor_loses_its_exclusion",
     [](auto& p) {
         p.link(p.calls, p.block_a);
         p.link(p.calls, p.user1, side_link_color_e);
     },
     [](auto& p) { return p.user1; }, [](auto& p) { return p.calls; },
     [](auto& p) { return std::vector<link_t>{{p.plate, user_group_e, p.block_a, 0}}; }, true},
    {"node_whose_nearest_ancestor_is_excluded_is_linked_directly",
     [](auto& p) {
         p.link(p.calls, p.root);
         p.link(p.calls, p.block_a, side_link_color_e);
     },
     [](auto& p) { return p.user1; }, [](auto& p) { return p.calls; },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.root, 0},
                                    {p.plate, user_group_e, p.block_a, side_link_color_e},
                                    {p.plate, user_group_e, p.user1, 0}};
     },
     true},
    {"tarn_plate_calls_a_user_below_its_block", nullptr, [](auto& p) { return p.tarn_user; },
     [](auto& p) { return p.tarn_plate; },
     [](auto& p) {
         return std::vector<link_t>{{p.tarn_plate, user_group_e, p.tarn_user, 0},
                                    {p.tarn_plate, user_visible_e, p.tarn_user, 0}};
     },
     true},
    {"tarn_plate_only_shows_a_user_elsewhere", nullptr, [](auto& p) { return p.user3; },
     [](auto& p) { return p.tarn_plate; },
     [](auto& p) { return std::vector<link_t>{{p.tarn_plate, user_visible_e, p.user3, 0}}; }, false},
};

INSTANTIATE_TEST_SUITE_P(Table, UnitDrop, ::testing::ValuesIn(drop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitDropDetails, RefusalsAndTheOptionalMessage)
{
    unit_plant_t p;
    doc::dragndrop_handler_connect_t handler(p.document, doc::unit_link_categories());
    // Nothing is held before a drag, and a drag of a node that attaches in no link category
    // does not start.
    EXPECT_EQ(handler.accepts(p.plate), 0);
    EXPECT_TRUE(handler.drop(p.plate).empty());
    EXPECT_FALSE(handler.set_root(p.root));
    EXPECT_EQ(handler.accepts(p.plate), 0);

    ASSERT_TRUE(handler.set_root(p.user1));
    EXPECT_EQ(handler.accepts(p.plate), user_group_e);   // the lowest category
    EXPECT_EQ(handler.accepts(p.selfact), 0);           // a user activates nothing
    EXPECT_EQ(handler.accepts(p.index), user_visible_e);
    EXPECT_EQ(handler.accepts(p.block_b), 0);           // no link pads there
    ASSERT_TRUE(handler.set_root(p.user3));
    EXPECT_EQ(handler.accepts(p.tarn_calls), 0);        // the Tarn rule
    EXPECT_EQ(handler.accepts(p.tarn_index), user_visible_e);

    ASSERT_TRUE(handler.set_root(p.user1));
    doc::complete_unit_drop(p.document, handler, p.index, p.plate);
    EXPECT_EQ(p.optional_messages, std::vector<std::wstring>{L"visible_callable_default"});

    EXPECT_FALSE(handler.set_root(nullptr));
    EXPECT_TRUE(handler.drop(p.plate).empty());
}

TEST(UnitDropDetails, UndoRestoresThePlantExactly)
{
    unit_plant_t p;
    p.link(p.calls, p.user1);
    p.link(p.calls, p.user2, side_link_color_e);
    const auto before = p.links();
    doc::dragndrop_handler_connect_t handler(p.document, doc::unit_link_categories());
    ASSERT_TRUE(handler.set_root(p.block_a));
    doc::complete_unit_drop(p.document, handler, p.plate, p.plate);
    ASSERT_NE(p.links(), before);
    ASSERT_EQ(p.document.get_undo_list().size(), 1u);
    test::message_recorder_t boxes;
    p.document.undo(p.document);
    EXPECT_EQ(p.links(), before);
    EXPECT_TRUE(boxes.texts.empty());
    p.document.redo(p.document);
    EXPECT_EQ(p.links(), sorted({{p.plate, user_group_e, p.block_a, 0},
                                 {p.plate, selfact_e, p.block_a, 0},
                                 {p.plate, badge_reader_e, p.block_a, 0},
                                 {p.plate, user_visible_e, p.block_a, 0}}));
}

TEST(UnitDropDetails, AFailingDropRollsBackAndShowsTheError)
{
    unit_plant_t p;
    plant::unit_link_services().assign_call_keys = [](auto&, auto, auto, bool, auto*) -> bool {
        throw std::runtime_error("no free call key");
    };
    test::message_recorder_t boxes;
    doc::dragndrop_handler_connect_t handler(p.document, doc::unit_link_categories());
    ASSERT_TRUE(handler.set_root(p.user1));
    doc::complete_unit_drop(p.document, handler, p.calls, p.plate);
    EXPECT_TRUE(p.links().empty());
    EXPECT_TRUE(p.document.get_undo_list().empty());
    EXPECT_FALSE(p.document.has_open_transaction());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"no free call key");
}

// A toggle: the links before, the action, the links after.
struct toggle_case_t {
    const char* name;
    std::function<void(unit_plant_t&)> before;
    std::function<void(unit_plant_t&)> action;
    std::function<std::vector<link_t>(unit_plant_t&)> after;
};

void PrintTo(const toggle_case_t& row, std::ostream* out) { *out << row.name; }

class UnitToggle : public ::testing::TestWithParam<toggle_case_t> {};

TEST_P(UnitToggle, LinksAsTheTableSays)
{
    unit_plant_t p;
    const toggle_case_t& row = GetParam();
    if (row.before)
        row.before(p);
    EXPECT_TRUE(doc::run_unit_action(p.document, [&] { row.action(p); }));
    EXPECT_EQ(p.links(), sorted(row.after(p)));
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
}

const toggle_case_t toggle_cases[] = {
    {"delete_call_of_an_inheriting_user_excludes_it_from_calls_and_index",
     [](auto& p) {
         p.link(p.calls, p.block_a);
         p.link(p.index, p.block_a);
     },
     [](auto& p) { doc::remove_link(p.document, p.plate, p.user1, user_group_e); },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.block_a, 0},
                                    {p.plate, user_group_e, p.user1, side_link_color_e},
                                    {p.plate, user_visible_e, p.block_a, 0},
                                    {p.plate, user_visible_e, p.user1, side_link_color_e}};
     }},
    {"restore_call_links_the_user_directly",
     [](auto& p) {
         p.link(p.calls, p.block_a);
         p.link(p.calls, p.user1, side_link_color_e);
     },
     [](auto& p) { doc::add_link(p.document, p.plate, p.user1, user_group_e); },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.block_a, 0}, {p.plate, user_group_e, p.user1, 0}};
     }},
    {"enable_all_on_a_group_clears_its_members",
     [](auto& p) {
         p.link(p.calls, p.block_a);
         p.link(p.calls, p.user1);
         p.link(p.calls, p.user2, side_link_color_e);
     },
     [](auto& p) { doc::add_link(p.document, p.plate, p.block_a, user_group_e); },
     [](auto& p) { return std::vector<link_t>{{p.plate, user_group_e, p.block_a, 0}}; }},
    {"restore_index_also_restores_the_call", nullptr,
     [](auto& p) { doc::add_link(p.document, p.plate, p.user1, user_visible_e); },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.user1, 0}, {p.plate, user_visible_e, p.user1, 0}};
     }},
    {"deny_access_touches_nothing_else", [](auto& p) { p.link(p.calls, p.user1); },
     [](auto& p) { doc::remove_link(p.document, p.plate, p.user1, badge_reader_e); },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, user_group_e, p.user1, 0},
                                    {p.plate, badge_reader_e, p.user1, side_link_color_e}};
     }},
    {"delete_call_on_the_category_item_empties_calls_and_index",
     [](auto& p) {
         p.link(p.calls, p.block_a);
         p.link(p.calls, p.user2, side_link_color_e);
         p.link(p.index, p.user3);
         p.link(p.access, p.user3);
     },
     [](auto& p) { doc::remove_link(p.document, p.plate, p.root, user_group_e); },
     [](auto& p) { return std::vector<link_t>{{p.plate, badge_reader_e, p.user3, 0}}; }},
    {"disable_activation_from_a_group_cuts_the_group_out_of_the_plate",
     [](auto& p) { p.link(p.selfact, p.root); },
     [](auto& p) { doc::remove_link(p.document, p.block_a, p.plate, selfact_e); },
     [](auto& p) {
         return std::vector<link_t>{{p.plate, selfact_e, p.root, 0},
                                    {p.plate, selfact_e, p.block_a, side_link_color_e}};
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, UnitToggle, ::testing::ValuesIn(toggle_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitToggleDetails, CallKeysFollowTheCallToggles)
{
    unit_plant_t p;
    doc::run_unit_action(p.document, [&] { doc::add_link(p.document, p.plate, p.user1, user_group_e); });
    doc::run_unit_action(p.document, [&] { doc::remove_link(p.document, p.plate, p.user1, user_group_e); });
    doc::run_unit_action(p.document, [&] { doc::add_link(p.document, p.plate, p.user1, badge_reader_e); });
    const std::vector<std::tuple<vertex_handle_t, vertex_handle_t, bool>> expected{{p.user1, p.plate, true},
                                                                                   {p.user1, p.plate, false}};
    EXPECT_EQ(p.key_calls, expected);
}

TEST(UnitToggleDetails, LinkAllowedFollowsRoomAttachAndTheTarnRule)
{
    unit_plant_t p;
    EXPECT_TRUE(doc::link_allowed(p.plant, p.plate, p.user1, user_group_e));
    EXPECT_FALSE(doc::link_allowed(p.plant, p.plate, p.user1, selfact_e));  // users activate nothing
    EXPECT_TRUE(doc::link_allowed(p.plant, p.plate, p.block_a, selfact_e));
    EXPECT_FALSE(doc::link_allowed(p.plant, p.plate, p.calls, user_group_e));  // a pad attaches nowhere
    EXPECT_FALSE(doc::link_allowed(p.plant, p.tarn_plate, p.user3, user_group_e));
    EXPECT_TRUE(doc::link_allowed(p.plant, p.tarn_plate, p.user3, user_visible_e));
    EXPECT_TRUE(doc::link_allowed(p.plant, p.tarn_plate, p.tarn_user, user_group_e));
    EXPECT_FALSE(doc::link_allowed(p.plant, p.plate, p.user1, static_cast<plant::category_t>(200)));
    // A full pad takes no more.
    auto full = boost::make_shared<plant::pad_t>(plant::user_group_e, 0);
    vertex_handle_t small_plate = p.plate_node(L"Small", p.plate_type, p.root_pad);
    p.plant.add_edge(small_plate, p.plant.add_vertex(full), 0, plant::own_pad_color_e);
    EXPECT_FALSE(doc::link_allowed(p.plant, small_plate, p.user1, user_group_e));
}

TEST(UnitPrivacy, UnitPrivacyGivesEveryIpUserItsOwnIndexPad)
{
    unit_plant_t p;
    vertex_handle_t own = nullptr;
    doc::run_unit_action(p.document, [&] { own = doc::add_visibility_pad(p.document, p.user2); });
    doc::run_unit_action(p.document, [&] { doc::set_privacy_recursive(p.document, p.block_a, true); });
    vertex_handle_t pad1 = p.plant.find_pad(p.user1, user_visible_e);
    ASSERT_NE(pad1, nullptr);
    EXPECT_EQ(p.plant.find_pad(p.user2, user_visible_e), own);  // left as it was
    EXPECT_EQ(p.plant.data(pad1).degree(), 16u);
    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(p.plant, pad1, p.user1, edge));
    EXPECT_EQ(p.plant.get_degree(pad1), 2u);  // owned and linked to its user
    EXPECT_EQ(p.plant.find_pad(p.user3, user_visible_e), nullptr);

    doc::run_unit_action(p.document, [&] { doc::set_privacy_recursive(p.document, p.root, false); });
    EXPECT_EQ(p.plant.find_pad(p.user1, user_visible_e), nullptr);
    EXPECT_EQ(p.plant.find_pad(p.user2, user_visible_e), nullptr);
}

TEST(UnitPrivacy, VisibilityRulesToggleTheOwnIndexPad)
{
    unit_plant_t p;
    doc::run_unit_action(p.document, [&] { doc::toggle_visibility_rules(p.document, p.block_a); });
    vertex_handle_t pad = p.plant.find_pad(p.block_a, user_visible_e);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(p.plant.get_degree(pad), 1u);  // an area or block is not linked to its own pad
    doc::run_unit_action(p.document, [&] { doc::toggle_visibility_rules(p.document, p.block_a); });
    EXPECT_EQ(p.plant.find_pad(p.block_a, user_visible_e), nullptr);

    EXPECT_TRUE(doc::offers_visibility_rules(p.plant, p.user1));
    EXPECT_FALSE(doc::offers_unit_privacy(p.plant, p.user1));
    EXPECT_TRUE(doc::offers_unit_privacy(p.plant, p.block_a));
    EXPECT_FALSE(doc::offers_visibility_rules(p.plant, p.plate));
}

} // namespace
} // namespace unit_test
