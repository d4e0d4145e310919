// The unit-tree model: link records, link states, and the children and parents of pairs.
#include <gtest/gtest.h>

#include "common/views/unit_fixture.hpp"
#include "views/unit_model.hpp"

namespace unit_test {
namespace {

using gui::unit_pair_list_t;
using gui::unit_pair_t;
using plant::badge_reader_e;
using plant::selfact_e;
using plant::side_link_color_e;
using plant::user_group_e;
using plant::user_visible_e;

struct model_t : unit_plant_t {
    gui::data_walker_fullstruct_t walker{plant, doc::unit_link_categories()};

    unit_pair_list_t children(vertex_handle_t v, plant::category_t c)
    {
        walker.rebuild_link_lists(plant);
        unit_pair_list_t out;
        walker.children_of(plant, v, c, out);
        return out;
    }
};

TEST(UnitModel, RecordsFollowTheCategoriesWhateverThePadOrder)
{
    model_t m;
    vertex_handle_t other = m.plate_node(L"Other", m.plate_type, m.root_pad);
    vertex_handle_t index = m.build.pad(other, user_visible_e);
    vertex_handle_t calls = m.build.pad(other, user_group_e);
    vertex_handle_t access = m.build.pad(other, badge_reader_e);
    m.build.pad(other, plant::tarnplate_e);  // not a link category
    m.walker.set_root(m.plant, other);
    EXPECT_EQ(m.children(other, plant::none_e),
              (unit_pair_list_t{{calls, user_group_e}, {access, badge_reader_e}, {index, user_visible_e}}));
    EXPECT_EQ(m.walker.record_item(user_visible_e), (unit_pair_t{index, user_visible_e}));
    EXPECT_EQ(m.walker.record_item(selfact_e), (unit_pair_t{nullptr, plant::none_e}));
}

TEST(UnitModel, ALinkedGroupShowsTheWayDownAndItsMembersButTheExcluded)
{
    model_t m;
    m.link(m.calls, m.block_a);
    m.link(m.calls, m.user2, side_link_color_e);
    m.link(m.calls, m.user3);  // linked below an unlinked block
    m.walker.set_root(m.plant, m.plate);

    EXPECT_EQ(m.children(m.calls, user_group_e), (unit_pair_list_t{{m.block_a, user_group_e}, {m.block_b, user_group_e}}));
    EXPECT_EQ(m.children(m.block_a, user_group_e), (unit_pair_list_t{{m.user1, user_group_e}}));
    EXPECT_EQ(m.children(m.block_b, user_group_e), (unit_pair_list_t{{m.user3, user_group_e}}));
    EXPECT_TRUE(m.children(m.access, badge_reader_e).empty());

    struct row_t {
        vertex_handle_t v;
        bool unlinked;
    } rows[] = {{m.block_a, false}, {m.user1, false}, {m.user2, true}, {m.block_b, true}, {m.user3, false},
                {m.calls, false}, {m.root, true}};
    for (const auto& row : rows)
        EXPECT_EQ(m.walker.is_unlinked(m.plant, row.v, user_group_e), row.unlinked)
            << m.plant.data(row.v).get_name();
    EXPECT_FALSE(m.walker.is_unlinked(m.plant, m.user1, plant::none_e));

    // Parents: the category item above the top nodes; excluded nodes have none.
    EXPECT_EQ(m.walker.parent_of(m.plant, m.block_a, user_group_e), (unit_pair_t{m.calls, user_group_e}));
    EXPECT_EQ(m.walker.parent_of(m.plant, m.user1, user_group_e), (unit_pair_t{m.block_a, user_group_e}));
    EXPECT_EQ(m.walker.parent_of(m.plant, m.user2, user_group_e), (unit_pair_t{nullptr, plant::none_e}));
    EXPECT_EQ(m.walker.parent_of(m.plant, m.calls, user_group_e), (unit_pair_t{m.plate, plant::none_e}));
    EXPECT_EQ(m.walker.parent_of(m.plant, m.plate, plant::none_e), (unit_pair_t{nullptr, plant::none_e}));
    unit_pair_list_t parents;
    m.walker.parents_of(m.plant, m.user1, parents);
    EXPECT_EQ(parents, (unit_pair_list_t{{m.block_a, user_group_e}}));
}

TEST(UnitModel, APlateShowsOnlyInTheIndex)
{
    model_t m;
    vertex_handle_t other = m.plate_node(L"Other", m.plate_type, m.root_pad);
    m.link(m.calls, other);
    m.link(m.index, other);
    m.link(m.index, m.user1);
    m.link(m.calls, m.user1);
    m.walker.set_root(m.plant, m.plate);
    const unit_pair_list_t calls = m.children(m.calls, user_group_e);
    EXPECT_EQ(calls, (unit_pair_list_t{{m.block_a, user_group_e}}));
    const unit_pair_list_t index = m.children(m.index, user_visible_e);
    EXPECT_EQ(index, (unit_pair_list_t{{m.block_a, user_visible_e}, {other, user_visible_e}}));
}

TEST(UnitModel, ContainmentMasksPerCategory)
{
    using gui::data_walker_fullstruct_t;
    struct row_t {
        plant::category_t record, category;
        bool followed;
    } rows[] = {
        {user_group_e, plant::block_ip_e, true},       {user_group_e, plant::plimplate_e, false},
        {user_group_e, plant::badge_group_e, false},   {user_group_e, plant::user_ip_e, true},
        {selfact_e, plant::user_ip_e, false},          {selfact_e, plant::tarnusers_e, false},
        {selfact_e, plant::block_ip_e, true},          {badge_reader_e, plant::porter_tarn_e, false},
        {badge_reader_e, plant::badge_group_e, true},  {user_visible_e, plant::plimplate_e, true},
        {user_visible_e, plant::receiver_ip_e, false}, {plant::door_unlock_e, plant::receiver_ip_e, true},
        {plant::door_unlock_e, plant::tarnplate_e, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(data_walker_fullstruct_t::containment_mask(row.record).test(row.category), row.followed)
            << row.record << " " << row.category;
}

} // namespace
} // namespace unit_test
