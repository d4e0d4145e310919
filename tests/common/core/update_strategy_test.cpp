// Update strategies: which devices get their edited_ flag after a connection or a change.
// Every scenario starts from the same plant with every flag cleared and checks exactly
// which devices are flagged afterwards, and that undoing the step clears them again.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "core/document.hpp"
#include "core/update_strategy.hpp"
#include "doc_fixture.hpp"

namespace {

using namespace test;
using namespace doc::details;

// Records every device it is asked about; takes them all on itself when `take` is set.
class recording_handler_t : public doc::update_handler_t {
public:
    doc::vertex_handle_t intercept_edit(const plant::plant_t& plant, doc::vertex_handle_t vertex,
                                        plant::vertex_data_t*) override
    {
        marked.push_back(plant.data(vertex).get_name());
        return take ? vertex : nullptr;
    }
    std::vector<std::wstring> marked;
    bool take = false;
};

// root (devroot)
//  +- server (server_sip) on the root's server pad
//  +- block (block_plim: Plim kind with the block bit)
//  |   +- panel (plates strategy)
//  |   |   +- relay (owner strategy, not a system device)
//  |   |   +- camera (plates, two levels) on the camera-input pad
//  |   +- reader (two badge-reader pads)
//  |   +- group (owner of a user-group pad)  <- block hangs on it by colour 0
//  |   +- group2 (owner of a user-group pad) <- user hangs on it by colour 0
//  |   +- switchboard (drassa-sb)
//  |   +- area (not a system device)         <- side link (colour 1) to group's pad
//  |       +- user (Marlo user strategy)
//  +- ossel (block_ossel)
//      +- ossel panel
//          +- ossel relay
struct strategy_plant_t {
    test_type_t root_type{L"devroot", doc::system_kind_independent};
    test_type_t server_type{L"server_sip", doc::system_kind_ip};
    test_type_t block_type{L"block_plim", doc::system_kind_plim | doc::system_kind_code_carrier};
    test_type_t ossel_type{L"block_ossel", doc::system_kind_ip};
    test_type_t panel_type{L"plate-plim", doc::system_kind_plim, &update_strategy_plates_t::instance()};
    test_type_t keypad_type{L"module-kp", doc::system_kind_independent, &update_strategy_edge_owner_t::instance()};
    test_type_t sys_keypad_type{L"module-kp-can", doc::system_kind_plim, &update_strategy_edge_owner_t::instance()};
    test_type_t relay_type{L"relay", doc::system_kind_independent, &update_strategy_owner_t::instance()};
    test_type_t camera_type{L"camera", doc::system_kind_plim, &update_strategy_plates_t::instance_two_levels()};
    test_type_t reader_type{L"reader", doc::system_kind_plim};
    test_type_t group_type{L"group", doc::system_kind_plim};
    test_type_t switchboard_type{L"drassa-sb", doc::system_kind_plim};
    test_type_t area_type{L"area", doc::system_kind_independent};
    test_type_t marlo_type{L"user-marlo", doc::system_kind_user, &update_strategy_user_marlo_t::instance()};
    test_type_t badge_type{L"badge-user", doc::system_kind_user, &update_strategy_badge_user_t::instance()};
    test_type_t receiver_type{L"receiver", doc::system_kind_plim, &update_strategy_receiver_t::instance()};
    test_type_t sip_type{L"sip-user", doc::system_kind_user, &update_strategy_srv_only_t::instance()};

    test_document_t document;
    doc_builder_t build{document};
    std::shared_ptr<recording_handler_t> handler = std::make_shared<recording_handler_t>();

