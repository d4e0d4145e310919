// The program started with "test-prog" on saved IP plants, as a user starts it: an Ossel gateway
// of a "Zefra/LAN plant" reached over TCP (the device emulator playing the gateway on the
// gateways' port of 127.0.0.1, the HTTP test server taking the plant backup), and the call
// server of a "Zefra Multi server" plant, which the program refuses while no call-server
// database writer is installed.
#include "aspects/install.hpp"
#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document_file.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/headless_factory.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip_catalogue/install.hpp"
#include "link/http_test_server.hpp"
#include "link/sshd_server.hpp"
#include "programming/emulated_run.hpp"
#include "shell/settings.hpp"
#include "test_prog_fixture.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "support/sqlite_loader.hpp"

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using plant::vertex_handle_t;

struct value_t {
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
    bool operator==(const value_t&) const = default;
};

// The program's folders (those of the run) for the settings and files the test writes for it.
struct program_folders_t {
    explicit program_folders_t(const fs::path& folder)
        : config("XDG_CONFIG_HOME", (folder / "config").string()), state("XDG_STATE_HOME", (folder / "state").string()),
          home("HOME", (folder / "home").string())
    {
    }
    e2e::env_scope_t config, state, home;
};

struct ip_devices_run : ::testing::Test, e2e::program_run_t {
    ip_devices_run()
    {
        plant::install_aspects();
        plant::install_ip_catalogue();
        plant_file = folder / "ip.quor-zefra";
    }

    // A device setting of the program's own configuration (the run's folder).
    void set_program_setting(const std::wstring& key, const std::wstring& value)
    {
        const program_folders_t folders(folder);
        cfg::set_device_setting(key, value);
    }

    // A plant of the kind with one device of the type on its root (made by the registered
    // type, as a drop makes it), named `name` with the identifier and, for a gateway, the
    // address (a call server's identifier is its address), saved to the plant file.
    void save_plant(doc::document_t* (*kind)(bool), const wchar_t* key, const wchar_t* name,
                    const wchar_t* identifier, const wchar_t* address)
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> document(kind(false));
        document->set_new_document(true);
        auto& graph = document->plant_;
        const vertex_handle_t root = plant::find_root_node(graph);
        {
            doc::transaction_t action(*document);
            doc::node_init_t init;
            init.name = name;
            const vertex_handle_t device = doc::registered_device_type(key).create_node(*document, init);
            ASSERT_TRUE(device) << to_utf8(key);
            vertex_handle_t pad = graph.find_pad(root, plant::ipplant_e);
            if (!pad)
                pad = plant::add_own_pad(graph, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
            document->add_edge(pad, device, 0, plant::attach_color_e);
            auto& node = dynamic_cast<plant::node_physical_t&>(graph.data(device));
            node.set_identifier(identifier);
            if (auto* gateway = dynamic_cast<plant::node_ossel_t*>(&node))
                gateway->ip_ = address;
        }
        doc::save_document_file(*document, plant_file.wstring());
    }

    // Starts the emulator on TCP 127.0.0.1 with `options`, recording what it takes, and points
    // the gateways' port at it.
    void start_tcp_emulator(std::vector<std::string> options)
    {
        options.insert(options.end(), {"--record-values", values.string()});
        emulator = test::emulator_process_t::start(test::emulator_process_t::mode_e::tcp, options);
        set_program_setting(L"gateway-tcp-port", std::to_wstring(emulator->port()));
    }

    std::vector<value_t> taken() const { return test::recorded_items<value_t>(values, 0); }

    // The "Zefra/LAN plant" with the gateway "Gateway" (300001, 127.0.0.1), the HTTP server
    // on the gateways' HTTP port and the emulator playing the gateway with `options`.
    void start_lan_gateway(const std::vector<std::string>& options)
    {
        save_plant(doc::make_document_ossel, L"block_ossel", L"Gateway", L"300001", L"127.0.0.1");
        set_program_setting(L"gateway-http-port", std::to_wstring(http.port()));
        std::vector<std::string> all{"--gateway", "--ossel", "on"};
        all.insert(all.end(), options.begin(), options.end());
        start_tcp_emulator(all);
    }

    ip_test::layers_t layers;
    fs::path plant_file;
    test::http_test_server_t http;
};

