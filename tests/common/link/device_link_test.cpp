// Whole device stacks over real channels: the serial stack over a pty pair and the gateway
// stack over TCP on 127.0.0.1, each to the device emulator on the other end.
#include "link/device_stacks.hpp"
#include "link/error_detail.hpp"
#include "link/packet.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/protocol_tracer.hpp"
#include "link/serial_port.hpp"

#include "common/link/peer_io.hpp"
#include "link/emulator_process.hpp"
#include "link/packet_sink.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>


namespace {

using namespace std::chrono_literals;
using link_test::message_of;
using link_test::no_hang;
using test::bytes_t;
using test::packet_of;
using clock_type = std::chrono::steady_clock;

constexpr std::uint32_t device_address = 0x00C0FFEE;

// The device emulator on the far end of a link.
class device_link : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        net::clear_error_detail();
        const bool tcp = std::string(GetParam()) == "tcp";
        const std::string id = std::to_string(device_address);
        // A gateway also announces itself on connecting: with the same identifier either
        // message finds the same device.
        emulator_ = test::emulator_process_t::start(tcp ? test::emulator_process_t::mode_e::tcp
                                                        : test::emulator_process_t::mode_e::pty,
                                                    {"--id", id, "--welcome", id});
        name_ = tcp ? emulator_->address() : emulator_->pty_path();
    }
    std::shared_ptr<net::protocol_t> open()
    {
        const std::wstring name(name_.begin(), name_.end());
        return std::string(GetParam()) == "tcp" ? net::make_gateway_protocol(name) : net::make_device_protocol(name);
    }
    // The texts a cut link may give (the reader's or a write's), each with the link's name.
    bool readable_cut(const std::string& text) const
    {
        for (const char* prefix : {"The COM port was disconnected. ", "The peer closed the connection. ",
                                   "The connection was lost. "})
            if (text.rfind(prefix + name_, 0) == 0)
                return true;
        return false;
    }

    std::unique_ptr<test::emulator_process_t> emulator_;
    std::string name_;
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
    auto connection = open();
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
    ASSERT_EQ(emulator_->command("silent on"), "ok");
    auto connection = open();
    const std::string error = message_of([&] { net::identify_device(net::make_chainer(net::make_selector(0), connection), 300ms); });
    EXPECT_EQ(error.rfind("No reply from ", 0), 0u) << error;
    EXPECT_NE(error.find("within 300 ms"), std::string::npos) << error;
    EXPECT_TRUE(released_promptly(connection));
}

TEST_P(device_link, a_cut_link_gives_a_readable_error_and_no_hang)
{
    auto connection = open();
    auto programming = net::make_chainer(net::make_selector(1), connection);
    test::packet_sink_t replies;
    programming->set_upper(replies.channel());
    programming->send(packet_of({0x01}));
    ASSERT_TRUE(replies.wait_count(1, no_hang));
    ASSERT_EQ(emulator_->command("cut 0"), "ok");

    const auto until = clock_type::now() + no_hang;
    std::string error = "(no error)";
    while (error == "(no error)" && clock_type::now() < until)
        error = message_of([&] { programming->send(packet_of({0x02})); });
    EXPECT_TRUE(readable_cut(error)) << error;
    const std::wstring shown = net::append_error_detail(L"No reply");
    EXPECT_EQ(shown.rfind(L"No reply (", 0), 0u);
    EXPECT_TRUE(readable_cut(std::string(shown.begin() + 10, shown.end() - 1))) << std::string(shown.begin(), shown.end());
    programming->set_upper(nullptr);
    connection.reset();
    EXPECT_TRUE(released_promptly(programming));
}

INSTANTIATE_TEST_SUITE_P(links, device_link, ::testing::Values("pty", "tcp"));

// A figure of the emulator's "stats" answer.
std::uint64_t figure_of(const std::string& answer, const std::string& name)
{
    const auto at = answer.find(" " + name + " ");
    return at == std::string::npos ? ~0ull : std::stoull(answer.substr(at + name.size() + 2));
}

