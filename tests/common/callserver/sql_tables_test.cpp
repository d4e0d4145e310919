// The call server's tables: the columns each row record writes, in order and under its
// conditions, in both dialects; the md5secret digest; the plant tree's bitmask limit.
#include "callserver/sql_tables.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/commands.hpp"

namespace {

using namespace plant::details;
using features_t = net::server_features_t;

features_t features(bool sqlite = true)
{
    features_t f;
    f.sqlite3_ = sqlite;
    return f;
}

template <class Row>
std::string statement_of(const Row& row, const features_t& f)
{
    net::sql_insert_t statement(net::sql_table_name<Row>(), f);
    net::add_row_columns(statement, row);
    return statement.text();
}

// The column list of a statement (the text between "(" and " )" of its second line).
std::string columns_of(const std::string& statement)
{
    const auto open = statement.find(" (");
    const auto close = statement.find(" )\n");
    return statement.substr(open + 2, close - open - 2);
}

sip_buddies_row_t account(const std::wstring& name, const std::wstring& word)
{
    sip_buddies_row_t row;
    row.set_account(name, word);
    return row;
}

TEST(CallServerTables, ServerRowInBothDialects)
{
    server_row_t row;
    row.id = 12;
    row.descrizione = L"Server";
    row.sip_username = L"server00F00000";
    row.ipaddress = "127.0.0.1";
    row.active = true;
    EXPECT_EQ(statement_of(row, features(true)),
              "INSERT INTO \nserver (id, descrizione, sipaccount_id, ipaddress, active )\n"
              " select 12, 'Server', s.id, '127.0.0.1', 1 from sip_buddies s where s.username = 'server00F00000' ;\n"
              "---\n");
    EXPECT_EQ(statement_of(row, features(false)),
              "INSERT INTO \nserver (id, descrizione, sipaccount_id, ipaddress, active )\n"
              " (select 12, 'Server', s.id, '127.0.0.1', True from sip_buddies s where s.username = "
              "'server00F00000') ;\n");
    // A quote (or backslash) in the user name stays inside the subselect's literal.
    row.sip_username = L"x' or '1'='1\\";
    EXPECT_EQ(statement_of(row, features(true)),
              "INSERT INTO \nserver (id, descrizione, sipaccount_id, ipaddress, active )\n"
              " select 12, 'Server', s.id, '127.0.0.1', 1 from sip_buddies s where s.username = "
              "'x'' or ''1''=''1\\\\' ;\n---\n");
}

// The edge cases as a table: which columns a row writes.
TEST(CallServerTables, ColumnRulesTable)
{
    struct case_t {
        const char* name;
        std::function<std::string(const features_t&)> statement;
        features_t f;
        std::string columns;
    };
    features_t no_master = features();
    no_master.master_ = false;
    features_t bare = features();
    bare.master_ = bare.sn_ = bare.appremotecmds_ = bare.callcode_ = bare.callmode_ = false;
    bare.asteriskmd5secret_ = false;

    utenti_row_t no_account;
    no_account.descrizione = L"Flat 1";
    no_account.callcode = L"11";
    utenti_row_t disabled = no_account;
    disabled.has_account = true;
    disabled.sip_username = L"00400800018";
    utenti_row_t enabled = disabled;
    enabled.enabled = true;
    enabled.trunk_id = 9;

    gwextension_row_t extension;
    gwvoip_row_t gateway;
    gateway.sip_username = L"x";
    gwvoip_row_t gateway_code = gateway;
    gateway_code.callcode = L"55";
    queue_row_t queue;
    queue_row_t timed = queue;
    timed.timeout = 30;
    timed.callcode = L"7";
    queue_member_row_t member;
    queue_member_row_t trunked = member;
    trunked.trunk = 3;
    gruppi_attuatori_row_t by_panel;
    gruppi_attuatori_row_t by_trunk = by_panel;
    by_trunk.trunk_id = 4;
    by_trunk.targa_id = 5;
    sip_buddies_row_t marked = account(L"00400800018", L"Testuserwd");
    sip_buddies_row_t peer = account(L"server00F00000", L"");
    peer.secret = L"peerwordx00F00000";
    peer.progressinband = L"yes";
    peer.fromuser = L"server00F00000";
    peer.context = L"external";
    sip_buddies_row_t no_host = marked;
    no_host.auth = L"md5";
    sip_buddies_row_t hosted = peer;
    hosted.host = L"127.0.0.5";
    hosted.allow = L"alaw;ulaw";
    sip_buddies_row_t empty_secret = account(L"a", L"");
    empty_secret.secret.clear();
    portieri_row_t porter;
    porter.accountcode = L"00200100001";
    portieri_row_t porter_code = porter;
    porter_code.callcode = L"99";
    targhe_row_t panel;
    targhe_row_t panel_sip = panel;
    panel_sip.sip_username = L"00000500000";

    const auto of = [](const auto& row) { return [row](const features_t& f) { return statement_of(row, f); }; };
    const case_t cases[] = {
        {"utenti without account", of(no_account), features(),
         "descrizione, addr, id, enabled, callcode, videotype, sn, app_remote_commands"},
        {"utenti with account, not enabled", of(disabled), features(),
         "descrizione, addr, id, enabled, gruppi_permessi_id, callcode, sipaccount_id, videotype, sn, "
         "app_remote_commands"},
        {"utenti enabled with trunk", of(enabled), features(),
         "descrizione, addr, id, trunk_id, enabled, gruppi_permessi_id, callcode, username, sipaccount_id, "
         "videotype, sn, app_remote_commands"},
        {"utenti without the optional features", of(enabled), bare,
         "descrizione, addr, id, trunk_id, enabled, gruppi_permessi_id, username, sipaccount_id"},
        {"gwextension writes callcode always", of(extension), features(), "id, descrizione, label, gwvoip_id, callcode"},
        {"gwvoip without callcode", of(gateway), features(), "id, descrizione, sipaccount_id"},
        {"gwvoip with callcode", of(gateway_code), features(), "id, descrizione, callcode, sipaccount_id"},
        {"queue timeout 0", of(queue), features(), "description, name, strategy, id, server_id, call_mode"},
        {"queue with timeout and callcode", of(timed), features(),
         "description, name, strategy, timeout, callcode, id, server_id, call_mode"},
        {"queue without callcode_ and callmode_", of(timed), bare, "description, name, strategy, timeout, id, server_id"},
        {"queue_member trunk 0", of(member), features(), "queue_name, interface, penalty"},
        {"queue_member with trunk", of(trunked), features(), "queue_name, interface, penalty, trunk, addr"},
        {"gruppi_attuatori by panel", of(by_panel), features(), "descrizione, id, targa_id"},
        {"gruppi_attuatori by trunk", of(by_trunk), features(), "descrizione, id, trunk_id"},
        {"sip_buddies md5secret", of(marked), features(),
         "name, accountcode, defaultuser, username, md5secret, progressinband"},
        {"sip_buddies secret without asteriskmd5secret_", of(marked), bare,
         "name, accountcode, defaultuser, username, secret"},
        {"call-server account without master_", of(peer), no_master,
         "name, accountcode, defaultuser, username, secret, fromuser, context"},
        {"empty host: no auth, host, port", of(no_host), no_master, "name, accountcode, defaultuser, username, md5secret"},
        {"host with port and codecs", of(hosted), no_master,
         "name, accountcode, defaultuser, username, secret, fromuser, context, auth, host, port, allow"},
        {"no secret at all", of(empty_secret), no_master, "name, accountcode, defaultuser, username"},
        {"portieri", of(porter), features(),
         "descrizione, id, username, password, gruppi_permessi_id, sipaccount_id"},
        {"portieri with callcode", of(porter_code), features(),
         "descrizione, id, username, password, callcode, gruppi_permessi_id, sipaccount_id"},
        {"targhe without SIP name", of(panel), features(), "descrizione, addr, id, tipo"},
        {"targhe with SIP name", of(panel_sip), features(), "descrizione, addr, id, tipo, sipaccount_id"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(columns_of(c.statement(c.f)), c.columns) << c.name;
}

TEST(CallServerTables, ValuesOfTheTypedColumns)
{
    sip_buddies_row_t marked = account(L"00400800018", L"Testuserwd");
    EXPECT_EQ(net::make_md5secret(marked), "c48c713585b7761ce77863069640fe74");
    EXPECT_NE(statement_of(marked, features()).find("'c48c713585b7761ce77863069640fe74'"), std::string::npos);
    EXPECT_EQ(statement_of(marked, features()).find("Testuserwd"), std::string::npos) << "no secret beside the digest";

    sip_buddies_row_t peer = account(L"server00F00000", L"");
    EXPECT_TRUE(peer.md5secret.empty());
    EXPECT_EQ(peer.secret, L"server00F00000");

    r_tronconi_sipaccount_row_t relation;
    relation.trunk = 10;
    relation.accountcode = L"00101000000";
    EXPECT_EQ(statement_of(relation, features()),
              "INSERT INTO \nr_tronconi_sipaccount (tronconi_id, sipaccount_id )\n"
              " select t.id, s.id from tronconi t, sip_buddies s where t.numero = 'A' and s.accountcode = "
              "'00101000000' ;\n---\n");

    portieri_row_t porter;
    porter.descrizione = L"Porter";
    porter.id = 40;
    porter.accountcode = L"00200100001";
    EXPECT_EQ(statement_of(porter, features(false)),
              "INSERT INTO \nportieri (descrizione, id, username, password, gruppi_permessi_id, sipaccount_id )\n"
              " (select 'Porter', 40, NULL, NULL, 0, s.id from sip_buddies s where s.accountcode = "
              "'00200100001') ;\n");

    utenti_row_t user;
    user.descrizione = L"Flat";
    user.addr = 0xD80012;
    user.id = 5;
    user.enabled = true;
    user.has_account = true;
    user.username = std::wstring(25, L'u');
    user.sip_username = L"00400800018";
    features_t bare = features();
    bare.master_ = bare.sn_ = bare.appremotecmds_ = false;
    EXPECT_EQ(statement_of(user, bare),
              "INSERT INTO \nutenti (descrizione, addr, id, enabled, gruppi_permessi_id, username, sipaccount_id )\n"
              " select 'Flat', '0012', 5, 1, 0, 'uuuuuuuuuuuuuuuuuuuu', s.id from sip_buddies s where s.username = "
              "'00400800018' ;\n---\n");

    phone_book_row_t entry;
    entry.trunk = 0x1F;
    entry.addr = 0x12345;
    EXPECT_EQ(statement_of(entry, features(false)),
              "INSERT INTO \nphone_book (description, short_number, trunknum, addr, sipaccount )\n"
              " VALUES (NULL, NULL, '1F', '2345', NULL) ;\n");

    tronconi_row_t trunk;
    trunk.numero = 10;
    trunk.descrizione = L"Gateway";
    trunk.id = 3;
    EXPECT_EQ(statement_of(trunk, features()),
              "INSERT INTO \ntronconi (numero, descrizione, id )\n VALUES ('A', 'Gateway', 3) ;\n---\n");
    // Descriptions keep 50 bytes, never half a character.
    trunk.descrizione = std::wstring(50, L'd') + L"e";
    EXPECT_EQ(statement_of(trunk, features()), "INSERT INTO \ntronconi (numero, descrizione, id )\n VALUES ('A', '" +
                                                   std::string(50, 'd') + "', 3) ;\n---\n");
    trunk.descrizione = std::wstring(49, L'd') + L"\u00e9";
    EXPECT_EQ(statement_of(trunk, features()), "INSERT INTO \ntronconi (numero, descrizione, id )\n VALUES ('A', '" +
                                                   std::string(49, 'd') + "', 3) ;\n---\n");
}

TEST(CallServerTables, TreeRowsPointThroughTheirIdColumn)
{
    plant_node_t row;
    row.lft = 1;
    row.rght = 4;
    row.ref.key = 77;
    row.ref.id_column = "folder_id";
    row.bitmask = L"\u00C0\u00C2";
    EXPECT_EQ(statement_of(row, features()), "INSERT INTO \nplant_tree (bitmask, lft, rght, folder_id )\n"
                                             " VALUES ('\xC3\x80\xC3\x82', 1, 4, 77) ;\n---\n");
    aux_node_t aux;
    aux.lft = 2;
    aux.rght = 3;
    aux.ref.id_column = "utente_id";
    aux.ref.select_expression = "u.id";
    aux.ref.select_suffix = " from utenti u where u.id = 5";
    EXPECT_EQ(statement_of(aux, features()), "INSERT INTO \naux_tree (lft, rght, utente_id )\n"
                                             " select 2, 3, u.id from utenti u where u.id = 5 ;\n---\n");
}

TEST(CallServerTables, PlantTreeBitmaskLimit)
{
    plant_node_t row;
    row.ref.id_column = "folder_id";
    row.bitmask.assign(net::max_plant_tree_bitmask, L'\u00C0');
    EXPECT_NO_THROW(statement_of(row, features()));
    row.bitmask += L'\u00C1';
    try {
        statement_of(row, features());
        FAIL() << "49001 units were accepted";
    } catch (const doc::document_exception_simple_t& error) {
        EXPECT_STREQ(error.what(), "Too many permissions set in unit view");
    }
}

TEST(CallServerTables, DeleteStatementsAndNames)
{
    EXPECT_EQ(net::make_delete_statement<plant_node_t>(true, true), "DELETE FROM plant_tree;\n---\n");
    EXPECT_EQ(net::make_delete_statement<plant_node_t>(false, true), "DELETE FROM plant_tree;\n");
    EXPECT_EQ(net::make_delete_statement<plant_node_t>(true, false), "");
    EXPECT_STREQ(net::sql_table_name<queue_member_attivi_row_t>(), "queue_member_attivi");
    EXPECT_STREQ(net::sql_table_name<queue_member_row_t>(), "queue_member");
    EXPECT_STREQ(net::sql_table_name<preferiti_utenti_row_t>(), "preferiti_utenti");
}

} // namespace
