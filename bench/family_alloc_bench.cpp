// Address allocation on plants of the bus families (bench/family_plant.hpp builds them, the
// addresses not handed out yet). Full allocation (the plant's first allocation), the same with
// the receivers named as their drops name them (many of one name, so the account user names
// count up from the same base), a re-run on the allocated plant, and the paste of a copy of the
// plant's main block (all its devices) beside it with the allocation that follows a paste.
//
// Counters: the plant's vertices, the commands of the allocation, and the end of the highest
// block placed in the Tarn category (`tarn_top`; the category ends at 0xD00000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "addressing/allocation.hpp"
#include "core/address_ranges.hpp"
#include "core/document_upgrade.hpp"
#include "family_plant.hpp"
#include "views/subgraph.hpp"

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

void full_allocation(benchmark::State& state, bool drop_names)
{
    std::size_t commands = 0, vertices = 0;
    double tarn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto made =
            std::make_unique<family_plant_t>(make_family_plant(std::size_t(state.range(0)), 5, drop_names));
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

void BM_FamilyFullAllocation(benchmark::State& state) { full_allocation(state, false); }
BENCHMARK(BM_FamilyFullAllocation)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_FamilyFullAllocationDropNames(benchmark::State& state) { full_allocation(state, true); }
BENCHMARK(BM_FamilyFullAllocationDropNames)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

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

// The paste of the main block's copy (read back from its clipboard text) into a second Ossel
// block of the plant with receivers named by their drops (the pasted IP receivers come without
// account user names), with the upgrade and the allocation of the pasted branch, as one
// change; undone after each run.
void BM_FamilyPasteBranch(benchmark::State& state)
{
    // The Ossel block's wizard is made (never shown) on a headless display.
    gui::headless::environment_t display;
    display.on_every_modal([](gui::headless::window_t& window) { window.end(1); });
    family_plant_t made = make_family_plant(std::size_t(state.range(0)), 5, true);
    allocate_all(made);
    doc::document_t& document = *made.document;
    const plant::tree_walk_categories_t walker(plant::tree_categories());
    plant::vertex_handle_t target = nullptr;
    {
        doc::transaction_t transaction(document);
        target = bench::must_build(document, L"block_ossel", made.server, L"Second");
        transaction.commit();
    }
    std::string text;
    {
        plant::subgraph_t copy;
        copy.build(document.plant_, walker, made.main);
        text = copy.to_text();
    }
    std::size_t pasted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plant::subgraph_t subgraph;
        subgraph.from_text(text);
        const std::size_t before = document.plant_.num_vertices();
        state.ResumeTiming();
        {
            doc::transaction_t transaction(document);
            const plant::vertex_handle_t result = subgraph.paste(document, target, true);
            if (!result) {
                state.SkipWithError("the copy of the main block was not pasted");
                break;
            }
            doc::upgrade_subtree(document, result);
            plant::addresses::allocate_addresses(document, walker, result);
            transaction.commit();
        }
        state.PauseTiming();
        pasted = document.plant_.num_vertices() - before;
        document.undo(document);
        state.ResumeTiming();
    }
    state.counters["pasted"] = double(pasted);
    state.counters["commands"] = double(plant::addresses::last_allocation_stats().changes);
    state.counters["vertices"] = double(document.plant_.num_vertices());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FamilyPasteBranch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

} // namespace
