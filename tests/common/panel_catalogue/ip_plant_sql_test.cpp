// "Plant.sql" of an IP panel: the contacts, extensions, contact members and keypad buttons
// gathered for the panel's users, the short numbers, the statement order and the final line
// with the call mode and the time-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/panel_catalogue/ip_sshd_fixture.hpp"
#include "support/sqlite_loader.hpp"
#include "builders_fixture.hpp"
#include "core/commands.hpp"
#include "core/root_node.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/sip_username.hpp"
#include "programming/fake_helper.hpp"
#include "shell/encryption.hpp"

namespace plant_sql_test {

using namespace builders_test;
using plant::vertex_handle_t;
using info_t = plant::plate_info_t::device_info_t;

// The device information of a panel with exactly the named Plant.sql features.
info_t panel_info(bool multishortnumber, bool callmode)
{
    info_t info;
    info.read_failed = false;
    info.multishortnumber = multishortnumber;
    info.callmode = callmode;
    return info;
}

// The value lines of the INSERT statements of one table, in file order (" VALUES (...) ;" or
// " select ... ;").
std::vector<std::string> values_of(const std::string& text, const std::string& table)
{
    std::vector<std::string> out;
    const std::string head = "INSERT INTO \n" + table + " (";
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        const std::size_t line = text.find('\n', text.find('\n', at) + 1) + 1;
        out.push_back(text.substr(line, text.find('\n', line) - line));
    }
    return out;
}

// The tables of the file's statements in order: "-x" for a DELETE, "x" for an INSERT.
std::vector<std::string> statement_tables(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    bool insert = false;
    while (std::getline(lines, line)) {
        if (line.rfind("DELETE FROM ", 0) == 0)
            out.push_back("-" + line.substr(12, line.size() - 13));
        else if (insert)
            out.push_back(line.substr(0, line.find(' ')));
        insert = line == "INSERT INTO ";
    }
    return out;
}

struct plant_sql_fixture : ::testing::Test {
    ~plant_sql_fixture() override
    {
        plant::catalogue_services() = saved_services;
        plant::pool_contributors() = saved_contributors;
    }

    vertex_handle_t ip_panel(const std::wstring& name = L"Gate")
    {
        const vertex_handle_t v =
            plant::build_ip_panel(fx.document, panel_type_t<ti::plate_ip_a, ip_kind>::instance(), fx.record(name));
        fx.commit();
        panel(v).account_ = L"S";
        panel(v).master_ = 0;
        return v;
    }
    vertex_handle_t kelvane_panel(const std::wstring& name = L"Touch")
    {
        const vertex_handle_t v = plant::build_kelvane_panel(
            fx.document, panel_type_t<ti::plate_kelvane, ip_kind>::instance(), fx.record(name));
        fx.commit();
        panel(v).account_ = L"K";
        panel(v).master_ = 0;
        return v;
    }
    plant::node_plate_ip_t& panel(vertex_handle_t v) { return dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(v)); }
    std::uint32_t id(vertex_handle_t v) { return fx.graph().get_vertex_id(v); }

    vertex_handle_t own_pad(vertex_handle_t owner, plant::category_t category) { return fx.own_pad(owner, category); }
    vertex_handle_t hang(vertex_handle_t owner, plant::category_t category, boost::shared_ptr<plant::vertex_data_t> node)
    {
        return fx.hang(owner, category, std::move(node));
    }
    // A Marlo user on the owner's user pad (category 16), or on another pad.
    vertex_handle_t user(vertex_handle_t owner, const std::wstring& name, std::uint32_t address,
                         const std::wstring& code = L"", plant::category_t category = plant::user_group_e)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        data->set_address(address);
        data->call_code_ = code;
        return hang(owner, category, data);
    }
    vertex_handle_t device(vertex_handle_t owner, plant::category_t category, const std::wstring& name,
                           std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_addressable_t>(name, nullptr);
        data->set_address(address);
        return hang(owner, category, data);
    }
    vertex_handle_t member(vertex_handle_t owner, plant::category_t category, const std::wstring& name)
    {
        return hang(owner, category, boost::make_shared<plant::node_pilka_multi_user_t>(name, nullptr, L""));
    }
    plant::node_root_t& root(bool transfer)
    {
        if (!root_) {
            root_ = fx.document.add_vertex(boost::make_shared<plant::node_root_t>());
            own_pad(root_, plant::plimplant_e);
        }
        auto& node = dynamic_cast<plant::node_root_t&>(fx.graph().data(root_));
        node.enable_transfert_call_mode_ = transfer;
        return node;
    }

    std::string plant_sql(vertex_handle_t v, const info_t& info)
    {
        test::fake_helper_t helper(&fx.document);
        std::ostringstream out;
        EXPECT_TRUE(panel(v).write_plant_sql(out, helper, info, v));
        return out.str();
    }

    builders_fixture_t fx;
    vertex_handle_t root_ = nullptr;
    plant::catalogue_services_t saved_services = plant::catalogue_services();
    plant::pool_contributors_t saved_contributors = plant::pool_contributors();
};

