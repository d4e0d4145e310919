// The serial-number import at its largest: a file of 10 000 rows (the most a file may have)
// decoded, split and inserted as detached devices into a plant that already holds some,
// one undo step. Checked against the plant's size, so that the refusal of serial numbers
// already in the plant stays one look-up per row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/nodes.hpp"
#include "blocks/install.hpp"
#include "core/document_tarn.hpp"
#include "discovery/serial_import.hpp"
#include "receivers/install.hpp"
#include "users/real_plant.hpp"

namespace {

constexpr wchar_t bench_import_key[] = L"bench_import_block";

class bench_import_type_t : public doc::device_type_info_t {
public:
    std::wstring get_type_key() const override { return bench_import_key; }
    std::wstring get_display_name() const override { return L"Block"; }
    int get_product_code() const override { return 0x7FF0; }
    bool is_valid_identifier(const std::wstring& identifier, const doc::document_t*) const override
    {
        return doc::is_hex_digits(identifier, 6);
    }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        return document.add_vertex(boost::make_shared<plant::node_physical_t>(init.name, this, init.identifier));
    }
};

doc::device_type_info_t* bench_import_type()
{
    static bench_import_type_t type;
    return &type;
}
const doc::device_type_registrar_t bench_import_registrar(bench_import_key, &bench_import_type);

// Rows 0x7FF0,<6 hex digits> for serial numbers first .. first + count - 1.
std::string bench_import_file(int first, int count)
{
    std::string bytes = "Product code;Serial number\r\n";
    char row[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(row, sizeof row, "0x7FF0;%06x\r\n", first + i);
        bytes += row;
    }
    return bytes;
}

// Imports 9 999 rows (the header is the 10 000th line) into a plant holding `range(0)`
// devices of the same type, half of the rows naming devices the plant holds already.
void BM_ImportSerialNumbers(benchmark::State& state)
{
    const int held = int(state.range(0));
    const std::string bytes = bench_import_file(held / 2, 9999);
    std::size_t imported = 0;
    std::unique_ptr<test::test_document_t> plant_document;
    for (auto _ : state) {
        state.PauseTiming();
        plant_document = std::make_unique<test::test_document_t>();  // the previous one goes untimed
        test::test_document_t& document = *plant_document;
        test::doc_builder_t builder(document);
        char serial[16];
        for (int i = 0; i < held; ++i) {
            std::snprintf(serial, sizeof serial, "%06X", i);
            builder.device(L"Held", bench_import_type(), from_utf8(serial));
        }
        state.ResumeTiming();
        const plant::serial_import_report_t report =
            plant::import_serial_rows(document, plant::parse_serial_file(bytes, plant::encoding_utf8_e));
        imported = report.imported;
        benchmark::DoNotOptimize(imported);
    }
    state.counters["imported"] = double(imported);
}
BENCHMARK(BM_ImportSerialNumbers)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// Rows of the program's own Halvex Fenn receivers (product code 0x4C) into a Tarn plant: each
// new receiver asks whether the plant already holds a linked master. Counters: the rows
// imported and the plant's vertices after the import.
void BM_ImportHalvexReceivers(benchmark::State& state)
{
    test::install_real_plant_types();
    plant::install_blocks();
    plant::install_receivers();
    const int rows = int(state.range(0));
    std::string bytes = "Product code;Serial number\r\n";
    char row[32];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(row, sizeof row, "0x4C;4C%06X\r\n", i);
        bytes += row;
    }
    const plant::serial_file_t file = plant::parse_serial_file(bytes, plant::encoding_utf8_e);
    std::size_t imported = 0;
    std::size_t vertices = 0;
    std::unique_ptr<doc::document_t> document;
    for (auto _ : state) {
        state.PauseTiming();
        document.reset(doc::document_tarn_t::create(false));  // the previous one goes untimed
        state.ResumeTiming();
        imported = plant::import_serial_rows(*document, file).imported;
        vertices = document->plant_.num_vertices();
    }
    state.counters["imported"] = double(imported);
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_ImportHalvexReceivers)->Arg(1000)->Arg(3000)->Arg(9999)->Unit(benchmark::kMillisecond);

} // namespace
