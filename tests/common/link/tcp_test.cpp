// The TCP link against a loopback server of the test on 127.0.0.1 with an ephemeral port.
#include "link/packet.hpp"
#include "link/tcp_link.hpp"

#include "common/link/peer_io.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using link_test::message_of;
using link_test::no_hang;
using clock_type = std::chrono::steady_clock;


class loopback_server_t {
public:
    explicit loopback_server_t(int backlog = 4)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0
            || ::listen(listener_, backlog) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("no loopback listener");
        port_ = ntohs(addr.sin_port);
    }
    ~loopback_server_t()
    {
        drop_peer();
        stop_listening();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    void stop_listening()
    {
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
    }
    void accept_peer()
    {
        pollfd p{listener_, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(no_hang).count())), 1);
        peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(peer_, 0);
    }
    void drop_peer()
    {
        if (peer_ >= 0)
            ::close(peer_);
        peer_ = -1;
    }
    void send(const std::vector<std::uint8_t>& bytes) const
    {
        ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    std::vector<std::uint8_t> receive(std::size_t count) const
    {
        return link_test::read_peer(peer_, count);
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    unsigned port_ = 0;
};


class tcp_link_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.connect(server.address(), no_hang);
        server.accept_peer();
    }
    loopback_server_t server;
    net::tcp_link_t link;
};

TEST_F(tcp_link_test, CarriesBytesBothWays)
{
    std::vector<std::uint8_t> down(3000);
    for (std::size_t i = 0; i < down.size(); ++i)
        down[i] = static_cast<std::uint8_t>(i * 7);
    link.write(down.data(), down.size());
    EXPECT_EQ(server.receive(down.size()), down);

    const std::vector<std::uint8_t> up = {0x82, 0x00, 0x1B, 0x83, 0xFF, 0x0D, 0x0A, 0x01};
    server.send(up);
    net::packet_t in;
    // Small reads: what one read does not take waits for the next.
    EXPECT_EQ(link.read(in, 3, no_hang), 3u);
    net::read_exactly(link, in, up.size() - 3, no_hang);
    EXPECT_EQ(std::vector<std::uint8_t>(in.begin(), in.end()), up);
    EXPECT_EQ(link.name(), server.address());
}

TEST_F(tcp_link_test, SilentPeerGivesATimeOutAndTheLinkStaysUsable)
{
    net::packet_t in;
    const auto start = clock_type::now();
    EXPECT_EQ(link.read(in, 16, 20ms), 0u);
    try {
        net::read_exactly(link, in, 4, 50ms);
        FAIL() << "no time-out";
    } catch (const net::link_timeout_t& e) {
        EXPECT_NE(std::string(e.what()).find("No reply from " + server.address()), std::string::npos) << e.what();
    }
    EXPECT_LT(clock_type::now() - start, no_hang);
    // The read that timed out is still waiting on the socket and gets the late reply.
    server.send({5, 6});
    net::read_exactly(link, in, 2, no_hang);
    EXPECT_EQ(std::vector<std::uint8_t>(in.begin(), in.end()), (std::vector<std::uint8_t>{5, 6}));
}

TEST_F(tcp_link_test, PeerClosingMidReadGivesAReadableError)
{
    std::string error;
    std::thread reader([&] { error = message_of([&] { net::packet_t in; link.read(in, 16, 60s); }); });
    server.drop_peer();
    reader.join();
    EXPECT_EQ(error, "The peer closed the connection. " + server.address());
}

TEST_F(tcp_link_test, CloseEndsAPendingRead)
{
    bool cancelled = false;
    const auto start = clock_type::now();
    std::thread reader([&] {
        try {
            net::packet_t in;
            link.read(in, 16, 60s);
        } catch (const net::link_cancelled_t&) {
            cancelled = true;
        }
    });
    link.close();
    reader.join();
    EXPECT_TRUE(cancelled);
    EXPECT_LT(clock_type::now() - start, no_hang);
    EXPECT_FALSE(link.is_open());
    const std::uint8_t byte = 1;
    EXPECT_THROW(link.write(&byte, 1), net::link_cancelled_t);
}

TEST(tcp_link, RefusedConnectionNamesTheAddress)
{
    std::string address;
    {
        loopback_server_t closed;
        address = closed.address();
    }
    net::tcp_link_t link;
    const auto start = clock_type::now();
    EXPECT_EQ(message_of([&] { link.connect(address, no_hang); }),
              "Cannot connect to " + address + ": Connection refused");
    EXPECT_LT(clock_type::now() - start, no_hang);
    EXPECT_FALSE(link.is_open());
}

TEST(tcp_link, ConnectGivesUpAtItsTimeOut)
{
    // A listener whose queue is full leaves further connections unanswered.
    loopback_server_t busy(0);
    std::vector<std::unique_ptr<net::tcp_link_t>> queued;
    std::string error;
    for (int i = 0; i < 8 && error.empty(); ++i) {
        queued.push_back(std::make_unique<net::tcp_link_t>());
        const auto start = clock_type::now();
        try {
            queued.back()->connect(busy.address(), 200ms);
        } catch (const net::link_timeout_t& e) {
            error = e.what();
        }
        EXPECT_LT(clock_type::now() - start, no_hang);
    }
    EXPECT_EQ(error, "Cannot connect to " + busy.address() + ": no answer within 200 ms");
}

TEST(tcp_link, SplitsAddresses)
{
    struct row_t {
        std::string address;
        std::string host;
        std::string port;
    };
    const row_t rows[] = {
        {"192.168.1.20", "192.168.1.20", "8002"}, {"192.168.1.20:9000", "192.168.1.20", "9000"},
        {"192.168.1.20:", "192.168.1.20", "8002"}, {"[::1]:7000", "::1", "7000"},
        {"[::1]", "::1", "8002"},                  {"fe80::1", "fe80::1", "8002"},
    };
    for (const auto& row : rows) {
        const auto [host, port] = net::tcp_link_t::split_address(row.address);
        EXPECT_EQ(host, row.host) << row.address;
        EXPECT_EQ(port, row.port) << row.address;
    }
}

} // namespace
