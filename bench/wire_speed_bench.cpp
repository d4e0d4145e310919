// Programming at wire speed: one device of each bus family programmed by the engine as the
// program runs it (a session over the document's serial stack: the welcome, the address
// assignment where the family has one, then the device's programming step), against the
// device emulator behind a pseudo-terminal paced at 9600 bit/s.
//
// Counters per run: the total time; the wire time both ways as the emulator paces it; the
// waits the protocols ask for (the pauses the engine sleeps through its programming clock, the
// waits for a silence that end by their time-out, and the serial port's 5 ms of quiet after
// each reply before the next send); and the ratio total / (wire + waits), which says how much
// of the run is the tool's own overhead (waits and wire time overlap where the sender pauses
// while its bytes cross the wire, so a ratio a little under 1 means no overhead at all). The
// shortest turnaround the emulator saw (from a reply's last byte to the host's next byte)
// shows that quiet kept.
// The GSM panel's run of the same kind is programming_bench's BM_EngineRunGsmPlantAt9600 (the
// GSM test fixture registers stand-ins under some of the panel keys used here).
#include "common/blocks/plim_block_fixture.hpp"
#include "core/categories.hpp"
#include "aspects/install.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/plant_types.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "modular/install.hpp"
#include "panel_catalogue/install.hpp"
#include "panels/install.hpp"
#include "users/install.hpp"
#include "core/node_services.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "link/serial_port.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_modes.hpp"
#include "programming/reply_queue.hpp"
#include "programming/session.hpp"
#include "session_host.hpp"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using clock_type = std::chrono::steady_clock;
using plant::vertex_handle_t;

// The machine's clock, adding up the pauses the engine sleeps.
class counting_clock_t : public net::details::programming_clock_t {
public:
    std::uint64_t now_ms() override { return base_.now_ms(); }
    void sleep_ms(std::uint32_t ms) override
    {
        slept_ms += ms;
        base_.sleep_ms(ms);
    }
    // A wait that ends by its time-out is one the protocol asks for (the Tarn transfer's
    // draining: replies are read until none comes for 500 ms); a run that succeeds has no
    // other.
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override
    {
        const std::uint64_t from = base_.now_ms();
        const bool got = base_.wait_until(lock, condition, deadline_ms, ready);
        if (!got && deadline_ms > from)
            timed_out_ms += deadline_ms - from;
        return got;
    }
    std::atomic<std::uint64_t> slept_ms{0};
    std::atomic<std::uint64_t> timed_out_ms{0};

private:
    net::details::programming_clock_t& base_ = net::details::steady_programming_clock();
};

using bench_support::run_host_t;

// A paced emulator on a pseudo-terminal that the documents' serial stack reaches.
struct paced_link_t {
    explicit paced_link_t(const std::vector<std::string>& lines) : previous_sender(net::install_prog_pool_sender())
    {
        for (const std::string& line : lines)
            if (emulator.command(line) != "ok")
                throw std::runtime_error("the emulator refused \"" + line + "\"");
        if (emulator.command("baud 9600") != "ok")
            throw std::runtime_error("the emulator refused the pacing");
        port = emulator.open_pty();
        doc::family_services().configured_port = [this] { return std::wstring(port.begin(), port.end()); };
        doc::family_services().make_device_protocol = [](const std::wstring& name) {
            return net::make_device_protocol(name);
        };
    }
    ~paced_link_t()
    {
        doc::family_services() = saved;
        net::set_prog_pool_sender(previous_sender);
    }

    net::prog_pool_sender_t* previous_sender;
    const doc::family_services_t saved = doc::family_services();
    emu::emulator_t emulator;
    std::string port;
};

