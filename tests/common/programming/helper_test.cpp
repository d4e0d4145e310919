// The programming helper over a protocol stack, its reply queue and the output packet.
#include "programming/fake_helper.hpp"
#include "programming/programming_helper_imp.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using test::bytes_t;

// The bottom of a stack: keeps what is sent down, and lets a test push replies up.
class bottom_t : public net::details::protocol_base_t {
public:
    void send(const net::packet_t& packet) override
    {
        if (fail)
            throw std::runtime_error("link down");
        sent.push_back(test::bytes_of(packet));
    }
    void reply(const bytes_t& bytes) { receive(net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size()))); }

    std::vector<bytes_t> sent;
    bool fail = false;
};

struct host_t {
    const plant::plant_t& get_plant() const { throw std::logic_error("no plant"); }
    doc::document_t& get_document() const { throw std::logic_error("no document"); }
    void log_line(const std::wstring& text) { lines.push_back(text); }
    void set_status(const std::wstring& text) { statuses.push_back(text); }
    std::vector<std::wstring> lines, statuses;
};

struct stack_fixture : ::testing::Test {
    std::shared_ptr<bottom_t> bottom = std::make_shared<bottom_t>();
    host_t host;
    test::virtual_clock_t clock;
    std::optional<net::programming_helper_imp_t<host_t>> helper{std::in_place, host, bottom, clock};
};

TEST_F(stack_fixture, sends_go_down_and_replies_come_back_in_order_read_from_their_first_byte)
{
    helper->send(net::packet_t("\x01\x02", 2));
    EXPECT_EQ(bottom->sent, (std::vector<bytes_t>{{1, 2}}));

    bottom->reply({0x10, 0x20});
    bottom->reply({0x30});
    net::packet_istream_t reply;
    reply.read_u8();
    ASSERT_TRUE(helper->try_receive(reply, 100));
    EXPECT_EQ(reply.read_u8(), 0x10);
    EXPECT_EQ(helper->receive(100).read_u8(), 0x30);
    EXPECT_EQ(clock.now_ms(), 0u) << "waiting for a reply that is there takes no time";

    helper->log_line(L"line");
    helper->set_status(L"status");
    EXPECT_EQ(host.lines, std::vector<std::wstring>{L"line"});
    EXPECT_EQ(host.statuses, std::vector<std::wstring>{L"status"});
}

TEST_F(stack_fixture, no_reply_fails_at_exactly_the_time_out)
{
    net::packet_istream_t reply;
    EXPECT_FALSE(helper->try_receive(reply, 2500));
    EXPECT_EQ(clock.now_ms(), 2500u);
    try {
        helper->receive(4096);
        FAIL() << "no exception";
    } catch (const net::timeout_exception_t& e) {
        EXPECT_STREQ(e.what(), "No reply");
    }
    EXPECT_EQ(clock.now_ms(), 2500u + 4096u);
}

// Counts the layers it visits on its way down.
struct counting_visitor_t : net::visitor_t {
    bool goes_up() const override { return false; }
    void visit(net::protocol_t&) override { ++layers; }
    int layers = 0;
};

TEST_F(stack_fixture, a_visitor_walks_the_helpers_stack_from_the_top)
{
    auto top = std::make_shared<net::details::protocol_base_t>();
    top->set_lower(new net::details::layer_channel_t(bottom, net::details::layer_channel_t::direction_e::down));
    host_t other_host;
    net::programming_helper_imp_t<host_t> over_two(other_host, top, clock);
    counting_visitor_t visitor;
    over_two.visit_protocol(visitor);
    EXPECT_EQ(visitor.layers, 2);
}

TEST_F(stack_fixture, receive_first_swallows_up_to_four_repeats_and_keeps_a_different_reply)
{
    for (int i = 0; i < 6; ++i)
        bottom->reply({0x67, 1});
    bottom->reply({0x67, 2});
    EXPECT_EQ(helper->receive_first(100, 4096).read_u8(), 0x67);
    EXPECT_EQ(clock.now_ms(), 0u);
    net::packet_istream_t next = helper->receive_first(100, 4096); // the sixth, then the different one stays
    EXPECT_EQ(next.size(), 2u);
    EXPECT_EQ(clock.now_ms(), 0u);
    EXPECT_EQ(helper->receive(100).data()[1], 2);
    EXPECT_THROW(helper->receive_first(100, 4096), net::timeout_exception_t);

    bottom->reply({0x67, 3});
    helper->receive_first(100, 4096);
    EXPECT_EQ(clock.now_ms(), 100u + 4096u) << "a repeat is awaited, then the reply goes";
}

TEST_F(stack_fixture, a_released_helper_no_longer_takes_replies_and_the_stack_goes_on)
{
    helper.reset();
    bottom->reply({1}); // delivered nowhere, and nothing breaks
    host_t other_host;
    net::programming_helper_imp_t<host_t> other(other_host, bottom, clock);
    bottom->reply({2});
    EXPECT_EQ(other.receive(10).read_u8(), 2);
}

TEST(reply_queue, cancel_wakes_a_waiting_reader_on_the_steady_clock)
{
    net::details::reply_queue_t queue;
    auto waiting = std::async(std::launch::async, [&] {
        net::packet_t reply;
        const auto start = std::chrono::steady_clock::now();
        const bool got = queue.pop(reply, 60000);
        return std::make_pair(got, std::chrono::steady_clock::now() - start);
    });
    // Cancel until the reader is woken (it may not be waiting yet on a loaded machine).
    while (waiting.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        queue.cancel();
    const auto [got, took] = waiting.get();
    EXPECT_FALSE(got);
    EXPECT_LT(took, std::chrono::seconds(30));

    queue.push(net::packet_t("\x07", 1));
    net::packet_t reply;
    EXPECT_FALSE(queue.pop(reply, 0)) << "cancelled until reset";
    queue.reset();
    queue.push(net::packet_t("\x07", 1));
    EXPECT_TRUE(queue.pop(reply, 0));
}

TEST(reply_queue, a_reply_pushed_from_another_thread_wakes_the_reader)
{
    net::details::reply_queue_t queue;
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.push(net::packet_t("\x05", 1));
    });
    net::packet_t reply;
    EXPECT_TRUE(queue.pop(reply, 60000));
    pusher.join();
    EXPECT_EQ(reply.data()[0], 5);
}

// ---- the output packet ------------------------------------------------------------------------

TEST(packet_out, flush_sends_then_pauses_and_an_empty_packet_sends_nothing)
{
    test::fake_helper_t helper;
    {
        auto out = helper.make_packet_out(180);
        out.flush(); // empty
        out << net::le16_t(13) << net::le32_t(0);
        out.flush();
        out << net::u8_t(9);
        // the rest goes when the packet goes
    }
    { auto unused = helper.make_packet_out(180); }
    EXPECT_EQ(helper.log, (std::vector<std::string>{"0 send 0d 00 00 00 00 00", "0 wait 180", "180 send 09", "180 wait 180"}));
}

// A helper whose link has failed.
struct failing_helper_t : test::fake_helper_t {
    void send(const net::packet_t&) override { throw std::runtime_error("link down"); }
};

TEST(packet_out, a_send_failure_shows_on_flush_and_never_leaves_a_destructor)
{
    failing_helper_t helper;
    auto out = helper.make_packet_out(0);
    out << net::u8_t(1);
    EXPECT_THROW(out.flush(), std::runtime_error);
    EXPECT_NO_THROW({
        auto other = helper.make_packet_out(0);
        other << net::u8_t(1);
    });
}

} // namespace
