// The links of an IP plant to its devices: stacks shared by address while held and rebuilt
// once released, the gateway's port from the settings, the chooser's device reached over the
// serial link, the badge user, the Tarn family below an IP monitor, "std-prog", and the
// refusals (no address, an address that is not a plain IPv4 address).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/plant_types.hpp"
#include "devtypes/user_nodes.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "link/protocol.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "devtypes/prog_value.hpp"
#include "emulator_core.hpp"
#include "io/module_programming.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/session_stack.hpp"
#include "link/wire.hpp"
#include "programming/emulated_run.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "support/restore.hpp"

using namespace ip_test;

namespace {

// A TCP listener on 127.0.0.1 that counts the connections made to it.
class listener_t {
public:
    listener_t()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no listener");
        port_ = ntohs(address.sin_port);
    }
    ~listener_t()
    {
        for (int fd : accepted_)
            ::close(fd);
        ::close(fd_);
    }
    int port() const { return port_; }
    // The connections made so far (each is accepted and kept open).
    std::size_t connections()
    {
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
        for (int fd; (fd = ::accept(fd_, nullptr, nullptr)) >= 0;)
            accepted_.push_back(fd);
        return accepted_.size();
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> accepted_;
};

// A pseudo-terminal whose slave side serves as the configured serial port.
class pty_t {
public:
    pty_t()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pty");
        path_ = ::ptsname(master_);
    }
    ~pty_t() { ::close(master_); }
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

struct ip_connect : ip_fixture_t {
    std::unique_ptr<doc::document_t> owned{doc::make_document_ossel(false)};
    doc::document_ossel_t& document = dynamic_cast<doc::document_ossel_t&>(*owned);
    plant::plant_t& plant = document.plant_;
    vertex_handle_t root = plant::find_root_node(plant);
    listener_t gateway_port;
    std::wstring serial_port = L"/nonexistent/ttyIP";
    lz::scoped_hook<lz::hook_t<std::wstring()>> port{doc::family_services().configured_port,
                                                     [this] { return serial_port; }};

    ip_connect() { cfg::set_device_setting(L"gateway-tcp-port", std::to_wstring(gateway_port.port())); }
    ~ip_connect() override { cfg::set_device_setting(L"gateway-tcp-port", L""); }

    template <class Node>
    vertex_handle_t add(vertex_handle_t parent, const std::wstring& key, const std::wstring& name,
                        const std::wstring& identifier = L"", const std::wstring& ip = L"",
                        plant::category_t category = plant::ipplant_e)
    {
        return add_ip_node<Node>(plant, parent, key, name, identifier, ip, category);
    }

