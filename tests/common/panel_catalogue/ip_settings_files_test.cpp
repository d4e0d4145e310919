// The IP panel's "Sipconf.sql" (registrar, credentials, video source) and its settings files
// "LPCconf.json", "ZEFRAconf.sql", "ServerPlant.sql" and "System.sql".
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "builders_fixture.hpp"
#include "common/panel_catalogue/ip_sshd_fixture.hpp"
#include "support/sqlite_loader.hpp"
#include "core/commands.hpp"
#include "core/root_node.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/ip_settings_files.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/sip_username.hpp"
#include "programming/fake_helper.hpp"
#include "shell/encryption.hpp"

namespace ip_settings_test {

using namespace builders_test;
using plant::vertex_handle_t;
using info_t = plant::plate_info_t::device_info_t;

inline constexpr wchar_t other_ip_key[] = L"plate_ip_x";

info_t settings_info(bool callmode = false)
{
    info_t info;
    info.read_failed = false;
    info.callmode = callmode;
    return info;
}

// A call server with its address, found through the catalogue's call-server test.
class settings_server_t : public plant::node_named_t {
public:
    explicit settings_server_t(std::wstring name) : node_named_t(std::move(name), nullptr) {}
};

// A plant root with an IP pad; panels, cameras and a call server are added by the tests.
struct settings_plant_t {
    settings_plant_t()
    {
        auto root = boost::make_shared<plant::node_root_t>();
        root_ = fx.document.add_vertex(root);
        top_ = own_pad(root_, plant::ipplant_e);
        plant::catalogue_services().is_call_server = [](const plant::node_t& node) {
            return dynamic_cast<const settings_server_t*>(&node) != nullptr;
        };
        plant::catalogue_services().call_server_address = [this](const plant::node_t&) { return server_address; };
    }
    ~settings_plant_t()
    {
        plant::catalogue_services() = saved_services;
        plant::pool_contributors() = saved_contributors;
    }
    settings_plant_t(const settings_plant_t&) = delete;
    settings_plant_t& operator=(const settings_plant_t&) = delete;

    plant::node_root_t& root() { return dynamic_cast<plant::node_root_t&>(fx.graph().data(root_)); }
    vertex_handle_t own_pad(vertex_handle_t owner, plant::category_t category) { return fx.own_pad(owner, category); }
    vertex_handle_t hang(vertex_handle_t owner, plant::category_t category, boost::shared_ptr<plant::vertex_data_t> node)
    {
        return fx.hang(owner, category, std::move(node));
    }
    // A panel of that type below `above` (the root by default), not master, account "S".
    template <const wchar_t* KEY>
    vertex_handle_t panel_of(const std::wstring& name, vertex_handle_t above = nullptr)
    {
        auto& type = panel_type_t<KEY, ip_kind>::instance();
        vertex_handle_t v;
        if (std::wstring(KEY) == L"plate-kelvane")
            v = plant::build_kelvane_panel(fx.document, type, fx.record(name));
        else if (std::wstring(KEY).rfind(L"plate-modip", 0) == 0)
            v = plant::build_modular_ip_panel(fx.document, type, fx.record(name));
        else
            v = plant::build_ip_panel(fx.document, type, fx.record(name));
        fx.commit();
        fx.attach(above ? own_pad(above, plant::block_ip_e) : top_, v);
        panel(v).master_ = 0;
        panel(v).account_ = L"S";
        return v;
    }
    vertex_handle_t server(const std::string& address)
    {
        server_address = address;
        return hang(root_, plant::ipplant_e, boost::make_shared<settings_server_t>(L"Server"));
    }
    vertex_handle_t camera(vertex_handle_t panel_vertex, const std::wstring& url)
    {
        auto data = boost::make_shared<plant::node_ip_camera_t>(L"Cam", nullptr);
        data->url_camera_ = url;
        return hang(panel_vertex, plant::ip_camera_e, data);
    }
    plant::node_plate_ip_t& panel(vertex_handle_t v) { return dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(v)); }

    using writer_t = plant::node_plate_ip_t::file_writer_t;
    // The file's text; `written` gets the writer's answer.
    std::string file(writer_t writer, vertex_handle_t v, const info_t& info, bool* written = nullptr)
    {
        test::fake_helper_t helper(&fx.document);
        std::ostringstream out;
        const bool answer = (panel(v).*writer)(out, helper, info, v);
        if (written)
            *written = answer;
        return out.str();
    }
    std::string sipconf(vertex_handle_t v, const info_t& info = settings_info())
    {
        return file(&plant::node_plate_ip_t::write_sipconf_sql, v, info);
    }

    plant::catalogue_services_t saved_services = plant::catalogue_services();

    plant::pool_contributors_t saved_contributors = plant::pool_contributors();
    builders_fixture_t fx;
    vertex_handle_t root_ = nullptr, top_ = nullptr;
    std::string server_address = "10.0.0.1";
};

struct settings_fixture : ::testing::Test, settings_plant_t {};

// The document error's text of a writer, or none.
template <class F>
std::optional<std::string> settings_error(F&& f)
{
    try {
        f();
    } catch (const doc::document_exception_simple_t& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// ---- Sipconf.sql ------------------------------------------------------------------------------

const std::string sipconf_proxy_head =
    "INSERT INTO \nproxy_x (__quor__id, reg_proxy, reg_identity, reg_expires, reg_sendregister, __quor__proxytype, "
    "__quor__accountname )\n";
const std::string sipconf_auth_head = "INSERT INTO \nauth_info_x (__quor__id, username, passwd, userid )\n";

TEST_F(settings_fixture, sipconf_below_a_call_server_exactly)
{
    const vertex_handle_t s = server("10.0.0.1");
    const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"Main gate", s);
    panel(v).account_ = L"00000100042";
    EXPECT_EQ(sipconf(v), "DELETE FROM proxy_x;\n---\nDELETE FROM auth_info_x;\n---\n" + sipconf_proxy_head +
                              " VALUES (0, 'sip:10.0.0.1', '\"Main gate \"<sip:00000100042@10.0.0.1>', 120, 1, 0, "
                              "NULL) ;\n---\n" +
                              sipconf_auth_head +
                              " VALUES (0, '00000100042', NULL, '00000100042') ;\n---\n"
                              "UPDATE video SET capture=0;");
}

TEST_F(settings_fixture, sipconf_registrar_choice)
{
    {
        // The master of a serverless plant registers at itself.
        const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"Gate");
        panel(v).ip_ = L"192.168.1.20";
        panel(v).master_ = 1;
        const std::string text = sipconf(v);
        EXPECT_NE(text.find("'sip:127.0.0.1', '\"Gate \"<sip:S@127.0.0.1>'"), std::string::npos) << text;
    }
    {
        // Another panel registers at the master's address.
        const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"Side");
        const std::string text = sipconf(v);
        EXPECT_NE(text.find("'sip:192.168.1.20', '\"Side \"<sip:S@192.168.1.20>'"), std::string::npos) << text;
    }
}

TEST_F(settings_fixture, sipconf_without_server_or_master_has_credentials_only)
{
    const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"Gate");
    const std::string text = sipconf(v);
    EXPECT_EQ(text.find("proxy_x ("), std::string::npos) << text;
    EXPECT_EQ(count_of(text, "auth_info_x ("), 1u) << text;
    EXPECT_EQ(text.rfind("DELETE FROM proxy_x;\n---\nDELETE FROM auth_info_x;\n---\n", 0), 0u);
}

TEST_F(settings_fixture, sipconf_display_name_quotes_and_the_automatic_account)
{
    const vertex_handle_t s = server("10.0.0.1");
    const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"Joe's \"Gate\"", s);
    panel(v).account_.clear();
    panel(v).set_address(0x000105);
    const std::string account = to_utf8(net::make_sip_username(panel(v)));
    ASSERT_FALSE(account.empty());
    const std::string text = sipconf(v);
    const std::string identity = "'\"Joe\u2019s \u201DGate\u201D \"<sip:" + account + "@10.0.0.1>'";
    EXPECT_NE(text.find(identity), std::string::npos) << text;
    EXPECT_EQ(count_of(text, "\""), 2u) << "only the two quotes around the name";
    EXPECT_NE(text.find(" VALUES (0, '" + account + "', NULL, '" + account + "') ;"), std::string::npos) << text;
}

