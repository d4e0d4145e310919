#include "support/packet_bytes.hpp"
#include "link/framing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bytes_t = std::vector<std::uint8_t>;

using test::bytes_of;
using test::packet_of;

bytes_t wire_of(const bytes_t& payload)
{
    return bytes_of(net::encode_frame(packet_of(payload)));
}

bytes_t random_bytes(std::mt19937& rng, std::size_t n)
{
    std::uniform_int_distribution<int> byte(0, 255);
    bytes_t b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(byte(rng));
    return b;
}

// Bytes where the framing's own bytes are frequent: every fourth one is 0x1B, 0x82 or 0x83.
bytes_t nasty_bytes(std::mt19937& rng, std::size_t n)
{
    static const std::uint8_t specials[] = {0x1B, 0x82, 0x83};
    std::uniform_int_distribution<int> pick(0, 11);
    std::uniform_int_distribution<int> byte(0, 255);
    bytes_t b(n);
    for (auto& x : b) {
        const int k = pick(rng);
        x = static_cast<std::uint8_t>(k < 3 ? specials[k] : byte(rng));
    }
    return b;
}

// A decoder that keeps what it delivers.
struct collector_t {
    explicit collector_t(std::uint32_t max_payload = net::frame_decoder_t::default_max_payload)
        : decoder(
              [this](net::packet_t& p) {
                  frames.push_back(bytes_of(p));
                  serials.push_back(p.serial());
              },
              max_payload)
    {
    }

    std::vector<bytes_t> frames;
    std::vector<std::uint32_t> serials;
    net::frame_decoder_t decoder;

    void feed(const bytes_t& b) { decoder.feed(b.data(), b.size()); }
    void feed(const bytes_t& b, std::size_t from, std::size_t to)
    {
        decoder.feed(b.data() + from, to - from);
    }
};

// ---------------------------------------------------------------------------------------
// Encoding: exact bytes; round trip whole, byte by byte and split at every position.

struct frame_case_t {
    const char* name;
    bytes_t payload;
    bytes_t wire; // empty: only the round trip is checked
};

