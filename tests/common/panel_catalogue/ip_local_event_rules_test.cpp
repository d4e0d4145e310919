// "LocalEventRules.sql": the access codes and event rules taken from a Kelvane panel's
// programming values (badges padded and hashed, keypad codes without their "R", the first
// entry of a code kept, entry numbers and relay bytes carried over), and the file of the
// writer for Kelvane and other panels, loaded into sqlite3.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "builders_fixture.hpp"
#include "devtypes/prog_value.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/fake_helper.hpp"
#include "support/sqlite_loader.hpp"

namespace local_rules_test {

using namespace builders_test;
using plant::vertex_handle_t;
namespace ps = net::panel_sql;

const std::string badge_04a1b2c3 = "856cf12f08fb5df6a3fc3e6afb50db0d";
const std::string keypad_1234 = "81dc9bdb52d04dc20036dbd8313ed055";

net::prog_value_t bytes_value(std::uint16_t id, const std::string& bytes)
{
    return net::prog_value_t(id, bytes.data(), bytes.size());
}

// Value 36: flags, the number (with bit 0), the text and its zero byte.
net::prog_value_t entry(std::uint8_t flags, std::uint32_t number, const std::string& text)
{
    std::string bytes(1, static_cast<char>(flags));
    if (flags & 1)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
    bytes += text;
    bytes += '\0';
    return bytes_value(36, bytes);
}

// Value 25: event, group and mask, low bytes first.
net::prog_value_t rule(std::uint8_t event, std::uint32_t group, std::uint32_t mask)
{
    std::string bytes(1, static_cast<char>(event));
    for (const std::uint32_t v : {group, mask})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes_value(25, bytes);
}

constexpr std::uint8_t badge_flags = 12 | 1;
constexpr std::uint8_t keypad_flags = 4 | 1;

struct codes_case_t {
    const char* name;
    std::vector<net::prog_value_t> values;
    std::vector<ps::codes_row_t> codes;
    std::vector<ps::event_rules_row_t> rules;
};

TEST(LocalEventRules, CodesAndRulesFromThePool)
{
    const codes_case_t cases[] = {
        {"badge padded to 16", {entry(badge_flags, 7, "04A1B2C3")}, {{badge_04a1b2c3, 2, 7}}, {}},
        {"keypad code without its R", {entry(keypad_flags, 8, "R1234")}, {{keypad_1234, 0, 8}}, {}},
        {"same code twice keeps the first number",
         {entry(keypad_flags, 8, "R1234"), entry(keypad_flags, 9, "R1234")},
         {{keypad_1234, 0, 8}},
         {}},
        {"badge letters lowered before the digest",
         {entry(badge_flags, 1, "04a1b2c3"), entry(badge_flags, 2, "04A1B2C3")},
         {{badge_04a1b2c3, 2, 1}},
         {}},
        {"badge and keypad code of the same characters",
         {entry(badge_flags, 1, "1234"), entry(keypad_flags, 2, "R1234")},
         {{"3829b263453a33c5a42b7846b195eb11", 2, 1}, {keypad_1234, 0, 2}},
         {}},
        {"entry without bit 0 takes the previous number",
         {entry(badge_flags, 40, "04A1B2C3"), entry(4, 0, "R12")},
         {{badge_04a1b2c3, 2, 40}, {"c20ad4d76fe97759aa27a0c99bff6710", 0, 40}},
         {}},
        {"keypad code ends at a second R", {entry(keypad_flags, 3, "R1234R99")}, {{keypad_1234, 0, 3}}, {}},
        {"badge text cut at 16 bytes",
         {entry(badge_flags, 3, "0123456789ABCDEFXYZ")},
         {{"4032af8d61035123906e58e067140cc5", 2, 3}},
         {}},
        {"other entry kinds ignored",
         {entry(8 | 1, 1, "X"), entry(4 | 2 | 1, 2, "R1"), entry(2 | 1, 3, "Y"), entry(1, 4, "Z")},
         {},
         {}},
        {"event rule before any value 24", {rule(4, 0x010203, 0xFFFFFF00)}, {}, {{0, 0x010203, -256, -1, 4}}},
        {"event rule takes the last byte of the latest value 24",
         {bytes_value(24, std::string("\x01\x00\x07", 3)), rule(2, 5, 6), bytes_value(24, "\x03"), rule(9, 7, 8)},
         {},
         {{0, 5, 6, 7, 2}, {0, 7, 8, 3, 9}}},
        {"short values skipped",
         {bytes_value(25, "\x01\x02"), bytes_value(36, ""), bytes_value(36, "\x0D\x01"), bytes_value(24, "")},
         {},
         {}},
    };
    for (const auto& c : cases) {
        net::prog_pool_t pool;
        pool.values_ = c.values;
        pool.push_back(net::make_prog_value_u8(74, 9)); // other values are ignored
        std::vector<ps::codes_row_t> codes;
        std::vector<ps::event_rules_row_t> rules;
        ps::collect_local_codes(pool, codes, rules);
        ASSERT_EQ(codes.size(), c.codes.size()) << c.name;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(codes[i].code, c.codes[i].code) << c.name;
            EXPECT_EQ(codes[i].code_type, c.codes[i].code_type) << c.name;
            EXPECT_EQ(codes[i].input_addr, c.codes[i].input_addr) << c.name;
        }
        ASSERT_EQ(rules.size(), c.rules.size()) << c.name;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i].addr_group, c.rules[i].addr_group) << c.name;
            EXPECT_EQ(rules[i].addr_mask, c.rules[i].addr_mask) << c.name;
            EXPECT_EQ(rules[i].rele, c.rules[i].rele) << c.name;
            EXPECT_EQ(rules[i].event, c.rules[i].event) << c.name;
        }
    }
}

