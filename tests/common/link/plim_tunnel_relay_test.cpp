// The emulated Plim block's Tarn relay on its own: which payloads it takes, the frames it
// drops, and the answers of the bus behind it framed in the block's own sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plim_tunnel.hpp"

namespace {

net::packet_t tunnel_payload(std::vector<std::uint8_t> bytes)
{
    return net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

std::vector<std::uint8_t> tunnel_bytes(const net::packet_t& packet)
{
    return std::vector<std::uint8_t>(packet.data(), packet.data() + packet.size());
}

// A Tarn bus that answers every message with FF, its first byte, 05, 00, 00, and one more answer
// for a message that begins with FE.
struct tunnel_bus_t {
    std::vector<std::vector<std::uint8_t>> seen;
    emu::plim_tunnel_t::tarn_bus_t function()
    {
        return [this](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            seen.push_back(tunnel_bytes(request));
            replies.push_back(tunnel_payload({0x02, 0xFF, request[1], 0x05, 0x00, 0x00}));
            if (request[1] == 0xFE)
                replies.push_back(tunnel_payload({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00}));
        };
    }
};

TEST(plim_tunnel_relay, takes_only_its_own_greeting_and_frames_and_answers_in_its_own_sequence)
{
    emu::plim_tunnel_t tunnel;
    tunnel_bus_t bus;
    std::vector<net::packet_t> replies;
    std::string note;
    const auto frame = emu::plim_tunnel_t::encode(3, std::vector<std::uint8_t>{0xFE, 0xC1, 0xA0, 0xB2, 0xC3}.data(), 5);
    std::vector<std::uint8_t> selection = {0x00, 0x01, 0x00, 0x02, 0x00};
    selection.insert(selection.end(), frame.begin(), frame.end());

    // Off: nothing is the relay's.
    EXPECT_FALSE(tunnel.answer(tunnel_payload(selection), bus.function(), replies, note));
    ASSERT_EQ(tunnel.command("plim-tunnel 0x020001"), std::optional<std::string>("ok"));
    EXPECT_EQ(tunnel.command("tl08 on"), std::nullopt);
    EXPECT_NE(tunnel.command("plim-tunnel x")->rfind("error:", 0), std::string::npos);

    struct row_t {
        const char* name;
        std::vector<std::uint8_t> payload;
        bool taken;
    };
    std::vector<std::uint8_t> other_block = selection;
    other_block[2] = 0x01;
    std::vector<std::uint8_t> wrong_selector = selection;
    wrong_selector[0] = 0x01;
    const row_t rows[] = {
        {"the greeting", {0x00, 0x01, 0x00, 0x02, 0x00, 0x11}, true},
        {"another single byte", {0x00, 0x01, 0x00, 0x02, 0x00, 0x12}, false},
        {"a frame to another block", other_block, false},
        {"a frame on another selector", wrong_selector, false},
        {"an address query", {0x00, 0x01, 0x00, 0x02, 0x00, 0x10, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}, false},
        {"an identification", {0x00, 0x01}, false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        replies.clear();
        EXPECT_EQ(tunnel.answer(tunnel_payload(row.payload), bus.function(), replies, note), row.taken);
        EXPECT_TRUE(replies.empty());
    }
    EXPECT_TRUE(bus.seen.empty());

    // The selection goes on the bus; both answers come back, sequence 0 then 1.
    replies.clear();
    ASSERT_TRUE(tunnel.answer(tunnel_payload(selection), bus.function(), replies, note));
    ASSERT_EQ(bus.seen.size(), 1u);
    EXPECT_EQ(bus.seen[0], (std::vector<std::uint8_t>{0x02, 0xFE, 0xC1, 0xA0, 0xB2, 0xC3}));
    ASSERT_EQ(replies.size(), 2u);
    const std::vector<std::uint8_t> first = {0x00, 0x01, 0x00, 0x02, 0x00, 0x05, 0xFF, 0xFE, 0x05, 0x00, 0x00,
                                             static_cast<std::uint8_t>(0xFF - ((0x05 + 0xFF + 0xFE + 0x05) & 0xFF))};
    EXPECT_EQ(tunnel_bytes(replies[0]), first);
    EXPECT_EQ(replies[1][5], 0x15);
    EXPECT_EQ(emu::plim_tunnel_t::decode(replies[1].data() + 5),
              (std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xFF, 0x00, 0x00, 0x05, 0x00})));

    // A frame with a wrong check, or a sound check over a length above 5, is dropped with a note.
    std::vector<std::uint8_t> bad_check = selection;
    bad_check[11] ^= 0x01;
    std::vector<std::uint8_t> bad_length = selection;
    bad_length[5] = 0x36;
    unsigned sum = 0;
    for (std::size_t i = 5; i < 11; ++i)
        sum += bad_length[i];
    bad_length[11] = static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
    for (const auto& bad : {bad_check, bad_length}) {
        replies.clear();
        note.clear();
        EXPECT_TRUE(tunnel.answer(tunnel_payload(bad), bus.function(), replies, note));
        EXPECT_TRUE(replies.empty());
        EXPECT_FALSE(note.empty());
    }
    EXPECT_EQ(bus.seen.size(), 1u);
    EXPECT_EQ(tunnel.command("plim-tunnel stats"), std::optional<std::string>("ok greetings 1 frames 3 dropped 2 answers 2"));
}

} // namespace