TEST(Framing, TableOfPayloadsEncodesExactlyAndRoundTrips)
{
    std::mt19937 rng(20261214);
    const bytes_t kib = random_bytes(rng, 1024);
    const bytes_t kib_specials = nasty_bytes(rng, 1024);
    const std::vector<frame_case_t> cases = {
        {"empty", {}, {0x82, 0x83, 0x00}},
        {"plain", {0x01, 0x02, 0x03}, {0x82, 0x01, 0x02, 0x03, 0x83, 0x06}},
        {"every special byte", {0x1B, 0x82, 0x83}, {0x82, 0x1B, 0x1B, 0x1B, 0x82, 0x1B, 0x83, 0x83, 0x20}},
        {"specials twice in a row",
         {0x83, 0x83, 0x1B, 0x1B},
         {0x82, 0x1B, 0x83, 0x1B, 0x83, 0x1B, 0x1B, 0x1B, 0x1B, 0x83, 0x3C}},
        {"neighbours of the specials", {0x1A, 0x1C, 0x81, 0x84}, {0x82, 0x1A, 0x1C, 0x81, 0x84, 0x83, 0x3B}},
        {"sum 0x82 is escaped", {0x80, 0x02}, {0x82, 0x80, 0x02, 0x83, 0x1B, 0x82}},
        {"sum 0x83 is escaped", {0x01, 0x82}, {0x82, 0x01, 0x1B, 0x82, 0x83, 0x1B, 0x83}},
        {"sum 0x1B is escaped", {0x1B}, {0x82, 0x1B, 0x1B, 0x83, 0x1B, 0x1B}},
        {"sum wraps modulo 256", {0xFF, 0x02}, {0x82, 0xFF, 0x02, 0x83, 0x01}},
        {"1 KiB random", kib, {}},
        {"1 KiB full of specials", kib_specials, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bytes_t wire = wire_of(c.payload);
        if (!c.wire.empty()) {
            EXPECT_EQ(wire, c.wire);
        }
        const std::uint8_t sum = net::framing_checksum(c.payload.data(), c.payload.size());
        EXPECT_EQ(wire.size(), net::framing_escaped_size(c.payload.data(), c.payload.size()) + 2 +
                                   net::framing_escaped_size(sum));

        // Appending keeps what the packet held.
        net::packet_t appended = packet_of({0xEE});
        net::append_frame(appended, packet_of(c.payload));
        bytes_t expected_append{0xEE};
        expected_append.insert(expected_append.end(), wire.begin(), wire.end());
        EXPECT_EQ(bytes_of(appended), expected_append);

        // Whole, then byte by byte (in one decoder, so the second frame follows the first).
        collector_t whole;
        whole.feed(wire);
        for (std::size_t i = 0; i < wire.size(); ++i)
            whole.feed(wire, i, i + 1);
        ASSERT_EQ(whole.frames.size(), 2u);
        EXPECT_EQ(whole.frames[0], c.payload);
        EXPECT_EQ(whole.frames[1], c.payload);
        EXPECT_NE(whole.serials[0], whole.serials[1]);
        const auto stats = whole.decoder.stats();
        EXPECT_EQ(stats.frames, 2u);
        EXPECT_EQ(stats.bad_checksums + stats.broken_frames + stats.skipped_bytes, 0u);
        EXPECT_FALSE(whole.decoder.in_frame());

        // Split at every position, the frame followed by a second one in the second piece.
        const bytes_t second = wire_of({0x55});
        bytes_t two = wire;
        two.insert(two.end(), second.begin(), second.end());
        for (std::size_t k = 0; k <= wire.size(); ++k) {
            collector_t split;
            split.feed(two, 0, k);
            EXPECT_EQ(split.decoder.in_frame(), k > 0 && k < wire.size()) << "split at " << k;
            split.feed(two, k, two.size());
            ASSERT_EQ(split.frames.size(), 2u) << "split at " << k;
            EXPECT_EQ(split.frames[0], c.payload) << "split at " << k;
            EXPECT_EQ(split.frames[1], bytes_t{0x55}) << "split at " << k;
        }
    }
}

TEST(Framing, EscapedSizeCountsTheThreeEscapedBytesTwice)
{
    for (int b = 0; b < 256; ++b) {
        const bool special = b == 0x1B || b == 0x82 || b == 0x83;
        EXPECT_EQ(net::framing_escaped_size(static_cast<std::uint8_t>(b)), special ? 2u : 1u) << b;
    }
}

// ---------------------------------------------------------------------------------------
// Decoding a damaged stream: garbage, cut frames, bad escapes and checksums.

struct noise_case_t {
    const char* name;
    bytes_t noise;
    std::uint64_t bad_checksums;
    std::uint64_t broken_frames;
    std::uint64_t skipped_bytes;
};

TEST(FrameDecoder, RecoversTheFrameAfterEveryKindOfDamage)
{
    const bytes_t good_payload{0x10, 0x20};
    const bytes_t good = wire_of(good_payload);
    const std::vector<noise_case_t> cases = {
        {"nothing", {}, 0, 0, 0},
        {"garbage outside a frame", {0x00, 0x55, 0xFF}, 0, 0, 3},
        {"lone escape and end bytes", {0x1B, 0x83, 0x1B, 0x83}, 0, 0, 4},
        {"start byte alone", {0x82}, 0, 1, 0},
        {"frame cut in its payload", {0x82, 0x41}, 0, 1, 0},
        {"frame cut after its end byte", {0x82, 0x41, 0x83}, 0, 1, 0},
        // The good frame's start byte is taken as an escaped payload byte or checksum: only a
        // rescan of the dropped frame finds it.
        {"frame cut after an escape", {0x82, 0x41, 0x1B}, 1, 0, 0},
        {"frame cut after the checksum's escape", {0x82, 0x41, 0x83, 0x1B}, 1, 0, 0},
        {"escape before an ordinary byte", {0x82, 0x1B, 0x41}, 0, 1, 0},
        {"escape before an ordinary byte, sum matching", {0x82, 0x1B, 0x41, 0x83, 0x41}, 0, 1, 2},
        {"escaped checksum not a special byte", {0x82, 0x41, 0x83, 0x1B, 0x41}, 0, 1, 0},
        {"end byte as checksum", {0x82, 0x41, 0x83, 0x83}, 0, 1, 0},
        {"bad checksum", {0x82, 0x41, 0x83, 0x40}, 1, 0, 0},
        {"bad checksum then garbage", {0x82, 0x41, 0x83, 0x40, 0x07}, 1, 0, 1},
        {"payload over the limit", bytes_t(300, 0x82), 0, 300, 0},
        {"long payload over the limit",
         [] {
             bytes_t b{0x82};
             b.resize(300, 0x41);
             return b;
         }(),
         0, 1, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes_t stream = c.noise;
        stream.insert(stream.end(), good.begin(), good.end());
        for (const std::size_t piece : {stream.size(), std::size_t{1}}) {
            collector_t d(256);
            for (std::size_t i = 0; i < stream.size(); i += piece)
                d.feed(stream, i, std::min(stream.size(), i + piece));
            ASSERT_EQ(d.frames.size(), 1u) << "pieces of " << piece;
            EXPECT_EQ(d.frames[0], good_payload);
            const auto stats = d.decoder.stats();
            EXPECT_EQ(stats.frames, 1u);
            EXPECT_EQ(stats.bad_checksums, c.bad_checksums);
            EXPECT_EQ(stats.broken_frames, c.broken_frames);
            EXPECT_EQ(stats.skipped_bytes, c.skipped_bytes);
            EXPECT_FALSE(d.decoder.in_frame());
        }
    }
}

TEST(FrameDecoder, PayloadLimitIsInclusive)
{
    collector_t d(256);
    d.feed(wire_of(bytes_t(256, 0x82)));
    d.feed(wire_of(bytes_t(257, 0x01)));
    d.feed(wire_of({0x02}));
    ASSERT_EQ(d.frames.size(), 2u);
    EXPECT_EQ(d.frames[0], bytes_t(256, 0x82));
    EXPECT_EQ(d.frames[1], bytes_t{0x02});
    EXPECT_EQ(d.decoder.stats().broken_frames, 1u);
}

TEST(FrameDecoder, RandomNoiseBetweenFramesLosesNoFrame)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> noise_length(0, 12);
    std::uniform_int_distribution<std::size_t> piece(1, 64);
    for (const bool nasty : {false, true}) {
        SCOPED_TRACE(nasty ? "noise full of framing bytes" : "uniform noise");
        std::vector<bytes_t> sent;
        bytes_t stream;
        for (int i = 0; i < 500; ++i) {
            const bytes_t noise =
                nasty ? nasty_bytes(rng, noise_length(rng)) : random_bytes(rng, noise_length(rng));
            stream.insert(stream.end(), noise.begin(), noise.end());
            sent.push_back(nasty_bytes(rng, length(rng)));
            const bytes_t wire = wire_of(sent.back());
            stream.insert(stream.end(), wire.begin(), wire.end());
        }
        collector_t d;
        for (std::size_t i = 0; i < stream.size();) {
            const std::size_t n = std::min(stream.size() - i, piece(rng));
            d.feed(stream, i, i + n);
            i += n;
        }
        // Noise may hold a valid frame of its own; every frame sent arrives, in order.
        std::size_t found = 0;
        for (const auto& f : d.frames)
            if (found < sent.size() && f == sent[found])
                ++found;
        EXPECT_EQ(found, sent.size());
        EXPECT_LT(d.frames.size(), sent.size() + sent.size() / 10);
    }
}

// The decoding rules read literally, on the whole stream: after a dropped frame, hunt again
// from the byte after its start byte. Slow on some inputs, but plainly what the rules say.
struct reference_result_t {
    std::vector<bytes_t> frames;
    net::frame_decoder_t::stats_t stats;
    bool in_frame = false;
};

reference_result_t reference_decode(const bytes_t& s, std::size_t max_payload)
{
    reference_result_t r;
    const auto special = [](std::uint8_t b) { return b == 0x1B || b == 0x82 || b == 0x83; };
    std::size_t seen = 0; // bytes before this one were read before and are not counted again
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] != 0x82) {
            if (pos >= seen)
                ++r.stats.skipped_bytes;
            seen = std::max(seen, pos + 1);
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const bool counted = start >= seen;
        enum class state_e { payload, escape, checksum, checksum_escape } state = state_e::payload;
        enum class end_e { open, good, bad_sum, broken, restart } how = end_e::open;
        bytes_t payload;
        std::uint8_t sum = 0;
        const auto add = [&](std::uint8_t b) {
            if (payload.size() >= max_payload)
                return false;
            payload.push_back(b);
            sum = static_cast<std::uint8_t>(sum + b);
            return true;
        };
        const auto check = [&](std::uint8_t b) { return b == sum ? end_e::good : end_e::bad_sum; };
        std::size_t i = start + 1;
        for (; i < s.size() && how == end_e::open; ++i) {
            const std::uint8_t b = s[i];
            switch (state) {
            case state_e::payload:
                if (b == 0x82)
                    how = end_e::restart;
                else if (b == 0x1B)
                    state = state_e::escape;
                else if (b == 0x83)
                    state = state_e::checksum;
                else if (!add(b))
                    how = end_e::broken;
                break;
            case state_e::escape:
                if (!special(b) || !add(b))
                    how = end_e::broken;
                state = state_e::payload;
                break;
            case state_e::checksum:
                if (b == 0x82)
                    how = end_e::restart;
                else if (b == 0x1B)
                    state = state_e::checksum_escape;
                else
                    how = b == 0x83 ? end_e::broken : check(b);
                break;
            case state_e::checksum_escape:
                how = special(b) ? check(b) : end_e::broken;
                break;
            }
        }
        if (how == end_e::open) {
            r.in_frame = true;
            break;
        }
        if (how == end_e::restart)
            --i; // the start byte that broke the frame is read again, as the next frame's
        seen = std::max(seen, i);
        if (how == end_e::good) {
            r.frames.push_back(payload);
            ++r.stats.frames;
            pos = i;
            continue;
        }
        if (counted)
            ++(how == end_e::bad_sum ? r.stats.bad_checksums : r.stats.broken_frames);
        pos = start + 1;
    }
    return r;
}

