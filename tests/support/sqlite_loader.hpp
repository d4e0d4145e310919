#pragma once
// Loads generated scripts (an IP panel's own database, a call server's database) with the
// sqlite3 command-line program into a temporary database holding the tables the scripts
// fill, and reads the tables back.
//
//   sqlite_test::database_t db;                 // schema of the panel database, in a temp folder
//   sqlite_test::database_t server(sqlite_test::server_schema(), false); // a call server's
//   auto result = db.load(script);              // sqlite3 -bail <db> with the script on stdin
//   ASSERT_TRUE(result.ok()) << result.errors;
//   auto rows = db.query("SELECT id, description FROM contact ORDER BY id");
//   // rows[0] == {"5", "Hall"}; NULL reads as "NULL"
//   auto chunked = db2.load_chunks(script);     // every "---" chunk through its own sqlite3
//   EXPECT_EQ(db.tables(), db2.tables());
//
// The program runs through posix_spawnp with an argument vector (no shell); its standard input
// is the script file and its output and errors go to files of the temp folder. Tests that need
// the program skip when sqlite3_available() is false.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace sqlite_test {

// Tables and rows of the panel database the scripts expect: the fifteen tables the script
// writers fill (their columns as the writers name them), and the settings tables with the rows
// the update statements change (values NULL until a script sets them).
inline const char* panel_schema()
{
    return "CREATE TABLE auth_info_x (__quor__id INTEGER, username TEXT, passwd TEXT, userid TEXT);\n"
           "CREATE TABLE codes (code TEXT, code_type INTEGER, input_addr INTEGER);\n"
           "CREATE TABLE contact_member (id INTEGER, description TEXT, contact_id INTEGER);\n"
           "CREATE TABLE contact (id INTEGER, description TEXT, type INTEGER);\n"
           "CREATE TABLE event_rules (addr_group INTEGER, addr_mask INTEGER, rele INTEGER, event INTEGER);\n"
           "CREATE TABLE extension (id INTEGER, type INTEGER, description TEXT, sipAccount TEXT,"
           " quorL3Address TEXT, shortNumber TEXT, contact_id INTEGER);\n"
           "CREATE TABLE homepage_functions (pos INTEGER, type INTEGER, description TEXT, rawdata TEXT);\n"
           "CREATE TABLE homepage_layout (custom_homepage_text TEXT, func TEXT);\n"
           "CREATE TABLE homepage_search_button_layout (pos INTEGER, contact_id INTEGER);\n"
           "CREATE TABLE homepage_search_group_contact (search_group_id INTEGER, contact_id INTEGER);\n"
           "CREATE TABLE homepage_search_group (id INTEGER, description TEXT, type INTEGER, prefix TEXT);\n"
           "CREATE TABLE keypad_button (id INTEGER, number INTEGER, extension_id INTEGER);\n"
           "CREATE TABLE language (id INTEGER, code TEXT);\n"
           "CREATE TABLE proxy_x (__quor__id INTEGER, reg_proxy TEXT, reg_identity TEXT, reg_expires INTEGER,"
           " reg_sendregister INTEGER, __quor__proxytype INTEGER, __quor__accountname TEXT);\n"
           "CREATE TABLE shortnumber (num TEXT, extension_id INTEGER);\n"
           "CREATE TABLE setting_call_mode (id INTEGER, callmode INTEGER);\n"
           "INSERT INTO setting_call_mode VALUES (1, NULL);\n"
           "CREATE TABLE setting_pilka_timeout (ringing_timeout INTEGER, conversation_timeout INTEGER);\n"
           "INSERT INTO setting_pilka_timeout VALUES (NULL, NULL);\n"
           "CREATE TABLE video (capture INTEGER, device TEXT, devicesetup TEXT);\n"
           "INSERT INTO video VALUES (NULL, NULL, NULL);\n"
           "CREATE TABLE DEVICE_PARAMS (ID INTEGER, DEVICE_NAME TEXT, L3_ADDR INTEGER);\n"
           "CREATE TABLE SETTING_VE_TONE (TONE_TYPE INTEGER, TONE_MODE INTEGER);\n"
           "INSERT INTO SETTING_VE_TONE VALUES (0, NULL);\n"
           "INSERT INTO SETTING_VE_TONE VALUES (1, NULL);\n"
           "INSERT INTO SETTING_VE_TONE VALUES (2, NULL);\n"
           "CREATE TABLE CONFIGURAZIONE_GENERALE (pilka_call_timeout INTEGER, pilka_fallback_timeout INTEGER);\n"
           "INSERT INTO CONFIGURAZIONE_GENERALE VALUES (NULL, NULL);\n";
}

