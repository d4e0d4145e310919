// Protocol layers over in-process fakes: routing through selectors, chainers and the
// multiplexer, channel replacement, visitors, and the lifetime of a stack with a reader.
#include "link/device_stacks.hpp"
#include "link/error_detail.hpp"
#include "link/framing.hpp"
#include "link/packet.hpp"
#include "link/protocol.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_framed.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/protocol_tracer.hpp"
#include "link/trace_log.hpp"

#include "common/link/peer_io.hpp"
#include "link/fake_transport.hpp"
#include "link/packet_sink.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using link_test::message_of;
using link_test::no_hang;
using test::bytes_of;
using test::bytes_t;
using test::frame_of;
using test::packet_of;

class sink_t : public test::packet_sink_t {
public:
    bool wait_count(std::size_t count) { return packet_sink_t::wait_count(count, no_hang); }
};

// The bottom of a test stack: what is sent down lands in `sent`; the test pushes packets up.
struct bottom_t {
    std::shared_ptr<net::details::protocol_base_t> layer = std::make_shared<net::details::protocol_base_t>();
    sink_t sent;
    bottom_t() { layer->set_lower(sent.channel()); }
};

struct routing_case_t {
    const char* name;
    // Builds the stack on the bottom and gives the top.
    std::function<std::shared_ptr<net::protocol_t>(bottom_t&)> build;
    bytes_t down;              // sent to the top
    bytes_t down_at_bottom;    // what reaches the bottom
    bytes_t up;                // pushed up from the bottom
    std::vector<bytes_t> up_at_top; // what the top's upper channel gets
};

std::shared_ptr<net::protocol_t> selector_over(std::uint8_t value, bottom_t& b)
{
    return net::make_chainer(net::make_selector(value), b.layer);
}

