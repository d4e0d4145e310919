// The address tools on allocated generated plants (built as an installer builds them): the
// structure check and the report rows with both renderings.
#include <benchmark/benchmark.h>

#include "addressing/address_check.hpp"
#include "addressing/address_report.hpp"
#include "addressing/allocation.hpp"
#include "users/real_plant.hpp"

namespace {

void BM_StructureCheck(benchmark::State& state)
{
    const test::real_plant_t made = test::make_real_plant(std::size_t(state.range(0)), 7);
    std::size_t errors = 0;
    for (auto _ : state)
        errors = plant::addresses::find_structure_errors(made.document->plant_).vertices.size();
    state.counters["errors"] = double(errors);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StructureCheck)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_AddressReports(benchmark::State& state)
{
    const test::real_plant_t made = test::make_real_plant(std::size_t(state.range(0)), 7);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto texts = plant::addresses::render_address_reports(
            plant::addresses::make_report_rows(made.document->plant_));
        bytes = texts.html.size() + texts.text.size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddressReports)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