// Streams built from the pieces that trouble a decoder: lone and escaped framing bytes, bad
// escapes, good frames, frames whose checksum matches only a frame hidden in them.
bytes_t hostile_stream(std::mt19937& rng, std::size_t pieces)
{
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::size_t> length(0, 12);
    bytes_t out;
    const auto put = [&](std::initializer_list<std::uint8_t> b) { out.insert(out.end(), b); };
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::uint8_t any = random_bytes(rng, 1)[0];
        switch (kind(rng)) {
        case 0: put({0x82}); break;
        case 1:
        case 2: put({0x1B, 0x82}); break;
        case 3: put({0x1B, any}); break;
        case 4: put({0x83}); break;
        case 5: put({0x83, any}); break;
        case 6: put({0x1B, 0x83}); break;
        case 7: put({any}); break;
        default: {
            const bytes_t wire = wire_of(nasty_bytes(rng, length(rng)));
            out.insert(out.end(), wire.begin(), wire.end());
        }
        }
    }
    return out;
}

TEST(FrameDecoder, FindsTheSameFramesAsHuntingAgainAfterEachDroppedFrame)
{
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<std::size_t> piece(1, 40);
    for (const std::uint32_t max_payload : {0u, 1u, 3u, 8u, 64u, net::frame_decoder_t::default_max_payload}) {
        for (int round = 0; round < 300; ++round) {
            const bytes_t stream = round % 3 == 0 ? nasty_bytes(rng, 300)
                                   : round % 3 == 1 ? random_bytes(rng, 300)
                                                    : hostile_stream(rng, 120);
            SCOPED_TRACE(testing::Message() << "limit " << max_payload << ", round " << round);
            const reference_result_t expected = reference_decode(stream, max_payload);
            collector_t d(max_payload);
            for (std::size_t i = 0; i < stream.size();) {
                const std::size_t n = std::min(stream.size() - i, piece(rng));
                d.feed(stream, i, i + n);
                i += n;
            }
            ASSERT_EQ(d.frames, expected.frames);
            const auto stats = d.decoder.stats();
            EXPECT_EQ(stats.frames, expected.stats.frames);
            EXPECT_EQ(stats.bad_checksums, expected.stats.bad_checksums);
            EXPECT_EQ(stats.broken_frames, expected.stats.broken_frames);
            EXPECT_EQ(stats.skipped_bytes, expected.stats.skipped_bytes);
            EXPECT_EQ(d.decoder.in_frame(), expected.in_frame);
        }
    }
}

