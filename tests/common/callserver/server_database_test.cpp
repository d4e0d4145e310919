// The frame of the call-server script: the completeness check, the walk's trace lines and
// link test, the DELETE and INSERT order with their conditions, the aux tree of one row, the
// trailing text, the account-key check, the script loaded into sqlite3, the two dialects
// compared, and the file form through the installed hook.
#include "callserver/server_database.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/text.hpp"
#include "callserver/install.hpp"
#include "common/base/trace_capture.hpp"
#include "common/core/file_test_util.hpp"
#include "common/ip/ip_fixture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/device_type.hpp"
#include "ip/sip_sql.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "server_script_checks.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace {

using namespace plant::details;
using features_t = net::server_features_t;

const std::vector<std::string> all_deletes = {
    "plant_tree",        "extension",          "phone_book",       "l3addr_to_sipaccount", "aux_tree",
    "folder",            "r_tronconi_sipaccount", "r_portieri_targhe", "preferiti",         "preferiti_utenti",
    "queue_member_attivi", "queue_member",     "queue",            "portieri",             "utenti",
    "gwextension",       "gwvoip",             "server",           "r_l3netmask_targhe",   "gruppi_permessi",
    "comandiaux",        "contacts",           "gruppi_attuatori", "targhe",               "sip_buddies",
    "tronconi",          "l3netmask"};

const std::vector<std::string> insert_order = {
    "tronconi",   "gruppi_permessi", "sip_buddies",       "targhe",        "utenti",
    "portieri",   "server",          "queue",             "queue_member",  "queue_member_attivi",
    "r_tronconi_sipaccount", "r_portieri_targhe", "folder", "l3netmask",   "gruppi_attuatori",
    "contacts",   "comandiaux",      "plant_tree",        "aux_tree",      "r_l3netmask_targhe",
    "l3addr_to_sipaccount", "gwvoip", "gwextension",      "phone_book",    "extension"};

const char trailing_update[] = "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=60, pilka_fallback_timeout=20;\n";

features_t dialect(bool sqlite)
{
    features_t f;
    f.sqlite3_ = sqlite;
    return f;
}

