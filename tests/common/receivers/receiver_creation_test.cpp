// Creating the receivers layer's nodes: pads and attach categories per type, the Halvex master
// rule, intercom numbering, the Nuvel pads, the porter wizard and the description proposals,
// each run one undo step that undo takes back to the saved bytes.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/receivers/receivers_fixture.hpp"
#include "core/document_file.hpp"
#include "core/graph_queries.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_queries.hpp"
#include "receivers/receiver_wizards.hpp"
#include "users/user_wizards.hpp"
#include "support/plant_text.hpp"

using namespace receivers_test;
using gui::headless::window_t;
using plant::category_t;

namespace {

struct receiver_creation : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    tarn_plant_t p = make_tarn_plant();
    doc::document_t& d = *p.document;

    receiver_creation()
    {
        d.end_transaction(d, true, false);
        d.mark_saved();
        // Every run starts from the model's display name.
        gui::dialog_receiver_description_t::last_key().clear();
    }

    // Drops the key on the target as the devices view does; the page (when there is one) gets
    // the description and the typed count. One user action: one undo step.
    void drop(const std::wstring& key, vertex_handle_t target, const std::wstring& description = L"",
              const std::wstring& count = L"1", const std::wstring& group = L"")
    {
        // Types without a page ask nothing: no answer waits for them.
        std::unique_ptr<doc::build_wizard_t> wizard(type(key).make_build_wizard());
        if (dynamic_cast<gui::dialog_wizard_t*>(wizard.get()))
            env.on_modal([=](window_t& w) {
            if (!group.empty()) {
                w.edit_at(0).type(group);
                w.edit_at(1).type(description);
            } else if (!description.empty()) {
                w.edit_at(0).type(description);
            }
            w.combo_at(0).type(count);
            w.button(L"Ok").click();
        });
        std::unique_ptr<doc::dragndrop_handler_t> handler(type(key).make_dragndrop_handler(d));
        doc::transaction_t action(d);
        handler->drop(target);
    }

    std::vector<vertex_handle_t> children(vertex_handle_t node, const std::wstring& key)
    {
        std::vector<vertex_handle_t> found;
        for (vertex_handle_t child : plant::get_child_nodes(d.plant_, node, plant::tree_categories()))
            if (plant::get_type_key(d.plant_, child) == key)
                found.push_back(child);
        return found;
    }
    std::vector<std::wstring> names(const std::vector<vertex_handle_t>& vertices)
    {
        std::vector<std::wstring> result;
        for (vertex_handle_t v : vertices)
            result.push_back(plant::get_node_name(d.plant_, v));
        return result;
    }
    std::vector<int> attach(vertex_handle_t v)
    {
        std::vector<int> result;
        const plant::category_mask_t mask = d.plant_.data(v).attach_categories();
        for (unsigned c = 0; c < 96; ++c)
            if (mask.test(c))
                result.push_back(static_cast<int>(c));
        return result;
    }
    std::vector<std::wstring> message_texts()
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
};

} // namespace

