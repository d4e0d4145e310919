// The stored records of the IP node classes: a plant with a node of every class saved, reloaded
// and saved to the same bytes (XML, text and the backup stream), the elements each class writes,
// the defaults older records load with, and records of a newer class version refused.
#include <gtest/gtest.h>

#include <functional>

#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/document_file.hpp"
#include "gui/headless_factory.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/sip_username.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"

using namespace ip_test;
using namespace plant;
using test::keyed_type;

namespace {

constexpr std::uint32_t record_address = 0x010007;

// One node of every class with fields off their defaults, in this order: gateway, server,
// Voskel master, Kestro master, Voskel slave, Kestro slave, receiver, PABX user, alias, Marlo SIP
// user, porter, porter group (the receiver comes before the PABX user, so its record names the
// receiver class first). Without the PABX user, the receiver's record is the only one of its
// class.
std::unique_ptr<doc::document_t> plant_with_every_class(std::uint32_t group_address = 0xD20001, bool pabx_user = true)
{
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;

    auto ossel = boost::make_shared<node_ossel_t>(L"Gateway", keyed_type<block_ossel_key>(), L"300001");
    ossel->ip_ = L"192.168.1.20";
    ossel->conversation_time_ = 90;
    ossel->ring_time_ = 45;
    ossel->aux_broadcast_ = true;
    ossel->osd_lang_ = 2;
    add_node(d, ossel);

    auto server = boost::make_shared<node_server_t>(L"Server", keyed_type<brakka_loc_key>(), L"192.168.1.2");
    server->username_ = L"service";
    server->password_ = L"pässword \U0001F511";
    server->forw_time_ = 21;
    server->ring_time_ = 61;
    add_node(d, server);

    auto fill_master = [](node_ip_master_t& m) {
        m.username_ = L"monitor";
        m.forw_time_ = 33;
        m.ring_time_ = 26;
        m.make_backup_ = false;
        m.account_ = L"00600012345";
        m.ip_ = L"192.168.1.30";
        m.progressinband_ = false;
        m.serial_ = L"SN-7";
        m.address_ = record_address;
    };
    auto voskel_master = boost::make_shared<node_voskel_ip_wifi_master_t>(L"VM", keyed_type<voskel_master_key>());
    fill_master(*voskel_master);
    add_node(d, voskel_master);
    auto kestro_master = boost::make_shared<node_kestro_7_master_t>(L"KM", keyed_type<kestro_master_key>());
    fill_master(*kestro_master);
    add_node(d, kestro_master);

    auto fill_slave = [](node_ip_slave_t& s) {
        s.username_ = L"slave";
        s.account_ = L"00600054321";
        s.video_hd_ = true;
        s.progressinband_ = true;
        s.serial_ = L"SN-8";
        s.address_ = record_address + 1;
    };
    auto voskel_slave = boost::make_shared<node_voskel_ip_slave_t>(L"VS", keyed_type<voskel_slave_key>());
    fill_slave(*voskel_slave);
    add_node(d, voskel_slave);
    auto kestro_slave = boost::make_shared<node_kestro_7_slave_t>(L"KS", keyed_type<kestro_slave_key>());
    fill_slave(*kestro_slave);
    add_node(d, kestro_slave);

    auto fill_receiver = [](node_receiver_sip_t& r) {
        r.username_ = L"phone";
        r.account_ = L"00700011111";
        r.video_hd_ = true;
        r.progressinband_ = true;
        r.serial_ = L"SN-9";
        r.enable_remote_commands_ = node_receiver_sip_t::cmd_disabled_e;
        r.transmissionAppRemoteCmdsEnable_ = true;
        r.address_ = record_address + 2;
    };
    auto receiver = boost::make_shared<node_receiver_sip_t>(L"Receiver", keyed_type<generic_sip_key>());
    fill_receiver(*receiver);
    add_node(d, receiver);
    auto pabx = boost::make_shared<node_user_pabx_sip_t>(L"PABX", keyed_type<pabx_key>());
    fill_receiver(*pabx);
    pabx->trusted_ = false;
    pabx->port_ = 5070;
    pabx->audio_ = 1;
    pabx->video_ = 1;
    pabx->ip_ = L"192.168.1.40";
    if (pabx_user)
        add_node(d, pabx);

    auto alias = boost::make_shared<node_alias_generic_sip_t>(L"Alias", keyed_type<alias_key>());
    alias->username_ = L"alias";
    alias->account_ = L"alias-account";
    add_node(d, alias);
    auto marlo = boost::make_shared<node_user_marlo_sip_t>(L"ATA", keyed_type<sip_ata_key>());
    marlo->account_ = L"00800022222";
    marlo->call_code_ = L"0042";
    add_node(d, marlo);
    auto porter = boost::make_shared<node_porter_t>(L"Porter", keyed_type<porter_key>());
    porter->username_ = L"desk";
    add_node(d, porter);
    auto group = boost::make_shared<node_porters_group_t>(L"Group", keyed_type<porter_group_key>());
    group->strategy_ = 3;
    group->rrmemory_timeout_ = 12;
    group->enable_parallel_calls_ = true;
    group->transmissionCallModeEnable_ = true;
    group->address_ = group_address;
    add_node(d, group);
    return document;
}

template <class Node>
const Node& only(const plant_t& plant)
{
    const std::vector<vertex_handle_t> found = vertices_of<Node>(plant);
    EXPECT_EQ(found.size(), 1u) << typeid(Node).name();
    return static_cast<const Node&>(plant.data(found.front()));
}

// Every IP node of `loaded` equals the original's by its class's comparison.
void expect_same_ip_nodes(const plant_t& original, const plant_t& loaded)
{
    auto same = [&](auto* typed) {
        using node_t = std::remove_pointer_t<decltype(typed)>;
        const node_t& a = only<node_t>(original);
        const node_t& b = only<node_t>(loaded);
        EXPECT_TRUE(a == b) << typeid(node_t).name();
        EXPECT_EQ(a.type_name_, b.type_name_) << typeid(node_t).name();
    };
    same(static_cast<node_ossel_t*>(nullptr));
    same(static_cast<node_server_t*>(nullptr));
    same(static_cast<node_voskel_ip_wifi_master_t*>(nullptr));
    same(static_cast<node_voskel_ip_slave_t*>(nullptr));
    same(static_cast<node_kestro_7_slave_t*>(nullptr));
    same(static_cast<node_receiver_sip_t*>(nullptr));
    same(static_cast<node_user_pabx_sip_t*>(nullptr));
    same(static_cast<node_alias_generic_sip_t*>(nullptr));
    same(static_cast<node_user_marlo_sip_t*>(nullptr));
    same(static_cast<node_porter_t*>(nullptr));
    same(static_cast<node_porters_group_t*>(nullptr));
    // The Kestro master stores no forward time: all else is equal, and the time is the default.
    const auto& kestro = only<node_kestro_7_master_t>(loaded);
    EXPECT_TRUE(only<node_kestro_7_master_t>(original) == kestro);
    EXPECT_EQ(kestro.make_backup_, false);
    EXPECT_EQ(kestro.account_, L"00600012345");
    EXPECT_EQ(only<node_voskel_ip_wifi_master_t>(loaded).forw_time_, 33);
    EXPECT_EQ(only<node_voskel_ip_wifi_master_t>(loaded).make_backup_, false);
    EXPECT_EQ(only<node_server_t>(loaded).password_, L"pässword \U0001F511");
}

struct ip_records : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    test::temp_folder_t temp;