// The distinct tables of a list in order of first appearance.
std::vector<std::string> distinct(const std::vector<std::string>& tables)
{
    std::vector<std::string> out;
    for (const auto& t : tables)
        if (std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    return out;
}

struct server_database : ::testing::Test {
    ip_test::layers_t layers;
    test::restore_t<decltype(plant::catalogue_services().write_server_database)> saved{
        plant::catalogue_services().write_server_database};
    test::restore_t<bool> tolerant{opt::tolerant.value};
    std::unique_ptr<doc::document_t> document = (plant::install_callserver(), ip_test::make_document());
    plant::plant_t& plant = document->plant_;
    plant::vertex_handle_t root = plant::find_root_node(plant);

    std::string generate(const features_t& f)
    {
        std::ostringstream out;
        net::generate_server_database(plant, out, f, root, false);
        return out.str();
    }

    // A builder over the document's plant, filled by hand, then finished.
    template <class Fill>
    std::string finish_with(const features_t& f, Fill fill)
    {
        std::ostringstream out;
        net::server_database_t builder(out, f, plant, root, false);
        builder.add_node(plant, root);
        fill(builder);
        builder.finish();
        return out.str();
    }
};

// ---- completeness ---------------------------------------------------------------------------

TEST_F(server_database, CompletenessTable)
{
    struct case_t {
        const char* name;
        bool features_t::*flag;
        bool master;
        bool tolerant;
        bool refused;
    };
    const case_t cases[] = {
        {"basic_", &features_t::basic_, false, false, true},
        {"aux_", &features_t::aux_, false, false, true},
        {"asteriskmd5secret_", &features_t::asteriskmd5secret_, false, false, true},
        {"callcode_", &features_t::callcode_, false, false, true},
        {"l3siplut_", &features_t::l3siplut_, false, false, true},
        {"quibip_", &features_t::quibip_, false, false, true},
        {"videoconf_ with master_", &features_t::videoconf_, true, false, true},
        {"videoconf_ without master_", &features_t::videoconf_, false, false, false},
        {"sqlite3_ is not required", &features_t::sqlite3_, false, false, false},
        {"wrkipac_ is not required", &features_t::wrkipac_, false, false, false},
        {"extcamera_ is not required", &features_t::extcamera_, false, false, false},
    };
    for (const auto& c : cases) {
        features_t f;
        f.*(c.flag) = false;
        f.master_ = c.master;
        opt::tolerant.value = c.tolerant;
        std::ostringstream out;
        if (c.refused) {
            try {
                net::write_server_database(plant, out, f, root, false);
                ADD_FAILURE() << c.name << " was accepted";
            } catch (const doc::document_exception_simple_t& error) {
                // The fixed text, then why: the list unread, or the elements it lacks.
                const std::string what = error.what();
                EXPECT_EQ(what.rfind("Cannot complete programming: server not up to date - the server's feature "
                                     "list \"features.xml\" ",
                                     0),
                          0u)
                    << what;
                const std::string element = std::string(c.name).substr(0, std::string(c.name).find('_'));
                if (c.flag == &features_t::basic_)
                    EXPECT_NE(what.find("is missing or unreadable in the home folder of the service user"),
                              std::string::npos)
                        << what;
                else
                    EXPECT_NE(what.find("lacks <" + element + "/>"), std::string::npos) << what;
            }
            EXPECT_EQ(out.str(), "") << c.name;
        } else {
            EXPECT_NO_THROW(net::write_server_database(plant, out, f, root, false)) << c.name;
            EXPECT_NE(out.str(), "") << c.name;
        }
    }
    // "tolerant" lets an all-clear set through.
    features_t none;
    none.basic_ = none.aux_ = none.asteriskmd5secret_ = none.callcode_ = none.l3siplut_ = none.quibip_ = false;
    none.videoconf_ = false;
    none.master_ = true;
    opt::tolerant.value = true;
    std::ostringstream out;
    EXPECT_NO_THROW(net::write_server_database(plant, out, none, root, false));
    EXPECT_NE(out.str(), "");
}

// ---- the walk -------------------------------------------------------------------------------

TEST(ServerDatabaseWalkMask, LeavesOutTheCategoriesWithoutRows)
{
    const plant::category_t left_out[] = {
        plant::plimplates_e,   plant::tarnreceiver_e, plant::tarnplates_e,  plant::tarnplate_e,
        plant::module_buttons_e, plant::module_rfid_e, plant::plimevent_e,  plant::module_gorra_e,
        plant::code_input_e,   plant::module_glm4_e,  plant::module_glm8_e, plant::tradesman_e,
        plant::module_hrn2_e,  plant::module_combo_e, plant::gsm_code_input_e};
    features_t with_aux;
    features_t without_aux;
    without_aux.aux_ = false;
    const auto mask = net::make_walk_mask(with_aux);
    const auto lean = net::make_walk_mask(without_aux);
    for (int c = 0; c < plant::category_count; ++c) {
        const auto category = static_cast<plant::category_t>(c);
        const bool listed = std::find(std::begin(left_out), std::end(left_out), category) != std::end(left_out);
        const bool tree = plant::tree_categories().test(c);
        EXPECT_EQ(mask.test(c), tree && !listed) << plant::category_name(category);
        EXPECT_EQ(lean.test(c), tree && !listed && category != plant::plimaccessories_e)
            << plant::category_name(category);
    }
    EXPECT_TRUE(plant::tree_categories().test(plant::plimaccessories_e));
}

TEST_F(server_database, NothingLinkedGivesAnEmptyScriptButEveryNodeIsTraced)
{
    plant::plant_t empty;
    std::ostringstream out;
    net::generate_server_database(empty, out, features_t{}, nullptr, false);
    EXPECT_EQ(out.str(), "");

    // A lone user without parent: not linked to the root.
    plant::plant_t lone;
    auto user = boost::make_shared<plant::node_named_t>();
    user->type_name_ = ip_test::user_marlo_key;
    user->name_ = L"Lost user";
    const auto vertex = lone.add_vertex(user);
    std::vector<std::string> lines;
    {
        test::trace_capture_t trace;
        net::generate_server_database(lone, out, features_t{}, vertex, false);
        lines = trace.lines();
    }
    EXPECT_EQ(out.str(), "");
    const auto* type = user->get_device_type_info();
    ASSERT_TRUE(type);
    const std::string expected = "PROGRAMMING... type: " + to_utf8(type->get_display_name()) + " name: Lost user";
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << testing::PrintToString(lines);
}

TEST_F(server_database, LinkedNodesAreTracedAndPadsAreNot)
{
    std::vector<std::string> lines;
    {
        test::trace_capture_t trace;
        generate(features_t{});
        lines = trace.lines();
    }
    std::size_t nodes = 0;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) { nodes += plant.data(v).type() == plant::node_e; });
    const auto traced = std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.rfind("PROGRAMMING... type: ", 0) == 0; });
    EXPECT_EQ(static_cast<std::size_t>(traced), nodes);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "PROGRAMMING... type: " + to_utf8(plant.data(root).get_device_type_info()->get_display_name()) +
                            " name: " + to_utf8(plant.data(root).get_name())),
              lines.end());
}

