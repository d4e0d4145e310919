// The users a panel serves as badge records (mode 2), and the programming values the pool
// collector makes of the walk's entries.
#include "panels/user_entries_pool.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/plant_fixture.hpp"
#include "devtypes/user_nodes.hpp"

namespace panel_entries_test {

using plant::vertex_handle_t;

// A panel with its badge-reader (24), user (16) and visibility (39) pads, and users and
// groups around it.
struct panel_entries_plant_t {
    test::plant_builder_t b;
    vertex_handle_t panel = b.node(L"Panel");
    vertex_handle_t readers = b.pad(panel, plant::badge_reader_e);
    vertex_handle_t users = b.pad(panel, plant::user_group_e);
    vertex_handle_t visible = b.pad(panel, plant::user_visible_e);
    std::map<vertex_handle_t, vertex_handle_t> tree_pads;

    vertex_handle_t group(const wchar_t* name, vertex_handle_t parent = nullptr) { return hang(b.node(name), parent); }
    vertex_handle_t badge(const wchar_t* name, vertex_handle_t parent = nullptr)
    {
        return hang(b.plant.add_vertex(boost::make_shared<plant::node_badge_user_t>(name, nullptr, L"")), parent);
    }
    vertex_handle_t marlo(const wchar_t* name, vertex_handle_t parent = nullptr)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        data->set_address(0x10203);
        data->call_code_ = L"12";
        return hang(b.plant.add_vertex(data), parent);
    }
    vertex_handle_t hang(vertex_handle_t v, vertex_handle_t parent)
    {
        if (parent) {
            vertex_handle_t& pad = tree_pads[parent];
            if (!pad)
                pad = b.pad(parent, plant::badge_group_e);
            b.attach(v, pad);
        }
        return v;
    }
};

// "<user>:<name in the record>" per badge record, in walk order; the record's vertex id
// must be its user's.
struct badge_recorder_t : plant::user_entry_collector_t {
    explicit badge_recorder_t(const plant::plant_t& plant) : plant(plant) {}
    void add_short_code(const plant::short_code_t&, vertex_handle_t) override { ++short_codes; }
    void add_badge_record(const plant::node_entry_t& record, vertex_handle_t user) override
    {
        EXPECT_EQ(record.vertex_id_, plant.get_vertex_id(user));
        got.push_back(plant.data(user).get_name() + L":" + record.user_name_);
    }
    const plant::plant_t& plant;
    std::vector<std::wstring> got;
    int short_codes = 0;
};

struct badge_case_t {
    const char* name;
    std::function<void(panel_entries_plant_t&)> build;
    std::vector<std::wstring> records;
};

class panel_badge_records : public ::testing::TestWithParam<badge_case_t> {};

TEST_P(panel_badge_records, come_from_the_badge_reader_links)
{
    panel_entries_plant_t p;
    GetParam().build(p);
    badge_recorder_t recorder(p.b.plant);
    plant::collect_plate_user_entries(p.b.plant, p.panel, 2, recorder);
    EXPECT_EQ(recorder.got, GetParam().records);
    EXPECT_EQ(recorder.short_codes, 0);
}

const badge_case_t badge_cases[] = {
    {"invisible_badges_of_a_group_in_tree_order",
     [](panel_entries_plant_t& p) {
         auto g = p.group(L"Block");
         p.badge(L"B", g);
         p.marlo(L"M", g);
         p.badge(L"A", g);
         p.b.attach(g, p.readers);
     },
     {L"B:", L"A:"}},
    {"a_group_on_the_visibility_pad_keeps_the_names",
     [](panel_entries_plant_t& p) {
         auto g = p.group(L"Block");
         p.badge(L"B", g);
         auto a = p.badge(L"A", g);
         p.b.attach(g, p.readers);
         p.b.attach(g, p.visible);
         p.b.attach(a, p.visible, plant::side_link_color_e);
     },
     {L"B:B", L"A:"}},
    {"the_user_pad_is_not_the_badge_pad",
     [](panel_entries_plant_t& p) {
         auto g = p.group(L"Block");
         p.badge(L"A", g);
         p.b.attach(g, p.users);
     },
     {}},
    {"an_inactive_sub_group_and_an_active_one_below_it",
     [](panel_entries_plant_t& p) {
         auto g = p.group(L"Block");
         auto stair = p.group(L"Stair", g);
         p.badge(L"A", stair);
         auto flat = p.group(L"Flat", stair);
         p.badge(L"B", flat);
         p.badge(L"C", g);
         p.b.attach(g, p.readers);
         p.b.attach(stair, p.readers, plant::side_link_color_e);
         p.b.attach(flat, p.readers);
     },
     {L"C:", L"B:"}},
    {"linked_itself_and_through_its_group",
     [](panel_entries_plant_t& p) {
         auto g = p.group(L"Block");
         auto a = p.badge(L"A", g);
         p.b.attach(g, p.readers);
         p.b.attach(a, p.readers);
     },
     {L"A:", L"A:"}},
};

INSTANTIATE_TEST_SUITE_P(cases, panel_badge_records, ::testing::ValuesIn(badge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::uint8_t> entries_bytes(const net::prog_value_t& value)
{
    return std::vector<std::uint8_t>(value.begin(), value.end());
}

TEST(panel_entries_pool, writes_value_36_per_short_code_and_record_28_per_badge)
{
    panel_entries_plant_t p;
    auto g = p.group(L"Block");
    p.marlo(L"M", g);
    auto a = p.badge(L"Al", g);
    auto b = p.badge(L"Bo", g);
    p.b.attach(g, p.users);
    p.b.attach(g, p.readers);
    p.b.attach(b, p.visible);

    net::prog_pool_t short_codes;
    plant::collect_plate_user_entries(p.b.plant, p.panel, 0, short_codes);
    ASSERT_EQ(short_codes.values_.size(), 1u);
    EXPECT_EQ(short_codes.values_[0].id(), 36);
    // Flags 5 (address and code), the address low byte first, the code and its end.
    EXPECT_EQ(entries_bytes(short_codes.values_[0]), (std::vector<std::uint8_t>{5, 3, 2, 1, 0, '1', '2', 0}));

    net::prog_pool_t badges;
    plant::collect_plate_user_entries(p.b.plant, p.panel, 2, badges);
    ASSERT_EQ(badges.values_.size(), 2u);
    const auto id_of = [&](vertex_handle_t v) { return std::uint8_t(p.b.plant.get_vertex_id(v)); };
    EXPECT_EQ(badges.values_[0].id(), 28);
    // Flags 0x18, the vertex id and the bus address (4 bytes each), then the name when visible.
    EXPECT_EQ(entries_bytes(badges.values_[0]), (std::vector<std::uint8_t>{0x18, id_of(a), 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(badges.values_[1].id(), 28);
    EXPECT_EQ(entries_bytes(badges.values_[1]),
              (std::vector<std::uint8_t>{0x18, id_of(b), 0, 0, 0, 0, 0, 0, 0, 'B', 'o'}));

    net::prog_pool_t other;
    plant::collect_plate_user_entries(p.b.plant, p.panel, 3, other);
    EXPECT_TRUE(other.values_.empty());
}

} // namespace panel_entries_test
