// The IP monitor masters: "Sipconf.sql" byte for byte and loaded into sqlite3, and the
// delivery of "progdata.bz2" over SCP to OpenSSH's sshd on 127.0.0.1 (unpacked again with
// tar), the static-master flag read from "features.xml", the refusal of a master that is not
// up to date, and the warning posted from program.
#include "ip/master_programming.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/base/trace_capture.hpp"
#include "support/sqlite_loader.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip_device_sshd_fixture.hpp"
#include "link/ssh_session.hpp"
#include "ip_fixture.hpp"
#include "programming/fake_helper.hpp"
#include "programming/plate_features.hpp"
#include "server_database_stand_in.hpp"
#include "shell/folders.hpp"
#include "support/restore.hpp"

namespace master_programming_test {

namespace fs = std::filesystem;
using plant::vertex_handle_t;

// What a master's feature list gives when it is up to date.
plant::master_info_t master_info()
{
    plant::master_info_t info;
    info.read_failed = false;
    info.videoconf = info.callmode = info.appremotecmds = info.multishortnumber = info.sn = true;
    return info;
}

// A multi-server plant with one master below the root.
struct master_plant_t {
    explicit master_plant_t(const wchar_t* key = L"kestro_7_ip_master")
    {
        document.reset(doc::make_document_wan(false));
        root = plant::find_root_node(document->plant_);
        plant::add_own_pad(document->plant_, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        boost::shared_ptr<plant::node_ip_master_t> node;
        if (std::wstring(key) == L"kestro_7_ip_master")
            node = boost::make_shared<plant::node_kestro_7_master_t>(L"Jo's \"Hall\"", &doc::registered_device_type(key));
        else
            node = boost::make_shared<plant::node_voskel_ip_wifi_master_t>(L"Jo's \"Hall\"",
                                                                            &doc::registered_device_type(key));
        node->account_ = L"00700100001";
        node->ip_ = L"127.0.0.1";
        node->ring_time_ = 45;
        vertex = ip_test::hang(document->plant_, root, plant::ipplant_e, node);
    }
    plant::node_ip_master_t& master() { return ip_test::node_at<plant::node_ip_master_t>(*document, vertex); }
    void add_camera(const std::wstring& name, const std::wstring& main, const std::wstring& second)
    {
        auto camera = boost::make_shared<plant::node_ip_camera_t>(name, nullptr);
        camera->url_camera_ = main;
        camera->url_camera_secondary_ = second;
        ip_test::hang(*document, vertex, plant::ip_camera_e, document->plant_.add_vertex(camera));
    }
    std::string sip_config(const plant::master_info_t& info = master_info())
    {
        std::ostringstream out;
        EXPECT_TRUE(plant::write_sip_config(master(), out, *document, info, vertex));
        return out.str();
    }

    std::unique_ptr<doc::document_t> document;
    vertex_handle_t root = nullptr;
    vertex_handle_t vertex = nullptr;
};

struct master_sql : ip_test::ip_fixture_t {};

const char sip_config_head[] =
    "DELETE FROM proxy_x;\n---\n"
    "DELETE FROM auth_info_x;\n---\n"
    "INSERT INTO \nproxy_x (__quor__id, reg_proxy, reg_identity, reg_expires, reg_sendregister, __quor__proxytype,"
    " __quor__accountname )\n VALUES (0, 'sip:127.0.0.1', '\"Jo\xE2\x80\x99s \xE2\x80\x9DHall\xE2\x80\x9D "
    "\"<sip:00700100001@127.0.0.1>', 120, 1, 0, NULL) ;\n---\n"
    "INSERT INTO \nauth_info_x (__quor__id, username, passwd, userid )\n"
    " VALUES (0, '00700100001', NULL, '00700100001') ;\n---\n";

TEST_F(master_sql, sip_config_with_two_cameras_and_without_any)
{
    master_plant_t without;
    EXPECT_EQ(without.sip_config(), std::string(sip_config_head) +
                                        "UPDATE video SET capture = 1, device = 'Pexo264Enc: Camera';");

    master_plant_t with;
    with.add_camera(L"Gate", L"rtsp://10.0.0.7/main", L"");
    with.add_camera(L"Yard", L"rtsp://10.0.0.8/a", L"rtsp://10.0.0.8/b");
    EXPECT_EQ(with.sip_config(), std::string(sip_config_head) +
                                     "UPDATE video SET capture=1,device='Pexo264Ext: rtsp', "
                                     "devicesetup='rtsp://10.0.0.7/main';"
                                     "UPDATE video SET capture=1,device='Pexo264Ext: rtsp', "
                                     "devicesetup='rtsp://10.0.0.8/a rtsp://10.0.0.8/b';");
}

TEST_F(master_sql, sip_config_loads_into_sqlite3)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "no sqlite3 program";
    const std::string schema =
        "CREATE TABLE auth_info_x (__quor__id INTEGER, username TEXT, passwd TEXT, userid TEXT);\n"
        "CREATE TABLE proxy_x (__quor__id INTEGER, reg_proxy TEXT, reg_identity TEXT, reg_expires INTEGER,"
        " reg_sendregister INTEGER, __quor__proxytype INTEGER, __quor__accountname TEXT);\n"
        "CREATE TABLE video (capture INTEGER, device TEXT, devicesetup TEXT);\n"
        "INSERT INTO video VALUES (0, NULL, NULL);\n"
        "INSERT INTO proxy_x VALUES (7, 'old', 'old', 1, 1, 1, 'old');\n";
    master_plant_t plant;
    // A backslash is doubled by the quoting; SQLite keeps both (a known effect of the scripts).
    plant.add_camera(L"Gate", L"rtsp://10.0.0.7/a\\b", L"");
    sqlite_test::database_t db(schema, false);
    const auto result = db.load(plant.sip_config());
    ASSERT_TRUE(result.ok()) << result.errors;
    EXPECT_EQ(db.query("SELECT * FROM proxy_x"),
              (sqlite_test::rows_t{{"0", "sip:127.0.0.1",
                                    "\"Jo\xE2\x80\x99s \xE2\x80\x9DHall\xE2\x80\x9D \"<sip:00700100001@127.0.0.1>", "120",
                                    "1", "0", "NULL"}}));
    EXPECT_EQ(db.query("SELECT * FROM auth_info_x"),
              (sqlite_test::rows_t{{"0", "00700100001", "NULL", "00700100001"}}));
    EXPECT_EQ(db.query("SELECT * FROM video"),
              (sqlite_test::rows_t{{"1", "Pexo264Ext: rtsp", "rtsp://10.0.0.7/a\\\\b"}}));
}

TEST_F(master_sql, server_plant_is_the_database_then_the_call_time_out)
{
    ip_test::server_database_stand_in_t database;
    master_plant_t plant;
    plant::master_info_t info = master_info();
    info.bitmask = 20;
    info.master = true;
    info.kestromasterstatic2 = true;
    info.sn = false;
    std::ostringstream out;
    EXPECT_TRUE(plant::write_server_plant(plant.master(), out, *plant.document, info, plant.vertex));
    EXPECT_EQ(out.str(), std::string(ip_test::stand_in_script) +
                             "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=45;\n");
    const auto calls = database.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vertex, plant.vertex);
    EXPECT_FALSE(calls[0].block_gateway);
    EXPECT_EQ(calls[0].features.limit_, 20u);
    EXPECT_TRUE(calls[0].features.master_);
    EXPECT_TRUE(calls[0].features.kestromasterstatic2_);
    EXPECT_FALSE(calls[0].features.sn_);
    EXPECT_TRUE(calls[0].features.sqlite3_);
}

