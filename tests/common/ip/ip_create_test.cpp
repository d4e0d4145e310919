// create_node of the thirty IP types: class, start address, attach categories, own pads in
// the order they are added with the address pads before or after them, the writes taken from
// the plant root, and undo of one creation.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/transaction.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_types.hpp"

using namespace ip_test;
using namespace plant;

namespace {

struct ip_create : ip_fixture_t {};

enum address_pads_e { none, before, after };

struct create_case_t {
    const wchar_t* key;
    const std::type_info& type;
    std::uint32_t address;  // 0: none
    std::vector<int> attach;
    std::vector<std::pair<int, std::uint32_t>> pads;
    address_pads_e address_pads;
};

const std::vector<create_case_t>& create_cases()
{
    static const std::vector<create_case_t> cases = {
        {L"alias-generic-and", typeid(node_alias_generic_sip_t), 0, {47, 14}, {{45, 1}}, none},
        {L"block_ossel", typeid(node_ossel_t), 0, {20, 15, 39, 16, 21, 24, 14},
         {{33, 1}, {25, 64}, {32, 1}, {15, 1}, {40, 1}, {22, 1}}, after},
        {L"generic-and", typeid(node_receiver_sip_t), 0xE70000, {47, 14}, {}, none},
        {L"generic-ios", typeid(node_receiver_sip_t), 0xE70000, {47, 14}, {}, none},
        {L"generic-sip", typeid(node_receiver_sip_t), 0xE60000, {47, 14}, {}, none},
        {L"wenli_ip", typeid(node_receiver_sip_t), 0xDC0000, {47, 14}, {}, none},
        {L"tarsk-ip", typeid(node_receiver_sip_t), 0xDC0000, {47, 14}, {}, none},
        {L"quib-ip", typeid(node_receiver_sip_t), 0xDC0000, {47, 14}, {}, none},
        {L"receiver-ip", typeid(node_receiver_sip_t), 0xD80000, {47, 14}, {}, none},
        {L"area", typeid(node_named_t), 0, {20, 16, 39, 21, 24}, {{20, 20}, {45, 256}, {61, 256}, {37, 16}, {35, 16}, {53, 16}},
         after},
        {L"block-ip", typeid(node_named_t), 0, {45, 16, 39, 21, 24}, {{48, 128}, {36, 64}, {53, 16}, {61, 256}}, before},
        {L"brakka-loc", typeid(node_server_t), 0xF00000, {48, 7, 16, 39, 21, 24, 14},
         {{39, 64}, {46, 1}, {36, 4}, {61, 64}}, before},
        {L"brakka-sip", typeid(node_server_t), 0xF00000, {34, 16, 39, 21, 23, 14}, {{20, 20}, {45, 4}, {61, 64}}, after},
        {L"voskel_ip_slave", typeid(node_voskel_ip_slave_t), 0xDC0000, {47, 14}, {}, none},
        {L"voskel_ip_wifi_master", typeid(node_voskel_ip_wifi_master_t), 0xDC0000, {14, 23}, {{75, 1}}, none},
        {L"porter_sip", typeid(node_porter_t), 0xD00000, {35, 16, 39, 21, 37, 14}, {{39, 64}}, none},
        {L"porter_group", typeid(node_porters_group_t), 0xD10000, {37, 21, 16, 39, 14}, {{35, 200}}, after},
        {L"server_sip", typeid(node_server_t), 0xF00000, {34, 16, 39, 21, 23, 14},
         {{20, 207}, {37, 200}, {35, 200}, {45, 256}, {61, 256}}, after},
        {L"sip_ata", typeid(node_user_marlo_sip_t), 0xE30000, {53, 11, 16, 39, 14}, {}, none},
        {L"sip_gw_blk", typeid(node_named_t), 0, {51, 16, 39}, {{52, 256}, {36, 16}}, before},
        {L"sip_gw_ext", typeid(node_user_marlo_sip_t), 0xE50000, {52, 16, 39, 14}, {}, none},
        {L"sip_gw_dev", typeid(node_receiver_sip_t), 0xE40000, {53, 16, 39, 14}, {{51, 16}}, before},
        // The address table has no entry for the PABX: its address-pad step adds nothing.
        {L"sip_gw_pabx", typeid(node_user_pabx_sip_t), 0xE40000, {53, 16, 39, 14}, {{51, 16}}, none},
        {L"sub-ip", typeid(node_named_t), 0, {48, 16, 39, 21, 24}, {{39, 64}, {46, 128}, {36, 16}, {72, 1}, {61, 128}},
         before},
        {L"user-ip", typeid(node_porters_group_t), 0xD40000, {46, 11, 16, 39, 24, 14}, {{11, 1}, {47, 64}, {23, 16}}, none},
        {L"user-kestro", typeid(node_porters_group_t), 0xD40000, {11, 75, 16, 39, 24, 14}, {{73, 1}, {74, 1}, {23, 16}},
         none},
        {L"user-kestro-eth", typeid(node_named_t), 0, {75, 11, 16, 39, 24, 14}, {{11, 1}, {47, 20}}, none},
        {L"user-kestro-wifi", typeid(node_named_t), 0, {75, 11, 16, 39, 24, 14}, {{11, 1}, {47, 20}}, none},
        {L"kestro_7_ip_master", typeid(node_kestro_7_master_t), 0xDC0000, {14, 23}, {{75, 1}}, none},
        {L"kestro_7_ip_slave", typeid(node_kestro_7_slave_t), 0xDC0000, {47, 14}, {}, none},
    };
    return cases;
}

std::uint32_t address_of(const vertex_data_t& data)
{
    const auto* addressable = dynamic_cast<const node_addressable_t*>(&data);
    return addressable ? addressable->get_address() : 0;
}

TEST_F(ip_create, every_type_builds_its_node_as_the_table_says)
{
    ASSERT_EQ(create_cases().size(), 30u);
    std::unique_ptr<doc::document_t> document(doc::make_document_wan(false));
    plant_t& plant = document->plant_;
    doc::node_init_t init;
    init.name = L"New";
    init.identifier = L"192.168.1.10";
    for (const create_case_t& c : create_cases()) {
        SCOPED_TRACE(to_utf8(c.key));
        const std::size_t vertices = plant.num_vertices();
        doc::transaction_t transaction(*document);
        const vertex_handle_t v = doc::registered_device_type(c.key).create_node(*document, init);
        ASSERT_TRUE(v);
        const vertex_data_t& data = plant.data(v);
        EXPECT_EQ(typeid(data), c.type);
        EXPECT_EQ(dynamic_cast<const node_named_t&>(data).get_type_name(), c.key);
        EXPECT_EQ(address_of(data), c.address);
        category_mask_t mask;
        for (int category : c.attach)
            mask.set(static_cast<category_t>(category));
        EXPECT_TRUE(dynamic_cast<const node_t&>(data).attach_categories() == mask);
        // Unlinked: no parent pad holds it.
        EXPECT_EQ(find_parent_node(plant, v, tree_categories()), nullptr);

        // Own pads in order, the address pads (negative entries) at the start or the end.
        std::vector<std::pair<int, std::uint32_t>> pads = own_pads(plant, v);
        std::vector<std::pair<int, std::uint32_t>> plain;
        std::size_t first_address = pads.size(), last_address = 0, address_count = 0;
        for (std::size_t i = 0; i < pads.size(); ++i) {
            if (pads[i].first < 0) {
                first_address = std::min(first_address, i);
                last_address = i;
                ++address_count;
            } else {
                plain.push_back(pads[i]);
            }
        }
        EXPECT_EQ(plain, c.pads);
        switch (c.address_pads) {
        case none:
            EXPECT_EQ(address_count, 0u);
            break;
        case before:
            EXPECT_GT(address_count, 0u);
            EXPECT_EQ(first_address, 0u);
            EXPECT_EQ(last_address + 1, address_count);
            break;
        case after:
            EXPECT_GT(address_count, 0u);
            EXPECT_EQ(last_address + 1, pads.size());
            EXPECT_EQ(first_address + address_count, pads.size());
            break;
        }
        // The node first, then each pad in the order of the list: the vertex ids follow it.
        std::vector<vertex_handle_t> order;
        for (auto [it, end] = plant.incident_edges(v); it != end; ++it)
            if (plant.edge_color(*it) == own_pad_color_e && plant.far_end(*it) != v)
                order.push_back(plant.far_end(*it));
        std::uint32_t previous = plant.get_vertex_id(v);
        for (vertex_handle_t pad : order) {
            EXPECT_GT(plant.get_vertex_id(pad), previous);
            previous = plant.get_vertex_id(pad);
        }
        EXPECT_EQ(plant.num_vertices(), vertices + 1 + pads.size());
        // Only the identified classes keep the identifier.
        if (dynamic_cast<const node_server_t*>(&data) || dynamic_cast<const node_ossel_t*>(&data)) {
            EXPECT_EQ(dynamic_cast<const node_physical_t&>(data).get_identifier(), L"192.168.1.10");
        }
        transaction.revert();
        EXPECT_EQ(plant.num_vertices(), vertices);
    }
}

TEST_F(ip_create, two_in_a_row_start_at_the_same_address_and_undo_removes_all_of_one)
{
    std::unique_ptr<doc::document_t> document(doc::make_document_wan(false));
    plant_t& plant = document->plant_;
    const std::size_t vertices = plant.num_vertices(), edges = plant.num_edges();
    doc::node_init_t init;
    init.name = L"Server";
    std::vector<vertex_handle_t> made;
    for (int i = 0; i < 2; ++i) {
        doc::transaction_t transaction(*document);
        made.push_back(doc::registered_device_type(L"server_sip").create_node(*document, init));
    }
    EXPECT_EQ(address_of(plant.data(made[0])), address_of(plant.data(made[1])));
    const std::size_t with_both = plant.num_vertices();
    const std::size_t edges_with_both = plant.num_edges();
    document->undo(*document);
    EXPECT_FALSE(plant.contains(made[1]));
    EXPECT_TRUE(plant.contains(made[0]));
    EXPECT_EQ(with_both - plant.num_vertices(), 1 + own_pads(plant, made[0]).size());
    EXPECT_EQ(edges_with_both - plant.num_edges(), own_pads(plant, made[0]).size());
    document->undo(*document);
    EXPECT_EQ(plant.num_vertices(), vertices);
    EXPECT_EQ(plant.num_edges(), edges);
    EXPECT_FALSE(plant.contains(made[0]));
}

node_root_t& root_node_of(doc::document_t& document)
{
    return dynamic_cast<node_root_t&>(document.plant_.data(find_root_node(document.plant_)));
}

TEST_F(ip_create, root_settings_decide_the_members_written_at_creation)
{
    std::unique_ptr<doc::document_t> document(doc::make_document_wan(false));
    node_root_t& root = root_node_of(*document);
    doc::node_init_t init;
    init.name = L"New";
    auto create = [&](const wchar_t* key) -> vertex_data_t& {
        return document->plant_.data(doc::registered_device_type(key).create_node(*document, init));
    };
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        root.enable_remote_commands_ = on;
        root.enable_app_remote_cmd_configurations_ = on;
        root.enable_parallel_calls_ = on;
        root.enable_transfert_call_mode_ = on;
        for (const wchar_t* key : {L"generic-and", L"generic-ios", L"generic-sip", L"wenli_ip", L"tarsk-ip", L"quib-ip",
                                   L"receiver-ip"}) {
            auto& receiver = dynamic_cast<node_receiver_sip_t&>(create(key));
            EXPECT_EQ(receiver.enable_remote_commands_,
                      on ? node_receiver_sip_t::cmd_enabled_e : node_receiver_sip_t::cmd_disabled_e)
                << to_utf8(key);
            EXPECT_EQ(receiver.transmissionAppRemoteCmdsEnable_, on) << to_utf8(key);
        }
        // The gateway's receiver keeps the constructor's values.
        EXPECT_EQ(dynamic_cast<node_receiver_sip_t&>(create(L"sip_gw_dev")).enable_remote_commands_,
                  node_receiver_sip_t::cmd_not_chosen_e);
        auto& unit = dynamic_cast<node_porters_group_t&>(create(L"user-ip"));
        EXPECT_EQ(unit.enable_parallel_calls_, on);
        EXPECT_EQ(unit.transmissionCallModeEnable_, on);
        auto& kestro = dynamic_cast<node_porters_group_t&>(create(L"user-kestro"));
        EXPECT_EQ(kestro.enable_parallel_calls_, on);
        EXPECT_FALSE(kestro.transmissionCallModeEnable_);
        auto& group = dynamic_cast<node_porters_group_t&>(create(L"porter_group"));
        EXPECT_FALSE(group.enable_parallel_calls_);
        EXPECT_FALSE(group.transmissionCallModeEnable_);
    }
    // The unit's receiver pad takes 64 whatever the plant holds.
    const vertex_handle_t unit = doc::registered_device_type(L"user-ip").create_node(*document, init);
    EXPECT_EQ(document->plant_.data(document->plant_.find_pad(unit, receiver_ip_e)).degree(), 64u);

