// The devices view's tree of a generated plant (built as an installer builds them: one GSM
// panel with its modules, sub-blocks of units with their telephones), headless: opening the
// view (the root and its children), the whole tree expanded, the update of a fully shown tree
// after one change, and one edit with everything the GUI thread does after it.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/document.hpp"
#include "core/nodes.hpp"
#include "devtypes/property_page.hpp"
#include "gui/headless_factory.hpp"
#include "programming/background_update.hpp"
#include "users/real_plant.hpp"
#include "views/devices_view.hpp"

namespace {

struct fixture_t {
    explicit fixture_t(std::size_t devices)
        : made(test::make_real_plant(devices, 7)), frame(gui::headless::window_kind_e::frame_e)
    {
        notebook.reset(frame.make_notebook(nullptr));
    }
    doc::document_t& document() { return *made.document; }

    test::real_plant_t made;
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
};

void BM_OpenDevicesView(benchmark::State& state)
{
    fixture_t fixture(std::size_t(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        auto view = doc::view_tree_t::create(fixture.document(), fixture.notebook.get());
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
        auto view = doc::view_tree_t::create(fixture.document(), fixture.notebook.get());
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
    ->Complexity(benchmark::oNLogN);

// The update of a fully expanded tree for a change at the root.
void BM_ApplyOneChange(benchmark::State& state)
{
    fixture_t fixture(std::size_t(state.range(0)));
    auto view = doc::view_tree_t::create(fixture.document(), fixture.notebook.get());
    view->wrapper().expand_to_depth(view->plant_tree()->get_first_child(nullptr), 16);
    for (auto _ : state)
        view->refresh({fixture.made.root});
    state.counters["items"] = double(view->wrapper().item_count());
}
BENCHMARK(BM_ApplyOneChange)->Arg(10000)->Unit(benchmark::kMillisecond);

// One edit as the program makes it: the devices view attached to the document with the
// edited unit's item shown and selected (its property page open), the background update
// handler installed; the page's apply renames the unit (one transaction), and the commit
// refreshes the views (tree update, page refresh) and hands the change to the handler. The
// figure is the GUI thread's whole share; the handler's worker is stopped outside it.
void BM_OneEdit(benchmark::State& state)
{
    fixture_t fixture(std::size_t(state.range(0)));
    doc::document_t& document = fixture.document();
    auto view = doc::view_tree_t::create(document, fixture.notebook.get());
    document.add_view(view);
    auto handler = std::make_shared<net::update_handler_background_t>([](std::uint32_t) {},
                                                                      [](std::function<void()>) {});
    document.set_update_handler(handler);
    const plant::vertex_handle_t unit = fixture.made.units[fixture.made.units.size() / 2];
    view->wrapper().expand_to_depth(view->plant_tree()->get_first_child(nullptr), 16);
    gui::tree_item_t* item = view->wrapper().find_item(unit);
    view->on_selection_changed(item);
    int round = 0;
    auto rename = [&] {
        const auto& node = dynamic_cast<const plant::node_named_t&>(document.plant_.data(unit));
        const std::wstring name = L"Flat renamed " + std::to_wstring(++round);
        doc::details::apply_node_copy(
            document, unit, node,
            [&](plant::vertex_data_t& copy) { dynamic_cast<plant::node_named_t&>(copy).name_ = name; },
            [](const plant::vertex_data_t&, const plant::vertex_data_t&) { return false; });
    };
    // The first edit after a load also starts the handler's copy of the plant (timed on its
    // own in background_update_bench): the figure is that of every edit after it.
    rename();
    handler->cancel();
    handler->wait_idle();
    for (auto _ : state) {
        rename();
        state.PauseTiming();
        handler->cancel();
        handler->wait_idle();
        state.ResumeTiming();
    }
    state.counters["items"] = double(view->wrapper().item_count());
    document.set_update_handler(nullptr);
}
BENCHMARK(BM_OneEdit)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