// ---- the collector -----------------------------------------------------------------------------

// The contact type and the type of the attached extensions by the address category.
TEST_F(plant_sql_fixture, contact_and_attached_extension_types_follow_the_address_category)
{
    const struct {
        std::uint32_t address;
        std::int32_t contact;
        std::int32_t attached;
    } cases[] = {
        {0x000105, 0, 1},  {0xD00001, 3, -1}, {0xD10001, 4, 2},  {0xD40001, 5, 1},  {0xD80001, 0, 1},
        {0xDC0001, 0, 1},  {0xE60001, 0, 1},  {0xE30001, 7, -1}, {0xE40001, 6, -1}, {0xE50001, 6, -1},
        {0xF00001, 0, -1}, {0xE70001, 0, 1},  {0xF80001, 0, 1},  {0xE00001, 1, -1}, {0xD20001, 0, -1},
        {0xE10000, 0, -1}, {0xFFFFFF, 0, -1},
    };
    const vertex_handle_t v = ip_panel();
    for (const auto& c : cases) {
        const vertex_handle_t u = user(v, L"U", c.address);
        device(u, plant::receiver_ip_e, L"Phone", 0x42);
        net::panel_sql::plant_data_t data(fx.graph(), panel(v));
        data.add_contact(plant::short_code_t(3, c.address, L"U", L""), u, false);
        ASSERT_EQ(data.contacts.size(), 1u);
        EXPECT_EQ(data.contacts[0].type, c.contact) << std::hex << c.address;
        ASSERT_EQ(data.extensions.size(), 2u);
        EXPECT_EQ(data.extensions[0].type, 0) << "the node's own extension";
        EXPECT_EQ(data.extensions[1].type, c.attached) << std::hex << c.address;
        EXPECT_TRUE(data.keypad_buttons.empty());
    }
}

