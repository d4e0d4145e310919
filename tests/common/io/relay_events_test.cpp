// Relay events and the aux tree: merging aux entries, the tree gathered below a gateway, the
// predicate bounded by a call server, and the source lists of each event class.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devtypes/io_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "io/aux_tree.hpp"
#include "io/relay_events.hpp"
#include "io_types_fixture.hpp"
#include "support/keyed_type.hpp"

namespace {

using namespace io_test;
using plant::aux_entry_list_t;
using plant::aux_entry_t;

// The types of the IP layer the source lists name (that layer comes after this one).
constexpr wchar_t area_key[] = L"area";
constexpr wchar_t server_key[] = L"server_sip";
constexpr wchar_t block_ip_key[] = L"block-ip";
const doc::device_type_registrar_t area_registrar(area_key, &test::keyed_type<area_key>);
const doc::device_type_registrar_t server_registrar(server_key, &test::keyed_type<server_key>);
const doc::device_type_registrar_t block_ip_registrar(block_ip_key, &test::keyed_type<block_ip_key>);

constexpr std::uint32_t single = 0xFFFFFFFFu;
constexpr std::uint32_t block256 = 0xFFFFFF00u;

TEST(aux_tree, merging_an_entry)
{
    struct merge_case_t {
        const char* what;
        aux_entry_list_t list;
        aux_entry_t entry;
        aux_entry_list_t expected;
    } cases[] = {
        {"into nothing", {}, {3, 0x010200, single}, {{3, 0x010200, single}}},
        {"the same entry", {{3, 5, single}}, {3, 5, single}, {{3, 5, single}}},
        {"another value", {{3, 5, single}}, {3, 6, single}, {{3, 5, single}, {3, 6, single}}},
        {"a block absorbs a single entry inside it",
         {{3, 0x010205, single}},
         {3, 0x010200, block256},
         {{3, 0x010200, block256}}},
        {"a single entry inside a block", {{3, 0x010200, block256}}, {3, 0x0102FF, single}, {{3, 0x010200, block256}}},
        {"just past the block", {{3, 0x010200, block256}}, {3, 0x010300, single},
         {{3, 0x010200, block256}, {3, 0x010300, single}}},
        {"another kind stays apart",
         {{4, 0x010205, single}},
         {3, 0x010200, block256},
         {{4, 0x010205, single}, {3, 0x010200, block256}}},
        {"only the first entry of the kind that fits changes",
         {{4, 1, single}, {3, 0x010201, single}, {3, 0x010202, single}},
         {3, 0x010200, block256},
         {{4, 1, single}, {3, 0x010200, block256}, {3, 0x010202, single}}},
        {"values compared unsigned", {{3, 0x80000000u, block256}}, {3, 0x800000FFu, single},
         {{3, 0x80000000u, block256}}},
        {"a block ending at 2^31", {{3, 0x7FFFFF00u, block256}}, {3, 0x7FFFFFF0u, single},
         {{3, 0x7FFFFF00u, block256}}},
    };
    for (merge_case_t& c : cases) {
        SCOPED_TRACE(c.what);
        plant::merge_aux_entry(c.list, c.entry);
        EXPECT_EQ(c.list, c.expected);
    }
    EXPECT_EQ(plant::aux_entry_end({3, 0x0100, single}), 0x0101u);
    EXPECT_EQ(plant::aux_entry_end({3, 0x0100, block256}), 0x0200u);
}

// The rule builder of the tests: the entries listed for the event's vertex.
struct rules_t {
    rules_t()
        : saved(plant::set_gresk_rule_builder([this](const plant::plant_t&, vertex_handle_t event, std::uint32_t,
                                                     aux_entry_list_t& list) {
              const auto found = entries.find(event);
              if (found != entries.end())
                  list.insert(list.end(), found->second.begin(), found->second.end());
          }))
    {
    }
    ~rules_t() { plant::set_gresk_rule_builder(saved); }