    std::string save(doc::document_t& document, const std::string& name)
    {
        doc::save_document_file(document, from_utf8(temp.path(name)));
        return test::read_bytes(temp.path(name));
    }
};

} // namespace

TEST_F(ip_records, every_class_saves_reloads_and_saves_to_the_same_bytes)
{
    for (const char* file : {"ip.quor-tarn", "ip.txt", ""}) {
        SCOPED_TRACE(file);
        std::unique_ptr<doc::document_t> document = plant_with_every_class();
        const test::record_round_trip_t trip =
            test::record_round_trip(*document, *file ? temp.path(file) : std::string());
        ASSERT_TRUE(trip.loaded);
        EXPECT_EQ(trip.first, trip.second);
        expect_same_ip_nodes(document->plant_, trip.loaded->plant_);
        if (trip.again)
            expect_same_ip_nodes(document->plant_, trip.again->plant_);
        // Slaves read from an archive are marked; the ones saved are marked too.
        EXPECT_TRUE(only<node_voskel_ip_slave_t>(trip.loaded->plant_).from_archive_);
        EXPECT_TRUE(only<node_kestro_7_slave_t>(trip.loaded->plant_).from_archive_);
        EXPECT_TRUE(only<node_kestro_7_slave_t>(document->plant_).from_archive_);
    }
    EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
}

