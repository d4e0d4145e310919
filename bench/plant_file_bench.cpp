// The XML writer of plant files is checked against the library's XML archive on each plant
// before it is timed (this program registers its classes as the program does).
//
// Saving and loading plant files of generated plants (1k, 10k, 50k and 200k devices, built as
// an installer builds them, so plants the program opens) in the XML and the text archive, in
// MB/s of file bytes; and expat's xmlwf on the same XML file as a reference for what merely
// parsing that much XML costs.
//
//   build/<dir>/bench/plant_file_bench --benchmark_filter=.
#include <filesystem>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/plant_archive_io.hpp"
#include "users/real_plant.hpp"
#include "xmlwf_run.hpp"

namespace {

// A folder of its own for the run's files, removed at the end.
struct bench_folder_t {
    bench_folder_t()
    {
        char pattern[] = "/tmp/lz-plant-bench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            path = made;
    }
    ~bench_folder_t()
    {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    std::string path;
};

const std::string& bench_folder()
{
    static const bench_folder_t folder;
    return folder.path;
}

// One generated document per size, kept for the whole run.
doc::document_t& document_of(std::size_t devices)
{
    static std::map<std::size_t, std::unique_ptr<doc::document_t>> documents;
    auto& slot = documents[devices];
    if (!slot)
        slot = test::make_real_plant(devices, 42).document;
    return *slot;
}

std::string file_of(std::size_t devices, bool text)
{
    return bench_folder() + "/plant-" + std::to_string(devices) + (text ? ".txt" : ".quor-zefra");
}

// The file of that size and kind, written once.
std::string written_file(std::size_t devices, bool text)
{
    const std::string path = file_of(devices, text);
    if (!std::filesystem::exists(path))
        doc::save_document_file(document_of(devices), from_utf8(path));
    return path;
}

void report_size(benchmark::State& state, const std::string& path)
{
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_kB"] = static_cast<double>(size) / 1024.0;
}

// The document as the library's XML archive writes it, and as ours does (the characters).
std::wstring xml_characters(doc::document_t& document, bool library)
{
    doc::document_t* const pointer = &document;
    std::wostringstream out;
    if (library) {
        plant::prepare_archives();
        boost::archive::xml_woarchive archive(out, boost::archive::no_header | boost::archive::no_codecvt);
        out << plant::xml_archive_header();
        archive << boost::serialization::make_nvp("doc-gw", pointer);
        out << L"</boost_serialization>";
    } else {
        plant::write_archive(out, plant::archive_kind_e::xml_e,
                             [&](auto& archive) { archive << boost::serialization::make_nvp("doc-gw", pointer); });
    }
    return out.str();
}

void save(benchmark::State& state, bool text)
{
    const auto devices = static_cast<std::size_t>(state.range(0));
    doc::document_t& document = document_of(devices);
    if (!text && xml_characters(document, false) != xml_characters(document, true)) {
        state.SkipWithError("the XML writer's output differs from the library's");
        return;
    }
    const std::string path = file_of(devices, text) + ".saved" + (text ? ".txt" : "");
    for (auto _ : state)
        doc::save_document_file(document, from_utf8(path));
    report_size(state, path);
    state.counters["vertices"] = static_cast<double>(document.plant_.num_vertices());
}

void load(benchmark::State& state, bool text)
{
    const auto vertices = static_cast<std::size_t>(state.range(0));
    const std::string path = written_file(vertices, text);
    const std::wstring wide = from_utf8(path);
    for (auto _ : state) {
        auto document = doc::make_serialization_helper(wide)->load(wide);
        benchmark::DoNotOptimize(document.get());
    }
    report_size(state, path);
}

void BM_save_xml(benchmark::State& state) { save(state, false); }
void BM_save_text(benchmark::State& state) { save(state, true); }
void BM_load_xml(benchmark::State& state) { load(state, false); }
void BM_load_text(benchmark::State& state) { load(state, true); }

// expat's well-formedness check of the same XML file, as a separate process.
void BM_xmlwf_reference(benchmark::State& state)
{
    const std::string path = written_file(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state) {
        if (bench::run_xmlwf(path) < 0) {
            state.SkipWithError("xmlwf did not run (the expat package holds it)");
            break;
        }
    }
    report_size(state, path);
}

} // namespace

BENCHMARK(BM_save_xml)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_save_text)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_load_xml)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_load_text)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_xmlwf_reference)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();
