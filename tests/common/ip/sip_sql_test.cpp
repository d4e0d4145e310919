// The call-server database through its entry points: the writer installed by the call-server
// layer (here the tests' stand-in) gets the plant, record, vertex and flag; the file form has
// CR LF line ends, is private to the user, is replaced whole or not at all, and is checked;
// without a writer nothing is written.
#include "ip/sip_sql.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/text.hpp"
#include "common/base/trace_capture.hpp"
#include "common/core/file_test_util.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "ip_fixture.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "server_database_stand_in.hpp"
#include "support/restore.hpp"

namespace sip_sql_test {

namespace fs = std::filesystem;
using ip_test::server_database_stand_in_t;

struct sip_sql : ip_test::ip_fixture_t {
    std::unique_ptr<doc::document_t> document = ip_test::make_document();
    plant::vertex_handle_t root = plant::find_root_node(document->plant_);
};

TEST_F(sip_sql, the_writer_gets_what_the_caller_gives_and_writes_into_the_stream)
{
    server_database_stand_in_t database;
    plant::plate_info_t::features_t features;
    features.sqlite3_ = false;
    features.master_ = false;
    std::ostringstream out;
    net::write_server_database(document->plant_, out, features, root, true);

    EXPECT_EQ(out.str(), ip_test::stand_in_script);
    const auto calls = database.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].plant, &document->plant_);
    EXPECT_EQ(calls[0].features, features);
    EXPECT_EQ(calls[0].vertex, root);
    EXPECT_TRUE(calls[0].block_gateway);
}

TEST_F(sip_sql, the_file_has_crlf_line_ends_is_private_and_is_traced)
{
    server_database_stand_in_t database;
    const std::string path = temp.path("temp-127.0.0.1.sql");
    std::vector<std::string> lines;
    {
        test::trace_capture_t trace;
        net::write_server_database_file(document->plant_, from_utf8(path), {}, root, false);
        lines = trace.lines();
    }
    EXPECT_EQ(shell_test::read_bytes(path), ip_test::stand_in_script_crlf);
    EXPECT_EQ(shell_test::mode_of(path), 0600u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "plant file in " + path), lines.end());
    ASSERT_EQ(database.calls().size(), 1u);
    EXPECT_FALSE(database.calls()[0].block_gateway);
}

TEST_F(sip_sql, a_refused_or_missing_database_leaves_the_previous_file)
{
    const std::string path = temp.path("plant.sql");
    shell_test::write_bytes(path, "previous");
    {
        server_database_stand_in_t database;
        database.refusal = L"Cannot complete programming: server not up to date";
        try {
            net::write_server_database_file(document->plant_, from_utf8(path), {}, root, false);
            ADD_FAILURE() << "the refusal was swallowed";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Cannot complete programming: server not up to date");
        }
    }
    test::restore_t no_writer(plant::catalogue_services().write_server_database, nullptr);
    try {
        net::write_server_database_file(document->plant_, from_utf8(path), {}, root, false);
        ADD_FAILURE() << "a plant without a database writer was written";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Call-server database not available");
    }
    EXPECT_EQ(shell_test::read_bytes(path), "previous");
}

TEST_F(sip_sql, a_file_that_cannot_be_written_is_named_in_the_error)
{
    server_database_stand_in_t database;
    const std::string path = temp.path("missing-folder/plant.sql");
    try {
        net::write_server_database_file(document->plant_, from_utf8(path), {}, root, false);
        ADD_FAILURE() << "no error for a file that was not written";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(sip_sql_text, crlf_line_ends)
{
    EXPECT_EQ(net::to_crlf(""), "");
    EXPECT_EQ(net::to_crlf("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(net::to_crlf("\n\n"), "\r\n\r\n");
    EXPECT_EQ(net::to_crlf("a\r\nb"), "a\r\r\nb") << "as a text-mode file stores a CR before a line end";
    EXPECT_EQ(net::to_crlf("no end"), "no end");
}

} // namespace sip_sql_test

namespace sip_sql_rows_test {

namespace ps = net::panel_sql;

plant::plate_info_t::features_t sqlite(bool on)
{
    plant::plate_info_t::features_t features;
    features.sqlite3_ = on;
    return features;
}

// The two SIP tables as the masters' scripts write them, with and without the separator.
TEST(sip_sql_rows, the_sip_tables_statements)
{
    ps::auth_info_x_row_t auth;
    auth.username = auth.userid = "abc";
    const std::vector<ps::auth_info_x_row_t> rows{auth};
    const std::string statement =
        "INSERT INTO \nauth_info_x (__quor__id, username, passwd, userid )\n VALUES (0, 'abc', NULL, 'abc') ;\n";
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        std::ostringstream out;
        out << ps::table_t<ps::auth_info_x_row_t>(sqlite(on), rows);
        EXPECT_EQ(out.str(), statement + (on ? "---\n" : ""));
        EXPECT_EQ(ps::delete_statement<ps::auth_info_x_row_t>(on), std::string("DELETE FROM auth_info_x;\n") + (on ? "---\n" : ""));
        EXPECT_EQ(ps::delete_statement<ps::proxy_x_row_t>(on), std::string("DELETE FROM proxy_x;\n") + (on ? "---\n" : ""));
        EXPECT_EQ(ps::delete_statement<ps::proxy_x_row_t>(on, false), "");
    }
    std::ostringstream none;
    none << ps::table_t<ps::proxy_x_row_t>(sqlite(true), {});
    EXPECT_EQ(none.str(), "") << "an empty table writes nothing";
}

TEST(sip_sql_rows, a_statement_without_columns_is_still_complete)
{
    EXPECT_EQ(net::sql_insert_t("proxy_x", sqlite(false)).text(), "INSERT INTO \nproxy_x ( )\n VALUES () ;\n");
    EXPECT_EQ(net::sql_insert_t("proxy_x", sqlite(true)).text(), "INSERT INTO \nproxy_x ( )\n VALUES () ;\n---\n");
}

TEST(sip_sql_rows, texts_are_trimmed_and_quoted_and_integers_unsigned)
{
    ps::proxy_x_row_t row;
    row.quor_id = -1;
    row.reg_proxy = " sip:10.0.0.1\t";
    row.reg_identity = "O'Neil \\ Hall";
    net::sql_insert_t statement("proxy_x", sqlite(false));
    ps::add_columns(statement, row);
    EXPECT_EQ(statement.text(),
              "INSERT INTO \nproxy_x (__quor__id, reg_proxy, reg_identity, reg_expires, reg_sendregister, "
              "__quor__proxytype, __quor__accountname )\n VALUES (4294967295, 'sip:10.0.0.1', 'O''Neil \\\\ Hall', "
              "120, 1, 0, NULL) ;\n");
}

} // namespace sip_sql_rows_test
