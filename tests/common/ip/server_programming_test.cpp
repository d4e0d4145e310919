// The call server's programming against OpenSSH's sshd on 127.0.0.1: the database file and
// its upload byte for byte, "version.ini", the dated backup and the thinning of older ones,
// the failures of the login (wrong password, unknown and changed host keys), "sftp-send",
// "std-prog", "ac-merge", the capability warnings posted to the GUI thread, and the standard
// pool that follows.
#include "ip/server_programming.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/base/trace_capture.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/prog_value.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip_device_sshd_fixture.hpp"
#include "ip_fixture.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "server_database_stand_in.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace server_programming_test {

namespace fs = std::filesystem;
using plant::vertex_handle_t;
using ids_t = std::vector<std::uint16_t>;

// Keeps every pool sent and lets the real sender pack and send it.
class pool_log_t : public net::prog_pool_sender_t {
public:
    void send(net::prog_pool_t& pool, net::programming_helper_t& helper, std::uint32_t max_packet_bytes,
              net::prog_feedback_t* feedback) override
    {
        pools.push_back(pool.values_);
        limits.push_back(max_packet_bytes);
        real.send(pool, helper, max_packet_bytes, feedback);
    }
    bool exchange(net::prog_pool_t& pool, net::programming_helper_t& helper, net::packet_t& packet,
                  std::uint32_t timeout_ms) override
    {
        return real.exchange(pool, helper, packet, timeout_ms);
    }
    std::vector<std::vector<net::prog_value_t>> pools;
    std::vector<std::uint32_t> limits;
    net::details::pool_sender_t real;
};

// A device helper that acknowledges every packet and keeps the calls for the GUI thread.
class server_helper_t : public test::fake_helper_t {
public:
    explicit server_helper_t(doc::document_t* document) : fake_helper_t(document) { otherwise = test::bytes_t{}; }
    bool is_physical() const override { return true; }
    void post_to_gui(std::function<void()> call) override { gui_calls.push_back(std::move(call)); }
    void run_gui_calls()
    {
        auto calls = std::move(gui_calls);
        gui_calls.clear();
        for (auto& call : calls)
            call();
    }
    std::vector<std::function<void()>> gui_calls;
};

ids_t ids_of(const std::vector<net::prog_value_t>& values)
{
    ids_t ids;
    for (const auto& value : values)
        ids.push_back(value.id());
    return ids;
}

std::vector<std::uint8_t> bytes_of(const net::prog_value_t& value) { return {value.begin(), value.end()}; }

// Stem "s": the nine backups of the thinning example, dated after today's backup so that the
// walk starts at them (years 2099 and 2098 for 2024 and 2023).
const std::vector<std::string> nine_backups{
    "s_2099-05-10_12-30.quor-zefra", "s_2099-05-10_12-15.quor-zefra", "s_2099-05-10_11-50.quor-zefra",
    "s_2099-05-10_09-00.quor-zefra", "s_2099-05-09_18-00.quor-zefra", "s_2099-05-01_10-00.quor-zefra",
    "s_2099-04-20_08-00.quor-zefra", "s_2099-01-01_00-00.quor-zefra", "s_2098-12-31_23-59.quor-zefra"};
const std::vector<std::string> six_kept{
    "s_2098-12-31_23-59.quor-zefra", "s_2099-04-20_08-00.quor-zefra", "s_2099-05-09_18-00.quor-zefra",
    "s_2099-05-10_11-50.quor-zefra", "s_2099-05-10_12-15.quor-zefra", "s_2099-05-10_12-30.quor-zefra"};

class server_programming : public ip_test::ip_device_sshd_fixture_t {
protected:
    void SetUp() override
    {
        ip_device_sshd_fixture_t::SetUp();
        if (IsSkipped())
            return;
        for (const auto& entry : fs::directory_iterator(server_->backup_folder()))
            fs::remove(entry.path());

        document.reset(doc::make_document_wan(false));
        document->file_ = L"/plants/s.quor-zefra";
        root = plant::find_root_node(document->plant_);
        auto node = boost::make_shared<plant::node_server_t>(L"Server", &doc::registered_device_type(L"server_sip"),
                                                             L"127.0.0.1");
        server_vertex = hang(node);
        helper = std::make_unique<server_helper_t>(document.get());
        net::set_prog_pool_sender(&log);
    }
    void TearDown() override
    {
        net::set_prog_pool_sender(previous_sender);
        if (server_)
            server_->refuse_password(false);
        ip_device_sshd_fixture_t::TearDown();
    }