TEST_F(settings_fixture, sipconf_video_statements)
{
    {
        const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"A");
        camera(v, L"rtsp://10.0.0.9/one");
        auto c2 = camera(v, L"rtsp://10.0.0.9/two");
        dynamic_cast<plant::node_ip_camera_t&>(fx.graph().data(c2)).url_camera_secondary_ = L"rtsp://10.0.0.9/low";
        const std::string text = sipconf(v);
        EXPECT_NE(text.find("---\nUPDATE video SET capture=1,device='Pexo264Ext: rtsp', devicesetup='rtsp://10.0.0.9/one';"
                            "UPDATE video SET capture=1,device='Pexo264Ext: rtsp', "
                            "devicesetup='rtsp://10.0.0.9/two rtsp://10.0.0.9/low';"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("capture=0"), std::string::npos);
        EXPECT_EQ(text.back(), ';');
    }
    {
        const vertex_handle_t v = panel_of<ti::plate_kelvane>(L"K");
        const std::string text = sipconf(v);
        const std::string tail = "UPDATE video SET capture=1, device='Pexo264Ext: rtsp', "
                                 "devicesetup='rtsp://127.0.0.1:554/main rtsp://127.0.0.1:554/low';";
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
}

TEST_F(settings_fixture, sipconf_dual_camera_condition)
{
    const std::string enc = "UPDATE video SET capture = 1, device = 'Pexo264Enc: Camera';";
    const std::string dual = "UPDATE video SET capture = 1, device = 'Pexo264Dual: Camera';";
    const struct {
        const char* name;
        bool callmode; // the panel's features list "<callmode/>"
        bool transfer; // the root's transfer call mode
        bool master;   // the panel is the master
        bool dual;
    } cases[] = {
        {"all_three", true, true, true, true},         {"transfer_off", true, false, true, false},
        {"no_callmode", false, true, true, false},     {"not_master_no_server_no_master", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root().enable_transfert_call_mode_ = c.transfer;
        const vertex_handle_t v = panel_of<ti::plate_ip_av>(L"AV");
        panel(v).master_ = c.master;
        const std::string text = sipconf(v, settings_info(c.callmode));
        const std::string& expected = c.dual ? dual : enc;
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
        panel(v).master_ = 0;
    }
}

TEST_F(settings_fixture, sipconf_loads_into_the_panel_database)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed";
    const vertex_handle_t s = server("10.0.0.1");
    const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"O'Brien \\ \"x\"\n---\nDELETE FROM proxy_x; \U0001F600", s);
    camera(v, L"rtsp://10.0.0.9/it's");
    const std::string script = sipconf(v);
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunks" : "whole");
        sqlite_test::database_t db;
        const auto result = chunked ? db.load_chunks(script) : db.load(script);
        ASSERT_TRUE(result.ok()) << result.errors << "\n" << script;
        const auto proxies = db.query("SELECT reg_proxy, reg_identity, reg_expires, __quor__accountname FROM proxy_x");
        ASSERT_EQ(proxies.size(), 1u);
        EXPECT_EQ(proxies[0],
                  (std::vector<std::string>{"sip:10.0.0.1",
                                            "\"O\u2019Brien \\\\ \u201Dx\u201D --- DELETE FROM proxy_x; \U0001F600 \"<sip:S@10.0.0.1>",
                                            "120", "NULL"}));
        EXPECT_EQ(db.query("SELECT username, passwd, userid FROM auth_info_x"),
                  (sqlite_test::rows_t{{"S", "NULL", "S"}}));
        EXPECT_EQ(db.query("SELECT capture, device, devicesetup FROM video"),
                  (sqlite_test::rows_t{{"1", "Pexo264Ext: rtsp", "rtsp://10.0.0.9/it's"}}));
    }
}

// The dual condition asks the call server above the panel for "<callmode/>" over SFTP.
class settings_sshd : public ip_sshd_test::ip_sshd_fixture_t {};

TEST_F(settings_sshd, sipconf_asks_the_call_server_for_the_dual_mode)
{
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "callmode" : "without");
        write_features(listed ? "<features><callmode/></features>" : "<features><sqlite3/></features>");
        settings_plant_t p;
        p.root().enable_transfert_call_mode_ = true;
        const vertex_handle_t s = p.server("127.0.0.1");
        p.fx.document.store_cache_data(L"Server", vfs::encrypt_text(from_utf8(server_->password())), false);
        const vertex_handle_t v = p.panel_of<ti::plate_ip_av>(L"AV", s);
        const std::string text = p.sipconf(v, settings_info(true));
        const std::string expected = listed ? "'Pexo264Dual: Camera';" : "'Pexo264Enc: Camera';";
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
        EXPECT_NE(text.find("'sip:127.0.0.1'"), std::string::npos);
    }
    {
        // A refused password ends the file with the session's error.
        write_features("<features><callmode/></features>");
        settings_plant_t p;
        p.root().enable_transfert_call_mode_ = true;
        const vertex_handle_t s = p.server("127.0.0.1");
        p.fx.document.store_cache_data(L"Server", vfs::encrypt_text(L"not-the-password"), false);
        const vertex_handle_t v = p.panel_of<ti::plate_ip_av>(L"AV", s);
        try {
            p.sipconf(v, settings_info(true));
            ADD_FAILURE() << "no error";
        } catch (const ssh2::session_t::pass_fail_exception_t& e) {
            EXPECT_STREQ(e.what(), "password check failed");
        }
    }
}

