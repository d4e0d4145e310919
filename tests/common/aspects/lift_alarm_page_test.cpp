// The lift-control, door-open notification, door-open alarm and on-screen display rows of a
// plate page on the headless widget factory: what each shows, stores, keeps and refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aspects/aspect_alarm_osd_page.hpp"
#include "aspects/aspect_lift_notify_page.hpp"
#include "io_use_fixture.hpp"

namespace {

using gui::headless::window_t;
using io_use_test::page_fixture_t;
using lift_plate_t = io_use_test::test_plate_t<plant::aspect_io_use_t<1, 0, 50, 0>>;

// What the user does on a row: picks an entry, or types into an editable box.
struct lift_action_t {
    const wchar_t* row;
    std::wstring text;
    bool typed = false;
};

struct lift_case_t {
    const char* name;
    const wchar_t* key;
    std::function<void(lift_plate_t&)> stored;   // the plate before the page opens
    std::vector<std::pair<std::wstring, std::wstring>> shown;  // {row, shown text}; text "-" for a hidden row
    std::vector<lift_action_t> actions;
    std::wstring error;                          // the error that stops the apply; empty when none
    std::function<bool(const lift_plate_t&)> applied;  // the plate after the apply
};

void PrintTo(const lift_case_t& c, std::ostream* os) { *os << c.name; }

class lift_alarm_page : public ::testing::TestWithParam<lift_case_t> {
protected:
    page_fixture_t fx;
};

TEST_P(lift_alarm_page, shows_stores_and_refuses_the_row_values)
{
    const lift_case_t& c = GetParam();
    lift_plate_t& plate = fx.add_plate<plant::aspect_io_use_t<1, 0, 50, 0>>(c.key, false);
    if (c.stored)
        c.stored(plate);
    const lift_plate_t before(plate);
    window_t& w = fx.open();
    for (const auto& [row, text] : c.shown) {
        if (text == L"-") {
            EXPECT_FALSE(w.label(row).visible()) << to_utf8(row);
            EXPECT_FALSE(w.combo_after(row).visible()) << to_utf8(row);
        } else {
            EXPECT_TRUE(w.combo_after(row).visible()) << to_utf8(row);
            EXPECT_EQ(w.combo_after(row).get_text(), text) << to_utf8(row);
        }
    }
    for (const lift_action_t& action : c.actions) {
        auto& combo = w.combo_after(action.row);
        EXPECT_TRUE(action.typed ? combo.type(action.text) : combo.pick(action.text)) << to_utf8(action.text);
    }
    const std::size_t steps = fx.undo_steps();
    EXPECT_EQ(fx.apply(), c.error);
    // Apply replaces the plate by its changed copy.
    const lift_plate_t& after = fx.node<lift_plate_t>();
    if (!c.error.empty()) {
        EXPECT_EQ(&after, &plate);
        EXPECT_TRUE(after == before);
        EXPECT_EQ(fx.undo_steps(), steps);
        return;
    }
    EXPECT_TRUE(c.applied(after));
    EXPECT_EQ(fx.undo_steps(), steps + (after == before ? 0 : 1));
}

constexpr wchar_t lift[] = L"Door open twin Aux";
constexpr wchar_t notify[] = L"Notify door open input";
constexpr wchar_t alarm[] = L"Door open alarm time (s)";
constexpr wchar_t contact[] = L"Door status contact";
constexpr wchar_t osd[] = L"OSD enabled";
const std::wstring no_choice = L"Select one item from the drop-down menu";
const std::wstring not_a_number = L"Insert a valid number";

INSTANTIATE_TEST_SUITE_P(
    rows, lift_alarm_page,
    ::testing::Values(
        // Lift control: "Aux 16" to "Aux 49" are sent 32 higher; 16 to 47 are never offered.
        lift_case_t{"aux_16", L"plate-modzefra-av", nullptr, {{lift, L"No event"}}, {{lift, L"Aux 16"}}, L"",
                    [](const lift_plate_t& p) { return p.aux_ == 48; }},
        lift_case_t{"aux_15", L"plate-modzefra-av", nullptr, {}, {{lift, L"Aux 15"}}, L"",
                    [](const lift_plate_t& p) { return p.aux_ == 15; }},
        lift_case_t{"aux_49", L"plate-modzefra-av", nullptr, {}, {{lift, L"Aux 49"}}, L"",
                    [](const lift_plate_t& p) { return p.aux_ == 81; }},
        lift_case_t{"no_event", L"plate-modzefra-av", [](lift_plate_t& p) { p.aux_ = 64; }, {{lift, L"Aux 32"}},
                    {{lift, L"No event"}}, L"", [](const lift_plate_t& p) { return p.aux_ == 0; }},
        lift_case_t{"aux_never_offered", L"plate-modzefra-av", [](lift_plate_t& p) { p.aux_ = 20; }, {{lift, L""}},
                    {}, no_choice, nullptr},
        // Door-open notification.
        lift_case_t{"notify_enabled", L"plate-modzefra-av", nullptr, {{notify, L"Disabled (default)"}},
                    {{notify, L"Enabled"}}, L"", [](const lift_plate_t& p) { return p.notify_ == 1u; }},
        lift_case_t{"notify_out_of_range", L"plate-modzefra-av", [](lift_plate_t& p) { p.notify_ = 0x80000001u; },
                    {{notify, L""}}, {}, no_choice, nullptr},
        // Door-open alarm time: typed numbers are taken between 5 and 300; the list's
        // "Disabled" is 0; a text that does not read back as itself is refused.
        lift_case_t{"alarm_typed_below", L"plate-modzefra-av", nullptr, {{alarm, L"Disabled"}},
                    {{alarm, L"3", true}}, L"", [](const lift_plate_t& p) { return p.alarm_time_ == 5; }},
        lift_case_t{"alarm_typed_above", L"plate-modzefra-av", nullptr, {}, {{alarm, L"1000", true}}, L"",
                    [](const lift_plate_t& p) { return p.alarm_time_ == 300; }},
        lift_case_t{"alarm_typed_inside", L"plate-modzefra-av", nullptr, {}, {{alarm, L"45", true}}, L"",
                    [](const lift_plate_t& p) { return p.alarm_time_ == 45; }},
        lift_case_t{"alarm_disabled", L"plate-modzefra-av", [](lift_plate_t& p) { p.alarm_time_ = 60; },
                    {{alarm, L"1 min"}}, {{alarm, L"Disabled"}}, L"",
                    [](const lift_plate_t& p) { return p.alarm_time_ == 0; }},
        lift_case_t{"alarm_leading_zero", L"plate-modzefra-av", nullptr, {}, {{alarm, L"05", true}}, not_a_number,
                    nullptr},
        lift_case_t{"alarm_sign", L"plate-modzefra-av", nullptr, {}, {{alarm, L"+5", true}}, not_a_number, nullptr},
        lift_case_t{"alarm_unlisted_kept", L"plate-modzefra-av", [](lift_plate_t& p) { p.alarm_time_ = 45; },
                    {{alarm, L"45"}}, {}, L"", [](const lift_plate_t& p) { return p.alarm_time_ == 45; }},
        lift_case_t{"contact", L"plate-modzefra-av", nullptr, {{contact, L"Normally open (NO)"}},
                    {{contact, L"Normally closed (NC)"}}, L"", [](const lift_plate_t& p) { return p.alarm_type_ == 0; }},
        // Pavro plates: the contact row only, their alarm time (even one no list has) kept;
        // no display row either.
        lift_case_t{"pavro_contact_only", L"plate-pavrov",
                    [](lift_plate_t& p) {
                        p.alarm_time_ = 7;
                        p.osd_enabled_ = 1;
                    },
                    {{alarm, L"-"}, {osd, L"-"}, {contact, L"Normally open (NO)"}},
                    {{contact, L"Normally closed (NC)"}}, L"",
                    [](const lift_plate_t& p) { return p.alarm_time_ == 7 && p.alarm_type_ == 0 && p.osd_enabled_ == 1; }},
        // On-screen display: no row for a plate without a display (-1).
        lift_case_t{"osd_enabled", L"plate-modzefra-av", [](lift_plate_t& p) { p.osd_enabled_ = 1; },
                    {{osd, L"Enabled"}}, {{osd, L"Disabled"}}, L"",
                    [](const lift_plate_t& p) { return p.osd_enabled_ == 0; }},
        lift_case_t{"osd_absent", L"plate-modzefra-a", [](lift_plate_t& p) { p.osd_enabled_ = -1; }, {{osd, L"-"}},
                    {{lift, L"Aux 1"}}, L"", [](const lift_plate_t& p) { return p.osd_enabled_ == -1 && p.aux_ == 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(lift_alarm_lists, the_lift_list_skips_the_aux_numbers_16_to_47_and_the_alarm_list_ends_at_5_min)
{
    page_fixture_t fx;
    fx.add_plate<plant::aspect_io_use_t<1, 0, 50, 0>>(L"plate-modzefra-av", false);
    window_t& w = fx.open();
    const std::vector<std::wstring> aux = w.combo_after(lift).entry_texts();
    ASSERT_EQ(aux.size(), 50u);
    EXPECT_EQ(aux.front(), L"No event");
    EXPECT_EQ(aux[15], L"Aux 15");
    EXPECT_EQ(aux[16], L"Aux 16");
    EXPECT_EQ(aux.back(), L"Aux 49");
    EXPECT_EQ(w.combo_after(alarm).entry_texts(),
              (std::vector<std::wstring>{L"Disabled", L"5 sec", L"10 sec", L"20 sec", L"30 sec", L"1 min", L"2 min",
                                         L"5 min"}));
    EXPECT_FALSE(w.combo_after(alarm).read_only());
    // The rows follow the page order: alarm, I/O uses, display, lift, notification.
    const auto& labels = w.widgets_of(gui::headless::widget_kind_e::label_e);
    std::vector<std::wstring> order;
    for (auto* label : labels)
        for (const wchar_t* row : {alarm, L"Door status", osd, lift, notify})
            if (label->text() == row)
                order.push_back(row);
    EXPECT_EQ(order, (std::vector<std::wstring>{alarm, L"Door status", osd, lift, notify}));
}

} // namespace
