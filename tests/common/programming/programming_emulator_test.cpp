#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/nodes.hpp"
#include "link/protocol_chainer.hpp"
#include "packet_bytes.hpp"
#include "programming/emulated_run.hpp"
#include "programming/programming_emulator.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/recorder.hpp"
#include "shell/md5.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using test::bytes_t;
using test::bytes_of;
using test::packet_of;

// A counter the test moves by hand; its frequency shifted by 10 bits is 1000 per second.
class emu_test_clock_t : public net::details::stopwatch_clock_t {
public:
    std::uint64_t count() override { return now; }
    std::uint64_t frequency() override { return 1000u << 10; }
    // Moves the counter on by whole milliseconds.
    void advance_ms(std::uint64_t ms) { now += ms << 10; }
    std::uint64_t now = 123456u << 10;
};

const doc::device_type_ref_t emu_types[] = {{L"emu-panel", 0, false}, {nullptr, 0, false}};

struct emu_fixture_t {
    test::test_type_t type{L"emu-panel", doc::system_kind_plim};
    test::test_document_t document;
    test::doc_builder_t build{document};
    emu_test_clock_t clock;
    plant::vertex_handle_t device;

    emu_fixture_t()
    {
        document.table_ = emu_types;
        device = build.device(L"Panel", &type, L"0A0B0C");
        build.pad(device, plant::category_t(54), 1);
    }
    std::unique_ptr<net::details::programming_helper_emulator_t> make(std::vector<std::uint32_t> candidates = {})
    {
        return std::make_unique<net::details::programming_helper_emulator_t>(document, std::move(candidates), clock);
    }
};