// The call server's database as its configuration script fills it: the 27 tables with every
// column the script names, all nullable. sip_buddies.id numbers the accounts (the subselects
// read it); the tree tables carry every id column a tree row may name; CONFIGURAZIONE_GENERALE
// holds the one row the trailing UPDATE changes.
inline const char* server_schema()
{
    return "CREATE TABLE plant_tree (id INTEGER PRIMARY KEY, bitmask TEXT, lft INTEGER, rght INTEGER,"
           " folder_id INTEGER, utente_id INTEGER, server_id INTEGER, targa_id INTEGER, troncone_id INTEGER,"
           " portiere_id INTEGER, queue_id INTEGER, gwvoip_id INTEGER, gwexten_id INTEGER, contacts_id INTEGER,"
           " gruppiattuatori_id INTEGER);\n"
           "CREATE TABLE aux_tree (id INTEGER PRIMARY KEY, lft INTEGER, rght INTEGER,"
           " folder_id INTEGER, utente_id INTEGER, server_id INTEGER, targa_id INTEGER, troncone_id INTEGER,"
           " portiere_id INTEGER, queue_id INTEGER, gwvoip_id INTEGER, gwexten_id INTEGER, contacts_id INTEGER,"
           " gruppiattuatori_id INTEGER);\n"
           "CREATE TABLE extension (exten TEXT);\n"
           "CREATE TABLE phone_book (description TEXT, short_number TEXT, trunknum TEXT, addr TEXT,"
           " sipaccount TEXT);\n"
           "CREATE TABLE l3addr_to_sipaccount (l3addr TEXT, sipaccount TEXT);\n"
           "CREATE TABLE folder (descrizione TEXT, id INTEGER);\n"
           "CREATE TABLE r_tronconi_sipaccount (tronconi_id INTEGER, sipaccount_id INTEGER);\n"
           "CREATE TABLE r_portieri_targhe (portiere_id INTEGER, targa_id INTEGER);\n"
           "CREATE TABLE preferiti (id INTEGER, utente_id INTEGER);\n"
           "CREATE TABLE preferiti_utenti (id INTEGER, utente_id INTEGER);\n"
           "CREATE TABLE queue_member_attivi (queue_name TEXT, interface TEXT, penalty TEXT, trunk TEXT,"
           " addr TEXT);\n"
           "CREATE TABLE queue_member (queue_name TEXT, interface TEXT, penalty TEXT, trunk TEXT, addr TEXT);\n"
           "CREATE TABLE queue (description TEXT, name TEXT, strategy TEXT, timeout INTEGER, callcode TEXT,"
           " id INTEGER, server_id INTEGER, call_mode INTEGER);\n"
           "CREATE TABLE portieri (descrizione TEXT, id INTEGER, username TEXT, password TEXT, callcode TEXT,"
           " gruppi_permessi_id INTEGER, sipaccount_id INTEGER);\n"
           "CREATE TABLE utenti (descrizione TEXT, addr TEXT, id INTEGER, trunk_id INTEGER, enabled INTEGER,"
           " gruppi_permessi_id INTEGER, callcode TEXT, username TEXT, sipaccount_id INTEGER, videotype TEXT,"
           " sn TEXT, app_remote_commands INTEGER);\n"
           "CREATE TABLE gwextension (id INTEGER, descrizione TEXT, label TEXT, gwvoip_id INTEGER,"
           " callcode TEXT);\n"
           "CREATE TABLE gwvoip (id INTEGER, descrizione TEXT, callcode TEXT, sipaccount_id INTEGER);\n"
           "CREATE TABLE server (id INTEGER, descrizione TEXT, sipaccount_id INTEGER, ipaddress TEXT,"
           " active INTEGER);\n"
           "CREATE TABLE r_l3netmask_targhe (id INTEGER, l3netmask_id INTEGER, targa_id INTEGER);\n"
           "CREATE TABLE gruppi_permessi (nome TEXT, charperm TEXT, id INTEGER);\n"
           "CREATE TABLE comandiaux (id INTEGER, descrizione TEXT, aux_num INTEGER, netmask_id INTEGER,"
           " gruppi_attuatori_id INTEGER);\n"
           "CREATE TABLE contacts (id INTEGER, descrizione TEXT, tipo INTEGER, addr INTEGER,"
           " gruppi_attuatori_id INTEGER);\n"
           "CREATE TABLE gruppi_attuatori (descrizione TEXT, id INTEGER, trunk_id INTEGER, targa_id INTEGER);\n"
           "CREATE TABLE targhe (descrizione TEXT, addr TEXT, id INTEGER, trunk_id INTEGER, tipo INTEGER,"
           " sipaccount_id INTEGER);\n"
           "CREATE TABLE sip_buddies (id INTEGER PRIMARY KEY, name TEXT, accountcode TEXT, defaultuser TEXT,"
           " username TEXT, secret TEXT, md5secret TEXT, fromuser TEXT, context TEXT, transport TEXT, auth TEXT,"
           " host TEXT, port INTEGER, allow TEXT, progressinband TEXT);\n"
           "CREATE TABLE tronconi (numero TEXT, descrizione TEXT, id INTEGER);\n"
           "CREATE TABLE l3netmask (id INTEGER, baseaddr INTEGER, netmask INTEGER);\n"
           "CREATE TABLE CONFIGURAZIONE_GENERALE (pilka_call_timeout INTEGER, pilka_fallback_timeout INTEGER);\n"
           "INSERT INTO CONFIGURAZIONE_GENERALE VALUES (NULL, NULL);\n";
}

// What one run of sqlite3 gave.
struct result_t {
    int exit_code = -1;  // -1: the program could not be started
    std::string output;  // standard output
    std::string errors;  // standard error (or why the start failed)
    bool ok() const { return exit_code == 0 && errors.empty(); }
};

// Rows of a query, each row its columns as sqlite3 prints them (NULL as "NULL").
using rows_t = std::vector<std::vector<std::string>>;

namespace details {

inline std::string read_whole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_whole(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Runs sqlite3 with `arguments` (after the program name), standard input from `input` (a
// file), output and errors into files of `folder`.
inline result_t run_sqlite3(const std::vector<std::string>& arguments, const std::filesystem::path& input,
                            const std::filesystem::path& folder)
{
    result_t result;
    const auto out_path = folder / "sqlite3.out";
    const auto err_path = folder / "sqlite3.err";
    std::vector<std::string> args;
    args.push_back("sqlite3");
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        result.errors = std::string("cannot start sqlite3: ") + std::strerror(started);
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = read_whole(out_path);
    result.errors = read_whole(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

inline std::filesystem::path make_temp_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lz-sqlite-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

constexpr char column_separator = '\x1f';
constexpr char row_separator = '\x1e';

} // namespace details

// The script split at its lines "---": the text before the first such line, between two of
// them and after the last, each kept only when it holds more than blanks and line breaks.
inline std::vector<std::string> split_chunks(const std::string& script)
{
    std::vector<std::string> chunks;
    std::string chunk;
    auto flush = [&] {
        if (chunk.find_first_not_of(" \t\r\n") != std::string::npos)
            chunks.push_back(chunk);
        chunk.clear();
    };
    std::size_t start = 0;
    while (start < script.size()) {
        const auto end = script.find('\n', start);
        const auto line = script.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line == "---")
            flush();
        else
            chunk += line + (end == std::string::npos ? "" : "\n");
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    flush();
    return chunks;
}

// True when the sqlite3 program can be started.
inline bool sqlite3_available()
{
    static const bool available = [] {
        try {
            const auto folder = details::make_temp_folder();
            const auto result = details::run_sqlite3({"-version"}, "/dev/null", folder);
            std::filesystem::remove_all(folder);
            return result.exit_code == 0;
        } catch (const std::exception&) {
            return false;
        }
    }();
    return available;
}

// One database file in its own temporary folder, removed with the object.
class database_t {
public:
    // With panel_schema() (unless with_panel_schema is false) and `extra_schema` after it
    // loaded; throws when that fails.
    explicit database_t(const std::string& extra_schema = std::string(), bool with_panel_schema = true)
        : folder_(details::make_temp_folder()), path_(folder_ / "panel.db")
    {
        const std::string schema = (with_panel_schema ? std::string(panel_schema()) : std::string()) + extra_schema;
        if (!schema.empty()) {
            const auto result = load(schema);
            if (!result.ok())
                throw std::runtime_error("schema not loaded: " + result.errors);
        }
    }
    ~database_t()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    database_t(const database_t&) = delete;
    database_t& operator=(const database_t&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Runs the script with `sqlite3 -bail` (stops at the first failing statement; its exit code
    // is then non-zero and the message is in errors).
    result_t load(const std::string& script) const
    {
        const auto input = folder_ / "script.sql";
        details::write_whole(input, script);
        auto result = details::run_sqlite3({"-batch", "-bail", path_.string()}, input, folder_);
        std::filesystem::remove(input);
        return result;
    }

    // Each chunk of split_chunks through its own sqlite3 run, in order; stops at the first
    // failing chunk and returns its result (the last chunk's result otherwise).
    result_t load_chunks(const std::string& script) const
    {
        result_t result;
        result.exit_code = 0;
        for (const auto& chunk : split_chunks(script)) {
            result = load(chunk);
            if (!result.ok())
                return result;
        }
        return result;
    }

    // The rows of one SELECT; throws with sqlite3's message when it fails.
    rows_t query(const std::string& select) const
    {
        const auto input = folder_ / "query.sql";
        details::write_whole(input, select + "\n");
        const auto result = details::run_sqlite3({"-batch", "-bail", "-noheader", "-list", "-nullvalue", "NULL",
                                                  "-separator", std::string(1, details::column_separator),
                                                  "-newline", std::string(1, details::row_separator),
                                                  path_.string()},
                                                 input, folder_);
        std::filesystem::remove(input);
        if (!result.ok())
            throw std::runtime_error("query failed: " + select + ": " + result.errors);
        rows_t rows;
        std::size_t start = 0;
        while (start < result.output.size()) {
            auto end = result.output.find(details::row_separator, start);
            if (end == std::string::npos)
                end = result.output.size();
            std::vector<std::string> row;
            const std::string line = result.output.substr(start, end - start);
            std::size_t column = 0;
            while (true) {
                const auto next = line.find(details::column_separator, column);
                row.push_back(line.substr(column, next == std::string::npos ? std::string::npos : next - column));
                if (next == std::string::npos)
                    break;
                column = next + 1;
            }
            rows.push_back(std::move(row));
            start = end + 1;
        }
        return rows;
    }

    // The single value of a one-row, one-column query.
    std::string value(const std::string& select) const
    {
        const auto rows = query(select);
        if (rows.size() != 1 || rows.front().size() != 1)
            throw std::runtime_error("not one value: " + select);
        return rows.front().front();
    }

    // Row count of a table.
    std::size_t count(const std::string& table) const
    {
        return static_cast<std::size_t>(std::stoul(value("SELECT count(*) FROM \"" + table + "\";")));
    }

    // Every table by name with its rows in storage order, each value with its storage type
    // ("integer:5", "text:Hall", "null:"), for comparing whole databases.
    std::map<std::string, rows_t> tables() const
    {
        // Two runs of sqlite3: the columns of every table, then one SELECT per table, each
        // after a marker row naming its table.
        std::map<std::string, std::vector<std::string>> columns;
        for (const auto& row : query("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p"
                                     " WHERE m.type = 'table' ORDER BY m.name, p.cid;"))
            columns[row.at(0)].push_back(row.at(1));
        std::string script;
        for (const auto& [table, names] : columns) {
            script += "SELECT char(2), '" + table + "';\nSELECT ";
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string c = "\"" + names[i] + "\"";
                script += (i ? ", " : "") + std::string("typeof(") + c + ") || ':' || coalesce(" + c + ", '')";
            }
            script += " FROM \"" + table + "\" ORDER BY rowid;\n";
        }
        std::map<std::string, rows_t> out;
        if (script.empty())
            return out;
        std::string current;
        for (auto& row : query(script)) {
            if (row.size() == 2 && row[0] == "\x02") {
                current = row[1];
                out[current];
            } else {
                out[current].push_back(std::move(row));
            }
        }
        return out;
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

} // namespace sqlite_test
