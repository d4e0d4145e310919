// Whole device stacks over real channels: the serial stack over a pty pair and the gateway
// stack over TCP on 127.0.0.1, each to a device played by the test on the other end.
#include "devtypes/packet.hpp"
#include "link/device_stacks.hpp"
#include "link/error_detail.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"

#include "common/link/peer_io.hpp"
#include "link/device_peer.hpp"
#include "link/packet_sink.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using link_test::message_of;
using link_test::no_hang;
using test::bytes_t;
using test::packet_of;
using clock_type = std::chrono::steady_clock;
using mode_e = test::device_peer_t::mode_e;

constexpr std::uint32_t device_address = 0x00C0FFEE;

// One end of a link with the test's device on the other.
class link_rig_t {
public:
    virtual ~link_rig_t() = default;
    virtual std::shared_ptr<net::protocol_t> open(mode_e mode) = 0;
    void cut() { peer_->cut(); }
    // The texts a cut link may give (the reader's or a write's), each with the link's name.
    virtual std::vector<std::string> cut_errors() const = 0;

protected:
    std::unique_ptr<test::device_peer_t> peer_;
};

class pty_rig_t : public link_rig_t {
public:
    std::shared_ptr<net::protocol_t> open(mode_e mode) override
    {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        const std::string path = ::ptsname(master);
        port_ = std::wstring(path.begin(), path.end());
        auto stack = net::make_device_protocol(port_);
        peer_ = std::make_unique<test::device_peer_t>(master, device_address, mode);
        return stack;
    }
    std::vector<std::string> cut_errors() const override
    {
        return {"The COM port was disconnected. " + std::string(port_.begin(), port_.end())};
    }

private:
    std::wstring port_;
};

class tcp_rig_t : public link_rig_t {
public:
    ~tcp_rig_t() override
    {
        if (listener_ >= 0)
            ::close(listener_);
    }
    std::shared_ptr<net::protocol_t> open(mode_e mode) override
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 1) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("no loopback listener");
        address_ = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
        auto stack = net::make_gateway_protocol(std::wstring(address_.begin(), address_.end()));
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(no_hang).count())) != 1)
            throw std::runtime_error("no connection");
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A gateway announces itself on every new connection.
        peer_ = std::make_unique<test::device_peer_t>(peer, device_address, mode, true);
        return stack;
    }
    std::vector<std::string> cut_errors() const override
    {
        return {"The peer closed the connection. " + address_, "The connection was lost. " + address_};
    }

private:
    int listener_ = -1;
    std::string address_;
};

class device_link : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "pty")
            rig_ = std::make_unique<pty_rig_t>();
        else
            rig_ = std::make_unique<tcp_rig_t>();
        net::clear_error_detail();
    }
    std::unique_ptr<link_rig_t> rig_;
};

// Releases the stack and tells whether that ended within the bound.
bool released_promptly(std::shared_ptr<net::protocol_t>& stack)
{
    const auto start = clock_type::now();
    stack.reset();
    return clock_type::now() - start < no_hang;
}

TEST_P(device_link, identifies_the_device_and_carries_frames_both_ways)
{
    auto connection = rig_->open(mode_e::echo);
    EXPECT_EQ(net::identify_device(net::make_chainer(net::make_selector(0), connection), no_hang), device_address);

    auto programming = net::make_chainer(net::make_selector(1), connection);
    test::packet_sink_t replies;
    programming->set_upper(replies.channel());
    // Payloads whose frames hold every escaped byte, and one whose frame is exactly 64 bytes
    // (a serial port follows it with a byte 13, which the decoder skips).
    const bytes_t sixty(60, 0x41);
    ASSERT_EQ(test::frame_of(bytes_t(61, 0x41)).size(), 64u);
    std::vector<bytes_t> payloads = {{}, {0x1B, 0x82, 0x83, 0x00, 0xFF}, sixty, bytes_t(1000, 0x82)};
    for (std::size_t i = 0; i < 1000; ++i)
        payloads.back()[i] = static_cast<std::uint8_t>(i * 7);
    for (const auto& payload : payloads)
        programming->send(packet_of(payload));
    ASSERT_TRUE(replies.wait_count(payloads.size(), no_hang));
    EXPECT_EQ(replies.packets(), payloads);
    programming->set_upper(nullptr);
    connection.reset();
    EXPECT_TRUE(released_promptly(programming));
}

TEST_P(device_link, a_silent_device_gives_a_readable_time_out_and_no_hang)
{
    auto connection = rig_->open(mode_e::silent);
    const std::string error = message_of([&] { net::identify_device(net::make_chainer(net::make_selector(0), connection), 300ms); });
    EXPECT_EQ(error.rfind("No reply from ", 0), 0u) << error;
    EXPECT_NE(error.find("within 300 ms"), std::string::npos) << error;
    EXPECT_TRUE(released_promptly(connection));
}

TEST_P(device_link, a_cut_link_gives_a_readable_error_and_no_hang)
{
    auto connection = rig_->open(mode_e::echo);
    auto programming = net::make_chainer(net::make_selector(1), connection);
    test::packet_sink_t replies;
    programming->set_upper(replies.channel());
    programming->send(packet_of({0x01}));
    ASSERT_TRUE(replies.wait_count(1, no_hang));
    rig_->cut();

    const auto until = clock_type::now() + no_hang;
    std::string error = "(no error)";
    while (error == "(no error)" && clock_type::now() < until)
        error = message_of([&] { programming->send(packet_of({0x02})); });
    const auto readable = [&](const std::string& text) {
        for (const auto& prefix : rig_->cut_errors())
            if (text.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(readable(error)) << error;
    const std::wstring shown = net::append_error_detail(L"No reply");
    EXPECT_EQ(shown.rfind(L"No reply (", 0), 0u);
    EXPECT_TRUE(readable(std::string(shown.begin() + 10, shown.end() - 1))) << std::string(shown.begin(), shown.end());
    programming->set_upper(nullptr);
    connection.reset();
    EXPECT_TRUE(released_promptly(programming));
}

INSTANTIATE_TEST_SUITE_P(links, device_link, ::testing::Values("pty", "tcp"));

} // namespace
