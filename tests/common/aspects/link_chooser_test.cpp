// The link choosers: what they list, what they select, and the edge changes their apply makes.
#include "aspects/link_choosers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/transaction.hpp"
#include "devtypes/io_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "linked_fixture.hpp"

namespace chooser_test {

using gui::headless::fake_combo_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;
using plant::vertex_handle_t;
using namespace linked_test;

// Root (devroot): In1, In2 (digital inputs), Other (plain), Panel (with the pad 28 the
// choosers edit); an input In3 below a bus device that hangs nowhere (not linked to the root).
struct chooser_plant_t : linked_test::plant_t {
    chooser_plant_t()
    {
        root = branch(devroot_key, L"Root");
        in1 = node(input_key, L"In1", below(root));
        in2 = node(input_key, L"In2", below(root));
        node(plain_key, L"Other", below(root));
        panel = node(plain_key, L"Panel", below(root));
        pad28 = pad(panel, plant::plimevent_target_e, 1);
        auto loose = branch(bus_key, L"Loose");
        in3 = node(input_key, L"In3", below(loose));
    }

    fake_combo_t& new_combo() { return gui::headless::fake_of(window.make_combo(true)); }
    // The chooser of the panel's pad 28, built afresh as a page does.
    fake_combo_t& show(bool contact_state, vertex_handle_t node = nullptr)
    {
        fake_combo_t& combo = new_combo();
        plant::pad_links_t links(graph(), node ? node : panel, plant::plimevent_target_e);
        plant::link_chooser_t(document, links, plant::typename_pred_t(L"digitalinput"), contact_state).fill(combo);
        return combo;
    }
    void apply(fake_combo_t& combo, bool contact_state, vertex_handle_t node = nullptr)
    {
        doc::transaction_t transaction(document);
        plant::pad_links_t links(graph(), node ? node : panel, plant::plimevent_target_e);
        plant::link_chooser_t(document, links, plant::typename_pred_t(L"digitalinput"), contact_state).apply(combo);
    }

    window_t window{window_kind_e::panel_e};
    vertex_handle_t root, in1, in2, in3, panel, pad28;
};

struct contact_case_t {
    const char* name;
    std::function<void(chooser_plant_t&)> link;  // the attachment before the page is shown
    const wchar_t* shown;                         // selected at show ("" for none)
    const wchar_t* pick;                          // null: the user leaves the combo alone
    std::vector<std::wstring> after;
    std::size_t steps;                            // undo steps the apply adds
};

class link_chooser_contact_state : public ::testing::TestWithParam<contact_case_t> {};

TEST_P(link_chooser_contact_state, keeps_the_choice_in_the_colour_of_the_attachment)
{
    const contact_case_t& c = GetParam();
    chooser_plant_t p;
    c.link(p);
    const std::vector<std::wstring> before = p.attachments(p.pad28);

    fake_combo_t& combo = p.show(true);
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"In1 - open", L"In1 - closed", L"In2 - open",
                                                              L"In2 - closed", L"<None>"}));
    EXPECT_EQ(combo.get_text(), c.shown);
    if (c.pick) {
        ASSERT_TRUE(combo.pick(c.pick));
    }
    p.apply(combo, true);
    EXPECT_EQ(p.attachments(p.pad28), c.after);
    ASSERT_EQ(p.undo_steps(), c.steps);

    // The next show selects what was stored; undo gives the attachment back.
    if (c.pick) {
        EXPECT_EQ(p.show(true).get_text(), c.pick);
    }
    if (c.steps) {
        p.document.undo(p.document);
        EXPECT_EQ(p.attachments(p.pad28), before);
    }
}