// Start bytes hidden in long runs of escaped start bytes, ended in each way a frame can end.
TEST(FrameDecoder, LongRunsOfHiddenStartBytesEndLikeTheRules)
{
    const bytes_t good = wire_of({0x10, 0x20});
    const auto run = [](std::size_t n, std::initializer_list<std::uint8_t> tail) {
        bytes_t b{0x82};
        for (std::size_t i = 0; i < n; ++i) {
            b.push_back(0x1B);
            b.push_back(0x82);
        }
        b.insert(b.end(), tail);
        return b;
    };
    // 0x82 * 3 = 0x86: the frame hidden after the first three payload bytes matches 0x82 * k.
    const std::vector<bytes_t> streams = {
        run(500, {0x1B, 0x41}),             // bad escape
        run(500, {0x83, 0x83}),             // end byte as checksum
        run(500, {0x82}),                   // restart
        run(500, {0x83, 0x05}),             // every sum is even: no frame matches
        run(500, {0x41, 0x83, 0x1B, 0x82}), // every sum is odd, then a frame begins at the checksum
        run(5, {0x83, static_cast<std::uint8_t>(3 * 0x82)}), // the frame hidden after two bytes
        run(300, {}),                       // over the limit: a hidden frame goes on
    };
    for (std::size_t k = 0; k < streams.size(); ++k) {
        for (const std::uint32_t max_payload : {256u, 16u}) {
            SCOPED_TRACE(testing::Message() << "stream " << k << ", limit " << max_payload);
            bytes_t stream = streams[k];
            stream.insert(stream.end(), good.begin(), good.end());
            const reference_result_t expected = reference_decode(stream, max_payload);
            collector_t d(max_payload);
            d.feed(stream);
            EXPECT_EQ(d.frames, expected.frames);
            EXPECT_EQ(d.frames.back(), (bytes_t{0x10, 0x20}));
            const auto stats = d.decoder.stats();
            EXPECT_EQ(stats.bad_checksums, expected.stats.bad_checksums);
            EXPECT_EQ(stats.broken_frames, expected.stats.broken_frames);
            EXPECT_EQ(stats.skipped_bytes, expected.stats.skipped_bytes);
        }
    }
}

