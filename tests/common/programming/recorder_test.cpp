#include "emulator_core.hpp"
#include "link/device_stacks.hpp"
#include "link/protocol_chainer.hpp"
#include "link/packet_sink.hpp"
#include "packet_bytes.hpp"
#include "programming/emulated_run.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/recorder.hpp"
#include "common/core/doc_fixture.hpp"
#include "shell/md5.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using test::bytes_t;
using test::bytes_of;
using test::packet_of;

net::details::md5_sum_t rec_md5_of(const bytes_t& bytes)
{
    net::details::md5_sum_t sum;
    md5_buffer(bytes.data(), bytes.size(), sum.value);
    return sum;
}

// ---- exchange texts ------------------------------------------------------------------------

TEST(exchange_text, requests_and_replies_as_upper_case_hex)
{
    EXPECT_EQ(net::details::make_exchange_text(packet_of({0x01, 0xAB}), packet_of({0xFF})), L"01AB-FF");
    EXPECT_EQ(net::details::make_exchange_text(packet_of({0x0A, 0x00, 0xC3}), packet_of({})), L"0A00C3-");
    EXPECT_EQ(net::details::to_hex_text(packet_of({})), L"");

    bytes_t every(256);
    for (int i = 0; i < 256; ++i)
        every[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const std::wstring text = net::details::to_hex_text(packet_of(every));
    EXPECT_EQ(text.substr(0, 8), L"00010203");
    EXPECT_EQ(text.substr(text.size() - 8), L"FCFDFEFF");
    EXPECT_EQ(bytes_of(net::details::from_hex_text(text)), every);
}

struct hex_read_case_t {
    const wchar_t* text;
    bytes_t bytes;
};

class exchange_text_read : public ::testing::TestWithParam<hex_read_case_t> {};

TEST_P(exchange_text_read, pairs_from_the_start_and_the_last_character_alone)
{
    EXPECT_EQ(bytes_of(net::details::from_hex_text(GetParam().text)), GetParam().bytes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(cases, exchange_text_read,
                         ::testing::Values(hex_read_case_t{L"", {}},
                                           hex_read_case_t{L"0A1", {0x0A, 0x01}},
                                           hex_read_case_t{L"ff7f", {0xFF, 0x7F}},
                                           hex_read_case_t{L"F", {0x0F}},
                                           // reading stops at the first other character; nothing read is 0
                                           hex_read_case_t{L"1G2", {0x01, 0x02}},
                                           hex_read_case_t{L"G1", {0x00}},
                                           hex_read_case_t{L"  ", {0x00}}));

// ---- the exchange recorder -----------------------------------------------------------------

struct rec_event_t {
    bool request; // else a reply
    bytes_t bytes;
};

rec_event_t rq(bytes_t bytes) { return {true, std::move(bytes)}; }
rec_event_t rp(bytes_t bytes) { return {false, std::move(bytes)}; }

struct rec_case_t {
    const char* name;
    std::vector<rec_event_t> events;
    std::vector<std::wstring> recorded;
};

class exchange_recorder_table : public ::testing::TestWithParam<rec_case_t> {};

TEST_P(exchange_recorder_table, records_what_the_rules_count)
{
    net::details::exchange_recorder_t recorder;
    for (const auto& event : GetParam().events) {
        if (event.request)
            recorder.on_request(packet_of(event.bytes));
        else
            recorder.on_reply(packet_of(event.bytes));
    }
    std::vector<std::wstring> list{L"stale"};
    EXPECT_EQ(recorder.get_exchanges(list), !GetParam().recorded.empty());
    EXPECT_EQ(list, GetParam().recorded);
}

INSTANTIATE_TEST_SUITE_P(
    cases, exchange_recorder_table,
    ::testing::Values(
        rec_case_t{"nothing", {}, {}},
        rec_case_t{"one_exchange", {rq({0x01, 0xAB}), rp({0xFF})}, {L"01AB-FF"}},
        rec_case_t{"in_order", {rq({0x01}), rp({0x02}), rq({0x03}), rp({0x04})}, {L"01-02", L"03-04"}},
        rec_case_t{"reply_with_nothing_awaited", {rp({0x05}), rq({0x01}), rp({0x02})}, {L"01-02"}},
        rec_case_t{"second_reply_ignored", {rq({0x01}), rp({0x02}), rp({0x03})}, {L"01-02"}},
        rec_case_t{"request_without_reply_replaced", {rq({0x01}), rq({0x02}), rp({0x03})}, {L"02-03"}},
        rec_case_t{"empty_reply_drops_the_request", {rq({0x01}), rp({}), rp({0x02})}, {}},
        rec_case_t{"bus_frame_reply_that_does_not_count", {rq({0x01}), rp({0xFF, 0x00, 0x01, 0x7F, 0x19, 0x00}), rp({0x02})}, {}},
        // 6-byte frames beginning with 254, 255 or 103 are never requests; the awaiting one stays
        rec_case_t{"bus_frame_requests_not_recorded",
                   {rq({0x01}), rq({0xFE, 1, 2, 3, 4, 5}), rq({0xFF, 1, 2, 3, 4, 5}), rq({0x67, 1, 2, 3, 4, 5}), rp({0x09})},
                   {L"01-09"}},
        rec_case_t{"bus_frame_request_alone", {rq({0xFE, 0, 0, 0, 0, 0}), rp({0x09})}, {}},
        rec_case_t{"longer_or_shorter_frames_are_requests",
                   {rq({0xFE, 0, 0, 0, 0, 0, 0}), rp({0x01}), rq({0xFF, 0, 0, 0, 0}), rp({0x02})},
                   {L"FE000000000000-01", L"FF00000000-02"}},
        rec_case_t{"counting_bus_frame_replies",
                   {rq({0x01}), rp({0x67, 0, 0, 0, 0, 0}),
                    rq({0x02}), rp({0xFF, 0, 0, 0x05, 0x01, 0}),
                    rq({0x03}), rp({0xFE, 0, 0, 0x7F, 0x19, 0}),
                    rq({0x04}), rp({0xFF, 0, 0x02, 0x7F, 0x19, 0})},
                   {L"01-670000000000", L"02-FF0000050100", L"03-FE00007F1900", L"04-FF00027F1900"}},
        rec_case_t{"bus_frame_replies_that_do_not_count",
                   {rq({0x01}), rp({0xFF, 0, 0, 0x05, 0x00, 0}),
                    rq({0x02}), rp({0xFE, 0, 0, 0x04, 0x01, 0}),
                    rq({0x03}), rp({0xFF, 0, 0x01, 0x7F, 0x19, 0}),
                    rq({0x04}), rp({0xFF, 0, 0, 0x7F, 0x18, 0})},
                   {}},
        rec_case_t{"five_byte_reply_counts", {rq({0x01}), rp({0xFF, 0x00, 0x01, 0x7F, 0x19})}, {L"01-FF00017F19"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Requests on one thread, replies on another, as the programming thread and the transport's
// reader thread feed it: every recorded exchange pairs a request that was sent with a reply
// that was received, and no request is recorded twice.
TEST(exchange_recorder_threads, fed_from_two_threads)
{
    net::details::exchange_recorder_t recorder;
    constexpr int rounds = 4000;
    std::atomic<bool> go{false};
    std::thread requests([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < rounds; ++i)
            recorder.on_request(packet_of({0x10, std::uint8_t(i), std::uint8_t(i >> 8)}));
    });
    std::thread replies([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < rounds; ++i)
            recorder.on_reply(packet_of(i % 7 == 0 ? bytes_t{} : bytes_t{0x20, std::uint8_t(i), std::uint8_t(i >> 8)}));
    });
    go = true;
    requests.join();
    replies.join();

    std::vector<std::wstring> list;
    recorder.get_exchanges(list);
    int last_request = -1;
    for (const auto& text : list) {
        ASSERT_EQ(text.size(), 13u) << std::string(text.begin(), text.end());
        ASSERT_EQ(text[6], L'-');
        const auto request = bytes_of(net::details::from_hex_text(text.substr(0, 6)));
        const auto reply = bytes_of(net::details::from_hex_text(text.substr(7)));
        ASSERT_EQ(request[0], 0x10);
        ASSERT_EQ(reply[0], 0x20);
        const int index = request[1] | request[2] << 8;
        EXPECT_GT(index, last_request) << "a request recorded twice or out of order";
        last_request = index;
    }
}

// ---- the recording layer -------------------------------------------------------------------

struct rec_stack_t {
    test::packet_sink_t wire;
    test::packet_sink_t above;
    std::shared_ptr<net::details::protocol_base_t> bottom = std::make_shared<net::details::protocol_base_t>();
    std::shared_ptr<net::details::protocol_recorder_t> recorder = std::make_shared<net::details::protocol_recorder_t>();
    std::shared_ptr<net::protocol_t> top;
    rec_stack_t()
    {
        bottom->set_lower(wire.channel());
        top = net::make_chainer(recorder, bottom);
        top->set_upper(above.channel());
    }
};

TEST(protocol_recorder, passes_packets_through_and_signs_what_was_sent)
{
    rec_stack_t stack;
    stack.top->send(packet_of({0x01, 0xAB}));
    stack.bottom->receive(packet_of({0xFF}));
    stack.top->send(packet_of({0xFE, 0, 0, 0, 0, 0}));
    // Data that reaches the device by other means joins the digest through a visitor,
    // and is neither sent nor recorded as an exchange.
    const net::packet_t file = packet_of({'f', 'i', 'l', 'e'});
    net::details::visitor_recorder_t visitor(file);
    stack.top->accept(visitor);

    EXPECT_EQ(stack.wire.packets(), (std::vector<bytes_t>{{0x01, 0xAB}, {0xFE, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(stack.above.packets(), (std::vector<bytes_t>{{0xFF}}));

    const auto first = stack.recorder->get_signature();
    EXPECT_EQ(first.md5, rec_md5_of({0x01, 0xAB, 0xFE, 0, 0, 0, 0, 0, 'f', 'i', 'l', 'e'}));
    EXPECT_EQ(first.packets, std::vector<std::wstring>{L"01AB-FF"});

    // The digest is kept from the first call; the exchanges are copied as they stand.
    stack.top->send(packet_of({0x02}));
    stack.bottom->receive(packet_of({0x03}));
    const auto second = stack.recorder->get_signature();
    EXPECT_EQ(second.md5, first.md5);
    EXPECT_EQ(second.packets, (std::vector<std::wstring>{L"01AB-FF", L"02-03"}));
    EXPECT_EQ(stack.wire.packets().size(), 3u);
}

TEST(protocol_recorder, nothing_sent_gives_the_digest_of_nothing)
{
    net::details::protocol_recorder_t recorder;
    const auto signature = recorder.get_signature();
    EXPECT_EQ(signature.md5, rec_md5_of({}));
    EXPECT_TRUE(signature.packets.empty());
}

// The recorder under a programming helper over the device emulator's pseudo-terminal: the
// replies come up on the stack's reader thread.
TEST(protocol_recorder, under_a_helper_over_the_emulated_device)
{
    emu::emulator_t emulator;
    emulator.add_responder([](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        if (request.size() >= 1 && request[0] == 0x42) {
            net::packet_t reply(request);
            reply[0] = 0x43;
            replies.push_back(reply);
            return true;
        }
        return request.size() >= 1 && request[0] == 0x44; // taken, no answer
    });
    const std::string port = emulator.open_pty();
    test::test_document_t document;
    test::document_host_t host{document};
    auto recorder = std::make_shared<net::details::protocol_recorder_t>();
    auto top = net::make_chainer(recorder, net::make_device_protocol(std::wstring(port.begin(), port.end())));
    {
        net::programming_helper_imp_t<test::document_host_t> helper(host, top);
        net::packet_t reply;
        helper.send(packet_of({0x42, 0x01, 0x02}));
        ASSERT_TRUE(helper.wait_reply(reply, 5000));
        EXPECT_EQ(bytes_of(reply), (bytes_t{0x43, 0x01, 0x02}));
        helper.send(packet_of({0x44, 0x09}));
        EXPECT_FALSE(helper.wait_reply(reply, 300));
        helper.send(packet_of({0x42, 0x7F}));
        ASSERT_TRUE(helper.wait_reply(reply, 5000));
    }
    net::join_protocol_threads(top);
    const auto signature = recorder->get_signature();
    EXPECT_EQ(signature.md5, rec_md5_of({0x42, 0x01, 0x02, 0x44, 0x09, 0x42, 0x7F}));
    // The silent request was replaced by the next one before any reply came.
    EXPECT_EQ(signature.packets, (std::vector<std::wstring>{L"420102-430102", L"427F-437F"}));
}

} // namespace