const contact_case_t contact_cases[] = {
    {"none_to_closed", [](chooser_plant_t&) {}, L"<None>", L"In2 - closed", {L"In2/1"}, 1},
    {"open_to_another_inputs_closed", [](chooser_plant_t& p) { p.attach(p.in1, p.pad28); }, L"In1 - open",
     L"In2 - closed", {L"In2/1"}, 1},
    {"open_to_closed_of_the_same_input", [](chooser_plant_t& p) { p.attach(p.in1, p.pad28); }, L"In1 - open",
     L"In1 - closed", {L"In1/1"}, 1},
    {"closed_to_none_removes_the_link",
     [](chooser_plant_t& p) { p.attach(p.in2, p.pad28, plant::side_link_color_e); }, L"In2 - closed", L"<None>", {},
     1},
    {"the_current_choice_issues_no_command", [](chooser_plant_t& p) { p.attach(p.in1, p.pad28); }, L"In1 - open",
     L"In1 - open", {L"In1/0"}, 0},
    {"none_again_issues_no_command", [](chooser_plant_t&) {}, L"<None>", L"<None>", {}, 0},
    // An attached input the list does not offer shows no selection; leaving it alone keeps it.
    {"an_unlisted_link_is_kept", [](chooser_plant_t& p) { p.attach(p.in3, p.pad28); }, L"", nullptr, {L"In3/0"}, 0},
};

INSTANTIATE_TEST_SUITE_P(cases, link_chooser_contact_state, ::testing::ValuesIn(contact_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(link_chooser_contact_state_pad, a_node_without_the_pad_shows_none_and_changes_nothing)
{
    chooser_plant_t p;
    const vertex_handle_t bare = p.node(plain_key, L"Bare", p.below(p.root));
    fake_combo_t& combo = p.show(true, bare);
    EXPECT_EQ(combo.get_text(), L"<None>");
    ASSERT_TRUE(combo.pick(L"In1 - open"));
    p.apply(combo, true, bare);
    EXPECT_EQ(p.undo_steps(), 0u);
    EXPECT_EQ(p.graph().get_degree(p.in1), 1u);
}

TEST(link_chooser_plain, lists_names_without_none_and_publishes_a_linked_input)
{
    chooser_plant_t p;
    auto quiet = boost::make_shared<plant::node_input_t>(L"1", registered(input_key));
    auto published = boost::make_shared<plant::node_input_t>(L"2", registered(input_key));
    published->publish_ = 2;
    const vertex_handle_t quiet_v = p.add(quiet, p.below(p.root));
    const vertex_handle_t published_v = p.add(published, p.below(p.root));

    fake_combo_t& combo = p.show(false);
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"In1", L"In2", L"Input 1", L"Input 2"}));
    EXPECT_EQ(combo.get_text(), L"");
    ASSERT_TRUE(combo.pick(L"Input 1"));
    p.apply(combo, false);
    EXPECT_EQ(p.attachments(p.pad28), std::vector<std::wstring>{L"Input 1/0"});
    EXPECT_EQ(dynamic_cast<plant::node_input_t&>(p.graph().data(quiet_v)).publish_, 4u);
    EXPECT_EQ(p.undo_steps(), 1u);
    p.document.undo(p.document);
    EXPECT_EQ(dynamic_cast<plant::node_input_t&>(p.graph().data(quiet_v)).publish_, 0u);
    EXPECT_TRUE(p.attachments(p.pad28).empty());

    fake_combo_t& again = p.show(false);
    ASSERT_TRUE(again.pick(L"Input 2"));
    p.apply(again, false);
    EXPECT_EQ(dynamic_cast<plant::node_input_t&>(p.graph().data(published_v)).publish_, 2u);
    // The contact-state chooser never publishes.
    fake_combo_t& contact = p.show(true);
    ASSERT_TRUE(contact.pick(L"Input 1 - open"));
    p.apply(contact, true);
    EXPECT_EQ(dynamic_cast<plant::node_input_t&>(p.graph().data(quiet_v)).publish_, 0u);
}