    vertex_handle_t hang(boost::shared_ptr<plant::vertex_data_t> node)
    {
        if (!document->plant_.find_pad(root, plant::ipplant_e))
            plant::add_own_pad(document->plant_, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        return ip_test::hang(document->plant_, root, plant::ipplant_e, std::move(node));
    }
    plant::node_server_t& server() { return ip_test::node_at<plant::node_server_t>(*document, server_vertex); }
    plant::node_root_t& root_node() { return ip_test::node_at<plant::node_root_t>(*document, root); }

    // Runs the server's programming as the engine does: the error text, empty on success.
    std::string run()
    {
        try {
            EXPECT_TRUE(server().program(*helper, server_vertex));
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    std::vector<std::string> backups() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(server_->backup_folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void seed_backups(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            shell_test::write_bytes(server_->backup_folder() + "/" + name, "old " + name);
    }

    ip_test::layers_t layers;
    gui::headless::environment_t env;
    ip_test::server_database_stand_in_t database;
    std::unique_ptr<doc::document_t> document;
    vertex_handle_t root = nullptr;
    vertex_handle_t server_vertex = nullptr;
    std::unique_ptr<server_helper_t> helper;
    pool_log_t log;
    net::prog_pool_sender_t* previous_sender = net::get_prog_pool_sender();
    test::restore_t<bool> sftp_send{opt::sftp_send.value, false};
    test::restore_t<bool> std_prog{opt::std_prog.value, false};
    test::restore_t<bool> ac_merge{opt::ac_merge.value, true};
    test::restore_t<int> log_level{opt::log_level.value, 0};
};

TEST_F(server_programming, uploads_the_database_and_the_version_then_keeps_a_dated_backup)
{
    seed_backups(nine_backups);
    test::restore_t std_prog_on(opt::std_prog.value, true);
    server_->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "sqlite3", "videoconf",
                             "callmode", "appremotecmds"});
    std::vector<std::string> lines;
    {
        opt::log_level.value = 1;
        test::trace_capture_t trace;
        ASSERT_EQ(run(), "");
        lines = trace.lines();
    }

    const std::string sql = shell_test::read_bytes(local("temp-127.0.0.1.sql"));
    EXPECT_EQ(sql, ip_test::stand_in_script_crlf);
    EXPECT_EQ(shell_test::read_bytes(on_server("plant.sql")), sql);
    EXPECT_EQ(shell_test::mode_of(local("temp-127.0.0.1.sql")), 0600u);
    EXPECT_EQ(shell_test::read_bytes(on_server("version.ini")), "7.1.0");
    EXPECT_EQ(shell_test::read_bytes(local("lumozefra-version127.0.0.1.ini")), "7.1.0");

    // The generator got the server's own record, with the plant's master flag.
    const auto calls = database.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].features.sqlite3_);
    EXPECT_FALSE(calls[0].features.master_) << "no IP monitor master in the plant";
    EXPECT_FALSE(calls[0].features.multishortnumber_) << "the server's list does not name it";
    EXPECT_EQ(calls[0].vertex, server_vertex);
    EXPECT_FALSE(calls[0].block_gateway);

