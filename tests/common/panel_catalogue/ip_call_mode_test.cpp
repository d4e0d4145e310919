// The plant-wide call settings of IP panels: the root's flags, the address check before any
// connection or local file, and the call-mode decision (master, call server's "features.xml"
// over SFTP against sshd, master panel's cached device information).
#include "panel_catalogue/ip_call_mode.hpp"

#include "common/core/doc_fixture.hpp"
#include "common/panel_catalogue/ip_sshd_fixture.hpp"
#include "core/commands.hpp"
#include "core/root_node.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/fake_helper.hpp"
#include "shell/encryption.hpp"
#include "support/keyed_type.hpp"
#include "views/aspect_ip.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "shell/settings.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ip_call_mode_test {

using plant::vertex_handle_t;

// The call server as the IP family, which this program does not link, registers it: it is logged
// into with the service account.
inline constexpr wchar_t call_mode_server_key[] = L"server_sip";
const doc::device_type_registrar_t register_call_mode_server(call_mode_server_key, &test::keyed_type<call_mode_server_key>,
                                                             {doc::capability_e::service_account});

doc::device_type_info_t* call_mode_type(const wchar_t* key)
{
    static std::vector<std::unique_ptr<test::test_type_t>> types;
    types.push_back(std::make_unique<test::test_type_t>(key, 0));
    return types.back().get();
}

// A call server node with its own IP part (the address the fall-back reads).
class call_mode_server_t : public plant::node_named_t, public plant::aspect_ip_t {
public:
    call_mode_server_t(std::wstring name, std::string address)
        : node_named_t(std::move(name), call_mode_type(L"server_sip")), address_(std::move(address))
    {
    }
    std::string get_ip_address() const override { return address_; }
    std::string address_;
};

// root -> (server ->) panel, and a "Master" panel below the root when asked.
struct call_mode_plant_t {
    explicit call_mode_plant_t(bool with_server, bool with_master = false, bool transfer = true)
        : b(document)
    {
        auto root_node = boost::make_shared<plant::node_root_t>(L"Plant", call_mode_type(L"devroot"), L"");
        root_node->enable_transfert_call_mode_ = transfer;
        root = b.plant.add_vertex(root_node);
        const vertex_handle_t top = b.pad(root, plant::ipplant_e);
        vertex_handle_t above = top;
        if (with_server) {
            server = b.plant.add_vertex(boost::make_shared<call_mode_server_t>(L"Server", "127.0.0.1"));
            b.attach(server, top);
            above = b.pad(server, plant::block_ip_e);
        }
        panel = add_panel(L"Gate", above);
        if (with_master) {
            master = add_panel(L"Master", top);
            panel_node(master).master_ = 1;
        }
    }

    vertex_handle_t add_panel(const wchar_t* name, vertex_handle_t pad)
    {
        auto v = b.plant.add_vertex(
            boost::make_shared<plant::node_plate_ip_t>(name, call_mode_type(L"plate_ip_av"), L""));
        b.attach(v, pad);
        return v;
    }
    plant::node_plate_ip_t& panel_node(vertex_handle_t v)
    {
        return dynamic_cast<plant::node_plate_ip_t&>(b.plant.data(v));
    }
    // The master's device information as if read before.
    void cache_master_info(bool callmode)
    {
        plant::plate_info_t::device_info_t info;
        info.read_failed = false;
        info.callmode = callmode;
        document.store_cache_data(plant::plate_info_t::cache_key(b.plant.get_vertex_id(master)), info, false);
    }

    test::test_document_t document;
    test::doc_builder_t b;
    vertex_handle_t root = nullptr, server = nullptr, panel = nullptr, master = nullptr;
};

