#pragma once
// Checks of a call-server script as a device sees it: the SQLite form loaded into sqlite3
// under the call server's test schema, and the two dialects of one plant compared statement
// by statement. Shared by the frame's tests and the whole-plant fixtures.
//
//   sqlite_test::database_t db(sqlite_test::server_schema(), false);
//   callserver_test::expect_loads_as_a_server_database(db, script);
//   callserver_test::expect_twins(sqlite_form, other_form);
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/sqlite_loader.hpp"

namespace callserver_test {

// The statements of a script: each ends with the line end after ";"; the SQLite form's
// separator lines are dropped.
inline std::vector<std::string> statements_of(const std::string& script)
{
    std::vector<std::string> out;
    std::string current;
    std::size_t start = 0;
    while (start < script.size()) {
        auto end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size() - 1;
        const std::string line = script.substr(start, end + 1 - start);
        start = end + 1;
        if (line == "---\n")
            continue;
        current += line;
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, ";\n") == 0) {
            out.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

// The table of each INSERT statement, in script order.
inline std::vector<std::string> insert_tables(const std::string& script)
{
    std::vector<std::string> tables;
    for (const auto& statement : statements_of(script))
        if (statement.rfind("INSERT INTO \n", 0) == 0) {
            const auto name_start = std::string("INSERT INTO \n").size();
            tables.push_back(statement.substr(name_start, statement.find(" (", name_start) - name_start));
        }
    return tables;
}

// The tables of the DELETE statements, in script order.
inline std::vector<std::string> delete_tables(const std::string& script)
{
    std::vector<std::string> tables;
    for (const auto& statement : statements_of(script))
        if (statement.rfind("DELETE FROM ", 0) == 0)
            tables.push_back(statement.substr(12, statement.find(';') - 12));
    return tables;
}

// The SQLite form loads, every INSERT lands as one row, every account reference points to
// the account it names, every tree row to an existing row, the trees are nested sets, the
// permission groups carry their character's number, and the trailing UPDATE took.
inline void expect_loads_as_a_server_database(const sqlite_test::database_t& db, const std::string& script,
                                              bool with_trailing_update = true)
{
    const auto result = db.load(script);
    ASSERT_TRUE(result.ok()) << result.errors;

    std::map<std::string, std::size_t> inserts;
    for (const auto& table : insert_tables(script))
        ++inserts[table];
    for (const auto& [table, count] : inserts)
        EXPECT_EQ(db.count(table), count) << table;

    // Every statement that selects an account inserted a row with that account (rows without
    // an account, such as Marlo users, name no sipaccount_id column).
    std::map<std::string, std::size_t> selecting;
    for (const auto& statement : statements_of(script))
        if (statement.rfind("INSERT INTO \n", 0) == 0 && statement.find("sipaccount_id") != std::string::npos) {
            const auto start = std::string("INSERT INTO \n").size();
            ++selecting[statement.substr(start, statement.find(" (", start) - start)];
        }
    for (const char* table : {"utenti", "targhe", "portieri", "server", "gwvoip", "r_tronconi_sipaccount"})
        EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + table + " WHERE sipaccount_id IS NOT NULL;"),
                  std::to_string(selecting[table]))
            << table;
    // Each reference names the account of that user name (or account code for porters).
    EXPECT_EQ(db.value("SELECT count(*) FROM utenti u WHERE u.sipaccount_id IS NOT NULL AND NOT EXISTS"
                       " (SELECT 1 FROM sip_buddies s WHERE s.id = u.sipaccount_id);"),
              "0");
    EXPECT_EQ(db.value("SELECT count(*) FROM portieri p WHERE NOT EXISTS"
                       " (SELECT 1 FROM sip_buddies s WHERE s.id = p.sipaccount_id);"),
              "0");
    EXPECT_EQ(db.value("SELECT count(*) FROM r_tronconi_sipaccount r WHERE NOT EXISTS"
                       " (SELECT 1 FROM tronconi t WHERE t.id = r.tronconi_id);"),
              "0");