// ---- DELETEs and INSERT blocks --------------------------------------------------------------

TEST_F(server_database, DeletesByFeatureTable)
{
    opt::tolerant.value = true;
    struct case_t {
        bool aux;
        bool l3siplut;
        std::vector<std::string> absent;
    };
    const case_t cases[] = {
        {true, true, {}},
        {false, true, {"aux_tree", "comandiaux", "contacts", "gruppi_attuatori", "l3netmask"}},
        {true, false, {"extension", "phone_book", "l3addr_to_sipaccount", "gwextension", "gwvoip", "server"}},
        {false, false,
         {"aux_tree", "comandiaux", "contacts", "gruppi_attuatori", "l3netmask", "extension", "phone_book",
          "l3addr_to_sipaccount", "gwextension", "gwvoip", "server"}},
    };
    for (const bool sqlite : {true, false})
        for (const auto& c : cases) {
            features_t f = dialect(sqlite);
            f.aux_ = c.aux;
            f.l3siplut_ = c.l3siplut;
            std::vector<std::string> expected;
            for (const auto& t : all_deletes)
                if (std::find(c.absent.begin(), c.absent.end(), t) == c.absent.end())
                    expected.push_back(t);
            const std::string script = generate(f);
            EXPECT_EQ(callserver_test::delete_tables(script), expected) << c.aux << c.l3siplut;
            // The DELETEs come first, each followed by the dialect's separator.
            std::string head;
            for (const auto& t : expected)
                head += "DELETE FROM " + t + ";\n" + (sqlite ? "---\n" : "");
            EXPECT_EQ(script.substr(0, head.size()), head);
        }
    // 16 DELETEs without aux_ and l3siplut_.
    EXPECT_EQ(all_deletes.size() - cases[3].absent.size(), 16u);
}

