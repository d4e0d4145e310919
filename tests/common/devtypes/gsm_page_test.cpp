// The GSM panel's property page on the headless widget factory: what a new panel shows, how
// typed values are committed or refused, the tone rows and the input rows' relays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/property_page.hpp"
#include "gsm_fixture.hpp"
#include "gui/headless_factory.hpp"
#include "shell/options.hpp"
#include "support/param_name.hpp"
#include "support/restore.hpp"

using namespace gsm_test;
using gui::headless::environment_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;
using plant::node_gsm_t;

namespace {


struct gsm_page_test : ::testing::Test {
    // The page of the panel, shown in the frame; the panel window it fills.
    window_t& open()
    {
        page.reset(fx.node().create_property_dialog(frame));
        EXPECT_TRUE(page);
        page->show(*fx.document, fx.panel);
        return *frame.children().back();
    }
    node_gsm_t& node() { return fx.node(); }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }

    environment_t env;
    window_t frame{window_kind_e::frame_e};
    gsm_plant_t fx;
    std::unique_ptr<doc::property_page_t> page;
};

} // namespace

TEST_F(gsm_page_test, a_new_panel_shows_its_settings_and_hides_what_it_does_not_use)
{
    window_t& w = open();
    EXPECT_EQ(w.combo_after(L"Input I1").get_text(), L"Call button 1 (default)");
    EXPECT_EQ(w.combo_after(L"Input I2").get_text(), L"Call button 2 (default)");
    EXPECT_EQ(w.combo_after(L"Input I2").entry_texts(),
              (std::vector<std::wstring>{L"Call button 2 (default)", L"Plate active", L"Dusk open", L"Dusk close"}));
    EXPECT_EQ(w.combo_after(L"LED Color").get_text(), L"Blue");
    EXPECT_EQ(w.combo_after(L"LED Intensity").get_text(), L"Medium");
    EXPECT_EQ(w.edit_after(L"Conversation time (s)").text(), L"60");
    EXPECT_EQ(w.edit_after(L"Ring time (s)").text(), L"15");
    EXPECT_EQ(w.combo_after(L"Aux activation time").get_text(), L"1 sec");
    EXPECT_EQ(w.edit_after(L"Volume:").text(), L"40");
    EXPECT_EQ(w.edit_after(L"Volume mic:").text(), L"10");
    EXPECT_EQ(w.edit_after(L"Forward sms num").text(), L"");

    EXPECT_FALSE(w.checkbox(L"Customize feedback tone use").is_checked());
    for (const wchar_t* tone : {L"Keyboard", L"Busy", L"Door open", L"Vocal message"})
        EXPECT_FALSE(w.checkbox(tone).visible()) << tone;
    EXPECT_FALSE(w.label(L"Call ring").visible());
    EXPECT_THROW(w.label(L"Feedback type"), gui::headless::not_found_t);
    EXPECT_FALSE(w.label(L"Language").visible());
    EXPECT_FALSE(w.label(L"Identifier").visible());
    EXPECT_THROW(w.label(L"Door status"), gui::headless::not_found_t);

    // Nothing changed: applying commits nothing.
    const std::size_t undo = fx.document->get_undo_list().size();
    page->apply();
    EXPECT_EQ(fx.document->get_undo_list().size(), undo);
    EXPECT_TRUE(messages().empty());
}

TEST_F(gsm_page_test, a_display_module_shows_the_language_row)
{
    fx.hang(plant::module_dy_e, keyed_type_t<display_key>::instance(), L"Display");
    node().language_ = 25;
    window_t& w = open();
    EXPECT_TRUE(w.label(L"Language").visible());
    EXPECT_EQ(w.combo_after(L"Language").get_text(), L"Russian");
    ASSERT_TRUE(w.combo_after(L"Language").pick(L"Vadiv"));
    page->apply();
    EXPECT_EQ(node().language_, 170);
}

struct field_case_t {
    const char* name;
    const wchar_t* label;   // the row's label
    bool combo;             // typed into the combo after the label (else the edit)
    std::wstring text;
    std::function<bool(const node_gsm_t&)> stored;
    std::wstring message;   // the refusal shown; empty when accepted, "*" for the forward number's
};

void PrintTo(const field_case_t& c, std::ostream* os) { *os << c.name; }

class gsm_page_fields : public gsm_page_test, public ::testing::WithParamInterface<field_case_t> {};