// The document error's text, or none when `f` does not throw one.
template <class F>
std::optional<std::string> call_mode_error(F&& f)
{
    try {
        f();
    } catch (const doc::document_exception_simple_t& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// ---- root flags -------------------------------------------------------------------------------

TEST(ip_call_mode_root, flags_come_from_the_root_and_default_to_off)
{
    test::test_document_t no_root;
    EXPECT_FALSE(plant::is_transfert_call_mode_enabled(no_root.plant_));
    EXPECT_FALSE(plant::is_app_remote_cmd_configurations_enabled(no_root.plant_));

    for (const bool transfer : {false, true}) {
        for (const bool remote : {false, true}) {
            call_mode_plant_t p(false, false, transfer);
            auto& root = dynamic_cast<plant::node_root_t&>(p.b.plant.data(p.root));
            root.enable_app_remote_cmd_configurations_ = remote;
            EXPECT_EQ(plant::is_transfert_call_mode_enabled(p.b.plant), transfer);
            EXPECT_EQ(plant::is_app_remote_cmd_configurations_enabled(p.b.plant), remote);
        }
    }
}

// ---- address check ----------------------------------------------------------------------------

TEST(ip_call_mode_address, only_empty_or_dotted_ipv4_addresses_pass)
{
    call_mode_plant_t p(false);
    auto& gate = p.panel_node(p.panel);
    for (const wchar_t* good : {L"", L"10.0.0.1", L"192.168.1.255", L"0.0.0.0"}) {
        gate.ip_ = good;
        EXPECT_EQ(plant::checked_panel_address(gate), to_utf8(good));
    }
    for (const wchar_t* bad : {L"../../x", L"1.2.3", L"1.2.3.4.5", L"256.1.1.1", L"1.2.3.4:22", L"1..2.3",
                               L".1.2.3", L"1.2.3.", L"a.b.c.d", L"1.2.3.4/x", L"1.2.3.4 "}) {
        gate.ip_ = bad;
        const auto error = call_mode_error([&] { plant::checked_panel_address(gate); });
        ASSERT_TRUE(error) << to_utf8(bad);
        EXPECT_NE(error->find("Gate"), std::string::npos) << *error;
        EXPECT_NE(error->find("IP address"), std::string::npos) << *error;
    }
    // A panel the program connects to needs an address: an empty field is named as such (not
    // handed to the connection as an empty host).
    gate.ip_ = L"";
    const auto empty = call_mode_error([&] { plant::connectable_panel_address(gate); });
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "Gate: the field \"IP address\" is empty");
    gate.ip_ = L"10.0.0.1";
    EXPECT_EQ(plant::connectable_panel_address(gate), "10.0.0.1");
    gate.ip_ = L"1.2.3";
    EXPECT_TRUE(call_mode_error([&] { plant::connectable_panel_address(gate); }));
}

// A refused service login names the user and where its password comes from.
TEST(ip_call_mode_address, a_refused_panel_login_names_the_user_and_the_password_setting)
{
    EXPECT_EQ(plant::panel_login_refused_text("password check failed"),
              L"password check failed: the panel refused user \"" + cfg::get_service_user() +
                  L"\" (device setting \"console-user\") with the password of the device setting "
                  L"\"console-password\"");
}

// ---- call mode without a connection -----------------------------------------------------------

TEST(ip_call_mode_decision, master_then_master_panel_information_then_off)
{
    {
        // The panel itself is the master: on, nothing asked.
        call_mode_plant_t p(false);
        p.panel_node(p.panel).master_ = 1;
        test::fake_helper_t helper(&p.document);
        EXPECT_TRUE(plant::plant_offers_call_mode(helper, p.panel_node(p.panel), p.panel));
    }
    {
        // Neither a server above nor a master panel: off.
        call_mode_plant_t p(false);
        test::fake_helper_t helper(&p.document);
        EXPECT_FALSE(plant::plant_offers_call_mode(helper, p.panel_node(p.panel), p.panel));
    }
    for (const bool callmode : {false, true}) {
        // The master panel's device information decides.
        call_mode_plant_t p(false, true);
        p.cache_master_info(callmode);
        test::fake_helper_t helper(&p.document);
        EXPECT_EQ(plant::plant_offers_call_mode(helper, p.panel_node(p.panel), p.panel), callmode);
    }
    {
        // A master whose address could leave the common folder is refused before it is asked.
        call_mode_plant_t p(false, true);
        p.cache_master_info(true);
        p.panel_node(p.master).ip_ = L"../../x";
        test::fake_helper_t helper(&p.document);
        const auto error =
            call_mode_error([&] { plant::plant_offers_call_mode(helper, p.panel_node(p.panel), p.panel); });
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("Master"), std::string::npos) << *error;
    }
}

TEST(ip_call_mode_decision, a_bad_server_address_is_refused_before_any_connection)
{
    for (const char* address : {"../../x", "1.2.3", ""}) {
        call_mode_plant_t p(true);
        dynamic_cast<call_mode_server_t&>(p.b.plant.data(p.server)).address_ = address;
        test::fake_helper_t helper(&p.document);
        const auto error = call_mode_error([&] { plant::read_server_features(helper, p.server); });
        ASSERT_TRUE(error) << address;
        EXPECT_NE(error->find("Server"), std::string::npos) << *error;
    }
}

// ---- the call server's features over SFTP -----------------------------------------------------