// ---- LPCconf.json -----------------------------------------------------------------------------

boost::property_tree::ptree parse_json(const std::string& text)
{
    std::istringstream in(text);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

TEST(ip_settings_lpcconf, pool_values_by_id_and_position)
{
    net::prog_pool_t pool;
    const std::uint8_t one = 1, five = 5, times[] = {30, 0}, cell[] = {1, 2};
    pool.push_back(net::prog_value_t(2, &one, 1));
    pool.push_back(net::prog_value_t(3, &five, 1));
    pool.push_back(net::prog_value_t(6, times, 2));
    {
        std::ostringstream out;
        plant::write_lpcconf_values(out, pool, false);
        EXPECT_EQ(out.str(), "{\n\"2.0\":[1],\n\"6.2\":[30,0]}\n");
    }
    pool.push_back(net::prog_value_t(16400, cell, 2));
    pool.push_back(net::prog_value_t(16420));
    pool.push_back(net::prog_value_t(2, &five, 1));
    for (const bool kelvane : {false, true}) {
        std::ostringstream out;
        plant::write_lpcconf_values(out, pool, kelvane);
        EXPECT_EQ(out.str(), std::string("{\n\"2.0\":[1],\n\"6.2\":[30,0],\n") +
                                 (kelvane ? "\"16400.3\":[1,2],\n" : "") + "\"16420.4\":[],\n\"2.5\":[5]}\n");
        const auto tree = parse_json(out.str());
        EXPECT_EQ(tree.size(), kelvane ? 5u : 4u);
        EXPECT_EQ(tree.find("2.5")->second.begin()->second.get_value<int>(), 5) << "keys are read as children";
    }
    std::ostringstream empty;
    plant::write_lpcconf_values(empty, net::prog_pool_t(), false);
    EXPECT_EQ(empty.str(), "{}\n");
}

TEST(ip_settings_lpcconf, only_the_ids_the_panel_reads)
{
    const std::uint16_t written[] = {2,  6,  7,  8,  9,  16, 24, 25, 26, 28, 35, 36, 48, 49, 52,
                                     57, 65, 69, 74, 75, 77, 78, 79, 80, 81, 89, 16409, 16420, 16462};
    for (std::uint32_t id = 0; id < 0x10000; ++id) {
        const bool listed = std::find(std::begin(written), std::end(written), id) != std::end(written);
        EXPECT_EQ(plant::is_lpcconf_value(static_cast<std::uint16_t>(id), false), listed) << id;
        EXPECT_EQ(plant::is_lpcconf_value(static_cast<std::uint16_t>(id), true), listed || id == 16400) << id;
    }
}

// The keys of a file ("id.position"), checked to be in pool order.
std::vector<std::pair<int, int>> lpcconf_keys(const std::string& text)
{
    std::vector<std::pair<int, int>> keys;
    for (const auto& [key, value] : parse_json(text)) {
        const auto dot = key.find('.');
        keys.emplace_back(std::stoi(key.substr(0, dot)), std::stoi(key.substr(dot + 1)));
    }
    return keys;
}

TEST_F(settings_fixture, lpcconf_of_each_panel_type)
{
    std::vector<vertex_handle_t> seen;
    plant::pool_contributors().add(plant::pool_contributor::access_codes, [&](const plant::pool_request_t& request) {
        seen.push_back(request.panel);
        const std::uint8_t entry[] = {5, 1, 0, 0, 0, 'R', '1', 0};
        request.pool->push_back(net::prog_value_t(36, entry, sizeof entry));
        request.pool->push_back(net::prog_value_t(3));
    });
    const struct {
        const char* name;
        vertex_handle_t v;
        bool display; // value 80
    } cases[] = {
        {"ip_a", panel_of<ti::plate_ip_a>(L"A"), false},
        {"ip_av", panel_of<ti::plate_ip_av>(L"AV"), false},
        {"kelvane", panel_of<ti::plate_kelvane>(L"K"), true},
        {"modip_a", panel_of<ti::plate_modip_a>(L"M"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel(c.v).intensity_ = 3;
        panel(c.v).color_ = 1;
        seen.clear();
        bool written = false;
        const std::string text = file(&plant::node_plate_ip_t::write_lpcconf_json, c.v, settings_info(), &written);
        EXPECT_TRUE(written);
        // The panel's own access codes (the call values of panels with modules add them too).
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.v);
        const auto keys = lpcconf_keys(text);
        ASSERT_FALSE(keys.empty()) << text;
        for (std::size_t i = 1; i < keys.size(); ++i)
            EXPECT_LT(keys[i - 1].second, keys[i].second) << "positions count up";
        const auto has = [&](int id) {
            return std::any_of(keys.begin(), keys.end(), [id](const auto& k) { return k.first == id; });
        };
        EXPECT_TRUE(has(2)) << "the bus values (the name)";
        EXPECT_TRUE(has(36)) << "the access codes";
        EXPECT_TRUE(has(77)) << "the packed MIFARE settings";
        EXPECT_FALSE(has(3));
        EXPECT_EQ(has(80), c.display);
        if (c.display) {
            EXPECT_NE(text.find("\":[7]"), std::string::npos) << "intensity 3 << 1 | colour 1";
        }
        // The access codes and the skipped value 3 come just before the MIFARE value.
        ASSERT_GE(keys.size(), 2u);
        EXPECT_EQ(keys.back().first, 77);
        EXPECT_EQ(keys[keys.size() - 2].first, 36);
        EXPECT_EQ(keys.back().second, keys[keys.size() - 2].second + 2) << "value 3 is counted, not written";
    }
}

TEST_F(settings_fixture, lpcconf_refuses_key_functions_without_alphanumeric_codes)
{
    const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"A");
    std::vector<plant::pad_plate_key_t*> keys;
    plant::collect_linked_key_pads(fx.graph(), v, keys);
    ASSERT_FALSE(keys.empty());
    info_t info = settings_info();
    EXPECT_FALSE(settings_error([&] { file(&plant::node_plate_ip_t::write_lpcconf_json, v, info); }))
        << "no key has a function";
    keys.back()->key_button_func_ = 2;
    EXPECT_EQ(settings_error([&] { file(&plant::node_plate_ip_t::write_lpcconf_json, v, info); }),
              "Cannot program buttons configuration: plate not up to date.");
    info.alphanumericcodes = true;
    EXPECT_FALSE(settings_error([&] { file(&plant::node_plate_ip_t::write_lpcconf_json, v, info); }));
}

// ---- ZEFRAconf.sql, System.sql, ServerPlant.sql -----------------------------------------------

TEST_F(settings_fixture, zefraconf_name_and_address)
{
    const struct {
        const wchar_t* name;
        std::uint32_t address;
        const char* values;
    } cases[] = {
        {L"Gate", 1193046, "(1, 'Gate',1193046)"},
        {L"  O'Neil \\ ", 0xFFFFFF, "(1, 'O''Neil \\\\',16777215)"},
        {L"", 0, "(1, NULL,0)"},
    };
    for (const auto& c : cases) {
        const vertex_handle_t v = panel_of<ti::plate_ip_a>(c.name);
        panel(v).set_address(c.address);
        bool written = false;
        EXPECT_EQ(file(&plant::node_plate_ip_t::write_zefraconf_sql, v, settings_info(), &written),
                  std::string("DELETE FROM DEVICE_PARAMS;\nINSERT INTO DEVICE_PARAMS (ID, DEVICE_NAME, L3_ADDR) VALUES ") +
                      c.values + ";");
        EXPECT_TRUE(written);
    }
}

TEST_F(settings_fixture, system_tone_modes)
{
    const auto lines = [](int a, int b, int c) {
        return "UPDATE SETTING_VE_TONE SET TONE_MODE = " + std::to_string(a) + " WHERE TONE_TYPE = 0;\n" +
               "UPDATE SETTING_VE_TONE SET TONE_MODE = " + std::to_string(b) + " WHERE TONE_TYPE = 1;\n" +
               "UPDATE SETTING_VE_TONE SET TONE_MODE = " + std::to_string(c) + " WHERE TONE_TYPE = 2;\n";
    };
    info_t tones = settings_info();
    tones.tones_io_rele = true;
    const struct {
        const char* name;
        vertex_handle_t v;
        std::uint32_t tunes;
        info_t info;
        std::string text;
    } cases[] = {
        {"all_on", panel_of<ti::plate_ip_a>(L"A"), 0, tones, lines(1, 1, 1)},
        {"silent_busy_off", panel_of<ti::plate_ip_av>(L"AV"), 0x32, tones, lines(0, 1, 0)},
        {"single_ring_door_off", panel_of<ti::plate_kelvane>(L"K"), 0x24, tones, lines(2, 0, 1)},
        {"ring_mode_1", panel_of<ti::plate_modip_av>(L"M"), 0x10, tones, lines(2, 1, 1)},
        {"no_tones_feature", panel_of<ti::plate_ip_a>(L"B"), 0, settings_info(), ""},
        {"unread_features", panel_of<ti::plate_ip_a>(L"C"), 0, info_t(), ""},
        {"other_type", panel_of<other_ip_key>(L"X"), 0, tones, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel(c.v).tunes_enabled_ = c.tunes;
        bool written = false;
        EXPECT_EQ(file(&plant::node_plate_ip_t::write_system_sql, c.v, c.info, &written), c.text);
        EXPECT_TRUE(written);
    }
}

TEST_F(settings_fixture, system_sql_loads)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "sqlite3 is not installed";
    info_t tones = settings_info();
    tones.tones_io_rele = true;
    const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"Gate");
    panel(v).tunes_enabled_ = 0x32;
    panel(v).set_address(1193046);
    sqlite_test::database_t db;
    ASSERT_TRUE(db.load(file(&plant::node_plate_ip_t::write_system_sql, v, tones)).ok());
    ASSERT_TRUE(db.load(file(&plant::node_plate_ip_t::write_zefraconf_sql, v, tones)).ok());
    EXPECT_EQ(db.query("SELECT TONE_TYPE, TONE_MODE FROM SETTING_VE_TONE ORDER BY TONE_TYPE"),
              (sqlite_test::rows_t{{"0", "0"}, {"1", "1"}, {"2", "0"}}));
    EXPECT_EQ(db.query("SELECT * FROM DEVICE_PARAMS"), (sqlite_test::rows_t{{"1", "Gate", "1193046"}}));
}

