// The background update handler:
//  - commit: the GUI thread's share of the commit of one rename (what it hands to the worker) on
//    the plants the other benchmarks use (tests/support/users/real_plant: built as an installer
//    builds them), at 1 000 and 10 000 devices;
//  - first commit: the GUI thread's share of the first commit of a handler on a plant whose
//    whole copy was not made at the load (a new document, a journal that broke): that commit
//    copies the plant;
//  - first commit after a load: the same share when the load's worker thread made the copy
//    (prepare_loaded_copy), with the rename of the first edit; and the cost of that copy on the
//    load's worker thread;
//  - batch: a commit and every device check it starts, until the worker is idle. The generated
//    plants hold no device of a checked family yet (GSM only), so the batch runs on plants of
//    signed devices of their own: each device's program operation sends ten 24-byte packets and
//    takes one recorded reply; every device carries the signature of exactly that traffic, so
//    no check flags anything.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/core/doc_fixture.hpp"
#include "core/pad_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "programming/background_update.hpp"
#include "shell/md5.hpp"
#include "users/real_plant.hpp"

namespace {

using bytes_t = std::vector<std::uint8_t>;

constexpr int packets_per_device = 10;
constexpr std::uint32_t packet_size = 24;

// Ten packets of its settings, the first one answered by the device.
class bench_device_t : public plant::node_physical_t {
public:
    using node_physical_t::node_physical_t;
    vertex_data_t* clone() const override { return new bench_device_t(*this); }

    static bytes_t packet(std::uint32_t seed, int index)
    {
        bytes_t bytes(packet_size);
        for (std::uint32_t i = 0; i < packet_size; ++i)
            bytes[i] = static_cast<std::uint8_t>(seed * 31 + index * 7 + i);
        return bytes;
    }
    bool program(net::programming_helper_t& helper, plant::vertex_handle_t) override
    {
        for (int index = 0; index < packets_per_device; ++index) {
            const bytes_t bytes = packet(seed_, index);
            helper.make_packet_out(0).append_bytes(bytes.data(), packet_size);
            if (index == 0) {
                net::packet_t reply;
                helper.wait_reply(reply, 1000);
            }
        }
        return true;
    }

    std::uint32_t seed_ = 0;
};

struct signed_plant_t {
    test::test_type_t root_type{L"devroot", 1u << doc::kind_independent_e};
    test::test_type_t device_type{L"bench-plim", 1u << doc::kind_plim_e};
    test::test_document_t document;
    std::vector<plant::vertex_handle_t> devices;

    explicit signed_plant_t(int count)
    {
        plant::plant_t& plant = document.plant_;
        const plant::vertex_handle_t root =
            plant.add_vertex(boost::make_shared<plant::node_named_t>(L"root", &root_type));
        const plant::vertex_handle_t root_pad =
            plant.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplant_e, 100000));
        plant.add_edge(root, root_pad, 0, plant::own_pad_color_e);
        for (int n = 0; n < count; ++n) {
            wchar_t identifier[16];
            std::swprintf(identifier, 16, L"%06X", n + 1);
            auto data = boost::make_shared<bench_device_t>(L"Device " + std::to_wstring(n), &device_type, identifier);
            data->seed_ = static_cast<std::uint32_t>(n);
            data->edited_ = false;
            const plant::vertex_handle_t device = plant.add_vertex(data);
            plant.add_edge(root_pad, device, 0, plant::attach_color_e);
            // Two pads of its own besides the signature.
            for (plant::category_t category : {plant::plimplates_e, plant::plimaccessories_e}) {
                const plant::vertex_handle_t pad = plant.add_vertex(boost::make_shared<plant::pad_t>(category, 16));
                plant.add_edge(device, pad, 0, plant::own_pad_color_e);
            }
            net::details::signature_t signature;
            md5_context_t md5;
            md5_init(&md5);
            for (int index = 0; index < packets_per_device; ++index) {
                const bytes_t bytes = bench_device_t::packet(data->seed_, index);
                md5_update(bytes.data(), bytes.size(), &md5);
            }
            md5_finish(&md5, signature.md5.value);
            std::wstring exchange;
            for (std::uint8_t byte : bench_device_t::packet(data->seed_, 0)) {
                wchar_t hex[3];
                std::swprintf(hex, 3, L"%02X", byte);
                exchange += hex;
            }
            signature.packets = {exchange + L"-00"};
            const plant::vertex_handle_t pad =
                plant.add_vertex(boost::make_shared<plant::pad_value_signature_t>(signature));
            plant.add_edge(device, pad, 0, plant::own_pad_color_e);
            devices.push_back(device);
        }
    }
};