// The serial stack hands a reply up as soon as its frame is in, and the next frame, sent at
// once, still leaves only after the line was quiet for the port's gap: the emulator times
// each of the host's turnarounds from the last byte it wrote.
TEST(device_link_quiet, the_serial_stack_talks_again_only_after_the_line_was_quiet)
{
    auto emulator = test::emulator_process_t::start(test::emulator_process_t::mode_e::pty);
    const std::string path = emulator->pty_path();
    auto programming = net::make_chainer(net::make_selector(1), net::make_device_protocol(std::wstring(path.begin(), path.end())));
    test::packet_sink_t replies;
    programming->set_upper(replies.channel());
    constexpr std::size_t exchanges = 12;
    for (std::size_t i = 0; i < exchanges; ++i) {
        programming->send(packet_of({static_cast<std::uint8_t>(i)}));
        ASSERT_TRUE(replies.wait_count(i + 1, no_hang));
    }
    const std::string stats = emulator->command("stats");
    EXPECT_EQ(figure_of(stats, "turnarounds"), exchanges - 1) << stats;
    const auto gap_us = static_cast<std::uint64_t>(std::chrono::microseconds(net::serial_port_t::byte_gap).count());
    EXPECT_GE(figure_of(stats, "shortest-turnaround-us"), gap_us) << stats;
    EXPECT_LT(figure_of(stats, "shortest-turnaround-us"), 1000000u) << stats;
    programming->set_upper(nullptr);
}

} // namespace

namespace {

TEST(device_stacks, opening_failures_are_readable)
{
    struct {
        std::function<void()> open;
        std::string starts;
    } const cases[] = {
        {[] { net::make_device_protocol(L"/dev/lz-no-such-port"); },
         "Cannot open COM port. /dev/lz-no-such-port: No such file or directory"},
        {[] { net::make_framed_serial_protocol(L"/dev/lz-no-such-port"); }, "Cannot open COM port. /dev/lz-no-such-port: "},
        {[] { net::make_device_protocol(L"/dev/lz-no-such-port,9"); },
         "Cannot open COM port. /dev/lz-no-such-port,9: the port settings are not valid"},
        {[] { net::make_gateway_protocol(L"127.0.0.1:1"); }, "Cannot connect to 127.0.0.1:1: "},
        {[] { net::make_address_protocol(L"127.0.0.1:1", L"/dev/lz-no-such-port"); }, "Cannot connect to 127.0.0.1:1: "},
        {[] { net::make_address_protocol(L"17", L"/dev/lz-no-such-port"); }, "Cannot open COM port. /dev/lz-no-such-port: "},
        // No port chosen yet: the message says where to choose one.
        {[] { net::make_device_protocol(L""); }, "Cannot open COM port. No serial port is chosen: choose one under Device"},
    };
    for (const auto& c : cases) {
        const std::string error = message_of(c.open);
        EXPECT_EQ(error.rfind(c.starts, 0), 0u) << error;
    }
}

TEST(device_stacks, the_server_stack_answers_on_its_own_thread)
{
    auto stack = net::make_server_protocol(L"block_ossel");
    EXPECT_EQ(net::link_name_of(*stack), "server block_ossel");
    test::packet_sink_t replies;
    stack->set_upper(replies.channel());
    const std::vector<bytes_t> requests = {{0x01, 0x02}, {}, {0x05}};
    for (const auto& request : requests)
        stack->send(packet_of(request));
    ASSERT_TRUE(replies.wait_count(requests.size(), no_hang));
    EXPECT_EQ(replies.packets(), requests);
    for (const auto& thread : replies.threads())
        EXPECT_NE(thread, std::this_thread::get_id());

    // A receiver that lets the stack go on the server's thread ends it there.
    struct holder_t {
        std::shared_ptr<net::protocol_t> stack;
        std::promise<void> done;
        void take(const net::packet_t&)
        {
            stack.reset();
            done.set_value();
        }
    } holder;
    holder.stack = std::move(stack);
    holder.stack->set_upper(new net::details::channel_mem_fun_t<holder_t>(&holder, &holder_t::take));
    holder.stack->send(packet_of({0x09}));
    EXPECT_EQ(holder.done.get_future().wait_for(no_hang), std::future_status::ready);

    auto joined = net::make_server_protocol(L"");
    net::join_protocol_threads(joined);
    EXPECT_NE(message_of([&] { joined->send(packet_of({1})); }).find("closed"), std::string::npos);
}

} // namespace