TEST_F(plant_sql_fixture, a_contact_member_takes_an_extension_id_and_buttons_count_on)
{
    const vertex_handle_t v = ip_panel();
    const vertex_handle_t flat = user(v, L"Flat", 0xD20001);
    device(flat, plant::tarnreceiver_e, L"Monitor", 0x000107);
    member(flat, plant::badge_group_e, L"Family");
    device(flat, plant::receiver_ip_e, L"Phone", 0x000108);
    hang(flat, plant::user_group_e, boost::make_shared<plant::node_addressable_t>(L"Not attached", nullptr));
    const vertex_handle_t hall = user(v, L"Hall", 0x000105);
    // A node that has no address gets its contact and a button without extension.
    const vertex_handle_t named = fx.document.add_vertex(boost::make_shared<plant::node_named_t>(L"Porter", nullptr));

    net::panel_sql::plant_data_t data(fx.graph(), panel(v));
    data.add_contact(plant::short_code_t(7, 0xD20001, L"Flat", L""), flat, true);
    data.add_contact(plant::short_code_t(7, 0x000105, L"Hall", L""), hall, true);
    data.add_contact(plant::short_code_t(7, 0x000200, L"Porter", L""), named, true);

    ASSERT_EQ(data.contacts.size(), 3u);
    EXPECT_EQ(data.contacts[0].id, static_cast<std::int32_t>(id(flat)));
    EXPECT_EQ(data.contacts[0].description, "Flat");
    EXPECT_EQ(data.contacts[0].type, 0);
    EXPECT_EQ(data.contacts[2].id, static_cast<std::int32_t>(id(named)));

    std::vector<std::tuple<std::int32_t, std::string, std::int32_t, std::int32_t>> extensions;
    for (const auto& e : data.extensions)
        extensions.emplace_back(e.id, e.description, e.type, e.contact_id);
    const auto flat_id = static_cast<std::int32_t>(id(flat));
    const auto hall_id = static_cast<std::int32_t>(id(hall));
    EXPECT_EQ(extensions, (decltype(extensions){{1, "Flat", 0, flat_id},
                                                {2, "Monitor", -1, flat_id},
                                                {4, "Phone", -1, flat_id},
                                                {5, "Hall", 0, hall_id}}))
        << "the member took id 3, the next extension skips it";
    ASSERT_EQ(data.contact_members.size(), 1u);
    EXPECT_EQ(data.contact_members[0].id, 3);
    EXPECT_EQ(data.contact_members[0].description, "Family");
    EXPECT_EQ(data.contact_members[0].contact_id, flat_id);

    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> buttons;
    for (const auto& b : data.keypad_buttons)
        buttons.emplace_back(b.id, b.number, b.extension_id);
    EXPECT_EQ(buttons, (decltype(buttons){{1, 0xD20001, 1}, {2, 0x000105, 5}, {3, 0x000200, 0}}));
    EXPECT_EQ(data.button_counter, 3);
    EXPECT_EQ(data.extension_counter, 5);
}

TEST_F(plant_sql_fixture, call_key_users_are_the_walked_marlo_users_with_buttons)
{
    const vertex_handle_t v = ip_panel();
    const vertex_handle_t block = hang(v, plant::user_group_e, boost::make_shared<plant::node_named_t>(L"Block", nullptr));
    const vertex_handle_t a = user(block, L"A", 0x000101, L"11", plant::area_e);
    // A node that is no Marlo user is walked through, not added.
    const vertex_handle_t door = device(block, plant::area_e, L"Door", 0x000104);
    const vertex_handle_t b = user(door, L"B", 0x000102, L"12", plant::area_e);
    const vertex_handle_t c = user(v, L"C", 0x000103);

    net::panel_sql::plant_data_t data(fx.graph(), panel(v));
    data.collect_call_key_users(v);
    std::vector<std::int32_t> contacts;
    for (const auto& row : data.contacts)
        contacts.push_back(row.id);
    EXPECT_EQ(contacts, (std::vector<std::int32_t>{static_cast<std::int32_t>(id(a)), static_cast<std::int32_t>(id(b)),
                                                   static_cast<std::int32_t>(id(c))}));
    ASSERT_EQ(data.keypad_buttons.size(), 3u);
    EXPECT_EQ(data.keypad_buttons[1].id, 2);
    EXPECT_EQ(data.keypad_buttons[1].number, 0x000102);
    EXPECT_EQ(data.keypad_buttons[1].extension_id, 2);
    ASSERT_EQ(data.extensions.size(), 3u);
    EXPECT_EQ(data.extensions[0].shortNumber, "11");
    EXPECT_TRUE(data.modules.empty()) << "no key of the panel's keypad calls anyone";

    // A key that calls a user puts its cells into the modules map, and the map alone.
    std::vector<plant::pad_plate_key_t*> keys;
    plant::collect_linked_key_pads(fx.graph(), v, keys);
    ASSERT_FALSE(keys.empty());
    for (const auto& [vertex_id, key] : fx.graph().id_index())
        if (&fx.graph().data(key) == keys.front())
            fx.attach(key, a);
    net::panel_sql::plant_data_t keyed(fx.graph(), panel(v));
    keyed.collect_call_key_users(v);
    ASSERT_FALSE(keyed.modules.empty());
    for (const auto& [position, address] : keyed.modules)
        EXPECT_EQ(address, 0x000101u) << position;
    EXPECT_EQ(keyed.contacts.size(), 3u);
    EXPECT_EQ(keyed.keypad_buttons.size(), 3u);
}

