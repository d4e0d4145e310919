// The whole file set of the IP test plant's two panels: the entries equal the golden files
// (tests/data/ip_panels; LZ_WRITE_GOLDEN=1 writes them anew), "LPCconf.json" parses as JSON, and
// every SQL script runs in Debian's sqlite3 with -bail against the panel database's tables,
// which then hold the rows and settings the plant gives; each "---" chunk loaded on its own
// gives the same tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "ip_plant_fixture.hpp"
#include "programming/fake_helper.hpp"
#include "shell/archive_writers.hpp"
#include "support/sqlite_loader.hpp"

namespace ip_plant_scripts_test {

namespace fs = std::filesystem;
using ip_plant_test::archive_file_t;
using plant::vertex_handle_t;
using rows_t = std::vector<std::vector<std::string>>;

struct ip_plant_scripts : ::testing::Test, ip_plant_test::ip_plant_fixture_t {
    // The panel's file set as the run builds it, read back from the archive.
    std::vector<archive_file_t> files_of(vertex_handle_t panel_vertex, const plant::plate_info_t::device_info_t& info)
    {
        test::fake_helper_t helper(&document);
        std::unique_ptr<vfs::file_system_write_t> archive;
        net::packet_t packet(2048);
        panel(panel_vertex).build_config_files(archive, helper, panel_vertex, packet, info);
        return ip_plant_test::read_archive(packet.data(), packet.size());
    }
    std::string id_of(vertex_handle_t v) { return std::to_string(graph().get_vertex_id(v)); }

    // Every SQL file of the set loaded, in set order, into one database; each must run.
    void load_all(const std::vector<archive_file_t>& files, const sqlite_test::database_t& db, bool chunked)
    {
        for (const auto& file : files) {
            if (file.name.size() < 4 || file.name.substr(file.name.size() - 4) != ".sql")
                continue;
            const sqlite_test::result_t result = chunked ? db.load_chunks(file.content) : db.load(file.content);
            EXPECT_TRUE(result.ok()) << file.name << ": " << result.exit_code << " " << result.errors;
        }
    }
};

fs::path ip_golden_path(const std::string& panel_folder, const std::string& name)
{
    return fs::path(LZ_SOURCE_DIR) / "tests/data/ip_panels" / panel_folder / name;
}

std::string ip_golden_read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ip_plant_scripts, the_entries_equal_the_golden_files_and_the_json_parses)
{
    const bool write = std::getenv("LZ_WRITE_GOLDEN") != nullptr;
    struct case_t {
        const char* folder;
        vertex_handle_t panel;
        plant::plate_info_t::device_info_t info;
        std::size_t entries;
    };
    for (const case_t& c : {case_t{"kelvane", kelvane, kelvane_info(), 7}, case_t{"ip_av", ip_av, ip_av_info(), 6}}) {
        SCOPED_TRACE(c.folder);
        const auto files = files_of(c.panel, c.info);
        ASSERT_EQ(files.size(), c.entries);
        for (const auto& file : files) {
            const fs::path golden = ip_golden_path(c.folder, file.name);
            if (write) {
                fs::create_directories(golden.parent_path());
                std::ofstream(golden, std::ios::binary) << file.content;
                continue;
            }
            ASSERT_TRUE(fs::exists(golden)) << golden;
            EXPECT_EQ(file.content, ip_golden_read(golden)) << golden;
            if (file.name == "LPCconf.json") {
                boost::property_tree::ptree json;
                std::istringstream in(file.content);
                EXPECT_NO_THROW(boost::property_tree::read_json(in, json)) << file.content;
                EXPECT_FALSE(json.empty());
            }
        }
    }
    if (write)
        GTEST_SKIP() << "wrote the golden files";
}

