// The trace log on the reader threads' path: appending a packet record (with the program's
// secret finder and a listener, as in the running program) into a full ring, and decoding a
// record for the trace window.
#include <benchmark/benchmark.h>

#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"

#include <vector>

namespace {

std::vector<std::uint8_t> programming_packet(std::size_t size)
{
    std::vector<std::uint8_t> bytes{1};
    while (bytes.size() + 7 <= size) {
        const std::uint8_t item[] = {26, 0, 4, 1, 2, 3, 4};
        bytes.insert(bytes.end(), std::begin(item), std::end(item));
    }
    return bytes;
}

void BM_TraceAppend(benchmark::State& state)
{
    net::trace_log_t log(10000, 1 << 20);
    auto finder = log.add_secret_finder(net::mark_programming_secrets);
    auto listener = log.subscribe([](net::trace_log_t::change_t, const net::trace_record_t*) {});
    const auto bytes = programming_packet(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            log.append(net::make_trace_packet(net::trace_direction_t::sent, 0x21, bytes.data(), bytes.size(), 1)));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_TraceAppend)->Arg(8)->Arg(64)->Arg(512);

void BM_TraceDecode(benchmark::State& state)
{
    const auto bytes = programming_packet(64);
    const auto record = net::make_trace_packet(net::trace_direction_t::sent, 0x21, bytes.data(), bytes.size(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(net::decode_trace_record(record).text());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceDecode);

} // namespace
