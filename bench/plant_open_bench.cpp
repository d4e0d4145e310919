// Opening a plant file as the main window opens it: the file read (on the worker thread of the
// progress dialog, as the program reads it), the loaded plant brought up
// to date and checked (the upgrade with its address allocation, the notice of what no view
// shows), and the views filled (the devices view and the unit view on a headless notebook).
// The plants are generated as an installer builds them (50k devices by default, so plants the
// program opens) and saved to a temporary file in the XML and in the text form; expat's xmlwf
// on the same XML file is timed beside them, and each open case reports its time over xmlwf's
// ("x_xmlwf"; the goal for the XML form is at most 2).
//
// The family plants (bench/family_plant.hpp: blocks with panels, units and receivers, I/O
// modules, IP monitors) are opened the same way at 1k/10k/50k, and the load preparation (the
// whole-plant copy the background checks take at their first commit) is timed on its own on
// the plant as loaded. Every open case counts the process's CPU time per open ("cpu_ms": the
// read runs on the progress dialog's worker thread).
//
//   build/<dir>/bench/plant_open_bench --benchmark_filter=.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/view.hpp"
#include "family_plant.hpp"
#include "gui/headless_factory.hpp"
#include "programming/background_update.hpp"
#include "shell/dialog_general.hpp"
#include "users/real_plant.hpp"
#include "views/devices_view.hpp"
#include "views/view_users.hpp"
#include "xmlwf_run.hpp"