    plant::vertex_handle_t root = build.device(L"root", &root_type);
    plant::vertex_handle_t root_pad = build.pad(root, plant::plimplant_e, 1);
    plant::vertex_handle_t servers_pad = build.pad(root, plant::server_sip_e, 8);
    plant::vertex_handle_t blocks_pad = build.pad(root, plant::plimplates_e, 8);
    plant::vertex_handle_t server = child(L"server", &server_type, servers_pad);
    plant::vertex_handle_t block = child(L"block", &block_type, blocks_pad);
    plant::vertex_handle_t block_panels = build.pad(block, plant::plimplate_e, 8);
    plant::vertex_handle_t block_items = build.pad(block, plant::plimaccessories_e, 16);
    plant::vertex_handle_t panel = child(L"panel", &panel_type, block_panels);
    plant::vertex_handle_t panel_keys = build.pad(panel, plant::module_kb_e, 4);
    plant::vertex_handle_t panel_items = build.pad(panel, plant::plimaccessories_e, 4);
    plant::vertex_handle_t panel_cameras = build.pad(panel, plant::plimcamera_in_e, 4);
    plant::vertex_handle_t relay = child(L"relay", &relay_type, panel_items);
    plant::vertex_handle_t camera = child(L"camera", &camera_type, panel_cameras);
    plant::vertex_handle_t reader = child(L"reader", &reader_type, block_items);
    plant::vertex_handle_t reader_pad1 = build.pad(reader, plant::badge_reader_e, 8);
    plant::vertex_handle_t reader_pad2 = build.pad(reader, plant::badge_reader_e, 8);
    plant::vertex_handle_t group = child(L"group", &group_type, block_items);
    plant::vertex_handle_t group_pad = build.pad(group, plant::user_group_e, 8);
    plant::vertex_handle_t group2 = child(L"group2", &group_type, block_items);
    plant::vertex_handle_t group2_pad = build.pad(group2, plant::user_group_e, 8);
    plant::vertex_handle_t switchboard = child(L"switchboard", &switchboard_type, block_items);
    plant::vertex_handle_t area = child(L"area", &area_type, block_items);
    plant::vertex_handle_t area_pad = build.pad(area, plant::area_e, 8);
    plant::vertex_handle_t user = child(L"user", &marlo_type, area_pad);
    plant::vertex_handle_t ossel = child(L"ossel", &ossel_type, blocks_pad);
    plant::vertex_handle_t ossel_panels = build.pad(ossel, plant::plimplate_e, 8);
    plant::vertex_handle_t ossel_panel = child(L"ossel panel", &panel_type, ossel_panels);
    plant::vertex_handle_t ossel_items = build.pad(ossel_panel, plant::plimaccessories_e, 4);
    plant::vertex_handle_t ossel_relay = child(L"ossel relay", &relay_type, ossel_items);

    static inline const doc::device_type_ref_t ossel_table[] = {{L"devroot", 0, false}, {L"block_ossel", 1, false},
                                                                {nullptr, 0, false}};

    strategy_plant_t()
    {
        build.attach(block, group_pad);                               // colour 0
        build.attach(area, group_pad, plant::side_link_color_e);     // side link
        build.attach(user, group2_pad);                               // the user's own edge
        document.set_update_handler(handler);
    }

    plant::vertex_handle_t child(const std::wstring& name, doc::device_type_info_t* type, plant::vertex_handle_t pad)
    {
        auto v = build.device(name, type);
        build.attach(v, pad);
        return v;
    }
    // A device not yet in the tree (added without commands, flag cleared).
    plant::vertex_handle_t loose(const std::wstring& name, doc::device_type_info_t* type)
    {
        return build.device(name, type);
    }
    void change(plant::vertex_handle_t vertex, doc::update_strategy_t* strategy = nullptr)
    {
        boost::shared_ptr<plant::vertex_data_t> copy(document.plant_.data(vertex).clone());
        document.update_vertex(vertex, copy, strategy);
    }
    plant::edge_handle_t edge(plant::vertex_handle_t u, plant::vertex_handle_t v)
    {
        plant::edge_handle_t e;
        EXPECT_TRUE(plant::find_edge(document.plant_, u, v, e));
        return e;
    }