    // The message of the exception connect throws (empty when it gives a stack).
    std::string refusal(vertex_handle_t target)
    {
        try {
            document.connect(target);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }
    std::string serial_refusal() const { return "Cannot open COM port. " + to_utf8(serial_port); }
};

TEST_F(ip_connect, devices_below_one_gateway_share_its_stack_while_it_is_held)
{
    const vertex_handle_t gateway = add<plant::node_ossel_t>(root, block_ossel_key, L"G1", L"300001", L"127.0.0.1");
    const vertex_handle_t a = add<plant::node_physical_t>(gateway, L"plate_ip_a", L"A", L"00000001");
    const vertex_handle_t b = add<plant::node_physical_t>(gateway, L"plate_ip_av", L"B", L"00000002");

    std::shared_ptr<net::protocol_t> first = document.connect(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(document.connect(b), first);
    EXPECT_EQ(document.connect(gateway), first);
    // One connection, on the port of the setting.
    EXPECT_EQ(gateway_port.connections(), 1u);
    std::weak_ptr<net::protocol_t> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired());
    // Released: the next connect builds a new stack with a connection of its own.
    std::shared_ptr<net::protocol_t> second = document.connect(b);
    ASSERT_TRUE(second);
    EXPECT_EQ(gateway_port.connections(), 2u);
}

TEST_F(ip_connect, without_a_target_the_serial_link_is_shared_under_its_own_key)
{
    EXPECT_EQ(refusal(nullptr).rfind(serial_refusal(), 0), 0u) << refusal(nullptr);
    pty_t pty;
    serial_port = from_utf8(pty.path());
    std::shared_ptr<net::protocol_t> first = document.connect();
    ASSERT_TRUE(first);
    EXPECT_EQ(document.connect(nullptr), first);
    // The gateway's address is another key.
    const vertex_handle_t gateway = add<plant::node_ossel_t>(root, block_ossel_key, L"G1", L"300001", L"127.0.0.1");
    EXPECT_NE(document.connect(gateway), first);
}

TEST_F(ip_connect, the_selected_device_is_reached_over_the_serial_link_unless_an_ip_device_is_nearer)
{
    const vertex_handle_t block = add<plant::node_physical_t>(root, L"block_plim", L"B1", L"0A0001");
    const vertex_handle_t panel = add<plant::node_physical_t>(block, L"plate_plim_a", L"P1", L"0A0002");
    const vertex_handle_t master = add<plant::node_voskel_ip_wifi_master_t>(block, voskel_master_key, L"M1", L"", L"127.0.0.1");
    const vertex_handle_t slave = add<plant::node_physical_t>(master, L"plate_ip_a", L"below M1", L"00000003");
    const vertex_handle_t badge_user = add<plant::node_badge_user_t>(master, L"user_badge", L"Badge");

    EXPECT_EQ(refusal(panel), "Set Ossel address to make this connection");
    document.select_device(block);
    // The key names the selected vertex: upper-case hexadecimal, at least eight digits, no ".".
    const std::wstring key = doc::document_ossel_t::selected_device_key(block);
    EXPECT_GE(key.size(), 8u);
    EXPECT_EQ(key.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos) << to_utf8(key);
    EXPECT_EQ(document.find_gateway_address(plant, panel, plant::tree_categories()), key);
    EXPECT_EQ(refusal(panel).rfind(serial_refusal(), 0), 0u) << refusal(panel);

    // Below the IP monitor its address is nearer.
    std::shared_ptr<net::protocol_t> stack = document.connect(slave);
    ASSERT_TRUE(stack);
    EXPECT_EQ(gateway_port.connections(), 1u);
    // A badge user is reached through the selected device, wherever it hangs.
    EXPECT_EQ(refusal(badge_user).rfind(serial_refusal(), 0), 0u) << refusal(badge_user);
    document.select_device(nullptr);
    EXPECT_EQ(document.connect(badge_user), stack);

    // With a real port the selected device's stack is shared under its key.
    pty_t pty;
    serial_port = from_utf8(pty.path());
    document.select_device(block);
    std::shared_ptr<net::protocol_t> serial = document.connect(panel);
    ASSERT_TRUE(serial);
    EXPECT_EQ(document.connect(block), serial);
    EXPECT_EQ(document.connect(badge_user), serial);
}

TEST_F(ip_connect, a_tarn_device_below_an_ip_monitor_goes_through_the_gateway)
{
    const vertex_handle_t gateway = add<plant::node_ossel_t>(root, block_ossel_key, L"G1", L"300001", L"127.0.0.1");
    const vertex_handle_t master = add<plant::node_kestro_7_master_t>(gateway, kestro_master_key, L"M1", L"", L"10.9.9.9");
    const vertex_handle_t tarn = add<plant::node_physical_t>(master, L"plate_tarn_a", L"Tarn", L"00000005");
    const vertex_handle_t ip_panel = add<plant::node_physical_t>(master, L"plate_ip_a", L"IP", L"00000006");
    EXPECT_EQ(document.find_gateway_address(plant, tarn, plant::tree_categories()), L"127.0.0.1");
    EXPECT_EQ(document.find_gateway_address(plant, ip_panel, plant::tree_categories()), L"10.9.9.9");
    EXPECT_TRUE(document.connect(tarn));
    EXPECT_EQ(gateway_port.connections(), 1u);
}

TEST_F(ip_connect, an_empty_or_unusable_address_connects_nowhere)
{
    const vertex_handle_t gateway = add<plant::node_ossel_t>(root, block_ossel_key, L"G1", L"300001", L"");
    const vertex_handle_t panel = add<plant::node_physical_t>(gateway, L"plate_ip_a", L"P", L"00000001");
    // The first gateway above has no address: the error, although a device of the tree above
    // it would have one.
    EXPECT_EQ(refusal(panel), "Set Ossel address to make this connection");
    EXPECT_EQ(refusal(gateway), "Set Ossel address to make this connection");
    // ... unless one is found through the inclusion pads.
    const vertex_handle_t other = add<plant::node_ossel_t>(root, block_ossel_key, L"G2", L"300002", L"127.0.0.1");
    add<plant::node_physical_t>(other, L"plate_ip_a", L"dummy", L"00000009");
    plant::add_own_pad(plant, other, boost::make_shared<plant::pad_t>(plant::inclusion_e, 4));
    auto included = boost::make_shared<plant::node_physical_t>();
    included->type_name_ = L"plate_ip_a";
    included->name_ = L"Included";
    const vertex_handle_t loose = hang(plant, other, plant::inclusion_e, included);
    EXPECT_EQ(refusal(loose), "");
    EXPECT_EQ(gateway_port.connections(), 1u);

    // Addresses from the plant file name a host only as plain dotted IPv4 addresses.
    for (const wchar_t* address : {L"127.0.0.1:8002", L"127.0.0.1/x", L"127..0.1"}) {
        dynamic_cast<plant::node_ossel_t&>(plant.data(gateway)).ip_ = address;
        EXPECT_NE(refusal(panel), "") << to_utf8(address);
    }
    EXPECT_EQ(gateway_port.connections(), 1u);
}

TEST_F(ip_connect, std_prog_gives_a_new_server_stack_to_servers_gateways_and_ip_panels)
{
    test::restore_t<bool> std_prog{opt::std_prog.value, true};
    const vertex_handle_t server = add<plant::node_server_t>(root, server_sip_key, L"S1", L"127.0.0.1");
    const vertex_handle_t gateway = add<plant::node_ossel_t>(server, block_ossel_key, L"G1", L"300001", L"127.0.0.1");
    const vertex_handle_t panel = add<plant::node_physical_t>(gateway, L"plate_ip_a", L"P", L"00000001");
    const vertex_handle_t block = add<plant::node_physical_t>(gateway, L"block_plim", L"B", L"0A0001");
    for (vertex_handle_t target : {server, gateway, panel}) {
        std::shared_ptr<net::protocol_t> one = document.connect(target);
        ASSERT_TRUE(one);
        EXPECT_NE(document.connect(target), one);
    }
    EXPECT_EQ(gateway_port.connections(), 0u);
    // Other types keep the gateway's shared stack.
    std::shared_ptr<net::protocol_t> shared = document.connect(block);
    EXPECT_EQ(document.connect(block), shared);
    EXPECT_EQ(gateway_port.connections(), 1u);
}

TEST_F(ip_connect, a_call_servers_standard_pool_reaches_the_device_at_the_servers_address)
{
    // The device emulator on the server's own loopback address, on the gateways' port.
    emu::emulator_t emulator;
    const std::string values = temp.path("values.txt");
    ASSERT_EQ(emulator.command("gateway"), "ok");
    ASSERT_EQ(emulator.command("record-values " + values), "ok");
    const std::uint16_t port = emulator.listen_tcp(0, "127.0.0.2");
    cfg::set_device_setting(L"gateway-tcp-port", std::to_wstring(port));
    const vertex_handle_t server = add<plant::node_server_t>(root, server_sip_key, L"S1", L"127.0.0.2");

    // The server is its session's gateway: its programming frames go to device 0.
    std::shared_ptr<net::protocol_t> link = document.connect(server);
    ASSERT_TRUE(link);
    auto multiplexer = net::make_multiplexer();
    std::shared_ptr<net::protocol_t> top = net::make_chainer(multiplexer, link);
    test::document_host_t host{document};
    net::programming_helper_imp_t<test::document_host_t> helper(
        host, net::make_chainer(std::make_shared<test::device_address_layer_t>(0),
                                multiplexer->branch(net::wire::selector_program)));
    net::prog_pool_sender_t* previous = net::install_prog_pool_sender();
    net::prog_pool_t pool;
    pool.push_back(net::make_prog_value_u32(47, 0x00F00000));
    pool.push_back(net::prog_value_t(0x4022));
    pool.push_back(net::prog_value_t(0x4024));
    net::add_io_module_packets(plant, pool);
    pool.send(helper, 1024);
    net::set_prog_pool_sender(previous);

    struct item_t {
        std::uint16_t id;
        std::vector<std::uint8_t> bytes;
        bool operator==(const item_t&) const = default;
    };
    EXPECT_EQ(test::recorded_items<item_t>(values, 0),
              (std::vector<item_t>{{47, {0x00, 0x00, 0xF0, 0x00}}, {0x4022, {}}, {0x4024, {}}, {0x403A, {}}, {0x403B, {}}}));
    EXPECT_EQ(gateway_port.connections(), 0u);
}

} // namespace
