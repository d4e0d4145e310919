// The insertion steps of SIP receivers pasted in one change: each receiver of a Wi-Fi Kestro
// user keeps HD video off, so its fixed account is checked against every SIP user name of the
// plant at each insertion, and its preview against its Kestro user group. Counters: the
// receivers inserted (`receivers`), the plant's vertices (`vertices`), and for a paste the
// replacements (`replaced`) and the length of its summary (`summary_chars`).
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <cwchar>

#include "base/msg_box.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/categories.hpp"
#include "core/document_tarn.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "ip/ip_nodes.hpp"
#include "support/keyed_type.hpp"
#include "views/paste_notices.hpp"

namespace {

inline constexpr wchar_t unit_key[] = L"user-kestro";
inline constexpr wchar_t wifi_key[] = L"user-kestro-wifi";
inline constexpr wchar_t receiver_key[] = L"generic-and";

plant::vertex_handle_t hang(plant::plant_t& plant, plant::vertex_handle_t parent, plant::category_t category,
                            boost::shared_ptr<plant::vertex_data_t> node)
{
    plant::vertex_handle_t pad = plant.find_pad(parent, category);
    if (!pad)
        pad = plant::add_own_pad(plant, parent, boost::make_shared<plant::pad_t>(category, 0x10000));
    plant::vertex_handle_t vertex = plant.add_vertex(std::move(node));
    plant.add_edge(pad, vertex, 0, plant::attach_color_e);
    return vertex;
}

// Units of four receivers each below their Wi-Fi Kestro user; every receiver has a fixed
// account of its own.
void BM_insert_pasted_receivers(benchmark::State& state)
{
    ip_test::layers_t layers;
    const int receivers = static_cast<int>(state.range(0));
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    plant::plant_t& plant = document->plant_;
    std::vector<plant::vertex_handle_t> inserted;
    plant::vertex_handle_t area = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Area", nullptr));
    for (int unit = 0; unit * 4 < receivers; ++unit) {
        auto unit_vertex = hang(plant, area, plant::user_kestro_e,
                                boost::make_shared<plant::node_named_t>(L"Unit", test::keyed_type<unit_key>()));
        auto wifi = hang(plant, unit_vertex, plant::user_kestro_wifi_e,
                         boost::make_shared<plant::node_named_t>(L"Wifi", test::keyed_type<wifi_key>()));
        for (int i = 0; i < 4 && unit * 4 + i < receivers; ++i) {
            const std::uint32_t number = static_cast<std::uint32_t>(unit * 4 + i);
            auto receiver = boost::make_shared<plant::node_receiver_sip_t>(L"Flat " + std::to_wstring(number),
                                                                           test::keyed_type<receiver_key>());
            receiver->address_ = 0xD80000 + number;
            receiver->account_ = L"004008" + std::to_wstring(10000 + number);
            inserted.push_back(hang(plant, wifi, plant::receiver_ip_e, receiver));
        }
    }
    for (auto _ : state) {
        doc::transaction_t transaction(*document);
        for (plant::vertex_handle_t vertex : inserted)
            dynamic_cast<plant::node_named_t&>(plant.data(vertex)).on_inserted(*document, vertex);
        transaction.revert();
    }
    state.counters["receivers"] = receivers;
    state.counters["vertices"] = static_cast<double>(plant.num_vertices());
}

BENCHMARK(BM_insert_pasted_receivers)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same paste where every receiver's fixed account is taken: a master of the plant holds it
// as its SIP user name, so each insertion replaces the account (the first free ending after
// v + 70000), and the paste gathers the replacements into its one summary. The fixed part
// changes every `per_fixed_part` receivers.
void paste_receivers_with_taken_accounts(benchmark::State& state, int per_fixed_part)
{
    ip_test::layers_t layers;
    const int receivers = static_cast<int>(state.range(0));
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    plant::plant_t& plant = document->plant_;
    std::vector<plant::vertex_handle_t> inserted;
    plant::vertex_handle_t area = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Area", nullptr));
    auto account = [per_fixed_part](int number) {
        wchar_t fixed[8];
        std::swprintf(fixed, 8, L"0040%02d", number / per_fixed_part);
        return fixed + std::to_wstring(10000 + number % per_fixed_part);
    };
    for (int unit = 0; unit * 4 < receivers; ++unit) {
        auto unit_vertex = hang(plant, area, plant::user_kestro_e,
                                boost::make_shared<plant::node_named_t>(L"Unit", test::keyed_type<unit_key>()));
        auto wifi = hang(plant, unit_vertex, plant::user_kestro_wifi_e,
                         boost::make_shared<plant::node_named_t>(L"Wifi", test::keyed_type<wifi_key>()));
        for (int i = 0; i < 4 && unit * 4 + i < receivers; ++i) {
            const int number = unit * 4 + i;
            auto receiver = boost::make_shared<plant::node_receiver_sip_t>(L"Flat " + std::to_wstring(number),
                                                                           test::keyed_type<receiver_key>());
            receiver->address_ = 0xD80000 + static_cast<std::uint32_t>(number);
            receiver->account_ = account(number);
            inserted.push_back(hang(plant, wifi, plant::receiver_ip_e, receiver));
            auto master = boost::make_shared<plant::node_kestro_7_master_t>(
                L"Holder " + std::to_wstring(number), test::keyed_type<ip_test::kestro_master_key>());
            master->account_ = account(number);
            plant.add_vertex(master);
        }
    }
    // A box that would show goes nowhere (the figures count no toolkit time).
    const auto previous = gui::set_message_box_hook([](int, const std::wstring&, const std::wstring&) { return 0; });
    std::size_t replaced = 0, summary = 0;
    for (auto _ : state) {
        doc::paste_notices_t notices(*document);
        doc::transaction_t transaction(*document);
        for (plant::vertex_handle_t vertex : inserted)
            dynamic_cast<plant::node_named_t&>(plant.data(vertex)).on_inserted(*document, vertex);
        const doc::paste_notice_lines_t lines = notices.take();
        replaced = lines.count;
        summary = doc::paste_summary_text(lines).size();
        transaction.revert();
    }
    state.counters["receivers"] = receivers;
    gui::set_message_box_hook(previous);
    state.counters["replaced"] = static_cast<double>(replaced);
    state.counters["summary_chars"] = static_cast<double>(summary);
    state.counters["vertices"] = static_cast<double>(plant.num_vertices());
    state.SetComplexityN(state.range(0));
}

// No replacement lands on another's taken name.
void BM_paste_receivers_with_taken_accounts(benchmark::State& state)
{
    paste_receivers_with_taken_accounts(state, 10000);
}

BENCHMARK(BM_paste_receivers_with_taken_accounts)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// One fixed part for all: past 30 000 receivers the replacements wrap round into the taken
// endings and each passes over the originals' run (and the replacements made before it).
void BM_paste_receivers_into_a_crowded_fixed_part(benchmark::State& state)
{
    paste_receivers_with_taken_accounts(state, 100000);
}

BENCHMARK(BM_paste_receivers_into_a_crowded_fixed_part)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace
