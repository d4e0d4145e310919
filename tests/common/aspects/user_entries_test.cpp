// The user walk of an entrance panel: which Marlo users a panel serves, through which links,
// and which of them are visible on it.
#include "devtypes/panel_steps.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/plant_fixture.hpp"
#include "core/plant.hpp"
#include "devtypes/user_nodes.hpp"

namespace entries_test {

using plant::vertex_handle_t;

// A panel with its user pad (16) and visibility pad (39), and users and groups around it.
struct entries_plant_t {
    entries_plant_t()
    {
        panel = b.node(L"Panel");
        users = b.pad(panel, plant::user_group_e);
        visible = b.pad(panel, plant::user_visible_e);
    }
    vertex_handle_t user(const wchar_t* name, vertex_handle_t parent = nullptr)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        data->set_address(static_cast<std::uint32_t>(name[0]));
        data->call_code_ = std::wstring(L"1") + name;
        return hang(b.plant.add_vertex(data), parent);
    }
    vertex_handle_t group(const wchar_t* name, vertex_handle_t parent = nullptr)
    {
        return hang(b.node(name), parent);
    }
    vertex_handle_t badge(const wchar_t* name, vertex_handle_t parent = nullptr)
    {
        return hang(b.plant.add_vertex(boost::make_shared<plant::node_badge_user_t>(name, nullptr, L"")), parent);
    }
    // A vertex that is not a named node.
    vertex_handle_t unnamed(vertex_handle_t parent = nullptr)
    {
        return hang(b.plant.add_vertex(boost::make_shared<plant::node_t>()), parent);
    }
    // Hangs the vertex under the parent's tree pad (made on first use).
    vertex_handle_t hang(vertex_handle_t v, vertex_handle_t parent)
    {
        if (parent) {
            vertex_handle_t& pad = tree_pads[parent];
            if (!pad)
                pad = b.pad(parent, plant::plimplate_e);
            b.attach(v, pad);
        }
        return v;
    }

    test::plant_builder_t b;
    vertex_handle_t panel, users, visible;
    std::map<vertex_handle_t, vertex_handle_t> tree_pads;
};

// "name/flags" per entry, in walk order.
std::vector<std::wstring> entries_of(entries_plant_t& p, int mode)
{
    std::vector<plant::short_code_t> list;
    plant::collect_plate_user_entries(p.b.plant, p.panel, mode, list);
    std::vector<std::wstring> out;
    for (const auto& e : list)
        out.push_back(e.name + L"/" + std::to_wstring(e.flags));
    return out;
}

struct entries_case_t {
    const char* name;
    std::function<void(entries_plant_t&)> build;
    std::vector<std::wstring> expected;
};

class user_entries_walk : public ::testing::TestWithParam<entries_case_t> {};

TEST_P(user_entries_walk, gathers_the_users_a_panel_serves)
{
    entries_plant_t p;
    GetParam().build(p);
    EXPECT_EQ(entries_of(p, 0), GetParam().expected);
    EXPECT_EQ(entries_of(p, 1), GetParam().expected);
}

