// Programming 200 receivers of a Tarn plant (Program and Verify) to the device emulator's
// Tarn-bus receivers, played in-process, on the virtual clock of the test helper: the pauses
// and reply waits the bus mandates move that clock only. Counters per run: the mandated
// time (`mandated_s`, the virtual clock), the tool's own time for the same work (the real
// time of the run: building the records, the packets, the emulator's answers and its values
// file), and the tool's share of the whole (`tool_share`).
#include "common/receivers/receiver_bus_fixture.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int receiver_count = 200;

const wchar_t* const bench_models[] = {L"yr301", L"yr310", L"jqa", L"halvex_7_tarn", L"vosk_wifi", L"ro300", L"ulw"};

void BM_program_receivers(benchmark::State& state)
{
    rcv_test::layers_t layers;
    rcv_test::plant_t p;
    const auto block = p.block(30, 60);
    const auto units = p.pad(block, plant::tarnsubline_e);
    std::vector<plant::vertex_handle_t> receivers;
    for (int i = 0; i < receiver_count; ++i) {
        const auto flat = p.unit(L"Flat " + std::to_wstring(i), 0x1000 + static_cast<std::uint32_t>(i), units);
        wchar_t identifier[16];
        std::swprintf(identifier, 16, L"%08X", 0x60000000u + static_cast<unsigned>(i));
        const auto r = p.device(bench_models[i % std::size(bench_models)], L"R" + std::to_wstring(i), identifier,
                                0x2000 + static_cast<std::uint32_t>(i), p.pad(flat, plant::tarnreceiver_e));
        if (const auto calls = p.document.plant_.find_pad(r, plant::calls_e))
            p.attach(calls, flat);
        receivers.push_back(r);
    }
    double mandated_ms = 0;
    double tool_ms = 0;
    for (auto _ : state) {
        rcv_test::bus_helper_t helper(&p.document);
        for (int i = 0; i < receiver_count; ++i)
            helper.receiver(0x60000000u + static_cast<unsigned>(i), static_cast<std::uint16_t>(0x2000 + i));
        helper.options = rcv_test::run_options(true, true);
        const auto started = std::chrono::steady_clock::now();
        for (const auto r : receivers)
            if (!p.node<plant::node_physical_t>(r).program(helper, r))
                state.SkipWithError("a receiver did not verify");
        tool_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        mandated_ms += static_cast<double>(helper.clock().now_ms());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["mandated_s"] = mandated_ms / runs / 1000.0;
    state.counters["tool_ms"] = tool_ms / runs;
    state.counters["tool_share"] = tool_ms / (tool_ms + mandated_ms);
}

BENCHMARK(BM_program_receivers)->Unit(benchmark::kMillisecond);

} // namespace
