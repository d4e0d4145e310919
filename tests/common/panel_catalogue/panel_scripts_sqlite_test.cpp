// The panel's database scripts as SQLite runs them: a hostile user name stays one value of one
// contact row, the unsigned extension type reads back positive, nothing else is lost, and
// loading each "---" chunk on its own gives the same tables as the whole script.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "builders_fixture.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/sip_username.hpp"
#include "programming/fake_helper.hpp"
#include "support/sqlite_loader.hpp"

namespace panel_scripts_test {

using namespace builders_test;
using plant::vertex_handle_t;

// U+1F600 as one wide character, its bytes as one 4-byte sequence.
const std::wstring hostile_name = L"O'Brien \\ \"x\"\n---\nDELETE FROM contact; \U0001F600";
const std::string hostile_read_back = "O'Brien \\\\ \"x\" --- DELETE FROM contact; \xF0\x9F\x98\x80";

struct panel_scripts_fixture : ::testing::Test {
    ~panel_scripts_fixture() override
    {
        plant::catalogue_services() = saved_services;
        plant::pool_contributors() = saved_contributors;
    }

    plant::node_plate_ip_t& panel(vertex_handle_t v) { return dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(v)); }
    vertex_handle_t own_pad(vertex_handle_t owner, plant::category_t category) { return fx.own_pad(owner, category); }
    vertex_handle_t hang(vertex_handle_t owner, plant::category_t category, boost::shared_ptr<plant::vertex_data_t> node)
    {
        return fx.hang(owner, category, std::move(node));
    }
    vertex_handle_t user(vertex_handle_t owner, const std::wstring& name, std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        data->set_address(address);
        return hang(owner, plant::user_group_e, data);
    }
    vertex_handle_t phone(vertex_handle_t owner, const std::wstring& name, std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_addressable_t>(name, nullptr);
        data->set_address(address);
        return hang(owner, plant::receiver_ip_e, data);
    }

    template <class Writer>
    std::string script(vertex_handle_t v, Writer writer)
    {
        test::fake_helper_t helper(&fx.document);
        plant::plate_info_t::device_info_t info;
        info.read_failed = false;
        info.callmode = false;
        std::ostringstream out;
        EXPECT_TRUE((panel(v).*writer)(out, helper, info, v));
        return out.str();
    }

    builders_fixture_t fx;
    plant::catalogue_services_t saved_services = plant::catalogue_services();
    plant::pool_contributors_t saved_contributors = plant::pool_contributors();
};

TEST_F(panel_scripts_fixture, plant_sql_keeps_a_hostile_name_in_one_row_and_loads_chunk_by_chunk)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed (scripts/setup.sh installs it)";
    net::install_sip_username();
    const vertex_handle_t v =
        plant::build_ip_panel(fx.document, panel_type_t<ti::plate_ip_a, ip_kind>::instance(), fx.record(L"Gate"));
    fx.commit();
    panel(v).account_ = L"S";
    // A user outside every address range: its attached phone has the type -1.
    const vertex_handle_t brien = user(v, hostile_name, 0xD20001);
    phone(brien, L"Phone", 0x000108);
    const vertex_handle_t hall = user(v, L"Hall", 0x000105);
    const std::string text = script(v, &plant::node_plate_ip_t::write_plant_sql);

    sqlite_test::database_t whole;
    // Rows of an earlier run: the script's DELETEs remove them.
    ASSERT_TRUE(whole.load("INSERT INTO contact VALUES (999, 'old', 0);\nINSERT INTO extension (id) VALUES (999);\n").ok());
    const auto result = whole.load(text);
    ASSERT_TRUE(result.ok()) << result.errors << "\n" << text;

    // The panel's own contact: the builder gave it the first address of its range (type 1).
    ASSERT_EQ(panel(v).get_address(), 0xE00000u);
    const auto id = [&](vertex_handle_t x) { return std::to_string(fx.graph().get_vertex_id(x)); };
    EXPECT_EQ(whole.query("SELECT id, description, type FROM contact ORDER BY rowid;"),
              (sqlite_test::rows_t{{id(brien), hostile_read_back, "0"}, {id(hall), "Hall", "0"}, {id(v), "Gate", "1"}}));
    EXPECT_EQ(whole.query("SELECT id, type, description, quorL3Address, contact_id FROM extension ORDER BY rowid;"),
              (sqlite_test::rows_t{{"1", "0", hostile_read_back, "00D20001", id(brien)},
                                   {"2", "4294967295", "Phone", "00000108", id(brien)},
                                   {"3", "0", "Hall", "00000105", id(hall)},
                                   {"4", "0", "Gate", "00E00000", id(v)}}));
    EXPECT_EQ(whole.value("SELECT count(*) FROM extension WHERE type > 4000000000;"), "1");
    EXPECT_EQ(whole.query("SELECT id, number, extension_id FROM keypad_button ORDER BY rowid;"),
              (sqlite_test::rows_t{{"1", std::to_string(0xD20001), "1"}, {"2", std::to_string(0x000105), "3"}}));
    EXPECT_EQ(whole.query("SELECT ringing_timeout, conversation_timeout FROM setting_pilka_timeout;"),
              (sqlite_test::rows_t{{"30", "60"}}));

    sqlite_test::database_t chunked;
    ASSERT_TRUE(chunked.load("INSERT INTO contact VALUES (999, 'old', 0);\nINSERT INTO extension (id) VALUES (999);\n").ok());
    const auto chunk_result = chunked.load_chunks(text);
    ASSERT_TRUE(chunk_result.ok()) << chunk_result.errors;
    EXPECT_EQ(chunked.tables(), whole.tables());
}

} // namespace panel_scripts_test