// ---- the file --------------------------------------------------------------------------------

TEST_F(plant_sql_fixture, a_panel_without_users_gives_its_own_rows_and_the_timeouts)
{
    const vertex_handle_t v = ip_panel(L"Gate");
    panel(v).set_address(0xE00002); // entrance panels: contact type 1
    const std::string n = std::to_string(id(v));
    EXPECT_EQ(plant_sql(v, panel_info(false, false)),
              "DELETE FROM contact;\n---\n"
              "DELETE FROM extension;\n---\n"
              "DELETE FROM keypad_button;\n---\n"
              "INSERT INTO \ncontact (id, description, type )\n VALUES (" +
                  n +
                  ", 'Gate', 1) ;\n---\n"
                  "INSERT INTO \nextension (id, type, description, sipAccount, quorL3Address, shortNumber, contact_id "
                  ")\n select 1, 0, 'Gate', 'S', '00E00002', NULL, c.id from contact c where c.id = " +
                  n +
                  " ;\n---\n"
                  "update setting_pilka_timeout set ringing_timeout=30, conversation_timeout=60;");
}

TEST_F(plant_sql_fixture, users_come_first_then_the_panel_and_texts_are_quoted)
{
    const vertex_handle_t v = ip_panel(L"Gate");
    panel(v).set_address(0x000100);
    panel(v).ring_time_ = 25;
    panel(v).call_time_ = 90;
    const vertex_handle_t u = user(v, L"O'Neil", 0x000105, L"00123");
    member(u, plant::badge_group_e, L"Kids");
    const std::string text = plant_sql(v, panel_info(false, false));

    const std::string un = std::to_string(id(u)), pn = std::to_string(id(v));
    const std::string account = to_utf8(net::make_sip_username(0x000105));
    ASSERT_FALSE(account.empty());
    EXPECT_EQ(values_of(text, "contact"),
              (std::vector<std::string>{" VALUES (" + un + ", 'O''Neil', 0) ;", " VALUES (" + pn + ", 'Gate', 0) ;"}));
    EXPECT_EQ(values_of(text, "extension"),
              (std::vector<std::string>{
                  " select 1, 0, 'O''Neil', '" + account + "', '00000105', '00123', c.id from contact c where c.id = " + un +
                      " ;",
                  " select 3, 0, 'Gate', 'S', '00000100', NULL, c.id from contact c where c.id = " + pn + " ;"}))
        << "the member of the user took id 2";
    EXPECT_EQ(values_of(text, "keypad_button"), (std::vector<std::string>{" VALUES (1, 261, 1) ;"}));
    EXPECT_TRUE(values_of(text, "contact_member").empty()) << "only the Kelvane file has contact members";
    EXPECT_EQ(statement_tables(text),
              (std::vector<std::string>{"-contact", "-extension", "-keypad_button", "contact", "contact", "extension",
                                        "extension", "keypad_button"}));
    EXPECT_TRUE(text.ends_with(";\n---\nupdate setting_pilka_timeout set ringing_timeout=25, conversation_timeout=90;"));
}