    const std::map<std::string, std::string> targets = {
        {"folder_id", "folder"},      {"utente_id", "utenti"},     {"server_id", "server"},
        {"targa_id", "targhe"},       {"troncone_id", "tronconi"}, {"portiere_id", "portieri"},
        {"queue_id", "queue"},        {"gwvoip_id", "gwvoip"},     {"gwexten_id", "gwextension"},
        {"contacts_id", "contacts"},  {"gruppiattuatori_id", "gruppi_attuatori"},
    };
    for (const char* tree : {"plant_tree", "aux_tree"}) {
        for (const auto& [column, table] : targets)
            EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + tree + " r WHERE r." + column +
                               " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + table + " x WHERE x.id = r." + column +
                               ");"),
                      "0")
                << tree << "." << column;
        EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + tree + " WHERE lft >= rght;"), "0") << tree;
        EXPECT_EQ(db.value(std::string("SELECT count(*) - count(DISTINCT lft) FROM ") + tree + ";"), "0") << tree;
        // Two ranges either nest or are disjoint.
        EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + tree + " a, " + tree +
                           " b WHERE a.lft < b.lft AND b.lft < a.rght AND a.rght < b.rght;"),
                  "0")
            << tree;
    }
    EXPECT_EQ(db.value("SELECT count(*) FROM gruppi_permessi WHERE NOT ((unicode(charperm) = 191 AND id = 65536)"
                       " OR id = unicode(charperm) - 192 + 1) OR nome <> charperm;"),
              "0");
    if (with_trailing_update) {
        EXPECT_EQ(db.query("SELECT pilka_call_timeout, pilka_fallback_timeout FROM CONFIGURAZIONE_GENERALE;"),
                  (sqlite_test::rows_t{{"60", "20"}}));
    }
}

// Whether two statements differ only where the dialects differ: " select "...";" against
// " (select "...") ;", and bare 1/0 against True/False.
inline bool twin_statements(std::string sqlite_form, const std::string& other_form)
{
    const auto select = sqlite_form.find("\n select ");
    if (select != std::string::npos) {
        sqlite_form.replace(select, 9, "\n (select ");
        const auto close = sqlite_form.rfind(" ;\n");
        if (close == std::string::npos)
            return false;
        sqlite_form.replace(close, 3, ") ;\n");
    }
    std::size_t a = 0;
    std::size_t b = 0;
    const auto at_value_start = [](const std::string& text, std::size_t i) {
        return i > 0 && (text[i - 1] == ' ' || text[i - 1] == '(');
    };
    while (a < sqlite_form.size() && b < other_form.size()) {
        if (sqlite_form[a] == other_form[b]) {
            ++a;
            ++b;
        } else if (at_value_start(sqlite_form, a) && sqlite_form[a] == '1' && other_form.compare(b, 4, "True") == 0) {
            a += 1;
            b += 4;
        } else if (at_value_start(sqlite_form, a) && sqlite_form[a] == '0' && other_form.compare(b, 5, "False") == 0) {
            a += 1;
            b += 5;
        } else {
            return false;
        }
    }
    return a == sqlite_form.size() && b == other_form.size();
}

// The two forms of one plant: same statements in the same order, differing only by dialect;
// the SQLite form has a separator after every statement, the other none. One difference is
// the plant's own: with sqlite3_ a tree node that stands for a server also gets a folder for
// the aux tree, so the SQLite form may hold "folder" rows the other lacks.
inline void expect_twins(const std::string& sqlite_form, const std::string& other_form)
{
    EXPECT_EQ(other_form.find("---\n"), std::string::npos);
    const auto a = statements_of(sqlite_form);
    const auto b = statements_of(other_form);
    std::size_t separators = 0;
    for (std::size_t at = sqlite_form.find("---\n"); at != std::string::npos; at = sqlite_form.find("---\n", at + 4))
        ++separators;
    EXPECT_EQ(separators, a.size() - (sqlite_form.find("update ") != std::string::npos ? 1 : 0));
    std::size_t j = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (j < b.size() && twin_statements(a[i], b[j])) {
            ++j;
            continue;
        }
        EXPECT_EQ(a[i].rfind("INSERT INTO \nfolder (", 0), 0u)
            << a[i] << "\nagainst\n" << (j < b.size() ? b[j] : std::string("(end)"));
    }
    EXPECT_EQ(j, b.size()) << "statements of the other form left over";
}

} // namespace callserver_test
