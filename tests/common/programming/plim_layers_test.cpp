// The Plim MAC layer and the layer-3 address query of the password check.
#include "programming/fake_helper.hpp"
#include "link/protocol_chainer.hpp"
#include "programming/plim_layers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using test::bytes_t;

// The device end of a link: records what is sent and answers every packet with its script.
class device_end_t : public net::channel_t {
public:
    void deliver(const net::packet_t& packet) override
    {
        sent.push_back(test::bytes_of(packet));
        if (const auto top = layer.lock())
            for (const auto& a : answers)
                top->receive(net::packet_t(a.data(), static_cast<std::uint32_t>(a.size())));
    }
    std::weak_ptr<net::protocol_t> layer;
    std::vector<bytes_t> answers;
    std::vector<bytes_t> sent;
};

struct l3_case_t {
    const char* name;
    std::vector<bytes_t> answers;
    std::int64_t address; // -1: "Cannot contact password node"
};

class l3_query : public ::testing::TestWithParam<l3_case_t> {};

TEST_P(l3_query, takes_the_answer_of_the_asked_device)
{
    auto lower = std::make_shared<net::details::protocol_base_t>();
    auto* end = new device_end_t;
    end->layer = lower;
    end->answers = GetParam().answers;
    lower->set_lower(end);
    test::virtual_clock_t clock;
    try {
        const auto address = net::details::find_password_node(lower, 0x00ABCDEF, 0x123456, clock);
        EXPECT_EQ(static_cast<std::int64_t>(address), GetParam().address);
        EXPECT_EQ(clock.now_ms(), 0u);
    } catch (const std::exception& e) {
        EXPECT_EQ(GetParam().address, -1);
        EXPECT_STREQ(e.what(), "Cannot contact password node");
        EXPECT_EQ(clock.now_ms(), 500u) << "the wait is 500 ms";
    }
    ASSERT_EQ(end->sent.size(), 1u);
    EXPECT_EQ(test::hex_of(end->sent[0]), "ef cd ab 00 10 56 34 12 00 00 00 00");
}

INSTANTIATE_TEST_SUITE_P(
    table, l3_query,
    ::testing::Values(
        l3_case_t{"answered", {{0x56, 0x34, 0x12, 0x00, 8, 1, 2, 3, 0x78, 0x56, 0x34, 0x12}}, 0x12345678},
        l3_case_t{"top_byte_ignored", {{0x56, 0x34, 0x12, 0x9A, 8, 0, 0, 0, 0x02, 0x00, 0x00, 0x00}}, 2},
        l3_case_t{"another_device_first",
                  {{0x57, 0x34, 0x12, 0x00, 8, 0, 0, 0, 0x01, 0, 0, 0}, {0x56, 0x34, 0x12, 0x00, 8, 0, 0, 0, 0x03, 0, 0, 0}},
                  3},
        l3_case_t{"another_device_only", {{0x57, 0x34, 0x12, 0x00, 8, 0, 0, 0, 0x01, 0, 0, 0}}, -1},
        l3_case_t{"another_kind", {{0x56, 0x34, 0x12, 0x00, 9, 0, 0, 0, 0x01, 0, 0, 0}}, -1},
        l3_case_t{"cut_short", {{0x56, 0x34, 0x12, 0x00, 8, 0, 0, 0, 0x01, 0, 0}}, -1},
        l3_case_t{"silent", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(macplim, puts_its_address_in_front_and_passes_replies_up)
{
    auto lower = std::make_shared<net::details::protocol_base_t>();
    auto* end = new device_end_t;
    end->layer = lower;
    end->answers = {{0xAA, 0xBB}};
    lower->set_lower(end);
    auto mac = std::make_shared<net::details::protocol_macplim_t>(0x01020304);
    auto stack = net::make_chainer(mac, lower);
    std::vector<bytes_t> up;
    struct sink_t : net::channel_t {
        explicit sink_t(std::vector<bytes_t>& out) : out_(out) {}
        void deliver(const net::packet_t& p) override { out_.push_back(test::bytes_of(p)); }
        std::vector<bytes_t>& out_;
    };
    stack->set_upper(new sink_t(up));
    mac->send_byte(0x42);
    ASSERT_EQ(end->sent.size(), 1u);
    EXPECT_EQ(test::hex_of(end->sent[0]), "04 03 02 01 42");
    EXPECT_EQ(up, (std::vector<bytes_t>{{0xAA, 0xBB}}));
}

} // namespace