// The debug trace written while it lives.
class emu_trace_capture_t {
public:
    emu_trace_capture_t()
        : path_(std::filesystem::temp_directory_path() / ("lz-emulator-trace-" + std::to_string(std::random_device{}()) + ".log")),
          was_on_(is_trace_enabled())
    {
        set_debug_file(path_.string());
        set_trace_enabled(true);
    }
    ~emu_trace_capture_t()
    {
        set_trace_enabled(was_on_);
        set_debug_file(std::string());
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    std::vector<std::string> lines() const
    {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

private:
    std::filesystem::path path_;
    bool was_on_;
};

TEST(programming_emulator, replies_come_from_the_handler_and_never_wait)
{
    emu_fixture_t f;
    auto emulator = f.make();
    net::details::reply_handler_t handler;
    handler.load({L"01-AA", L"02-BBCC"});
    emulator->begin_check(&handler);

    net::packet_istream_t reader;
    // Before any reply: receive gives an empty packet, wait_reply nothing.
    EXPECT_TRUE(net::receive(*emulator, 16000).empty());
    EXPECT_TRUE(net::try_receive(*emulator, reader, 100));
    EXPECT_TRUE(reader.empty());
    net::packet_t reply = packet_of({0x55});
    EXPECT_FALSE(emulator->wait_reply(reply, 3000));
    EXPECT_EQ(bytes_of(reply), bytes_t{0x55});

    // An answered packet: try_receive gives it twice and leaves it pending.
    emulator->send(packet_of({0x01}));
    EXPECT_TRUE(emulator->reply_pending());
    for (int i = 0; i < 2; ++i) {
        reader = packet_of({0x99, 0x98});
        reader.read_u8();
        EXPECT_TRUE(net::try_receive(*emulator, reader, 0));
        EXPECT_EQ(bytes_of(reader), bytes_t{0xAA});
        EXPECT_EQ(reader.position(), 0u);
    }
    EXPECT_TRUE(emulator->reply_pending());
    // wait_reply takes it once.
    EXPECT_TRUE(emulator->wait_reply(reply, 1));
    EXPECT_EQ(bytes_of(reply), bytes_t{0xAA});
    EXPECT_FALSE(emulator->wait_reply(reply, 1));

    // An unanswered packet changes nothing: a reply still pending stays pending.
    emulator->send(packet_of({0x02, 0x00}));
    EXPECT_FALSE(emulator->reply_pending());
    emulator->send(packet_of({0x02}));
    emulator->send(packet_of({0x03}));
    EXPECT_TRUE(emulator->wait_reply(reply, 1));
    EXPECT_EQ(bytes_of(reply), (bytes_t{0xBB, 0xCC}));

    // receive clears the pending flag and gives the last reply, read from its start.
    emulator->send(packet_of({0x04}));
    auto received = net::receive(*emulator, 500);
    EXPECT_EQ(bytes_of(received), (bytes_t{0xBB, 0xCC}));
    EXPECT_EQ(received.read_u8(), 0xBB);
    EXPECT_EQ(bytes_of(emulator->receive_first(500, 100)), (bytes_t{0xBB, 0xCC}));
    EXPECT_FALSE(emulator->reply_pending());

    // The next check starts with nothing pending; the last reply stays in the reader.
    net::details::reply_handler_plim_t next;
    next.load({});
    emulator->send(packet_of({0x01}));
    emulator->begin_check(&next);
    EXPECT_FALSE(emulator->reply_pending());
    EXPECT_EQ(bytes_of(net::receive(*emulator, 1)), (bytes_t{0xBB, 0xCC}));

    // A packet made by the interface is sent through the emulator when flushed.
    {
        auto out = emulator->make_packet_out(20);
        out << net::u8_t(0x07);
    }
    EXPECT_TRUE(emulator->wait_reply(reply, 1));
    EXPECT_TRUE(reply.empty()) << "the Plim handler's empty answer";

    const std::uint8_t sent[] = {0x01, 0x02, 0x00, 0x02, 0x03, 0x04, 0x01};
    net::details::md5_sum_t expected;
    md5_buffer(sent, sizeof sent, expected.value);
    EXPECT_EQ(handler.digest(), expected);
}

TEST(programming_emulator, visits_feed_the_handler_and_posts_are_dropped)
{
    emu_fixture_t f;
    auto emulator = f.make();
    net::details::reply_handler_plim_t handler;
    handler.load({L"66696C65-01", L"02-03"});
    emulator->begin_check(&handler);

    const net::packet_t file = packet_of({'f', 'i', 'l', 'e'});
    net::details::visitor_recorder_t visitor(file);
    emulator->visit_protocol(visitor);
    EXPECT_FALSE(emulator->reply_pending()) << "the visit's reply is dropped";
    EXPECT_EQ(bytes_of(handler.expected_request()), bytes_t{0x02}) << "the recorded exchange was taken";

    bool ran = false;
    emulator->post_to_gui([&] { ran = true; });
    emulator->post_to_session([&] { ran = true; });
    emulator->set_status(L"status");
    emulator->log_line(L"line");
    emulator->wait(60000);
    emulator->cancel_replies();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(emulator->is_physical());

    net::details::md5_sum_t expected;
    md5_buffer("file", 4, expected.value);
    EXPECT_EQ(handler.digest(), expected);
}

TEST(programming_emulator, works_on_a_snapshot_and_a_proxy)
{
    emu_fixture_t f;
    const auto id = f.document.plant_.get_vertex_id(f.device);
    auto emulator = f.make({id, 7});
    EXPECT_EQ(emulator->candidates(), (std::vector<std::uint32_t>{id, 7}));
    EXPECT_EQ(emulator->get_link_settings(), (net::details::programming_options_t{0, 1, 1, 1, 0}));

    // The snapshot keeps the plant as it was, with the same ids.
    f.build.device(L"Later", &f.type, L"01");
    const plant::plant_t& snapshot = emulator->get_plant();
    EXPECT_EQ(snapshot.num_vertices(), 2u);
    EXPECT_EQ(snapshot.num_edges(), 1u);
    EXPECT_EQ(snapshot.get_next_id(), 3u);
    ASSERT_NE(snapshot.find_vertex(id), nullptr);
    EXPECT_EQ(snapshot.data(snapshot.find_vertex(id)).get_name(), L"Panel");
    EXPECT_EQ(f.document.plant_.num_vertices(), 3u);

    // The proxy: an empty document of its own with the real table and no link.
    doc::document_t& proxy = emulator->get_document();
    EXPECT_NE(&proxy, &f.document);
    EXPECT_EQ(proxy.plant_.num_vertices(), 0u);
    EXPECT_EQ(proxy.get_device_types(), emu_types);
    EXPECT_EQ(proxy.connect(), nullptr);
    EXPECT_TRUE(proxy.file_.empty());
    EXPECT_TRUE(proxy.get_undo_list().empty());
}

TEST(programming_emulator, stopwatch_keeps_the_shifted_arithmetic)
{
    emu_test_clock_t clock;
    net::details::update_stopwatch_t watch(clock);
    EXPECT_EQ(watch.elapsed_seconds(), 0.0);
    clock.advance_ms(250);
    EXPECT_DOUBLE_EQ(watch.elapsed_seconds(), 0.25);
    clock.now += 1023; // below the shift: not counted
    EXPECT_DOUBLE_EQ(watch.elapsed_seconds(), 0.25);

    // The steady clock counts nanoseconds and only moves on.
    net::details::update_stopwatch_t steady;
    EXPECT_GE(steady.elapsed_seconds(), 0.0);
    EXPECT_EQ(net::details::steady_stopwatch_clock().frequency(), 1'000'000'000u);
}

TEST(programming_emulator, highest_update_time_written_when_beaten)
{
    const auto before = net::details::exchange_highest_update_time_ms(0);
    emu_trace_capture_t trace;
    emu_fixture_t f;
    struct batch_t {
        std::uint64_t elapsed_ms;
        double collection_s;
    };
    // Shorter than 1 ms, the first of 1 ms or more, shorter, equal, longer through the
    // collection time.
    for (const batch_t& batch : {batch_t{0, 0.0009}, batch_t{3, 0.0}, batch_t{2, 0.0}, batch_t{3, 0.0}, batch_t{2, 0.0045}}) {
        auto emulator = f.make();
        emulator->set_collection_time(batch.collection_s);
        f.clock.advance_ms(batch.elapsed_ms);
    }
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"Highest update time: 3", "Highest update time: 6"}));
    EXPECT_EQ(net::details::highest_update_time_ms(), 6);
    net::details::exchange_highest_update_time_ms(before);
}

