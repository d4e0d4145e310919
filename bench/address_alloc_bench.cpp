// Address allocation: full allocation of generated plants (built as an installer builds them,
// the addresses not handed out yet), a re-run on an allocated plant, one drop (a new
// unit dropped on a sub-block of a 10k plant), and the free-block search alone.
#include <benchmark/benchmark.h>

#include <random>

#include "addressing/address_bitmap.hpp"
#include "addressing/allocation.hpp"
#include "core/device_type.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "gui/headless_factory.hpp"
#include "users/real_plant.hpp"

namespace {

using plant::addresses::address_bitmap_t;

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

// One drop on a 10k plant: a unit added to the last sub-block as the drop builds it (its
// telephone pad and link steps), then the allocation from the new unit, as the drop runs it.
// Argument 0: the sub-block as generated (60 to 100 units); 1: filled up, so that the drop
// takes its last free place.
void BM_DropOnFullPad(benchmark::State& state)
{
    // The unit type's wizard is made (never shown) on a headless display.
    gui::headless::environment_t display;
    test::real_plant_t made = test::make_real_plant(10000, 5);
    doc::document_t& document = *made.document;
    const plant::vertex_handle_t block = made.sub_blocks.back();
    const plant::tree_walk_categories_t walker(plant::tree_categories());
    if (state.range(0) != 0) {
        // Filled up: the drop takes the sub-block's last free place.
        std::size_t room = 0;
        {
            doc::transaction_t transaction(document);
            while (test::build_real_node(document, doc::typeinfo::gsm_user, block, L"Extra"))
                ++room;
        }
        document.undo(document);
        doc::transaction_t transaction(document);
        for (std::size_t n = 1; n < room; ++n)
            test::build_real_node(document, doc::typeinfo::gsm_user, block, L"Extra " + std::to_wstring(n));
        plant::addresses::allocate_addresses(document, walker, made.root);
    }
    std::size_t records = 0, promotions = 0;
    for (auto _ : state) {
        doc::transaction_t transaction(document);
        const plant::vertex_handle_t added = test::build_real_node(document, doc::typeinfo::gsm_user, block, L"Dropped");
        if (!added) {
            state.SkipWithError("the sub-block takes no further unit");
            break;
        }
        plant::addresses::allocate_addresses(document, walker, added);
        transaction.commit();
        state.PauseTiming();
        records = plant::addresses::last_allocation_stats().records;
        promotions = plant::addresses::last_allocation_stats().promotions;
        document.undo(document);
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
    state.counters["promotions"] = double(promotions);
}
BENCHMARK(BM_DropOnFullPad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
