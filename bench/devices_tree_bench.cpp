// The devices view's tree of a generated plant (blocks nested four deep, devices spread over
// the root and the blocks), headless: opening the view (the root and its children), the
// whole tree expanded, and the update of a fully shown tree after one change.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/addressing/address_plant_generator.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "views/devices_view.hpp"

namespace {

struct fixture_t {
    explicit fixture_t(std::size_t devices) : builder(document), frame(gui::headless::window_kind_e::frame_e)
    {
        test::address_plant_options_t options;
        options.devices = devices;
        options.blocks = devices / 40 + 1;
        options.max_depth = 4;
        options.seed = 7;
        test::generate_address_plant(builder, options);
        notebook.reset(frame.make_notebook(nullptr));
    }
    test::test_document_t document;
    test::address_plant_t builder;
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
};

void BM_OpenDevicesView(benchmark::State& state)
{
    fixture_t fixture(std::size_t(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        auto view = doc::view_tree_t::create(fixture.document, fixture.notebook.get());
        items = view->wrapper().item_count();
        state.PauseTiming();
        view.reset();
        fixture.notebook->remove_page(-1);
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_OpenDevicesView)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DevicesTreeExpanded(benchmark::State& state)
{
    fixture_t fixture(std::size_t(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        auto view = doc::view_tree_t::create(fixture.document, fixture.notebook.get());
        view->wrapper().expand_to_depth(view->plant_tree()->get_first_child(nullptr), 16);
        items = view->wrapper().item_count();
        state.PauseTiming();
        view.reset();
        fixture.notebook->remove_page(-1);
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DevicesTreeExpanded)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One device renamed in a fully expanded tree: prune, new vertices, redecoration.
void BM_ApplyOneChange(benchmark::State& state)
{
    fixture_t fixture(std::size_t(state.range(0)));
    auto view = doc::view_tree_t::create(fixture.document, fixture.notebook.get());
    view->wrapper().expand_to_depth(view->plant_tree()->get_first_child(nullptr), 16);
    for (auto _ : state)
        view->refresh({fixture.builder.root});
    state.counters["items"] = double(view->wrapper().item_count());
}
BENCHMARK(BM_ApplyOneChange)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
