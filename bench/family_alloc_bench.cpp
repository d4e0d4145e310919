// Address allocation on plants of the bus families (bench/family_plant.hpp builds them, the
// addresses not handed out yet). Full allocation (the plant's first allocation) and a re-run on
// the allocated plant.
//
// Counters: the plant's vertices, the commands of the allocation, and the end of the highest
// block placed in the Tarn category (`tarn_top`; the category ends at 0xD00000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "addressing/allocation.hpp"
#include "core/address_ranges.hpp"
#include "family_plant.hpp"

namespace {

using bench::family_plant_t;
using bench::make_family_plant;

void allocate_all(family_plant_t& made)
{
    doc::transaction_t transaction(*made.document);
    plant::addresses::allocate_addresses(*made.document, plant::tree_walk_categories_t(plant::tree_categories()),
                                         made.root);
    transaction.commit();
}

// The end of the highest block an address pad holds in the Tarn category (0 to 0xCFFFFF).
double tarn_top(const plant::plant_t& plant)
{
    std::uint64_t top = 0;
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it)
        if (auto* pad = dynamic_cast<const plant::pad_address_t*>(&plant.data(*it));
            pad && plant::addresses::get_address_category(pad->start_) == 0)
            top = std::max<std::uint64_t>(top, std::uint64_t(pad->start_) + pad->block_size());
    return double(top);
}

void BM_FamilyFullAllocation(benchmark::State& state)
{
    std::size_t commands = 0, vertices = 0;
    double tarn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<family_plant_t>(make_family_plant(std::size_t(state.range(0)), 5));
        vertices = made->document->plant_.num_vertices();
        state.ResumeTiming();
        allocate_all(*made);
        state.PauseTiming();
        commands = plant::addresses::last_allocation_stats().changes;
        tarn = tarn_top(made->document->plant_);
        made.reset();
        state.ResumeTiming();
    }
    state.counters["commands"] = double(commands);
    state.counters["vertices"] = double(vertices);
    state.counters["tarn_top"] = tarn;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FamilyFullAllocation)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_FamilyRerun(benchmark::State& state)
{
    family_plant_t made = make_family_plant(std::size_t(state.range(0)), 5);
    allocate_all(made);
    for (auto _ : state)
        allocate_all(made);
    state.counters["commands"] = double(plant::addresses::last_allocation_stats().changes);
    state.counters["vertices"] = double(made.document->plant_.num_vertices());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FamilyRerun)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace
