// The panel database tables: the row builders, the columns each table writes (the optional
// ones, the contact reference, the search-group prefix or id), the DELETE statement, and whole
// tables written byte for byte and run through sqlite3.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/sip_username.hpp"
#include "support/sqlite_loader.hpp"
#include "support/keyed_type.hpp"

namespace {

namespace ps = net::panel_sql;

constexpr wchar_t psql_panel_key[] = L"plate_ip_a";
constexpr wchar_t psql_user_key[] = L"user";

ps::options_t psql_options(bool sqlite = true)
{
    ps::options_t options;
    options.sqlite3_ = sqlite;
    return options;
}

template <class Row>
std::string psql_text(const std::vector<Row>& rows, bool sqlite = true)
{
    std::ostringstream out;
    out << ps::table_t<Row>(psql_options(sqlite), rows);
    return out.str();
}

template <class Row>
std::string psql_one(const Row& row, bool sqlite = true)
{
    return psql_text(std::vector<Row>{row}, sqlite);
}

plant::node_plate_ip_t psql_panel(const std::wstring& name, const std::wstring& account, std::uint32_t address)
{
    plant::node_plate_ip_t panel(name, test::keyed_type<psql_panel_key>(), L"");
    panel.account_ = account;
    panel.set_address(address);
    return panel;
}

TEST(PanelSql, ContactAndExtensionRowsByteExact)
{
    EXPECT_EQ(psql_one(ps::contact_row_t{5, "Hall", 0}),
              "INSERT INTO \ncontact (id, description, type )\n VALUES (5, 'Hall', 0) ;\n---\n");

    const auto panel = psql_panel(L"Hall", L"S", 0x000105);
    std::int32_t counter = 0;
    const ps::extension_row_t extension(panel, 0, 5, counter);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(extension.id, 1);
    const std::string head =
        "INSERT INTO \nextension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id )\n";
    EXPECT_EQ(psql_one(extension),
              head + " select 1, 0, 'Hall', 'S', '00000105', NULL, c.id from contact c where c.id = 5 ;\n---\n");
    EXPECT_EQ(psql_one(extension, false),
              head + " (select 1, 0, 'Hall', 'S', '00000105', NULL, c.id from contact c where c.id = 5) ;\n");
}

TEST(PanelSql, ExtensionBuilderFields)
{
    std::int32_t counter = 6;
    const auto panel = psql_panel(L"Gate", L"", 0);
    const ps::extension_row_t low(panel, -1, 9, counter);
    EXPECT_EQ(low.id, 7);
    EXPECT_EQ(low.quorL3Address, "00000000");
    EXPECT_NE(psql_one(low).find(" select 7, 4294967295, 'Gate', "), std::string::npos) << psql_one(low);

    const auto high = psql_panel(L"Top", L"acc", 0xABCDEF);
    EXPECT_EQ(ps::extension_row_t(high, 1, 9, counter).quorL3Address, "00ABCDEF");

    plant::node_user_marlo_t user(L"Flat \U0001F600", test::keyed_type<psql_user_key>());
    user.set_address(0x010203);
    user.call_code_ = L"00123";
    const ps::extension_row_t user_row(user, 1, 9, counter);
    EXPECT_EQ(user_row.id, 9);
    EXPECT_EQ(user_row.shortNumber, "00123");
    EXPECT_EQ(user_row.description, "Flat \xF0\x9F\x98\x80");
    EXPECT_EQ(user_row.sipAccount, to_utf8(user.format_address()));

    plant::node_named_t member(L"Anna", test::keyed_type<psql_user_key>());
    const ps::contact_member_row_t member_row(member, 12, counter);
    EXPECT_EQ(member_row.id, 10);
    EXPECT_EQ(psql_one(member_row), "INSERT INTO \ncontact_member (id, description, contact_id )\n"
                                    " select 10, 'Anna', c.id from contact c where c.id = 12 ;\n---\n");
}

// Optional columns and the search group's prefix-or-id choice, one row each.
TEST(PanelSql, ColumnsOfEachTable)
{
    struct case_t {
        const char* name;
        std::string text;
        std::string expected;
    };
    const case_t cases[] = {
        {"codes with code", psql_one(ps::codes_row_t("81dc", 0, 3)),
         "codes (code, code_type, input_addr )\n VALUES ('81dc', 0, 3) ;\n"},
        {"codes without code", psql_one(ps::codes_row_t("", 2, 4294967295u)),
         "codes (code_type, input_addr )\n VALUES (2, 4294967295) ;\n"},
        {"event rules", psql_one(ps::event_rules_row_t{7, 1, 2, -1, 4}),
         "event_rules (addr_group, addr_mask, rele, event )\n VALUES (1, 2, 4294967295, 4) ;\n"},
        {"functions with description", psql_one(ps::homepage_functions_row_t(1, 4, "Hall", "3")),
         "homepage_functions (pos, type, description, rawdata )\n VALUES (1, 4, 'Hall', '3') ;\n"},
        {"functions without description", psql_one(ps::homepage_functions_row_t(2, 3, "")),
         "homepage_functions (pos, type, rawdata )\n VALUES (2, 3, NULL) ;\n"},
        {"layout with text", psql_one(ps::homepage_layout_row_t(L"0", L"Welcome")),
         "homepage_layout (custom_homepage_text, func )\n VALUES ('Welcome', '0') ;\n"},
        {"layout without text", psql_one(ps::homepage_layout_row_t(L"1")),
         "homepage_layout (func )\n VALUES ('1') ;\n"},
        {"search button", psql_one(ps::homepage_search_button_layout_row_t{3, 40}),
         "homepage_search_button_layout (pos, contact_id )\n VALUES (3, 40) ;\n"},
        {"search group contact", psql_one(ps::homepage_search_group_contact_row_t{2, 40}),
         "homepage_search_group_contact (search_group_id, contact_id )\n VALUES (2, 40) ;\n"},
        {"search group with prefix", psql_one(ps::homepage_search_group_row_t("Block A", 0, "12")),
         "homepage_search_group (description, type, prefix )\n VALUES ('Block A', 0, '12') ;\n"},
        {"search group by id", psql_one(ps::homepage_search_group_row_t(4, "Area")),
         "homepage_search_group (description, type, id )\n VALUES ('Area', 0, 4) ;\n"},
        {"search group without prefix", psql_one(ps::homepage_search_group_row_t("B", 1, "")),
         "homepage_search_group (description, type, id )\n VALUES ('B', 1, 0) ;\n"},
        {"search group without description", psql_one(ps::homepage_search_group_row_t(5, "")),
         "homepage_search_group (type, id )\n VALUES (0, 5) ;\n"},
        {"keypad button", psql_one(ps::keypad_button_row_t{1, 0x105, 2}),
         "keypad_button (id, number, extension_id )\n VALUES (1, 261, 2) ;\n"},
        {"language", psql_one(ps::language_row_t(L"en")), "language (id, code )\n VALUES (1, 'en') ;\n"},
        {"language without code", psql_one(ps::language_row_t(L"")), "language (id )\n VALUES (1) ;\n"},
        {"short number", psql_one(ps::shortnumber_row_t{"00123", 2}),
         "shortnumber (num, extension_id )\n VALUES ('00123', 2) ;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, "INSERT INTO \n" + c.expected + "---\n") << c.name;
}

TEST(PanelSql, ProxyAndAuthRows)
{
    const ps::proxy_x_row_t proxy(L"10.0.0.1", L"00000100042", L"Main gate");
    EXPECT_EQ(psql_one(proxy),
              "INSERT INTO \nproxy_x (__quor__id, reg_proxy, reg_identity, reg_expires, reg_sendregister, "
              "__quor__proxytype, __quor__accountname )\n VALUES (0, 'sip:10.0.0.1', "
              "'\"Main gate \"<sip:00000100042@10.0.0.1>', 120, 1, 0, NULL) ;\n---\n");

    const ps::proxy_x_row_t quoted(L"127.0.0.1", L"a", L"Bob's \"gate\"");
    EXPECT_EQ(quoted.reg_identity, "\"Bob\xE2\x80\x99s \xE2\x80\x9Dgate\xE2\x80\x9D \"<sip:a@127.0.0.1>");
    EXPECT_EQ(quoted.reg_proxy, "sip:127.0.0.1");

    const auto panel = psql_panel(L"Main gate", L"00000100042", 0x000105);
    EXPECT_EQ(psql_one(ps::auth_info_x_row_t(panel)),
              "INSERT INTO \nauth_info_x (__quor__id, username, passwd, userid )\n"
              " VALUES (0, '00000100042', NULL, '00000100042') ;\n---\n");

    net::install_sip_username();
    const auto automatic = psql_panel(L"Gate", L"", 0x000105);
    const ps::auth_info_x_row_t auth(automatic);
    EXPECT_EQ(auth.username, to_utf8(net::make_sip_username(0x000105)));
    EXPECT_FALSE(auth.username.empty());
    EXPECT_EQ(auth.userid, auth.username);
}

TEST(PanelSql, DeleteStatementAndTableWriting)
{
    EXPECT_EQ(ps::delete_statement<ps::contact_row_t>(true), "DELETE FROM contact;\n---\n");
    EXPECT_EQ(ps::delete_statement<ps::homepage_search_group_contact_row_t>(false),
              "DELETE FROM homepage_search_group_contact;\n");
    EXPECT_EQ(ps::delete_statement<ps::contact_row_t>(true, false), "");
    EXPECT_EQ(ps::delete_statement<ps::shortnumber_row_t>(false, false), "");
    EXPECT_STREQ(ps::table_name<ps::homepage_search_button_layout_row_t>(), "homepage_search_button_layout");

    EXPECT_EQ(psql_text(std::vector<ps::contact_row_t>{}), "");
    const std::vector<ps::contact_row_t> two{{2, "B", 0}, {1, "A", 3}};
    EXPECT_EQ(psql_text(two), "INSERT INTO \ncontact (id, description, type )\n VALUES (2, 'B', 0) ;\n---\n"
                              "INSERT INTO \ncontact (id, description, type )\n VALUES (1, 'A', 3) ;\n---\n");
    EXPECT_EQ(psql_text(two, false).find("---"), std::string::npos);
}

TEST(PanelSql, DecimalAndLeadingZeros)
{
    EXPECT_EQ(ps::to_decimal(-1), "-1");
    EXPECT_EQ(ps::to_decimal(0), "0");
    EXPECT_EQ(ps::to_decimal(2147483647), "2147483647");
    const std::pair<std::string, std::string> zeros[] = {{"00123", "123"}, {"000", ""}, {"", ""}, {"100", "100"}, {"0a0", "a0"}};
    for (const auto& [in, out] : zeros)
        EXPECT_EQ(ps::strip_leading_zeros(in), out) << in;
}

// A small script of every table kind as the writers put it together: DELETEs, rows, a row
// whose contact is missing, loaded whole and chunk by chunk.
TEST(PanelSql, TablesLoadIntoSqlite)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    const auto panel = psql_panel(L"Gate", L"S", 0x000105);
    std::int32_t counter = 0;
    std::vector<ps::contact_row_t> contacts{{5, "O'Brien \\ \"x\"\n---\nDELETE FROM contact; \xF0\x9F\x98\x80", 0},
                                            {6, "Gate", -1}};
    std::vector<ps::extension_row_t> extensions;
    extensions.emplace_back(panel, -1, 5, counter);
    extensions.emplace_back(panel, 0, 6, counter);
    extensions.emplace_back(panel, 0, 77, counter); // no contact 77
    std::vector<ps::codes_row_t> codes{{"", 2, 1}, {"81dc9bdb52d04dc20036dbd8313ed055", 0, 2}};

    std::string script = ps::delete_statement<ps::contact_row_t>(true) +
                         ps::delete_statement<ps::extension_row_t>(true) + ps::delete_statement<ps::codes_row_t>(true);
    script += psql_text(contacts) + psql_text(extensions) + psql_text(codes);

    sqlite_test::database_t whole;
    const auto result = whole.load("INSERT INTO contact VALUES (99, 'stale', 0);\n" + script);
    ASSERT_TRUE(result.ok()) << result.errors;
    EXPECT_EQ(whole.query("SELECT id, description, type FROM contact ORDER BY id;"),
              (sqlite_test::rows_t{{"5", "O'Brien \\\\ \"x\" --- DELETE FROM contact; \xF0\x9F\x98\x80", "0"},
                                   {"6", "Gate", "4294967295"}}));
    EXPECT_EQ(whole.query("SELECT id, type, quorL3Address, contact_id FROM extension ORDER BY id;"),
              (sqlite_test::rows_t{{"1", "4294967295", "00000105", "5"}, {"2", "0", "00000105", "6"}}));
    EXPECT_EQ(whole.query("SELECT code, code_type FROM codes;"),
              (sqlite_test::rows_t{{"NULL", "2"}, {"81dc9bdb52d04dc20036dbd8313ed055", "0"}}));

    sqlite_test::database_t chunked;
    const auto chunk_result = chunked.load_chunks("INSERT INTO contact VALUES (99, 'stale', 0);\n---\n" + script);
    ASSERT_TRUE(chunk_result.ok()) << chunk_result.errors;
    EXPECT_EQ(chunked.tables(), whole.tables());
}

} // namespace
