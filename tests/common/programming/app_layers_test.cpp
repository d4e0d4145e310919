// The auxiliary protocol layers: application programming, the self-test layers, the Tarn
// tunnel, address setting and the route to a Tarn-bus device.
#include "programming/app_layers.hpp"

#include "common/core/doc_fixture.hpp"
#include "emulator_core.hpp"
#include "link/device_stacks.hpp"
#include "link/protocol_chainer.hpp"
#include "link/transport.hpp"
#include "programming/fake_helper.hpp"
#include "programming/tarn_bus.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace app_layers_test {

using test::bytes_t;

// The wire under a layer: records what goes down, may refuse a send, and pushes bytes up.
class app_layers_wire_t : public net::channel_t {
public:
    void deliver(const net::packet_t& packet) override
    {
        const auto bytes = test::bytes_of(packet);
        if (refuse && refuse(bytes))
            throw net::link_error_t("link gone");
        sent.push_back(test::hex_of(bytes));
    }
    std::function<bool(const bytes_t&)> refuse;
    std::vector<std::string> sent;
};

class app_layers_sink_t : public net::channel_t {
public:
    void deliver(const net::packet_t& packet) override { up.push_back(test::hex_of(test::bytes_of(packet))); }
    std::vector<std::string> up;
};

// A layer stacked on a plain lower layer whose wire the test watches.
struct app_layers_stack_t {
    explicit app_layers_stack_t(std::shared_ptr<net::protocol_t> layer)
    {
        lower->set_lower(wire);
        top = net::make_chainer(std::move(layer), lower);
        top->set_upper(sink);
    }
    void send(const bytes_t& bytes) { top->send(test::packet_of(bytes)); }
    void arrive(const bytes_t& bytes) { lower->receive(test::packet_of(bytes)); }

    std::shared_ptr<net::details::protocol_base_t> lower = std::make_shared<net::details::protocol_base_t>();
    app_layers_wire_t* wire = new app_layers_wire_t;
    app_layers_sink_t* sink = new app_layers_sink_t;
    std::shared_ptr<net::protocol_t> top;
};

// ---- application programming ----------------------------------------------------------------

struct app_send_case_t {
    const char* name;
    friend void PrintTo(const app_send_case_t& c, std::ostream* os) { *os << c.name; }
    std::uint8_t close_flag;
    std::vector<bytes_t> sends;
    std::vector<std::string> wire;
};

class app_programming_send : public ::testing::TestWithParam<app_send_case_t> {};

TEST_P(app_programming_send, frames_on_the_wire)
{
    app_layers_stack_t stack(std::make_shared<net::details::protocol_application_programming_t>(GetParam().close_flag));
    for (const auto& bytes : GetParam().sends)
        stack.send(bytes);
    EXPECT_EQ(stack.wire->sent, GetParam().wire);
}

const char app_open[] = "0d 00 00 00 00 00";