    // Without a root node: remote commands off.
    std::unique_ptr<doc::document_t> bare(doc::make_document_wan(false));
    bare->plant_.clear();
    const vertex_handle_t lone = doc::registered_device_type(L"generic-sip").create_node(*bare, init);
    EXPECT_EQ(dynamic_cast<node_receiver_sip_t&>(bare->plant_.data(lone)).enable_remote_commands_,
              node_receiver_sip_t::cmd_disabled_e);
}

} // namespace

namespace {

// Nodes created under a root with the flags on follow the root page's later change, as one
// undoable step that keeps everything else of the node.
TEST_F(ip_create, root_wide_updates_reach_the_created_units_and_receivers)
{
    std::unique_ptr<doc::document_t> document(doc::make_document_wan(false));
    plant_t& plant = document->plant_;
    node_root_t& root = root_node_of(*document);
    root.enable_remote_commands_ = true;
    root.enable_app_remote_cmd_configurations_ = true;
    root.enable_parallel_calls_ = true;
    root.enable_transfert_call_mode_ = true;
    const vertex_handle_t root_vertex = find_root_node(plant);
    doc::node_init_t init;
    init.name = L"New";
    vertex_handle_t unit = nullptr, receiver = nullptr;
    {
        doc::transaction_t transaction(*document);
        const vertex_handle_t server = doc::registered_device_type(L"server_sip").create_node(*document, init);
        ASSERT_TRUE(document->attach_to_pad(root_vertex, server, server_sip_e));
        const vertex_handle_t block = doc::registered_device_type(L"block-ip").create_node(*document, init);
        ASSERT_TRUE(document->attach_to_pad(server, block, block_ip_e));
        const vertex_handle_t sub = doc::registered_device_type(L"sub-ip").create_node(*document, init);
        ASSERT_TRUE(document->attach_to_pad(block, sub, sub_block_ip));
        unit = doc::registered_device_type(L"user-ip").create_node(*document, init);
        ASSERT_TRUE(document->attach_to_pad(sub, unit, user_ip_e));
        receiver = doc::registered_device_type(L"generic-sip").create_node(*document, init);
        ASSERT_TRUE(document->attach_to_pad(unit, receiver, receiver_ip_e));
        dynamic_cast<node_receiver_sip_t&>(plant.data(receiver)).username_ = L"Reception";
    }
    auto unit_node = [&]() -> node_porters_group_t& { return dynamic_cast<node_porters_group_t&>(plant.data(unit)); };
    auto receiver_node = [&]() -> node_receiver_sip_t& {
        return dynamic_cast<node_receiver_sip_t&>(plant.data(receiver));
    };
    EXPECT_TRUE(unit_node().transmissionCallModeEnable_);
    EXPECT_TRUE(receiver_node().transmissionAppRemoteCmdsEnable_);
    {
        doc::transaction_t transaction(*document);
        EXPECT_EQ(update_transfer_call_modes(*document, tree_categories(), root_vertex, false), 1u);
        EXPECT_EQ(update_remote_command_configs(*document, tree_categories(), root_vertex, false, false), 1u);
    }
    EXPECT_FALSE(unit_node().transmissionCallModeEnable_);
    EXPECT_FALSE(unit_node().enable_parallel_calls_);
    EXPECT_FALSE(receiver_node().transmissionAppRemoteCmdsEnable_);
    EXPECT_EQ(receiver_node().username_, L"Reception");
    EXPECT_EQ(receiver_node().get_address(), 0xE60000u);
    // The same setting again changes nothing.
    EXPECT_EQ(update_transfer_call_modes(*document, tree_categories(), root_vertex, false), 0u);
    document->undo(*document);
    EXPECT_TRUE(unit_node().transmissionCallModeEnable_);
    EXPECT_TRUE(unit_node().enable_parallel_calls_);
    EXPECT_TRUE(receiver_node().transmissionAppRemoteCmdsEnable_);
    EXPECT_EQ(receiver_node().username_, L"Reception");
}

} // namespace
