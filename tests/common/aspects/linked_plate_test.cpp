// The linked-plate choice: the anchor, the candidate panels, the combo and storing a choice.
#include "aspects/linked_plate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "linked_fixture.hpp"

namespace linked_plate_test {

using gui::headless::fake_combo_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;
using plant::vertex_handle_t;
using namespace linked_test;

// Root (devroot)
//   Block (block_plim)
//     P1: pad 59 with room for 2
//     P2: pad 59 with room for 1
//     P3: no pad 59
//     P4: pad 59 with room, but itself attached to P1's pad 59
//     Can: the edited module, with a pad 59 of its own
struct plate_plant_t : linked_test::plant_t {
    plate_plant_t()
    {
        root = branch(devroot_key, L"Root");
        block = branch(block_plim_key, L"Block", below(root));
        p1 = node(plain_key, L"P1", below(block));
        p1_pad = pad(p1, plant::plate_jw16e_e, 2);
        p2 = node(plain_key, L"P2", below(block));
        p2_pad = pad(p2, plant::plate_jw16e_e, 1);
        node(plain_key, L"P3", below(block));
        auto p4 = node(plain_key, L"P4", below(block));
        pad(p4, plant::plate_jw16e_e, 4);
        attach(p4, p1_pad);
        can = node(plain_key, L"Can", below(block));
        pad(can, plant::plate_jw16e_e, 4);
    }
    plant::linked_plate_choice_t choice() { return {document, can, plant::plate_jw16e_e}; }
    fake_combo_t& show()
    {
        fake_combo_t& combo = gui::headless::fake_of(window.make_combo(true));
        plant::fill_linked_plate_combo(choice(), combo);
        return combo;
    }
    void store(fake_combo_t& combo)
    {
        doc::transaction_t transaction(document);
        plant::store_linked_plate_choice(choice(), combo);
    }
    std::vector<std::wstring> linked() { return linked_plates(can); }

    window_t window{window_kind_e::panel_e};
    vertex_handle_t root, block, p1, p1_pad, p2, p2_pad, can;
};

TEST(linked_plate_anchor, is_the_nearest_ip_device_or_plim_block_at_or_above_the_node)
{
    plate_plant_t p;
    EXPECT_EQ(plant::find_linked_plate_anchor(p.graph(), p.can), p.block);
    EXPECT_EQ(plant::find_linked_plate_anchor(p.graph(), p.block), p.block);
    EXPECT_EQ(plant::find_linked_plate_anchor(p.graph(), p.root), nullptr);
    const vertex_handle_t ip = p.branch(ip_key, L"Ip", p.below(p.block));
    const vertex_handle_t inner = p.node(plain_key, L"Inner", p.below(ip));
    EXPECT_EQ(plant::find_linked_plate_anchor(p.graph(), inner), ip);
    EXPECT_EQ(plant::find_linked_plate_anchor(p.graph(), ip), ip);
}

TEST(linked_plate_combo, offers_panels_with_room_that_are_not_linked_themselves)
{
    plate_plant_t p;
    trace_capture_t trace;
    fake_combo_t& combo = p.show();
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"P1", L"P2", L"<None>"}));
    EXPECT_EQ(combo.get_text(), L"<None>");
    std::size_t nodes = 0, added = 0;
    for (const std::string& line : trace.lines()) {
        nodes += line.rfind("NODE: ", 0) == 0;
        added += line.rfind("pad_handler_t adding ", 0) == 0;
    }
    EXPECT_EQ(nodes, 5u);
    EXPECT_EQ(added, 2u);
}

TEST(linked_plate_combo, shows_the_linked_panel_even_when_it_is_full)
{
    plate_plant_t p;
    p.attach(p.can, p.p2_pad);
    fake_combo_t& combo = p.show();
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"P1", L"<None>", L"P2"}));
    EXPECT_EQ(combo.get_text(), L"P2");
}

TEST(linked_plate_combo, without_an_anchor_offers_none_only)
{
    linked_test::plant_t p;
    auto top = p.branch(plain_key, L"Top");
    auto panel = p.node(plain_key, L"Panel", p.below(top));
    p.pad(panel, plant::plate_jw16e_e, 2);
    auto module = p.node(plain_key, L"Module", p.below(top));
    window_t window(window_kind_e::panel_e);
    fake_combo_t& combo = gui::headless::fake_of(window.make_combo(true));
    plant::fill_linked_plate_combo({p.document, module, plant::plate_jw16e_e}, combo);
    EXPECT_EQ(combo.entry_texts(), std::vector<std::wstring>{L"<None>"});
}

TEST(linked_plate_store, relinks_through_one_undoable_step_and_none_unlinks)
{
    plate_plant_t p;
    p.attach(p.can, p.p2_pad);
    {
        fake_combo_t& combo = p.show();
        ASSERT_TRUE(combo.pick(L"P1"));
        trace_capture_t trace;
        p.store(combo);
        const std::vector<std::string> lines = trace.lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0].rfind("CURRENT: (", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("V: (", 0), 0u) << lines[1];
        EXPECT_EQ(lines[2].rfind("VERTEX: Can(", 0), 0u) << lines[2];
    }
    EXPECT_EQ(p.linked(), std::vector<std::wstring>{L"P1"});
    EXPECT_EQ(p.undo_steps(), 1u);
    p.document.undo(p.document);
    EXPECT_EQ(p.linked(), std::vector<std::wstring>{L"P2"});
    p.document.redo(p.document);

    // The current choice: nothing; "<None>": the link goes.
    fake_combo_t& same = p.show();
    EXPECT_EQ(same.get_text(), L"P1");
    p.store(same);
    EXPECT_EQ(p.undo_steps(), 1u);
    fake_combo_t& none = p.show();
    ASSERT_TRUE(none.pick(L"<None>"));
    p.store(none);
    EXPECT_TRUE(p.linked().empty());
    EXPECT_EQ(p.undo_steps(), 2u);
}

TEST(linked_plate_store, keeps_the_link_when_the_chosen_pad_has_filled_up)
{
    plate_plant_t p;
    p.attach(p.can, p.p1_pad);
    fake_combo_t& combo = p.show();
    // P2's only place is taken after the page was shown.
    ASSERT_TRUE(combo.pick(L"P2"));
    p.attach(p.node(plain_key, L"Late", nullptr), p.p2_pad);
    p.store(combo);
    EXPECT_EQ(p.linked(), std::vector<std::wstring>{L"P1"});
    EXPECT_EQ(p.undo_steps(), 0u);
}

} // namespace linked_plate_test