TEST_P(gsm_page_fields, typed_values_are_committed_or_refused_with_the_field_named)
{
    const field_case_t& c = GetParam();
    window_t& w = open();
    if (c.combo)
        ASSERT_TRUE(w.combo_after(c.label).type(c.text));
    else
        ASSERT_TRUE(w.edit_after(c.label).type(c.text));
    page->apply();
    EXPECT_TRUE(c.stored(node()));
    if (c.message.empty()) {
        EXPECT_TRUE(messages().empty());
    } else if (c.message == L"*") {  // the forward number's refusal, named by its field
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind(L"Forward sms phone ", 0), 0u) << messages()[0];
    } else {
        EXPECT_EQ(messages(), std::vector<std::wstring>{c.message});
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, gsm_page_fields,
    ::testing::Values(
        field_case_t{"volume_mic_15", L"Volume mic:", false, L"15", [](auto& n) { return n.volume_mic_ == 15; }, L""},
        field_case_t{"volume_mic_16_refused", L"Volume mic:", false, L"16", [](auto& n) { return n.volume_mic_ == 10; },
                     L"Volume mic: Value above maximum 15"},
        field_case_t{"volume_0", L"Volume:", false, L"0", [](auto& n) { return n.volume_ == 0; }, L""},
        field_case_t{"volume_101_refused", L"Volume:", false, L"101", [](auto& n) { return n.volume_ == 40; },
                     L"Volume: Value above maximum 100"},
        field_case_t{"volume_100", L"Volume:", false, L"100", [](auto& n) { return n.volume_ == 100; }, L""},
        field_case_t{"volume_empty_refused", L"Volume:", false, L"", [](auto& n) { return n.volume_ == 40; },
                     L"Volume: Value is empty"},
        field_case_t{"forward_empty", L"Forward sms num", false, L"",
                     [](auto& n) { return n.forward_sms_num_.empty(); }, L""},
        field_case_t{"forward_7_digits", L"Forward sms num", false, L"1234567",
                     [](auto& n) { return n.forward_sms_num_ == L"1234567"; }, L""},
        field_case_t{"forward_19_digits", L"Forward sms num", false, L"1234567890123456789",
                     [](auto& n) { return n.forward_sms_num_ == L"1234567890123456789"; }, L""},
        field_case_t{"forward_6_digits_refused", L"Forward sms num", false, L"123456",
                     [](auto& n) { return n.forward_sms_num_.empty(); },
                     L"Forward sms phone too small, minimum size is 7"},
        field_case_t{"forward_20_digits_refused", L"Forward sms num", false, L"12345678901234567890",
                     [](auto& n) { return n.forward_sms_num_.empty(); },
                     L"Forward sms phone too long, maximum size is 19"},
        field_case_t{"forward_plus_refused", L"Forward sms num", false, L"+391234567",
                     [](auto& n) { return n.forward_sms_num_.empty(); }, L"*"},
        field_case_t{"conversation_600", L"Conversation time (s)", false, L"600",
                     [](auto& n) { return n.call_time_ == 600; }, L""},
        field_case_t{"conversation_601_refused", L"Conversation time (s)", false, L"601",
                     [](auto& n) { return n.call_time_ == 60; }, L"Conversation time (s) Value above maximum 600"},
        field_case_t{"ring_90", L"Ring time (s)", false, L"90", [](auto& n) { return n.ring_time_ == 90; }, L""},
        field_case_t{"ring_4_refused", L"Ring time (s)", false, L"4", [](auto& n) { return n.ring_time_ == 15; },
                     L"Ring time (s) Value below minimum 5"},
        field_case_t{"aux_7200_is_limited", L"Aux activation time", true, L"7200",
                     [](auto& n) { return n.aux_time_ == 3600; }, L""},
        field_case_t{"aux_typed_45", L"Aux activation time", true, L"45", [](auto& n) { return n.aux_time_ == 45; },
                     L""},
        field_case_t{"aux_typed_90", L"Aux activation time", true, L"90", [](auto& n) { return n.aux_time_ == 90; },
                     L""},
        field_case_t{"aux_5000_is_limited", L"Aux activation time", true, L"5000",
                     [](auto& n) { return n.aux_time_ == 3600; }, L""},
        field_case_t{"aux_0_is_raised", L"Aux activation time", true, L"0", [](auto& n) { return n.aux_time_ == 1; },
                     L""},
        field_case_t{"aux_one_hour_by_its_text", L"Aux activation time", true, L"1 h",
                     [](auto& n) { return n.aux_time_ == 3600; }, L""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(gsm_page_test, forward_number_refusal_names_the_field_and_other_rows_are_still_applied)
{
    window_t& w = open();
    ASSERT_TRUE(w.edit_after(L"Forward sms num").type(L"12a4567"));
    ASSERT_TRUE(w.edit_after(L"Volume:").type(L"70"));
    page->apply();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind(L"Forward sms phone ", 0), 0u) << messages()[0];
    EXPECT_TRUE(node().forward_sms_num_.empty());
    EXPECT_EQ(node().volume_, 70u);
}

TEST_F(gsm_page_test, an_aux_time_that_is_not_a_number_aborts_the_whole_apply)
{
    for (const wchar_t* typed : {L"abc", L"090", L"+90", L""}) {
        window_t& w = open();
        ASSERT_TRUE(w.edit_after(L"Volume:").type(L"70"));
        ASSERT_TRUE(w.combo_after(L"Aux activation time").type(typed));
        const std::size_t undo = fx.document->get_undo_list().size();
        try {
            page->apply();
            ADD_FAILURE() << "apply went through with " << to_utf8(typed);
        } catch (const doc::document_exception_t& e) {
            EXPECT_STREQ(e.what(), "Insert a valid number");
        }
        EXPECT_EQ(node().volume_, 40u);
        EXPECT_EQ(fx.document->get_undo_list().size(), undo);
    }
}

TEST_F(gsm_page_test, a_stored_aux_time_off_the_list_is_shown_as_its_number_and_kept)
{
    node().aux_time_ = 45;
    window_t& w = open();
    EXPECT_EQ(w.combo_after(L"Aux activation time").get_selected_index(), -1);
    EXPECT_EQ(w.combo_after(L"Aux activation time").get_text(), L"45");
    const std::size_t undo = fx.document->get_undo_list().size();
    page->apply();
    EXPECT_EQ(node().aux_time_, 45u);
    EXPECT_EQ(fx.document->get_undo_list().size(), undo);
}

TEST_F(gsm_page_test, a_changed_apply_is_one_undo_step_and_undo_restores_the_panel)
{
    node().language_ = 7;
    const std::unique_ptr<plant::vertex_data_t> before(node().clone());
    window_t& w = open();
    ASSERT_TRUE(w.edit_after(L"Volume:").type(L"55"));
    ASSERT_TRUE(w.edit_after(L"Ring time (s)").type(L"30"));
    ASSERT_TRUE(w.combo_after(L"LED Color").pick(L"White"));
    ASSERT_TRUE(w.checkbox(L"Customize feedback tone use").set_by_user(true));
    ASSERT_TRUE(w.checkbox(L"Door open").set_by_user(false));
    const std::size_t undo = fx.document->get_undo_list().size();
    page->apply();
    EXPECT_EQ(fx.document->get_undo_list().size(), undo + 1);
    EXPECT_EQ(node().volume_, 55u);
    EXPECT_EQ(node().ring_time_, 30);
    EXPECT_EQ(node().color_, 0u);
    EXPECT_EQ(node().tunes_, 0x04u);
    // The hidden language row still stores what show put in it.
    EXPECT_EQ(node().language_, 7);
    EXPECT_FALSE(node() == static_cast<const node_gsm_t&>(*before));

    fx.document->undo(*fx.document);
    EXPECT_TRUE(node() == static_cast<const node_gsm_t&>(*before));
    EXPECT_EQ(fx.document->get_undo_list().size(), undo);
    fx.document->redo(*fx.document);
    EXPECT_EQ(node().volume_, 55u);
    EXPECT_EQ(node().tunes_, 0x04u);
}

TEST_F(gsm_page_test, no_limit_conv_lifts_the_conversation_time_bound)
{
    test::restore_t option(opt::no_limit_conv.value, true);
    window_t& w = open();
    ASSERT_TRUE(w.edit_after(L"Conversation time (s)").type(L"1000"));
    page->apply();
    EXPECT_EQ(node().call_time_, 1000);
    EXPECT_TRUE(messages().empty());
}

TEST_F(gsm_page_test, tone_rows_follow_the_customise_box_and_set_the_tune_bits)
{
    window_t& w = open();
    auto& customise = w.checkbox(L"Customize feedback tone use");
    ASSERT_TRUE(customise.set_by_user(true));
    for (const wchar_t* tone : {L"Keyboard", L"Busy", L"Door open"})
        EXPECT_TRUE(w.checkbox(tone).visible()) << tone;
    EXPECT_FALSE(w.checkbox(L"Vocal message").visible());
    EXPECT_TRUE(w.label(L"Call ring").visible());
    EXPECT_EQ(w.combo_after(L"Call ring").entry_texts(), (std::vector<std::wstring>{L"Silent", L"Fully enabled"}));
    ASSERT_TRUE(w.checkbox(L"Busy").set_by_user(false));
    ASSERT_TRUE(w.combo_after(L"Call ring").pick(L"Silent"));
    page->apply();
    EXPECT_EQ(node().tunes_, 0x32u);

    // Shown again: the box is checked for non-zero tunes and the tones follow their bits.
    node().tunes_ |= 0x08;  // not offered on this panel: kept
    window_t& again = open();
    EXPECT_TRUE(again.checkbox(L"Customize feedback tone use").is_checked());
    EXPECT_FALSE(again.checkbox(L"Busy").is_checked());
    EXPECT_TRUE(again.checkbox(L"Keyboard").is_checked());
    EXPECT_EQ(again.combo_after(L"Call ring").get_text(), L"Silent");
    // Unchecking resets the offered tones and the ring.
    ASSERT_TRUE(again.checkbox(L"Customize feedback tone use").set_by_user(false));
    EXPECT_FALSE(again.checkbox(L"Busy").visible());
    EXPECT_TRUE(again.checkbox(L"Busy").is_checked());
    EXPECT_EQ(again.combo_after(L"Call ring").get_text(), L"Fully enabled");
    page->apply();
    EXPECT_EQ(node().tunes_, 0x08u);
}

namespace {

// Relay types under the keys the input rows ask the registry for.
template <const wchar_t* KEY>
struct relay_type_t : doc::device_type_info_t {
    std::wstring get_type_key() const override { return KEY; }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        made_with_level = level_;
        return document.add_vertex(boost::make_shared<plant::node_named_t>(init.name, this));
    }
    static relay_type_t* instance()
    {
        static relay_type_t type;
        return &type;
    }
    int made_with_level = 0;
};
constexpr wchar_t door_status_relay_key[] = L"relay_doorstatus";
constexpr wchar_t plate_active_relay_key[] = L"relay_plateactive";
doc::device_type_info_t* door_status_relay() { return relay_type_t<door_status_relay_key>::instance(); }
doc::device_type_info_t* plate_active_relay() { return relay_type_t<plate_active_relay_key>::instance(); }
const doc::device_type_registrar_t register_door_status_relay(door_status_relay_key, &door_status_relay);
const doc::device_type_registrar_t register_plate_active_relay(plate_active_relay_key, &plate_active_relay);

// The panel's numbered pads as {number, names of what hangs on it}.
std::vector<std::pair<std::uint32_t, std::vector<std::wstring>>> numbered_pads(const plant::plant_t& plant,
                                                                               plant::vertex_handle_t panel)
{
    std::vector<std::pair<std::uint32_t, std::vector<std::wstring>>> pads;
    for (plant::typed_neighbour_iterator_t<plant::pad_numbered_t> it(plant, panel, plant::own_pad_color_e); it;
         ++it) {
        std::vector<std::wstring> names;
        for (plant::typed_neighbour_iterator_t<plant::node_named_t> on(plant, it.vertex(), plant::attach_color_e); on;
             ++on)
            names.push_back(on->get_name() + L"/" + on->get_type_name());
        pads.emplace_back(it->number_, names);
    }
    return pads;
}

} // namespace

TEST_F(gsm_page_test, dusk_open_on_an_input_hangs_its_relay_on_a_numbered_pad_and_other_uses_remove_it)
{
    using pads_t = std::vector<std::pair<std::uint32_t, std::vector<std::wstring>>>;
    window_t& w = open();
    ASSERT_TRUE(w.combo_after(L"Input I1").pick(L"Dusk open"));
    fx.commit();
    EXPECT_EQ(numbered_pads(fx.plant(), fx.panel),
              (pads_t{{1, {}}, {2, {L"Dusk open/relay_doorstatus"}}}));
    EXPECT_EQ(relay_type_t<door_status_relay_key>::instance()->made_with_level, 50);
    const std::size_t undo = fx.document->get_undo_list().size();

    // Again: nothing changes.
    ASSERT_TRUE(w.combo_after(L"Input I1").pick(L"Dusk open"));
    fx.commit();
    EXPECT_EQ(fx.document->get_undo_list().size(), undo);

    ASSERT_TRUE(w.combo_after(L"Input I2").pick(L"Dusk open"));
    fx.commit();
    EXPECT_EQ(numbered_pads(fx.plant(), fx.panel),
              (pads_t{{1, {}}, {2, {L"Dusk open/relay_doorstatus"}}, {3, {L"Dusk close/relay_plateactive"}}}));

    ASSERT_TRUE(w.combo_after(L"Input I1").pick(L"Dusk close"));
    fx.commit();
    EXPECT_EQ(numbered_pads(fx.plant(), fx.panel), (pads_t{{1, {}}, {3, {L"Dusk close/relay_plateactive"}}}));
    // The page's own fields wait for Apply.
    EXPECT_EQ(node().door_status_, 0);
    page->apply();
    EXPECT_EQ(node().door_status_, 3);
    EXPECT_EQ(node().plate_active_, 2);
}
