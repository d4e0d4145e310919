// The rows filled from users, porters, queues, phone-book entries, gateway extensions, panels,
// servers, aux commands and Ossel trunks, and the gateway and panel lookups of the dispatch.
#include <gtest/gtest.h>

#include "callserver/ip_device_rows.hpp"
#include "callserver/row_records.hpp"
#include "callserver/user_rows.hpp"
#include "common/callserver/tree_fixture.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/panel_nodes.hpp"

namespace {

using callserver_test::vertex_handle_t;
using namespace plant::details;

struct rows_fixture_t : callserver_test::plant_fixture_t {};

TEST_F(rows_fixture_t, user_rows_by_class_and_address_category)
{
    vertex_handle_t rx = add<plant::node_receiver_sip_t>(root, L"receiver-ip", L"Flat 1", 0xD80012);
    vertex_handle_t generic = add<plant::node_receiver_sip_t>(root, L"generic-sip", L"Phone", 0xE60003);
    vertex_handle_t app = add<plant::node_receiver_sip_t>(root, L"generic-ios", L"App", 0xE70004);
    vertex_handle_t slave = add<plant::node_voskel_ip_slave_t>(root, L"voskel_ip_slave", L"Slave", 0xDC0001);
    vertex_handle_t master = add<plant::node_kestro_7_master_t>(root, L"kestro_7_ip_master", L"Master", 0xDC0002);
    vertex_handle_t marlo = add<plant::node_user_marlo_t>(root, L"user_marlo", L"Marlo", 0x050007);
    node<plant::node_receiver_sip_t>(rx).serial_ = L"SN1";
    node<plant::node_receiver_sip_t>(generic).username_ = L"phone-user";
    node<plant::node_voskel_ip_slave_t>(slave).video_hd_ = true;
    node<plant::node_user_marlo_t>(marlo).call_code_ = L"0042";

    const utenti_row_t r = make_user_row(node<plant::node_receiver_sip_t>(rx), 11, rx);
    EXPECT_EQ(r.descrizione, L"Flat 1");
    EXPECT_EQ(r.addr, 0xD80012);
    EXPECT_EQ(r.trunk_id, 0);
    EXPECT_EQ(r.id, 11);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.username, node<plant::node_receiver_sip_t>(rx).get_address_text());
    EXPECT_EQ(r.sip_username, L"00400800018");
    EXPECT_EQ(r.sn, L"SN1");
    EXPECT_EQ(r.videotype, L"low");
    EXPECT_EQ(r.gruppi_permessi_id, 1);
    EXPECT_TRUE(r.has_account);
    EXPECT_EQ(r.node, rx);

    // "Generic SIP" and "App" users have no enabled account: no user name, the account stays.
    for (vertex_handle_t v : {generic, app}) {
        const utenti_row_t g = make_user_row(node<plant::node_receiver_sip_t>(v), 12, v);
        EXPECT_FALSE(g.enabled);
        EXPECT_TRUE(g.username.empty());
        EXPECT_TRUE(g.has_account);
        EXPECT_EQ(g.sip_username, node<plant::node_receiver_sip_t>(v).format_address());
    }

    EXPECT_EQ(make_user_row(node<plant::node_voskel_ip_slave_t>(slave), 1, slave).videotype, L"high");
    EXPECT_EQ(make_user_row(node<plant::node_kestro_7_master_t>(master), 1, master).videotype, L"high");

    const utenti_row_t m = make_user_row(node<plant::node_user_marlo_t>(marlo), 9, 13);
    EXPECT_EQ(m.trunk_id, 9);
    EXPECT_EQ(m.callcode, L"0042");
    EXPECT_EQ(m.videotype, L"low");
    EXPECT_FALSE(m.has_account);
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(m.gruppi_permessi_id, 0);
    EXPECT_TRUE(m.sip_username.empty());
    EXPECT_EQ(m.node, nullptr);
}

TEST_F(rows_fixture_t, remote_commands_of_a_receiver_follow_the_transmission_flag)
{
    vertex_handle_t rx = add<plant::node_receiver_sip_t>(root, L"receiver-ip", L"Flat", 0xD80001);
    auto& n = node<plant::node_receiver_sip_t>(rx);
    struct case_t {
        bool transmission;
        plant::node_receiver_sip_t::remote_commands_e commands;
        bool expected;
    };
    for (const case_t& c : std::vector<case_t>{{false, plant::node_receiver_sip_t::cmd_disabled_e, true},
                                               {true, plant::node_receiver_sip_t::cmd_disabled_e, false},
                                               {true, plant::node_receiver_sip_t::cmd_enabled_e, true},
                                               {true, plant::node_receiver_sip_t::cmd_not_chosen_e, true}}) {
        n.transmissionAppRemoteCmdsEnable_ = c.transmission;
        n.enable_remote_commands_ = c.commands;
        EXPECT_EQ(make_user_row(n, 1, rx).app_remote_commands, c.expected) << c.transmission << c.commands;
    }
}

