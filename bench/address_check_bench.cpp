// The address tools on allocated generated plants: the structure check and the report rows
// with both renderings.
#include <benchmark/benchmark.h>

#include "addressing/address_check.hpp"
#include "addressing/address_report.hpp"
#include "addressing/allocation.hpp"
#include "common/addressing/address_plant_generator.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"

namespace {

struct allocated_plant_t {
    explicit allocated_plant_t(std::size_t devices) : builder(document)
    {
        test::address_plant_options_t options;
        options.devices = devices;
        options.blocks = devices / 40 + 1;
        options.max_depth = 4;
        options.seed = 7;
        test::generate_address_plant(builder, options);
        doc::transaction_t transaction(document);
        plant::addresses::allocate_addresses(document, plant::tree_walk_categories_t(plant::tree_categories()),
                                             builder.root);
    }

    test::test_document_t document;
    test::address_plant_t builder;
};

void BM_StructureCheck(benchmark::State& state)
{
    allocated_plant_t fixture(std::size_t(state.range(0)));
    std::size_t errors = 0;
    for (auto _ : state)
        errors = plant::addresses::find_structure_errors(fixture.document.plant_).vertices.size();
    state.counters["errors"] = double(errors);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StructureCheck)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_AddressReports(benchmark::State& state)
{
    allocated_plant_t fixture(std::size_t(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto texts = plant::addresses::render_address_reports(
            plant::addresses::make_report_rows(fixture.document.plant_));
        bytes = texts.html.size() + texts.text.size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddressReports)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