// ---- record, then play back ------------------------------------------------------------------

// A device whose answers come up the stack while the request is being sent: {0x10, n}
// is answered {0x11, n + 1}; everything else is left unanswered.
class emu_device_layer_t : public net::details::protocol_base_t {
public:
    void send(const net::packet_t& packet) override
    {
        if (packet.size() == 2 && packet[0] == 0x10)
            send_upper(packet_of({0x11, std::uint8_t(packet[1] + 1)}));
    }
};

// A program operation: a request, a second one built from the answer, a file fed to the
// stack's recorders, and a last request that nobody answers.
void emu_program(net::programming_helper_t& helper, std::uint8_t setting)
{
    helper.send(packet_of({0x10, setting}));
    auto answer = net::receive(helper, 1000);
    answer.read_u8();
    {
        auto out = helper.make_packet_out(0);
        out << net::u8_t(0x20) << net::u8_t(answer.read_u8());
    }
    const net::packet_t file = packet_of({'c', 'f', 'g', setting});
    net::details::visitor_recorder_t visitor(file);
    helper.visit_protocol(visitor);
    {
        auto out = helper.make_packet_out(0);
        out << net::u8_t(0x30);
    }
    net::packet_t ignored;
    helper.wait_reply(ignored, 10);
}

TEST(programming_emulator, playback_of_a_recording_gives_its_digest)
{
    emu_fixture_t f;
    test::document_host_t host{f.document};
    auto recorder = std::make_shared<net::details::protocol_recorder_t>();
    auto top = net::make_chainer(recorder, std::make_shared<emu_device_layer_t>());
    {
        net::programming_helper_imp_t<test::document_host_t> helper(host, top);
        emu_program(helper, 5);
    }
    const auto signature = recorder->get_signature();
    EXPECT_EQ(signature.packets, std::vector<std::wstring>{L"1005-1106"});

    struct replay_t {
        std::uint8_t setting;
        bool same;
    };
    for (const replay_t& replay : {replay_t{5, true}, replay_t{6, false}}) {
        auto emulator = f.make();
        net::details::reply_handler_plim_t handler;
        handler.load(signature.packets);
        emulator->begin_check(&handler);
        emu_program(*emulator, replay.setting);
        EXPECT_EQ(handler.digest() == signature.md5, replay.same) << int(replay.setting);
    }
}

} // namespace
