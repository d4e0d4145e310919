// The Plim panel's page through the headless factory: the rows it shows and hides for the
// panel's type, its modules and the plant, the values its rows store, the messages of refused
// values, and what one apply commits.
#include "panel_catalogue/plim_page.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/commands.hpp"
#include "plim_page_fixture.hpp"

namespace plimpage_test {
namespace {

using plant::vertex_handle_t;
using strings_t = std::vector<std::wstring>;

// The panel as it is now (a copy to compare with later).
std::unique_ptr<plant::node_plate_plim_t> plim_snapshot(plimpage_fixture_t& fx, vertex_handle_t v)
{
    return std::unique_ptr<plant::node_plate_plim_t>(
        dynamic_cast<plant::node_plate_plim_t*>(fx.plim(v).clone()));
}

TEST(plim_page, lays_out_the_plim_rows_after_the_panel_base_rows_and_hides_the_tones_until_customised)
{
    plimpage_page_t p;
    vertex_handle_t panel = p.fx.panel(L"Door 1");
    p.fx.module(panel, plant::module_gorra_e);
    auto& w = p.open(panel);
    EXPECT_EQ(p.visible_labels(),
              (strings_t{L"plate_plim_a properties", L"Name", L"Address", L"Unassigned", L"Identifier",
                         L"Door open time (s)", L"Dusk signaled by", L"Door open alarm time (s)",
                         L"Door status contact", L"Short code", L"OSD enabled", L"Door open twin Aux",
                         L"Notify door open input"}));
    auto& customise = w.checkbox(L"Customize feedback tone use");
    EXPECT_TRUE(customise.visible());
    EXPECT_FALSE(w.checkbox(L"Keyboard").visible());
    customise.set_by_user(true);
    EXPECT_TRUE(w.checkbox(L"Keyboard").visible());
    EXPECT_TRUE(w.checkbox(L"Door open").visible());
    EXPECT_TRUE(p.label_shown(L"Call ring"));
    EXPECT_FALSE(w.checkbox(L"Vocal message").visible());
}

TEST(plim_page, an_unchanged_apply_records_nothing_and_a_change_is_one_undo_step)
{
    plimpage_page_t p;
    vertex_handle_t panel = p.fx.panel(L"Door 1", L"0A0B0C");
    p.fx.plim(panel).tunes_enabled_ = 0x21;  // keyboard tone off, single ring
    p.fx.plim(panel).aux_ = 50;
    p.fx.plim(panel).alarm_time_ = 45;
    p.open(panel);
    p.apply();
    EXPECT_EQ(p.fx.undo_steps(), 0u);

    const auto before = plim_snapshot(p.fx, panel);
    auto& page = p.open(panel);
    page.edit_after(L"Name").type(L"Door 2");
    page.combo_after(L"Door status contact").pick(L"Normally closed (NC)");
    page.checkbox(L"Busy").set_by_user(false);
    p.apply();
    EXPECT_EQ(p.fx.undo_steps(), 1u);
    EXPECT_EQ(p.fx.plim(panel).name_, L"Door 2");
    EXPECT_EQ(p.fx.plim(panel).alarm_type_, 0u);
    EXPECT_EQ(p.fx.plim(panel).tunes_enabled_, 0x23u);
    p.fx.document.undo(p.fx.document);
    EXPECT_TRUE(p.fx.plim(panel) == *before);
}

TEST(plim_page, a_refused_identifier_keeps_the_old_one_and_the_other_fields_commit)
{
    plimpage_page_t p;
    vertex_handle_t panel = p.fx.panel(L"Door 1", L"0A0B0C");
    p.fx.panel(L"Door 2", L"0D0E0F");
    auto& w = p.open(panel);
    // The identifier box is the page's first list (made before its caption).
    ASSERT_TRUE(w.combo_at(0).type(L"0D0E0F"));
    w.edit_after(L"Door open time (s)").type(L"9");
    p.apply();
    EXPECT_EQ(p.messages(), strings_t{L"There is already one device on the plant with this ID"});
    EXPECT_EQ(p.fx.plim(panel).get_identifier(), L"0A0B0C");
    EXPECT_EQ(p.fx.plim(panel).door_open_time_, 9);
    EXPECT_EQ(p.fx.undo_steps(), 1u);
}

TEST(plim_page, door_open_time_outside_one_to_twenty_five_is_reported_and_kept_while_the_rest_commits)
{
    struct case_t {
        std::wstring typed;
        int stored;
        std::wstring message;  // empty: none
    };
    const case_t cases[] = {
        {L"0", 2, L"Door open time (s) Value below minimum 1"},
        {L"26", 2, L"Door open time (s) Value above maximum 25"},
        {L"", 2, L"Door open time (s) Value is empty"},
        {L"1", 1, L""},
        {L"25", 25, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        plimpage_page_t p;
        vertex_handle_t panel = p.fx.panel(L"Door 1");
        auto& w = p.open(panel);
        w.edit_after(L"Door open time (s)").type(c.typed);
        w.combo_after(L"Door status contact").pick(L"Normally closed (NC)");
        p.apply();
        EXPECT_EQ(p.fx.plim(panel).door_open_time_, c.stored);
        EXPECT_EQ(p.fx.plim(panel).alarm_type_, 0u);
        EXPECT_EQ(p.messages(), c.message.empty() ? strings_t{} : strings_t{c.message});
    }
}

TEST(plim_page, the_alarm_time_takes_a_listed_or_typed_number_of_seconds)
{
    struct case_t {
        std::wstring typed;  // typed into the list, or the entry picked when `pick`
        bool pick;
        std::uint32_t stored;
        std::wstring shown;
    };
    const case_t cases[] = {
        {L"45", false, 45, L"45"},     {L"1000", false, 300, L"5 min"}, {L"3", false, 5, L"5 sec"},
        {L"0", false, 5, L"5 sec"},    {L"Disabled", true, 0, L"Disabled"}, {L"Disabled", false, 0, L"Disabled"},
        {L"2 min", true, 120, L"2 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        plimpage_page_t p;
        vertex_handle_t panel = p.fx.panel(L"Door 1");
        p.fx.plim(panel).alarm_time_ = 20;
        auto& w = p.open(panel);
        auto& alarm = w.combo_after(L"Door open alarm time (s)");
        if (c.pick)
            alarm.pick(c.typed);
        else
            alarm.type(c.typed);
        p.apply();
        EXPECT_EQ(p.fx.plim(panel).alarm_time_, c.stored);
        EXPECT_EQ(p.open(panel).combo_after(L"Door open alarm time (s)").get_text(), c.shown);
    }
    for (const std::wstring typed : {L"045", L"abc", L"4 5"}) {
        SCOPED_TRACE(typed);
        plimpage_page_t p;
        vertex_handle_t panel = p.fx.panel(L"Door 1");
        auto& w = p.open(panel);
        w.combo_after(L"Door open alarm time (s)").type(typed);
        w.edit_after(L"Name").type(L"Renamed");
        try {
            p.apply();
            ADD_FAILURE() << "the apply went through";
        } catch (const doc::document_exception_t& e) {
            EXPECT_STREQ(e.what(), "Insert a valid number");
        }
        EXPECT_EQ(p.fx.plim(panel).name_, L"Door 1");
        EXPECT_EQ(p.fx.undo_steps(), 0u);
    }
}

TEST(plim_page, the_twin_aux_list_stores_aux_16_to_49_thirty_two_higher)
{
    struct case_t {
        std::wstring picked;
        std::uint32_t stored;
    };
    for (const case_t& c : {case_t{L"No event", 0}, case_t{L"Aux 15", 15}, case_t{L"Aux 16", 48},
                            case_t{L"Aux 49", 81}}) {
        SCOPED_TRACE(c.picked);
        plimpage_page_t p;
        vertex_handle_t panel = p.fx.panel(L"Door 1");
        p.open(panel).combo_after(L"Door open twin Aux").pick(c.picked);
        p.apply();
        EXPECT_EQ(p.fx.plim(panel).aux_, c.stored);
        EXPECT_EQ(p.open(panel).combo_after(L"Door open twin Aux").get_text(), c.picked);
    }
}

TEST(plim_page, the_short_code_row_needs_short_codes_in_the_plant_and_a_module_or_a_vrel_panel)
{
    enum module_e { no_module, gorra, fastel, keypad, other };
    struct case_t {
        const char* what;
        std::int32_t code_size;
        int type;  // 0 Plim, 1 Vrel, 2 Kelvane
        module_e module;
        bool shown;
    };
    const case_t cases[] = {
        {"Gorra module", 4, 0, gorra, true},
        {"Fastel module", 4, 0, fastel, true},
        {"keypad module", 4, 0, keypad, true},
        {"another module", 4, 0, other, false},
        {"no module", 4, 0, no_module, false},
        {"short codes off in the plant", 8, 0, gorra, false},
        {"Vrel panel without modules", 4, 1, no_module, true},
        {"Vrel panel, short codes off", 8, 1, no_module, false},
        {"Kelvane panel", 4, 2, keypad, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plimpage_page_t p(c.code_size);
        vertex_handle_t panel = c.type == 1   ? p.fx.panel<plimpage_vrel_type_t>(L"Door 1")
                                : c.type == 2 ? p.fx.panel<plimpage_kelvane_type_t>(L"Door 1")
                                              : p.fx.panel(L"Door 1");
        const plant::category_t categories[] = {plant::none_e, plant::module_gorra_e, plant::module_combo_e,
                                                plant::module_kb_e, plant::module_dy_e};
        if (c.module != no_module)
            p.fx.module(panel, categories[c.module]);
        p.fx.plim(panel).shortcode_size_ = 5;
        auto& w = p.open(panel);
        EXPECT_EQ(p.label_shown(L"Short code"), c.shown);
        EXPECT_EQ(w.combo_after(L"Short code").visible(), c.shown);
        p.apply();
        // A shown row takes the plant's size of now; a hidden one keeps the panel's.
        EXPECT_EQ(p.fx.plim(panel).shortcode_size_, c.shown ? 4u : 5u);
    }
}

TEST(plim_page, osd_is_offered_for_the_special_code_models_outside_the_plants_with_ossel_blocks)
{
    struct case_t {
        const char* what;
        bool special_model;
        bool ossel;
        bool shown;
    };
    const case_t cases[] = {
        {"product code 5 in a Plim plant", true, false, true},
        {"product code 5 where block_ossel is offered", true, true, false},
        {"another model", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plimpage_page_t p;
        p.fx.document.offers_ossel_ = c.ossel;
        vertex_handle_t panel = c.special_model ? p.fx.panel(L"Door 1") : p.fx.panel<plimpage_plim_va_type_t>(L"Door 1");
        auto& w = p.open(panel);
        EXPECT_EQ(p.label_shown(L"OSD enabled"), c.shown);
        if (c.shown)
            w.combo_after(L"OSD enabled").pick(L"Enabled");
        p.apply();
        EXPECT_EQ(p.fx.plim(panel).osd_enabled_, c.shown ? 1u : 0u);
    }
}

TEST(plim_page, a_kelvane_page_hides_the_dusk_short_code_and_customise_rows_and_keeps_their_settings)
{
    plimpage_page_t p;
    vertex_handle_t panel = p.fx.panel<plimpage_kelvane_type_t>(L"Kelvane");
    p.fx.module(panel, plant::module_kb_e);
    vertex_handle_t input = p.fx.input(L"Dusk");
    vertex_handle_t dusk_pad = p.fx.pad(panel, plant::plimevent_target_e, 1);
    p.fx.plant().add_edge(dusk_pad, input, 0, plant::attach_color_e);
    p.fx.plim(panel).shortcode_size_ = 6;
    auto& w = p.open(panel);
    EXPECT_FALSE(p.label_shown(L"Dusk signaled by"));
    EXPECT_FALSE(p.label_shown(L"Short code"));
    EXPECT_FALSE(w.checkbox(L"Customize feedback tone use").visible());
    p.apply();
    EXPECT_EQ(p.fx.plim(panel).shortcode_size_, 6u);
    EXPECT_EQ(plant::get_child_nodes(p.fx.plant(), panel, plant::make_mask({plant::plimevent_target_e})),
              std::vector<vertex_handle_t>{input});
    EXPECT_EQ(p.fx.undo_steps(), 0u);
}

TEST(plim_page, vocal_message_is_offered_on_the_panels_with_built_in_vocal_messages)
{
    struct case_t {
        const char* what;
        int type;             // 0 Plim, 1 modular IP, 2 Kelvane
        std::uint32_t tunes;  // stored (customised: not 0)
        bool offered;
        std::uint32_t toggled;  // after the user flips the vocal box, when offered
    };
    const case_t cases[] = {
        {"Plim panel", 0, 0x08, false, 0x08},
        {"modular IP panel, vocal message on", 1, 0x01, true, 0x09},
        {"modular IP panel, vocal message off", 1, 0x08, true, 0x00},
        {"Kelvane panel", 2, 0x01, true, 0x09},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plimpage_page_t p;
        vertex_handle_t panel = c.type == 1   ? p.fx.panel<plimpage_modip_type_t>(L"Door 1")
                                : c.type == 2 ? p.fx.panel<plimpage_kelvane_type_t>(L"Door 1")
                                              : p.fx.panel(L"Door 1");
        p.fx.plim(panel).tunes_enabled_ = c.tunes;
        auto& vocal = p.open(panel).checkbox(L"Vocal message");
        EXPECT_EQ(vocal.visible(), c.offered);
        if (c.offered) {
            EXPECT_EQ(vocal.is_checked(), (c.tunes & 0x08) == 0);
        }
        // Unchanged, the page changes nothing.
        p.apply();
        EXPECT_EQ(p.fx.plim(panel).tunes_enabled_, c.tunes);
        EXPECT_EQ(p.fx.undo_steps(), 0u);
        auto& again = p.open(panel).checkbox(L"Vocal message");
        if (c.offered)
            again.set_by_user(!again.is_checked());
        p.apply();
        EXPECT_EQ(p.fx.plim(panel).tunes_enabled_, c.toggled);
    }
}

TEST(plim_page, the_dusk_row_lists_open_and_closed_inputs_and_relinks_through_one_undo_step)
{
    plimpage_page_t p;
    vertex_handle_t panel = p.fx.panel(L"Door 1");
    vertex_handle_t first = p.fx.input(L"Twilight");
    p.fx.input(L"Lamp");
    vertex_handle_t dusk_pad = p.fx.pad(panel, plant::plimevent_target_e, 1);
    p.fx.plant().add_edge(dusk_pad, first, 0, plant::attach_color_e);
    const auto linked = [&] {
        return plant::get_child_nodes(p.fx.plant(), panel, plant::make_mask({plant::plimevent_target_e}));
    };

    auto& dusk = p.open(panel).combo_after(L"Dusk signaled by");
    EXPECT_EQ(dusk.entry_texts(), (strings_t{L"Twilight - open", L"Twilight - closed", L"Lamp - open",
                                             L"Lamp - closed", L"<None>"}));
    EXPECT_EQ(dusk.get_text(), L"Twilight - open");
    p.apply();
    EXPECT_EQ(p.fx.undo_steps(), 0u);
    EXPECT_EQ(linked(), std::vector<vertex_handle_t>{first});

    p.open(panel).combo_after(L"Dusk signaled by").pick(L"<None>");
    p.apply();
    EXPECT_TRUE(linked().empty());
    EXPECT_EQ(p.fx.undo_steps(), 1u);
    p.fx.document.undo(p.fx.document);
    EXPECT_EQ(linked(), std::vector<vertex_handle_t>{first});
}

} // namespace
} // namespace plimpage_test
