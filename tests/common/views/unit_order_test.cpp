// The self-activation list of a group node and the order commands on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "common/base/trace_capture.hpp"
#include "common/views/unit_fixture.hpp"
#include "addressing/address_bitmap.hpp"
#include "core/address_ranges.hpp"
#include "views/unit_links.hpp"
#include "views/unit_tree.hpp"

namespace unit_test {
namespace {

using plant::addresses::addr_range_t;
using plant::addresses::get_category_start;

// A group with activated plates. The root reserves the first 256 addresses of category 3,
// the group its own address there, so that the root's range is a wider group after the
// group's own.
struct order_plant_t : unit_plant_t {
    vertex_handle_t group = nullptr;

    order_plant_t()
    {
        group = block_a;
        dynamic_cast<plant::node_addressable_t&>(plant.data(block_a)).address_ = get_category_start(3) + 0x10;
        auto root_range = boost::make_shared<plant::pad_address_t>(0, 8, 3);
        plant.add_edge(root, plant.add_vertex(root_range), 0, plant::own_pad_color_e);
    }

    // A device with a self-activation pad linked to `to` (colour, extra).
    vertex_handle_t member(const std::wstring& name, std::uint32_t address, std::int32_t extra = 0, int color = 0,
                           bool tarn = false, vertex_handle_t to = nullptr)
    {
        vertex_handle_t device = plate_node(name, tarn ? tarn_plate_type : plate_type, root_pad);
        dynamic_cast<plant::node_addressable_t&>(plant.data(device)).address_ = address;
        vertex_handle_t pad = build.pad(device, plant::selfact_e);
        build.attach(to ? to : group, pad, color, extra);
        return device;
    }

    // The extra value of the edge between the device's self-activation pad and v (-999: none).
    std::int32_t extra_to(vertex_handle_t device, vertex_handle_t v)
    {
        plant::edge_handle_t edge;
        if (!plant::find_edge(plant, plant.find_pad(device, plant::selfact_e), v, edge))
            return -999;
        return plant.graph()[edge].extra;
    }

    bool move(vertex_handle_t v, bool up)
    {
        plant::selfact_list_t list(group);
        list.rebuild(plant);
        bool moved = false;
        doc::run_unit_action(document, [&] { moved = doc::move_activation(document, list, v, up); });
        return moved;
    }
};

TEST(SelfActivationList, TakesTheFirstCategoryWithARangeAndTheFirstGroupThatHoldsIt)
{
    order_plant_t p;
    vertex_handle_t t1 = p.member(L"T1", 5, 0, 0, true);
    vertex_handle_t p1 = p.member(L"P1", 100);
    p.member(L"P2", 150, 0, plant::side_link_color_e);
    vertex_handle_t p3 = p.member(L"P3", 200);
    plant::selfact_list_t list(p.group);
    EXPECT_TRUE(list.rebuild(p.plant, 1));
    EXPECT_EQ(list.members(), (plant::vertex_list_t{t1, p1, p3}));
    // The widest group (here the only one) keeps no exclusions.
    EXPECT_EQ(list.chosen().size(), 3u);
    EXPECT_FALSE(list.rebuild(p.plant));

    // The walker of the unit tree lists the same members under the group.
    plant::tree_walker_selfact_list_t walker(p.plant, p.group);
    plant::vertex_list_t children;
    walker.children_of(p.plant, p.group, children);
    EXPECT_EQ(children, list.members());
    EXPECT_EQ(walker.parent_of(p.plant, p1), p.group);

    // Without a group that holds the range the list is empty.
    dynamic_cast<plant::node_addressable_t&>(p.plant.data(p.block_b)).address_ = get_category_start(4) + 0x10;
    plant::selfact_list_t elsewhere(p.block_b);
    EXPECT_FALSE(elsewhere.rebuild(p.plant));
    EXPECT_TRUE(elsewhere.members().empty());
    EXPECT_FALSE(elsewhere.has_chosen());
}

TEST(SelfActivationList, ARangeInAnEarlierCategoryWinsOverALaterOne)
{
    order_plant_t p;
    // The group holds its own address in category 3 and an address pad in category 4 that
    // hangs from the root's pad.
    auto root_pad = boost::make_shared<plant::pad_address_t>(8, 8, 4);
    vertex_handle_t root_addresses = p.plant.add_vertex(root_pad);
    p.plant.add_edge(p.root, root_addresses, 0, plant::own_pad_color_e);
    vertex_handle_t group_addresses = p.plant.add_vertex(boost::make_shared<plant::pad_address_t>(0, 4, 4));
    p.plant.add_edge(p.group, group_addresses, 0, plant::own_pad_color_e);
    p.build.attach(group_addresses, root_addresses);
    ASSERT_FALSE(plant::addresses::range_is_empty(
        plant::addresses::get_reserved_range(p.plant, p.group, get_category_start(4))));
    vertex_handle_t p1 = p.member(L"P1", 100);
    test::trace_capture_t trace;
    plant::selfact_list_t list(p.group);
    list.rebuild(p.plant, 1);
    EXPECT_EQ(list.members(), plant::vertex_list_t{p1});
    const auto lines = trace.lines();
    char own[40];
    std::snprintf(own, sizeof own, "Addresses: (%08X - FFFFFFFF)", get_category_start(3) + 0x10);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(own); }))
        << ::testing::PrintToString(lines);
}