    // Today's backup arrived; the nine of the example were thinned to its six.
    std::vector<std::string> names = backups();
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.front().rfind("s_20", 0), 0u);
    EXPECT_EQ(names.front().find("s_2099"), std::string::npos) << names.front();
    EXPECT_EQ(shell_test::read_bytes(server_->backup_folder() + "/" + names.front()),
              shell_test::read_bytes(local("127.0.0.1-s.quor-zefra")))
        << "the upload copy stays while tracing";
    names.erase(names.begin());
    EXPECT_EQ(names, six_kept);

    const std::vector<std::string> steps{"Starting ssh2 send", "Uploading file", "Upload done, saving backup",
                                         "Backup handling done"};
    std::vector<std::string> seen;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(server_->password()), std::string::npos) << "the password in the trace: " << line;
        if (std::find(steps.begin(), steps.end(), line) != steps.end())
            seen.push_back(line);
    }
    EXPECT_EQ(seen, steps);
    EXPECT_TRUE(log.pools.empty()) << "std-prog stops after the upload";
    EXPECT_TRUE(helper->sent.empty());
}

TEST_F(server_programming, no_backup_while_make_backup_is_off)
{
    server().make_backup_ = false;
    test::restore_t std_prog_on(opt::std_prog.value, true);
    std::vector<std::string> lines;
    {
        opt::log_level.value = 1;
        test::trace_capture_t trace;
        ASSERT_EQ(run(), "");
        lines = trace.lines();
    }
    EXPECT_TRUE(fs::exists(on_server("plant.sql")));
    EXPECT_TRUE(backups().empty());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Upload done, saving backup"), lines.end());
}

TEST_F(server_programming, a_failed_login_fails_the_device_with_the_sessions_message)
{
    struct case_t {
        const char* what;
        std::function<void()> arrange;
        std::string error;
    };
    const case_t cases[] = {
        {"wrong password", [&] { server_->refuse_password(true); }, "password check failed"},
        {"unknown host key", [&] { forget_server(); }, "was not accepted"},
        {"changed host key", [&] { trust_other_key(); }, "has changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trust_server();
        server_->refuse_password(false);
        c.arrange();
        const std::string error = run();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(on_server("plant.sql")));
        EXPECT_TRUE(database.calls().empty()) << "nothing is generated before the login";
        EXPECT_TRUE(log.pools.empty());
        EXPECT_TRUE(helper->sent.empty());
    }
}

TEST_F(server_programming, a_refused_login_says_where_its_user_and_password_come_from)
{
    // Neither is on the server's page: the failure names the settings and the server.
    trust_server();
    server_->refuse_password(true);
    const std::string error = run();
    server_->refuse_password(false);
    EXPECT_EQ(error, "password check failed: the call server refused user \"" + to_utf8(cfg::get_service_user()) +
                         "\" (device setting \"console-user\") with the password entered for \"" +
                         to_utf8(server().get_name()) + "\", else the device setting \"console-password\"");
    EXPECT_FALSE(fs::exists(on_server("plant.sql")));
}

TEST_F(server_programming, sftp_send_writes_the_file_without_any_connection)
{
    test::restore_t send_off(opt::sftp_send.value, true);
    // Any connection would fail: nothing listens on the service port.
    cfg::set_device_setting(L"console-port", std::to_wstring(test::free_loopback_port()));
    for (const bool with_master : {false, true}) {
        SCOPED_TRACE(with_master);
        if (with_master)
            hang(boost::make_shared<plant::node_kestro_7_master_t>(
                L"Hall", &doc::registered_device_type(L"kestro_7_ip_master")));
        ASSERT_EQ(run(), "");
        EXPECT_EQ(shell_test::read_bytes(local("temp-127.0.0.1.sql")), ip_test::stand_in_script_crlf);
        const auto calls = database.calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_FALSE(calls.back().features.sqlite3_) << "read without a device: no separator lines";
        EXPECT_TRUE(calls.back().features.callmode_);
        EXPECT_EQ(calls.back().features.master_, with_master);
        EXPECT_FALSE(calls.back().block_gateway);
    }
    EXPECT_FALSE(fs::exists(on_server("plant.sql")));
    ASSERT_FALSE(log.pools.empty()) << "the standard programming still follows";
}

