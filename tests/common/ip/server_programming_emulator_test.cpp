// The call server's whole programming against real peers: OpenSSH's sshd and the device
// emulator both on the server's own loopback address (127.0.0.2), reached through the IP
// plant's connection: the database over SFTP, then the standard pool taken by the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "ip_device_sshd_fixture.hpp"
#include "emulator_core.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "link/protocol.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/session_stack.hpp"
#include "link/wire.hpp"
#include "programming/emulated_run.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "server_database_stand_in.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "support/restore.hpp"

namespace server_programming_emulator_test {

using plant::vertex_handle_t;

struct item_t {
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
    bool operator==(const item_t&) const = default;
};

class server_on_its_address : public ip_test::ip_device_sshd_fixture_t {
protected:
    void SetUp() override
    {
        ip_device_sshd_fixture_t::SetUp();
        if (IsSkipped())
            return;
        server_->write_call_server_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "sqlite3",
                                             "videoconf", "callmode", "appremotecmds"});
        values = local("values.txt");
        ASSERT_EQ(emulator.command("gateway"), "ok");
        ASSERT_EQ(emulator.command("record-values " + values), "ok");
        const std::uint16_t port = emulator.listen_tcp(0, test::sshd_server_t::call_server_address);
        cfg::set_device_setting(L"gateway-tcp-port", std::to_wstring(port));

        owned.reset(doc::make_document_ossel(false));
        root = plant::find_root_node(owned->plant_);
        server = ip_test::add_ip_node<plant::node_server_t>(owned->plant_, root, L"server_sip", L"S1",
                                                            from_utf8(test::sshd_server_t::call_server_address));
        ip_test::node_at<plant::node_server_t>(*owned, server).make_backup_ = false;
    }
    void TearDown() override
    {
        cfg::set_device_setting(L"gateway-tcp-port", L"");
        ip_device_sshd_fixture_t::TearDown();
    }

    // Programs the server as the engine does, through the plant's connection to it.
    void program()
    {
        std::shared_ptr<net::protocol_t> link = owned->connect(server);
        ASSERT_TRUE(link);
        auto multiplexer = net::make_multiplexer();
        std::shared_ptr<net::protocol_t> top = net::make_chainer(multiplexer, link);
        test::document_host_t host{*owned};
        net::programming_helper_imp_t<test::document_host_t> helper(
            host, net::make_chainer(std::make_shared<test::device_address_layer_t>(0),
                                    multiplexer->branch(net::wire::selector_program)));
        net::prog_pool_sender_t* previous = net::install_prog_pool_sender();
        try {
            EXPECT_TRUE(ip_test::node_at<plant::node_server_t>(*owned, server).program(helper, server));
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        net::set_prog_pool_sender(previous);
    }

    ip_test::layers_t layers;
    gui::headless::environment_t env;
    ip_test::server_database_stand_in_t database;
    emu::emulator_t emulator;
    std::string values;
    std::unique_ptr<doc::document_t> owned;
    vertex_handle_t root = nullptr;
    vertex_handle_t server = nullptr;
    test::restore_t<bool> sftp_send{opt::sftp_send.value, false};
    test::restore_t<bool> std_prog{opt::std_prog.value, false};
    test::restore_t<bool> ac_merge{opt::ac_merge.value, false};
};

TEST_F(server_on_its_address, takes_the_database_then_the_standard_pool)
{
    // The server's address is new to the known hosts: its key is shown once and accepted.
    std::vector<ssh2::host_key_t> shown;
    ssh2::set_host_key_prompt([&](const ssh2::host_key_t& key) {
        shown.push_back(key);
        return true;
    });
    program();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].fingerprint, server_->host_key_fingerprint());
    EXPECT_EQ(shell_test::read_bytes(on_server("plant.sql")), ip_test::stand_in_script_crlf);
    EXPECT_EQ(shell_test::read_bytes(on_server("version.ini")), "7.1.0");
    const auto items = test::recorded_items<item_t>(values, 0);
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(std::vector<item_t>(items.begin(), items.begin() + 5),
              (std::vector<item_t>{{47, {0x00, 0x00, 0xF0, 0x00}}, {0x4022, {}}, {0x4024, {}}, {0x403A, {}}, {0x403B, {}}}));
    const auto calls = database.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].features.sqlite3_) << "the server's own list";
}

} // namespace server_programming_emulator_test
