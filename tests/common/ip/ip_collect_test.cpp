// The devices a programming run of an IP plant talks to, and the call server that serves a
// device: the plant's servers, masters, gateways and IP panels with an address, the device
// above a vertex, the chooser's selected device, the local servers, and the options that
// leave the server out.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/program_commands.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

using namespace ip_test;

namespace {

struct ip_collect : ip_fixture_t {
    std::unique_ptr<doc::document_t> owned{doc::make_document_wan(false)};
    doc::document_ossel_t& document = dynamic_cast<doc::document_ossel_t&>(*owned);
    plant::plant_t& plant = document.plant_;
    vertex_handle_t root = plant::find_root_node(plant);

    // A node of the class under the parent (a pad of category 20 is made on demand).
    template <class Node>
    vertex_handle_t add(vertex_handle_t parent, const std::wstring& key, const std::wstring& name,
                        const std::wstring& identifier = L"", const std::wstring& ip = L"")
    {
        auto node = boost::make_shared<Node>();
        node->type_name_ = key;
        node->name_ = name;
        if constexpr (std::is_base_of_v<plant::node_physical_t, Node>)
            node->identifier_ = identifier;
        if constexpr (requires { node->ip_; })
            node->ip_ = ip;
        if (!plant.find_pad(parent, plant::ipplant_e))
            plant::add_own_pad(plant, parent, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        return hang(plant, parent, plant::ipplant_e, node);
    }

    std::vector<std::wstring> names(const plant::vertex_list_t& list) const
    {
        std::vector<std::wstring> out;
        for (vertex_handle_t v : list)
            out.push_back(v ? dynamic_cast<const plant::node_named_t&>(plant.data(v)).get_name() : L"(null)");
        return out;
    }
    std::vector<std::wstring> collect(vertex_handle_t vertex, bool local = true)
    {
        plant::vertex_list_t out;
        const std::size_t n = document.collect_top_devices(vertex, out, local);
        EXPECT_EQ(n, out.size());
        return names(out);
    }
};

TEST_F(ip_collect, the_plant_gives_its_servers_masters_gateways_and_ip_panels)
{
    const vertex_handle_t server = add<plant::node_server_t>(root, L"server_sip", L"S1", L"10.0.0.1");
    add<plant::node_server_t>(root, L"server_sip", L"S-no-ip");
    const vertex_handle_t gateway = add<plant::node_ossel_t>(server, L"block_ossel", L"G1", L"300001", L"10.0.0.2");
    add<plant::node_physical_t>(gateway, L"plate_ip_a", L"below G1", L"00000001");
    // Reached only by the walk of the local servers, which goes below gateways.
    add<plant::node_server_t>(gateway, L"brakka-loc", L"Local below G1", L"10.0.0.6");
    // ... but not through the pads of plates, receivers, users and intercoms.
    plant::add_own_pad(plant, gateway, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 4));
    auto plate = boost::make_shared<plant::node_named_t>();
    plate->name_ = L"Plate";
    const vertex_handle_t plate_vertex = hang(plant, gateway, plant::tarnplate_e, plate);
    add<plant::node_server_t>(plate_vertex, L"brakka-loc", L"Local below a plate", L"10.0.0.7");
    const vertex_handle_t unaddressed = add<plant::node_ossel_t>(server, L"block_ossel", L"G2", L"300002");
    add<plant::node_physical_t>(unaddressed, L"plate_ip_av", L"P below G2", L"00000002");
    const vertex_handle_t panel = add<plant::node_physical_t>(server, L"plate-kelvane", L"K1", L"00000003");
    add<plant::node_physical_t>(panel, L"plate_ip_a", L"below K1", L"00000004");
    add<plant::node_physical_t>(server, L"plate_tarn_a", L"Tarn", L"00000005");
    const vertex_handle_t area = add<plant::node_named_t>(server, L"area", L"Area");
    add<plant::node_kestro_7_master_t>(area, L"kestro_7_ip_master", L"M1", L"", L"10.0.0.3");
    add<plant::node_voskel_ip_wifi_master_t>(area, L"voskel_ip_wifi_master", L"M2", L"", L"10.0.0.4");
    add<plant::node_server_t>(area, L"brakka-loc", L"Local", L"10.0.0.5");

    // Nothing below an addressed gateway or a listed panel; below a server the search goes on.
    EXPECT_EQ(collect(nullptr, false),
              (std::vector<std::wstring>{L"S1", L"G1", L"P below G2", L"K1", L"M1", L"M2", L"Local"}));
    // The local servers come again through their own walk, but only once.
    EXPECT_EQ(collect(nullptr, true), (std::vector<std::wstring>{L"S1", L"G1", L"P below G2", L"K1", L"M1", L"M2",
                                                                 L"Local", L"Local below G1"}));
    EXPECT_EQ(collect(area, false), (std::vector<std::wstring>{L"M1", L"M2", L"Local"}));
    // An out vector keeps what it held; what it holds is not added again.
    plant::vertex_list_t out{server};
    EXPECT_EQ(document.collect_top_devices(nullptr, out, false), 7u);
    EXPECT_EQ(names(out).front(), L"S1");
}

TEST_F(ip_collect, a_device_gives_the_addressed_device_or_the_selected_one_above_it)
{
    const vertex_handle_t server = add<plant::node_server_t>(root, L"server_sip", L"S1", L"10.0.0.1");
    const vertex_handle_t gateway = add<plant::node_ossel_t>(server, L"block_ossel", L"G1", L"300001", L"10.0.0.2");
    const vertex_handle_t block = add<plant::node_physical_t>(gateway, L"block_plim", L"B1", L"0A0001");
    const vertex_handle_t panel = add<plant::node_physical_t>(block, L"plate_plim_a", L"P1", L"0A0002");
    EXPECT_EQ(collect(panel, false), (std::vector<std::wstring>{L"G1"}));

    const vertex_handle_t loose_block = add<plant::node_physical_t>(root, L"block_plim", L"B2", L"0A0003");
    const vertex_handle_t loose_panel = add<plant::node_physical_t>(loose_block, L"plate_plim_a", L"P2", L"0A0004");
    EXPECT_EQ(collect(loose_panel, false), (std::vector<std::wstring>{}));
    document.select_device(loose_block);
    EXPECT_EQ(collect(loose_panel, false), (std::vector<std::wstring>{L"B2"}));
    // A node without a device type adds nothing.
    const vertex_handle_t pad = plant.find_pad(root, plant::ipplant_e);
    EXPECT_EQ(collect(pad, false), (std::vector<std::wstring>{}));
}

TEST_F(ip_collect, the_call_server_of_a_device_unless_an_option_leaves_it_out)
{
    const vertex_handle_t server = add<plant::node_server_t>(root, L"server_sip", L"S1", L"10.0.0.1");
    const vertex_handle_t gateway = add<plant::node_ossel_t>(server, L"block_ossel", L"G1", L"300001", L"10.0.0.2");
    EXPECT_EQ(document.get_gateway_of(gateway), server);
    EXPECT_EQ(document.first_top_device(server), server);
    EXPECT_EQ(document.get_gateway_of(root), nullptr);
    {
        test::restore_t<bool> fast{opt::fast_prog.value, true};
        EXPECT_EQ(document.get_gateway_of(gateway), nullptr);
    }
    {
        test::restore_t<bool> sftp{opt::sftp_send.value, true};
        EXPECT_EQ(document.get_gateway_of(gateway), nullptr);
    }
    {
        test::restore_t<std::wstring> test_prog{opt::test_prog.value, L"1"};
        EXPECT_EQ(document.get_gateway_of(gateway), nullptr);
    }
    EXPECT_EQ(document.get_gateway_of(gateway), server);
}

// "No gateway to plant!" says which device lacks which field: the gateways and servers on the
// node's way whose IP address is empty.
TEST_F(ip_collect, no_gateway_names_the_gateways_without_an_address)
{
    const vertex_handle_t server = add<plant::node_server_t>(root, L"server_sip", L"Server");
    const vertex_handle_t gateway = add<plant::node_ossel_t>(server, L"block_ossel", L"Gateway", L"300001");
    const vertex_handle_t panel = add<plant::node_physical_t>(gateway, L"plate_ip_a", L"Panel", L"00000001");
    ASSERT_TRUE(collect(panel).empty());

    const std::wstring gateway_text = L"Gateway: the field \"IP address\" is empty - type the device's address on its page";
    const std::wstring server_text = L"Server: the field \"IP address\" is empty - type the device's address on its page";
    EXPECT_EQ(doc::explain_missing_gateway(document, panel), gateway_text + L"; " + server_text);
    EXPECT_EQ(doc::explain_missing_gateway(document, nullptr), server_text + L"; " + gateway_text);

    // The run's refusal carries it (in an unattended run on the error output).
    test::restore_t<std::wstring> unattended(opt::test_prog.value, L"Panel");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(net::program_node(document, plant.get_vertex_id(panel), false));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "No gateway to plant! - " + to_utf8(gateway_text + L"; " + server_text) + "\n");

    // With its address the gateway is one, and nothing is said of it.
    dynamic_cast<plant::node_ossel_t&>(plant.data(gateway)).ip_ = L"10.0.0.2";
    EXPECT_EQ(collect(panel), std::vector<std::wstring>{L"Gateway"});
    EXPECT_EQ(doc::explain_missing_gateway(document, panel), server_text);
}

// Every kind of gateway the walk takes by its address is named with the field it lacks, not
// with "no identifier": call servers, Ossel gateways, IP monitor masters and IP panels (a master
// IP panel of a serverless plant among them); an IP panel with an identifier is taken by that.
struct missing_address_case_t {
    const char* name;
    std::function<vertex_handle_t(ip_collect&)> add;
    bool named;
};

class missing_address : public ip_collect, public ::testing::WithParamInterface<missing_address_case_t> {};

TEST_P(missing_address, no_gateway_names_the_empty_ip_address_field)
{
    const vertex_handle_t device = GetParam().add(*this);
    const std::wstring name = dynamic_cast<const plant::node_named_t&>(plant.data(device)).get_name();
    const std::wstring text = name + L": the field \"IP address\" is empty - type the device's address on its page";
    EXPECT_EQ(doc::explain_missing_gateway(document, nullptr), GetParam().named ? text : L"");
    if (!GetParam().named)
        return;
    EXPECT_EQ(doc::explain_missing_gateway(document, device), text);
    // The run's refusal (in an unattended run on the error output).
    test::restore_t<std::wstring> unattended(opt::test_prog.value, name);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(net::program_node(document, plant.get_vertex_id(device), false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No gateway to plant! - " + to_utf8(text) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    kinds, missing_address,
    ::testing::Values(
        missing_address_case_t{"call_server",
                               [](ip_collect& t) {
                                   return t.add<plant::node_server_t>(t.root, L"server_sip", L"Server");
                               },
                               true},
        missing_address_case_t{"ossel_gateway",
                               [](ip_collect& t) {
                                   return t.add<plant::node_ossel_t>(t.root, L"block_ossel", L"Gateway", L"300001");
                               },
                               true},
        missing_address_case_t{"kestro_master",
                               [](ip_collect& t) {
                                   return t.add<plant::node_kestro_7_master_t>(t.root, L"kestro_7_ip_master",
                                                                               L"Monitor");
                               },
                               true},
        missing_address_case_t{"voskel_master",
                               [](ip_collect& t) {
                                   return t.add<plant::node_voskel_ip_wifi_master_t>(t.root, L"voskel_ip_wifi_master",
                                                                                     L"Wi-Fi monitor");
                               },
                               true},
        missing_address_case_t{"master_ip_panel",
                               [](ip_collect& t) {
                                   const vertex_handle_t v =
                                       t.add<plant::node_plate_ip_t>(t.root, L"plate_ip_a", L"Entrance");
                                   dynamic_cast<plant::node_plate_ip_t&>(t.plant.data(v)).exchange_master(1);
                                   return v;
                               },
                               true},
        missing_address_case_t{"ip_panel_with_an_identifier",
                               [](ip_collect& t) {
                                   return t.add<plant::node_plate_ip_t>(t.root, L"plate_ip_a", L"Entrance",
                                                                        L"00000001");
                               },
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