TEST_F(ip_plant_scripts, the_master_kelvanes_scripts_fill_the_panel_database)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed";
    const auto files = files_of(kelvane, kelvane_info());
    ASSERT_EQ(files.size(), 7u);
    sqlite_test::database_t db;
    load_all(files, db, false);

    // The users the panel calls (Block A in walk order), then the panel itself (address
    // category 13: contact type 1).
    EXPECT_EQ(db.query("SELECT id, description, type FROM contact ORDER BY rowid"),
              (rows_t{{id_of(flat_1), "Flat 1", "0"},
                      {id_of(flat_2), "Flat 2", "0"},
                      {id_of(flat_4), "Flat 4", "0"},
                      {id_of(kelvane), "Entrance", "1"}}));
    // Each user's own extension (type 0), its receivers with the type of its address category:
    // 1 for Flat 1's, -1 read back as 4294967295 for Flat 4's (no category).
    EXPECT_EQ(db.query("SELECT description, type, quorL3Address, shortNumber, contact_id FROM extension ORDER BY id"),
              (rows_t{{"Flat 1", "0", "00000101", "101", id_of(flat_1)},
                      {"Flat 1 phone", "1", "00E60001", "NULL", id_of(flat_1)},
                      {"Flat 2", "0", "00000102", "102", id_of(flat_2)},
                      {"Flat 4", "0", "00D20001", "104", id_of(flat_4)},
                      {"Flat 4 phone", "4294967295", "00E60004", "NULL", id_of(flat_4)},
                      {"Entrance", "0", "00E00000", "NULL", id_of(kelvane)}}));
    EXPECT_EQ(db.value("SELECT typeof(type) FROM extension WHERE description = 'Flat 4 phone'"), "integer");
    EXPECT_EQ(db.query("SELECT description, contact_id FROM contact_member"), (rows_t{{"Flat 1 family", id_of(flat_1)}}));
    EXPECT_EQ(db.count("keypad_button"), 3u);
    // The badge padded to 16 characters and the keypad code, as digests.
    EXPECT_EQ(db.query("SELECT code, code_type, input_addr FROM codes ORDER BY rowid"),
              (rows_t{{"856cf12f08fb5df6a3fc3e6afb50db0d", "2", "1"}, {"81dc9bdb52d04dc20036dbd8313ed055", "0", "2"}}));
    EXPECT_EQ(db.query("SELECT code FROM language"), (rows_t{{"en"}}));
    // The master: call mode on, its time-outs, its device parameters, the call server's time-outs.
    EXPECT_EQ(db.value("SELECT callmode FROM setting_call_mode WHERE id = 1"), "1");
    EXPECT_EQ(db.query("SELECT ringing_timeout, conversation_timeout FROM setting_pilka_timeout"), (rows_t{{"30", "60"}}));
    EXPECT_EQ(db.query("SELECT ID, DEVICE_NAME, L3_ADDR FROM DEVICE_PARAMS"), (rows_t{{"1", "Entrance", "14680064"}}));
    EXPECT_EQ(db.query("SELECT pilka_call_timeout, pilka_fallback_timeout FROM CONFIGURAZIONE_GENERALE"),
              (rows_t{{"30", "20"}}));
    EXPECT_EQ(db.query("SELECT capture, device, devicesetup FROM video"),
              (rows_t{{"1", "Pexo264Ext: rtsp", "rtsp://127.0.0.1:554/main rtsp://127.0.0.1:554/low"}}));
    EXPECT_EQ(db.count("proxy_x"), 1u);
    EXPECT_EQ(db.value("SELECT reg_proxy FROM proxy_x"), "sip:127.0.0.1");
    EXPECT_EQ(db.count("auth_info_x"), 1u);
    EXPECT_EQ(db.query("SELECT TONE_MODE FROM SETTING_VE_TONE WHERE TONE_MODE IS NULL"), rows_t{})
        << "every tone type set";

    sqlite_test::database_t chunked;
    load_all(files, chunked, true);
    EXPECT_EQ(chunked.tables(), db.tables());
}

TEST_F(ip_plant_scripts, the_ip_av_panels_scripts_fill_the_panel_database)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed";
    const auto files = files_of(ip_av, ip_av_info());
    ASSERT_EQ(files.size(), 6u);
    sqlite_test::database_t db;
    load_all(files, db, false);

    EXPECT_EQ(db.query("SELECT id, description, type FROM contact ORDER BY rowid"),
              (rows_t{{id_of(flat_3), "Flat 3", "0"}, {id_of(ip_av), "Side gate", "1"}}));
    EXPECT_EQ(db.count("extension"), 2u);
    EXPECT_EQ(db.count("keypad_button"), 1u);
    EXPECT_EQ(db.count("codes"), 0u) << "only a Kelvane has codes of its own";
    EXPECT_EQ(db.count("language"), 0u);
    // Below the plant's master (call mode on) and registered at the master's address.
    EXPECT_EQ(db.value("SELECT callmode FROM setting_call_mode WHERE id = 1"), "1");
    EXPECT_EQ(db.value("SELECT reg_proxy FROM proxy_x"), "sip:127.0.0.1");
    EXPECT_EQ(db.query("SELECT ID, DEVICE_NAME, L3_ADDR FROM DEVICE_PARAMS"), (rows_t{{"1", "Side gate", "14680065"}}));
    EXPECT_EQ(db.value("SELECT pilka_call_timeout FROM CONFIGURAZIONE_GENERALE"), "NULL") << "no server file";

    sqlite_test::database_t chunked;
    load_all(files, chunked, true);
    EXPECT_EQ(chunked.tables(), db.tables());
}

} // namespace ip_plant_scripts_test