TEST_F(ip_records, each_class_writes_its_elements_in_order)
{
    std::unique_ptr<doc::document_t> document = plant_with_every_class();
    const std::string xml = save(*document, "plant.quor-tarn");
    test::expect_record(xml, "node_ossel_t", "3",
                        {"node_physical_t", "ip_", "conversation_time_", "ring_time_", "aux_broadcast_", "osd_lang_"});
    test::expect_record(xml, "node_server_t", "3",
                        {"node_physical_t", "username_", "password_", "forw_time_", "ring_time_", "make_backup_"});
    test::expect_record(xml, "node_voskel_ip_wifi_master_t", "1",
                        {"node_physical_t", "username_", "account_", "forw_time_", "ring_time_", "ip_", "serial_",
                         "progressinband_", "make_backup_"});
    test::expect_record(xml, "node_kestro_7_master_t", "3",
                        {"node_physical_t", "username_", "account_", "ring_time_", "ip_", "serial_",
                         "progressinband_", "make_backup_"});
    const std::vector<std::string> slave = {"node_addressable_t", "username_", "account_", "video_hd_", "serial_",
                                            "progressinband_"};
    test::expect_record(xml, "node_voskel_ip_slave_t", "1", slave);
    test::expect_record(xml, "node_kestro_7_slave_t", "2", slave);
    const std::vector<std::string> receiver = {"node_addressable_t", "username_", "account_", "video_hd_",
                                               "progressinband_", "serial_", "enable_remote_commands_",
                                               "transmissionAppRemoteCmdsEnable_"};
    test::expect_record(xml, "node_receiver_sip_t", "4", receiver);
    test::expect_record(xml, "node_user_pabx_sip_t", "0",
                        {"node_receiver_sip_t", "trusted_", "port_", "audio_", "video_", "ip_"});
    const test::record_span_t pabx = test::record_object(xml, "node_user_pabx_sip_t");
    const test::record_span_t part = test::record_element(xml, "node_receiver_sip_t", pabx.body, pabx.end);
    EXPECT_EQ(test::record_children(xml, part), receiver);
    test::expect_record(xml, "node_alias_generic_sip_t", "0", {"node_addressable_t", "username_", "account_"});
    test::expect_record(xml, "node_user_marlo_sip_t", "0", {"node_user_marlo_t", "account_"});
    test::expect_record(xml, "node_porter_t", "0", {"node_user_marlo_t", "username_"});
    test::expect_record(xml, "node_porters_group_t", "2",
                        {"node_user_marlo_t", "strategy_", "rrmemory_timeout_", "enable_parallel_calls_",
                         "transmissionCallModeEnable_"});
    EXPECT_EQ(xml.find("from_archive_"), std::string::npos);
}