TEST(FrameDecoder, DropsAndCountsEachFrameWithABadChecksum)
{
    collector_t d;
    std::vector<bytes_t> payloads = {{0x01}, {0x02, 0x03}, {0x04}, {}, {0x05, 0x06, 0x07}};
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        bytes_t wire = wire_of(payloads[i]);
        if (i % 2 == 1)
            wire.back() ^= 0x40; // still no special byte
        d.feed(wire);
    }
    EXPECT_EQ(d.frames, (std::vector<bytes_t>{{0x01}, {0x04}, {0x05, 0x06, 0x07}}));
    const auto stats = d.decoder.stats();
    EXPECT_EQ(stats.frames, 3u);
    EXPECT_EQ(stats.bad_checksums, 2u);
    EXPECT_EQ(stats.broken_frames, 0u);
}

TEST(FrameDecoder, ResetForgetsAPartialFrameAndAThrowingHandlerLeavesItHunting)
{
    int calls = 0;
    bytes_t last;
    net::frame_decoder_t d([&](net::packet_t& p) {
        ++calls;
        last = bytes_of(p);
        if (p.size() == 1 && p[0] == 0xEE)
            throw std::runtime_error("handler failed");
    });
    const bytes_t partial = {0x82, 0x10, 0x20};
    d.feed(partial.data(), partial.size());
    EXPECT_TRUE(d.in_frame());
    d.reset();
    EXPECT_FALSE(d.in_frame());
    const bytes_t tail = {0x30, 0x83, 0x30};
    d.feed(tail.data(), tail.size()); // the rest of the forgotten frame is garbage now
    EXPECT_EQ(calls, 0);

    const bytes_t boom = wire_of({0xEE});
    EXPECT_THROW(d.feed(boom.data(), boom.size()), std::runtime_error);
    EXPECT_FALSE(d.in_frame());
    const bytes_t next = wire_of({0x42});
    d.feed(next.data(), next.size());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(last, bytes_t{0x42});
}

} // namespace
