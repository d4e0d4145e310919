// Whole-plant scripts for each kind of device the script is made for (a call server, an Ossel
// LAN gateway, a kit gateway, an IP monitor master, a serverless master IP panel): both
// dialects byte-exact against golden files (LZ_WRITE_GOLDEN=1 rewrites them), the same bytes
// when made twice, twins of each other, and the SQLite form loaded into sqlite3 as a server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "callserver/install.hpp"
#include "callserver/server_database.hpp"
#include "devtypes/io_nodes.hpp"
#include "common/callserver/server_script_checks.hpp"
#include "common/callserver/tree_fixture.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/sip_sql.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "support/restore.hpp"

namespace {

namespace fs = std::filesystem;
using callserver_test::vertex_handle_t;

struct golden_scripts : callserver_test::plant_fixture_t {
    test::restore_t<decltype(plant::catalogue_services().write_server_database)> saved{
        plant::catalogue_services().write_server_database};
    test::restore_t<lz::hook_t<std::uint32_t()>> random{net::server_database_random_source()};

    golden_scripts()
    {
        plant::install_callserver();
        // A fixed sequence for the generic accounts' numbers.
        net::server_database_random_source() = [n = std::uint32_t(0x1234)]() mutable { return n += 0x1111; };
    }

    template <class Node>
    vertex_handle_t add_ip(vertex_handle_t parent, const std::wstring& key, const std::wstring& name,
                           std::uint32_t address, const std::wstring& ip = L"")
    {
        vertex_handle_t v = add<Node>(parent, key, name, address);
        if constexpr (requires(Node n) { n.ip_; })
            node<Node>(v).ip_ = ip;
        if constexpr (std::is_base_of_v<plant::node_server_t, Node>)
            node<Node>(v).identifier_ = ip;
        return v;
    }

    // A gateway with a Marlo user, a Tarn panel, a camera and a PABX with an extension.
    vertex_handle_t add_gateway(vertex_handle_t parent, const std::wstring& key, const std::wstring& name,
                                std::uint32_t group, const std::wstring& ip)
    {
        const vertex_handle_t gateway = add_ip<plant::node_ossel_t>(parent, key, name, group << 16, ip);
        const vertex_handle_t marlo =
            add_ip<plant::node_user_marlo_t>(gateway, L"user_marlo", L"Marlo '" + name + L"'", (group << 16) | 1);
        node<plant::node_user_marlo_t>(marlo).call_code_ = L"0001";
        add_ip<plant::node_addressable_t>(gateway, L"camera", L"Camera", (group << 16) | 2);
        const vertex_handle_t pabx = add_ip<plant::node_user_pabx_sip_t>(gateway, L"sip_gw_pabx", L"Pabx",
                                                                          0xE40000 | group);
        const vertex_handle_t block = add(pabx, L"sip_gw_blk", L"SIP block");
        add_ip<plant::node_user_marlo_sip_t>(block, L"sip_gw_ext", L"Ext \\ 1", 0xE50000 | group);
        return gateway;
    }

    // The script through the installed hook, as the device's programming asks for it.
    std::string script(vertex_handle_t target, bool sqlite, bool block_gateway = false)
    {
        net::server_features_t features;
        features.sqlite3_ = sqlite;
        std::ostringstream out;
        net::write_server_database(plant, out, features, target, block_gateway);
        return out.str();
    }