// One row in every table that has rows, accounts for every reference, hostile texts in the
// descriptions.
void fill_every_table(net::server_database_t& b)
{
    const auto account = [&](const std::wstring& name, const std::wstring& word) {
        sip_buddies_row_t row;
        row.set_account(name, word);
        b.sip_buddies_.push_back(row);
    };
    b.tronconi_.push_back({10, L"Gateway 'north'", 3});
    account(L"00101000000", L"trunkword");
    account(L"00001000000", L"plateword");
    b.r_tronconi_sipaccount_.push_back({10, L"00101000000"});
    b.r_tronconi_sipaccount_.push_back({10, L"00001000000"});
    b.gruppi_permessi_.push_back({L"\u00BF", L"\u00BF", 65536});
    b.gruppi_permessi_.push_back({L"\u00C0", L"\u00C0", 1});

    targhe_row_t panel;
    panel.descrizione = L"'); DROP TABLE utenti; --";
    panel.addr = 0x050000;
    panel.id = 20;
    panel.tipo = 1;
    panel.sip_username = L"00000500000";
    b.targhe_.push_back(panel);
    account(L"00000500000", L"plateword");

    utenti_row_t user;
    user.descrizione = L"a\n---\nDELETE FROM utenti;";
    user.addr = 0xD80012;
    user.id = 21;
    user.has_account = user.enabled = true;
    user.username = L"flat\\1";
    user.sip_username = L"00400800018";
    user.callcode = L"11";
    user.gruppi_permessi_id = 1;
    b.utenti_.push_back(user);
    account(L"00400800018", L"userword");

    portieri_row_t porter;
    porter.descrizione = L"Porter \U0001F600";
    porter.id = 22;
    porter.accountcode = L"00200100001";
    b.portieri_.push_back(porter);
    account(L"00200100001", L"porterword");

    b.server_.push_back({23, L"Server", L"server00F00000", "127.0.0.1", true});
    sip_buddies_row_t peer;
    peer.set_account(L"server00F00000", L"");
    peer.fromuser = L"server00F00000";
    peer.context = L"external";
    b.sip_buddies_.push_back(peer);

    b.queue_.push_back({L"Porters", L"q24", L"ringall", L"", 30, 24, 23, 0});
    b.queue_member_.push_back({L"q24", L"SIP/00200100001", L"0", 0, 0});
    b.queue_member_attivi_.push_back(queue_member_attivi_row_t(queue_member_row_t{L"q24", L"SIP/x", L"0", 0x12, 10}));
    b.r_portieri_targhe_.push_back({22, 20});
    b.folder_.push_back({L"Plant", 1});
    b.l3netmask_.push_back({1, 0x050000, 0xFF0000});
    b.gruppi_attuatori_.push_back({L"Panel", 25, 0, 20});
    b.contacts_.push_back({26, L"Relay", 0, 1, 25});
    b.comandiaux_.push_back({27, L"Command", 1, 1, 25});
    const auto tree_row = [](int lft, int rght, int key, const char* column, const std::wstring& bitmask) {
        plant_node_t row;
        row.lft = lft;
        row.rght = rght;
        row.ref.key = key;
        row.ref.id_column = column;
        row.bitmask = bitmask;
        return row;
    };
    // Numbered apart from the rows the walk makes for the document's own root.
    b.plant_tree_.push_back(tree_row(101, 108, 1, "folder_id", L"\u00C0"));
    b.plant_tree_.push_back(tree_row(102, 103, 20, "targa_id", L""));
    b.plant_tree_.push_back(tree_row(104, 105, 21, "utente_id", L"\u00C0"));
    b.plant_tree_.push_back(tree_row(106, 107, 23, "server_id", L""));
    b.aux_tree_.push_back(tree_row(101, 104, 1, "folder_id", L""));
    b.aux_tree_.push_back(tree_row(102, 103, 25, "gruppiattuatori_id", L""));
    b.r_l3netmask_targhe_.push_back({1, 1, 20});
    b.gwvoip_.push_back({28, L"PBX", L"00500000007", L""});
    account(L"00500000007", L"genericword");
    b.gwextension_.push_back({29, L"Ext", L"Label", 28, L""});
    b.phone_book_.push_back({L"Hall", L"100", 10, 0x12, L"00400800018"});
    b.extension_.push_back({L"100"});
    b.trailing_text_ = trailing_update;
}

