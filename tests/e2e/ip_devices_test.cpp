// The program started with "test-prog" on saved IP plants, as a user starts it: an Ossel gateway
// of a "Zefra/LAN plant" reached over TCP (the device emulator playing the gateway on the
// gateways' port of 127.0.0.1, the HTTP test server taking the plant backup); the Kit plant's
// gateway posting its "plant.sql"; the call server of a "Zefra Multi server" plant over SSH
// (sshd on 127.0.0.1: both script forms against golden files, the features check and
// "tolerant", changed and unknown host keys); a KESTRO 7 master and a master Kelvane panel
// receiving "ServerPlant.sql" in their "progdata.bz2".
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
#include "link/http_test_server.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/emulated_run.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"
#include "ip_plant_file.hpp"
#include "test_prog_fixture.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "support/sqlite_loader.hpp"
#include "program/program_install.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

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
        program::install_program_up_to<"ip_catalogue">();
        plant_file = folder / "ip.quor-zefra";
    }

    // A device setting of the program's own configuration (the run's folder).
    void set_program_setting(const std::wstring& key, const std::wstring& value)
    {
        const program_folders_t folders(folder);
        cfg::set_device_setting(key, value);
    }

    // The plant of one device (e2e::save_one_device_plant) in the plant file.
    void save_plant(doc::document_t* (*kind)(bool), const wchar_t* key, const wchar_t* name,
                    const wchar_t* identifier, const wchar_t* address,
                    const std::function<void(plant::node_physical_t&)>& configure = {})
    {
        e2e::save_one_device_plant(plant_file, kind, key, name, identifier, address, configure);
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
        std::vector<std::string> all{"--gateway", "--ossel", "on", "--id", "0x300001"};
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

// A gateway that announces another identifier than the one on its page is another device: it
// is not programmed (no question, no pool, no backup), the run fails naming both identifiers
// and saves nothing; the gateway the page names is programmed.
TEST_F(ip_devices_run, a_gateway_with_another_identifier_than_its_page_is_not_programmed)
{
    const std::string device = "Gateway 300001 - You are connected to the wrong device (ID 00300002 instead of 300001)";
    start_lan_gateway({"--id", "0x300002"});
    const std::string stored = read_text(plant_file);

    EXPECT_EQ(run_program(plant_file, "Gateway"), 1);
    const std::string errors = read_text(folder / "stderr.txt");
    EXPECT_NE(errors.find("test-prog: Programming failed on:\ntest-prog: " + device), std::string::npos) << errors;
    EXPECT_EQ(errors.find("done successfully"), std::string::npos) << errors;
    EXPECT_NE(read_text(folder / "diagnostic.txt").find(device), std::string::npos);
    EXPECT_TRUE(lines("ossel-question ").empty()) << "nothing was sent to it";
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(read_text(plant_file), stored);

    emulator->stop();
    emulator.reset();
    start_lan_gateway({"--id", "0x300001"});
    EXPECT_EQ(run_program(plant_file, "Gateway"), 0) << read_text(folder / "stderr.txt");
    EXPECT_FALSE(taken().empty());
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
    EXPECT_NE(err.find("test-prog: Server 127.0.0.1 - Cannot complete programming: server not up to date - the "
                       "server's feature list \"features.xml\" is missing or unreadable in the home folder of the "
                       "service user"),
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

// ---- the call server's forms, its host key and the tolerant option ----

// Every feature that makes a call server up to date, with or without the SQLite form.
std::vector<std::string> up_to_date(bool sqlite3)
{
    std::vector<std::string> features{"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "videoconf"};
    if (sqlite3)
        features.push_back("sqlite3");
    return features;
}

std::string without_cr(const std::string& text)
{
    std::string lf;
    for (char c : text)
        if (c != '\r')
            lf += c;
    return lf;
}

// The golden script (stored with LF line ends; LZ_WRITE_GOLDEN=1 rewrites it from `crlf`)
// against what arrived with CR LF.
void expect_golden_crlf(const std::string& file, const std::string& crlf)
{
    const fs::path golden = fs::path(LZ_SOURCE_DIR) / "tests/data/callserver" / file;
    if (std::getenv("LZ_WRITE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << without_cr(crlf);
    ASSERT_TRUE(fs::exists(golden)) << golden;
    std::string expected;
    for (char c : read_text(golden)) {
        if (c == '\n')
            expected += '\r';
        expected += c;
    }
    EXPECT_EQ(crlf, expected) << golden;
}

struct call_server_run : ip_devices_run {
    void SetUp() override
    {
        sshd = test::sshd_server_t::start(why_not);
        if (!sshd)
            GTEST_SKIP() << "no sshd: " << why_not;
        save_plant(doc::make_document_wan, L"server_sip", L"Server", L"127.0.0.1", L"");
        const program_folders_t folders(folder);
        test::use_as_service_account(*sshd);
        test::trust_host_key(*sshd);
        start_tcp_emulator({"--gateway"});
    }
    std::string uploaded() const { return sshd->home() + "/plant.sql"; }
    // Runs the program on the server; the exit code, stderr in `err`.
    int program_server(const std::vector<std::string>& options = {})
    {
        fs::remove(uploaded());
        const int code = run_program(plant_file, "Server", options);
        err = read_text(folder / "stderr.txt");
        return code;
    }

    std::string why_not, err;
    std::unique_ptr<test::sshd_server_t> sshd;
};

// The two forms of the script reach the server byte for byte as the golden files hold them
// (CR LF line ends), the same bytes run after run; the SQLite form loads into sqlite3.
TEST_F(call_server_run, each_form_arrives_as_its_golden_file)
{
    struct case_t {
        bool sqlite3;
        const char* golden;
    };
    for (const case_t c : {case_t{true, "e2e_call_server.sqlite.sql"}, case_t{false, "e2e_call_server.sql"}}) {
        SCOPED_TRACE(c.golden);
        sshd->write_features(up_to_date(c.sqlite3));
        EXPECT_EQ(program_server(), 0) << err;
        ASSERT_TRUE(fs::exists(uploaded())) << err;
        const std::string first = read_text(uploaded());
        expect_golden_crlf(c.golden, first);
        EXPECT_EQ(program_server(), 0) << err;
        EXPECT_EQ(read_text(uploaded()), first) << "a second run sends other bytes";
        if (c.sqlite3 && sqlite_test::sqlite3_available()) {
            sqlite_test::database_t server(sqlite_test::server_schema(), false);
            const auto loaded = server.load(without_cr(first));
            EXPECT_TRUE(loaded.ok()) << loaded.errors;
        }
    }
}

// A server that lacks a feature, or whose features cannot be read, is refused before
// anything is uploaded; "tolerant" sends the script all the same.
TEST_F(call_server_run, tolerant_sends_to_a_server_that_is_not_up_to_date)
{
    struct case_t {
        const char* what;
        std::optional<std::vector<std::string>> features; // none: no features.xml
    };
    std::vector<std::string> without_callcode = up_to_date(true);
    std::erase(without_callcode, "callcode");
    for (const case_t& c : {case_t{"without callcode", without_callcode}, case_t{"no features.xml", std::nullopt}}) {
        SCOPED_TRACE(c.what);
        if (c.features)
            sshd->write_features(*c.features);
        else
            sshd->remove_features();
        EXPECT_NE(program_server(), 0) << err;
        EXPECT_NE(err.find("Server 127.0.0.1 - Cannot complete programming: server not up to date"), std::string::npos)
            << err;
        EXPECT_FALSE(fs::exists(uploaded()));

        EXPECT_EQ(program_server({"--tolerant=1"}), 0) << err;
        ASSERT_TRUE(fs::exists(uploaded())) << err;
        EXPECT_NE(read_text(uploaded()).find("INSERT INTO \r\nserver "), std::string::npos);
    }
}

// A host key other than the stored one is refused before the password goes: nothing is
// uploaded, and the run fails naming it.
TEST_F(call_server_run, a_changed_host_key_is_refused_and_nothing_is_uploaded)
{
    sshd->write_features(up_to_date(true));
    {
        const program_folders_t folders(folder);
        test::trust_host_key(*sshd, sshd->other_key_line());
    }
    EXPECT_NE(program_server(), 0) << err;
    EXPECT_NE(err.find("has changed"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(uploaded()));
    EXPECT_EQ(err.find(sshd->password()), std::string::npos) << "the password reached the output";
}

// A key seen for the first time is not put to anyone in an unattended run: it is refused,
// the run fails naming the key's fingerprint and how to accept it in the window, and nothing
// is uploaded or stored. Once the key is trusted, the run goes without a question.
TEST_F(call_server_run, an_unknown_host_key_is_refused_unattended_with_its_fingerprint)
{
    sshd->write_features(up_to_date(true));
    std::string known_hosts;
    {
        const program_folders_t folders(folder);
        known_hosts = ssh2::default_known_hosts_path();
    }
    fs::remove(known_hosts);

    EXPECT_NE(program_server(), 0) << err;
    EXPECT_NE(err.find(sshd->host_key_fingerprint()), std::string::npos) << err;
    EXPECT_NE(err.find("answer Yes to the question about its key"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(uploaded()));
    EXPECT_FALSE(fs::exists(known_hosts)) << "a refused key is not stored";
    EXPECT_EQ(err.find(sshd->password()), std::string::npos) << "the password reached the output";

    {
        const program_folders_t folders(folder);
        test::trust_host_key(*sshd);
    }
    EXPECT_EQ(program_server(), 0) << err;
    EXPECT_TRUE(fs::exists(uploaded())) << err;
}

// ---- the Kit plant's gateway ----

// The gateway of a "Zefra/Kit plant" writes the plant's database to "plant.sql" in the
// per-user common folder and posts it after the plant backup: the posted bytes are the file's.
TEST_F(ip_devices_run, the_kit_gateway_posts_the_backup_and_the_local_plant_sql)
{
    save_plant(doc::make_document_ossel_kit, L"block_ossel", L"Gateway", L"380001", L"127.0.0.1");
    set_program_setting(L"gateway-http-port", std::to_wstring(http.port()));
    start_tcp_emulator({"--gateway", "--ossel", "on", "--id", "0x380001", "--ossel-address", "127.0.0.1"});

    EXPECT_EQ(run_program(plant_file, "Gateway"), 0) << read_text(folder / "stderr.txt");
    std::string local;
    {
        const program_folders_t folders(folder);
        local = read_text(to_utf8(vfs::get_common_config_folder()) + "/plant.sql");
    }
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(local.rfind("DELETE FROM plant_tree;\r\n---\r\n", 0), 0u) << local.substr(0, 200);
    std::vector<std::string> names;
    for (const std::string& request : http.requests()) {
        const std::size_t body = request.find("\r\n\r\n--abc--\r\n");
        if (body != std::string::npos)
            names.push_back(request.substr(body + 13, request.find("\r\n", body + 13) - body - 13));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"plant.bak", "plant.sql"}));
    EXPECT_TRUE(http.has_file("plant.bak"));
    EXPECT_EQ(http.file("plant.sql"), local);
    if (sqlite_test::sqlite3_available()) {
        sqlite_test::database_t gateway(sqlite_test::server_schema(), false);
        const auto loaded = gateway.load(without_cr(local));
        EXPECT_TRUE(loaded.ok()) << loaded.errors;
    }
}

// With the emulator down the Kit gateway does not answer: the run fails and nothing is posted;
// with the gateway's HTTP side refusing, the run reports it.
TEST_F(ip_devices_run, the_kit_gateway_reports_the_failure_when_its_peers_are_down)
{
    save_plant(doc::make_document_ossel_kit, L"block_ossel", L"Gateway", L"380001", L"127.0.0.1");
    set_program_setting(L"gateway-http-port", std::to_wstring(http.port()));
    set_program_setting(L"gateway-tcp-port", std::to_wstring(test::free_loopback_port()));
    EXPECT_NE(run_program(plant_file, "Gateway"), 0) << read_text(folder / "stderr.txt");
    EXPECT_TRUE(http.requests().empty());

    start_tcp_emulator({"--gateway", "--ossel", "on", "--id", "0x380001", "--ossel-address", "127.0.0.1"});
    http.set_mode(test::http_test_server_t::mode_e::not_found_e);
    const int code = run_program(plant_file, "Gateway");
    const std::string err = read_text(folder / "stderr.txt");
    // Without its database the gateway has failed; the backup's warning goes with the failure.
    EXPECT_NE(code, 0) << err;
    EXPECT_NE(err.find("Warning: the plant backup did not reach the gateway."), std::string::npos) << err;
    EXPECT_NE(err.find("plant.sql did not reach the gateway."), std::string::npos) << err;
    EXPECT_EQ(http.requests().size(), 2u) << "the backup, then plant.sql";
}

// ---- the monitor master ----

// A KESTRO 7 master gets "progdata.bz2" over SCP holding "Sipconf.sql" and "ServerPlant.sql":
// the plant's database (the SQLite form) followed by the master's call time-out, loading into
// sqlite3; the local copy is the same bytes.
TEST_F(call_server_run, the_monitor_master_gets_server_plant_in_its_archive)
{
    save_plant(doc::make_document_wan, L"kestro_7_ip_master", L"Master", L"", L"", [](plant::node_physical_t& node) {
        auto& master = dynamic_cast<plant::node_ip_master_t&>(node);
        master.account_ = L"00700100001";
        master.ip_ = L"127.0.0.1";
        master.ring_time_ = 45;
    });
    std::vector<std::string> features = up_to_date(true);
    features.push_back("callmode");
    sshd->write_features(features);
    const std::string archive = sshd->home() + "/progdata.bz2";
    fs::remove(archive);

    EXPECT_EQ(run_program(plant_file, "Master"), 0) << read_text(folder / "stderr.txt");
    ASSERT_TRUE(fs::exists(archive)) << read_text(folder / "stderr.txt");
    const fs::path unpacked = folder / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_EQ(test::run_program({"/usr/bin/tar", "-xjf", archive, "-C", unpacked.string()}), 0);
    const std::string server_plant = read_text(unpacked / "ServerPlant.sql");
    const std::string update = "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=45;\n";
    ASSERT_GT(server_plant.size(), update.size());
    EXPECT_EQ(server_plant.rfind("DELETE FROM plant_tree;\n---\n", 0), 0u) << server_plant.substr(0, 200);
    EXPECT_EQ(server_plant.substr(server_plant.size() - update.size()), update);
    EXPECT_NE(server_plant.find("INSERT INTO \nsip_buddies "), std::string::npos);
    EXPECT_EQ(server_plant.find("Call-server database not available"), std::string::npos);
    {
        const program_folders_t folders(folder);
        EXPECT_EQ(read_text(to_utf8(vfs::get_common_config_folder()) + "/127.0.0.1ServerPlant.sql"), server_plant);
    }
    EXPECT_TRUE(fs::exists(unpacked / "Sipconf.sql"));
    if (sqlite_test::sqlite3_available()) {
        sqlite_test::database_t master(sqlite_test::server_schema(), false);
        const auto loaded = master.load(server_plant);
        EXPECT_TRUE(loaded.ok()) << loaded.errors;
        EXPECT_EQ(master.value("SELECT pilka_call_timeout FROM CONFIGURAZIONE_GENERALE;"), "45");
    }
}

// ---- the master IP panel ----

// The master Kelvane of a "Plate IP serverless" plant: its file set in "progdata.bz2" holds
// "ServerPlant.sql", the plant's database (the SQLite form) followed by the panel's Pilka
// time-outs, which loads into sqlite3.
TEST_F(call_server_run, the_master_ip_panel_gets_server_plant_in_its_file_set)
{
    save_plant(doc::make_document_plate_serverless, L"plate-kelvane", L"Entrance", L"", L"",
               [](plant::node_physical_t& node) {
                   auto& panel = dynamic_cast<plant::node_plate_ip_t&>(node);
                   panel.master_ = 1;
                   panel.ip_ = L"127.0.0.1";
                   panel.ring_time_ = 30;
                   panel.forw_time_ = 20;
               });
    std::vector<std::string> features = up_to_date(true);
    for (const char* more : {"serverless", "tones_io_rele", "multishortnumber", "sn", "alphanumericcodes", "callmode",
                             "appremotecmds"})
        features.push_back(more);
    sshd->write_features(features);
    const std::string archive = sshd->home() + "/progdata.bz2";
    fs::remove(archive);

    EXPECT_EQ(run_program(plant_file, "Entrance"), 0) << read_text(folder / "stderr.txt");
    ASSERT_TRUE(fs::exists(archive)) << read_text(folder / "stderr.txt");
    const fs::path unpacked = folder / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_EQ(test::run_program({"/usr/bin/tar", "-xjf", archive, "-C", unpacked.string()}), 0);
    const std::string server_plant = read_text(unpacked / "ServerPlant.sql");
    const std::string update = "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=30, pilka_fallback_timeout=20;\n";
    ASSERT_GT(server_plant.size(), update.size());
    EXPECT_EQ(server_plant.rfind("DELETE FROM plant_tree;\n---\n", 0), 0u) << server_plant.substr(0, 200);
    EXPECT_EQ(server_plant.substr(server_plant.size() - update.size()), update);
    EXPECT_NE(server_plant.find("INSERT INTO \nsip_buddies "), std::string::npos);
    for (const char* name : {"Sipconf.sql", "Plant.sql", "LPCconf.json", "ZEFRAconf.sql", "System.sql",
                             "LocalEventRules.sql"})
        EXPECT_TRUE(fs::exists(unpacked / name)) << name;
    if (sqlite_test::sqlite3_available()) {
        sqlite_test::database_t panel(sqlite_test::server_schema(), false);
        const auto loaded = panel.load(server_plant);
        EXPECT_TRUE(loaded.ok()) << loaded.errors;
        EXPECT_EQ(panel.value("SELECT pilka_fallback_timeout FROM CONFIGURAZIONE_GENERALE;"), "20");
    }
}

} // namespace