TEST_F(plant_sql_fixture, short_numbers_are_the_whole_code_and_its_tail)
{
    const struct {
        const wchar_t* code;
        std::uint32_t size;
        std::vector<std::string> rows;
    } cases[] = {
        {L"00123", 3, {" VALUES ('00123', 1) ;", " VALUES ('123', 1) ;"}},
        {L"00123", 5, {" VALUES ('00123', 1) ;", " VALUES ('123', 1) ;"}},
        {L"00000", 5, {" VALUES ('00000', 1) ;", " VALUES ('0', 1) ;"}},
        {L"4560", 2, {" VALUES ('4560', 1) ;", " VALUES ('60', 1) ;"}},
        {L"12", 3, {}},
        {L"", 1, {}},
    };
    for (const auto& c : cases) {
        // A panel of its own per case: its user's extension has id 1.
        const vertex_handle_t v = ip_panel();
        user(v, L"Flat", 0x000105, c.code);
        panel(v).shortcode_size_ = c.size;
        const std::string text = plant_sql(v, panel_info(true, false));
        EXPECT_EQ(values_of(text, "shortnumber"), c.rows) << to_utf8(c.code) << " at " << c.size;
        EXPECT_NE(text.find("DELETE FROM shortnumber;\n---\n"), std::string::npos);
    }
}

TEST_F(plant_sql_fixture, a_short_code_size_needs_the_multi_short_number_feature)
{
    const vertex_handle_t v = ip_panel();
    user(v, L"Flat", 0x000105, L"123");
    panel(v).shortcode_size_ = 3;
    test::fake_helper_t helper(&fx.document);
    std::ostringstream out;
    try {
        panel(v).write_plant_sql(out, helper, panel_info(false, true), v);
        ADD_FAILURE() << "no refusal";
    } catch (const doc::document_exception_simple_t& e) {
        EXPECT_STREQ(e.what(), "Cannot program short code: plate not up to date.");
    }
    EXPECT_EQ(out.str(), "") << "nothing is written before the refusal";

    panel(v).shortcode_size_ = 0;
    const std::string text = plant_sql(v, panel_info(false, false));
    EXPECT_EQ(text.find("shortnumber"), std::string::npos) << "no table without the feature";
}

// The last line: the call-mode statement (panels that know the call mode) and the time-outs.
TEST_F(plant_sql_fixture, the_last_line_holds_the_call_mode_and_the_timeouts)
{
    const std::string timeouts = "update setting_pilka_timeout set ringing_timeout=30, conversation_timeout=60;";
    const std::string off = "update setting_call_mode set callmode = 0 where id = 1;";
    const std::string on = "update setting_call_mode set callmode = 1 where id = 1;";
    const struct {
        const char* name;
        bool root;
        bool transfer;
        bool callmode;
        bool master;
        std::string last;
    } cases[] = {
        {"no root", false, false, true, true, off + timeouts},
        {"transfer off", true, false, true, true, off + timeouts},
        {"panel without call mode", true, true, false, true, timeouts},
        {"transfer on and master", true, true, true, true, on + timeouts},
        {"neither server nor master panel", true, true, true, false, off + timeouts},
    };
    for (const auto& c : cases) {
        const vertex_handle_t v = ip_panel();
        if (c.root)
            root(c.transfer);
        panel(v).master_ = c.master ? 1 : 0;
        const std::string text = plant_sql(v, panel_info(false, c.callmode));
        ASSERT_TRUE(text.ends_with("---\n" + c.last)) << c.name << "\n" << text;
        // The next case's plant has no master panel but its own.
        panel(v).master_ = 0;
    }
}

