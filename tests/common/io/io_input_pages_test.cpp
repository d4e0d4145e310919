// The input and module pages through the headless widget factory: the feedback row and its
// two tables, the code and badge rows with their refusals, the jw16e rows, and the commit
// test of the edited copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/trace_capture.hpp"
#include "devtypes/user_nodes.hpp"
#include "io/input_pages.hpp"
#include "io_pages_fixture.hpp"

namespace io_pages_test {
namespace {

using gui::headless::window_t;
namespace hl = gui::headless;

bool has_label(window_t& panel, const std::wstring& caption)
{
    try {
        return panel.label(caption).visible();
    } catch (const hl::not_found_t&) {
        return false;
    }
}

class InputPages : public testing::Test, public fixture_t {};

// ---- feedback type ---------------------------------------------------------------------------------

TEST_F(InputPages, feedback_row_exists_only_in_plants_that_offer_the_ossel_block)
{
    window_t& plim = open(in1);
    EXPECT_FALSE(has_label(plim, L"Feedback type"));
    node<plant::node_input_t>(in1).publish_ = 2;
    page->apply();
    EXPECT_EQ(node<plant::node_input_t>(in1).publish_, 2u);
    EXPECT_EQ(undo_steps(), 0u);

    document.ossel_ = true;
    window_t& ossel = open(in1);
    hl::fake_combo_t& combo = combo_beside(ossel, L"Feedback type");
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"No feedback", L"Show ON when closed",
                                                              L"Show ON when open  ", L"Notify only to Ossels"}));
    EXPECT_EQ(combo.get_text(), L"Show ON when open  ");
    ASSERT_TRUE(combo.pick(L"Notify only to Ossels"));
    page->apply();
    EXPECT_EQ(node<plant::node_input_t>(in1).publish_, 4u);
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(InputPages, an_input_attached_in_another_area_gets_the_reduced_table_and_must_choose)
{
    EXPECT_EQ(plant::find_nearest_address(graph(), far_event), 0x020100u);
    EXPECT_EQ(plant::select_feedback_table(graph(), in1), plant::input_feedback_entries(false));
    {
        test::trace_capture_t trace;
        EXPECT_EQ(plant::select_feedback_table(graph(), far_input), plant::input_feedback_entries(true));
        // Its own panel first, then the event of the other area, where the walk ends.
        const std::vector<std::string> lines = trace.lines();
        ASSERT_EQ(lines.size(), 2u) << lines.front();
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("Green connection to node ", 0), 0u) << line;
    }

    document.ossel_ = true;
    window_t& panel = open(far_input);
    hl::fake_combo_t& combo = combo_beside(panel, L"Feedback type");
    EXPECT_EQ(combo.entry_texts(),
              (std::vector<std::wstring>{L"Show ON when closed", L"Show ON when open  ", L"Notify only to Ossels"}));
    EXPECT_EQ(combo.get_selected_index(), -1);
    panel.edit_after(L"Name").type(L"Renamed");
    try {
        page->apply();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("Select one item from the drop-down menu"), std::string::npos);
    }
    EXPECT_EQ(node<plant::node_input_t>(far_input).name_, L"Input Far input");
    EXPECT_EQ(undo_steps(), 0u);

    combo.pick(L"Show ON when closed");
    page->apply();
    EXPECT_EQ(node<plant::node_input_t>(far_input).publish_, 1u);
}

// ---- code and badge --------------------------------------------------------------------------------

struct refusal_case_t {
    const char* name;
    vertex_handle_t fixture_t::*vertex;
    std::wstring typed;
    std::wstring message;
};

TEST(InputPageRefusals, a_refused_code_or_badge_is_reported_and_kept_while_the_name_is_committed)
{
    const std::vector<refusal_case_t> cases = {
        {"short code", &fixture_t::keypad, L"123", L"Code too small, minimum size is 4"},
        {"long code", &fixture_t::keypad, L"12345", L"Code too long, maximum size is 4"},
        {"letter in code", &fixture_t::keypad, L"12a4", L"Code Character 'a' is not allowed (only 0123456789 are)"},
        {"manual code of a linked badge user", &fixture_t::keypad, L"1234", L"Code Duplicate value: 1234"},
        {"short badge", &fixture_t::badge, L"123", L"RFID too small, minimum size is 8"},
        {"g in badge", &fixture_t::badge, L"0123456g",
         L"RFID Character 'g' is not allowed (only 0123456789abcdefABCDEF are)"},
        {"badge of another badge input", &fixture_t::badge, L"A1B2C3D4", L"RFID Duplicate value: a1b2c3d4"},
    };
    for (const refusal_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        fixture_t f;
        const std::wstring before = f.node<plant::node_input_code_t>(f.*c.vertex).code_;
        window_t& panel = f.open(f.*c.vertex);
        const std::wstring caption = c.vertex == &fixture_t::keypad ? L"Code" : L"RFID";
        panel.edit_after(caption).type(c.typed);
        panel.edit_after(L"Name").type(L"Renamed");
        f.page->apply();
        EXPECT_EQ(f.messages(), std::vector<std::wstring>{c.message});
        EXPECT_EQ(f.node<plant::node_input_code_t>(f.*c.vertex).code_, before);
        EXPECT_EQ(f.node<plant::node_input_code_t>(f.*c.vertex).name_, L"Renamed");
        EXPECT_EQ(f.undo_steps(), 1u);
    }
}

