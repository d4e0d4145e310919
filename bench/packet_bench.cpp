// Packet writers, packet growth and programming values.
#include "devtypes/prog_value.hpp"
#include "link/packet.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A short command packet as node programming builds them: stays in the inline area.
void BM_WriteShortPacket(benchmark::State& state)
{
    std::uint32_t v = 0;
    for (auto _ : state) {
        net::packet_ostream_t os;
        os << net::u8_t(0xFE) << net::le32_t(v) << net::be16_t(v) << net::le16_t(v) << net::le24_t(v);
        benchmark::DoNotOptimize(os.data());
        ++v;
    }
}
BENCHMARK(BM_WriteShortPacket);

// 32-bit values written one after another: growth by doubling from the inline area.
void BM_WriteLe32(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        net::packet_ostream_t os;
        for (std::uint32_t i = 0; i < count; ++i)
            os << net::le32_t(i);
        benchmark::DoNotOptimize(os.data());
    }
    state.SetBytesProcessed(state.iterations() * count * 4);
}
BENCHMARK(BM_WriteLe32)->Arg(16)->Arg(32)->Arg(1024)->Arg(64 * 1024);

// Byte-by-byte growth versus one bulk append of the same size.
void BM_PushBackGrowth(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        net::packet_t p;
        for (std::uint32_t i = 0; i < count; ++i)
            p.push_back(static_cast<std::uint8_t>(i));
        benchmark::DoNotOptimize(p.data());
    }
    state.SetBytesProcessed(state.iterations() * count);
}
BENCHMARK(BM_PushBackGrowth)->Arg(128)->Arg(129)->Arg(4096)->Arg(1 << 20);

void BM_AppendBulk(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    net::packet_t source(count);
    for (std::uint32_t i = 0; i < count; ++i)
        source.push_back(static_cast<std::uint8_t>(i));
    for (auto _ : state) {
        net::packet_t p;
        p.append(source);
        benchmark::DoNotOptimize(p.data());
    }
    state.SetBytesProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendBulk)->Arg(128)->Arg(4096)->Arg(1 << 20);

// Filling a program pool with typed values, as a panel's programming does.
void BM_FillProgPool(benchmark::State& state)
{
    const auto count = static_cast<std::uint16_t>(state.range(0));
    for (auto _ : state) {
        net::prog_pool_t pool;
        pool.values_.reserve(count);
        for (std::uint16_t i = 0; i < count; ++i) {
            switch (i % 3) {
            case 0: pool.push_back(net::make_prog_value_u8(i, 1)); break;
            case 1: pool.push_back(net::make_prog_value_u16(i, i)); break;
            default: pool.push_back(net::make_prog_value_u32(i, i)); break;
            }
        }
        benchmark::DoNotOptimize(pool.values_.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FillProgPool)->Arg(100)->Arg(10000);

// Packing a pool into device packets item by item.
void BM_AppendPoolItems(benchmark::State& state)
{
    net::prog_pool_t pool;
    for (std::uint16_t i = 0; i < 1000; ++i)
        pool.push_back(net::make_prog_value_u32_u16(i, {i, i}));
    for (auto _ : state) {
        net::packet_t p;
        for (const auto& v : pool.values_)
            net::prog_pool_t::append_item(p, v);
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AppendPoolItems);

} // namespace