    std::map<vertex_handle_t, aux_entry_list_t> entries;
    plant::gresk_rule_builder_t saved;
};

struct events_fixture_t : fixture_t {
    // A relay of the type under the parent's tree pad, and an event of the code on its event pad.
    vertex_handle_t relay(vertex_handle_t parent, const std::wstring& key = L"relay")
    {
        const vertex_handle_t r = create(key, L"R");
        attach(r, below(parent));
        return r;
    }
    vertex_handle_t event(vertex_handle_t relay_vertex, int code, const std::wstring& name = L"E")
    {
        const vertex_handle_t e = create(L"relayevent", name, code);
        attach(e, graph().find_pad(relay_vertex, plant::plimevent_e));
        return e;
    }
    std::vector<std::wstring> names(const std::vector<plant::named_vertex_t>& nodes)
    {
        std::vector<std::wstring> out;
        for (const plant::named_vertex_t& n : nodes)
            out.push_back(n.name);
        return out;
    }
    std::vector<std::wstring> candidates(vertex_handle_t e) { return names(plant::event_source_candidates(document, e)); }
};

TEST(aux_tree, gathers_the_merged_entries_of_every_aux_event_below_the_vertex)
{
    events_fixture_t fx;
    rules_t rules;
    const vertex_handle_t gateway = fx.branch(L"block_plim", L"Gateway");
    const vertex_handle_t panel = fx.branch(L"plate_ip_a", L"Panel", fx.below(gateway));
    const vertex_handle_t relay = fx.relay(panel);
    const vertex_handle_t other = fx.relay(gateway);
    const vertex_handle_t a = fx.event(relay, 3);
    const vertex_handle_t b = fx.event(other, 3);
    const vertex_handle_t c = fx.event(relay, 4);
    const vertex_handle_t input = fx.event(relay, 34);
    rules.entries[a] = {{3, 0x010205, single}, {0, 7, single}};
    rules.entries[b] = {{3, 0x010205, single}, {3, 0x010200, block256}};
    rules.entries[c] = {{4, 0x010205, single}};
    rules.entries[input] = {{9, 9, single}};  // input events are not aux events: not gathered
    EXPECT_EQ(plant::gather_aux_tree(fx.graph(), gateway),
              (aux_entry_list_t{{3, 0x010200, block256}, {4, 0x010205, single}}));
    // Below the panel only its own relay's events; the gateway with nothing below gives nothing.
    EXPECT_EQ(plant::gather_aux_tree(fx.graph(), panel), (aux_entry_list_t{{3, 0x010205, single}, {4, 0x010205, single}}));
    EXPECT_TRUE(plant::gather_aux_tree(fx.graph(), fx.branch(L"block_plim", L"Empty")).empty());
}

TEST(aux_tree, the_traveller_visits_parents_first_and_stops_where_told)
{
    events_fixture_t fx;
    const vertex_handle_t top = fx.branch(L"block_plim", L"Top");
    const vertex_handle_t left = fx.branch(L"area", L"Left", fx.below(top));
    fx.branch(L"users", L"Left child", fx.below(left));
    const vertex_handle_t right = fx.branch(L"area", L"Right", fx.below(top));
    fx.branch(L"users", L"Right child", fx.below(right));
    struct recorder_t : plant::details::tree_traveler_t {
        bool visit(const plant::plant_t& plant, vertex_handle_t vertex) override
        {
            seen.push_back(plant.data(vertex).get_name());
            return seen.back() == L"Left";
        }
        std::vector<std::wstring> seen;
    } recorder;
    recorder.travel(fx.graph(), top, plant::tree_categories());
    EXPECT_EQ(recorder.seen, (std::vector<std::wstring>{L"Top", L"Left", L"Right", L"Right child"}));
}

TEST(aux_tree, below_a_call_server_the_predicate_accepts_only_nodes_below_the_same_server)
{
    events_fixture_t fx;
    const vertex_handle_t root = fx.branch(L"devroot", L"Root");
    const vertex_handle_t server = fx.branch(L"server_sip", L"Server", fx.below(root));
    const vertex_handle_t inside = fx.branch(L"users", L"Inside", fx.below(server));
    const vertex_handle_t outside = fx.branch(L"users", L"Outside", fx.below(root));
    const vertex_handle_t block = fx.branch(L"block_plim", L"Block", fx.below(server));
    const vertex_handle_t e = fx.event(fx.relay(block), 3);

    const plant::aux_tree_predicate_t bounded(L"users", fx.graph(), e);
    EXPECT_EQ(bounded.server_, server);
    EXPECT_TRUE(bounded(fx.graph(), inside, fx.graph().data(inside)));
    EXPECT_FALSE(bounded(fx.graph(), outside, fx.graph().data(outside)));
    EXPECT_FALSE(bounded(fx.graph(), block, fx.graph().data(block)));  // not a listed type
    // The server itself counts as below it; a predicate made on the server finds it.
    plant::aux_tree_predicate_t with_server(L"server_sip", fx.graph(), server);
    EXPECT_EQ(with_server.server_, server);
    EXPECT_TRUE(with_server(fx.graph(), server, fx.graph().data(server)));

    const plant::aux_tree_predicate_t free_one(L"users", fx.graph(), outside);
    EXPECT_EQ(free_one.server_, nullptr);
    EXPECT_TRUE(free_one(fx.graph(), inside, fx.graph().data(inside)));
    EXPECT_TRUE(free_one(fx.graph(), outside, fx.graph().data(outside)));
}

// A plant with an IP panel and a Pavro panel:
//   Root (devroot)
//     Block (block_plim)   Users A (users)   Panel IP (plate_ip_a): Users P, Relay -> events
//     Area (area)
//     Tarn (block_tarn)    Users T (users)   Pavro (plate-pavrov) -> Gresk2 relay -> events
//     Server (server_sip)  Users S (users)
//   Loose (users, not linked to the root)
struct sources_fixture_t : events_fixture_t {
    sources_fixture_t()
    {
        root = branch(L"devroot", L"Root");
        block = branch(L"block_plim", L"Block", below(root));
        branch(L"users", L"Users A", below(block));
        panel = branch(L"plate_ip_a", L"Panel IP", below(block));
        branch(L"users", L"Users P", below(panel));
        relay_ip = relay(panel);
        branch(L"area", L"Area", below(root));
        tarn = branch(L"block_tarn", L"Tarn", below(root));
        branch(L"users", L"Users T", below(tarn));
        pavro = branch(L"plate-pavrov", L"Pavro", below(tarn));
        relay_pavro = create(L"gresk2relay", L"G2");
        attach(relay_pavro, below(pavro));
        server = branch(L"server_sip", L"Server", below(root));
        branch(L"users", L"Users S", below(server));
        branch(L"users", L"Loose");
        for (const wchar_t* name : {L"In 1", L"In 2"})
            attach(create(L"digitalinput", name), below(block));
        attach(create(L"codeinput", L"Code"), below(tarn));
        create(L"rfid-input", L"Loose badge");
    }
    vertex_handle_t root, block, panel, relay_ip, tarn, pavro, relay_pavro, server;
};

TEST(relay_event_sources, aux_events_list_the_plant_away_from_pavro_panels_and_the_scope_below_them)
{
    sources_fixture_t fx;
    const vertex_handle_t ip_event = fx.event(fx.relay_ip, 3);
    EXPECT_EQ(fx.candidates(ip_event), (std::vector<std::wstring>{L"Root", L"Block", L"Users A", L"Users P", L"Area",
                                                                    L"Users T", L"Server", L"Users S"}));
    // Under a Pavro panel: the Tarn blocks and users of the panel's block only.
    const vertex_handle_t pavro_event = fx.event(fx.relay_pavro, 48);
    EXPECT_EQ(fx.candidates(pavro_event), (std::vector<std::wstring>{L"Tarn", L"Users T"}));
    // Below a call server: only what lies below the same server.
    const vertex_handle_t served = fx.branch(L"block-ip", L"Served block", fx.below(fx.server));
    const vertex_handle_t served_event = fx.event(fx.relay(served), 5);
    EXPECT_EQ(fx.candidates(served_event), (std::vector<std::wstring>{L"Server", L"Users S", L"Served block"}));
    EXPECT_TRUE(plant::event_source_has_none(fx.graph(), ip_event));
}

TEST(relay_event_sources, door_input_and_intercom_events)
{
    sources_fixture_t fx;
    // Door events of code 32: the panels, cameras and modules of the whole plant.
    const vertex_handle_t door = fx.event(fx.relay_ip, 32);
    EXPECT_EQ(fx.candidates(door), (std::vector<std::wstring>{L"Panel IP", L"Pavro"}));
    // Code 33: the module chooser's scope: below the relay's IP panel only.
    const vertex_handle_t anonymous = fx.event(fx.relay_ip, 33);
    EXPECT_EQ(fx.candidates(anonymous), (std::vector<std::wstring>{L"Users P"}));
    // A relay on the block: from the block's parent down.
    const vertex_handle_t on_block = fx.event(fx.relay(fx.block), 33);
    EXPECT_EQ(fx.candidates(on_block), (std::vector<std::wstring>{L"Block", L"Users A", L"Users P", L"Area", L"Users T",
                                                                   L"Users S"}));
    // Input events: the inputs linked to the root, and no "<None>".
    const vertex_handle_t input = fx.event(fx.relay_ip, 34);
    const std::wstring in = translate(L"Input") + std::wstring(L" ");
    EXPECT_EQ(fx.candidates(input), (std::vector<std::wstring>{in + L"In 1", in + L"In 2", in + L"Code"}));
    EXPECT_FALSE(plant::event_source_has_none(fx.graph(), input));
    // Intercom events: no choice.
    const vertex_handle_t intercom = fx.event(fx.relay_ip, 17);
    EXPECT_TRUE(fx.candidates(intercom).empty());
    EXPECT_FALSE(plant::event_source_chooser_t(fx.document, intercom).has_choice());
    EXPECT_TRUE(plant::event_source_chooser_t(fx.document, door).has_choice());
}

TEST(relay_event_sources, the_chooser_fills_selects_and_relinks_the_source_pad)
{
    sources_fixture_t fx;
    gui::headless::environment_t env;
    const vertex_handle_t e = fx.event(fx.relay_ip, 3);
    const vertex_handle_t source_pad = fx.graph().find_pad(e, plant::plimevent_target_e);

    gui::headless::fake_combo_t combo(nullptr, true);
    plant::event_source_chooser_t(fx.document, e).fill(combo);
    std::vector<std::wstring> expected = fx.candidates(e);
    expected.push_back(translate(L"<None>"));
    EXPECT_EQ(combo.entry_texts(), expected);
    EXPECT_EQ(combo.get_text(), translate(L"<None>"));

    const std::size_t steps = fx.document.get_undo_list().size();
    ASSERT_TRUE(combo.pick(L"Users A"));
    plant::event_source_chooser_t(fx.document, e).apply(combo);
    fx.document.end_transaction(fx.document, true, false);
    EXPECT_EQ(fx.attached(source_pad), (std::vector<std::wstring>{L"users 'Users A'"}));
    EXPECT_EQ(fx.document.get_undo_list().size(), steps + 1);

    // Shown again, the current source is selected; applying it again adds no step.
    gui::headless::fake_combo_t again(nullptr, true);
    plant::event_source_chooser_t(fx.document, e).fill(again);
    EXPECT_EQ(again.get_text(), L"Users A");
    plant::event_source_chooser_t(fx.document, e).apply(again);
    fx.document.end_transaction(fx.document, true, false);
    EXPECT_EQ(fx.document.get_undo_list().size(), steps + 1);

    // "<None>" removes the link.
    ASSERT_TRUE(again.pick(translate(L"<None>")));
    plant::event_source_chooser_t(fx.document, e).apply(again);
    fx.document.end_transaction(fx.document, true, false);
    EXPECT_TRUE(fx.attached(source_pad).empty());

    // An input event's list has no "<None>"; choosing an input links it.
    const vertex_handle_t input_event = fx.event(fx.relay_ip, 34);
    gui::headless::fake_combo_t inputs(nullptr, true);
    plant::event_source_chooser_t(fx.document, input_event).fill(inputs);
    const std::wstring in = translate(L"Input") + std::wstring(L" ");
    EXPECT_EQ(inputs.entry_texts(), (std::vector<std::wstring>{in + L"In 1", in + L"In 2", in + L"Code"}));
    ASSERT_TRUE(inputs.pick(in + L"In 2"));
    plant::event_source_chooser_t(fx.document, input_event).apply(inputs);
    EXPECT_EQ(fx.attached(fx.graph().find_pad(input_event, plant::plimevent_target_e)),
              (std::vector<std::wstring>{L"digitalinput '" + in + L"In 2'"}));
}

TEST(relay_event_sources, latch_panels)
{
    for (const wchar_t* key : {L"plate-modra-a", L"plate-modra-av", L"plate-pavroa", L"plate-pavrov", L"plate-pavrov-plus"})
        EXPECT_TRUE(doc::type_has(key, doc::capability_e::latch_panel)) << to_utf8(key);
    for (const wchar_t* key : {L"plate-modra-lite", L"plate_tarn_a", L"plate-modzefra-a", L""})
        EXPECT_FALSE(doc::type_has(key, doc::capability_e::latch_panel)) << to_utf8(key);
}

} // namespace