TEST_F(ip_records, older_records_load_the_defaults_of_their_version)
{
    std::unique_ptr<doc::document_t> document = plant_with_every_class();
    const std::string xml = save(*document, "plant.quor-tarn");
    // Older receiver records: without the PABX user, whose receiver part would keep the newer items.
    std::unique_ptr<doc::document_t> receivers = plant_with_every_class(0xD20001, false);
    const std::string receiver_xml = save(*receivers, "receivers.quor-tarn");
    const std::wstring receiver_automatic = net::make_sip_username(record_address + 2);
    ASSERT_FALSE(receiver_automatic.empty());
    struct version_case_t {
        const char* name;
        test::record_edit_t edit;
        std::function<void(const plant_t&)> check;
    };
    const version_case_t cases[] = {
        {"gateway 0", {"node_ossel_t", "0", {"conversation_time_", "ring_time_", "aux_broadcast_", "osd_lang_"}},
         [](const plant_t& p) {
             const auto& g = only<node_ossel_t>(p);
             EXPECT_EQ(g.ip_, L"192.168.1.20");
             EXPECT_EQ(g.conversation_time_, 60);
             EXPECT_EQ(g.ring_time_, 30);
             EXPECT_FALSE(g.aux_broadcast_);
             EXPECT_EQ(g.osd_lang_, 9);
         }},
        {"gateway 1", {"node_ossel_t", "1", {"aux_broadcast_", "osd_lang_"}},
         [](const plant_t& p) {
             const auto& g = only<node_ossel_t>(p);
             EXPECT_EQ(g.conversation_time_, 90);
             EXPECT_EQ(g.ring_time_, 45);
             EXPECT_FALSE(g.aux_broadcast_);
             EXPECT_EQ(g.osd_lang_, 9);
         }},
        {"gateway 2", {"node_ossel_t", "2", {"osd_lang_"}},
         [](const plant_t& p) {
             EXPECT_TRUE(only<node_ossel_t>(p).aux_broadcast_);
             EXPECT_EQ(only<node_ossel_t>(p).osd_lang_, 9);
         }},
        {"server 0: the service account and backup on, whatever its type",
         {"node_server_t", "0", {"username_", "password_", "forw_time_", "ring_time_", "make_backup_"}},
         [](const plant_t& p) {
             const auto& s = only<node_server_t>(p);
             EXPECT_EQ(s.type_name_, L"brakka-loc");
             EXPECT_EQ(s.username_, L"lumozefra");
             EXPECT_EQ(s.password_, L"");
             EXPECT_EQ(s.forw_time_, 20);
             EXPECT_EQ(s.ring_time_, 60);
             EXPECT_TRUE(s.make_backup_);
             EXPECT_EQ(s.identifier_, L"192.168.1.2");
         }},
        {"server 1", {"node_server_t", "1", {"forw_time_", "ring_time_", "make_backup_"}},
         [](const plant_t& p) {
             const auto& s = only<node_server_t>(p);
             EXPECT_EQ(s.username_, L"service");
             EXPECT_EQ(s.forw_time_, 20);
             EXPECT_EQ(s.ring_time_, 60);
             EXPECT_TRUE(s.make_backup_);
         }},
        {"server 2", {"node_server_t", "2", {"make_backup_"}},
         [](const plant_t& p) {
             EXPECT_EQ(only<node_server_t>(p).ring_time_, 61);
             EXPECT_TRUE(only<node_server_t>(p).make_backup_);
         }},
        {"Voskel master 0", {"node_voskel_ip_wifi_master_t", "0", {"serial_", "progressinband_"}},
         [](const plant_t& p) {
             const auto& m = only<node_voskel_ip_wifi_master_t>(p);
             EXPECT_EQ(m.serial_, L"");
             EXPECT_TRUE(m.progressinband_);
             EXPECT_EQ(m.forw_time_, 33);
             EXPECT_FALSE(m.make_backup_);
         }},
        {"Kestro master 2 still stores its forward time",
         {"node_kestro_7_master_t", "2", {}, "<forw_time_>44</forw_time_>", "ring_time_"},
         [](const plant_t& p) {
             const auto& m = only<node_kestro_7_master_t>(p);
             EXPECT_EQ(m.forw_time_, 44);
             EXPECT_EQ(m.ring_time_, 26);
             EXPECT_EQ(m.serial_, L"SN-7");
         }},
        {"Voskel slave 0", {"node_voskel_ip_slave_t", "0", {"serial_", "progressinband_"}},
         [](const plant_t& p) {
             const auto& s = only<node_voskel_ip_slave_t>(p);
             EXPECT_EQ(s.serial_, L"");
             EXPECT_FALSE(s.progressinband_);
             EXPECT_TRUE(s.video_hd_);
             EXPECT_TRUE(s.from_archive_);
         }},
        {"Kestro slave 1", {"node_kestro_7_slave_t", "1"},
         [](const plant_t& p) { EXPECT_EQ(only<node_kestro_7_slave_t>(p).serial_, L"SN-8"); }},
        {"receiver 0: the automatic name becomes its account",
         {"node_receiver_sip_t", "0",
          {"account_", "video_hd_", "progressinband_", "serial_", "enable_remote_commands_",
           "transmissionAppRemoteCmdsEnable_"}},
         [&](const plant_t& p) {
             const auto& r = only<node_receiver_sip_t>(p);
             EXPECT_EQ(r.account_, receiver_automatic);
             EXPECT_EQ(r.username_, L"phone");
             EXPECT_FALSE(r.video_hd_);
             EXPECT_EQ(r.enable_remote_commands_, node_receiver_sip_t::cmd_not_chosen_e);
         }},
        {"receiver 1",
         {"node_receiver_sip_t", "1",
          {"video_hd_", "progressinband_", "serial_", "enable_remote_commands_", "transmissionAppRemoteCmdsEnable_"}},
         [](const plant_t& p) {
             const auto& r = only<node_receiver_sip_t>(p);
             EXPECT_EQ(r.account_, L"00700011111");
             EXPECT_FALSE(r.video_hd_);
             EXPECT_FALSE(r.progressinband_);
             EXPECT_EQ(r.serial_, L"");
             EXPECT_EQ(r.enable_remote_commands_, node_receiver_sip_t::cmd_not_chosen_e);
             EXPECT_FALSE(r.transmissionAppRemoteCmdsEnable_);
         }},
        {"receiver 2",
         {"node_receiver_sip_t", "2", {"serial_", "enable_remote_commands_", "transmissionAppRemoteCmdsEnable_"}},
         [](const plant_t& p) {
             const auto& r = only<node_receiver_sip_t>(p);
             EXPECT_TRUE(r.video_hd_);
             EXPECT_EQ(r.serial_, L"");
             EXPECT_EQ(r.enable_remote_commands_, node_receiver_sip_t::cmd_not_chosen_e);
         }},
        {"receiver 3", {"node_receiver_sip_t", "3", {"enable_remote_commands_", "transmissionAppRemoteCmdsEnable_"}},
         [](const plant_t& p) {
             const auto& r = only<node_receiver_sip_t>(p);
             EXPECT_EQ(r.serial_, L"SN-9");
             EXPECT_EQ(r.enable_remote_commands_, node_receiver_sip_t::cmd_not_chosen_e);
             EXPECT_FALSE(r.transmissionAppRemoteCmdsEnable_);
         }},
        {"porter group 0",
         {"node_porters_group_t", "0", {"rrmemory_timeout_", "enable_parallel_calls_", "transmissionCallModeEnable_"}},
         [](const plant_t& p) {
             const auto& g = only<node_porters_group_t>(p);
             EXPECT_EQ(g.strategy_, 3u);
             EXPECT_EQ(g.rrmemory_timeout_, 10u);
             EXPECT_FALSE(g.enable_parallel_calls_);
             EXPECT_FALSE(g.transmissionCallModeEnable_);
         }},
        {"porter group 1", {"node_porters_group_t", "1", {"enable_parallel_calls_", "transmissionCallModeEnable_"}},
         [](const plant_t& p) {
             const auto& g = only<node_porters_group_t>(p);
             EXPECT_EQ(g.rrmemory_timeout_, 12u);
             EXPECT_FALSE(g.enable_parallel_calls_);
         }},
    };
    for (const version_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const bool receiver = c.edit.key == "node_receiver_sip_t";
        std::unique_ptr<doc::document_t> loaded =
            test::open_edited_record(env, temp.path("edited.quor-tarn"), receiver ? receiver_xml : xml, c.edit, true);
        if (!loaded)
            continue;
        c.check(loaded->plant_);
        // Saved again, each class is written at its own version.
        const std::string again = save(*loaded, "saved.quor-tarn");
        EXPECT_NE(again.find("node_ossel_t\" tracking_level=\"1\" version=\"3\""), std::string::npos);
        test::expect_record(again, "node_receiver_sip_t", "4",
                            {"node_addressable_t", "username_", "account_", "video_hd_", "progressinband_", "serial_",
                             "enable_remote_commands_", "transmissionAppRemoteCmdsEnable_"});
    }
}