TEST_F(settings_fixture, server_plant_of_the_master_only)
{
    struct call_t {
        plant::plate_info_t::features_t options;
        vertex_handle_t vertex;
        bool flag;
    };
    std::vector<call_t> calls;
    const vertex_handle_t v = panel_of<ti::plate_ip_a>(L"Gate");
    info_t info = settings_info(true);
    info.sn = true;
    info.bitmask = 7;
    info.master = true;

    bool written = true;
    EXPECT_EQ(file(&plant::node_plate_ip_t::write_server_plant_sql, v, info, &written), "");
    EXPECT_FALSE(written) << "not the master";

    panel(v).master_ = 1;
    EXPECT_EQ(settings_error([&] { file(&plant::node_plate_ip_t::write_server_plant_sql, v, info); }),
              "Call-server database not available")
        << "no writer installed: refused";

    plant::catalogue_services().write_server_database = [&](const plant::plant_t&, std::ostream& out,
                                                           const plant::plate_info_t::features_t& options,
                                                           vertex_handle_t vertex, bool flag) {
        calls.push_back({options, vertex, flag});
        out << "DELETE FROM x;\n---\n";
    };
    panel(v).ring_time_ = 30;
    panel(v).forw_time_ = 20;
    EXPECT_EQ(file(&plant::node_plate_ip_t::write_server_plant_sql, v, info, &written),
              "DELETE FROM x;\n---\nupdate CONFIGURAZIONE_GENERALE set pilka_call_timeout=30, pilka_fallback_timeout=20;\n");
    EXPECT_TRUE(written);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vertex, v);
    EXPECT_FALSE(calls[0].flag);
    plant::plate_info_t::features_t expected;
    expected.multishortnumber_ = false;
    expected.sn_ = true;
    expected.limit_ = 7;
    expected.master_ = true;
    expected.videoconf_ = false;
    expected.callmode_ = true;
    expected.appremotecmds_ = false;
    EXPECT_EQ(calls[0].options, expected) << "the other flags keep their defaults (sqlite3_ set)";

    panel(v).ring_time_ = 45;
    panel(v).forw_time_ = 5;
    const std::string text = file(&plant::node_plate_ip_t::write_server_plant_sql, v, info);
    EXPECT_NE(text.find("pilka_call_timeout=45, pilka_fallback_timeout=5;\n"), std::string::npos);
}

} // namespace ip_settings_test