// Runs the session that programs `device` behind `gateway` once per iteration and reports.
void run_sessions(benchmark::State& state, doc::document_t& document, emu::emulator_t& emulator,
                  vertex_handle_t gateway, vertex_handle_t device)
{
    net::details::programming_options_t options;
    const net::details::programming_default_t mode(options);
    const double gap_s = std::chrono::duration<double>(net::serial_port_t::byte_gap).count();
    double total_s = 0, wire_s = 0, waits_s = 0, frames = 0, runs = 0;
    std::uint64_t shortest_turnaround_us = 0;
    for (auto _ : state) {
        counting_clock_t clock;
        run_host_t host;
        const auto before = emulator.stats();
        const auto started = clock_type::now();
        std::string failure;
        {
            auto session = std::make_shared<net::details::session_imp_t>(host, document, mode, clock);
            failure = session->start(gateway, {device}, gateway) ? host.wait_success(std::chrono::seconds(600))
                                                                 : "the session did not start";
        }
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
        const std::chrono::duration<double> took = clock_type::now() - started;
        const auto after = emulator.stats();
        const double sent = static_cast<double>(after.frames_sent - before.frames_sent);
        total_s += took.count();
        wire_s += static_cast<double>(after.wire_us - before.wire_us) / 1e6;
        waits_s += static_cast<double>(clock.slept_ms.load() + clock.timed_out_ms.load()) / 1e3 + gap_s * sent;
        frames += sent;
        if (after.turnarounds > 0 && (runs == 0 || after.shortest_turnaround_us < shortest_turnaround_us))
            shortest_turnaround_us = after.shortest_turnaround_us;
        ++runs;
        state.SetIterationTime(took.count());
    }
    const double n = std::max(1.0, runs);
    state.counters["total_s"] = total_s / n;
    state.counters["wire_s"] = wire_s / n;
    state.counters["waits_s"] = waits_s / n;
    state.counters["replies"] = frames / n;
    state.counters["x_wire_plus_waits"] = wire_s + waits_s > 0 ? total_s / (wire_s + waits_s) : 0;
    state.counters["overhead_ms_per_reply"] = frames > 0 ? 1e3 * (total_s - wire_s - waits_s) / frames : 0;
    state.counters["shortest_turnaround_ms"] = static_cast<double>(shortest_turnaround_us) / 1e3;
}

// ---- Plim block ---------------------------------------------------------------------------

// The block as the top device (the session's gateway, bus address 0) with `users` units, each
// holding a badge user.
struct plim_block_plant_t : plim_block_test::plim_block_fixture {
    explicit plim_block_plant_t(std::int64_t users)
    {
        plant::edge_handle_t edge;
        if (plant::find_edge(plant, plant_pad, block, edge))
            plant.remove_edge(edge);
        build.attach(block, root_pad);
        node().address_ = 0x000100;
        panel(L"Gate", 0x000201, L"0A1B2C");
        for (std::int64_t i = 0; i < users; ++i)
            badge(units, 0x000400 + static_cast<std::uint32_t>(i), std::to_wstring(1000 + i));
        set_password(L"1234");
    }
    void TestBody() override {}
};

void BM_PlimBlockAt9600(benchmark::State& state)
{
    paced_link_t link({"gateway", "id 0x0B10C0", "tl08 on", "plim-block 0"});
    plim_block_plant_t plant(state.range(0));
    run_sessions(state, plant.document, link.emulator, plant.block, plant.block);
}
BENCHMARK(BM_PlimBlockAt9600)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlimBlockAt9600)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlimBlockAt9600)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- panels: Plim, modular Zefra, modular Tarn ------------------------------------------