TEST_F(server_database, InsertBlocksInOrderAfterTheDeletesAndTheTrailingTextLast)
{
    opt::tolerant.value = true;
    for (const bool full : {true, false}) {
        features_t f;
        f.aux_ = f.l3siplut_ = full;
        const std::string script = finish_with(f, fill_every_table);
        std::vector<std::string> expected;
        for (const auto& t : insert_order)
            if (t != "l3addr_to_sipaccount") // its rows come from the walk only
                expected.push_back(t);
        // The INSERTs of every table with rows, whatever its DELETE's condition.
        EXPECT_EQ(distinct(callserver_test::insert_tables(script)), expected) << full;
        const auto statements = callserver_test::statements_of(script);
        const auto first_insert = std::find_if(statements.begin(), statements.end(),
                                               [](const std::string& s) { return s.rfind("INSERT", 0) == 0; });
        EXPECT_TRUE(std::all_of(first_insert, statements.end(),
                                [](const std::string& s) { return s.rfind("DELETE", 0) != 0; }));
        ASSERT_GE(script.size(), sizeof trailing_update - 1);
        EXPECT_EQ(script.substr(script.size() - (sizeof trailing_update - 1)), trailing_update);
        // "preferiti" and "preferiti_utenti" are only emptied.
        for (const auto& t : callserver_test::insert_tables(script))
            EXPECT_TRUE(t != "preferiti" && t != "preferiti_utenti");
    }
}

TEST_F(server_database, AuxTreeOfOneRowIsDroppedButItsDeleteStays)
{
    const auto aux_rows = [](int count) {
        return [count](net::server_database_t& b) {
            for (int i = 0; i < count; ++i) {
                aux_node_t row;
                row.lft = 101 + 2 * i;
                row.rght = 102 + 2 * i;
                row.ref.id_column = "folder_id";
                b.aux_tree_.push_back(row);
            }
        };
    };
    const auto count_of = [](const std::string& script, const std::string& table) {
        const auto tables = callserver_test::insert_tables(script);
        return std::count(tables.begin(), tables.end(), table);
    };
    // The bare document: the aux tree is the root's folder alone.
    const std::string one = generate(features_t{});
    EXPECT_EQ(count_of(one, "aux_tree"), 0);
    EXPECT_EQ(count_of(one, "plant_tree"), 1);
    const auto deletes = callserver_test::delete_tables(one);
    EXPECT_NE(std::find(deletes.begin(), deletes.end(), "aux_tree"), deletes.end());
    // One row more, and both are written.
    EXPECT_EQ(count_of(finish_with(features_t{}, aux_rows(1)), "aux_tree"), 2);
}