    void expect_golden(const std::string& name, vertex_handle_t target, bool block_gateway, bool trailing_update)
    {
        SCOPED_TRACE(name);
        const std::string sqlite_form = script(target, true, block_gateway);
        const std::string other_form = script(target, false, block_gateway);
        ASSERT_FALSE(sqlite_form.empty());
        callserver_test::expect_twins(sqlite_form, other_form);
        EXPECT_EQ(sqlite_form.find("update CONFIGURAZIONE_GENERALE") != std::string::npos, trailing_update);

        const bool write = std::getenv("LZ_WRITE_GOLDEN") != nullptr;
        for (const auto& [file, text] : {std::pair{name + ".sqlite.sql", sqlite_form}, {name + ".sql", other_form}}) {
            const fs::path golden = fs::path(LZ_SOURCE_DIR) / "tests/data/callserver" / file;
            if (write) {
                fs::create_directories(golden.parent_path());
                std::ofstream(golden, std::ios::binary) << text;
                continue;
            }
            ASSERT_TRUE(fs::exists(golden)) << golden;
            std::ifstream in(golden, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(text, bytes.str()) << golden;
        }
        if (!sqlite_test::sqlite3_available())
            return;
        sqlite_test::database_t db(sqlite_test::server_schema(), false);
        callserver_test::expect_loads_as_a_server_database(db, sqlite_form, trailing_update);
    }
};

TEST_F(golden_scripts, call_server_of_a_multi_server_plant)
{
    const vertex_handle_t server =
        add_ip<plant::node_server_t>(root, L"server_sip", L"Server", 0xF00000, L"127.0.0.1");
    const vertex_handle_t group = add_ip<plant::node_porters_group_t>(server, L"porter_group", L"Desk", 0xD10001);
    const vertex_handle_t porter = add_ip<plant::node_porter_t>(group, L"porter_sip", L"Porter", 0xD00001);
    node<plant::node_porter_t>(porter).username_ = L"desk1";
    const vertex_handle_t area = add(server, L"area", L"Block A");
    add_ip<plant::node_receiver_sip_t>(area, L"receiver-ip", L"Flat 1", 0xD80012);
    add_ip<plant::node_receiver_sip_t>(area, L"generic-ios", L"Phone 'x'", 0xE70005);
    add_ip<plant::node_user_marlo_sip_t>(area, L"sip_ata", L"Ata", 0xE30007);
    const vertex_handle_t panel = add_ip<plant::node_plate_ip_t>(area, L"plate_ip_a", L"Gate", 0xE00001, L"127.0.0.9");
    const vertex_handle_t relay = add<plant::node_relay_t>(panel, L"relay", L"Door");
    node<plant::node_relay_t>(relay).publish_ = 1;
    add_gateway(root, L"block_ossel", L"Gateway", 10, L"127.0.0.2");
    add_ip<plant::node_kestro_7_master_t>(root, L"kestro_7_ip_master", L"Kestro", 0xD91234, L"127.0.0.5");

    expect_golden("call_server", server, false, true);
    // Made twice, the same bytes.
    EXPECT_EQ(script(server, true), script(server, true));
}

TEST_F(golden_scripts, ossel_lan_gateway)
{
    const vertex_handle_t first = add_gateway(root, L"block_ossel", L"Gateway 1", 10, L"127.0.0.2");
    add_gateway(root, L"block_ossel", L"Gateway 2", 11, L"127.0.0.3");
    add_ip<plant::node_plate_ip_t>(first, L"plate_ip_a", L"Gate", 0xE00002, L"127.0.0.9");
    expect_golden("ossel_lan", first, false, false);
}

TEST_F(golden_scripts, ossel_kit_gateway)
{
    // A LAN interface: an Ossel gateway node whose model key replaced its type key.
    const vertex_handle_t gateway = add_gateway(root, L"block_ossel", L"Kit gateway", 12, L"127.0.0.2");
    node<plant::node_ossel_t>(gateway).type_name_ = L"ossel-block-gw";
    expect_golden("ossel_kit", gateway, true, false);
}

TEST_F(golden_scripts, monitor_master)
{
    const vertex_handle_t master =
        add_ip<plant::node_kestro_7_master_t>(root, L"kestro_7_ip_master", L"Master", 0xDC0001, L"127.0.0.5");
    const vertex_handle_t flat = add_ip<plant::node_user_marlo_t>(master, L"user_marlo", L"Flat", 0x050001);
    add_ip<plant::node_kestro_7_slave_t>(flat, L"kestro_7_ip_slave", L"Slave", 0xDC0002);
    add_ip<plant::node_voskel_ip_wifi_master_t>(root, L"voskel_ip_wifi_master", L"Voskel", 0xDB0001, L"127.0.0.6");
    expect_golden("monitor_master", master, false, false);
}

TEST_F(golden_scripts, serverless_master_panel)
{
    const vertex_handle_t panel = add_ip<plant::node_plate_ip_t>(root, L"plate_ip_a", L"Gate", 0xE00001, L"127.0.0.9");
    node<plant::node_plate_ip_t>(panel).master_ = 1;
    const vertex_handle_t area = add(root, L"area", L"Block A");
    add_ip<plant::node_receiver_sip_t>(area, L"receiver-ip", L"Flat 1", 0xD80001);
    add_ip<plant::node_receiver_sip_t>(area, L"generic-sip", L"Phone", 0xE60001);
    expect_golden("serverless_panel", panel, false, false);
}

} // namespace