namespace {

// A folder of its own for the run's files, removed at the end; or the folder named by
// LZ_OPEN_BENCH_FOLDER, kept with the plant files (to open them in the program:
// tools/startup_time.sh takes one).
struct bench_folder_t {
    bench_folder_t()
    {
        if (const char* named = std::getenv("LZ_OPEN_BENCH_FOLDER"); named && *named) {
            std::error_code error;
            std::filesystem::create_directories(named, error);
            path = named;
            keep = true;
            return;
        }
        char pattern[] = "/tmp/lz-open-bench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            path = made;
    }
    ~bench_folder_t()
    {
        std::error_code error;
        if (!path.empty() && !keep)
            std::filesystem::remove_all(path, error);
    }
    std::string path;
    bool keep = false;
};

const std::string& bench_folder()
{
    static const bench_folder_t folder;
    return folder.path;
}

enum class plant_kind_e { gsm_e, family_e };

// The plant of that size and kind saved in that form, generated and written once. A family plant
// is built on a headless display of its own: call this before the caller makes one.
std::string plant_file(std::size_t devices, bool text, plant_kind_e kind = plant_kind_e::gsm_e)
{
    const std::string path = bench_folder() + (kind == plant_kind_e::family_e ? "/family-" : "/plant-") +
                             std::to_string(devices) + (text ? ".txt" : ".quor-zefra");
    if (!std::filesystem::exists(path)) {
        if (kind == plant_kind_e::family_e) {
            auto made = bench::make_family_plant(devices, 5);
            doc::save_document_file(*made.document, from_utf8(path));
        } else {
            auto made = test::make_real_plant(devices, 42);
            doc::save_document_file(*made.document, from_utf8(path));
        }
    }
    return path;
}

// The CPU time of the whole process so far, in seconds.
double process_cpu_seconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The fastest of three xmlwf runs on the file, measured once per file.
double xmlwf_reference(const std::string& path)
{
    static std::map<std::string, double> measured;
    auto [slot, added] = measured.try_emplace(path, 0.0);
    if (added) {
        double best = -1;
        for (int i = 0; i < 3; ++i) {
            const double seconds = bench::run_xmlwf(path);
            if (seconds >= 0 && (best < 0 || seconds < best))
                best = seconds;
        }
        slot->second = best;
    }
    return slot->second;
}

// The main window's views notebook as the documents see it.
class notebook_sink_t : public doc::caption_sink_t {
public:
    explicit notebook_sink_t(gui::widget_factory_t* notebook) : notebook_(notebook) {}
    void set_title(const std::wstring& title) override { title_ = title; }
    gui::widget_factory_t* get_widget_factory() override { return notebook_; }

private:
    gui::widget_factory_t* notebook_;
    std::wstring title_;
};

void open_plant(benchmark::State& state, bool text, plant_kind_e kind = plant_kind_e::gsm_e)
{
    const auto devices = static_cast<std::size_t>(state.range(0));
    if (kind == plant_kind_e::family_e) {
        plant_file(devices, text, kind);
        bench::install_family_types();
    }
    test::install_real_plant_types();
    doc::install_plant_views();
    doc::install_unit_view();
    gui::headless::environment_t display;
    // The file is read as the program reads it: on the progress dialog's worker thread, the
    // dialog's gauge following it on this thread.
    const doc::progress_hook_t previous = gui::install_progress_hook();
    display.on_every_modal([&display](gui::headless::window_t& dialog) {
        display.pump_until([&dialog] { return dialog.is_ended(); }, std::chrono::minutes(10));
    });
    const std::string path = plant_file(devices, text, kind);
    const std::wstring wide = from_utf8(path);
    gui::headless::window_t frame(gui::headless::window_kind_e::frame_e);
    std::unique_ptr<gui::widget_factory_t> notebook(frame.make_notebook(nullptr));
    notebook_sink_t sink(notebook.get());
    std::size_t vertices = 0;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = process_cpu_seconds();
        std::shared_ptr<doc::document_t> document(doc::open_document_file(wide));
        if (!document) {
            state.SkipWithError("the plant file did not open");
            break;
        }
        benchmark::DoNotOptimize(doc::loaded_plant_notice(document->plant_));
        document->create_views(&sink, nullptr, nullptr, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += process_cpu_seconds() - cpu_start;
        state.PauseTiming();
        vertices = document->plant_.num_vertices();
        document.reset();
        notebook->remove_page(-1);
        state.ResumeTiming();
    }
    doc::set_progress_hook(previous);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    if (state.iterations() > 0)
        state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    if (state.iterations() > 0) {
        const double reference = xmlwf_reference(plant_file(devices, false, kind));
        if (reference > 0)
            state.counters["x_xmlwf"] = seconds / static_cast<double>(state.iterations()) / reference;
    }
}

void BM_OpenPlantXml(benchmark::State& state) { open_plant(state, false); }
void BM_OpenPlantText(benchmark::State& state) { open_plant(state, true); }
void BM_OpenFamilyPlantXml(benchmark::State& state) { open_plant(state, false, plant_kind_e::family_e); }

// The load preparation alone, on the family plant as read: the whole copy with the candidate
// list, each time on a plant without a journal (as the load leaves it before the step).
void BM_FamilyLoadPreparation(benchmark::State& state)
{
    const std::string path = plant_file(static_cast<std::size_t>(state.range(0)), false, plant_kind_e::family_e);
    bench::install_family_types();
    gui::headless::environment_t display;
    std::shared_ptr<doc::document_t> document(doc::open_document_file(from_utf8(path)));
    if (!document) {
        state.SkipWithError("the plant file did not open");
        return;
    }
    plant::plant_t& plant = document->plant_;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plant.set_journal(nullptr);
        state.ResumeTiming();
        const double cpu_start = process_cpu_seconds();
        net::update_handler_background_t::prepare_loaded_copy(plant);
        cpu += process_cpu_seconds() - cpu_start;
    }
    plant.set_journal(nullptr);
    if (state.iterations() > 0)
        state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["vertices"] = static_cast<double>(plant.num_vertices());
}

// xmlwf on the same XML file: what merely parsing that much XML costs.
void BM_XmlwfReference(benchmark::State& state)
{
    const std::string path = plant_file(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state) {
        if (bench::run_xmlwf(path) < 0) {
            state.SkipWithError("xmlwf did not run (the expat package holds it)");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

} // namespace

BENCHMARK(BM_OpenPlantXml)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenPlantText)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenFamilyPlantXml)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FamilyLoadPreparation)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmlwfReference)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
