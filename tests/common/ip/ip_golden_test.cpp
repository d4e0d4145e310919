// An IP plant of each document kind holding a node of every IP class: saved, reloaded and
// saved again to the same bytes (XML and text), reloaded as the same document kind with
// equal nodes; and the nodes the IP types create.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/graph_queries.hpp"
#include "core/transaction.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_types.hpp"
#include "support/record_round_trip.hpp"

using namespace ip_test;
using namespace plant;

namespace {

struct ip_golden : ip_fixture_t {};

template <class Node, class... Args>
boost::shared_ptr<Node> make_node(const std::wstring& key, Args&&... args)
{
    return boost::make_shared<Node>(std::forward<Args>(args)..., &doc::registered_device_type(key));
}

// One node of every IP class below the root (on a plant pad of its own), with some values
// that are not the defaults.
void fill_ip_plant(doc::document_t& document)
{
    plant_t& plant = document.plant_;
    const vertex_handle_t root = find_root_node(plant);
    add_own_pad(plant, root, boost::make_shared<pad_t>(user_ip_e, 100));
    auto put = [&](boost::shared_ptr<vertex_data_t> node) { hang(plant, root, user_ip_e, std::move(node)); };

    auto ossel = boost::make_shared<node_ossel_t>(L"Gateway", &doc::registered_device_type(L"block_ossel"), L"300001");
    ossel->ip_ = L"10.0.0.2";
    ossel->ring_time_ = 45;
    put(ossel);
    auto server = boost::make_shared<node_server_t>(L"Server", &doc::registered_device_type(L"brakka-loc"), L"10.0.0.1");
    server->password_ = L"pw";
    put(server);
    auto voskel = boost::make_shared<node_voskel_ip_wifi_master_t>(L"Voskel M", &doc::registered_device_type(L"voskel_ip_wifi_master"));
    voskel->ip_ = L"10.0.0.3";
    voskel->serial_ = L"12345678";
    put(voskel);
    auto kestro = boost::make_shared<node_kestro_7_master_t>(L"Kestro M", &doc::registered_device_type(L"kestro_7_ip_master"));
    kestro->account_ = L"Kestro00001";
    put(kestro);
    auto vslave = boost::make_shared<node_voskel_ip_slave_t>(L"Voskel S", &doc::registered_device_type(L"voskel_ip_slave"));
    vslave->video_hd_ = true;
    put(vslave);
    put(boost::make_shared<node_kestro_7_slave_t>(L"Kestro S", &doc::registered_device_type(L"kestro_7_ip_slave")));
    auto receiver = boost::make_shared<node_receiver_sip_t>(L"Phone \u00e9", &doc::registered_device_type(L"generic-sip"));
    receiver->account_ = L"Phone00042";
    put(receiver);
    auto pabx = boost::make_shared<node_user_pabx_sip_t>(L"PABX", &doc::registered_device_type(L"sip_gw_pabx"));
    pabx->port_ = 5070;
    pabx->trusted_ = false;
    put(pabx);
    put(boost::make_shared<node_alias_generic_sip_t>(L"Alias", &doc::registered_device_type(L"alias-generic-and")));
    put(boost::make_shared<node_user_marlo_sip_t>(L"ATA", &doc::registered_device_type(L"sip_ata")));
    auto porter = boost::make_shared<node_porter_t>(L"Porter", &doc::registered_device_type(L"porter_sip"));
    porter->username_ = L"porter1";
    put(porter);
    auto group = boost::make_shared<node_porters_group_t>(L"Porters", &doc::registered_device_type(L"porter_group"));
    group->enable_parallel_calls_ = true;
    put(group);
}

// The named nodes of both plants, in vertex order: same class, name and type key.
void expect_same_nodes(const plant_t& a, const plant_t& b)
{
    std::vector<std::tuple<std::string, std::wstring, std::wstring>> left, right;
    auto list = [](const plant_t& plant, auto& out) {
        for_each_vertex(plant, [&](vertex_handle_t v) {
            if (const auto* named = dynamic_cast<const node_named_t*>(&plant.data(v)))
                out.emplace_back(typeid(*named).name(), named->get_name(), named->get_type_name());
        });
    };
    list(a, left);
    list(b, right);
    EXPECT_EQ(left, right);
}

TEST_F(ip_golden, a_plant_of_every_ip_class_saves_reloads_and_saves_to_the_same_bytes)
{
    for (auto factory : {doc::make_document_ossel, doc::make_document_ossel_kit, doc::make_document_wan,
                         doc::make_document_plate_serverless}) {
        for (const char* file : {"ip.quor-zefra", "ip.txt"}) {
            std::unique_ptr<doc::document_t> document(factory(false));
            SCOPED_TRACE(to_utf8(document->get_system_title()) + " " + file);
            fill_ip_plant(*document);
            const test::record_round_trip_t trip = test::record_round_trip(*document, temp.path(file));
            ASSERT_TRUE(trip.again) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
            EXPECT_EQ(trip.first, trip.second);
            EXPECT_EQ(typeid(*trip.again), typeid(*document));
            expect_same_nodes(document->plant_, trip.again->plant_);
            std::size_t ip_nodes = 0;
            for_each_vertex(trip.again->plant_, [&](vertex_handle_t v) {
                if (dynamic_cast<const aspect_ip_t*>(&trip.again->plant_.data(v)))
                    ++ip_nodes;
            });
            EXPECT_EQ(ip_nodes, 4u);
        }
    }
    EXPECT_TRUE(env.messages().empty());
}

TEST_F(ip_golden, the_types_of_the_class_table_create_their_class_with_its_defaults)
{
    const struct {
        const wchar_t* key;
        const std::type_info& type;
    } cases[] = {
        {L"block_ossel", typeid(node_ossel_t)},
        {L"server_sip", typeid(node_server_t)},
        {L"brakka-sip", typeid(node_server_t)},
        {L"brakka-loc", typeid(node_server_t)},
        {L"voskel_ip_wifi_master", typeid(node_voskel_ip_wifi_master_t)},
        {L"kestro_7_ip_master", typeid(node_kestro_7_master_t)},
        {L"voskel_ip_slave", typeid(node_voskel_ip_slave_t)},
        {L"kestro_7_ip_slave", typeid(node_kestro_7_slave_t)},
        {L"generic-sip", typeid(node_receiver_sip_t)},
        {L"generic-ios", typeid(node_receiver_sip_t)},
        {L"generic-and", typeid(node_receiver_sip_t)},
        {L"receiver-ip", typeid(node_receiver_sip_t)},
        {L"quib-ip", typeid(node_receiver_sip_t)},
        {L"tarsk-ip", typeid(node_receiver_sip_t)},
        {L"wenli_ip", typeid(node_receiver_sip_t)},
        {L"sip_gw_dev", typeid(node_receiver_sip_t)},
        {L"sip_gw_pabx", typeid(node_user_pabx_sip_t)},
        {L"alias-generic-and", typeid(node_alias_generic_sip_t)},
        {L"sip_ata", typeid(node_user_marlo_sip_t)},
        {L"sip_gw_ext", typeid(node_user_marlo_sip_t)},
        {L"porter_sip", typeid(node_porter_t)},
        {L"porter_group", typeid(node_porters_group_t)},
        {L"user-ip", typeid(node_porters_group_t)},
        {L"user-kestro", typeid(node_porters_group_t)},
        {L"area", typeid(node_named_t)},
        {L"block-ip", typeid(node_named_t)},
        {L"sub-ip", typeid(node_named_t)},
        {L"user-kestro-eth", typeid(node_named_t)},
        {L"user-kestro-wifi", typeid(node_named_t)},
        {L"sip_gw_blk", typeid(node_named_t)},
    };
    std::unique_ptr<doc::document_t> document(doc::make_document_ossel(false));
    doc::node_init_t init;
    init.name = L"New";
    init.identifier = L"300002";
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        doc::transaction_t transaction(*document);
        const vertex_handle_t v = doc::registered_device_type(c.key).create_node(*document, init);
        ASSERT_TRUE(v);
        const vertex_data_t& data = document->plant_.data(v);
        EXPECT_EQ(typeid(data), c.type);
        EXPECT_EQ(dynamic_cast<const node_named_t&>(data).get_type_name(), c.key);
        EXPECT_EQ(dynamic_cast<const node_named_t&>(data).get_name(), L"New");
        if (const auto* server = dynamic_cast<const node_server_t*>(&data)) {
            EXPECT_EQ(server->make_backup_, std::wstring(c.key) != L"brakka-loc");
            EXPECT_EQ(server->get_address(), 0xF00000u);
            EXPECT_EQ(server->get_identifier(), L"300002");
        }
        if (const auto* ossel = dynamic_cast<const node_ossel_t*>(&data)) {
            EXPECT_TRUE(*ossel == node_ossel_t(L"New", &doc::registered_device_type(c.key), L"300002"));
        }
        transaction.revert();
    }
}

} // namespace
