// The service layer over a framed stack on the fake transport: the identification request,
// the handler called once on the reader thread, and the packets after it.
#include "link/device_stacks.hpp"
#include "link/packet.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"

#include "common/link/peer_io.hpp"
#include "link/fake_transport.hpp"
#include "link/packet_sink.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

using link_test::no_hang;
using test::bytes_t;
using test::frame_of;
using test::packet_of;

struct found_t {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::uint32_t address = 0;
    std::thread::id thread;
    std::shared_ptr<net::protocol_t> stack;

    void take(std::shared_ptr<net::protocol_t> s, std::uint32_t a)
    {
        std::lock_guard lock(mutex);
        ++calls;
        address = a;
        thread = std::this_thread::get_id();
        stack = std::move(s);
        changed.notify_all();
    }
    bool wait_call(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, bound, [&] { return calls > 0; });
    }
};

struct service_rig_t {
    std::shared_ptr<test::fake_transport_t::state_t> device;
    std::shared_ptr<net::protocol_t> connection;
    explicit service_rig_t(bool over_selector)
    {
        auto transport = std::make_unique<test::fake_transport_t>("bus");
        device = transport->state();
        connection = net::finish_protocol_stack(std::move(transport));
        if (over_selector)
            connection = net::make_chainer(net::make_selector(0), connection);
    }
};

TEST(service_layer, asks_for_the_device_and_finds_it_once_on_the_reader_thread)
{
    struct case_t {
        const char* name;
        bool over_selector;
        bytes_t message; // the payload the device sends
        bool found;
        std::uint32_t address;
    } const cases[] = {
        {"an answer over selector 0", true, {0x00, 0x02, 0x78, 0x56, 0x34, 0x12}, true, 0x12345678},
        {"an announcement over selector 0", true, {0x00, 0x07, 0x01, 0x00, 0x00, 0x80}, true, 0x80000001},
        {"an answer on the bare connection", false, {0x00, 0x02, 0xEF, 0xBE, 0xAD, 0xDE}, true, 0xDEADBEEF},
        {"another kind", true, {0x00, 0x03, 1, 2, 3, 4}, false, 0},
        {"a short message", true, {0x00, 0x02, 1, 2, 3}, false, 0},
        {"a long message", false, {0x00, 0x07, 1, 2, 3, 4, 5}, false, 0},
        {"another selector", false, {0x01, 0x02, 1, 2, 3, 4}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service_rig_t rig(c.over_selector);
        found_t found;
        auto service = net::make_service_protocol(rig.connection, [&](std::shared_ptr<net::protocol_t> s, std::uint32_t a) {
            found.take(std::move(s), a);
        });
        const bytes_t request = frame_of({0x00, 0x01});
        ASSERT_TRUE(rig.device->wait_written(request.size(), no_hang));
        EXPECT_EQ(rig.device->written_bytes(), request);

        // The message twice, then a probe frame that shows both were handled.
        test::packet_sink_t after;
        rig.device->feed(frame_of(c.message));
        rig.device->feed(frame_of(c.message));
        if (!c.found) {
            // Packets before the device is known are dropped; a good answer still finds it.
            rig.device->feed(frame_of({0x00, 0x02, 9, 0, 0, 0}));
            ASSERT_TRUE(found.wait_call(no_hang));
            EXPECT_EQ(found.address, 9u);
            continue;
        }
        ASSERT_TRUE(found.wait_call(no_hang));
        service->set_upper(after.channel());
        const bytes_t reply = c.over_selector ? bytes_t{0x00, 0x55} : bytes_t{0x05, 0x55};
        rig.device->feed(frame_of(reply));
        ASSERT_TRUE(after.wait_count(1, no_hang));
        const bytes_t reply_up = c.over_selector ? bytes_t{0x55} : reply;
        if (after.packets().back() != reply_up) { // the repeated message came first
            ASSERT_TRUE(after.wait_count(2, no_hang));
        }
        {
            std::lock_guard lock(found.mutex);
            EXPECT_EQ(found.calls, 1);
            EXPECT_EQ(found.address, c.address);
            EXPECT_NE(found.thread, std::this_thread::get_id());
            EXPECT_EQ(found.stack, service);
            found.stack.reset();
        }
        // The repeated message after the handler came up; the reply follows it.
        const bytes_t message_up = c.over_selector ? bytes_t(c.message.begin() + 1, c.message.end()) : c.message;
        EXPECT_EQ(after.packets().back(), reply_up);
        EXPECT_LE(after.packets().size(), 2u);
        if (after.packets().size() == 2) {
            EXPECT_EQ(after.packets().front(), message_up);
        }

        // Packets sent down go to the device in the layer's form.
        service->send(packet_of({0x01, 0x02}));
        const bytes_t sent = frame_of(c.over_selector ? bytes_t{0x00, 0x01, 0x02} : bytes_t{0x01, 0x02});
        ASSERT_TRUE(rig.device->wait_written(request.size() + sent.size(), no_hang));
        const auto written = rig.device->written_bytes();
        EXPECT_EQ(bytes_t(written.begin() + static_cast<long>(request.size()), written.end()), sent);
        service->set_upper(nullptr);
    }
}

TEST(service_layer, the_identifier_handler_and_a_handler_that_drops_the_stack)
{
    service_rig_t rig(true);
    std::promise<std::uint32_t> identifier;
    auto service = net::make_service_protocol(rig.connection, [&](std::uint32_t a) { identifier.set_value(a); });
    rig.connection.reset();
    rig.device->feed(frame_of({0x00, 0x07, 4, 3, 2, 1}));
    auto result = identifier.get_future();
    ASSERT_EQ(result.wait_for(no_hang), std::future_status::ready);
    EXPECT_EQ(result.get(), 0x01020304u);

    // The handler holds the stack it is given, and lets go of it on the reader thread after
    // the caller has: the stack ends there without a hang.
    service_rig_t second(false);
    auto device = second.device;
    std::shared_ptr<net::protocol_t> kept;
    std::promise<void> entered, release;
    auto release_future = release.get_future();
    auto other = net::make_service_protocol(second.connection, [&](std::shared_ptr<net::protocol_t> s, std::uint32_t) {
        kept = std::move(s);
        entered.set_value();
        release_future.wait_for(no_hang);
        kept.reset();
    });
    second.connection.reset();
    device->feed(frame_of({0x00, 0x02, 1, 0, 0, 0}));
    ASSERT_EQ(entered.get_future().wait_for(no_hang), std::future_status::ready);
    other.reset();
    release.set_value();
    EXPECT_TRUE(device->wait_closed(no_hang));
}

} // namespace
