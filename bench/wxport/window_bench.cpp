// The program's main window on a display (the wxWidgets port, run under scripts/xvfb_run.sh): a
// family plant opened as File > Open opens it, then what an installer does in its devices view,
// each step followed by everything the toolkit and the program do until the window is idle
// again (events, idle handlers, repaints, the background checks of a commit):
//   - selecting a node in the devices tree (its page shown), and the first selection after an
//     open (the Main block's page),
//   - putting the focus into the page's Name field,
//   - renaming the node and selecting the next one (the commit and its view updates),
//   - expanding and collapsing a branch,
//   - the first rename after opening a plant whose addresses were never handed out (the open
//     hands them out, and the first step the installer makes carries those changes).
// The figure is the CPU time of the whole process (every thread), as an installer's machine
// spends it; the plants are written before the toolkit starts.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "addressing/allocation.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_upgrade.hpp"
#include "core/node_services.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "family_plant.hpp"
#include "gui/dispatch.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "views/devices_view.hpp"
#include "wxport/art.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"

// From the program's application header, which also declares the program's own wxGetApp.
namespace gui::wx {
void install_application_services();
}

namespace {

class bench_app_t : public wxApp {
public:
    bool OnInit() override { return true; }
};

// The sizes in devices: about 3.5 vertices each (14300 devices: 49k vertices).
constexpr long small_plant = 1000;
constexpr long large_plant = 14300;

std::string work_folder;
std::map<long, std::string> plant_files;
std::map<long, std::string> unallocated_files;

// Hands out the addresses and brings the plant up to date as an open would, then saves it;
// without `allocated`, the plant is saved as the generator made it.
std::string write_family_plant(long devices, bool allocated = true)
{
    bench::family_plant_t made = bench::make_family_plant(std::size_t(devices), 11);
    doc::document_t& document = *made.document;
    if (!allocated) {
        const std::string path = work_folder + "/family-" + std::to_string(devices) + "-new.quor-zefra";
        doc::save_document_file(document, from_utf8(path));
        return path;
    }
    {
        doc::transaction_t transaction(document);
        const plant::tree_walk_categories_t walker(plant::tree_categories());
        plant::addresses::allocate_addresses(document, walker, made.root);
        doc::upgrade_plant(document);
        transaction.commit();
    }
    document.mark_saved();
    const std::string path = work_folder + "/family-" + std::to_string(devices) + ".quor-zefra";
    doc::save_document_file(document, from_utf8(path));
    return path;
}

// Runs the toolkit for a while after a step: what the step leaves queued (posted calls,
// repaints, the commit's background check and its answer) and what it sets going (the toolkit's
// scroll bars fade out a second after they appear) runs within it.
constexpr int step_ms = 1500;
void settle(int quiet_ms = step_ms)
{
    // The toolkit's own loop, as the program runs it: it sleeps while nothing happens.
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(quiet_ms);
    loop.Run();
}

wxTextCtrl* find_text_with(wxWindow* window, const wxString& value)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(window); text && text->IsShownOnScreen() && text->GetValue() == value)
        return text;
    for (wxWindow* child : window->GetChildren())
        if (wxTextCtrl* found = find_text_with(child, value))
            return found;
    return nullptr;
}

// The main window with one plant open as File > Open opens it, its root expanded, nothing
// selected yet; with expand_blocks, also its Main block expanded and the block items it holds.
struct window_t {
    explicit window_t(long devices, bool expand_blocks = true) : window_t(plant_files.at(devices), expand_blocks) {}
    explicit window_t(const std::string& path, bool expand_blocks = true)
    {
        cfg::get_config()->recent_files.clear();
        window = gui::application_t::get_instance().create_main_window(L"");
        frame = dynamic_cast<wxFrame*>(dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window->frame())->get_window());
        settle(300);
        if (!window->open_file(from_utf8(path)))
            throw std::runtime_error("the plant did not open");
        auto* view = dynamic_cast<doc::view_tree_t*>(window->get_document()->get_views().front().get());
        tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree())->native();
        tree->Expand(tree->GetRootItem());
        settle(300);
        wxTreeItemIdValue cookie;
        main = tree->GetFirstChild(tree->GetRootItem(), cookie);
        if (!main.IsOk())
            throw std::runtime_error("the plant shows no Main block");
        if (!expand_blocks) {
            tree->SetFocus();
            settle(300);
            return;
        }
        tree->Expand(main);
        settle(300);
        for (wxTreeItemId child = tree->GetFirstChild(main, cookie); child.IsOk(); child = tree->GetNextChild(main, cookie))
            if (tree->GetItemText(child).StartsWith("Block "))
                blocks.push_back(child);
        if (blocks.size() < 2)
            throw std::runtime_error("the plant has fewer than two blocks");
        tree->SetFocus();
        settle(300);
    }
    ~window_t()
    {
        window->get_document()->mark_saved();
        window->on_exit();
        settle(300);
        window.reset();
    }

    void select(std::size_t n)
    {
        tree->SelectItem(blocks[n % blocks.size()]);
        settle();
    }
    wxTextCtrl* name_field(std::size_t n)
    {
        return find_text_with(frame, tree->GetItemText(blocks[n % blocks.size()]));
    }

    std::unique_ptr<gui::window_t> window;
    wxFrame* frame = nullptr;
    wxTreeCtrl* tree = nullptr;
    wxTreeItemId main;
    std::vector<wxTreeItemId> blocks;
};