TEST_F(InputPages, codes_are_stored_as_typed_and_only_root_linked_badge_users_count)
{
    window_t& panel = open(keypad);
    EXPECT_EQ(panel.edit_after(L"Code").get_text(), L"1111");
    panel.edit_after(L"Code").type(L"5678");
    page->apply();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(node<plant::node_input_code_t>(keypad).code_, L"5678");

    open(keypad).edit_after(L"Code").type(L"");
    page->apply();
    EXPECT_EQ(node<plant::node_input_code_t>(keypad).code_, L"");
}

TEST_F(InputPages, a_long_badge_is_cut_lowered_stored_as_cipher_text_and_shown_in_the_clear)
{
    window_t& panel = open(badge);
    panel.edit_after(L"RFID").type(L"0123456789ABCDEF12");
    page->apply();
    EXPECT_TRUE(messages().empty());
    const std::wstring stored = node<plant::node_input_rfid_t>(badge).code_;
    EXPECT_NE(stored, L"0123456789abcdef");
    EXPECT_EQ(plant::decrypt_code(stored), L"0123456789abcdef");
    EXPECT_EQ(open(badge).edit_after(L"RFID").get_text(), L"0123456789abcdef");
}

// ---- jw16e ----------------------------------------------------------------------------------------

TEST_F(InputPages, jw16e_rows_follow_its_plate_links_and_store_the_twin_aux)
{
    window_t& free_module = open(j1);
    EXPECT_TRUE(has_label(free_module, L"Linked to plate:"));
    EXPECT_TRUE(has_label(free_module, L"Door open twin Aux"));
    hl::fake_combo_t& aux = combo_beside(free_module, L"Door open twin Aux");
    EXPECT_EQ(aux.entry_texts().size(), 50u);
    EXPECT_EQ(aux.get_text(), L"No event");
    aux.pick(L"Aux 16");
    hl::fake_combo_t& plates = combo_beside(free_module, L"Linked to plate:");
    EXPECT_EQ(plates.entry_texts(), (std::vector<std::wstring>{L"Panel B", L"<None>"}));
    plates.pick(L"Panel B");
    page->apply();
    EXPECT_EQ(node<plant::node_module_jw16e_t>(j1).aux_, 48u);
    EXPECT_EQ(plant::find_linked_plate(graph(), j1), panel_b);

    window_t& hanging = open(j2);
    EXPECT_FALSE(has_label(hanging, L"Door open twin Aux"));
    EXPECT_TRUE(has_label(hanging, L"Linked to plate:"));
    window_t& own_pad_used = open(j3);
    EXPECT_FALSE(has_label(own_pad_used, L"Linked to plate:"));
    EXPECT_TRUE(has_label(own_pad_used, L"Door open twin Aux"));
}

TEST_F(InputPages, jw16e_identifier_takes_over_an_unlinked_module_and_refuses_a_linked_one)
{
    window_t& panel = open(j1);
    hl::fake_combo_t& identifier = combo_beside(panel, L"Identifier");
    EXPECT_EQ(identifier.entry_texts(), (std::vector<std::wstring>{L"100", L"777"}));
    identifier.type(L"101");
    page->apply();
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"There is already one device on the plant with this ID"});
    EXPECT_EQ(node<plant::node_module_jw16e_t>(j1).identifier_, L"100");

    combo_beside(open(j1), L"Identifier").type(L"777");
    page->apply();
    EXPECT_EQ(node<plant::node_module_jw16e_t>(j1).identifier_, L"777");
    EXPECT_FALSE(graph().contains(spare));

    combo_beside(open(j1), L"Identifier").type(L"");
    page->apply();
    EXPECT_EQ(node<plant::node_module_jw16e_t>(j1).identifier_, L"");
}

TEST_F(InputPages, module_pages_show_address_and_identifier_rows)
{
    for (vertex_handle_t module : {tsn08, gresk3}) {
        window_t& panel = open(module);
        EXPECT_TRUE(has_label(panel, L"Address"));
        EXPECT_TRUE(has_label(panel, L"Identifier"));
        EXPECT_FALSE(has_label(panel, L"Door open twin Aux"));
    }
    EXPECT_EQ(open(tsn08).label(L"Address").get_text(), L"Address");
}

// ---- commit ----------------------------------------------------------------------------------------

TEST_F(InputPages, an_unchanged_apply_commits_nothing_on_every_page)
{
    document.ossel_ = true;
    for (vertex_handle_t vertex : {in1, keypad, badge, badge2, j1, j2, j3, tsn08, gresk3}) {
        open(vertex);
        page->apply();
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(undo_steps(), 0u);
}

} // namespace
} // namespace io_pages_test