TEST_F(ip_devices_run, the_lan_gateway_takes_its_pool_over_tcp_and_its_backup_over_http)
{
    start_lan_gateway({"--ossel-address", "127.0.0.1"});

    EXPECT_EQ(run_program(plant_file, "Gateway"), 0) << read_text(folder / "stderr.txt");
    EXPECT_EQ(lines("ossel-question "), std::vector<std::string>{"ossel-question 0"});
    const std::vector<value_t> values = taken();
    ASSERT_GE(values.size(), 11u) << read_text(folder / "values.txt");
    EXPECT_EQ(values[0], (value_t{2, {'G', 'a', 't', 'e', 'w', 'a', 'y', 0}}));
    const auto has = [&](std::uint16_t id) {
        return std::any_of(values.begin(), values.end(), [&](const value_t& v) { return v.id == id; });
    };
    EXPECT_TRUE(has(56)) << "the content flags";
    EXPECT_TRUE(has(0x403D));
    EXPECT_TRUE(has(0x403A)) << "the session gateway's plant-wide lists";
    EXPECT_TRUE(lines("ossel-oversize ").empty());
    // The backup of the saved plant went to the gateway.
    const std::string body = http.last_upload_body();
    EXPECT_EQ(body.rfind("--abc--\r\nplant.bak\r\n", 0), 0u) << body.substr(0, 200);
    EXPECT_TRUE(http.has_file("plant.bak"));
}

TEST_F(ip_devices_run, a_gateway_that_answers_for_another_address_gets_its_pool_and_no_backup)
{
    start_lan_gateway({"--ossel-address", "10.0.0.44"});

    EXPECT_EQ(run_program(plant_file, "Gateway"), 0) << read_text(folder / "stderr.txt");
    const std::vector<value_t> values = taken();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0].id, 2);
    EXPECT_TRUE(std::none_of(values.begin(), values.end(), [](const value_t& v) { return v.id == 0x403A; }));
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(ip_devices_run, a_gateway_that_does_not_answer_fails_the_run)
{
    start_lan_gateway({"--ossel-reply", "silent"});

    EXPECT_NE(run_program(plant_file, "Gateway"), 0) << read_text(folder / "stderr.txt");
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(http.requests().empty());
}

// The call server gets the plant's database script when its features say it is up to date;
// otherwise the run fails naming the reason and leaves nothing on the server.
TEST_F(ip_devices_run, the_call_server_gets_its_database_only_when_up_to_date)
{
    save_plant(doc::make_document_wan, L"server_sip", L"Server", L"127.0.0.1", L"");
    std::string why_not;
    const std::unique_ptr<test::sshd_server_t> sshd = test::sshd_server_t::start(why_not);
    if (!sshd)
        GTEST_SKIP() << "no sshd: " << why_not;
    const program_folders_t folders(folder);
    test::use_as_service_account(*sshd);
    test::trust_host_key(*sshd);
    start_tcp_emulator({"--gateway"});

    // Without features.xml (no callcode, no aux, ...): refused, nothing uploaded.
    sshd->remove_features();
    int code = run_program(plant_file, "Server");
    std::string err = read_text(folder / "stderr.txt");
    EXPECT_NE(code, 0) << err;
    EXPECT_NE(err.find("test-prog: Server 127.0.0.1 - Cannot complete programming: server not up to date"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(sshd->home() + "/plant.sql"));
    EXPECT_TRUE(taken().empty());

    // Up to date: the script arrives with CR LF line ends and loads into a call server's
    // database under the test schema.
    sshd->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "sqlite3", "videoconf"});
    code = run_program(plant_file, "Server");
    err = read_text(folder / "stderr.txt");
    ASSERT_TRUE(fs::exists(sshd->home() + "/plant.sql")) << err;
    const std::string script = read_text(sshd->home() + "/plant.sql");
    EXPECT_EQ(script.rfind("DELETE FROM plant_tree;\r\n---\r\n", 0), 0u) << script.substr(0, 200);
    EXPECT_NE(script.find("update CONFIGURAZIONE_GENERALE set pilka_call_timeout=60, pilka_fallback_timeout=20;\r\n"),
              std::string::npos);
    if (sqlite_test::sqlite3_available()) {
        sqlite_test::database_t server(sqlite_test::server_schema(), false);
        std::string lf;
        for (char c : script)
            if (c != '\r')
                lf += c;
        const auto loaded = server.load(lf);
        EXPECT_TRUE(loaded.ok()) << loaded.errors;
    }
}

} // namespace
