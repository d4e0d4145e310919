// The receiver pages through the headless widget factory: the rows each class lays out in
// Tarn, Plim and call-server plants, the call candidates of each block scope, what applying
// the link choosers, the latch rows, the intercom row and the Nuvel identifier does to the
// plant, and the commit test of the edited copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "receiver_pages_fixture.hpp"

namespace receiver_pages_test {
namespace {

using gui::headless::window_t;
namespace hl = gui::headless;

// How a row shows on the page: absent (never laid out), hidden, disabled or shown.
std::wstring row_state(window_t& panel, const std::wstring& caption)
{
    hl::fake_widget_t* widget = nullptr;
    try {
        widget = &panel.checkbox(caption);
    } catch (const hl::not_found_t&) {
        try {
            widget = &panel.label(caption);
        } catch (const hl::not_found_t&) {
            return L"absent";
        }
    }
    if (!widget->visible())
        return L"hidden";
    return widget->enabled() ? L"shown" : L"disabled";
}

const wchar_t warning[] = L"WARNING: don't use Call 2/3 if configured in energy saving mode";

std::vector<std::wstring> texts(window_t& panel, const std::wstring& caption)
{
    return panel.combo_after(caption).entry_texts();
}

class ReceiverPages : public testing::Test, public fixture_t {};

// ---- rows ------------------------------------------------------------------------------------------

struct rows_case_t {
    const char* name;
    vertex_handle_t fixture_t::*vertex;
    table_e table;
    bool server;
    // Captions and the state each must show.
    std::vector<std::pair<std::wstring, std::wstring>> rows;
};

TEST(ReceiverPageTables, every_class_lays_out_its_rows_and_shows_the_optional_ones_for_its_models)
{
    const std::vector<rows_case_t> cases = {
        {"callprog without latch",
         &fixture_t::loose,
         table_e::tarn,
         false,
         {{L"Call 2", L"shown"},
          {L"Call 3", L"shown"},
          {L"No answer call forward", L"shown"},
          {warning, L"hidden"},
          {L"Enable Latch", L"hidden"},
          {L"User selection:", L"hidden"},
          {L"Add automatic door opener", L"hidden"},
          {L"Intercom", L"absent"}}},
        {"latch model outside Plim",
         &fixture_t::vosk,
         table_e::tarn,
         false,
         {{warning, L"hidden"},
          {L"Enable Latch", L"shown"},
          {L"User selection:", L"disabled"},
          {L"Add automatic door opener", L"shown"},
          {L"Intercom", L"shown"},
          {L"Send intercom labels", L"absent"}}},
        {"latch model in a Plim document",
         &fixture_t::vosk,
         table_e::plim,
         false,
         {{L"Enable Latch", L"absent"}, {L"User selection:", L"absent"}, {L"Add automatic door opener", L"shown"}}},
        {"Wi-Fi model warns",
         &fixture_t::wifi,
         table_e::tarn,
         false,
         {{warning, L"shown"}, {L"Enable Latch", L"shown"}, {L"Intercom", L"shown"}}},
        {"callprog latch model with a call server",
         &fixture_t::kamb,
         table_e::tarn,
         true,
         {{L"No answer call forward", L"absent"}, {L"Call 2", L"shown"}, {L"Enable Latch", L"shown"}}},
        {"ct",
         &fixture_t::jqa,
         table_e::tarn,
         false,
         {{L"2nd address", L"shown"}, {L"No answer call forward", L"shown"}, {L"Call 2", L"absent"}}},
        {"ct with a call server",
         &fixture_t::jqa,
         table_e::tarn,
         true,
         {{L"2nd address", L"shown"}, {L"No answer call forward", L"absent"}}},
        {"labels",
         &fixture_t::labels,
         table_e::tarn,
         false,
         {{L"Intercom", L"shown"}, {L"Send intercom labels", L"shown"}, {L"Enable Latch", L"hidden"}}},
        {"Halvex Fenn", &fixture_t::kestro_a, table_e::tarn, false, {{L"Intercom", L"shown"}, {warning, L"hidden"}}},
        {"Nuvel", &fixture_t::spare, table_e::tarn, false, {{L"Identifier", L"shown"}, {L"Address", L"absent"}}},
        {"simple: the physical page",
         &fixture_t::simple,
         table_e::tarn,
         false,
         {{L"Identifier", L"shown"}, {L"Address", L"shown"}, {L"Call 2", L"absent"}}},
        {"switchboard: the physical page", &fixture_t::board, table_e::tarn, false, {{L"Call 2", L"absent"}}},
        {"oqf-wze: the panel page", &fixture_t::oqf, table_e::tarn, false, {{L"Door open time (s)", L"shown"}}},
    };
    for (const rows_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        fixture_t f;
        f.document.table_ = c.table;
        if (c.server)
            f.add_server();
        window_t& panel = f.open(f.*c.vertex);
        for (const auto& [caption, state] : c.rows)
            EXPECT_EQ(row_state(panel, caption), state) << caption;
    }
}

TEST_F(ReceiverPages, the_intercom_row_offers_ten_numbers_then_disable_incoming)
{
    window_t& panel = open(ulx);
    const std::vector<std::wstring> expected = {L"1", L"2", L"3", L"4", L"5", L"6",
                                                L"7", L"8", L"9", L"10", L"Disable incoming"};
    EXPECT_EQ(texts(panel, L"Intercom"), expected);
}

// ---- call candidates ---------------------------------------------------------------------------

TEST_F(ReceiverPages, call_candidates_are_the_users_and_porters_of_the_receivers_block)
{
    add_plim_area();
    struct case_t {
        const char* name;
        vertex_handle_t fixture_t::*vertex;
        table_e table;
        std::vector<std::wstring> calls, forward;
    };
    const std::vector<case_t> cases = {
        {"inside a Tarn block", &fixture_t::vosk, table_e::tarn,
         {L"Flat 1", L"Flat 2", L"Porter", L"<None>"}, {L"Flat 1", L"Flat 2", L"Porter", L"<None>"}},
        {"outside any block", &fixture_t::loose, table_e::tarn,
         {L"Outside", L"Lone", L"<None>"}, {L"Outside", L"Lone", L"<None>"}},
        // Without "block_ossel" offered a Plim block limits every chooser ...
        {"in a Plim block, no Ossel", &fixture_t::plim_receiver, table_e::plim,
         {L"Plim unit", L"<None>"}, {L"Plim unit", L"<None>"}},
        // ... with it, only the calls: the forward looks for Tarn blocks alone.
        {"in a Plim block, Ossel offered", &fixture_t::plim_receiver, table_e::ossel,
         {L"Plim unit", L"<None>"}, {L"Outside", L"Lone", L"Plim unit", L"<None>"}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        document.table_ = c.table;
        window_t& panel = open(this->*c.vertex);
        EXPECT_EQ(texts(panel, L"Call 2"), c.calls);
        EXPECT_EQ(texts(panel, L"Call 3"), c.calls);
        EXPECT_EQ(texts(panel, L"No answer call forward"), c.forward);
    }
}

TEST_F(ReceiverPages, an_unlinked_user_is_no_candidate_and_the_current_links_are_selected)
{
    // A unit hanging nowhere is not offered.
    add(boost::make_shared<plant::node_user_marlo_t>(L"Nowhere", registered(L"user_marlo")), nullptr);
    link(vosk, plant::calls_e, flat2);
    link(vosk, plant::calls_e, porter);
    window_t& panel = open(vosk);
    EXPECT_EQ(texts(panel, L"Call 2"), (std::vector<std::wstring>{L"Flat 1", L"Flat 2", L"Porter", L"<None>"}));
    EXPECT_EQ(panel.combo_after(L"Call 2").get_text(), L"Flat 2");
    EXPECT_EQ(panel.combo_after(L"Call 3").get_text(), L"Porter");
    EXPECT_EQ(panel.combo_after(L"No answer call forward").get_text(), L"<None>");
}

// ---- applying the choosers --------------------------------------------------------------------------

TEST_F(ReceiverPages, choosing_calls_links_them_in_one_undo_step_and_flags_the_receiver)
{
    window_t& panel = open(vosk);
    ASSERT_TRUE(panel.combo_after(L"Call 2").pick(L"Flat 2"));
    ASSERT_TRUE(panel.combo_after(L"Call 3").pick(L"Porter"));
    page->apply();
    EXPECT_EQ(links(vosk, plant::calls_e), (std::vector<vertex_handle_t>{flat2, porter}));
    EXPECT_TRUE(edited(vosk));
    EXPECT_EQ(undo_steps(), 1u);
    document.undo(document);
    EXPECT_TRUE(links(vosk, plant::calls_e).empty());
    EXPECT_FALSE(edited(vosk));
}

TEST(ReceiverPageTables, each_chooser_changes_only_its_own_link)
{
    struct case_t {
        const char* name;
        const wchar_t* call2;
        const wchar_t* call3;
        std::vector<vertex_handle_t fixture_t::*> after;
    };
    // Before: Call 2 = Flat 2, Call 3 = Porter.
    const std::vector<case_t> cases = {
        {"Call 3 to <None>", L"Flat 2", L"<None>", {&fixture_t::flat2}},
        {"Call 2 to <None>", L"<None>", L"Porter", {&fixture_t::porter}},
        {"Call 2 replaced", L"Flat 1", L"Porter", {&fixture_t::porter, &fixture_t::flat1}},
        {"both replaced", L"Porter", L"Flat 1", {&fixture_t::porter, &fixture_t::flat1}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        fixture_t f;
        f.link(f.vosk, plant::calls_e, f.flat2);
        f.link(f.vosk, plant::calls_e, f.porter);
        window_t& panel = f.open(f.vosk);
        ASSERT_TRUE(panel.combo_after(L"Call 2").pick(c.call2));
        ASSERT_TRUE(panel.combo_after(L"Call 3").pick(c.call3));
        f.page->apply();
        std::vector<vertex_handle_t> expected;
        for (auto member : c.after)
            expected.push_back(f.*member);
        std::vector<vertex_handle_t> actual = f.links(f.vosk, plant::calls_e);
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(ReceiverPages, an_unchanged_page_issues_no_command_and_flags_nothing)
{
    link(vosk, plant::calls_e, flat2);
    link(vosk, plant::callprog_e, flat1);
    for (vertex_handle_t vertex : {vosk, loose, jqa, labels, kestro_b, wifi, spare, oqf}) {
        open(vertex);
        page->apply();
    }
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_FALSE(edited(vosk));
}

TEST_F(ReceiverPages, the_forward_in_an_ossel_plant_flags_the_ossel_block_and_traces_both_links)
{
    document.table_ = table_e::ossel;
    add_ossel_area();
    link(inner_receiver, plant::callprog_e, inner_unit);
    test::trace_capture_t trace;
    window_t& panel = open(inner_receiver);
    EXPECT_EQ(texts(panel, L"No answer call forward"), (std::vector<std::wstring>{L"Inner unit", L"<None>"}));
    // Re-chosen: nothing at all.
    page->apply();
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_FALSE(edited(ossel));

    ASSERT_TRUE(panel.combo_after(L"No answer call forward").pick(L"<None>"));
    page->apply();
    EXPECT_TRUE(links(inner_receiver, plant::callprog_e).empty());
    EXPECT_TRUE(edited(ossel));
    EXPECT_TRUE(edited(inner_receiver));
    EXPECT_EQ(undo_steps(), 1u);

    open(inner_receiver);
    ASSERT_TRUE(frame.children().back()->combo_after(L"No answer call forward").pick(L"Inner unit"));
    page->apply();
    EXPECT_EQ(links(inner_receiver, plant::callprog_e), std::vector<vertex_handle_t>{inner_unit});

    const std::vector<std::string> lines = trace.lines();
    auto starting = [&](const std::string& head) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    };
    EXPECT_EQ(starting("Removing link "), 1);
    EXPECT_EQ(starting("Added link "), 1);
}

TEST_F(ReceiverPages, call_links_in_a_plant_without_ossel_offered_flag_no_ossel_block)
{
    add_ossel_area(); // a block of that key, but the document does not offer it
    add_server();
    window_t& panel = open(inner_receiver);
    ASSERT_TRUE(panel.combo_after(L"Call 2").pick(L"Inner unit"));
    page->apply();
    EXPECT_EQ(links(inner_receiver, plant::calls_e), std::vector<vertex_handle_t>{inner_unit});
    EXPECT_FALSE(edited(ossel));
}

// ---- latch ---------------------------------------------------------------------------------------

TEST_F(ReceiverPages, the_latch_box_enables_the_user_selection_while_ticked)
{
    window_t& panel = open(vosk);
    auto& box = panel.checkbox(L"Enable Latch");
    auto& combo = panel.combo_after(L"User selection:");
    EXPECT_FALSE(combo.enabled());
    ASSERT_TRUE(box.toggle());
    EXPECT_TRUE(combo.enabled());
    EXPECT_TRUE(panel.label(L"User selection:").enabled());
    ASSERT_TRUE(box.toggle());
    EXPECT_FALSE(combo.enabled());
    EXPECT_FALSE(panel.label(L"User selection:").enabled());
}

TEST_F(ReceiverPages, the_latch_panel_is_selected_by_the_stored_address)
{
    struct case_t {
        std::uint32_t address;
        const wchar_t* selected;
    };
    for (const case_t c : {case_t{0x0201, L"Panel A"}, case_t{0x0301, L"Panel B"}, case_t{0x0999, L"<None>"},
                           case_t{0, L"<None>"}}) {
        SCOPED_TRACE(c.address);
        auto& receiver = node<plant::node_receiver_callprog_t>(vosk);
        receiver.address_latch_ = c.address;
        receiver.latch_enabled_ = c.address != 0;
        window_t& panel = open(vosk);
        EXPECT_EQ(texts(panel, L"User selection:"), (std::vector<std::wstring>{L"Panel A", L"Panel B", L"<None>"}));
        EXPECT_EQ(panel.combo_after(L"User selection:").get_text(), c.selected);
        EXPECT_EQ(panel.checkbox(L"Enable Latch").is_checked(), c.address != 0);
        EXPECT_EQ(panel.combo_after(L"User selection:").enabled(), c.address != 0);
    }
}

TEST_F(ReceiverPages, the_latch_choice_goes_into_the_copy_and_undo_takes_it_back)
{
    auto receiver = [&]() -> plant::node_receiver_callprog_t& { return node<plant::node_receiver_callprog_t>(vosk); };
    {
        window_t& panel = open(vosk);
        ASSERT_TRUE(panel.checkbox(L"Enable Latch").toggle());
        ASSERT_TRUE(panel.combo_after(L"User selection:").pick(L"Panel B"));
        ASSERT_TRUE(panel.checkbox(L"Add automatic door opener").toggle());
        // Closed without applying: the node is as it was.
        page.reset();
        EXPECT_EQ(receiver().address_latch_, 0u);
        EXPECT_FALSE(receiver().latch_enabled_);
    }
    window_t& panel = open(vosk);
    ASSERT_TRUE(panel.checkbox(L"Enable Latch").toggle());
    ASSERT_TRUE(panel.combo_after(L"User selection:").pick(L"Panel B"));
    ASSERT_TRUE(panel.checkbox(L"Add automatic door opener").toggle());
    page->apply();
    EXPECT_EQ(receiver().address_latch_, 0x0301u);
    EXPECT_TRUE(receiver().latch_enabled_);
    EXPECT_TRUE(receiver().party_mode_);
    EXPECT_TRUE(edited(vosk));
    // No link is made for the latch.
    EXPECT_EQ(graph().find_pad(vosk, plant::tarnplates_e), nullptr);
    ASSERT_EQ(undo_steps(), 1u);
    document.undo(document);
    EXPECT_EQ(receiver().address_latch_, 0u);
    EXPECT_FALSE(receiver().latch_enabled_);
    EXPECT_FALSE(receiver().party_mode_);

    // "<None>" leaves the stored address.
    receiver().address_latch_ = 0x0201;
    window_t& again = open(vosk);
    ASSERT_TRUE(again.checkbox(L"Enable Latch").toggle());
    ASSERT_TRUE(again.combo_after(L"User selection:").pick(L"<None>"));
    page->apply();
    EXPECT_EQ(receiver().address_latch_, 0x0201u);
}

TEST_F(ReceiverPages, models_without_latch_rows_keep_their_latch_fields)
{
    auto& receiver = node<plant::node_receiver_callprog_t>(loose);
    receiver.latch_enabled_ = true;
    receiver.party_mode_ = true;
    receiver.address_latch_ = 0x0201;
    open(loose);
    page->apply();
    EXPECT_TRUE(receiver.latch_enabled_);
    EXPECT_TRUE(receiver.party_mode_);
    EXPECT_EQ(undo_steps(), 0u);

    // In a Plim document the latch fields of a latch model are left alone too.
    document.table_ = table_e::plim;
    auto& latch_model = node<plant::node_receiver_callprog_t>(vosk);
    latch_model.latch_enabled_ = true;
    latch_model.address_latch_ = 0x0201;
    window_t& panel = open(vosk);
    ASSERT_TRUE(panel.checkbox(L"Add automatic door opener").toggle());
    page->apply();
    const auto& applied = node<plant::node_receiver_callprog_t>(vosk);
    EXPECT_TRUE(applied.party_mode_);
    EXPECT_TRUE(applied.latch_enabled_);
    EXPECT_EQ(applied.address_latch_, 0x0201u);
}

// ---- intercom ------------------------------------------------------------------------------------

TEST(ReceiverPageTables, an_intercom_change_alone_commits_and_flags_the_area_device)
{
    struct case_t {
        const char* name;
        vertex_handle_t fixture_t::*receiver;
        vertex_handle_t fixture_t::*flagged;
        vertex_handle_t fixture_t::*untouched;
    };
    const std::vector<case_t> cases = {
        {"below a distributor", &fixture_t::ulx, &fixture_t::distributor, &fixture_t::block},
        {"labels below a distributor", &fixture_t::labels, &fixture_t::distributor, &fixture_t::block},
        {"below a unit in a Tarn block", &fixture_t::vosk, &fixture_t::block, &fixture_t::distributor},
        {"Halvex Fenn", &fixture_t::kestro_b, &fixture_t::block, &fixture_t::distributor},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        fixture_t f;
        window_t& panel = f.open(f.*c.receiver);
        ASSERT_TRUE(panel.combo_after(L"Intercom").pick(L"Disable incoming"));
        f.page->apply();
        EXPECT_EQ(f.undo_steps(), 1u);
        const auto& data = f.graph().data(f.*c.receiver);
        if (auto* intercom = dynamic_cast<const plant::node_receiver_intercom_t*>(&data))
            EXPECT_EQ(intercom->intercom_, 10u);
        else
            EXPECT_EQ(dynamic_cast<const plant::node_receiver_halvex_fenn_t&>(data).intercom_, 10u);
        EXPECT_TRUE(f.edited(f.*c.flagged));
        EXPECT_FALSE(f.edited(f.*c.untouched));
        f.document.undo(f.document);
        EXPECT_FALSE(f.edited(f.*c.flagged));
    }
}

TEST_F(ReceiverPages, a_wifi_receiver_outside_any_area_and_an_unchanged_number_flag_nothing)
{
    window_t& panel = open(wifi);
    ASSERT_TRUE(panel.combo_after(L"Intercom").pick(L"3"));
    page->apply();
    EXPECT_EQ(node<plant::node_receiver_vosk_wifi_t>(wifi).intercom_, 2u);
    EXPECT_EQ(undo_steps(), 1u);

    // A name change of a receiver below the distributor: committed, the distributor left.
    window_t& ulx_panel = open(ulx);
    ulx_panel.edit_after(L"Name").type(L"Renamed");
    page->apply();
    EXPECT_EQ(node<plant::node_receiver_intercom_t>(ulx).get_name(), L"Renamed");
    EXPECT_FALSE(edited(distributor));
}

TEST_F(ReceiverPages, the_labels_flag_is_exchanged_with_its_box)
{
    window_t& panel = open(labels);
    auto& box = panel.checkbox(L"Send intercom labels");
    EXPECT_FALSE(box.is_checked());
    ASSERT_TRUE(box.toggle());
    page->apply();
    EXPECT_TRUE(node<plant::node_receiver_interc_labels_t>(labels).send_names_);
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_TRUE(open(labels).checkbox(L"Send intercom labels").is_checked());
}

// ---- titles, identifiers, panel fields -------------------------------------------------------------

TEST_F(ReceiverPages, the_halvex_title_names_the_master)
{
    EXPECT_NO_THROW(open(kestro_a).label(L"KESTRO 7 (Master) properties"));
    EXPECT_NO_THROW(open(kestro_b).label(L"KESTRO 7 properties"));
}

TEST_F(ReceiverPages, the_nuvel_identifier_takes_a_detached_devices_identifier_in_capitals)
{
    ASSERT_TRUE(graph().contains(detached));
    window_t& panel = open(spare);
    auto& combo = combo_beside(panel, L"Identifier");
    EXPECT_EQ(combo.entry_texts(), std::vector<std::wstring>{L"A0012345"});
    ASSERT_TRUE(combo.type(L"a0012345"));
    page->apply();
    EXPECT_EQ(node<plant::node_nuvel_t>(spare).get_identifier(), L"A0012345");
    EXPECT_FALSE(graph().contains(detached));
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(undo_steps(), 1u);
    document.undo(document);
    EXPECT_EQ(node<plant::node_nuvel_t>(spare).get_identifier(), L"");
    EXPECT_EQ(plant::find_by_identifier(graph(), L"A0012345") != nullptr, true);
}

TEST_F(ReceiverPages, the_nuvel_identifier_of_a_placed_device_or_of_another_family_is_refused)
{
    node<plant::node_nuvel_t>(distributor).set_identifier(L"A0099999");
    window_t& panel = open(spare);
    ASSERT_TRUE(combo_beside(panel, L"Identifier").type(L"a0099999"));
    page->apply();
    EXPECT_EQ(node<plant::node_nuvel_t>(spare).get_identifier(), L"");
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"There is already one device on the plant with this ID"});
    env.clear_messages();

    window_t& again = open(spare);
    ASSERT_TRUE(combo_beside(again, L"Identifier").type(L"60012345"));
    page->apply();
    EXPECT_EQ(node<plant::node_nuvel_t>(spare).get_identifier(), L"");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind(L"The inserted identifier is not valid for the device\n", 0), 0u);
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(ReceiverPages, a_receiver_identifier_is_taken_in_capitals_and_a_wrong_model_refused)
{
    window_t& panel = open(loose);
    ASSERT_TRUE(combo_beside(panel, L"Identifier").type(L"60abcdef"));
    page->apply();
    EXPECT_EQ(node<plant::node_receiver_callprog_t>(loose).get_identifier(), L"60ABCDEF");
    window_t& again = open(vosk);
    ASSERT_TRUE(combo_beside(again, L"Identifier").type(L"4C712345"));
    page->apply();
    EXPECT_EQ(node<plant::node_receiver_intercom_t>(vosk).get_identifier(), L"");
    ASSERT_EQ(messages().size(), 1u);
}

TEST_F(ReceiverPages, the_oqf_door_open_time_is_limited_to_25)
{
    window_t& panel = open(oqf);
    ASSERT_TRUE(panel.edit_after(L"Door open time (s)").type(L"26"));
    page->apply();
    EXPECT_EQ(node<plant::node_oqf_wze_t>(oqf).door_open_time_, 2);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(L"Value above maximum"), std::wstring::npos);
    EXPECT_NE(messages()[0].find(L"25"), std::wstring::npos);
}

} // namespace
} // namespace receiver_pages_test