TEST_F(rows_fixture_t, an_empty_description_refuses_user_panel_and_trunk_rows_only)
{
    vertex_handle_t rx = add<plant::node_receiver_sip_t>(root, L"receiver-ip", L"", 0xD80001);
    vertex_handle_t marlo = add<plant::node_user_marlo_t>(root, L"user_marlo", L"", 0x050001);
    vertex_handle_t panel = add<plant::node_plate_t>(root, L"plate_ip_a", L"", 0xE00001);
    vertex_handle_t gateway = add<plant::node_ossel_t>(root, L"block_ossel", L"", 0x0A0000);
    vertex_handle_t porter = add<plant::node_porter_t>(root, L"porter_sip", L"", 0xD00001);
    EXPECT_THROW(make_user_row(node<plant::node_receiver_sip_t>(rx), 1, rx), null_descr_exception_t);
    EXPECT_THROW(make_user_row(node<plant::node_user_marlo_t>(marlo), 0, 1), null_descr_exception_t);
    EXPECT_THROW(make_panel_row(node<plant::node_plate_t>(panel), 0, 1, 1), null_descr_exception_t);
    EXPECT_THROW(make_trunk_row(node<plant::node_ossel_t>(gateway), 1), null_descr_exception_t);
    EXPECT_NO_THROW(make_porter_row(node<plant::node_porter_t>(porter), 1));
    EXPECT_NO_THROW(make_phone_book_row(node<plant::node_user_marlo_t>(marlo)));
    // A name of control characters only still has bytes; a lone NUL gives none.
    node<plant::node_receiver_sip_t>(rx).name_ = std::wstring(1, L'\0');
    EXPECT_THROW(make_user_row(node<plant::node_receiver_sip_t>(rx), 1, rx), null_descr_exception_t);
}

TEST_F(rows_fixture_t, porter_row_cuts_its_name_at_23_bytes_on_a_character_boundary)
{
    vertex_handle_t porter = add<plant::node_porter_t>(root, L"porter_sip", std::wstring(30, L'p'), 0xD00012);
    auto& n = node<plant::node_porter_t>(porter);
    n.username_ = L"desk";
    n.call_code_ = L"12";
    portieri_row_t row = make_porter_row(n, 5);
    EXPECT_EQ(row.descrizione, std::wstring(23, L'p'));
    EXPECT_EQ(row.id, 5);
    EXPECT_EQ(row.username, L"desk");
    EXPECT_TRUE(row.password.empty());
    EXPECT_EQ(row.accountcode, L"00200000018");
    EXPECT_EQ(row.callcode, L"12");
    EXPECT_EQ(row.gruppi_permessi_id, 1);
    EXPECT_EQ(row.node, nullptr);
    // 11 two-byte characters are 22 bytes: a twelfth would not fit.
    n.name_ = std::wstring(15, L'\u00e8');
    EXPECT_EQ(make_porter_row(n, 5).descrizione, std::wstring(11, L'\u00e8'));
}

TEST_F(rows_fixture_t, queue_and_member_rows)
{
    vertex_handle_t group = add<plant::node_porters_group_t>(root, L"porter_group", L"Desk", 0xD10001);
    auto& g = node<plant::node_porters_group_t>(group);
    g.strategy_ = 3;
    g.rrmemory_timeout_ = 15;
    g.call_code_ = L"9";
    g.enable_parallel_calls_ = true;
    queue_row_t q = make_queue_row(g, 4, 2);
    EXPECT_EQ(q.description, L"Desk");
    EXPECT_EQ(q.name, g.format_address());
    EXPECT_EQ(q.strategy, L"rrmemory");
    EXPECT_EQ(q.timeout, 15);
    EXPECT_EQ(q.callcode, L"9");
    EXPECT_EQ(q.id, 4);
    EXPECT_EQ(q.server_id, 2);
    EXPECT_EQ(q.call_mode, 1);
    g.strategy_ = 0;
    EXPECT_EQ(make_queue_row(g, 4, 2).strategy, L"ringall");
    EXPECT_EQ(make_queue_row(g, 4, 2).timeout, 0);
    g.strategy_ = 1;
    EXPECT_EQ(make_queue_row(g, 4, 2).strategy, L"fewestcalls");
    g.strategy_ = 2;
    EXPECT_EQ(make_queue_row(g, 4, 2).strategy, L"random");

    vertex_handle_t bus = add<plant::node_user_marlo_t>(root, L"user_marlo", L"Bus", 5 * 65536 + 4660);
    vertex_handle_t ip = add<plant::node_receiver_sip_t>(root, L"receiver-ip", L"Ip", 0xD80001);
    queue_member_row_t a = make_queue_member_row(g, node<plant::node_user_marlo_t>(bus));
    EXPECT_EQ(a.queue_name, g.format_address());
    EXPECT_EQ(a.interface, L"Local/" + node<plant::node_user_marlo_t>(bus).format_address() + L"@queues");
    EXPECT_EQ(a.penalty, L"1");
    EXPECT_EQ(a.trunk, 5);
    EXPECT_EQ(a.addr, 4660);
    queue_member_row_t b = make_queue_member_row(g, node<plant::node_receiver_sip_t>(ip));
    EXPECT_EQ(b.trunk, 0);
    EXPECT_EQ(b.addr, 0);
    // 208 is the first high byte outside the bus groups.
    node<plant::node_receiver_sip_t>(ip).address_ = 0xD00005;
    EXPECT_EQ(make_queue_member_row(g, node<plant::node_receiver_sip_t>(ip)).trunk, 0);
    node<plant::node_receiver_sip_t>(ip).address_ = 0xCF0005;
    EXPECT_EQ(make_queue_member_row(g, node<plant::node_receiver_sip_t>(ip)).trunk, 0xCF);
}