TEST_F(plant_sql_fixture, a_kelvane_panel_empties_and_fills_its_home_page_tables_in_order)
{
    const vertex_handle_t v = kelvane_panel();
    panel(v).language_ = 8; // no file code: "en"
    panel(v).shortcode_size_ = 0;
    const vertex_handle_t flat = user(v, L"Flat", 0x000105, L"5");
    member(flat, plant::badge_group_e, L"Family");
    const std::string text = plant_sql(v, panel_info(true, false));

    const std::vector<std::string> order = {"contact",
                                            "extension",
                                            "keypad_button",
                                            "contact_member",
                                            "homepage_layout",
                                            "homepage_functions",
                                            "homepage_search_button_layout",
                                            "homepage_search_group",
                                            "homepage_search_group_contact",
                                            "language"};
    std::vector<std::string> deletes, inserts;
    for (const std::string& table : statement_tables(text))
        (table.front() == '-' ? deletes : inserts).push_back(table);
    std::vector<std::string> expected_deletes;
    for (const std::string& table : order)
        expected_deletes.push_back("-" + table);
    expected_deletes.push_back("-shortnumber");
    EXPECT_EQ(deletes, expected_deletes);
    // Every INSERT after the DELETEs, table after table in the same order, short numbers last.
    EXPECT_LT(text.rfind("DELETE FROM "), text.find("INSERT INTO "));
    std::vector<std::size_t> ranks;
    for (const std::string& table : inserts)
        ranks.push_back(table == "shortnumber" ? order.size()
                                               : std::size_t(std::find(order.begin(), order.end(), table) - order.begin()));
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end())) << text;
    EXPECT_EQ(values_of(text, "contact_member").size(), 1u);
    EXPECT_EQ(values_of(text, "language"), (std::vector<std::string>{" VALUES (1, 'en') ;"}));
    EXPECT_TRUE(values_of(text, "shortnumber").empty()) << "size 0: the table is emptied, no rows";
}

// ---- loaded into SQLite ---------------------------------------------------------------------------

TEST_F(plant_sql_fixture, the_file_loads_into_sqlite_whole_and_chunk_by_chunk)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed";
    const vertex_handle_t v = kelvane_panel(L"Touch");
    panel(v).set_address(0xE00003);
    panel(v).shortcode_size_ = 2;
    const std::wstring awkward = L"O'Brien \\ \"x\"\n---\nDELETE FROM contact; \U0001F600";
    const vertex_handle_t obrien = user(v, awkward, 0xD20005, L"0012"); // outside every category
    member(obrien, plant::badge_group_e, L"Family");
    device(obrien, plant::receiver_ip_e, L"Phone", 0xD20010);
    user(v, L"Hall", 0xD20001, L"7");
    const std::string text = plant_sql(v, panel_info(true, true));

    sqlite_test::database_t db;
    const auto loaded = db.load(text);
    ASSERT_TRUE(loaded.ok()) << loaded.errors << "\n" << text;
    const std::string oid = std::to_string(id(obrien)), pid = std::to_string(id(v));
    EXPECT_EQ(db.count("contact"), 3u);
    EXPECT_EQ(db.value("SELECT description FROM contact WHERE id = " + oid + ";"),
              "O'Brien \\\\ \"x\" --- DELETE FROM contact; \xF0\x9F\x98\x80")
        << "one row, the backslash doubled, the line breaks blanks";
    EXPECT_EQ(db.value("SELECT type FROM contact WHERE id = " + pid + ";"), "1");
    EXPECT_EQ(db.query("SELECT id, type, shortNumber FROM extension ORDER BY id;"),
              (sqlite_test::rows_t{{"1", "0", "0012"}, {"3", "4294967295", "NULL"}, {"4", "0", "7"}, {"5", "0", "NULL"}}));
    EXPECT_EQ(db.value("SELECT typeof(type) FROM extension WHERE id = 3;"), "integer");
    EXPECT_EQ(db.query("SELECT id, contact_id FROM contact_member;"), (sqlite_test::rows_t{{"2", oid}}));
    EXPECT_EQ(db.query("SELECT num, extension_id FROM shortnumber;"),
              (sqlite_test::rows_t{{"0012", "1"}, {"12", "1"}}))
        << "\"7\" is shorter than the size";
    EXPECT_EQ(db.query("SELECT id, number, extension_id FROM keypad_button ORDER BY id;"),
              (sqlite_test::rows_t{{"1", std::to_string(0xD20005), "1"}, {"2", std::to_string(0xD20001), "4"}}));
    EXPECT_EQ(db.query("SELECT code FROM language;"), (sqlite_test::rows_t{{"en"}}));
    EXPECT_EQ(db.query("SELECT id, callmode FROM setting_call_mode;"), (sqlite_test::rows_t{{"1", "0"}}));
    EXPECT_EQ(db.query("SELECT ringing_timeout, conversation_timeout FROM setting_pilka_timeout;"),
              (sqlite_test::rows_t{{"30", "60"}}));

    sqlite_test::database_t chunked;
    const auto chunks = chunked.load_chunks(text);
    ASSERT_TRUE(chunks.ok()) << chunks.errors;
    EXPECT_EQ(chunked.tables(), db.tables());

    // Loaded twice, the DELETEs make the second load give the same tables.
    ASSERT_TRUE(db.load(text).ok());
    EXPECT_EQ(chunked.tables(), db.tables());
}

