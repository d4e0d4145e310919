// Programming a generated GSM plant over a paced serial wire: the panel's program goes
// through the engine's pool sender and a programming helper over the real device stack to
// the device emulator, which plays the panel behind a pseudo-terminal at 9600 bit/s.
//
// Counters per run: the total time, the bytes each way, the wire time (both directions, as
// the emulator paces them), the waits the protocol itself asks for, and the remainder: the
// tool's own overhead (packing, the stack, the reader thread, the reply queue, the
// pseudo-terminal), which must stay a small part of the total. The waits are the helper's
// pauses and the serial port's read time-out between bytes: a read ends only once the line
// has stayed quiet that long after a reply's last byte (counted once per reply, as
// `read_gap_s`).
#include "common/devtypes/gsm_fixture.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "link/serial_port.hpp"
#include "programming/pool_sender.hpp"
#include "core/plant_types.hpp"
#include "link/device_stacks.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/programming_modes.hpp"
#include "programming/session.hpp"
#include "session_host.hpp"
#include "support/link/session_stack.hpp"
#include "support/programming/emulated_run.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using clock_type = std::chrono::steady_clock;

using host_t = test::document_host_t;

// The helper over the stack, adding up the pauses it is asked for.
class timed_helper_t : public net::programming_helper_imp_t<host_t> {
public:
    using programming_helper_imp_t::programming_helper_imp_t;
    void wait(std::uint32_t ms) override
    {
        waited_ms += ms;
        programming_helper_imp_t::wait(ms);
    }
    std::uint64_t waited_ms = 0;
};

// A GSM plant whose panel has `users` users, half code users, half telephone users.
void add_users(gsm_test::gsm_plant_t& fx, std::int64_t users)
{
    for (std::int64_t i = 0; i < users; ++i) {
        const std::wstring n = std::to_wstring(i);
        plant::vertex_handle_t vertex;
        if (i % 2 == 0) {
            auto user = boost::make_shared<plant::node_gsm_code_user_t>(L"Code " + n, nullptr);
            user->code_ = std::to_wstring(100000 + i);
            user->group_ = std::to_wstring(i % 7);
            user->open_door_ = true;
            vertex = fx.plant().add_vertex(user);
        } else {
            auto user = boost::make_shared<plant::node_gsm_phone_user_t>(L"Phone " + n, nullptr);
            user->phone_ = L"+39333" + std::to_wstring(1000000 + i);
            user->order_ = std::to_wstring(i % 100);
            vertex = fx.plant().add_vertex(user);
        }
        fx.plant().add_edge(fx.plant().find_pad(fx.panel, plant::user_group_e), vertex, 0, plant::attach_color_e);
    }
}

// What the runs of a benchmark add up to, and its counters.
struct run_totals_t {
    // One run that took `took`, with the emulator's stats before and after it and the
    // pauses the helper was asked for.
    void add(const emu::emulator_t::stats_t& before, const emu::emulator_t::stats_t& after,
             std::chrono::duration<double> took, double run_pauses_s)
    {
        const double gap_s = std::chrono::duration<double>(net::serial_port_t::byte_gap).count();
        total_s += took.count();
        wire_s += static_cast<double>(after.wire_us - before.wire_us) / 1e6;
        pauses_s += run_pauses_s;
        gaps_s += gap_s * static_cast<double>(after.frames_sent - before.frames_sent);
        bytes_in += static_cast<double>(after.bytes_in - before.bytes_in);
        bytes_out += static_cast<double>(after.bytes_out - before.bytes_out);
        items += static_cast<double>(after.gateway.items - before.gateway.items);
        ++runs;
    }
    void report(benchmark::State& state) const
    {
        const double n = std::max(1.0, runs);
        const double waits_s = pauses_s + gaps_s;
        const double remainder_s = total_s - wire_s - waits_s;
        state.counters["total_s"] = total_s / n;
        state.counters["to_device_bytes"] = bytes_in / n;
        state.counters["from_device_bytes"] = bytes_out / n;
        state.counters["values"] = items / n;
        state.counters["wire_s"] = wire_s / n;
        state.counters["waits_s"] = waits_s / n;
        state.counters["read_gap_s"] = gaps_s / n;
        state.counters["remainder_s"] = remainder_s / n;
        state.counters["remainder_pct"] = total_s > 0 ? 100.0 * remainder_s / total_s : 0;
    }