TEST_F(rows_fixture_t, phone_book_and_gateway_extension_rows)
{
    vertex_handle_t marlo = add<plant::node_user_marlo_t>(root, L"user_marlo", std::wstring(60, L'n'), 3 * 65536 + 17);
    auto& m = node<plant::node_user_marlo_t>(marlo);
    m.call_code_ = L"0017";
    phone_book_row_t p = make_phone_book_row(m);
    EXPECT_EQ(p.description, std::wstring(48, L'n'));
    EXPECT_EQ(p.short_number, L"0017");
    EXPECT_EQ(p.trunk, 3);
    EXPECT_EQ(p.addr, 17);
    EXPECT_EQ(p.sipaccount, m.format_address());
    // A character outside the basic plane counts as one.
    m.name_ = std::wstring(60, L'\U0001F600');
    EXPECT_EQ(make_phone_book_row(m).description, std::wstring(48, L'\U0001F600'));

    gwextension_row_t x = make_gwextension_row(m, 7, 3);
    EXPECT_EQ(x.id, 7);
    EXPECT_EQ(x.descrizione, std::wstring(48, L'\U0001F600'));
    EXPECT_EQ(x.label, m.format_address());
    EXPECT_EQ(x.gwvoip_id, 3);
    EXPECT_EQ(x.callcode, L"0017");
}

TEST_F(rows_fixture_t, address_pairs_only_for_hand_changed_names)
{
    vertex_handle_t changed = add<plant::node_receiver_sip_t>(root, L"generic-sip", L"Changed", 13 * 65536 + 4660);
    node<plant::node_receiver_sip_t>(changed).account_ = L"my-phone";
    vertex_handle_t automatic = add<plant::node_receiver_sip_t>(root, L"receiver-ip", L"Auto", 0xD80001);
    vertex_handle_t marlo = add<plant::node_user_marlo_t>(root, L"user_marlo", L"Marlo", 0x050001);

    std::vector<l3addr_to_sipaccount_row_t> rows;
    EXPECT_TRUE(net::add_l3addr_pair(plant.data(changed), rows));
    EXPECT_TRUE(net::add_l3addr_pair(plant.data(automatic), rows));
    EXPECT_FALSE(net::add_l3addr_pair(plant.data(marlo), rows));
    ASSERT_EQ(rows.size(), 1u);
    const l3addr_to_sipaccount_row_t& row = rows[0];
    EXPECT_EQ(row.l3addr, L"D1234");
    EXPECT_EQ(row.sipaccount, L"my-phone");
    EXPECT_EQ(make_l3addr_row({0, L"x"}).l3addr, L"0");
}