TEST(link_chooser_pad_links, list_the_attachments_of_one_pad_and_flag_pad_59)
{
    chooser_plant_t p;
    const vertex_handle_t hub = p.node(plain_key, L"Hub", p.below(p.root));
    const vertex_handle_t pad = p.pad(hub, plant::plate_jw16e_e, 8);
    EXPECT_FALSE(plant::is_pad_59_connected(p.graph(), hub));
    p.attach(p.in2, pad, plant::side_link_color_e);
    EXPECT_FALSE(plant::is_pad_59_connected(p.graph(), hub));
    p.attach(p.in1, pad);
    p.attach(p.in3, pad);
    EXPECT_TRUE(plant::is_pad_59_connected(p.graph(), hub));
    EXPECT_FALSE(plant::is_pad_59_connected(p.graph(), p.panel));

    plant::pad_links_t links(p.graph(), hub, plant::plate_jw16e_e);
    EXPECT_EQ(links.pad_, pad);
    EXPECT_EQ(links.vertices_, (std::vector<vertex_handle_t>{p.in2, p.in1, p.in3}));
    EXPECT_EQ(links.current(), p.in2);
    EXPECT_EQ(links.at(2), p.in3);
    EXPECT_EQ(links.at(3), nullptr);

    plant::pad_links_t none(p.graph(), hub, plant::plimevent_target_e);
    EXPECT_EQ(none.pad_, nullptr);
    EXPECT_EQ(none.current(), nullptr);
}

// ---- the module chooser ----------------------------------------------------------------------

// Builds a neighbourhood and returns the edited node (which owns a pad 59).
struct module_case_t {
    const char* name;
    std::function<vertex_handle_t(linked_test::plant_t&)> build;
    std::vector<std::wstring> listed;
};

class link_chooser_module : public ::testing::TestWithParam<module_case_t> {};

vertex_handle_t module_edited(linked_test::plant_t& p, vertex_handle_t parent)
{
    const vertex_handle_t e = p.branch(plain_key, L"E", parent ? p.below(parent) : nullptr);
    p.pad(e, plant::plate_jw16e_e, 1);
    p.node(input_key, L"InE", p.below(e));
    return e;
}

TEST_P(link_chooser_module, lists_the_accepted_nodes_of_the_neighbourhood)
{
    linked_test::plant_t p;
    const vertex_handle_t e = GetParam().build(p);
    window_t window(window_kind_e::panel_e);
    fake_combo_t& combo = gui::headless::fake_of(window.make_combo(true));
    plant::pad_links_t links(p.graph(), e, plant::plate_jw16e_e);
    plant::make_module_link_chooser(p.document, links, plant::typename_pred_t(L"digitalinput"), e).fill(combo);
    std::vector<std::wstring> listed = GetParam().listed;
    listed.push_back(L"<None>");
    EXPECT_EQ(combo.entry_texts(), listed);
    EXPECT_EQ(combo.get_text(), L"<None>");
}

// A Gresk relay module in a panel inside a Tarn block; the panel's key decides.
vertex_handle_t relay_in_panel(linked_test::plant_t& p, const wchar_t* panel_key)
{
    auto root = p.branch(devroot_key, L"Root");
    auto block = p.branch(block_tarn_key, L"Block", p.below(root));
    p.node(input_key, L"InBlock", p.below(block));
    auto panel = p.branch(panel_key, L"Panel", p.below(block));
    p.node(input_key, L"InPanel", p.below(panel));
    auto relay = p.branch(gresk2relay_key, L"Relay", p.below(panel));
    p.node(input_key, L"InRelay", p.below(relay));
    return module_edited(p, relay);
}

// A Gresk input module inside a module of that key inside an Ossel block.
vertex_handle_t inputs_in_module(linked_test::plant_t& p, const wchar_t* module_key)
{
    auto root = p.branch(devroot_key, L"Root");
    auto ossel = p.branch(block_ossel_key, L"Ossel", p.below(root));
    p.node(input_key, L"InOssel", p.below(ossel));
    auto module = p.branch(module_key, L"Module", p.below(ossel));
    p.node(input_key, L"InModule", p.below(module));
    auto inputs = p.branch(gresk3inputs_key, L"Inputs", p.below(module));
    return module_edited(p, inputs);
}