void BM_SelectNode(benchmark::State& state)
{
    window_t window(state.range(0));
    std::size_t n = 0;
    for (auto _ : state)
        window.select(n++);
}

// The first selection after an open: the Main block, the plant's biggest, its page shown for
// the first time with nothing the plant keeps for its queries made yet. Each iteration opens
// the plant anew, untimed.
void BM_FirstSelectAfterOpen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<window_t>(state.range(0), false);
        state.ResumeTiming();
        window->tree->SelectItem(window->main);
        settle();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_FocusNameField(benchmark::State& state)
{
    window_t window(state.range(0));
    window.select(0);
    wxTextCtrl* field = window.name_field(0);
    if (!field) {
        state.SkipWithError("the page shows no Name field");
        return;
    }
    for (auto _ : state) {
        field->SetFocus();
        settle();
        state.PauseTiming();
        window.tree->SetFocus();
        settle();
        state.ResumeTiming();
    }
}

void BM_RenameAndSelectNext(benchmark::State& state)
{
    window_t window(state.range(0));
    std::size_t n = 0;
    window.select(n);
    for (auto _ : state) {
        wxTextCtrl* field = window.name_field(n);
        if (!field) {
            state.SkipWithError("the page shows no Name field");
            return;
        }
        // Typed into the field, then the next node chosen: the page's values are committed.
        field->SetFocus();
        field->SetValue(field->GetValue() + "x");
        window.select(++n);
    }
}

void BM_ExpandBranch(benchmark::State& state)
{
    window_t window(state.range(0));
    std::size_t n = 0;
    for (auto _ : state) {
        const wxTreeItemId block = window.blocks[n++ % window.blocks.size()];
        window.tree->Expand(block);
        settle();
        window.tree->Collapse(block);
        settle();
    }
}

void BM_FirstRenameAfterOpen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<window_t>(unallocated_files.at(state.range(0)));
        window->select(0);
        wxTextCtrl* field = window->name_field(0);
        if (!field) {
            state.SkipWithError("the page shows no Name field");
            return;
        }
        state.ResumeTiming();
        field->SetFocus();
        field->SetValue(field->GetValue() + "x");
        window->select(1);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void sizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(small_plant)->Arg(large_plant)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
}

BENCHMARK(BM_SelectNode)->Apply(sizes);
BENCHMARK(BM_FirstSelectAfterOpen)->Apply(sizes);
BENCHMARK(BM_FocusNameField)->Apply(sizes);
BENCHMARK(BM_RenameAndSelectNext)->Apply(sizes);
BENCHMARK(BM_ExpandBranch)->Apply(sizes);
BENCHMARK(BM_FirstRenameAfterOpen)->Apply(sizes);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(bench_app_t);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    char folder[] = "/tmp/lz-window-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    work_folder = folder;
    // Configuration and state of this run stay in the work folder, not the user's home.
    ::mkdir((work_folder + "/config").c_str(), 0700);
    ::mkdir((work_folder + "/state").c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", (work_folder + "/config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (work_folder + "/state").c_str(), 1);
    // Only the plants of the benchmarks that run are written (a filter that starts with '-'
    // leaves out what it matches, as the library reads it).
    std::string filter = benchmark::GetBenchmarkFilter();
    const bool negative = !filter.empty() && filter.front() == '-';
    if (negative)
        filter.erase(0, 1);
    const auto wanted = [&](std::initializer_list<const char*> names, long devices) {
        bool any = filter.empty() || filter == "all";
        for (const char* name : names)
            any = any || std::regex_search(std::string(name) + "/" + std::to_string(devices) + "/iterations:5/process_time",
                                           std::regex(filter)) != negative;
        return any;
    };
    for (long devices : {small_plant, large_plant}) {
        if (wanted({"BM_SelectNode", "BM_FirstSelectAfterOpen", "BM_FocusNameField", "BM_RenameAndSelectNext",
                    "BM_ExpandBranch"},
                   devices))
            plant_files[devices] = write_family_plant(devices);
        if (wanted({"BM_FirstRenameAfterOpen"}, devices))
            unallocated_files[devices] = write_family_plant(devices, false);
    }

    wxApp::SetInstance(new bench_app_t);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    gui::wx::install_window_makers();
    // Message boxes are answered at once: nothing waits for a person.
    gui::set_message_box_hook([](int, const std::wstring&, const std::wstring&) { return int(mb_result_ok_e); });
    plant::node_services() = plant::node_services_t();
    gui::wx::install_application_services();
    // As the program sets the toolkit up at its start.
    gui::wx::apply_toolkit_settings();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(work_folder, ignored);
    return 0;
}