TEST_F(rows_fixture_t, panel_server_aux_command_and_trunk_records)
{
    vertex_handle_t ip_panel = add<plant::node_plate_t>(root, L"plate_ip_a", L"Gate", 0xE00005);
    vertex_handle_t bus_panel = add<plant::node_plate_t>(root, L"plate_ip_a", L"Bus gate", 0x050005);
    targhe_row_t a = make_panel_row(node<plant::node_plate_t>(ip_panel), 3, 8, 1);
    EXPECT_EQ(a.descrizione, L"Gate");
    EXPECT_EQ(a.addr, 0xE00005);
    EXPECT_EQ(a.trunk_id, 3);
    EXPECT_EQ(a.id, 8);
    EXPECT_EQ(a.tipo, 1);
    EXPECT_EQ(a.sip_username, node<plant::node_plate_t>(ip_panel).format_address());
    EXPECT_FALSE(a.sip_username.empty());
    EXPECT_TRUE(make_panel_row(node<plant::node_plate_t>(bus_panel), 0, 9, 1).sip_username.empty());

    vertex_handle_t server = add<plant::node_server_t>(root, L"server_sip", L"Server");
    auto& s = node<plant::node_server_t>(server);
    s.address_ = 0xF00000;
    s.identifier_ = L"127.0.0.1";
    server_row_t sr = make_server_row(s, 21, true);
    EXPECT_EQ(sr.id, 21);
    EXPECT_EQ(sr.descrizione, L"Server");
    EXPECT_EQ(sr.sip_username, L"server00F00000");
    EXPECT_EQ(sr.ipaddress, s.get_ip_address());
    EXPECT_TRUE(sr.active);
    EXPECT_EQ(net::make_timeout_update(s), "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=60, pilka_fallback_timeout=20;\n");
    s.ring_time_ = 7;
    s.forw_time_ = 300;
    EXPECT_EQ(net::make_timeout_update(s), "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=7, pilka_fallback_timeout=300;\n");

    vertex_handle_t event = add(root, L"area", std::wstring(60, L'e'));
    comandiaux_row_t c = make_aux_command_row(node<plant::node_named_t>(event), 4, 2, 6, 9);
    EXPECT_EQ(c.descrizione, std::wstring(48, L'e'));
    EXPECT_EQ(std::make_tuple(c.id, c.aux_num, c.netmask_id, c.gruppi_attuatori_id), std::make_tuple(4, 2, 6, 9));

    vertex_handle_t gateway = add<plant::node_ossel_t>(root, L"block_ossel", L"Gateway", 0x0A0000);
    tronconi_row_t t = make_trunk_row(node<plant::node_ossel_t>(gateway), 30);
    EXPECT_EQ(t.numero, 10);
    EXPECT_EQ(t.descrizione, L"Gateway");
    EXPECT_EQ(t.id, 30);
    EXPECT_EQ(make_trunk_account_row(node<plant::node_ossel_t>(gateway), L"001").accountcode, L"00101000000");
    EXPECT_EQ(make_trunk_account_row(node<plant::node_ossel_t>(gateway), L"000").accountcode, L"00001000000");
    EXPECT_EQ(make_trunk_account_row(node<plant::node_ossel_t>(gateway), L"000").trunk, 10);
}

TEST_F(rows_fixture_t, gateway_ids_are_cached_by_the_high_byte_of_the_address)
{
    vertex_handle_t g1 = add<plant::node_ossel_t>(root, L"block_ossel", L"G1", 0x0A0000);
    vertex_handle_t g2 = add<plant::node_ossel_t>(root, L"block_ossel", L"G2", 0x0B0000);
    vertex_handle_t area = add(g1, L"area", L"A");
    vertex_handle_t c1 = add(area, L"camera", L"C1");
    vertex_handle_t c2 = add(g2, L"camera", L"C2");
    vertex_handle_t loose = add(root, L"camera", L"C3");
    net::gateway_cache_t cache;
    EXPECT_EQ(net::find_gateway_id(plant, cache, loose, 0x070001), std::nullopt);
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(net::find_gateway_id(plant, cache, c1, 0x070001), id(g1));
    // Same high byte below another gateway: the first answer stands.
    EXPECT_EQ(net::find_gateway_id(plant, cache, c2, 0x070002), id(g1));
    EXPECT_EQ(net::find_gateway_id(plant, cache, loose, 0x07FFFF), id(g1));
    // Address 0 is never cached nor answered from the cache.
    EXPECT_EQ(net::find_gateway_id(plant, cache, c2, 0), id(g2));
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(rows_fixture_t, ip_panel_of_a_vertex_is_its_parent_or_grandparent)
{
    vertex_handle_t panel = add<plant::node_plate_t>(root, L"plate-modzefra-av", L"P", 0xE00001);
    vertex_handle_t relay = add(panel, L"area", L"Relay");
    vertex_handle_t module = add(panel, L"area", L"Module");
    vertex_handle_t relay2 = add(module, L"area", L"Relay 2");
    EXPECT_EQ(net::find_ip_panel(plant, relay), panel);
    EXPECT_EQ(net::find_ip_panel(plant, relay2), panel);
    EXPECT_EQ(net::find_ip_panel(plant, panel), nullptr);  // the root's parent
    EXPECT_EQ(net::find_ip_panel(plant, root), nullptr);
    EXPECT_EQ(net::find_ip_panel(plant, module), panel);
}

} // namespace
