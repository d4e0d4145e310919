// Throughput of the bus framing: encoding and decoding frames of several sizes, beside a plain
// copy of the same bytes.
#include "link/framing.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Random payload bytes: about one in 85 needs an escape, as in ordinary traffic.
std::vector<std::uint8_t> random_payload(std::size_t n)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(byte(rng));
    return b;
}

void BM_Memcpy(benchmark::State& state)
{
    const auto payload = random_payload(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out(payload.size());
    for (auto _ : state) {
        std::memcpy(out.data(), payload.data(), payload.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(1024)->Arg(16384);

void BM_FrameEncode(benchmark::State& state)
{
    const auto payload = random_payload(static_cast<std::size_t>(state.range(0)));
    net::packet_t out(static_cast<std::uint32_t>(2 * payload.size() + 4));
    for (auto _ : state) {
        out.clear();
        net::append_frame(out, payload.data(), payload.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_FrameEncode)->Arg(64)->Arg(1024)->Arg(16384);

void BM_FrameDecode(benchmark::State& state)
{
    const auto payload = random_payload(static_cast<std::size_t>(state.range(0)));
    net::packet_t wire(0);
    net::append_frame(wire, payload.data(), payload.size());
    std::size_t delivered = 0;
    net::frame_decoder_t decoder([&](net::packet_t& p) { delivered += p.size(); });
    for (auto _ : state)
        decoder.feed(wire);
    if (delivered != state.iterations() * payload.size())
        state.SkipWithError("frames lost");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_FrameDecode)->Arg(64)->Arg(1024)->Arg(16384);

// Frames of 64 bytes fed in the pieces a serial read returns, with a few garbage bytes between
// them that the decoder has to skip.
void BM_FrameDecodeNoisyPieces(benchmark::State& state)
{
    const auto payload = random_payload(64);
    const auto noise = random_payload(8);
    net::packet_t stream(0);
    for (int i = 0; i < 64; ++i) {
        stream.append_bytes(noise.data(), static_cast<std::uint32_t>(noise.size()));
        net::append_frame(stream, payload.data(), payload.size());
    }
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    std::size_t frames = 0;
    net::frame_decoder_t decoder([&](net::packet_t&) { ++frames; });
    for (auto _ : state) {
        for (std::size_t i = 0; i < stream.size(); i += piece)
            decoder.feed(stream.data() + i, std::min<std::size_t>(piece, stream.size() - i));
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 64 * payload.size()));
}
BENCHMARK(BM_FrameDecodeNoisyPieces)->Arg(1)->Arg(16)->Arg(256);

// One megabyte that a noisy or hostile peer might send, beside one megabyte of random bytes:
// runs of n escaped start bytes behind a start byte, each run ending in a bad escape (kind 1) or
// in an end byte where the checksum belongs (kind 2). Every escaped start byte may begin a frame
// of its own, so these runs are the decoder's worst case; random bytes (kind 0) are its usual one.
std::vector<std::uint8_t> hostile_megabyte(int kind, std::size_t n)
{
    constexpr std::size_t size = 1 << 20;
    if (kind == 0)
        return random_payload(size);
    std::vector<std::uint8_t> b;
    b.reserve(size + 2 * n + 3);
    while (b.size() < size) {
        b.push_back(net::framing::start_byte);
        for (std::size_t i = 0; i < n; ++i) {
            b.push_back(net::framing::escape_byte);
            b.push_back(net::framing::start_byte);
        }
        if (kind == 1) {
            b.push_back(net::framing::escape_byte);
            b.push_back(0x41);
        } else {
            b.push_back(net::framing::end_byte);
            b.push_back(net::framing::end_byte);
        }
    }
    b.resize(size);
    return b;
}

void BM_FrameDecodeHostileMegabyte(benchmark::State& state)
{
    const auto stream = hostile_megabyte(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    std::size_t frames = 0;
    net::frame_decoder_t decoder([&](net::packet_t&) { ++frames; });
    for (auto _ : state) {
        decoder.feed(stream.data(), stream.size());
        decoder.reset();
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FrameDecodeHostileMegabyte)
    ->ArgNames({"kind", "run"})
    ->Args({0, 0})
    ->Args({1, 1000})
    ->Args({1, 8000})
    ->Args({2, 1000})
    ->Args({2, 8000})
    ->Unit(benchmark::kMillisecond);

} // namespace