TEST_F(ip_records, records_of_a_newer_class_version_are_refused)
{
    std::unique_ptr<doc::document_t> document = plant_with_every_class();
    const std::string xml = save(*document, "plant.quor-tarn");
    const struct {
        const char* key;
        const char* version;
    } cases[] = {
        {"node_ossel_t", "4"},          {"node_server_t", "4"},          {"node_voskel_ip_wifi_master_t", "2"},
        {"node_kestro_7_master_t", "4"}, {"node_voskel_ip_slave_t", "2"}, {"node_kestro_7_slave_t", "3"},
        {"node_receiver_sip_t", "5"},   {"node_user_pabx_sip_t", "1"},   {"node_alias_generic_sip_t", "1"},
        {"node_user_marlo_sip_t", "1"}, {"node_porter_t", "1"},          {"node_porters_group_t", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        test::open_edited_record(env, temp.path("edited.quor-tarn"), xml, {c.key, c.version}, false);
    }
}

TEST_F(ip_records, a_porter_group_of_the_old_range_moves_on_load_and_saving_leaves_it)
{
    std::unique_ptr<doc::document_t> document = plant_with_every_class(0xD00005);
    const std::string first = save(*document, "plant.quor-tarn");
    // The file holds the address as it is, and the plant in memory did not change.
    EXPECT_EQ(only<node_porters_group_t>(document->plant_).address_, 0xD00005u);
    const test::record_span_t group = test::record_object(first, "node_porters_group_t");
    const std::string group_xml = first.substr(group.body, group.end - group.body);
    EXPECT_NE(group_xml.find("<address_>" + std::to_string(0xD00005) + "</address_>"), std::string::npos);
    EXPECT_EQ(save(*document, "plant.quor-tarn"), first);

    // Loading moves it 0x10000 higher; the loaded plant saves the moved address, which stays.
    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(temp.path("plant.quor-tarn")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(only<node_porters_group_t>(loaded->plant_).address_, 0xD10005u);
    const test::record_round_trip_t trip = test::record_round_trip(*loaded, temp.path("again.quor-tarn"));
    ASSERT_TRUE(trip.again);
    EXPECT_EQ(trip.first, trip.second);
    EXPECT_EQ(only<node_porters_group_t>(trip.again->plant_).address_, 0xD10005u);

    // The edges of the range: 0xD0FFFF moves, 0xD10000 and 0xCFFFFF stay.
    for (const auto& [stored, read] : {std::pair{0xD0FFFFu, 0xD1FFFFu}, std::pair{0xD10000u, 0xD10000u},
                                       std::pair{0xCFFFFFu, 0xCFFFFFu}}) {
        std::unique_ptr<doc::document_t> plant = plant_with_every_class(stored);
        const test::record_round_trip_t edge = test::record_round_trip(*plant, std::string());
        ASSERT_TRUE(edge.loaded);
        EXPECT_EQ(only<node_porters_group_t>(edge.loaded->plant_).address_, read);
        EXPECT_EQ(only<node_porters_group_t>(plant->plant_).address_, stored);
    }
}

TEST_F(ip_records, a_gateway_is_given_the_model_of_its_identifier_on_load)
{
    std::unique_ptr<doc::document_t> document = plant_with_every_class();
    auto& ossel = static_cast<node_ossel_t&>(document->plant_.data(vertices_of<node_ossel_t>(document->plant_)[0]));
    ossel.identifier_ = L"F00001";
    const test::record_round_trip_t trip = test::record_round_trip(*document, std::string());
    ASSERT_TRUE(trip.loaded);
    EXPECT_EQ(only<node_ossel_t>(trip.loaded->plant_).type_name_, L"ossel-block-gw");
    // Saving does not change the node in memory.
    EXPECT_EQ(ossel.type_name_, L"block_ossel");
}