INSTANTIATE_TEST_SUITE_P(
    table, app_programming_send,
    ::testing::Values(
        app_send_case_t{"open_only", 1, {}, {app_open}},
        app_send_case_t{"data", 1, {{0x04, 0x00, 0x04}}, {app_open, "0e 00 03 00 00 00 04 00 04"}},
        app_send_case_t{"close_flag_0_two_empty_sends", 0, {{}, {}}, {app_open, "0f 00 01 00 00 00 00"}},
        app_send_case_t{"close_flag_1_two_empty_sends", 1, {{}, {}}, {app_open, "0f 00 00 00 00 00"}},
        app_send_case_t{"data_after_the_close", 1, {{}, {0x05}}, {app_open, "0f 00 00 00 00 00", "0e 00 01 00 00 00 05"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(app_programming, a_close_that_fails_is_swallowed_and_not_tried_again)
{
    app_layers_stack_t stack(std::make_shared<net::details::protocol_application_programming_t>(0));
    stack.wire->refuse = [](const bytes_t& bytes) { return bytes.at(0) == 0x0F; };
    EXPECT_NO_THROW(stack.send({}));
    EXPECT_NO_THROW(stack.send({}));
    EXPECT_EQ(stack.wire->sent, (std::vector<std::string>{app_open}));
    stack.wire->refuse = [](const bytes_t&) { return true; };
    EXPECT_THROW(stack.send({0x01}), net::link_error_t) << "a data frame's failure reaches the caller";
}

struct app_receive_case_t {
    const char* name;
    friend void PrintTo(const app_receive_case_t& c, std::ostream* os) { *os << c.name; }
    bytes_t frame;
    std::vector<std::string> up;
};

class app_programming_receive : public ::testing::TestWithParam<app_receive_case_t> {};

TEST_P(app_programming_receive, only_data_frames_go_up_without_their_header)
{
    app_layers_stack_t stack(std::make_shared<net::details::protocol_application_programming_t>(1));
    stack.arrive(GetParam().frame);
    EXPECT_EQ(stack.sink->up, GetParam().up);
}

INSTANTIATE_TEST_SUITE_P(table, app_programming_receive,
                         ::testing::Values(app_receive_case_t{"data", {0x0E, 0, 2, 0, 0, 0, 0xAB, 0xCD}, {"ab cd"}},
                                           app_receive_case_t{"empty_data", {0x0E, 0, 0, 0, 0, 0}, {""}},
                                           app_receive_case_t{"close", {0x0F, 0, 1, 0, 0, 0, 0}, {}},
                                           app_receive_case_t{"open", {0x0D, 0, 0, 0, 0, 0}, {}},
                                           app_receive_case_t{"code_14_in_the_high_byte", {0x00, 0x0E, 0, 0, 0, 0}, {}},
                                           app_receive_case_t{"short_of_a_header", {0x0E, 0, 0, 0, 0}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(app_programming, make_chains_the_layer_on_the_lower_protocol)
{
    auto lower = std::make_shared<net::details::protocol_base_t>();
    auto* wire = new app_layers_wire_t;
    lower->set_lower(wire);
    auto stack = net::make_application_programming_protocol(lower, 0);
    stack->send(test::packet_of({0x01}));
    stack->send(net::packet_t());
    EXPECT_EQ(wire->sent, (std::vector<std::string>{app_open, "0e 00 01 00 00 00 01", "0f 00 01 00 00 00 00"}));
}

// ---- self-test layers -------------------------------------------------------------------------

struct autotest_case_t {
    const char* name;
    friend void PrintTo(const autotest_case_t& c, std::ostream* os) { *os << c.name; }
    bytes_t arriving;
    std::vector<std::string> up;
};

class autotest_receive : public ::testing::TestWithParam<autotest_case_t> {};

TEST_P(autotest_receive, strips_the_prefix_and_drops_the_rest)
{
    app_layers_stack_t stack(std::make_shared<net::details::protocol_autotest_t>());
    stack.arrive(GetParam().arriving);
    EXPECT_EQ(stack.sink->up, GetParam().up);
}

INSTANTIATE_TEST_SUITE_P(table, autotest_receive,
                         ::testing::Values(autotest_case_t{"prefixed", {0x91, 0x33, 0x32, 0x00}, {"32 00"}},
                                           autotest_case_t{"prefix_only", {0x91, 0x33}, {""}},
                                           autotest_case_t{"one_byte", {0x91}, {}},
                                           autotest_case_t{"91_without_33", {0x91, 0x34, 0x32}, {}},
                                           autotest_case_t{"reversed", {0x33, 0x91, 0x32}, {}},
                                           autotest_case_t{"empty", {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(autotest, puts_91_33_in_front_and_sends_nothing_when_stacked)
{
    app_layers_stack_t stack(std::make_shared<net::details::protocol_autotest_t>());
    EXPECT_TRUE(stack.wire->sent.empty());
    stack.send({0x32, 0x00, 0x07});
    stack.send({});
    EXPECT_EQ(stack.wire->sent, (std::vector<std::string>{"91 33 32 00 07", "91 33"}));
}

TEST(srv_autotest, greets_with_03_once_and_passes_everything_through)
{
    app_layers_stack_t stack(std::make_shared<net::details::protocol_srv_autotest_t>());
    stack.send({0xFD, 0x12});
    stack.arrive({0x91, 0x33, 0x01});
    EXPECT_EQ(stack.wire->sent, (std::vector<std::string>{"03", "fd 12"}));
    EXPECT_EQ(stack.sink->up, (std::vector<std::string>{"91 33 01"}));
}

TEST(set_addresses, greets_with_01_through_the_mac_layer)
{
    app_layers_stack_t stack(std::make_shared<net::details::protocol_macplim_set_addresses_t>(0x004C1234));
    stack.send({0x10, 0x20});
    EXPECT_EQ(stack.wire->sent, (std::vector<std::string>{"34 12 4c 00 01", "34 12 4c 00 10 20"}));
}

// ---- Tarn tunnel ------------------------------------------------------------------------------

struct tunnel_fixture_t {
    tunnel_fixture_t() : tunnel(std::make_shared<net::details::protocol_macplim_tarn_tunnel_t>(0x004C1234, clock)), stack(tunnel) {}
    test::virtual_clock_t clock;
    std::shared_ptr<net::details::protocol_macplim_tarn_tunnel_t> tunnel;
    app_layers_stack_t stack;
};

TEST(tarn_tunnel, greets_encodes_longer_packets_and_pauses_60_ms_after_every_send)
{
    tunnel_fixture_t f;
    EXPECT_EQ(f.stack.wire->sent, (std::vector<std::string>{"34 12 4c 00 11"}));
    EXPECT_EQ(f.clock.now_ms(), 60u) << "the greeting is a send like any other";
    f.stack.send({0xFF, 0x12, 0x34, 0x01, 0x00});
    f.stack.send({0x05});
    f.stack.send({0x05, 0x04});
    EXPECT_EQ(f.stack.wire->sent, (std::vector<std::string>{"34 12 4c 00 11",
                                                            "34 12 4c 00 05 ff 12 34 01 00 b4",
                                                            "34 12 4c 00 05",
                                                            "34 12 4c 00 12 05 04 00 00 00 e4"}));
    EXPECT_EQ(f.clock.now_ms(), 240u);
    EXPECT_THROW(f.stack.send({0x00, 0x06, 0x32, 0x2E, 0x31, 0x00}), net::link_error_t) << "no room for 6 bytes";
}

TEST(tarn_tunnel, sequence_numbers_wrap_after_15)
{
    net::details::tarn_algo_t algo;
    const bytes_t message{0xFF, 0x00, 0x00, 0x05, 0x00};
    std::vector<int> sequences;
    for (int i = 0; i < 17; ++i)
        sequences.push_back(test::bytes_of(algo.encode(test::packet_of(message))).at(0) >> 4);
    EXPECT_EQ(sequences, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
}

struct tunnel_receive_case_t {
    const char* name;
    friend void PrintTo(const tunnel_receive_case_t& c, std::ostream* os) { *os << c.name; }
    std::vector<bytes_t> arriving; // MAC packets, in order
    std::vector<std::string> up;
};

class tarn_tunnel_receive : public ::testing::TestWithParam<tunnel_receive_case_t> {};

TEST_P(tarn_tunnel_receive, decodes_the_frame_after_the_sender)
{
    tunnel_fixture_t f;
    for (const auto& bytes : GetParam().arriving)
        f.stack.arrive(bytes);
    EXPECT_EQ(f.stack.sink->up, GetParam().up);
}

// 00 23 45 7F 51 from the Plim node 0x004C1234, sequence 0 and 1.
const bytes_t tunnel_reply_0{0x34, 0x12, 0x4C, 0x00, 0x05, 0x00, 0x23, 0x45, 0x7F, 0x51, 0xC2};
const bytes_t tunnel_reply_1{0x34, 0x12, 0x4C, 0x00, 0x15, 0x00, 0x23, 0x45, 0x7F, 0x51, 0xB2};

bytes_t tunnel_changed(bytes_t bytes, std::size_t at, std::uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    table, tarn_tunnel_receive,
    ::testing::Values(
        tunnel_receive_case_t{"one_frame", {tunnel_reply_0}, {"00 23 45 7f 51"}},
        tunnel_receive_case_t{"a_repeat_is_dropped", {tunnel_reply_0, tunnel_reply_0}, {"00 23 45 7f 51"}},
        tunnel_receive_case_t{"the_same_message_again_with_the_next_sequence",
                              {tunnel_reply_0, tunnel_reply_1},
                              {"00 23 45 7f 51", "00 23 45 7f 51"}},
        tunnel_receive_case_t{"a_repeat_after_another_frame_is_taken",
                              {tunnel_reply_0, tunnel_reply_1, tunnel_reply_0},
                              {"00 23 45 7f 51", "00 23 45 7f 51", "00 23 45 7f 51"}},
        tunnel_receive_case_t{"wrong_check", {tunnel_changed(tunnel_reply_0, 10, 0xC3)}, {}},
        tunnel_receive_case_t{"wrong_check_does_not_count_as_taken",
                              {tunnel_changed(tunnel_reply_0, 6, 0x24), tunnel_reply_0},
                              {"00 23 45 7f 51"}},
        tunnel_receive_case_t{"length_0", {{0x34, 0x12, 0x4C, 0x00, 0x00, 0, 0, 0, 0, 0, 0xFF}}, {}},
        tunnel_receive_case_t{"length_6", {{0x34, 0x12, 0x4C, 0x00, 0x06, 1, 1, 1, 1, 1, 0xF4}}, {}},
        tunnel_receive_case_t{"short_frame", {{0x34, 0x12, 0x4C, 0x00, 0x01, 0x05, 0xF9}}, {}},
        tunnel_receive_case_t{"sender_only", {{0x34, 0x12, 0x4C, 0x00}}, {}},
        tunnel_receive_case_t{"one_byte_message", {{0x34, 0x12, 0x4C, 0x00, 0x01, 0x06, 0, 0, 0, 0, 0xF8}}, {"06"}},
        tunnel_receive_case_t{"from_another_node", {tunnel_changed(tunnel_reply_0, 0, 0x35)}, {}},
        tunnel_receive_case_t{"a_family_byte_above_the_sender", {tunnel_changed(tunnel_reply_0, 3, 0x01)},
                              {"00 23 45 7f 51"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A link that echoes: each frame the tunnel sent comes back once, byte for byte, and is no
// device's; the same bytes once more are taken.
TEST(tarn_tunnel, the_echo_of_a_frame_sent_is_dropped_once)
{
    tunnel_fixture_t f;
    f.stack.send({0xFF, 0x00, 0x00, 0x05, 0x00});
    f.stack.send({0xFE, 0x01, 0x02, 0x03, 0x04});
    ASSERT_EQ(f.stack.wire->sent.size(), 3u);
    const bytes_t stop_frame{0x34, 0x12, 0x4C, 0x00, 0x05, 0xFF, 0x00, 0x00, 0x05, 0x00, 0xF6};
    ASSERT_EQ(f.stack.wire->sent[1], test::hex_of(stop_frame));
    for (const std::string& hex : f.stack.wire->sent) {
        bytes_t bytes;
        for (std::size_t at = 0; at < hex.size(); at += 3)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
        f.stack.arrive(bytes);
    }
    EXPECT_TRUE(f.stack.sink->up.empty());
    f.stack.arrive(stop_frame);
    EXPECT_EQ(f.stack.sink->up, std::vector<std::string>{"ff 00 00 05 00"});
}

// Through the tunnel on a link that echoes every frame, a device that is not there is not
// taken for one: the opening ends with "No reply".
TEST(tarn_tunnel, an_absent_device_behind_an_echoing_link_gives_no_reply)
{
    struct echo_wire_t : net::channel_t {
        std::shared_ptr<net::details::protocol_base_t> lower;
        void deliver(const net::packet_t& packet) override { lower->receive(packet); }
    };
    struct tunnel_helper_t : test::fake_helper_t {
        std::shared_ptr<net::protocol_t> stack;
        void send(const net::packet_t& packet) override
        {
            log.push_back(std::to_string(clock().now_ms()) + " send " + test::hex_of(test::bytes_of(packet)));
            stack->send(packet);
        }
    };
    struct to_helper_t : net::channel_t {
        test::fake_helper_t* helper;
        void deliver(const net::packet_t& packet) override { helper->push_reply(test::bytes_of(packet)); }
    };
    tunnel_helper_t helper;
    auto lower = std::make_shared<net::details::protocol_base_t>();
    auto* wire = new echo_wire_t;
    wire->lower = lower;
    lower->set_lower(std::unique_ptr<net::channel_t>(wire));
    helper.stack = net::make_chainer(
        std::make_shared<net::details::protocol_macplim_tarn_tunnel_t>(0x004C1234, helper.clock()), lower);
    auto* up = new to_helper_t;
    up->helper = &helper;
    helper.stack->set_upper(std::unique_ptr<net::channel_t>(up));
    try {
        net::tarn_open_device(helper, 0x12345678, 5000, {});
        ADD_FAILURE() << "an echo was taken for the device's answer";
    } catch (const net::timeout_exception_t& error) {
        EXPECT_STREQ(error.what(), "No reply");
    }
    wire->lower.reset();
}

// ---- the route to a Tarn-bus device ----------------------------------------------------------

// Root
//   Block (block_plim, 4C1234)
//     Door (Tarn, 12345678)
//     Long (Tarn, 122334455)
//   GSM (plate-gsm, 4C5678)
//     Keypad (Tarn, 0A0B0C0D)
//   Direct (Tarn, 11223344)
struct tarn_route_plant_t {
    tarn_route_plant_t()
    {
        const auto root = build.node(L"Root", &root_type);
        const auto block = build.device(L"Block", &block_type, L"4C1234");
        build.attach(block, build.pad(root, plant::category_t(1)));
        build.attach(build.device(L"Door", &tarn_type, L"12345678"), build.pad(block, plant::category_t(1)));
        // One digit more than an identifier holds: no identifier at all.
        build.attach(build.device(L"Long", &tarn_type, L"122334455"), build.pad(block, plant::category_t(1)));
        const auto gsm = build.device(L"GSM", &gsm_type, L"4C5678");
        build.attach(gsm, build.pad(root, plant::category_t(1)));
        build.attach(build.device(L"Keypad", &tarn_type, L"0A0B0C0D"), build.pad(gsm, plant::category_t(1)));
        build.attach(build.device(L"Direct", &tarn_type, L"11223344"), build.pad(root, plant::category_t(1)));
    }
    test::test_type_t root_type{L"devroot", doc::system_kind_independent};
    test::test_type_t block_type{L"block_plim", doc::system_kind_code_carrier};
    test::test_type_t gsm_type{L"plate-gsm", doc::system_kind_plim};
    test::test_type_t tarn_type{L"plate-tarn", doc::system_kind_tarn};
    test::test_document_t document;
    test::doc_builder_t build{document};
};

struct tarn_route_case_t {
    const char* name;
    friend void PrintTo(const tarn_route_case_t& c, std::ostream* os) { *os << c.name; }
    std::uint32_t identifier;
    std::int64_t tunnel_node; // -1: the Tarn protocol on the connection
};

class tarn_route : public ::testing::TestWithParam<tarn_route_case_t> {};

TEST_P(tarn_route, tunnels_behind_a_plim_node_and_speaks_tarn_directly_otherwise)
{
    tarn_route_plant_t p;
    const auto node = net::details::find_tunnel_node(p.document.plant_, GetParam().identifier);
    EXPECT_EQ(node ? static_cast<std::int64_t>(*node) : -1, GetParam().tunnel_node);

    app_layers_wire_t* wire = new app_layers_wire_t;
    auto connection = std::make_shared<net::details::protocol_base_t>();
    connection->set_lower(wire);
    auto stack = net::make_tarn_device_protocol(p.document.plant_, GetParam().identifier, connection);
    if (GetParam().tunnel_node < 0) {
        stack->send(test::packet_of({0xFF, 0x12, 0x34, 0x01, 0x00}));
        EXPECT_EQ(wire->sent, (std::vector<std::string>{"02 ff 12 34 01 00"}));
    } else {
        ASSERT_EQ(wire->sent.size(), 1u);
        EXPECT_EQ(wire->sent[0], "00 34 12 4c 00 11") << "the tunnel's greeting on selector 0";
    }
}

INSTANTIATE_TEST_SUITE_P(table, tarn_route,
                         ::testing::Values(tarn_route_case_t{"behind_the_block", 0x12345678, 0x4C1234},
                                           tarn_route_case_t{"the_block_itself", 0x004C1234, 0x4C1234},
                                           tarn_route_case_t{"the_block_with_a_family_byte", 0x0A4C1234, 0x4C1234},
                                           tarn_route_case_t{"behind_the_gsm_plate", 0x0A0B0C0D, -1},
                                           tarn_route_case_t{"on_the_bus_itself", 0x11223344, -1},
                                           tarn_route_case_t{"not_in_the_plant", 0x55667788, -1},
                                           tarn_route_case_t{"nine_digits_name_no_device", 0x22334455, -1},
                                           tarn_route_case_t{"nor_their_top_eight", 0x12233445, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(tarn_route, the_tarn_protocol_lets_up_only_tarn_bus_payloads)
{
    tarn_route_plant_t p;
    auto connection = std::make_shared<net::details::protocol_base_t>();
    auto stack = net::make_tarn_device_protocol(p.document.plant_, 0x11223344, connection);
    auto* sink = new app_layers_sink_t;
    stack->set_upper(sink);
    connection->receive(test::packet_of({0x02, 0x00, 0x23, 0x45, 0x7F, 0x51}));
    connection->receive(test::packet_of({0x00, 0x02, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(sink->up, (std::vector<std::string>{"00 23 45 7f 51"}));
    EXPECT_THROW(net::make_tarn_device_protocol(p.document.plant_, 1, nullptr), std::invalid_argument);
}

} // namespace app_layers_test

// ---- the route over a real link --------------------------------------------------------------

namespace app_layers_test {

// Collects what comes up, for a waiting test.
class app_layers_waiting_sink_t : public net::channel_t {
public:
    void deliver(const net::packet_t& packet) override
    {
        std::lock_guard lock(mutex);
        up.push_back(test::hex_of(test::bytes_of(packet)));
        arrived.notify_all();
    }
    bool wait_for(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return up.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> up;
};

struct tarn_over_link_case_t {
    const char* name;
    friend void PrintTo(const tarn_over_link_case_t& c, std::ostream* os) { *os << c.name; }
    std::uint32_t identifier;
    std::vector<std::string> device_got; // what the emulated Plim node or bus took, decoded
};

class tarn_over_link : public ::testing::TestWithParam<tarn_over_link_case_t> {};

// The emulated device: a Plim node 4C1234 that tunnels Tarn messages (each received message is
// answered with 00 23 45 7F 51 through the tunnel), or a Tarn bus on selector 2 that answers the
// same directly.
TEST_P(tarn_over_link, a_version_request_and_its_answer)
{
    tarn_route_plant_t p;
    std::mutex mutex;
    std::vector<std::string> device_got;
    net::details::tarn_algo_t device_side;
    emu::emulator_t emulator; // goes first: its responder uses the above
    emulator.add_responder([&](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        const test::bytes_t reply{0x00, 0x23, 0x45, 0x7F, 0x51};
        std::lock_guard lock(mutex);
        if (request.size() == 6 && request[0] == 0x00 && request[5] == 0x11) {
            device_got.push_back("greeting");
            return true;
        }
        if (request.size() == 12 && request[0] == 0x00) {
            const net::packet_t message = device_side.decode(request.data() + 5, 7);
            device_got.push_back(test::hex_of(test::bytes_of(message)));
            net::packet_t out;
            out << net::u8_t(0x00) << net::le32_t(0x004C1234);
            out.append(device_side.encode(test::packet_of(reply)));
            replies.push_back(out);
            return true;
        }
        if (request.size() > 1 && request[0] == 0x02) {
            device_got.push_back(test::hex_of(test::bytes_of(net::packet_t(request.data() + 1, request.size() - 1))));
            net::packet_t out;
            out << net::u8_t(0x02);
            out.append(test::packet_of(reply));
            replies.push_back(out);
            return true;
        }
        return false;
    });
    const std::string port = emulator.open_pty();
    auto stack = net::make_tarn_device_protocol(p.document.plant_, GetParam().identifier,
                                                net::make_device_protocol(std::wstring(port.begin(), port.end())));
    auto* sink = new app_layers_waiting_sink_t;
    stack->set_upper(sink);
    stack->send(test::packet_of({0xFF, 0x40, 0x01, 0x7F, 0x50}));
    ASSERT_TRUE(sink->wait_for(1));
    {
        std::lock_guard lock(sink->mutex);
        EXPECT_EQ(sink->up, (std::vector<std::string>{"00 23 45 7f 51"}));
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(device_got, GetParam().device_got);
}

INSTANTIATE_TEST_SUITE_P(table, tarn_over_link,
                         ::testing::Values(tarn_over_link_case_t{"tunnelled", 0x12345678, {"greeting", "ff 40 01 7f 50"}},
                                           tarn_over_link_case_t{"direct", 0x11223344, {"ff 40 01 7f 50"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace app_layers_test
