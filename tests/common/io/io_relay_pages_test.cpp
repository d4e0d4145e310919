// The relay pages through the headless widget factory: the time tables, the number and
// role row of numbered relays, the integer time row of relays and its table choice, and
// the feedback row of Ossel plants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "io/relay_pages.hpp"
#include "io_pages_fixture.hpp"

namespace io_pages_test {
namespace {

using gui::headless::window_t;
namespace hl = gui::headless;

class RelayPages : public testing::Test, public fixture_t {};

std::wstring apply_error(doc::property_page_t& page)
{
    try {
        page.apply();
    } catch (const std::exception& error) {
        return from_utf8(error.what());
    }
    return L"";
}

TEST(RelayPageTables, numbered_relay_times_read_in_seconds_then_half_minutes)
{
    const plant::combo_entry_t* times = plant::numbered_relay_time_entries();
    const std::vector<std::pair<int, std::wstring>> rows = {
        {0, L"1\""}, {15, L"16\""}, {16, L"30\""}, {17, L"60\""}, {18, L"1' 30\""}, {19, L"2'"}, {31, L"8'"}};
    for (const auto& [value, text] : rows) {
        EXPECT_EQ(times[value].value, value);
        EXPECT_EQ(std::wstring(times[value].text), text);
    }
    EXPECT_EQ(times[32].text, nullptr);
}

TEST_F(RelayPages, numbered_relays_show_their_time_and_a_number_or_a_fixed_role)
{
    node<plant::node_relay2_t>(gresk2).time_ = 18;
    window_t& g2 = open(gresk2);
    EXPECT_EQ(combo_beside(g2, L"Activation time").get_text(), L"1' 30\"");
    hl::fake_combo_t& number = combo_beside(g2, L"Number");
    EXPECT_EQ(number.get_text(), L"7");
    EXPECT_TRUE(number.enabled());
    number.pick(L"12");
    combo_beside(g2, L"Activation time").pick(L"16\"");
    page->apply();
    EXPECT_EQ(node<plant::node_relay2_t>(gresk2).number_, 12u);
    EXPECT_EQ(node<plant::node_relay2_t>(gresk2).time_, 15u);

    window_t& out = open(output);
    hl::fake_combo_t& role = combo_beside(out, L"Default role:");
    EXPECT_EQ(role.get_text(), L"Plate active");
    EXPECT_FALSE(role.enabled());
    EXPECT_EQ(role.entry_texts(),
              (std::vector<std::wstring>{L"Door open", L"Aux", L"Door status", L"Plate active", L"Open door"}));
    page->apply();
    EXPECT_EQ(node<plant::node_relay2_t>(output).number_, 19u);
}

TEST_F(RelayPages, a_numbered_relay_with_a_role_outside_the_table_can_still_be_edited)
{
    node<plant::node_relay2_t>(output).number_ = 5;
    window_t& out = open(output);
    EXPECT_EQ(combo_beside(out, L"Default role:").get_selected_index(), -1);
    out.edit_after(L"Name").type(L"Renamed");
    page->apply();
    EXPECT_EQ(node<plant::node_relay2_t>(output).number_, 5u);
    EXPECT_EQ(node<plant::node_relay2_t>(output).name_, L"Renamed");
}

struct time_case_t {
    const char* name;
    vertex_handle_t fixture_t::*vertex;
    std::uint32_t time;
    std::wstring shown;
    std::wstring typed; // empty: apply as shown
    std::uint32_t stored;
};

TEST(RelayPageTimes, each_relay_gets_its_table_and_a_typed_time_is_brought_into_its_range)
{
    const std::vector<time_case_t> cases = {
        {"CAN relay with 0", &fixture_t::can_relay, 0, L"0", L"", 1},
        {"plain relay toggles", &fixture_t::relay1, 0, L"toggle", L"", 0},
        {"door status above its maximum", &fixture_t::door_status, 1, L"1 sec", L"200", 136},
        {"plain relay typed", &fixture_t::relay1, 1, L"1 sec", L"45", 45},
        {"door status code", &fixture_t::door_status, 133, L"2 min 30 sec", L"", 133},
        {"CAN relay hour", &fixture_t::can_relay, 3600, L"1 h", L"", 3600},
    };
    for (const time_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        fixture_t f;
        f.node<plant::node_relay_t>(f.*c.vertex).time_ = c.time;
        hl::fake_combo_t& combo = fixture_t::combo_beside(f.open(f.*c.vertex), L"Activation time");
        EXPECT_EQ(combo.get_text(), c.shown);
        if (!c.typed.empty())
            combo.type(c.typed);
        f.page->apply();
        EXPECT_EQ(f.node<plant::node_relay_t>(f.*c.vertex).time_, c.stored);
    }
}

TEST_F(RelayPages, a_time_that_is_not_a_plain_number_is_refused)
{
    combo_beside(open(relay1), L"Activation time").type(L"045");
    EXPECT_EQ(apply_error(*page), L"Insert a valid number");
    EXPECT_EQ(node<plant::node_relay_t>(relay1).time_, 1u);
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(RelayPages, relay_feedback_row_is_offered_in_ossel_plants_only)
{
    window_t& plim = open(relay1);
    EXPECT_THROW(plim.label(L"Feedback type"), hl::not_found_t);

    document.ossel_ = true;
    node<plant::node_relay_t>(relay1).publish_ = 1;
    hl::fake_combo_t& feedback = combo_beside(open(relay1), L"Feedback type");
    EXPECT_EQ(feedback.entry_texts(),
              (std::vector<std::wstring>{L"No feedback", L"Show OFF when NO", L"Show ON when NO"}));
    EXPECT_EQ(feedback.get_text(), L"Show ON when NO");
    feedback.pick(L"Show OFF when NO");
    page->apply();
    EXPECT_EQ(node<plant::node_relay_t>(relay1).publish_, 2u);
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(RelayPages, an_unchanged_apply_commits_nothing)
{
    document.ossel_ = true;
    for (vertex_handle_t vertex : {relay1, door_status, far_relay, output, gresk2}) {
        open(vertex);
        page->apply();
    }
    EXPECT_EQ(undo_steps(), 0u);
}

} // namespace
} // namespace io_pages_test