struct local_rules_fixture : ::testing::Test {
    ~local_rules_fixture() override
    {
        plant::catalogue_services() = saved_services;
        plant::pool_contributors() = saved_contributors;
    }

    vertex_handle_t kelvane()
    {
        const vertex_handle_t v = plant::build_kelvane_panel(
            fx.document, panel_type_t<ti::plate_kelvane, ip_kind>::instance(), fx.record(L"Touch"));
        fx.commit();
        return v;
    }
    vertex_handle_t ip_a()
    {
        const vertex_handle_t v =
            plant::build_ip_panel(fx.document, panel_type_t<ti::plate_ip_a, ip_kind>::instance(), fx.record(L"Gate"));
        fx.commit();
        return v;
    }
    std::string file(vertex_handle_t v)
    {
        test::fake_helper_t helper(&fx.document);
        plant::plate_info_t::device_info_t info;
        info.read_failed = false;
        std::ostringstream out;
        auto& panel = dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(v));
        EXPECT_TRUE(panel.write_local_event_rules_sql(out, helper, info, v));
        return out.str();
    }

    builders_fixture_t fx;
    plant::catalogue_services_t saved_services = plant::catalogue_services();
    plant::pool_contributors_t saved_contributors = plant::pool_contributors();
};

const std::string two_deletes = "DELETE FROM codes;\n---\nDELETE FROM event_rules;\n---\n";

TEST_F(local_rules_fixture, kelvane_without_entries_gets_the_two_deletes_and_other_panels_nothing)
{
    plant::pool_contributors().remove(plant::pool_contributor::access_codes);
    EXPECT_EQ(file(kelvane()), two_deletes);
    // Even with access entries below it, another panel type gets an empty file.
    plant::pool_contributors().add(plant::pool_contributor::access_codes, [](const plant::pool_request_t& request) {
        request.pool->push_back(entry(badge_flags, 7, "04A1B2C3"));
    });
    EXPECT_EQ(file(ip_a()), "");
}

TEST_F(local_rules_fixture, kelvane_file_holds_the_access_entries_after_the_deletes_and_loads)
{
    std::vector<vertex_handle_t> asked;
    plant::pool_contributors().add(plant::pool_contributor::access_codes, [&](const plant::pool_request_t& request) {
        asked.push_back(request.panel);
        request.pool->push_back(entry(badge_flags, 7, "04A1B2C3"));
        request.pool->push_back(entry(keypad_flags, 8, "R1234"));
        request.pool->push_back(entry(keypad_flags, 9, "R1234"));
    });
    const vertex_handle_t v = kelvane();
    const std::string text = file(v);
    // The panel's bus values already carry its access codes, and the file asks for them once
    // more: the repeated entries give no second row.
    ASSERT_FALSE(asked.empty());
    for (const vertex_handle_t panel : asked)
        EXPECT_EQ(panel, v);
    EXPECT_EQ(text, two_deletes +
                        "INSERT INTO \ncodes (code, code_type, input_addr )\n VALUES ('" + badge_04a1b2c3 +
                        "', 2, 7) ;\n---\n"
                        "INSERT INTO \ncodes (code, code_type, input_addr )\n VALUES ('" + keypad_1234 +
                        "', 0, 8) ;\n---\n");

    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    sqlite_test::database_t db;
    ASSERT_TRUE(db.load("INSERT INTO codes VALUES ('old', 0, 1);\nINSERT INTO event_rules VALUES (1, 2, 3, 4);\n").ok());
    const auto result = db.load(text);
    ASSERT_TRUE(result.ok()) << result.errors;
    EXPECT_EQ(db.query("SELECT code, code_type, input_addr FROM codes;"),
              (sqlite_test::rows_t{{badge_04a1b2c3, "2", "7"}, {keypad_1234, "0", "8"}}));
    EXPECT_EQ(db.count("event_rules"), 0u);
}

// An event rule among the values ahead of any relay byte keeps rele -1, which the file
// writes and SQLite reads back as 4294967295.
TEST_F(local_rules_fixture, event_rule_without_relay_reads_back_unsigned)
{
    net::prog_pool_t pool;
    pool.push_back(rule(4, 1, 2));
    std::vector<ps::codes_row_t> codes;
    std::vector<ps::event_rules_row_t> rules;
    ps::collect_local_codes(pool, codes, rules);
    std::ostringstream out;
    ps::options_t options;
    out << ps::table_t<ps::event_rules_row_t>(options, rules);
    EXPECT_EQ(out.str(), "INSERT INTO \nevent_rules (addr_group, addr_mask, rele, event )\n"
                         " VALUES (1, 2, 4294967295, 4) ;\n---\n");
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    sqlite_test::database_t db;
    ASSERT_TRUE(db.load(out.str()).ok());
    EXPECT_EQ(db.value("SELECT rele FROM event_rules WHERE rele > 0;"), "4294967295");
}

} // namespace local_rules_test