// Posts nothing anywhere: no check of these plants finds a difference.
std::shared_ptr<net::update_handler_background_t> make_handler()
{
    return std::make_shared<net::update_handler_background_t>([](std::uint32_t) {},
                                                              [](std::function<void()>) {});
}

// One rename, as a property page applies it, committed without telling the handler.
void rename(doc::document_t& document, plant::vertex_handle_t unit, int round)
{
    boost::shared_ptr<plant::vertex_data_t> copy(document.plant_.data(unit).clone());
    dynamic_cast<plant::node_named_t&>(*copy).name_ = L"Flat renamed " + std::to_wstring(round);
    document.update_vertex(unit, copy);
    document.end_transaction(document, true, false);
}

void BM_on_commit_gui_share(benchmark::State& state)
{
    test::real_plant_t made = test::make_real_plant(std::size_t(state.range(0)), 7);
    doc::document_t& document = *made.document;
    auto handler = make_handler();
    // The first commit copies the whole plant; the figure is that of the commits after it.
    handler->on_commit(document);
    const plant::vertex_handle_t unit = made.units[made.units.size() / 2];
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        handler->cancel();
        handler->wait_idle();
        rename(document, unit, ++round);
        state.ResumeTiming();
        handler->on_commit(document);
    }
    handler->cancel();
    handler->wait_idle();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_on_commit_gui_share)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The GUI thread's share of a handler's first commit, which carries one rename; with the
// whole copy made at the load (before the timing) or not.
void first_commit(benchmark::State& state, bool copy_at_load)
{
    test::real_plant_t made = test::make_real_plant(std::size_t(state.range(0)), 7);
    doc::document_t& document = *made.document;
    const plant::vertex_handle_t unit = made.units[made.units.size() / 2];
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (copy_at_load)
            net::update_handler_background_t::prepare_loaded_copy(document.plant_);
        auto handler = make_handler();
        rename(document, unit, ++round);
        state.ResumeTiming();
        handler->on_commit(document);
        state.PauseTiming();
        handler->cancel();
        handler.reset();
        state.ResumeTiming();
    }
}

// A plant the load made no copy of: the GUI thread copies the whole plant for the worker and
// counts the candidates.
void BM_first_commit_gui_share(benchmark::State& state) { first_commit(state, false); }
BENCHMARK(BM_first_commit_gui_share)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The load's worker made the copy: the commit takes it with the journal's one entry.
void BM_first_commit_after_load_gui_share(benchmark::State& state) { first_commit(state, true); }
// Few iterations: each makes the whole copy again, outside the timing.
BENCHMARK(BM_first_commit_after_load_gui_share)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// What the load's worker thread spends on that copy.
void BM_load_prepared_copy(benchmark::State& state)
{
    test::real_plant_t made = test::make_real_plant(std::size_t(state.range(0)), 7);
    for (auto _ : state)
        net::update_handler_background_t::prepare_loaded_copy(made.document->plant_);
}
BENCHMARK(BM_load_prepared_copy)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_whole_batch(benchmark::State& state)
{
    signed_plant_t plant(static_cast<int>(state.range(0)));
    auto handler = make_handler();
    for (auto _ : state) {
        handler->on_commit(plant.document);
        // wait_idle would round the batch up to its 30 ms polling steps.
        while (handler->count_pending() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_whole_batch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