TEST_F(receiver_creation, each_type_gets_its_pads_and_attach_categories)
{
    const vertex_handle_t unit = p.units[0];
    const struct {
        const wchar_t* key;
        vertex_handle_t target;
        std::vector<std::pair<int, std::uint32_t>> pads;
        std::vector<int> attach;
    } cases[] = {
        {L"yr301", unit, {{4, 2}, {5, 1}}, {8, 13, 15}},
        {L"vosk", unit, {{4, 2}, {5, 1}}, {8, 13, 15}},
        {L"ulw", unit, {{4, 2}, {5, 1}}, {8, 13, 15}},
        {L"halvex_7_tarn", unit, {{4, 2}, {5, 1}}, {8, 13, 15}},
        {L"vosk_wifi", unit, {{4, 2}, {5, 1}}, {8, 13, 15}},
        {L"jqa", unit, {{4, 1}, {5, 1}}, {8, 13, 15}},
        {L"ro300", unit, {{4, 0}, {5, 1}}, {8, 13, 15}},
        {L"oqf-wze", unit, {{13, 30}}, {8, 13, 15}},
        {L"porter-tarn", p.users, {{43, 2}, {23, 16}}, {4, 14, 16, 24, 39, 44}},
        {L"nuvelmono", unit, {{13, 30}}, {8, 15}},
        {L"nuvelmulti", p.block, {{6, 64}}, {6, 7, 15}},
        {L"nuvel", p.units[1], {{13, 30}}, {6, 7, 8, 15}},
        {L"nuvel", p.block, {{6, 64}}, {6, 7, 8, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        const std::vector<vertex_handle_t> before = children(c.target, c.key);
        drop(c.key, c.target);
        const std::vector<vertex_handle_t> after = children(c.target, c.key);
        ASSERT_EQ(after.size(), before.size() + 1);
        const vertex_handle_t made = after.back();
        EXPECT_EQ(own_pads(d.plant_, made), c.pads);
        EXPECT_EQ(attach(made), c.attach);
        if (auto* physical = dynamic_cast<plant::node_physical_t*>(&d.plant_.data(made))) {
            EXPECT_EQ(physical->address_, 0u);
            EXPECT_TRUE(physical->edited_);
        }
    }
    const auto& oqf = node_at<plant::node_oqf_wze_t>(d, children(unit, L"oqf-wze").front());
    EXPECT_EQ(oqf.door_open_time_, 2);
    EXPECT_FALSE(oqf.intercom_enabled_);
    EXPECT_TRUE(oqf.lacks_sip_call());
    // A simple receiver's call pad takes nobody.
    const vertex_handle_t ro300 = children(unit, L"ro300").front();
    vertex_handle_t calls = nullptr;
    for (auto [it, end] = d.plant_.incident_edges(ro300); it != end; ++it)
        if (d.plant_.data(d.plant_.far_end(*it)).category() == plant::calls_e)
            calls = d.plant_.far_end(*it);
    ASSERT_TRUE(calls);
    EXPECT_FALSE(plant::can_attach_to_pad(d.plant_, calls));
    EXPECT_TRUE(message_texts().empty()) << to_utf8(message_texts().front());
}

TEST_F(receiver_creation, the_first_linked_halvex_is_the_master)
{
    const vertex_handle_t unit = p.units[0];
    drop(L"halvex_7_tarn", unit, L"", L"2");
    std::vector<vertex_handle_t> halvex = children(unit, L"halvex_7_tarn");
    ASSERT_EQ(halvex.size(), 2u);
    EXPECT_EQ(node_at<plant::node_receiver_halvex_fenn_t>(d, halvex[0]).master_, 1u);
    EXPECT_EQ(node_at<plant::node_receiver_halvex_fenn_t>(d, halvex[1]).master_, 0u);
    EXPECT_EQ(plant::find_linked_master_halvex(d.plant_), halvex[0]);
    EXPECT_EQ(plant::find_apartment_halvex_master(d.plant_, halvex[1]), halvex[0]);
    EXPECT_EQ(plant::find_apartment_halvex_master(d.plant_, p.block), nullptr);

    // The master deleted: the next new one is master again.
    {
        doc::transaction_t action(d);
        d.delete_node(halvex[0], true);
    }
    drop(L"halvex_7_tarn", p.units[1]);
    const vertex_handle_t third = children(p.units[1], L"halvex_7_tarn").front();
    EXPECT_EQ(node_at<plant::node_receiver_halvex_fenn_t>(d, third).master_, 1u);

    // A master that is not linked to the root does not count.
    doc::node_init_t init;
    init.name = L"Loose";
    doc::transaction_t action(d);
    d.delete_node(third, true);
    const vertex_handle_t loose = type(L"halvex_7_tarn").create_node(d, init);
    EXPECT_EQ(node_at<plant::node_receiver_halvex_fenn_t>(d, loose).master_, 1u);
    const vertex_handle_t next = type(L"halvex_7_tarn").create_node(d, init);
    EXPECT_EQ(node_at<plant::node_receiver_halvex_fenn_t>(d, next).master_, 1u);
}

TEST_F(receiver_creation, intercom_receivers_are_numbered_below_their_distributor)
{
    drop(L"nuvelmono", p.units[0]);
    const vertex_handle_t mono = children(p.units[0], L"nuvelmono").front();
    drop(L"vosk", mono, L"Room", L"4");
    auto numbers = [&](vertex_handle_t parent, const std::wstring& key) {
        std::vector<std::uint32_t> result;
        for (vertex_handle_t v : children(parent, key))
            result.push_back(node_at<plant::node_receiver_intercom_t>(d, v).intercom_);
        return result;
    };
    EXPECT_EQ(numbers(mono, L"vosk"), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    // The four numbers went in with the run: one undo takes them all.
    d.undo(d);
    EXPECT_TRUE(children(mono, L"vosk").empty());
    d.redo(d);
    EXPECT_EQ(numbers(mono, L"vosk"), (std::vector<std::uint32_t>{0, 1, 2, 3}));

    // Gaps are filled first: 0, 1, 3 used gives 2, then 4. Below a multi-user distributor the
    // receivers of every unit count; those below a nested distributor do not.
    drop(L"nuvelmulti", p.block);
    const vertex_handle_t multi = children(p.block, L"nuvelmulti").front();
    vertex_handle_t unit = nullptr;
    {
        doc::transaction_t action(d);
        const vertex_handle_t users = add_under(d, L"users", multi, L"Riser");
        ASSERT_TRUE(users);
        unit = add_under(d, L"user_marlo", users, L"Flat 9");
        ASSERT_TRUE(unit);
    }
    drop(L"nuvel", unit);
    const vertex_handle_t nested = children(unit, L"nuvel").front();
    // The walk from the nested "nuvel" passes it and finds the multi-user distributor; what
    // hangs below the nested one is never counted.
    drop(L"vosk", nested, L"Nested", L"2");
    EXPECT_EQ(numbers(nested, L"vosk"), (std::vector<std::uint32_t>{0, 0}));
    drop(L"yr310", unit, L"Line", L"3");
    EXPECT_EQ(numbers(unit, L"yr310"), (std::vector<std::uint32_t>{0, 1, 2}));
    {
        doc::transaction_t action(d);
        plant::update_intercom(d, children(unit, L"yr310")[2], 3);
    }
    drop(L"drassa", unit, L"More", L"2");
    EXPECT_EQ(numbers(unit, L"drassa"), (std::vector<std::uint32_t>{2, 4}));

    // Ten numbers used: the eleventh keeps 0.
    drop(L"vosk", mono, L"Room", L"7");
    EXPECT_EQ(numbers(mono, L"vosk"), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    // Below a unit without a distributor nothing is set.
    drop(L"vosk", p.units[1], L"Plain", L"1");
    EXPECT_EQ(numbers(p.units[1], L"vosk"), (std::vector<std::uint32_t>{0}));

    // The helpers on their own.
    EXPECT_EQ(plant::find_free_block({0, 1, 3}, 0, 1), 2u);
    EXPECT_EQ(plant::find_free_block({0, 1, 3}, 0, 2), 4u);
    EXPECT_EQ(plant::find_free_block({}, 5, 3), 5u);
}

TEST_F(receiver_creation, the_porter_wizard_builds_the_porter_and_its_switchboards)
{
    const std::wstring saved = test::plant_text_but_id_counter(d.plant_);
    drop(L"porter-tarn", p.users, L"Drassa SB", L"2", L"Porter Tarn");
    const std::vector<vertex_handle_t> porters = children(p.users, L"porter-tarn");
    ASSERT_EQ(porters.size(), 1u);
    const vertex_handle_t porter = porters.front();
    EXPECT_TRUE(dynamic_cast<plant::node_user_marlo_t*>(&d.plant_.data(porter)));
    EXPECT_EQ(plant::get_node_name(d.plant_, porter), L"Porter Tarn");
    EXPECT_EQ(names(children(porter, L"drassa-sb")), (std::vector<std::wstring>{L"Drassa SB", L"Drassa SB 1"}));
    // The porter's pad is full.
    EXPECT_EQ(std::unique_ptr<doc::dragndrop_handler_t>(type(L"drassa-sb").make_dragndrop_handler(d))->accepts(porter), 0);

    // One undo takes the whole run back to the saved bytes.
    d.undo(d);
    EXPECT_TRUE(test::plant_text_but_id_counter(d.plant_) == saved);
    EXPECT_TRUE(message_texts().empty());
}

TEST_F(receiver_creation, proposals_follow_the_page_rules)
{
    // Receivers: the shared proposal stays; another model resets it to its display name.
    std::vector<std::wstring> proposed;
    auto drop_keeping = [&](const std::wstring& key, vertex_handle_t target, const std::wstring& count) {
        env.on_modal([&, count](window_t& w) {
            proposed.push_back(w.edit_at(0).text());
            w.combo_at(0).type(count);
            w.button(L"Ok").click();
        });
        std::unique_ptr<doc::dragndrop_handler_t> handler(type(key).make_dragndrop_handler(d));
        doc::transaction_t action(d);
        handler->drop(target);
    };
    drop_keeping(L"yr301", p.units[0], L"5");
    EXPECT_EQ(names(children(p.units[0], L"yr301")), std::vector<std::wstring>(5, L"YR/301 receiver"));
    drop(L"yr301", p.units[0], L"Bedroom");
    drop_keeping(L"yr301", p.units[0], L"1");
    drop_keeping(L"vosk", p.units[1], L"1");
    drop_keeping(L"yr301", p.units[1], L"1");
    EXPECT_EQ(proposed, (std::vector<std::wstring>{L"YR/301 receiver", L"Bedroom", L"VOSK A, VOSK V", L"YR/301 receiver"}));

    // Switchboards: the page and the porter wizard share one advancing proposal.
    proposed.clear();
    drop(L"porter-tarn", p.users, L"Drassa SB", L"1", L"Porter Tarn");
    const vertex_handle_t porter = children(p.users, L"porter-tarn").front();
    drop_keeping(L"drassa-sb", porter, L"1");
    EXPECT_EQ(proposed, (std::vector<std::wstring>{L"Drassa SB 1"}));
    EXPECT_EQ(names(children(porter, L"drassa-sb")), (std::vector<std::wstring>{L"Drassa SB", L"Drassa SB 1"}));
    // The porter proposal advanced too.
    std::vector<std::wstring> groups;
    env.on_modal([&](window_t& w) {
        groups.push_back(w.edit_at(0).text());
        proposed.push_back(w.edit_at(1).text());
        w.button(L"Cancel").click();
    });
    // (The users node takes one porter: the wizard is opened on its own.)
    EXPECT_FALSE(std::unique_ptr<doc::build_wizard_t>(type(L"porter-tarn").make_build_wizard())->run(d));
    EXPECT_EQ(groups, (std::vector<std::wstring>{L"Porter Tarn 1"}));
    EXPECT_EQ(proposed.back(), L"Drassa SB 2");

    // oqf-wze: its own advancing proposal, at most 4.
    drop(L"oqf-wze", p.units[0], L"Gate", L"2");
    EXPECT_EQ(names(children(p.units[0], L"oqf-wze")), (std::vector<std::wstring>{L"Gate", L"Gate 1"}));
}

TEST_F(receiver_creation, a_count_above_the_page_maximum_builds_nothing)
{
    const std::wstring saved = test::plant_text_but_id_counter(d.plant_);
    drop(L"yr301", p.units[0], L"Hall", L"31");
    EXPECT_TRUE(children(p.units[0], L"yr301").empty());
    EXPECT_EQ(message_texts(),
              std::vector<std::wstring>{L"Invalid value entered. How many?: enter a whole number from 1 to 30."});
    EXPECT_TRUE(test::plant_text_but_id_counter(d.plant_) == saved);
    // The unit's receiver pad takes 30: a run of 30 fills it, the next finds no room.
    drop(L"yr301", p.units[0], L"Hall", L"30");
    EXPECT_EQ(children(p.units[0], L"yr301").size(), 30u);
    EXPECT_EQ(std::unique_ptr<doc::dragndrop_handler_t>(type(L"vosk").make_dragndrop_handler(d))->accepts(p.units[0]), 0);
}

TEST_F(receiver_creation, the_unit_wizard_offers_the_registered_receivers_and_builds_them)
{
    std::vector<std::wstring> entries;
    gui::receiver_types_for(L"user_marlo").position = 0;
    env.on_modal([&](window_t& w) {
        w.edit_after(L"Description").type(L"Flat 10");
        w.edit_after(L"How many Unit?").type(L"2");
        w.edit_after(L"Call code:").type(L"");
        entries = w.combo_after(L"Receiver type:").entry_texts();
        w.combo_after(L"Receiver type:").pick(L"VOSK A, VOSK V");
        w.edit_after(L"Receiver name:").type(L"Kitchen 1");
        w.button(L"Ok").click();
    });
    std::unique_ptr<doc::build_wizard_t> wizard(gui::make_user_wizard(L"user_marlo"));
    std::unique_ptr<doc::dragndrop_handler_t> rule(type(L"user_marlo").make_dragndrop_handler(d));
    {
        doc::transaction_t action(d);
        ASSERT_TRUE(wizard->run(d));
        wizard->build(d, p.users, *rule);
    }
    // Every registered model the unit table names, in its order; "drassakx" is not offered.
    EXPECT_EQ(entries, (std::vector<std::wstring>{
                           L"None", L"WR/300 call adapter", L"JQA1/6U,JQA2/8U", L"UB/350 receiver",
                           L"EBT/300 bus interface", L"RO/300 telephone interface", L"Drassa ", L"Drassa XL",
                           L"Rundel+", L"Pesk", L"Mirra basic", L"Kamb", L"Plenar Tarn", L"Umbrin",
                           L"TAZO/01 receiver", L"UKVW/01 receiver", L"UKV/01 receiver", L"WENLI/01 receiver",
                           L"Mirra building", L"Kamb EVO", L"VOSK A, VOSK V", L"YQ/300 call repeater",
                           L"YR,VB,LUF receiver", L"YR/301 receiver", L"YR/310", L"VB/300A, QDN receiver",
                           L"OQF/WZE", L"KESTRO 7", L"VOSK V WIFI"}));
    const std::vector<vertex_handle_t> units = children(p.users, L"user_marlo");
    ASSERT_EQ(units.size(), 4u);
    std::vector<std::wstring> receivers;
    for (vertex_handle_t unit : {units[2], units[3]})
        for (vertex_handle_t receiver : children(unit, L"vosk")) {
            receivers.push_back(plant::get_node_name(d.plant_, receiver));
            EXPECT_EQ(own_pads(d.plant_, receiver), (std::vector<std::pair<int, std::uint32_t>>{{4, 2}, {5, 1}}));
        }
    EXPECT_EQ(receivers, (std::vector<std::wstring>{L"Kitchen 1", L"Kitchen 2"}));
    EXPECT_TRUE(message_texts().empty()) << to_utf8(message_texts().front());
}