    std::set<std::wstring> flagged() const
    {
        std::set<std::wstring> names;
        plant::for_each_vertex(document.plant_, [&](plant::vertex_handle_t v) {
            if (auto* physical = dynamic_cast<const plant::node_physical_t*>(&document.plant_.data(v)))
                if (physical->edited_)
                    names.insert(physical->name_);
        });
        return names;
    }
};

struct scenario_t {
    const char* name;
    std::function<void(strategy_plant_t&)> step;
    std::set<std::wstring> flagged;
};

void PrintTo(const scenario_t& scenario, std::ostream* out) { *out << scenario.name; }

class strategy_scenario_test : public ::testing::TestWithParam<scenario_t> {};

TEST_P(strategy_scenario_test, flags_exactly_the_expected_devices_and_undo_clears_them)
{
    strategy_plant_t p;
    ASSERT_TRUE(p.flagged().empty());
    GetParam().step(p);
    EXPECT_EQ(p.flagged(), GetParam().flagged);
    p.document.end_transaction(p.document, true, true);
    p.document.undo(p.document);
    EXPECT_TRUE(p.flagged().empty());
}

const scenario_t scenarios[] = {
    {"keypad_without_system_kind_flags_its_panel",
     [](strategy_plant_t& p) { p.document.attach_to_pad(p.panel, p.loose(L"keypad", &p.keypad_type), plant::module_kb_e); },
     {L"panel", L"server"}},
    {"keypad_with_system_kind_flags_itself_only",
     [](strategy_plant_t& p) {
         p.document.attach_to_pad(p.panel, p.loose(L"keypad", &p.sys_keypad_type), plant::module_kb_e);
     },
     {L"keypad", L"server"}},
    {"panel_flags_itself_and_every_system_device_above",
     [](strategy_plant_t& p) { p.document.attach_to_pad(p.block, p.loose(L"panel2", &p.panel_type), plant::plimplate_e); },
     {L"panel2", L"block", L"server"}},
    {"removing_a_panel_edge_walks_before_the_edge_is_gone",
     [](strategy_plant_t& p) { p.document.remove_edge(p.edge(p.block_panels, p.panel)); },
     {L"panel", L"block", L"server"}},
    {"relay_change_flags_nearest_system_ancestor_not_the_relay",
     [](strategy_plant_t& p) { p.change(p.ossel_relay); },
     {L"ossel panel", L"server"}},
    {"relay_change_also_flags_the_ossel_block_when_the_plant_offers_it",
     [](strategy_plant_t& p) {
         p.document.table_ = strategy_plant_t::ossel_table;
         p.change(p.ossel_relay);
     },
     {L"ossel panel", L"ossel", L"server"}},
    {"camera_change_flags_camera_and_parent_then_servers",
     [](strategy_plant_t& p) { p.change(p.camera); },
     {L"camera", L"panel", L"server"}},
    {"devices_taken_by_the_update_handler_are_not_flagged_but_servers_are",
     [](strategy_plant_t& p) {
         p.handler->take = true;
         p.document.attach_to_pad(p.block, p.loose(L"panel2", &p.panel_type), plant::plimplate_e);
     },
     {L"server"}},
    {"badge_user_flags_the_block_of_its_readers",
     [](strategy_plant_t& p) {
         auto badge = p.loose(L"badge", &p.badge_type);
         p.build.attach(badge, p.reader_pad1, plant::side_link_color_e);
         p.handler->marked.clear();
         p.document.add_edge(p.reader_pad2, badge, 0, plant::side_link_color_e);
         // Two pads of one reader: its block is asked for once.
         EXPECT_EQ(std::count(p.handler->marked.begin(), p.handler->marked.end(), L"block"), 1);
     },
     {L"block", L"server"}},
    {"marlo_user_skips_a_group_pad_that_a_lower_ancestor_side_links",
     [](strategy_plant_t& p) { p.change(p.user); },
     {L"switchboard", L"server"}},
    {"marlo_user_marks_group_owner_reached_by_an_ancestor",
     [](strategy_plant_t& p) {
         p.build.plant.remove_edge(p.edge(p.group_pad, p.area));
         p.change(p.user);
     },
     {L"group", L"switchboard", L"server"}},
    {"receiver_flags_itself_and_servers",
     [](strategy_plant_t& p) {
         p.document.attach_to_pad(p.panel, p.loose(L"receiver", &p.receiver_type), plant::plimaccessories_e);
     },
     {L"receiver", L"server"}},
    {"sip_user_flags_servers_only",
     [](strategy_plant_t& p) { p.document.attach_to_pad(p.area, p.loose(L"sip", &p.sip_type), plant::area_e); },
     {L"server"}},
    {"pad_owner_strategy_walks_from_the_pad_owner",
     [](strategy_plant_t& p) {
         p.document.add_edge(p.group2_pad, p.relay, 0, plant::side_link_color_e,
                             &update_strategy_pad_owner_t::instance());
     },
     {L"group2", L"server"}},
    {"pad_owners_strategy_walks_from_both_ends",
     [](strategy_plant_t& p) {
         p.document.add_edge(p.group2_pad, p.relay, 0, plant::side_link_color_e,
                             &update_strategy_pad_owners_t::instance());
     },
     {L"group2", L"panel", L"server"}},
    {"pad_owners_strategy_walks_three_levels_in_an_ossel_plant",
     [](strategy_plant_t& p) {
         p.document.table_ = strategy_plant_t::ossel_table;
         p.document.add_edge(p.group2_pad, p.relay, 0, plant::side_link_color_e,
                             &update_strategy_pad_owners_t::instance());
     },
     {L"group2", L"panel", L"block", L"server"}},
    {"new_panel_without_parent_flags_only_itself",
     [](strategy_plant_t& p) {
         auto data = boost::make_shared<plant::node_physical_t>(L"panel3", &p.panel_type, L"");
         data->edited_ = false;
         p.document.add_vertex(data);
     },
     {L"panel3"}},
};

INSTANTIATE_TEST_SUITE_P(scenarios, strategy_scenario_test, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(update_strategies, singletons_keep_their_parameters)
{
    EXPECT_NE(&update_strategy_edge_owner_t::instance(), &update_strategy_edge_owner_t::instance_b());
    EXPECT_EQ(update_strategy_edge_owner_t::instance().max_nodes(), 0);
    EXPECT_FALSE(update_strategy_edge_owner_t::instance_b().start_at_parent());
    EXPECT_EQ(update_strategy_plates_t::instance().max_nodes(), 128);
    EXPECT_EQ(update_strategy_plates_t::instance_two_levels().max_nodes(), 2);
    EXPECT_TRUE(update_strategy_owner_t::instance().start_at_parent());
    EXPECT_EQ(&doc::update_strategy_t::instance(), &doc::update_strategy_t::instance());
}

TEST(update_strategies, switchboards_of_a_user_are_those_of_its_blocks)
{
    strategy_plant_t p;
    doc::update_switchboards_of_user(p.document, p.ossel_relay);  // another block
    EXPECT_TRUE(p.flagged().empty());
    doc::update_switchboards_of_user(p.document, p.relay);
    EXPECT_EQ(p.flagged(), (std::set<std::wstring>{L"switchboard"}));
}

TEST(update_strategies, linked_to_root)
{
    strategy_plant_t p;
    const auto& plant = p.document.plant_;
    EXPECT_TRUE(doc::is_linked_to_root(plant, nullptr, nullptr));
    EXPECT_TRUE(doc::is_linked_to_root(plant, p.relay, nullptr));  // through the panel
    EXPECT_TRUE(doc::is_linked_to_root(plant, p.area, nullptr));
    auto lone_panel = p.loose(L"lone", &p.panel_type);
    EXPECT_FALSE(doc::is_linked_to_root(plant, lone_panel, nullptr));
    EXPECT_TRUE(doc::is_system_device_node(&plant.data(p.panel)));
    EXPECT_FALSE(doc::is_system_device_node(&plant.data(p.relay)));
}

} // namespace