// A panel of the registered type `key` on the root of a new plant of the family, with a
// display and a keyboard module where it takes them and `users` users (each with its call
// code), at `address` with `identifier`: the top device, the session's gateway.
struct panel_plant_t {
    panel_plant_t(bool tarn, const wchar_t* key, const wchar_t* identifier, std::uint32_t address, std::int64_t users)
    {
        static const bool installed = [] {
            plant::install_aspects();
            plant::install_panels();
            plant::install_panel_catalogue();
            plant::install_modular();
            plant::install_users();
            return true;
        }();
        (void)installed;
        document.reset(tarn ? doc::document_tarn_t::create(false) : doc::document_plim_t::create(false));
        auto& graph = document->plant_;
        const vertex_handle_t root = plant::find_root_node(graph);
        dynamic_cast<plant::node_root_t&>(graph.data(root)).size_ = 4;
        const vertex_handle_t root_pad = plant::add_own_pad(
            graph, root, boost::make_shared<plant::pad_t>(tarn ? plant::tarnplate_e : plant::plimplate_e, 64));
        doc::transaction_t action(*document);
        const auto create = [&](const wchar_t* type, const wchar_t* name) {
            doc::node_init_t init;
            init.name = name;
            const vertex_handle_t v = doc::registered_device_type(type).create_node(*document, init);
            if (!v)
                throw std::runtime_error("no device type " + to_utf8(type));
            return v;
        };
        panel = create(key, L"Door");
        document->add_edge(root_pad, panel, 0, plant::attach_color_e);
        auto& node = dynamic_cast<plant::node_physical_t&>(graph.data(panel));
        node.set_identifier(identifier);
        node.set_address(address);
        for (const auto& [category, module] :
             {std::pair{plant::module_dy_e, L"plate-mod-dy"}, std::pair{plant::module_kb_e, L"plate-mod-kb"}})
            if (const vertex_handle_t pad = graph.find_pad(panel, category))
                document->add_edge(pad, create(module, L"Module"), 0, plant::attach_color_e);
        const vertex_handle_t user_pad = graph.find_pad(panel, plant::user_group_e);
        if (!user_pad)
            throw std::runtime_error("the panel " + to_utf8(key) + " takes no users");
        for (std::int64_t i = 0; i < users; ++i) {
            auto user = boost::make_shared<plant::node_user_marlo_t>(L"Flat " + std::to_wstring(i), nullptr);
            user->set_address(address + 1 + static_cast<std::uint32_t>(i));
            user->call_code_ = std::to_wstring(1000 + i);
            document->add_edge(user_pad, document->add_vertex(user), 0, plant::attach_color_e);
        }
    }

    gui::headless::environment_t env; // first: the nodes are made with its window makers
    std::unique_ptr<doc::document_t> document;
    vertex_handle_t panel = nullptr;
};

void BM_PlimPanelAt9600(benchmark::State& state)
{
    paced_link_t link({"gateway", "id 0x0A1B2C", "plim-panel 0 plim", "plim-identifier 0 0x0A1B2C"});
    panel_plant_t plant(false, L"plate_plim_a", L"0A1B2C", 0x000107, state.range(0));
    run_sessions(state, *plant.document, link.emulator, plant.panel, plant.panel);
}
// The Plim panel's own programming (its users reach it through its call keys, not its pad:
// the run's length does not grow with them).
BENCHMARK(BM_PlimPanelAt9600)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ModularZefraAt9600(benchmark::State& state)
{
    paced_link_t link({"gateway", "id 0x0A1B2C", "plim-panel 0 pool", "plim-identifier 0 0x0A1B2C",
                       "plim-packet-limit 48"});
    panel_plant_t plant(false, L"plate-modzefra-av", L"0A1B2C", 0x000107, state.range(0));
    run_sessions(state, *plant.document, link.emulator, plant.panel, plant.panel);
}
BENCHMARK(BM_ModularZefraAt9600)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModularZefraAt9600)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TarnPanelAt9600(benchmark::State& state)
{
    paced_link_t link({"gateway", "id 0xCC000102", "tarn-device 0xCC000102"});
    panel_plant_t plant(true, L"plate-modra-a", L"CC000102", 0x000105, state.range(0));
    run_sessions(state, *plant.document, link.emulator, plant.panel, plant.panel);
}
// The Tarn tunnel pauses 60 ms after every send and drains the replies of every chunk for
// 500 ms: about 2 s a user, so the smoke size has one user and the large run takes minutes.
BENCHMARK(BM_TarnPanelAt9600)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarnPanelAt9600)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
