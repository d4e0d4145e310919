// Address allocation: full allocation of generated plants (built as an installer builds them,
// the addresses not handed out yet), a re-run on an allocated plant, one device added to a
// full pad at several depths, and the free-block search alone.
#include <benchmark/benchmark.h>

#include <random>

#include "addressing/address_bitmap.hpp"
#include "addressing/allocation.hpp"
#include "common/addressing/address_plant_generator.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "users/real_plant.hpp"

namespace {

using plant::addresses::address_bitmap_t;

struct fixture_t {
    explicit fixture_t(std::size_t devices, unsigned seed = 5) : builder(document)
    {
        test::address_plant_options_t options;
        options.category = 0;
        options.devices = devices;
        options.blocks = devices / 40 + 1;
        options.max_depth = 4;
        options.seed = seed;
        made = test::generate_address_plant(builder, options);
    }
    void allocate(plant::vertex_handle_t start)
    {
        doc::transaction_t transaction(document);
        plant::addresses::allocate_addresses(document, walker, start);
    }

    test::test_document_t document;
    test::address_plant_t builder;
    test::generated_address_plant_t made;
    plant::tree_walk_categories_t walker{plant::tree_categories()};
};

void allocate_all(test::real_plant_t& made)
{
    doc::transaction_t transaction(*made.document);
    plant::addresses::allocate_addresses(*made.document, plant::tree_walk_categories_t(plant::tree_categories()),
                                         made.root);
}

void BM_FullAllocation(benchmark::State& state)
{
    std::size_t commands = 0, records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<test::real_plant_t>(test::make_real_plant(std::size_t(state.range(0)), 5, false));
        state.ResumeTiming();
        allocate_all(*made);
        state.PauseTiming();
        commands = plant::addresses::last_allocation_stats().changes;
        records = plant::addresses::last_allocation_stats().records;
        made.reset();
        state.ResumeTiming();
    }
    state.counters["commands"] = double(commands);
    state.counters["records"] = double(records);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FullAllocation)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_Rerun(benchmark::State& state)
{
    test::real_plant_t made = test::make_real_plant(std::size_t(state.range(0)), 5);
    for (auto _ : state)
        allocate_all(made);
    state.counters["commands"] = double(plant::addresses::last_allocation_stats().changes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Rerun)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// A 10k plant, and below the root a chain of blocks `depth` deep whose last block's pad of
// single addresses is full: one more device there grows it, and the growth climbs.
void BM_DropOnFullPad(benchmark::State& state)
{
    fixture_t fixture(10000);
    plant::vertex_handle_t parent = fixture.builder.root;
    for (int d = 0; d < state.range(0); ++d)
        parent = fixture.builder.block(parent, 0);
    for (int i = 0; i < 16; ++i)
        fixture.builder.device(parent, 0);
    fixture.allocate(fixture.builder.root);
    std::size_t records = 0, promotions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plant::vertex_handle_t added = fixture.builder.device(parent, 0);
        state.ResumeTiming();
        fixture.allocate(added);
        state.PauseTiming();
        records = plant::addresses::last_allocation_stats().records;
        promotions = plant::addresses::last_allocation_stats().promotions;
        fixture.document.undo(fixture.document);
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
    state.counters["promotions"] = double(promotions);
}
BENCHMARK(BM_DropOnFullPad)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// ---- the search alone -------------------------------------------------------------------------

// The search as first described: from the start every time, skipping full words one by one.
std::size_t plain_search(const address_bitmap_t& bitmap, std::size_t count, std::size_t start)
{
    const auto& words = bitmap.words();
    std::size_t candidate = (start + count - 1) / count * count;
    for (;; candidate += count) {
        if (candidate / 32 < words.size() && words[candidate / 32] == 0xFFFFFFFFu) {
            candidate = ((candidate / 32 + 1) * 32 + count - 1) / count * count - count;
            continue;
        }
        if (bitmap.range_is_free(candidate, count))
            return candidate;
    }
}

enum fill_e { empty_e, half_e, hole_at_end_e };

address_bitmap_t make_bitmap(fill_e fill, std::size_t units)
{
    address_bitmap_t bitmap;
    std::mt19937 random(3);
    if (fill == half_e)
        for (std::size_t u = 0; u < units; ++u)
            if (random() & 1)
                bitmap.set(u);
    if (fill == hole_at_end_e)
        bitmap.mark(0, units - 256);
    return bitmap;
}

template <bool Plain>
void BM_FreeBlockSearch(benchmark::State& state)
{
    const auto fill = fill_e(state.range(0));
    const std::size_t count = std::size_t(state.range(1));
    const address_bitmap_t bitmap = make_bitmap(fill, std::size_t(1) << 18);
    for (auto _ : state)
        benchmark::DoNotOptimize(Plain ? plain_search(bitmap, count, 1) : bitmap.find_free_block(count, 1));
}
BENCHMARK_TEMPLATE(BM_FreeBlockSearch, false)->ArgsProduct({{empty_e, half_e, hole_at_end_e}, {1, 8, 256}});
BENCHMARK_TEMPLATE(BM_FreeBlockSearch, true)->ArgsProduct({{empty_e, half_e, hole_at_end_e}, {1, 8, 256}});

// One flat pad receiving m single-address children: search and mark each in turn.
template <bool Plain>
void BM_FillFlatPad(benchmark::State& state)
{
    const std::size_t m = std::size_t(state.range(0));
    for (auto _ : state) {
        address_bitmap_t bitmap;
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t g = Plain ? plain_search(bitmap, 1, 1) : bitmap.find_free_block(1, 1);
            bitmap.mark(g, 1);
        }
        benchmark::DoNotOptimize(bitmap.count());
    }
}
BENCHMARK_TEMPLATE(BM_FillFlatPad, false)->Arg(65536)->Arg(262144)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FillFlatPad, true)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