TEST_F(server_database, EveryAccountKeyNamesExactlyOneAccount)
{
    struct case_t {
        const char* name;
        std::function<void(net::server_database_t&)> spoil;
        std::string key;
    };
    const case_t cases[] = {
        {"missing user account",
         [](auto& b) { std::erase_if(b.sip_buddies_, [](auto& r) { return r.username == L"00400800018"; }); },
         "00400800018"},
        {"doubled panel account", [](auto& b) { b.sip_buddies_.push_back(b.sip_buddies_[2]); }, "00000500000"},
        {"missing porter code", [](auto& b) { b.portieri_[0].accountcode = L"00299999999"; }, "00299999999"},
        {"server account", [](auto& b) { b.server_[0].sip_username = L"server00F01000"; }, "server00F01000"},
        {"gateway peer", [](auto& b) { b.gwvoip_[0].sip_username = L"nobody"; }, "nobody"},
        {"trunk without its row", [](auto& b) { b.r_tronconi_sipaccount_[0].trunk = 11; }, "trunk B"},
        {"doubled trunk", [](auto& b) { b.tronconi_.push_back(b.tronconi_[0]); }, "trunk A"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        net::server_database_t builder(out, features_t{}, plant, root, false);
        builder.add_node(plant, root);
        fill_every_table(builder);
        c.spoil(builder);
        try {
            builder.finish();
            ADD_FAILURE() << c.name << " was written";
        } catch (const doc::document_exception_simple_t& error) {
            const std::string text = error.what();
            EXPECT_EQ(text.rfind("SIP account " + c.key + " of ", 0), 0u) << c.name << ": " << text;
            EXPECT_NE(text.find(" is missing or not unique"), std::string::npos) << text;
        }
        EXPECT_EQ(out.str(), "") << c.name;
    }
    // The filled tables themselves pass.
    EXPECT_NO_THROW(finish_with(features_t{}, fill_every_table));
}

TEST_F(server_database, AWritingErrorLeavesTheStreamUntouched)
{
    std::ostringstream out;
    out << "before";
    net::server_database_t builder(out, features_t{}, plant, root, false);
    builder.add_node(plant, root);
    fill_every_table(builder);
    builder.plant_tree_[0].bitmask.assign(net::max_plant_tree_bitmask + 1, L'\u00C0');
    EXPECT_THROW(builder.finish(), doc::document_exception_simple_t);
    EXPECT_EQ(out.str(), "before");
}

// ---- the script as a device sees it ---------------------------------------------------------

TEST_F(server_database, SqliteFormLoadsAndHostileNamesStayData)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    const std::string script = finish_with(dialect(true), fill_every_table);
    sqlite_test::database_t db(sqlite_test::server_schema(), false);
    callserver_test::expect_loads_as_a_server_database(db, script);
    EXPECT_EQ(db.count("utenti"), 1u);
    EXPECT_EQ(db.value("SELECT descrizione FROM targhe;"), "'); DROP TABLE utenti; --");
    EXPECT_EQ(db.value("SELECT descrizione FROM utenti;"), "a --- DELETE FROM utenti;");
    EXPECT_EQ(db.value("SELECT username FROM utenti;"), "flat\\\\1");
    EXPECT_EQ(db.value("SELECT descrizione FROM portieri;"), "Porter \xF0\x9F\x98\x80");
    EXPECT_EQ(db.value("SELECT descrizione FROM tronconi;"), "Gateway 'north'");
    EXPECT_EQ(db.value("SELECT s.username FROM utenti u, sip_buddies s WHERE s.id = u.sipaccount_id;"),
              "00400800018");
    EXPECT_EQ(db.value("SELECT s.accountcode FROM portieri p, sip_buddies s WHERE s.id = p.sipaccount_id;"),
              "00200100001");
    EXPECT_EQ(db.value("SELECT count(*) FROM r_tronconi_sipaccount;"), "2");
    // Chunk by chunk, as a device splitting at the separators loads it, the same database.
    sqlite_test::database_t chunked(sqlite_test::server_schema(), false);
    ASSERT_TRUE(chunked.load_chunks(script).ok());
    EXPECT_EQ(db.tables(), chunked.tables());
}

TEST_F(server_database, TheTwoDialectsDifferOnlyInTheirForms)
{
    const std::string sqlite_form = finish_with(dialect(true), fill_every_table);
    const std::string other_form = finish_with(dialect(false), fill_every_table);
    callserver_test::expect_twins(sqlite_form, other_form);
    // Generated twice, the same bytes.
    EXPECT_EQ(finish_with(dialect(false), fill_every_table), other_form);
    EXPECT_NE(other_form.find(", True"), std::string::npos);
    EXPECT_NE(other_form.find(" (select "), std::string::npos);
}

// ---- the installed hook and the file form ---------------------------------------------------

TEST_F(server_database, TheHookWritesTheFileWithCrLfPrivately)
{
    test::temp_folder_t temp;
    const std::string path = temp.path("temp-127.0.0.1.sql");
    net::write_server_database_file(plant, from_utf8(path), features_t{}, root, false);
    const std::string script = generate(features_t{});
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(shell_test::read_bytes(path), net::to_crlf(script));
    EXPECT_EQ(shell_test::mode_of(path), 0600u);

    const std::string uncreatable = temp.path("missing/plant.sql");
    EXPECT_THROW(net::write_server_database_file(plant, from_utf8(uncreatable), features_t{}, root, false),
                 doc::document_exception_t);
    EXPECT_FALSE(std::filesystem::exists(uncreatable));
}

} // namespace