// ---- delivery over SCP ----

class master_delivery : public ip_test::ip_device_sshd_fixture_t {
protected:
    void write_master_features(bool videoconf, bool static_master)
    {
        std::string text = "<features><aux/><callmode/>";
        if (videoconf)
            text += "<videoconf/>";
        if (static_master)
            text += "<kestromasterstatic2/>";
        write_features(text + "</features>");
    }
    // The master's can_program as the engine calls it: the error text, empty when delivered.
    std::string deliver(master_plant_t& plant)
    {
        try {
            EXPECT_TRUE(plant.master().can_program(plant.document.get(), plant.vertex));
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }
    // The names in the delivered archive, in order, unpacked into `folder`.
    std::vector<std::string> unpack(const std::string& folder)
    {
        fs::create_directories(folder);
        std::string listing;
        EXPECT_EQ(test::run_program({"/usr/bin/tar", "-tjf", on_server("progdata.bz2")}, {}, &listing), 0);
        EXPECT_EQ(test::run_program({"/usr/bin/tar", "-xjf", on_server("progdata.bz2"), "-C", folder}), 0);
        std::vector<std::string> names;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);)
            names.push_back(line);
        return names;
    }

    ip_test::layers_t layers;
    gui::headless::environment_t env;
    ip_test::server_database_stand_in_t database;
};