TEST(SelfActivationOrder, SwapsSkipExcludedNeighboursAndExchangeWeights)
{
    order_plant_t p;
    p.member(L"T1", 5, 0, 0, true);
    vertex_handle_t p1 = p.member(L"P1", 100, 3);
    p.member(L"P2", 150, 0, plant::side_link_color_e);
    vertex_handle_t p3 = p.member(L"P3", 200, 1);
    ASSERT_TRUE(p.move(p3, true));
    // P1 gets P3's weight 201, P3 gets P1's weight 103.
    EXPECT_EQ(p.extra_to(p1, p.group), 101);
    EXPECT_EQ(p.extra_to(p3, p.group), -97);
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
    p.document.undo(p.document);
    EXPECT_EQ(p.extra_to(p1, p.group), 3);
    EXPECT_EQ(p.extra_to(p3, p.group), 1);
}

TEST(SelfActivationOrder, EqualWeightsStillSwap)
{
    order_plant_t p;
    vertex_handle_t p1 = p.member(L"P1", 100);
    vertex_handle_t p2 = p.member(L"P2", 99, 1);  // weight 100 too, listed first
    ASSERT_TRUE(p.move(p2, false));
    EXPECT_EQ(p.extra_to(p2, p.group), 1);
    EXPECT_EQ(p.extra_to(p1, p.group), -1);
}

TEST(SelfActivationOrder, RefusalsChangeNothing)
{
    test::message_recorder_t boxes;
    order_plant_t p;
    vertex_handle_t t1 = p.member(L"T1", 5, 0, 0, true);
    vertex_handle_t p1 = p.member(L"P1", 100);
    const auto before = p.links();
    EXPECT_FALSE(p.move(t1, true));   // nothing above the first
    EXPECT_FALSE(p.move(p1, false));  // nothing below the last
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(p.move(p1, true));  // a Tarn device stays first
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Cannot change self-activation order.\nTarn devices comes always before Zefra ones.");
    EXPECT_EQ(p.links(), before);
    EXPECT_FALSE(p.move(p.user1, true));  // not in the list
}

TEST(SelfActivationOrder, ZefraDevicesOfAGroupUnderATarnBlockKeepTheirOrder)
{
    test::message_recorder_t boxes;
    order_plant_t p;
    p.group = p.tarn_user;  // a group below the Tarn block
    dynamic_cast<plant::node_addressable_t&>(p.plant.data(p.tarn_user)).address_ = get_category_start(3) + 0x20;
    vertex_handle_t p1 = p.member(L"P1", 100);
    p.member(L"P2", 200);
    EXPECT_FALSE(p.move(p1, false));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              L"Cannot change self-activation order for Zefra device on Tarn blocks.\n"
              L"Self activation order is inherited from Zefra block");
}

TEST(SelfActivationOrder, AnInheritedActivationBecomesTheGroupsOwnLink)
{
    order_plant_t p;
    vertex_handle_t p1 = p.member(L"P1", 100, 0, 0, false, p.root);  // activated through the plant root
    vertex_handle_t p2 = p.member(L"P2", 200);
    ASSERT_TRUE(p.move(p2, true));
    EXPECT_EQ(p.extra_to(p1, p.root), 0);  // the ancestor's link stays
    EXPECT_EQ(p.extra_to(p1, p.group), 100);
    EXPECT_EQ(p.extra_to(p2, p.group), -100);
}

} // namespace
} // namespace unit_test