const entries_case_t entries_cases[] = {
    {"no_links", [](entries_plant_t& p) { p.user(L"A"); }, {}},
    {"user_on_both_pads_is_visible",
     [](entries_plant_t& p) {
         auto a = p.user(L"A");
         p.b.attach(a, p.users);
         p.b.attach(a, p.visible);
     },
     {L"A/7"}},
    {"user_on_the_user_pad_only", [](entries_plant_t& p) { p.b.attach(p.user(L"A"), p.users); }, {L"A/5"}},
    {"group_gives_its_users_in_child_order",
     [](entries_plant_t& p) {
         auto g = p.group(L"Floor");
         p.user(L"C", g);
         p.user(L"A", g);
         p.user(L"B", g);
         p.b.attach(g, p.users);
     },
     {L"C/5", L"A/5", L"B/5"}},
    {"group_on_the_visible_pad_makes_its_users_visible",
     [](entries_plant_t& p) {
         auto g = p.group(L"Floor");
         p.user(L"C", g);
         p.user(L"A", g);
         p.user(L"B", g);
         p.b.attach(g, p.users);
         p.b.attach(g, p.visible);
     },
     {L"C/7", L"A/7", L"B/7"}},
    {"badge_user_gives_nothing_but_is_walked",
     [](entries_plant_t& p) {
         auto badge = p.badge(L"Badge");
         p.user(L"A", badge);
         p.b.attach(badge, p.users);
     },
     {L"A/5"}},
    {"an_unnamed_vertex_ends_its_branch",
     [](entries_plant_t& p) {
         auto g = p.group(L"Floor");
         p.user(L"A", p.unnamed(g));
         p.user(L"B", g);
         p.b.attach(g, p.users);
     },
     {L"B/5"}},
    // Attached itself, a user counts whenever it is reached, whichever start comes first.
    {"user_attached_and_below_an_attached_group_group_first",
     [](entries_plant_t& p) {
         auto g = p.group(L"Floor");
         auto a = p.user(L"A", g);
         p.b.attach(g, p.users);
         p.b.attach(a, p.users);
     },
     {L"A/5", L"A/5"}},
    {"user_attached_and_below_an_attached_group_user_first",
     [](entries_plant_t& p) {
         auto a = p.user(L"A");
         auto g = p.group(L"Floor");
         p.hang(a, g);
         p.b.attach(g, p.users);
         p.b.attach(a, p.users);
     },
     {L"A/5", L"A/5"}},
    // A colour-1 link cuts a branch off; what is attached below it is a start of its own.
    {"side_link_cuts_a_sub_group_off",
     [](entries_plant_t& p) {
         auto g = p.group(L"Block");
         auto sub = p.group(L"Stair", g);
         p.user(L"A", sub);
         auto inner = p.group(L"Flat", sub);
         p.user(L"B", inner);
         p.user(L"C", g);
         p.b.attach(g, p.users);
         p.b.attach(sub, p.users, plant::side_link_color_e);
         p.b.attach(inner, p.users);
     },
     {L"C/5", L"B/5"}},
    {"side_link_on_the_visible_pad_hides_below_a_visible_group",
     [](entries_plant_t& p) {
         auto g = p.group(L"Block");
         auto a = p.user(L"A", g);
         p.user(L"B", g);
         p.b.attach(g, p.users);
         p.b.attach(g, p.visible);
         p.b.attach(a, p.visible, plant::side_link_color_e);
     },
     {L"A/5", L"B/7"}},
    {"user_reached_twice_by_inheritance_counts_once",
     [](entries_plant_t& p) {
         auto g = p.group(L"Block");
         auto h = p.group(L"Other");
         auto a = p.user(L"A", g);
         p.hang(a, h);
         p.b.attach(g, p.users);
         p.b.attach(h, p.users);
     },
     {L"A/5"}},
};

INSTANTIATE_TEST_SUITE_P(cases, user_entries_walk, ::testing::ValuesIn(entries_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The collector receives each entry with the user's vertex; mode 2 gives no short codes.
struct entries_recorder_t : plant::user_entry_collector_t {
    void add_short_code(const plant::short_code_t& entry, vertex_handle_t user) override
    {
        got.emplace_back(entry, user);
    }
    std::vector<std::pair<plant::short_code_t, vertex_handle_t>> got;
};

TEST(user_entries_collector, receives_the_entry_and_the_users_vertex)
{
    entries_plant_t p;
    auto a = p.user(L"A");
    p.b.attach(a, p.users);
    p.b.attach(a, p.visible);
    entries_recorder_t recorder;
    plant::collect_plate_user_entries(p.b.plant, p.panel, 1, recorder);
    ASSERT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].first, plant::short_code_t(7, L'A', L"A", L"1A"));
    EXPECT_EQ(recorder.got[0].second, a);

    entries_recorder_t none;
    plant::collect_plate_user_entries(p.b.plant, p.panel, 2, none);
    EXPECT_TRUE(none.got.empty());
}

} // namespace entries_test
