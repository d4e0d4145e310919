// The database a Zefra/Kit plant's Ossel writes for itself ("plant.sql", as its programming
// writes it) lists the plant's users that hang under the gateway: loaded into sqlite3 under the
// call server's schema, its user rows are those of the mobile apps on the IP unit and on the
// gateway's Wi-Fi side.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "addressing/allocation.hpp"
#include "common/callserver/callserver_fixture.hpp"
#include "common/callserver/server_script_checks.hpp"
#include "core/device_type.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/dragndrop.hpp"
#include "ip/sip_sql.hpp"

namespace {

using callserver_test::vertex_handle_t;

struct kit_plant_sql : ::testing::Test, callserver_test::callserver_layers_t {
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    std::unique_ptr<doc::document_t> document{doc::make_document_ossel_kit(false)};
    plant::plant_t& plant = document->plant_;

    // A node of the type made as its drop makes it (create_node) and linked on the parent's pad.
    vertex_handle_t add(const std::wstring& key, vertex_handle_t parent, plant::category_t category,
                        const std::wstring& name, const std::wstring& identifier = L"")
    {
        doc::node_init_t init;
        init.name = name;
        init.identifier = identifier;
        const vertex_handle_t v = doc::registered_device_type(key).create_node(*document, init);
        EXPECT_TRUE(v && document->attach_to_pad(parent, v, category)) << to_utf8(key);
        return v;
    }
};

TEST_F(kit_plant_sql, the_gateways_database_lists_the_users_under_it)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed";
    vertex_handle_t gateway = nullptr;
    {
        doc::transaction_t action(*document);
        gateway = add(L"block_ossel", plant::find_root_node(plant), plant::ipplant_e, L"Kit gateway", L"380001");
        dynamic_cast<plant::node_ossel_t&>(plant.data(gateway)).ip_ = L"127.0.0.1";
        const vertex_handle_t unit = add(L"user-ip", gateway, plant::user_ip_e, L"Flat 1");
        add(L"generic-ios", unit, plant::receiver_ip_e, L"Phone 1");
        add(L"user-kestro", gateway, plant::user_kestro_e, L"Flat 2");
        const vertex_handle_t wifi = add(L"user-kestro-wifi", gateway, plant::user_kestro_wifi_e, L"Wifi side");
        add(L"generic-ios", wifi, plant::receiver_ip_e, L"Phone 2");
        plant::tree_walk_categories_t walker(plant::tree_categories());
        plant::addresses::allocate_addresses(*document, walker, plant::find_root_node(plant));
        action.commit();
    }
    const std::string path = temp.path("plant.sql");
    net::write_server_database_file(plant, from_utf8(path), net::server_features_t{}, gateway, false);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream script;
    script << in.rdbuf();

    sqlite_test::database_t db(sqlite_test::server_schema(), false);
    const auto loaded = db.load(script.str());
    ASSERT_TRUE(loaded.ok()) << loaded.errors;
    const auto rows = db.query("SELECT descrizione FROM utenti ORDER BY descrizione");
    std::vector<std::string> users;
    for (const auto& row : rows)
        users.push_back(row.at(0));
    EXPECT_EQ(users, (std::vector<std::string>{"Phone 1", "Phone 2"}));
    EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
}

} // namespace
