// The rows the database builder gathers from the IP devices of a plant: users, accounts,
// porters, queues, gateways, panels and cameras, call servers real and virtual, aux commands
// and contacts, with their registry entries, through the builder's walk and finishing step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "callserver/server_database.hpp"
#include "common/callserver/server_script_checks.hpp"
#include "common/callserver/tree_fixture.hpp"
#include "core/document.hpp"
#include "devtypes/io_nodes.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "support/restore.hpp"

namespace {

using callserver_test::vertex_handle_t;
using namespace plant::details;

struct database_fixture_t : callserver_test::plant_fixture_t {
    net::server_features_t features;
    std::ostringstream out;
    test::restore_t<lz::hook_t<std::uint32_t()>> random{net::server_database_random_source()};

    database_fixture_t() { net::server_database_random_source() = [] { return 0x1234u; }; }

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

    // The builder after the walk and its finishing step.
    std::unique_ptr<net::server_database_t> build(vertex_handle_t server, bool block_gateway = false)
    {
        auto db = std::make_unique<net::server_database_t>(out, features, plant, server, block_gateway);
        net::build_server_database(plant, *db);
        return db;
    }

    void add_add_ons(vertex_handle_t gateway);

    static const sip_buddies_row_t* account(const net::server_database_t& db, const std::wstring& username)
    {
        for (const auto& row : db.sip_buddies_)
            if (row.username == username)
                return &row;
        return nullptr;
    }
    std::vector<std::string> entries(const net::server_database_t& db, vertex_handle_t v) const
    {
        std::vector<std::string> out;
        for (const auto& e : db.registry_)
            if (e.vertex == v)
                out.push_back(e.id_column);
        return out;
    }
};

TEST_F(database_fixture_t, a_call_server_plant_gives_each_device_its_rows_and_entries)
{
    vertex_handle_t server = add_ip<plant::node_server_t>(root, L"server_sip", L"Server", 0xF00000, L"127.0.0.1");
    vertex_handle_t group = add_ip<plant::node_porters_group_t>(server, L"porter_group", L"Desk", 0xD10001);
    vertex_handle_t porter = add_ip<plant::node_porter_t>(group, L"porter_sip", L"Porter", 0xD00001);
    node<plant::node_porter_t>(porter).username_ = L"desk1";
    vertex_handle_t area = add(server, L"area", L"Block A");
    vertex_handle_t receiver = add_ip<plant::node_receiver_sip_t>(area, L"receiver-ip", L"Flat 1", 0xD80012);
    vertex_handle_t phone = add_ip<plant::node_receiver_sip_t>(area, L"generic-sip", L"Phone", 0xE60001);
    vertex_handle_t pabx = add_ip<plant::node_user_pabx_sip_t>(area, L"sip_gw_pabx", L"Pabx", 0xE40001);
    vertex_handle_t ata = add_ip<plant::node_user_marlo_sip_t>(area, L"sip_ata", L"Ata", 0xE30001);
    node<plant::node_user_marlo_sip_t>(ata).call_code_ = L"77";
    vertex_handle_t gateway = add_ip<plant::node_ossel_t>(root, L"block_ossel", L"Gateway", 0x0A0000, L"127.0.0.2");
    vertex_handle_t marlo = add_ip<plant::node_user_marlo_t>(gateway, L"user_marlo", L"Marlo", 0x0A0001);
    node<plant::node_user_marlo_t>(marlo).call_code_ = L"0001";
    vertex_handle_t camera = add_ip<plant::node_addressable_t>(gateway, L"camera", L"Camera", 0x0A0002);
    vertex_handle_t kestro =
        add_ip<plant::node_kestro_7_master_t>(root, L"kestro_7_ip_master", L"Kestro", 0xD91234, L"127.0.0.5");
    vertex_handle_t panel = add_ip<plant::node_plate_ip_t>(root, L"plate_ip_a", L"Gate", 0xE00001, L"127.0.0.9");
    node<plant::node_plate_ip_t>(panel).master_ = 1;
    vertex_handle_t tarn = add_ip<plant::node_plate_tarn_t>(gateway, L"plate_tarn_a", L"Tarn gate", 0x0A0010);

    auto db = build(server);
    ASSERT_FALSE(out.str().empty());

    // Servers: the real one (main, with the time-out UPDATE), the master panel's and the
    // Kestro master's virtual servers.
    ASSERT_EQ(db->server_.size(), 3u);
    EXPECT_EQ(db->server_[0].sip_username, L"server00F01000");
    EXPECT_EQ(db->server_[0].id, id(root));
    EXPECT_EQ(db->server_[0].ipaddress, "127.0.0.9");
    EXPECT_FALSE(db->server_[0].active);
    EXPECT_EQ(db->server_[1].sip_username, L"server00F11234");
    EXPECT_EQ(db->server_[1].id, id(kestro));
    EXPECT_EQ(db->server_[2].sip_username, L"server00F00000");
    EXPECT_TRUE(db->server_[2].active);
    EXPECT_EQ(db->trailing_text_, "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=60, pilka_fallback_timeout=20;\n");
    ASSERT_NE(account(*db, L"server00F11234"), nullptr);
    EXPECT_EQ(account(*db, L"server00F11234")->host, L"127.0.0.5");
    EXPECT_EQ(account(*db, L"server00F11234")->port, 0);
    EXPECT_TRUE(account(*db, L"server00F00000")->host.empty());
    {
        features.kestromasterstatic2_ = false;
        auto plain = build(server);
        features.kestromasterstatic2_ = true;
        ASSERT_NE(account(*plain, L"server00F11234"), nullptr);
        EXPECT_TRUE(account(*plain, L"server00F11234")->host.empty());
        EXPECT_EQ(plain->server_.size(), 3u);
    }

    // Users: the receivers (the Kestro master sits in "Ip receivers": no user of its own) and
    // the Marlo user with its gateway as trunk.
    std::vector<std::int32_t> users;
    for (const auto& row : db->utenti_)
        users.push_back(row.id);
    EXPECT_EQ(users, (std::vector<std::int32_t>{id(receiver), id(phone), id(marlo)}));
    EXPECT_EQ(db->utenti_[2].trunk_id, id(gateway));
    EXPECT_NE(account(*db, L"00400800018"), nullptr);

    // Porter, queue and membership.
    ASSERT_EQ(db->portieri_.size(), 1u);
    EXPECT_EQ(db->portieri_[0].accountcode, L"00200000001");
    EXPECT_EQ(db->portieri_[0].node, porter);
    ASSERT_EQ(db->queue_.size(), 1u);
    EXPECT_EQ(db->queue_[0].server_id, id(server));
    ASSERT_EQ(db->queue_member_.size(), 1u);
    EXPECT_EQ(db->queue_member_[0].queue_name, node<plant::node_porters_group_t>(group).format_address());

    // SIP gateways: the PABX peer and the ATA, each with its account and entry.
    ASSERT_EQ(db->gwvoip_.size(), 2u);
    EXPECT_EQ(db->gwvoip_[0].id, id(pabx));
    EXPECT_TRUE(db->gwvoip_[0].callcode.empty());
    EXPECT_EQ(db->gwvoip_[1].id, id(ata));
    EXPECT_EQ(db->gwvoip_[1].callcode, L"77");
    EXPECT_EQ(entries(*db, pabx), std::vector<std::string>{"gwvoip_id"});

    // Phone book and extensions of every Marlo user with a call code (the ATA derives from one).
    EXPECT_EQ(db->phone_book_.size(), 2u);
    ASSERT_EQ(db->extension_.size(), 2u);
    EXPECT_EQ(db->extension_[1].exten, L"0001");

    // Panels and cameras; a Tarn panel takes no SIP call and has no row (only its folder).
    EXPECT_EQ(entries(*db, tarn), std::vector<std::string>{"folder_id"});
    ASSERT_EQ(db->targhe_.size(), 2u);
    EXPECT_EQ(db->targhe_[0].id, id(camera));
    EXPECT_EQ(db->targhe_[0].tipo, 0);
    EXPECT_EQ(db->targhe_[0].trunk_id, id(gateway));
    EXPECT_EQ(db->targhe_[1].id, id(panel));
    EXPECT_EQ(db->targhe_[1].tipo, 1);
    EXPECT_EQ(db->targhe_[1].sip_username, node<plant::node_plate_ip_t>(panel).format_address());
    EXPECT_NE(account(*db, db->targhe_[1].sip_username), nullptr);

    // The gateway's trunk.
    ASSERT_EQ(db->tronconi_.size(), 1u);
    EXPECT_EQ(db->tronconi_[0].numero, 10);
    ASSERT_EQ(db->r_tronconi_sipaccount_.size(), 2u);
    EXPECT_EQ(db->r_tronconi_sipaccount_[0].accountcode, L"00101000000");
    EXPECT_EQ(db->r_tronconi_sipaccount_[1].accountcode, L"00001000000");

    // The root is also a folder: with the SQLite form a server is a folder in the aux tree.
    EXPECT_EQ(entries(*db, root), (std::vector<std::string>{"folder_id", "server_id"}));
    EXPECT_EQ(entries(*db, kestro), (std::vector<std::string>{"server_id"}));
    EXPECT_EQ(entries(*db, gateway), (std::vector<std::string>{"troncone_id"}));
    EXPECT_EQ(entries(*db, porter), (std::vector<std::string>{"portiere_id"}));
    EXPECT_EQ(entries(*db, group), (std::vector<std::string>{"queue_id"}));
    EXPECT_EQ(entries(*db, area), (std::vector<std::string>{"folder_id"}));

    // The plant tree starts at the root, written as the master panel's server.
    ASSERT_FALSE(db->plant_tree_.empty());
    EXPECT_EQ(db->plant_tree_[0].lft, 1);
    EXPECT_EQ(db->plant_tree_[0].ref.id_column, "server_id");
    for (const auto& row : db->plant_tree_)
        EXPECT_LE(row.rght, db->plant_tree_[0].rght);
}

// The nested sets are well formed and every tree row points to a row of its table.
template <class Row>
void expect_sound_tree(const net::server_database_t& db, const std::vector<Row>& rows)
{
    std::set<std::int32_t> lfts;
    for (const Row& a : rows) {
        EXPECT_LT(a.lft, a.rght);
        EXPECT_TRUE(lfts.insert(a.lft).second) << "lft " << a.lft << " twice";
        for (const Row& b : rows) {
            const bool disjoint = a.rght < b.lft || b.rght < a.lft;
            const bool nested = (a.lft < b.lft && b.rght < a.rght) || (b.lft < a.lft && a.rght < b.rght);
            EXPECT_TRUE(&a == &b || disjoint || nested) << a.lft << "-" << a.rght << " and " << b.lft << "-" << b.rght;
        }
    }
    auto ids = [](const auto& table) {
        std::set<std::int32_t> out;
        for (const auto& row : table)
            out.insert(row.id);
        return out;
    };
    const std::map<std::string, std::set<std::int32_t>> tables = {
        {"utente_id", ids(db.utenti_)},        {"server_id", ids(db.server_)},
        {"targa_id", ids(db.targhe_)},         {"gruppiattuatori_id", ids(db.gruppi_attuatori_)},
        {"contacts_id", ids(db.contacts_)},    {"troncone_id", ids(db.tronconi_)},
        {"folder_id", ids(db.folder_)},        {"portiere_id", ids(db.portieri_)},
        {"queue_id", ids(db.queue_)},          {"gwvoip_id", ids(db.gwvoip_)},
        {"gwexten_id", ids(db.gwextension_)}};
    for (const Row& row : rows) {
        ASSERT_TRUE(tables.count(row.ref.id_column)) << row.ref.id_column;
        EXPECT_TRUE(tables.at(row.ref.id_column).count(row.ref.key)) << row.ref.id_column << " " << row.ref.key;
    }
}

// An extension in the block of a PABX gateway (its row names the gateway above its block) and
// a camera.
void database_fixture_t::add_add_ons(vertex_handle_t gateway)
{
    vertex_handle_t pabx = add_ip<plant::node_user_pabx_sip_t>(gateway, L"sip_gw_pabx", L"Pabx 2", 0xE40002);
    vertex_handle_t block = add(pabx, L"sip_gw_blk", L"SIP block");
    add_ip<plant::node_user_marlo_sip_t>(block, L"sip_gw_ext", L"Ext", 0xE50001);
    add_ip<plant::node_addressable_t>(gateway, L"camera", L"Camera", 0x0A0002);
}

TEST_F(database_fixture_t, trees_of_a_plant_with_masters_panels_and_users_are_sound_nested_sets)
{
    vertex_handle_t server = add_ip<plant::node_server_t>(root, L"server_sip", L"Server", 0xF00000, L"127.0.0.1");
    vertex_handle_t area = add(server, L"area", L"Block A");
    vertex_handle_t master =
        add_ip<plant::node_kestro_7_master_t>(area, L"kestro_7_ip_master", L"Master", 0xDC0001, L"127.0.0.5");
    vertex_handle_t flat = add_ip<plant::node_user_marlo_t>(master, L"user_marlo", L"Flat", 0x050001);
    add_ip<plant::node_kestro_7_slave_t>(flat, L"kestro_7_ip_slave", L"Slave", 0xDC0002);
    add_ip<plant::node_receiver_sip_t>(area, L"receiver-ip", L"Receiver", 0xD80001);
    vertex_handle_t panel = add_ip<plant::node_plate_ip_t>(area, L"plate_ip_a", L"Gate", 0xE00001, L"127.0.0.9");
    vertex_handle_t relay = add<plant::node_relay_t>(panel, L"relay", L"Door");
    node<plant::node_relay_t>(relay).publish_ = 1;
    vertex_handle_t gateway = add_ip<plant::node_ossel_t>(root, L"block_ossel", L"Gateway", 0x0A0000, L"127.0.0.2");
    add_ip<plant::node_user_marlo_t>(gateway, L"user_marlo", L"Marlo", 0x0A0001);
    vertex_handle_t group = add_ip<plant::node_porters_group_t>(server, L"porter_group", L"Desk", 0xD10001);
    vertex_handle_t porter = add_ip<plant::node_porter_t>(group, L"porter_sip", L"Porter", 0xD00001);
    node<plant::node_porter_t>(porter).username_ = L"desk";

    add_ip<plant::node_receiver_sip_t>(area, L"generic-ios", L"Phone 'x'", 0xE70001);
    add_ip<plant::node_user_pabx_sip_t>(area, L"sip_gw_pabx", L"Pabx", 0xE40001);
    add_ip<plant::node_user_marlo_sip_t>(area, L"sip_ata", L"Ata", 0xE30001);
    add_add_ons(gateway);

    std::map<bool, std::string> scripts;
    for (bool sqlite3 : {true, false}) {
        features.sqlite3_ = sqlite3;
        out.str("");
        auto db = build(server);
        scripts[sqlite3] = out.str();
        ASSERT_FALSE(db->plant_tree_.empty());
        EXPECT_EQ(db->plant_tree_.front().lft, 1);
        expect_sound_tree(*db, db->plant_tree_);
        expect_sound_tree(*db, db->aux_tree_);
        // Each vertex has one folder at most, shared by both trees.
        std::set<std::int32_t> folders;
        for (const auto& f : db->folder_)
            EXPECT_TRUE(folders.insert(f.id).second) << f.id;
        // The master is written as its server, its user in a range of its own.
        std::vector<std::string> master_rows;
        for (const auto& row : db->plant_tree_)
            if (row.ref.vertex == master)
                master_rows.push_back(row.ref.id_column);
        EXPECT_EQ(master_rows, (std::vector<std::string>{"server_id", "utente_id"}));
    }
    // The SQLite form loads under the server's schema with every reference resolved; the other
    // form differs only in its dialect.
    callserver_test::expect_twins(scripts[true], scripts[false]);
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    sqlite_test::database_t loaded(sqlite_test::server_schema(), false);
    const auto result = loaded.load(scripts[true]);
    ASSERT_TRUE(result.ok()) << result.errors;
    std::map<std::string, std::size_t> inserts;
    for (const auto& table : callserver_test::insert_tables(scripts[true]))
        ++inserts[table];
    for (const auto& [table, count] : inserts)
        EXPECT_EQ(loaded.count(table), count) << table;
    // Users with an account (they carry a permission group) and SIP-named panels point to their
    // account; Marlo users and the camera have none.
    EXPECT_EQ(loaded.value("SELECT count(*) FROM utenti u WHERE gruppi_permessi_id IS NOT NULL AND NOT EXISTS"
                           " (SELECT 1 FROM sip_buddies s WHERE s.id = u.sipaccount_id);"),
              "0");
    EXPECT_EQ(loaded.value("SELECT count(*) FROM utenti WHERE sipaccount_id IS NULL;"), "2");
    EXPECT_EQ(loaded.value("SELECT count(*) FROM targhe WHERE sipaccount_id IS NULL;"), "1");
    for (const char* table : {"portieri", "server", "gwvoip", "r_tronconi_sipaccount"})
        EXPECT_EQ(loaded.value(std::string("SELECT count(*) FROM ") + table + " WHERE sipaccount_id IS NULL;"), "0")
            << table;
    const std::map<std::string, std::string> targets = {
        {"folder_id", "folder"},     {"utente_id", "utenti"},     {"server_id", "server"},
        {"targa_id", "targhe"},      {"troncone_id", "tronconi"}, {"portiere_id", "portieri"},
        {"queue_id", "queue"},       {"gwvoip_id", "gwvoip"},     {"gwexten_id", "gwextension"},
        {"contacts_id", "contacts"}, {"gruppiattuatori_id", "gruppi_attuatori"}};
    for (const char* tree : {"plant_tree", "aux_tree"}) {
        for (const auto& [column, table] : targets)
            EXPECT_EQ(loaded.value(std::string("SELECT count(*) FROM ") + tree + " r WHERE r." + column +
                                   " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + table + " x WHERE x.id = r." +
                                   column + ");"),
                      "0")
                << tree << "." << column;
        EXPECT_EQ(loaded.value(std::string("SELECT count(*) - count(DISTINCT lft) FROM ") + tree + ";"), "0") << tree;
    }
    EXPECT_EQ(loaded.value("SELECT count(*) FROM plant_tree WHERE utente_id IS NOT NULL;"), "6");
    EXPECT_EQ(loaded.count("gwextension"), 1u);
    EXPECT_EQ(loaded.value("SELECT count(*) FROM gwextension g WHERE NOT EXISTS"
                           " (SELECT 1 FROM gwvoip v WHERE v.id = g.gwvoip_id);"),
              "0");
    EXPECT_EQ(loaded.query("SELECT pilka_call_timeout, pilka_fallback_timeout FROM CONFIGURAZIONE_GENERALE;"),
              (sqlite_test::rows_t{{"60", "20"}}));
}

TEST_F(database_fixture_t, porters_need_a_call_server_with_an_address_unless_it_is_a_local_one)
{
    struct case_t {
        const wchar_t* server_key;
        const wchar_t* ip;
        const wchar_t* username;
        std::size_t porters;
    };
    for (const case_t& c : std::vector<case_t>{{L"server_sip", L"", L"desk", 0},
                                               {L"brakka-loc", L"", L"desk", 1},
                                               {L"server_sip", L"127.0.0.1", L"desk", 1},
                                               {L"server_sip", L"127.0.0.1", L"", 0}}) {
        SCOPED_TRACE(std::wstring(c.server_key) + L" " + c.ip);
        document = ip_test::make_document();
        root = plant::find_root_node(document->plant_);
        plant::plant_t& p = document->plant_;
        vertex_handle_t server = ip_test::add_ip_node<plant::node_server_t>(p, root, c.server_key, L"S", c.ip);
        vertex_handle_t porter = ip_test::add_ip_node<plant::node_porter_t>(p, server, L"porter_sip", L"P");
        dynamic_cast<plant::node_porter_t&>(p.data(porter)).address_ = 0xD00002;
        dynamic_cast<plant::node_porter_t&>(p.data(porter)).username_ = c.username;
        net::server_database_t db(out, features, p, server, false);
        net::build_server_database(p, db);
        EXPECT_EQ(db.portieri_.size(), c.porters);
        // A server without an address gives no row at all; only the main one ends the script.
        EXPECT_EQ(db.server_.size(), std::wstring(c.ip).empty() ? 0u : 1u);
        EXPECT_EQ(db.trailing_text_.empty(), std::wstring(c.ip).empty());
    }
}

TEST_F(database_fixture_t, a_database_for_another_device_has_no_trailing_update)
{
    vertex_handle_t server = add_ip<plant::node_server_t>(root, L"server_sip", L"Server", 0xF00000, L"127.0.0.1");
    vertex_handle_t gateway = add_ip<plant::node_ossel_t>(server, L"block_ossel", L"Gateway", 0x0A0000, L"127.0.0.2");
    auto db = build(gateway, true);
    EXPECT_EQ(db->server_.size(), 1u);
    EXPECT_FALSE(db->server_[0].active);
    EXPECT_TRUE(db->trailing_text_.empty());
}

TEST_F(database_fixture_t, receivers_by_category_and_monitors_only_as_ip_devices)
{
    struct case_t {
        std::uint32_t address;
        const char* table;  // the table of the device's own row
    };
    const std::vector<case_t> cases = {
        {0xD80001, "utenti"}, {0xDC0001, "utenti"}, {0xE60001, "utenti"}, {0xE70001, "utenti"},
        {0xE40001, "gwvoip"}, {0xE30001, "none"},   {0x050001, "none"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.address);
        document = ip_test::make_document();
        root = plant::find_root_node(document->plant_);
        vertex_handle_t receiver = ip_test::add_ip_node<plant::node_receiver_sip_t>(document->plant_, root,
                                                                                     L"generic-sip", L"R");
        dynamic_cast<plant::node_receiver_sip_t&>(document->plant_.data(receiver)).address_ = c.address;
        vertex_handle_t slave = ip_test::add_ip_node<plant::node_kestro_7_slave_t>(document->plant_, root,
                                                                                    L"kestro_7_ip_slave", L"K");
        dynamic_cast<plant::node_kestro_7_slave_t&>(document->plant_.data(slave)).address_ = c.address + 0x100;
        net::server_database_t db(out, features, document->plant_, nullptr, false);
        net::build_server_database(document->plant_, db);
        const bool is_user = std::string(c.table) == "utenti";
        const bool device = c.address >= 0xDC0000 && c.address < 0xE00000;
        EXPECT_EQ(db.utenti_.size(), (is_user ? 1u : 0u) + (device ? 1u : 0u));
        EXPECT_EQ(db.gwvoip_.size(), std::string(c.table) == "gwvoip" ? 1u : 0u);
        EXPECT_EQ(db.sip_buddies_.size(), db.utenti_.size() + db.gwvoip_.size());
    }
}

TEST_F(database_fixture_t, aliases_and_monitors_join_the_queue_of_their_user)
{
    vertex_handle_t user = add_ip<plant::node_user_marlo_t>(root, L"user_marlo", L"Flat", 0x050001);
    vertex_handle_t alias = add_ip<plant::node_alias_generic_sip_t>(user, L"alias-generic-and", L"Alias", 0xE60005);
    vertex_handle_t master =
        add_ip<plant::node_voskel_ip_wifi_master_t>(root, L"voskel_ip_wifi_master", L"Master", 0xDC0010);
    vertex_handle_t master_user = add_ip<plant::node_user_marlo_t>(master, L"user_marlo", L"Master's flat", 0x050002);
    auto db = build(nullptr);
    ASSERT_EQ(db->queue_member_attivi_.size(), 2u);
    EXPECT_EQ(db->queue_member_attivi_[0].interface,
              L"Local/" + node<plant::node_alias_generic_sip_t>(alias).format_address() + L"@queues");
    EXPECT_EQ(db->queue_member_attivi_[0].queue_name, node<plant::node_user_marlo_t>(user).format_address());
    EXPECT_EQ(db->queue_member_attivi_[1].interface,
              L"Local/" + node<plant::node_voskel_ip_wifi_master_t>(master).format_address() + L"@queues");
    EXPECT_EQ(db->queue_member_attivi_[1].queue_name, node<plant::node_user_marlo_t>(master_user).format_address());
    // The alias has no account of its own; the master has its user and device account, and a
    // virtual server without address (no server row, the account still).
    EXPECT_TRUE(db->server_.empty());
    EXPECT_EQ(db->utenti_.size(), 3u);
    EXPECT_EQ(db->sip_buddies_.size(), 2u);
}

TEST_F(database_fixture_t, an_unnamed_user_stops_the_walk_naming_its_parent)
{
    vertex_handle_t area = add(root, L"area", L"Block B");
    add_ip<plant::node_receiver_sip_t>(area, L"receiver-ip", L"", 0xD80001);
    net::server_database_t db(out, features, plant, nullptr, false);
    try {
        net::build_server_database(plant, db);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("A child of Block B has empty description"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(db.utenti_.empty());
    EXPECT_TRUE(db.sip_buddies_.empty());
}

TEST_F(database_fixture_t, relays_and_inputs_below_ip_panels_become_contacts_when_published)
{
    vertex_handle_t panel = add_ip<plant::node_plate_ip_t>(root, L"plate_ip_a", L"Gate", 0xE00001, L"127.0.0.9");
    vertex_handle_t published = add<plant::node_relay_t>(panel, L"relay", L"Door");
    node<plant::node_relay_t>(published).publish_ = 1;
    node<plant::node_relay_t>(published).address_ = 3;
    vertex_handle_t quiet = add<plant::node_relay_t>(panel, L"relay", L"Quiet");
    vertex_handle_t module = add(panel, L"area", L"Module");
    vertex_handle_t input = add<plant::node_input_t>(module, L"digitalinput", L"Button");
    node<plant::node_input_t>(input).publish_ = 2;
    node<plant::node_input_t>(input).input_ = 4;

    auto db = build(nullptr);
    ASSERT_EQ(db->contacts_.size(), 2u);
    EXPECT_EQ(db->contacts_[0].id, id(published));
    EXPECT_EQ(db->contacts_[0].tipo, 0);
    EXPECT_EQ(db->contacts_[0].addr, 3);
    EXPECT_EQ(db->contacts_[1].id, id(input));
    EXPECT_EQ(db->contacts_[1].tipo, 1);
    EXPECT_EQ(db->contacts_[1].addr, 4);
    EXPECT_EQ(entries(*db, published), std::vector<std::string>{"contacts_id"});
    EXPECT_TRUE(entries(*db, quiet).empty());

    features.aux_ = false;
    EXPECT_TRUE(build(nullptr)->contacts_.empty());
}

TEST_F(database_fixture_t, relay_events_aimed_at_porters_give_aux_commands_with_one_id)
{
    vertex_handle_t panel = add_ip<plant::node_plate_ip_t>(root, L"plate_ip_a", L"Gate", 0xE00001, L"127.0.0.9");
    vertex_handle_t relay = add<plant::node_relay_t>(panel, L"relay", L"Door");
    vertex_handle_t event = add<plant::node_relay_event_aux_t>(relay, L"area", std::wstring(60, L'e'));
    auto saved = plant::set_gresk_rule_builder([](const plant::plant_t&, vertex_handle_t, std::uint32_t,
                                                  plant::aux_entry_list_t& list) {
        list.push_back({5, 0xD00001, 0xFFFFFFFFu});        // one porter
        list.push_back({6, 0x050000, 0xFFFF0000u});        // a Tarn block
        list.push_back({7, 0xD00000, 0xFFFF0000u});        // every porter
        list.push_back({8, 0xCFFFFF, 0xFFFFFFFFu});        // just below
    });
    auto db = build(nullptr);
    plant::set_gresk_rule_builder(saved);
    ASSERT_EQ(db->comandiaux_.size(), 2u);
    EXPECT_EQ(db->comandiaux_[0].aux_num, 5);
    EXPECT_EQ(db->comandiaux_[1].aux_num, 7);
    EXPECT_EQ(db->comandiaux_[0].id, id(event));
    EXPECT_EQ(db->comandiaux_[1].id, id(event));
    EXPECT_EQ(db->comandiaux_[0].descrizione, std::wstring(48, L'e'));
}

} // namespace