TEST(protocol_routing, packets_take_the_route_of_their_layers)
{
    const routing_case_t cases[] = {
        {"selector adds its value going down and strips it going up", [](bottom_t& b) { return selector_over(1, b); },
         {0xAA, 0xBB}, {0x01, 0xAA, 0xBB}, {0x01, 0x42}, {{0x42}}},
        {"selector drops another value", [](bottom_t& b) { return selector_over(1, b); }, {}, {0x01}, {0x05, 0x42}, {}},
        {"selector drops an empty packet", [](bottom_t& b) { return selector_over(0, b); }, {}, {0x00}, {}, {}},
        {"selector passes a packet of its value alone", [](bottom_t& b) { return selector_over(5, b); }, {0x05},
         {0x05, 0x05}, {0x05}, {{}}},
        {"chained selectors stack their bytes", [](bottom_t& b) {
             return net::make_chainer(net::make_selector(7), selector_over(1, b));
         },
         {0x10}, {0x01, 0x07, 0x10}, {0x01, 0x07, 0x11}, {{0x11}}},
        {"chained selectors drop an inner mismatch", [](bottom_t& b) {
             return net::make_chainer(net::make_selector(7), selector_over(1, b));
         },
         {}, {0x01, 0x07}, {0x01, 0x08, 0x11}, {}},
        {"a tracer passes both ways unchanged", [](bottom_t& b) {
             return net::make_chainer(net::make_tracer("test"), b.layer);
         },
         {0x82, 0x83}, {0x82, 0x83}, {0x1B}, {{0x1B}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bottom_t bottom;
        auto top = c.build(bottom);
        sink_t received;
        top->set_upper(received.channel());
        top->send(packet_of(c.down));
        bottom.layer->receive(packet_of(c.up));
        ASSERT_EQ(bottom.sent.packets().size(), 1u);
        EXPECT_EQ(bottom.sent.packets()[0], c.down_at_bottom);
        EXPECT_EQ(received.packets(), c.up_at_top);
    }
}

TEST(protocol_routing, a_multiplexer_routes_each_selector_to_its_branch)
{
    bottom_t bottom;
    auto mux = net::make_multiplexer();
    auto stack = net::make_chainer(mux, bottom.layer);
    auto service = mux->branch(0);
    auto programming = mux->branch(1);
    sink_t to_service, to_programming, unclaimed;
    service->set_upper(to_service.channel());
    programming->set_upper(to_programming.channel());
    stack->set_upper(unclaimed.channel());

    struct {
        bytes_t up;
        sink_t* expected_in;
        bytes_t expected;
    } const table[] = {
        {{0x00, 0x02, 1, 2, 3, 4}, &to_service, {0x02, 1, 2, 3, 4}},
        {{0x01, 0x33}, &to_programming, {0x33}},
        {{0x05, 0x44}, &unclaimed, {0x05, 0x44}},
        {{}, &unclaimed, {}},
    };
    for (const auto& row : table) {
        const auto before = row.expected_in->packets().size();
        bottom.layer->receive(packet_of(row.up));
        ASSERT_EQ(row.expected_in->packets().size(), before + 1);
        EXPECT_EQ(row.expected_in->packets().back(), row.expected);
    }
    EXPECT_EQ(to_service.packets().size() + to_programming.packets().size() + unclaimed.packets().size(), 4u);

    programming->send(packet_of({0x99}));
    service->send(packet_of({0x01}));
    EXPECT_EQ(bottom.sent.packets(), (std::vector<bytes_t>{{0x01, 0x99}, {0x00, 0x01}}));

    // A branch let go no longer claims its selector; a new branch replaces an old one.
    programming.reset();
    bottom.layer->receive(packet_of({0x01, 0x55}));
    EXPECT_EQ(unclaimed.packets().back(), (bytes_t{0x01, 0x55}));
    auto second = mux->branch(0);
    sink_t to_second;
    second->set_upper(to_second.channel());
    bottom.layer->receive(packet_of({0x00, 0x66}));
    EXPECT_EQ(to_second.packets(), (std::vector<bytes_t>{{0x66}}));
    EXPECT_EQ(to_service.packets().size(), 1u);
}

// A channel that tells when it is deleted.
class counted_channel_t : public net::channel_t {
public:
    counted_channel_t(std::atomic<int>& deleted, std::function<void()> on_deliver = {})
        : deleted_(deleted)
        , on_deliver_(std::move(on_deliver))
    {
    }
    ~counted_channel_t() override { ++deleted_; }
    void deliver(const net::packet_t&) override
    {
        ++delivered;
        if (on_deliver_)
            on_deliver_();
    }
    int delivered = 0;

private:
    std::atomic<int>& deleted_;
    std::function<void()> on_deliver_;
};

TEST(protocol_channels, replacing_a_channel_deletes_the_old_one_when_no_delivery_uses_it)
{
    std::atomic<int> deleted{0};
    auto layer = std::make_shared<net::details::protocol_base_t>();
    layer->set_upper(new counted_channel_t(deleted));
    layer->set_upper(new counted_channel_t(deleted));
    EXPECT_EQ(deleted, 1);
    layer->set_upper(nullptr);
    EXPECT_EQ(deleted, 2);
    layer->receive(packet_of({1})); // no channel: dropped

    // A handler that replaces its own channel: the channel goes when the delivery returns.
    std::atomic<bool> alive_during_call{false};
    auto* self_replacing = new counted_channel_t(deleted, [&] {
        layer->set_upper(nullptr);
        alive_during_call = deleted == 2;
    });
    layer->set_upper(self_replacing);
    layer->receive(packet_of({1}));
    EXPECT_TRUE(alive_during_call);
    EXPECT_EQ(deleted, 3);

    // The layer deletes its channels when it goes.
    layer->set_lower(new counted_channel_t(deleted));
    layer->set_upper(new counted_channel_t(deleted));
    layer.reset();
    EXPECT_EQ(deleted, 5);
}

TEST(protocol_channels, unhooking_a_receiver_waits_for_its_delivery_on_another_thread)
{
    std::atomic<int> deleted{0};
    auto layer = std::make_shared<net::details::protocol_base_t>();
    std::promise<void> entered, release;
    auto release_future = release.get_future().share();
    std::atomic<bool> finished{false};
    layer->set_upper(new counted_channel_t(deleted, [&] {
        entered.set_value();
        release_future.wait_for(no_hang);
        finished = true;
    }));
    std::thread reader([&] { layer->receive(packet_of({1})); });
    ASSERT_EQ(entered.get_future().wait_for(no_hang), std::future_status::ready);

    std::atomic<bool> finished_when_unhooked{false};
    std::thread unhook([&] {
        layer->set_upper(nullptr);
        finished_when_unhooked = finished.load();
    });
    std::this_thread::sleep_for(50ms); // give an unhook that does not wait the time to return early
    release.set_value();
    unhook.join();
    reader.join();
    EXPECT_TRUE(finished_when_unhooked);
    EXPECT_EQ(deleted, 1);
}

// Visits and names the layers it meets.
class naming_visitor_t : public net::visitor_t {
public:
    explicit naming_visitor_t(bool up) : up_(up) {}
    bool goes_up() const override { return up_; }
    void visit(net::protocol_t& layer) override
    {
        if (auto* selector = dynamic_cast<net::details::protocol_selector_t*>(&layer))
            names.push_back("selector " + std::to_string(selector->value()));
        else if (dynamic_cast<net::details::protocol_chainer_t*>(&layer))
            names.push_back("chainer");
        else if (dynamic_cast<net::details::protocol_tracer_t*>(&layer))
            names.push_back("tracer");
        else
            names.push_back("base");
    }
    std::vector<std::string> names;

private:
    bool up_;
};

class recording_layer_t : public net::details::protocol_base_t, public net::recording_layer_t {
public:
    void record(const net::packet_t& packet) override { recorded.push_back(bytes_of(packet)); }
    std::vector<bytes_t> recorded;
};

TEST(protocol_visitor, walks_the_stack_down_or_up)
{
    auto bottom = std::make_shared<net::details::protocol_base_t>();
    auto recorder = std::make_shared<recording_layer_t>();
    auto top = net::make_chainer(net::make_selector(3), net::make_chainer(recorder, net::make_chainer(net::make_tracer("t"), bottom)));

    naming_visitor_t down(false);
    top->accept(down);
    EXPECT_EQ(down.names, (std::vector<std::string>{"chainer", "selector 3", "chainer", "base", "chainer", "tracer", "base"}));

    naming_visitor_t up(true);
    bottom->accept(up);
    EXPECT_EQ(up.names, (std::vector<std::string>{"base", "tracer", "base", "selector 3"}));

    net::visitor_t plain;
    EXPECT_TRUE(plain.goes_up());
    const net::packet_t file = packet_of({'a', 'b'});
    net::details::visitor_recorder_t record(file);
    EXPECT_FALSE(record.goes_up());
    top->accept(record);
    EXPECT_EQ(recorder->recorded, (std::vector<bytes_t>{{'a', 'b'}}));
}

// ---- a framed stack over the fake transport -------------------------------------------------

struct framed_stack_t {
    std::shared_ptr<test::fake_transport_t::state_t> device;
    std::shared_ptr<net::protocol_t> top;
    framed_stack_t()
    {
        auto transport = std::make_unique<test::fake_transport_t>("fake0");
        device = transport->state();
        top = net::finish_protocol_stack(std::move(transport));
    }
};

TEST(framed_stack, frames_go_down_and_come_up_on_the_reader_thread)
{
    framed_stack_t stack;
    sink_t received;
    std::atomic<bool> on_test_thread{false};
    const auto test_thread = std::this_thread::get_id();
    struct probe_t {
        sink_t* sink;
        std::atomic<bool>* on_test_thread;
        std::thread::id test_thread;
        void take(const net::packet_t& p)
        {
            if (std::this_thread::get_id() == test_thread)
                *on_test_thread = true;
            sink->take(p);
        }
    } probe{&received, &on_test_thread, test_thread};
    stack.top->set_upper(new net::details::channel_mem_fun_t<probe_t>(&probe, &probe_t::take));

    stack.top->send(packet_of({0x00, 0x82, 0x1B}));
    const bytes_t expected = frame_of({0x00, 0x82, 0x1B});
    ASSERT_TRUE(stack.device->wait_written(expected.size(), no_hang));
    EXPECT_EQ(stack.device->written_bytes(), expected);

    bytes_t noise_and_frames = {0x11, 0x83};
    for (const auto& payload : {bytes_t{0x01, 0x02}, bytes_t{}, bytes_t{0x83}}) {
        const auto f = frame_of(payload);
        noise_and_frames.insert(noise_and_frames.end(), f.begin(), f.end());
    }
    stack.device->feed(noise_and_frames);
    ASSERT_TRUE(received.wait_count(3));
    EXPECT_EQ(received.packets(), (std::vector<bytes_t>{{0x01, 0x02}, {}, {0x83}}));
    EXPECT_FALSE(on_test_thread);
    stack.top->set_upper(nullptr);
}

TEST(framed_stack, the_tracer_logs_every_packet_both_ways)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<net::trace_record_t> traced;
    auto listening = net::trace_log().subscribe([&](net::trace_log_t::change_t change, const net::trace_record_t* record) {
        if (change != net::trace_log_t::change_t::appended || !record)
            return;
        std::lock_guard lock(mutex);
        traced.push_back(*record);
        changed.notify_all();
    });
    framed_stack_t stack;
    EXPECT_EQ(net::link_name_of(*stack.top), "fake0");
    stack.top->send(packet_of({0x05, 0x01}));
    stack.device->feed(frame_of({0x05, 0x02}));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, no_hang, [&] { return traced.size() >= 2; }));
    EXPECT_EQ(traced[0].direction, net::trace_direction_t::sent);
    EXPECT_EQ(traced[0].bytes, (bytes_t{0x05, 0x01}));
    EXPECT_EQ(traced[0].selector, std::optional<std::uint8_t>(0x05));
    EXPECT_EQ(traced[1].direction, net::trace_direction_t::received);
    EXPECT_EQ(traced[1].bytes, (bytes_t{0x05, 0x02}));
}

