// The input/output-use rows of a plate page on the headless widget factory: which rows each
// panel model shows, the values each box offers, what apply stores and what it keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "io_use_fixture.hpp"

namespace {

using gui::headless::window_t;
using io_use_test::page_fixture_t;
using io_use_test::test_plate_t;
using plant::io_use_fields_t;
using texts_t = std::vector<std::wstring>;

// Adds a plate of the instance and key, its I/O fields set to `stored`.
using opener_t =
    std::function<void(page_fixture_t&, const std::wstring& key, bool gsm_plant, const io_use_fields_t& stored)>;
template <int IN, int OUT, int LEVEL, int FLAG>
opener_t plate_of()
{
    return [](page_fixture_t& fx, const std::wstring& key, bool gsm_plant, const io_use_fields_t& stored) {
        auto& plate = fx.add_plate<plant::aspect_io_use_t<IN, OUT, LEVEL, FLAG>>(key, gsm_plant);
        static_cast<io_use_fields_t&>(plate) = stored;
    };
}

// The caption of a row and its box as the page shows it.
struct box_t {
    std::wstring label;
    bool visible;
    texts_t entries;       // empty for a hidden box
    std::wstring selected; // the shown text
};

box_t box_after(window_t& w, const std::wstring& label)
{
    auto& combo = w.combo_after(label);
    box_t box{label, w.label(label).visible() && combo.visible(), {}, combo.get_text()};
    if (box.visible)
        box.entries = combo.entry_texts();
    return box;
}

struct io_page_case_t {
    const char* name;
    opener_t open;
    const wchar_t* key;
    bool gsm_plant;
    io_use_fields_t stored;
    const wchar_t* first_row;            // caption of the first row
    texts_t first_entries;
    const wchar_t* second_row;           // caption of the plate-active row
    texts_t second_entries;              // empty: the row is hidden
    bool open_door_and_standby;          // the open-door row and the stand-by box show
    // The user's choices, as {row caption, entry}; then what apply leaves in the fields.
    std::vector<std::pair<std::wstring, std::wstring>> picks;
    io_use_fields_t applied;
};

void PrintTo(const io_page_case_t& c, std::ostream* os) { *os << c.name; }

const texts_t tarn_door_status = {L"Door status (default)", L"Call button 1", L"Programmable output",
                                  L"Dusk open",             L"Dusk close",    L"Latch status"};
const texts_t tarn_aux2 = {L"Aux2 (default)", L"Call button 1", L"Programmable output",
                           L"Dusk open",      L"Dusk close",    L"Latch status"};
const texts_t tarn_plate_active = {L"Plate active (default)", L"Call button 2", L"Programmable output", L"Dusk open",
                                   L"Dusk close"};
const texts_t short_door_status = {L"Door status (default)", L"Call button 1", L"Programmable output"};
const texts_t short_plate_active = {L"Plate active (default)", L"Call button 2", L"Programmable output"};

class io_use_page : public ::testing::TestWithParam<io_page_case_t> {
protected:
    page_fixture_t fx;
};

TEST_P(io_use_page, shows_the_rows_and_lists_of_the_model_and_applies_only_what_it_shows)
{
    const io_page_case_t& c = GetParam();
    c.open(fx, c.key, c.gsm_plant, c.stored);
    window_t& w = fx.open();

    const box_t first = box_after(w, c.first_row);
    EXPECT_TRUE(first.visible);
    EXPECT_EQ(first.entries, c.first_entries);
    const box_t second = box_after(w, c.second_row);
    EXPECT_EQ(second.visible, !c.second_entries.empty());
    EXPECT_EQ(second.entries, c.second_entries);
    if (!c.gsm_plant) {
        EXPECT_EQ(w.label(L"Open door").visible(), c.open_door_and_standby);
        EXPECT_EQ(w.combo_after(L"Open door").visible(), c.open_door_and_standby);
        EXPECT_EQ(w.checkbox(L"Pulsation in Stand-by").visible(), c.open_door_and_standby);
    }

    for (const auto& [row, entry] : c.picks) {
        if (entry == L"*toggle*")
            EXPECT_TRUE(w.checkbox(row).toggle());
        else
            EXPECT_TRUE(w.combo_after(row).pick(entry)) << to_utf8(row + L": " + entry);
    }
    const std::size_t steps = fx.undo_steps();
    EXPECT_EQ(fx.apply(), L"");
    EXPECT_EQ(fx.node<io_use_fields_t>(), c.applied);
    EXPECT_EQ(fx.undo_steps(), steps + (c.applied == c.stored ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    models, io_use_page,
    ::testing::Values(
        // Pavro plates: the first row only, with the three entries of their own list; the
        // other fields stay as they were.
        io_page_case_t{"pavro", plate_of<1, 1, 50, 0>(), L"plate-pavroa", false, {0, 1, 3, true}, L"Door status",
                       {L"Door status (default)", L"Plate active", L"Latch status"}, L"Plate active", {}, false,
                       {{L"Door status", L"Latch status"}}, {5, 1, 3, true}},
        io_page_case_t{"pavro_plus_keeps_its_value", plate_of<1, 1, 50, 0>(), L"plate-pavrov-plus", false,
                       {1, 2, 0, false}, L"Door status", {L"Door status (default)", L"Plate active", L"Latch status"},
                       L"Plate active", {}, false, {}, {1, 2, 0, false}},
        io_page_case_t{"modular_tarn", plate_of<1, 1, 50, 0>(), L"plate-modra-a", false, {0, 0, 4, true},
                       L"Door status", tarn_door_status, L"Plate active", tarn_plate_active, false,
                       {{L"Door status", L"Latch status"}, {L"Plate active", L"Dusk close"}}, {5, 4, 4, true}},
        io_page_case_t{"audio_only_tarn", plate_of<0, 1, 10, 0>(), L"plate-modra-lite", false, {}, L"Aux 2",
                       tarn_aux2, L"Plate active", tarn_plate_active, false, {{L"Aux 2", L"Dusk open"}},
                       {3, 0, 0, false}},
        // Zefra (and IP) plates: three entries per box; open door and stand-by stay hidden.
        io_page_case_t{"zefra", plate_of<1, 0, 50, 0>(), L"plate-modzefra-av", false, {0, 0, 2, true},
                       L"Door status", short_door_status, L"Plate active", short_plate_active, false,
                       {{L"Door status", L"Call button 1"}, {L"Plate active", L"Call button 2"}}, {1, 1, 2, true}},
        io_page_case_t{"pavro_on_the_zefra_lists", plate_of<1, 0, 50, 0>(), L"plate-pavrov", false, {0, 2, 0, false},
                       L"Door status", short_door_status, L"Plate active", {}, false,
                       {{L"Door status", L"Call button 1"}}, {1, 2, 0, false}},
        // Kelvane: all four, the stand-by box included.
        io_page_case_t{"kelvane", plate_of<1, 0, 50, 0>(), L"plate-kelvane", false, {0, 0, 0, true}, L"Door status",
                       {L"Door status (default)", L"Call", L"Programmable output"}, L"Plate active",
                       {L"Plate active (default)", L"Call", L"Programmable output"}, true,
                       {{L"Open door", L"Call"}, {L"Pulsation in Stand-by", L"*toggle*"}, {L"Plate active", L"Call"}},
                       {0, 1, 1, false}},
        // The GSM panel: its own lists whatever the key, "Dusk open" 2 and "Dusk close" 3.
        io_page_case_t{"gsm", plate_of<1, 0, 50, 1>(), L"plate-pavroa", true, {0, 0, 7, true}, L"Input I1",
                       {L"Call button 1 (default)", L"Aux control", L"Dusk open", L"Dusk close"}, L"Input I2",
                       {L"Call button 2 (default)", L"Plate active", L"Dusk open", L"Dusk close"}, false,
                       {{L"Input I1", L"Dusk close"}, {L"Input I2", L"Plate active"}}, {3, 1, 7, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(io_use_page_values, a_value_a_list_lacks_shows_no_selection_and_refuses_the_apply)
{
    page_fixture_t fx;
    auto& plate = fx.add_plate<plant::aspect_io_use_t<1, 0, 50, 0>>(L"plate-modzefra-a", false);
    plate.door_status_ = 3;
    window_t& w = fx.open();
    EXPECT_EQ(w.combo_after(L"Door status").get_selected_index(), -1);
    EXPECT_EQ(w.combo_after(L"Plate active").get_text(), L"Plate active (default)");
    ASSERT_TRUE(w.combo_after(L"Plate active").pick(L"Call button 2"));
    const std::size_t steps = fx.undo_steps();
    EXPECT_EQ(fx.apply(), L"Select one item from the drop-down menu");
    EXPECT_EQ(fx.undo_steps(), steps);
    EXPECT_EQ(&fx.node<io_use_fields_t>(), static_cast<io_use_fields_t*>(&plate));
    EXPECT_EQ(plate.door_status_, 3);
    EXPECT_EQ(plate.plate_active_, 0);
}

TEST(io_use_page_values, the_rows_of_a_gsm_plant_are_the_two_inputs_without_pictures)
{
    page_fixture_t fx;
    fx.add_plate<plant::aspect_io_use_t<0, 1, 10, 0>>(L"plate-modra-lite", true);
    window_t& w = fx.open();
    EXPECT_TRUE(w.label(L"Aux 2").visible());
    EXPECT_TRUE(w.label(L"Input I2").visible());
    EXPECT_THROW(w.label(L"Plate active"), gui::headless::not_found_t);
    EXPECT_THROW(w.checkbox(L"Pulsation in Stand-by"), gui::headless::not_found_t);
    // The Aux 2 row keeps its picture.
    EXPECT_EQ(w.widgets_of(gui::headless::widget_kind_e::bitmap_e).size(), 1u);
}

} // namespace