TEST_F(server_programming, the_standard_pool_opens_with_the_servers_address_and_the_io_headers)
{
    test::restore_t send_off(opt::sftp_send.value, true);
    // The value is the address every call server has, not this node's.
    server().address_ = 0x00F10203;
    ASSERT_EQ(run(), "");
    ASSERT_EQ(log.pools.size(), 1u);
    EXPECT_EQ(log.limits[0], 1024u);
    const auto& pool = log.pools[0];
    ASSERT_GE(pool.size(), 5u);
    const ids_t ids = ids_of(pool);
    EXPECT_EQ(ids_t(ids.begin(), ids.begin() + 5), (ids_t{47, 0x4022, 0x4024, 0x403A, 0x403B}));
    EXPECT_EQ(bytes_of(pool[0]), (std::vector<std::uint8_t>{0x00, 0x00, 0xF0, 0x00}));
    EXPECT_TRUE(bytes_of(pool[1]).empty() && bytes_of(pool[2]).empty());
    EXPECT_FALSE(helper->sent.empty());
}

TEST_F(server_programming, the_user_merge_asks_the_server_unless_ac_merge)
{
    test::restore_t send_off(opt::sftp_send.value, true);
    std::vector<std::vector<test::bytes_t>> sent;
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge);
        opt::ac_merge.value = !merge;
        helper->sent.clear();
        log.pools.clear();
        ASSERT_EQ(run(), "");
        ASSERT_EQ(log.pools.size(), 1u);
        sent.push_back(helper->sent);
    }
    // The merge asks the server for its users before the pool, which goes out the same.
    const auto& without = sent[0];
    const auto& with = sent[1];
    ASSERT_GT(with.size(), without.size());
    EXPECT_TRUE(std::equal(without.begin(), without.end(), with.end() - static_cast<std::ptrdiff_t>(without.size())));
}

TEST_F(server_programming, the_capability_warnings_go_to_the_gui_thread_and_programming_goes_on)
{
    server_->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "sqlite3", "videoconf"});
    root_node().enable_transfert_call_mode_ = true;
    root_node().enable_app_remote_cmd_configurations_ = true;
    std::vector<std::wstring> shown;
    test::installed_t boxes(gui::set_message_box_hook, gui::message_box_hook_t([&](int, const std::wstring& text,
                                                                                   const std::wstring&) {
                                shown.push_back(text);
                                return mb_result_ok_e;
                            }));
    ASSERT_EQ(run(), "");
    EXPECT_TRUE(shown.empty()) << "nothing is shown from the worker";
    EXPECT_TRUE(fs::exists(on_server("plant.sql")));
    EXPECT_EQ(log.pools.size(), 1u);
    helper->run_gui_calls();
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Parallel calls mode not availables. IP:127.0.0.1",
                                                L"App remote commands configuration mode not available. IP:127.0.0.1"}));
}

TEST_F(server_programming, an_address_that_is_no_plain_ipv4_address_stops_before_anything)
{
    for (const wchar_t* address : {L"", L"../../x", L"127.0.0.1:22", L"1..2.3"}) {
        SCOPED_TRACE(to_utf8(address));
        server().identifier_ = address;
        const std::string error = run();
        EXPECT_NE(error.find("Server: the field"), std::string::npos) << error;
        EXPECT_TRUE(database.calls().empty());
        EXPECT_TRUE(log.pools.empty());
    }
    EXPECT_FALSE(fs::exists(on_server("plant.sql")));
}

TEST_F(server_programming, a_database_file_that_cannot_be_written_ends_the_programming_naming_it)
{
    // A folder where the file should be: the file cannot replace it.
    fs::create_directories(local("temp-127.0.0.1.sql"));
    const std::string error = run();
    EXPECT_NE(error.find("temp-127.0.0.1.sql"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(on_server("plant.sql"))) << "nothing stale is uploaded";
    EXPECT_TRUE(log.pools.empty());
}

TEST_F(server_programming, the_generators_refusal_ends_the_programming)
{
    database.refusal = L"Cannot complete programming: server not up to date";
    EXPECT_EQ(run(), "Cannot complete programming: server not up to date");
    EXPECT_FALSE(fs::exists(on_server("plant.sql")));
    EXPECT_TRUE(log.pools.empty());
}

} // namespace server_programming_test