const module_case_t module_cases[] = {
    {"relay_of_a_listed_panel_in_a_tarn_block_searches_the_block",
     [](linked_test::plant_t& p) { return relay_in_panel(p, pavrov_key); }, {L"InBlock", L"InPanel", L"InRelay"}},
    {"relay_of_another_panel_searches_the_panel_without_the_relay",
     [](linked_test::plant_t& p) { return relay_in_panel(p, modra_lite_key); }, {L"InPanel"}},
    {"inputs_of_a_can_module_search_the_can_module_too",
     [](linked_test::plant_t& p) { return inputs_in_module(p, na_can_key); }, {L"InOssel", L"InModule", L"InE"}},
    {"inputs_of_a_plim_gresk_module_leave_it_out",
     [](linked_test::plant_t& p) { return inputs_in_module(p, plimgresk3_key); }, {L"InOssel"}},
    {"module_of_an_ip_panel_searches_the_panel",
     [](linked_test::plant_t& p) {
         auto root = p.branch(devroot_key, L"Root");
         p.node(input_key, L"InRoot", p.below(root));
         auto panel = p.branch(plate_ip_key, L"Panel", p.below(root));
         p.node(input_key, L"InPanel", p.below(panel));
         auto holder = p.branch(plain_key, L"Holder", p.below(panel));
         return module_edited(p, holder);
     },
     {L"InPanel"}},
    {"module_in_a_plim_block_of_an_ossel_block_searches_the_ossel_block",
     [](linked_test::plant_t& p) {
         auto root = p.branch(devroot_key, L"Root");
         auto ossel = p.branch(block_ossel_key, L"Ossel", p.below(root));
         p.node(input_key, L"InOssel", p.below(ossel));
         auto block = p.branch(block_plim_key, L"Block", p.below(ossel));
         auto panel = p.branch(plain_key, L"Panel", p.below(block));
         auto holder = p.branch(plain_key, L"Holder", p.below(panel));
         return module_edited(p, holder);
     },
     {L"InOssel"}},
    {"module_without_a_parent_lists_none_only", [](linked_test::plant_t& p) { return module_edited(p, nullptr); },
     {}},
};

INSTANTIATE_TEST_SUITE_P(cases, link_chooser_module, ::testing::ValuesIn(module_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(link_chooser_module_apply, replaces_the_attachment_and_none_removes_it)
{
    linked_test::plant_t p;
    const vertex_handle_t e = relay_in_panel(p, pavrov_key);
    const vertex_handle_t pad = p.graph().find_pad(e, plant::plate_jw16e_e);
    window_t window(window_kind_e::panel_e);
    auto run = [&](const wchar_t* pick) {
        fake_combo_t& combo = gui::headless::fake_of(window.make_combo(true));
        plant::pad_links_t links(p.graph(), e, plant::plate_jw16e_e);
        auto chooser = plant::make_module_link_chooser(p.document, links, plant::typename_pred_t(L"digitalinput"), e);
        chooser.fill(combo);
        const std::wstring shown = combo.get_text();
        EXPECT_TRUE(combo.pick(pick));
        doc::transaction_t transaction(p.document);
        chooser.apply(combo);
        return shown;
    };
    EXPECT_EQ(run(L"InPanel"), L"<None>");
    EXPECT_EQ(p.attachments(pad), std::vector<std::wstring>{L"InPanel/0"});
    EXPECT_EQ(run(L"InBlock"), L"InPanel");
    EXPECT_EQ(p.attachments(pad), std::vector<std::wstring>{L"InBlock/0"});
    EXPECT_EQ(p.undo_steps(), 2u);
    EXPECT_EQ(run(L"InBlock"), L"InBlock");
    EXPECT_EQ(p.undo_steps(), 2u);
    EXPECT_EQ(run(L"<None>"), L"InBlock");
    EXPECT_TRUE(p.attachments(pad).empty());
}

} // namespace chooser_test