class ip_call_mode_server : public ip_sshd_test::ip_sshd_fixture_t {
protected:
    void SetUp() override
    {
        ip_sshd_fixture_t::SetUp();
        if (IsSkipped())
            return;
        plant::catalogue_services().is_call_server = [](const plant::node_t& node) {
            return node.get_name() == L"Server";
        };
    }
};

TEST_F(ip_call_mode_server, the_servers_callmode_element_decides)
{
    struct server_case_t {
        const char* name;
        std::optional<std::string> list; // none: no file
        bool callmode;
    };
    const server_case_t cases[] = {
        {"callmode", "<features><callmode/><sqlite3/></features>", true},
        {"without_callmode", "<features><sqlite3/></features>", false},
        {"no_list", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list)
            write_features(*c.list);
        else
            remove_features();
        // A master panel elsewhere says the opposite: the server above the panel wins.
        call_mode_plant_t p(true, true);
        p.cache_master_info(!c.callmode);
        test::fake_helper_t helper(&p.document);
        EXPECT_EQ(plant::plant_offers_call_mode(helper, p.panel_node(p.panel), p.panel), c.callmode);
    }
}

TEST_F(ip_call_mode_server, the_address_hook_overrides_the_servers_ip_part)
{
    write_features("<features><callmode/></features>");
    call_mode_plant_t p(true);
    dynamic_cast<call_mode_server_t&>(p.b.plant.data(p.server)).address_ = "10.255.255.1";
    std::vector<std::wstring> asked;
    plant::catalogue_services().call_server_address = [&](const plant::node_t& node) {
        asked.push_back(node.get_name());
        return std::string("127.0.0.1");
    };
    test::fake_helper_t helper(&p.document);
    EXPECT_TRUE(plant::read_server_features(helper, p.server).callmode_);
    EXPECT_EQ(asked, std::vector<std::wstring>{L"Server"});
}

TEST_F(ip_call_mode_server, the_servers_plant_password_is_used_and_a_refusal_is_thrown)
{
    write_features("<features><callmode/></features>");
    call_mode_plant_t p(true);
    test::fake_helper_t helper(&p.document);
    // The password kept for the server node, not the service password, logs in.
    p.document.store_cache_data(L"Server", vfs::encrypt_text(L"not-the-password"), false);
    try {
        plant::plant_offers_call_mode(helper, p.panel_node(p.panel), p.panel);
        ADD_FAILURE() << "no error";
    } catch (const ssh2::session_t::pass_fail_exception_t& e) {
        EXPECT_STREQ(e.what(), "password check failed");
    }
    p.document.store_cache_data(L"Server", vfs::encrypt_text(from_utf8(server_->password())), false);
    cfg::set_device_secret(L"console-password", L"not-the-password");
    EXPECT_TRUE(plant::plant_offers_call_mode(helper, p.panel_node(p.panel), p.panel));
}

TEST_F(ip_call_mode_server, host_keys_are_checked)
{
    write_features("<features><callmode/></features>");
    {
        // A changed key is refused.
        trust_other_key();
        call_mode_plant_t p(true);
        test::fake_helper_t helper(&p.document);
        EXPECT_THROW(plant::read_server_features(helper, p.server), ssh2::error_t);
    }
    {
        // An unknown key goes to the prompt: refused, then accepted once and remembered.
        forget_server();
        std::vector<std::string> shown;
        bool accept = false;
        ssh2::set_host_key_prompt([&](const ssh2::host_key_t& key) {
            shown.push_back(key.fingerprint);
            return accept;
        });
        call_mode_plant_t p(true);
        test::fake_helper_t helper(&p.document);
        EXPECT_THROW(plant::read_server_features(helper, p.server), ssh2::error_t);
        accept = true;
        EXPECT_TRUE(plant::read_server_features(helper, p.server).callmode_);
        accept = false;
        EXPECT_TRUE(plant::read_server_features(helper, p.server).callmode_) << "the accepted key is kept";
        EXPECT_EQ(shown, (std::vector<std::string>{server_->host_key_fingerprint(), server_->host_key_fingerprint()}));
    }
}

TEST_F(ip_call_mode_server, nothing_listening_is_a_connection_error)
{
    cfg::set_device_setting(L"console-port", std::to_wstring(test::free_loopback_port()));
    call_mode_plant_t p(true);
    test::fake_helper_t helper(&p.document);
    try {
        plant::read_server_features(helper, p.server);
        ADD_FAILURE() << "no error";
    } catch (const ssh2::error_t& e) {
        EXPECT_NE(std::string(e.what()).find("failed to connect!"), std::string::npos) << e.what();
    }
}

} // namespace ip_call_mode_test