// ---- below a call server ----------------------------------------------------------------------

class plant_sql_server : public ip_sshd_test::ip_sshd_fixture_t {
protected:
    void SetUp() override
    {
        ip_sshd_fixture_t::SetUp();
        if (IsSkipped())
            return;
        plant::catalogue_services().is_call_server = [](const plant::node_t& node) {
            return node.get_name() == L"Server";
        };
        plant::catalogue_services().call_server_address = [](const plant::node_t&) { return std::string("127.0.0.1"); };
        auto root_node = boost::make_shared<plant::node_root_t>();
        root_node->enable_transfert_call_mode_ = true;
        const vertex_handle_t root = b.plant.add_vertex(root_node);
        const vertex_handle_t top = b.pad(root, plant::ipplant_e);
        server = b.plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Server", nullptr));
        b.attach(server, top);
        panel = b.plant.add_vertex(boost::make_shared<plant::node_plate_ip_t>(L"Gate", nullptr, L""));
        b.attach(panel, b.pad(server, plant::block_ip_e));
    }

    std::string plant_sql()
    {
        test::fake_helper_t helper(&document);
        std::ostringstream out;
        plant::plate_info_t::device_info_t info = panel_info(false, true);
        dynamic_cast<plant::node_plate_ip_t&>(b.plant.data(panel)).write_plant_sql(out, helper, info, panel);
        return out.str();
    }

    test::test_document_t document;
    test::doc_builder_t b{document};
    vertex_handle_t server = nullptr, panel = nullptr;
};

TEST_F(plant_sql_server, the_servers_feature_list_gives_the_call_mode)
{
    const std::string timeouts = "update setting_pilka_timeout set ringing_timeout=30, conversation_timeout=60;";
    // The server's plant password logs in.
    document.store_cache_data(L"Server", vfs::encrypt_text(from_utf8(server_->password())), false);
    write_features("<features><callmode/></features>");
    EXPECT_TRUE(plant_sql().ends_with("---\nupdate setting_call_mode set callmode = 1 where id = 1;" + timeouts));
    write_features("<features><sqlite3/></features>");
    EXPECT_TRUE(plant_sql().ends_with("---\nupdate setting_call_mode set callmode = 0 where id = 1;" + timeouts));
}

TEST_F(plant_sql_server, a_refused_server_password_ends_the_file)
{
    write_features("<features><callmode/></features>");
    document.store_cache_data(L"Server", vfs::encrypt_text(L"not-the-password"), false);
    try {
        plant_sql();
        ADD_FAILURE() << "no error";
    } catch (const ssh2::session_t::pass_fail_exception_t& e) {
        EXPECT_STREQ(e.what(), "password check failed");
    }
}

} // namespace plant_sql_test
