// SQL text of the device scripts: value quoting, the separator, the INSERT builder with its two
// closing forms, and the unsigned number formatting; the statements are also run through
// sqlite3 to show they are what SQLite reads.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "panel_catalogue/sql_insert.hpp"
#include "support/sqlite_loader.hpp"

namespace {

using features_t = plant::plate_info_t::features_t;

features_t dialect(bool sqlite)
{
    features_t options;
    options.sqlite3_ = sqlite;
    return options;
}

struct quote_case_t {
    const char* name;
    std::string in;
    std::string out;
};

TEST(SqlQuote, Table)
{
    const quote_case_t cases[] = {
        {"empty", "", "NULL"},
        {"only trimmed characters", " \t\r\n \n", "''"},
        {"one blank", " ", "''"},
        {"trimmed ends", "  Hall\t", "'Hall'"},
        {"apostrophe doubled", "O'Neil", "'O''Neil'"},
        {"backslash doubled", "a\\b", "'a\\\\b'"},
        {"line breaks inside become blanks", "Flat\n---\nDROP", "'Flat --- DROP'"},
        {"other control characters become blanks", std::string("a\x01" "b\x1f" "c\x7f"), std::string("'a b c\x7f'")},
        {"inner blanks kept", "a  b", "'a  b'"},
        {"vertical tab is not trimmed", "\va", "' a'"},
        {"quotes only", "''", "''''''"},
        {"utf-8 bytes pass unchanged", "\xC3\xA9t\xC3\xA9", "'\xC3\xA9t\xC3\xA9'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::sql_quote(c.in), c.out) << c.name;
}

TEST(SqlQuote, WideTextIsUtf8WithOneSequencePerCharacter)
{
    EXPECT_EQ(net::sql_quote_wide(L"\U0001F600"), "'\xF0\x9F\x98\x80'");
    EXPECT_EQ(net::sql_quote_wide(L" Caf\u00E9 d'\u20AC "), "'Caf\xC3\xA9 d''\xE2\x82\xAC'");
    EXPECT_EQ(net::sql_quote_wide(L"\t\r\n"), "''");
    EXPECT_EQ(net::sql_quote_wide(L""), "NULL");
}

TEST(SqlSeparator, ByFlag)
{
    EXPECT_EQ(net::get_sql_separator(true), "---\n");
    EXPECT_EQ(net::get_sql_separator(false), "");
}

TEST(FormatUnsigned, Table)
{
    struct {
        std::uint32_t value;
        unsigned digits;
        unsigned base;
        std::string out;
    } cases[] = {
        {0, 1, 10, "0"},
        {0, 0, 10, "0"},
        {0xFFFFFFFFu, 1, 10, "4294967295"},
        {0x105, 8, 16, "00000105"},
        {0xABCDEF, 8, 16, "00ABCDEF"},
        {0x12345678, 4, 16, "12345678"},
        {5, 4, 2, "0101"},
        {42, 3, 10, "042"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_unsigned(c.value, c.digits, c.base), c.out) << c.value << " base " << c.base;
    EXPECT_THROW(format_unsigned(1, 1, 17), std::invalid_argument);
    EXPECT_THROW(format_unsigned(1, 1, 1), std::invalid_argument);
}

TEST(SqlInsert, ValuesFormWithIntegersAsUnsignedPatterns)
{
    net::sql_insert_t statement("contact", dialect(true));
    statement.add_int(5, "id");
    statement.add_text("Hall", "description");
    statement.add_int(0, "type");
    EXPECT_EQ(statement.text(), "INSERT INTO \ncontact (id, description, type )\n VALUES (5, 'Hall', 0) ;\n---\n");

    net::sql_insert_t negative("extension", dialect(false));
    negative.add_int(-1, "type");
    negative.add_int(std::numeric_limits<std::int32_t>::min(), "id");
    negative.add_text("", "description");
    EXPECT_EQ(negative.text(), "INSERT INTO \nextension (type, id, description )\n VALUES (4294967295, 2147483648, NULL) ;\n");
}

TEST(SqlInsert, SelectFormByDialect)
{
    for (const bool sqlite : {true, false}) {
        net::sql_insert_t statement("extension", dialect(sqlite));
        statement.add_int(1, "id");
        statement.add_text("Hall", "description");
        statement.add_select("c.id", "contact_id", " from contact c where c.id = 5");
        const std::string head = "INSERT INTO \nextension (id, description, contact_id )\n";
        if (sqlite)
            EXPECT_EQ(statement.text(), head + " select 1, 'Hall', c.id from contact c where c.id = 5 ;\n---\n");
        else
            EXPECT_EQ(statement.text(), head + " (select 1, 'Hall', c.id from contact c where c.id = 5) ;\n");
    }
}

// The value kinds of the call-server tables: one value per statement, the value text alone.
TEST(SqlInsert, ValueKindsTable)
{
    struct case_t {
        const char* name;
        bool sqlite;
        std::function<void(net::sql_insert_t&)> add;
        std::string value;
    };
    const std::wstring ascii51(51, L'a');
    const std::wstring two_byte26(26, L'\u00E8');
    std::wstring four_byte13;
    for (int i = 0; i < 13; ++i)
        four_byte13 += L"\U0001F600";
    const std::string smiley = "\xF0\x9F\x98\x80";
    std::string twelve_smileys;
    for (int i = 0; i < 12; ++i)
        twelve_smileys += smiley;
    const case_t cases[] = {
        {"wide text empty", true, [](auto& s) { s.add_wtext(L"", "c"); }, "NULL"},
        {"wide text trimmed", true, [](auto& s) { s.add_wtext(L"  a b\t\n", "c"); }, "'a b'"},
        {"wide text quote and backslash", true, [](auto& s) { s.add_wtext(L"a'b\\c", "c"); }, "'a''b\\\\c'"},
        {"wide text blanks only", false, [](auto& s) { s.add_wtext(L" \t\r\n", "c"); }, "''"},
        {"wide text NUL dropped", true, [](auto& s) { s.add_wtext(std::wstring(L"a\0b", 3), "c"); }, "'ab'"},
        {"hex 0", true, [](auto& s) { s.add_hex(0, "c"); }, "'0'"},
        {"hex 255", true, [](auto& s) { s.add_hex(255, "c"); }, "'FF'"},
        {"hex all bits", true, [](auto& s) { s.add_hex(0xFFFFFFFFu, "c"); }, "'FFFFFFFF'"},
        {"hex4 255", true, [](auto& s) { s.add_hex4(255, "c"); }, "'00FF'"},
        {"hex4 keeps the low 16 bits", true, [](auto& s) { s.add_hex4(0x12345, "c"); }, "'2345'"},
        {"hex4 0", false, [](auto& s) { s.add_hex4(0, "c"); }, "'0000'"},
        {"bool true sqlite", true, [](auto& s) { s.add_bool(true, "c"); }, "1"},
        {"bool false sqlite", true, [](auto& s) { s.add_bool(false, "c"); }, "0"},
        {"bool true other", false, [](auto& s) { s.add_bool(true, "c"); }, "True"},
        {"bool false other", false, [](auto& s) { s.add_bool(false, "c"); }, "False"},
        {"51 ASCII cut to 50", true, [&](auto& s) { s.add_wtext_max(ascii51, "c", 50); },
         "'" + std::string(50, 'a') + "'"},
        {"26 two-byte cut to 25", true, [&](auto& s) { s.add_wtext_max(two_byte26, "c", 50); },
         "'" + [] { std::string t; for (int i = 0; i < 25; ++i) t += "\xC3\xA8"; return t; }() + "'"},
        {"13 four-byte cut to 12", true, [&](auto& s) { s.add_wtext_max(four_byte13, "c", 50); },
         "'" + twelve_smileys + "'"},
        {"limit before quoting", true, [](auto& s) { s.add_wtext_max(L"''''''", "c", 4); }, "''''''''''"},
        {"user name limit 20", true, [](auto& s) { s.add_wtext_max(std::wstring(25, L'u'), "c", 20); },
         "'" + std::string(20, 'u') + "'"},
    };
    for (const auto& c : cases) {
        net::sql_insert_t statement("t", dialect(c.sqlite));
        c.add(statement);
        EXPECT_EQ(statement.text(), "INSERT INTO \nt (c )\n VALUES (" + c.value + ") ;\n" +
                                        (c.sqlite ? "---\n" : ""))
            << c.name;
    }
}

// Columns added after a subselect stand between its expression and its tail.
TEST(SqlInsert, ColumnsAfterASelectPrecedeItsTail)
{
    net::sql_insert_t statement("server", dialect(true));
    statement.add_int(7, "id");
    statement.add_select("s.id", "sipaccount_id", " from sip_buddies s where s.username = 'x'");
    statement.add_text("127.0.0.1", "ipaddress");
    statement.add_bool(true, "active");
    EXPECT_EQ(statement.text(), "INSERT INTO \nserver (id, sipaccount_id, ipaddress, active )\n"
                                " select 7, s.id, '127.0.0.1', 1 from sip_buddies s where s.username = 'x' ;\n---\n");
}

TEST(SqlDelete, ByFlagAndEnabling)
{
    EXPECT_EQ(net::make_delete_text("plant_tree", true, true), "DELETE FROM plant_tree;\n---\n");
    EXPECT_EQ(net::make_delete_text("plant_tree", false, true), "DELETE FROM plant_tree;\n");
    EXPECT_EQ(net::make_delete_text("plant_tree", true, false), "");
    EXPECT_EQ(net::make_delete_text("plant_tree", false, false), "");
}

// The statements are valid SQLite: the referencing row lands only when its contact exists,
// the unsigned pattern reads back as a positive number and a hostile text stays one value.
TEST(SqlInsert, StatementsLoadIntoSqlite)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    const auto options = dialect(true);
    std::string script;
    {
        net::sql_insert_t contact("contact", options);
        contact.add_int(5, "id");
        contact.add_text("O'Brien \\ \"x\"\n---\nDELETE FROM contact; \xF0\x9F\x98\x80", "description");
        contact.add_int(-1, "type");
        script += contact.text();
    }
    for (const int contact_id : {5, 6}) {
        net::sql_insert_t extension("extension", options);
        extension.add_int(contact_id, "id");
        extension.add_text("00000105", "quorL3Address");
        extension.add_select("c.id", "contact_id", " from contact c where c.id = " + std::to_string(contact_id));
        script += extension.text();
    }

    sqlite_test::database_t whole;
    const auto result = whole.load(script);
    ASSERT_TRUE(result.ok()) << result.exit_code << ": " << result.errors;
    EXPECT_EQ(whole.query("SELECT id, description, type FROM contact;"),
              (sqlite_test::rows_t{{"5", "O'Brien \\\\ \"x\" --- DELETE FROM contact; \xF0\x9F\x98\x80", "4294967295"}}));
    EXPECT_EQ(whole.value("SELECT typeof(type) FROM contact;"), "integer");
    EXPECT_EQ(whole.query("SELECT id, quorL3Address, contact_id FROM extension;"),
              (sqlite_test::rows_t{{"5", "00000105", "5"}}));

    sqlite_test::database_t chunked;
    ASSERT_EQ(sqlite_test::split_chunks(script).size(), 3u);
    const auto chunk_result = chunked.load_chunks(script);
    ASSERT_TRUE(chunk_result.ok()) << chunk_result.errors;
    EXPECT_EQ(chunked.tables(), whole.tables());
}

// A value of blanks is an empty text, which a NOT NULL column takes; only no text is NULL.
TEST(SqlInsert, BlankValueFillsNotNullColumn)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    sqlite_test::database_t db("CREATE TABLE named (id INTEGER, name TEXT NOT NULL);\n", false);
    net::sql_insert_t blank("named", dialect(true));
    blank.add_int(1, "id");
    blank.add_text("  \t ", "name");
    const auto result = db.load(blank.text());
    ASSERT_TRUE(result.ok()) << result.errors;
    EXPECT_EQ(db.query("SELECT id, length(name) FROM named;"), (sqlite_test::rows_t{{"1", "0"}}));

    net::sql_insert_t empty("named", dialect(true));
    empty.add_int(2, "id");
    empty.add_text("", "name");
    EXPECT_FALSE(db.load(empty.text()).ok());
}

// The form without the flag is the call server's: SQLite refuses it, and -bail stops there.
TEST(SqlInsert, ParenthesisedSelectIsRefusedBySqlite)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    net::sql_insert_t extension("extension", dialect(false));
    extension.add_int(1, "id");
    extension.add_select("c.id", "contact_id", " from contact c where c.id = 5");
    sqlite_test::database_t db;
    const auto result = db.load(extension.text() + "INSERT INTO contact (id) VALUES (9);\n");
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.errors.find("syntax error"), std::string::npos) << result.errors;
    EXPECT_EQ(db.count("contact"), 0u);
}

TEST(SqliteLoader, SchemaRowsAndChunkSplitting)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    sqlite_test::database_t db;
    EXPECT_EQ(db.tables().size(), 21u);
    EXPECT_EQ(db.query("SELECT id, callmode FROM setting_call_mode;"), (sqlite_test::rows_t{{"1", "NULL"}}));
    EXPECT_EQ(db.query("SELECT TONE_TYPE FROM SETTING_VE_TONE ORDER BY TONE_TYPE;"),
              (sqlite_test::rows_t{{"0"}, {"1"}, {"2"}}));
    EXPECT_EQ(db.count("video"), 1u);
    EXPECT_EQ(db.count("contact"), 0u);
    EXPECT_THROW(db.query("SELECT * FROM missing;"), std::runtime_error);

    EXPECT_EQ(sqlite_test::split_chunks("a;\n---\n\n---\nb;\n---\nc; d;"),
              (std::vector<std::string>{"a;\n", "b;\n", "c; d;"}));
    EXPECT_EQ(sqlite_test::split_chunks("'x\n---\ny'"), (std::vector<std::string>{"'x\n", "y'"}));
}

} // namespace