TEST(framed_stack, releasing_the_last_holder_stops_the_reader_and_closes_the_transport)
{
    framed_stack_t stack;
    auto device = stack.device;
    sink_t received;
    auto selector = net::make_chainer(net::make_selector(1), stack.top);
    selector->set_upper(received.channel());
    stack.top.reset();
    device->feed(frame_of({0x01, 0x07}));
    ASSERT_TRUE(received.wait_count(1));
    selector.reset();
    EXPECT_TRUE(device->wait_closed(0ms)); // joined before the release returned
}

TEST(framed_stack, releasing_a_layer_over_a_shared_connection_waits_for_its_delivery)
{
    framed_stack_t stack; // the test keeps the connection: its reader goes on
    std::promise<void> entered, go;
    auto go_future = go.get_future().share();
    std::atomic<bool> finished{false};
    class blocking_channel_t : public net::channel_t {
    public:
        explicit blocking_channel_t(std::function<void()> on_deliver) : on_deliver_(std::move(on_deliver)) {}
        void deliver(const net::packet_t&) override { on_deliver_(); }

    private:
        std::function<void()> on_deliver_;
    };
    for (const bool service : {false, true}) {
        SCOPED_TRACE(service ? "service layer" : "chainer");
        entered = {};
        go = {};
        go_future = go.get_future().share();
        finished = false;
        auto layer = service ? net::make_service_protocol(stack.top, [](std::uint32_t) {})
                             : net::make_chainer(net::make_selector(0), stack.top);
        layer->set_upper(new blocking_channel_t([&] {
            entered.set_value();
            go_future.wait_for(no_hang);
            finished = true;
        }));
        stack.device->feed(frame_of({0x00, 0x02, 1, 0, 0, 0}));
        if (service)
            stack.device->feed(frame_of({0x00, 0x03}));
        ASSERT_EQ(entered.get_future().wait_for(no_hang), std::future_status::ready);
        std::atomic<bool> finished_when_released{false};
        std::thread release([&] {
            layer.reset();
            finished_when_released = finished.load();
        });
        std::this_thread::sleep_for(50ms); // give a release that does not wait the time to return early
        go.set_value();
        release.join();
        EXPECT_TRUE(finished_when_released);
    }
}