    double total_s = 0, wire_s = 0, pauses_s = 0, gaps_s = 0, bytes_in = 0, bytes_out = 0, items = 0, runs = 0;
};

// A generated plant, the engine's pool sender, and the emulator playing the plant's panel
// behind a pseudo-terminal paced at 9600 bit/s.
struct paced_panel_t {
    explicit paced_panel_t(std::int64_t users) : previous(net::install_prog_pool_sender())
    {
        add_users(fx, users);
        emulator.command("gateway");
        emulator.command("baud 9600");
        pty = emulator.open_pty();
    }
    ~paced_panel_t() { net::set_prog_pool_sender(previous); }

    net::prog_pool_sender_t* previous;
    gsm_test::gsm_plant_t fx;
    emu::emulator_t emulator;
    std::string pty;
};

void BM_ProgramGsmPlantAt9600(benchmark::State& state)
{
    paced_panel_t setup(state.range(0));
    gsm_test::gsm_plant_t& fx = setup.fx;
    emu::emulator_t& emulator = setup.emulator;
    test::session_stack_t stack(setup.pty);
    host_t host{*fx.document};
    timed_helper_t helper(host, stack.device(0));

    run_totals_t totals;
    for (auto _ : state) {
        const auto before = emulator.stats();
        helper.waited_ms = 0;
        const auto started = clock_type::now();
        try {
            fx.node().program(helper, fx.panel);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        const std::chrono::duration<double> took = clock_type::now() - started;
        totals.add(before, emulator.stats(), took, static_cast<double>(helper.waited_ms) / 1e3);
        state.SetIterationTime(took.count());
    }
    totals.report(state);
}
// A small plant for a smoke run, and one with several hundred users.
BENCHMARK(BM_ProgramGsmPlantAt9600)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramGsmPlantAt9600)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

using bench_support::run_host_t;

// The same plant programmed by the engine as the program does it: a session over the
// document's serial stack, the welcome, then the panel's programming step.
void BM_EngineRunGsmPlantAt9600(benchmark::State& state)
{
    paced_panel_t setup(state.range(0));
    gsm_test::gsm_plant_t& fx = setup.fx;
    emu::emulator_t& emulator = setup.emulator;
    const std::string pty = setup.pty;
    doc::family_services_t& services = doc::family_services();
    const doc::family_services_t saved = services;
    services.configured_port = [&] { return std::wstring(pty.begin(), pty.end()); };
    services.make_device_protocol = [](const std::wstring& port) { return net::make_device_protocol(port); };
    net::details::programming_options_t options;
    const net::details::programming_default_t mode(options);

    run_totals_t totals;
    for (auto _ : state) {
        const auto before = emulator.stats();
        run_host_t host;
        const auto started = clock_type::now();
        {
            auto session = std::make_shared<net::details::session_imp_t>(host, *fx.document, mode);
            if (!session->start(fx.panel, {fx.panel}, fx.panel) || !host.wait_success(std::chrono::seconds(600)).empty()) {
                state.SkipWithError("the engine's run did not succeed");
                break;
            }
        }
        const std::chrono::duration<double> took = clock_type::now() - started;
        totals.add(before, emulator.stats(), took, 0); // a GSM run asks for no pause of its own
        state.SetIterationTime(took.count());
    }
    services = saved;
    totals.report(state);
}
BENCHMARK(BM_EngineRunGsmPlantAt9600)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRunGsmPlantAt9600)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