TEST_F(master_delivery, progdata_arrives_with_sipconf_then_serverplant)
{
    for (const wchar_t* key : {L"kestro_7_ip_master", L"voskel_ip_wifi_master"}) {
        SCOPED_TRACE(to_utf8(key));
        write_master_features(true, false);
        master_plant_t plant(key);
        std::vector<std::string> lines;
        {
            test::trace_capture_t trace;
            ASSERT_EQ(deliver(plant), "");
            lines = trace.lines();
        }
        const std::string folder = local("unpacked-" + to_utf8(key));
        EXPECT_EQ(unpack(folder), (std::vector<std::string>{"Sipconf.sql", "ServerPlant.sql"}));
        EXPECT_EQ(shell_test::read_bytes(folder + "/Sipconf.sql"), plant.sip_config(master_info()));
        const std::string server_plant = shell_test::read_bytes(folder + "/ServerPlant.sql");
        EXPECT_EQ(server_plant,
                  std::string(ip_test::stand_in_script) + "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=45;\n");
        // The local copies, private to the user.
        EXPECT_EQ(shell_test::read_bytes(local("127.0.0.1ServerPlant.sql")), server_plant);
        EXPECT_EQ(shell_test::mode_of(local("127.0.0.1Sipconf.sql")), 0600u);

        const std::string caption = std::wstring(key) == L"kestro_7_ip_master" ? "Programming KESTRO 7"
                                                                              : "Programming VOSKEL IP WIFI Master";
        for (const auto& expected : {std::string("Initializing sftp session"), caption,
                                     std::string("Starting data delivery"), std::string("Data delivery done.")})
            EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
        for (const auto& line : lines)
            EXPECT_EQ(line.find(server_->password()), std::string::npos) << line;
        fs::remove(on_server("progdata.bz2"));
    }
}

TEST_F(master_delivery, the_static_master_flag_follows_features_xml)
{
    // One document: the feature record is cached after the first run, the flag is read anew
    // at every delivery.
    master_plant_t plant;
    for (const bool static_master : {true, false, true}) {
        SCOPED_TRACE(static_master);
        write_master_features(true, static_master);
        ASSERT_EQ(deliver(plant), "");
        const auto calls = database.calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().features.kestromasterstatic2_, static_master);
        EXPECT_TRUE(calls.back().features.master_);
    }
}

// The installer's Cancel while the delivery reads the master's list ends the delivery as
// cancelled with that step named, not with the error of a later step on the ended session.
// Nothing is sent.
TEST_F(master_delivery, a_cancel_while_the_list_is_read_ends_the_delivery_as_cancelled)
{
    write_master_features(true, false);
    master_plant_t plant;
    // The record the checks read is known already: the cancel lands in the delivery's own read.
    ASSERT_FALSE(plant::plate_info_t::get_features(*plant.document, plant.vertex).read_failed);
    ssh2::cancel_scope_t cancel([this] { return server_->copy_runs("features.xml", "-pf"); });
    const std::string ended = deliver(plant);
    EXPECT_NE(ended.find(": receiving features.xml was cancelled"), std::string::npos) << ended;
    EXPECT_TRUE(cancel.ended_an_operation());
    EXPECT_FALSE(fs::exists(on_server("progdata.bz2")));
}

TEST_F(master_delivery, a_master_without_video_conference_is_not_up_to_date_and_gets_nothing)
{
    write_master_features(false, true);
    master_plant_t plant;
    EXPECT_EQ(deliver(plant), "This device is not up to date.");
    EXPECT_FALSE(fs::exists(on_server("progdata.bz2")));
    EXPECT_TRUE(database.calls().empty());
    EXPECT_FALSE(fs::exists(local("127.0.0.1Sipconf.sql")));
}

TEST_F(master_delivery, a_refused_login_or_host_key_fails_the_master_with_the_sessions_message)
{
    write_master_features(true, false);
    struct case_t {
        const char* what;
        std::function<void()> arrange;
        std::string error;
    };
    const case_t cases[] = {
        {"changed host key", [&] { trust_other_key(); }, "has changed"},
        {"unknown host key", [&] { forget_server(); }, "was not accepted"},
        {"wrong password", [&] { server_->refuse_password(true); }, "password check failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trust_server();
        c.arrange();
        master_plant_t plant;
        const std::string error = deliver(plant);
        server_->refuse_password(false);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(on_server("progdata.bz2")));
        EXPECT_TRUE(database.calls().empty());
    }
}

TEST_F(master_delivery, program_posts_the_app_remote_commands_warning)
{
    write_master_features(true, false);
    master_plant_t plant;
    ip_test::node_at<plant::node_root_t>(*plant.document, plant.root).enable_app_remote_cmd_configurations_ = true;
    ASSERT_EQ(deliver(plant), "");
    struct gui_helper_t : test::fake_helper_t {
        using fake_helper_t::fake_helper_t;
        void post_to_gui(std::function<void()> call) override { calls.push_back(std::move(call)); }
        std::vector<std::function<void()>> calls;
    } helper(plant.document.get());
    std::vector<std::wstring> shown;
    test::installed_t boxes(gui::set_message_box_hook,
                            gui::message_box_hook_t([&](int, const std::wstring& text, const std::wstring&) {
                                shown.push_back(text);
                                return mb_result_ok_e;
                            }));
    EXPECT_TRUE(plant.master().program(helper, plant.vertex));
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(helper.calls.size(), 1u);
    helper.calls[0]();
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"App remote commands configuration mode not available. IP:127.0.0.1"}));
    EXPECT_TRUE(helper.sent.empty());
}

} // namespace master_programming_test