TEST(framed_stack, a_handler_may_release_the_stack_on_the_reader_thread)
{
    framed_stack_t stack;
    auto device = stack.device;
    struct holder_t {
        std::shared_ptr<net::protocol_t> stack;
        std::atomic<int> calls{0};
        void take(const net::packet_t&)
        {
            ++calls;
            stack.reset(); // the last holder lets go inside the delivery
        }
    } holder;
    holder.stack = stack.top;
    stack.top.reset();
    holder.stack->set_upper(new net::details::channel_mem_fun_t<holder_t>(&holder, &holder_t::take));
    auto two = frame_of({0x01});
    const auto second = frame_of({0x02});
    two.insert(two.end(), second.begin(), second.end());
    device->feed(two);
    EXPECT_TRUE(device->wait_closed(no_hang));
    EXPECT_EQ(holder.calls, 1);
}

TEST(framed_stack, joining_the_threads_ends_the_deliveries)
{
    framed_stack_t stack;
    sink_t received;
    stack.top->set_upper(received.channel());
    net::join_protocol_threads(stack.top);
    stack.device->feed(frame_of({0x01}));
    {
        std::unique_lock lock(stack.device->mutex);
        EXPECT_TRUE(stack.device->cancelled);
        EXPECT_EQ(stack.device->readers, 0);
    }
    EXPECT_TRUE(received.packets().empty());
    EXPECT_NE(message_of([&] { stack.top->send(packet_of({1})); }).find("closed"), std::string::npos);
}

TEST(framed_stack, a_cut_link_becomes_the_pending_error_detail_and_fails_sends)
{
    net::clear_error_detail();
    EXPECT_EQ(net::append_error_detail(L"Cannot connect to plant"), L"Cannot connect to plant");
    framed_stack_t stack;
    auto* chain = dynamic_cast<net::details::protocol_chainer_t*>(stack.top.get());
    ASSERT_NE(chain, nullptr);
    const auto framed = std::dynamic_pointer_cast<net::details::protocol_framed_t>(chain->lower());
    ASSERT_NE(framed, nullptr);
    stack.device->cut_link();
    const auto until = std::chrono::steady_clock::now() + no_hang;
    while (framed->failure().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(framed->failure(), "The peer closed the connection. fake0");
    EXPECT_EQ(message_of([&] { stack.top->send(packet_of({1})); }), "The peer closed the connection. fake0");
    EXPECT_EQ(net::append_error_detail(L"Cannot connect to plant"),
              L"Cannot connect to plant (The peer closed the connection. fake0)");
    EXPECT_EQ(net::append_error_detail(L"No reply"), L"No reply"); // taken once
}

} // namespace
