// The relay-event pages through the headless widget factory: the event-type tables (with
// "Latch " under Pavro and modular Tarn panels), the source and target rows and what
// applying them does to the event's source pad, the door page in Tarn plants, and the
// document the event rules go by.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/node_services.hpp"
#include "devtypes/property_page.hpp"
#include "gui/headless_factory.hpp"
#include "io/event_pages.hpp"
#include "io/gresk_rules.hpp"
#include "io_pages_fixture.hpp"
#include "io_types_fixture.hpp"
#include "support/restore.hpp"

namespace io_event_pages_test {
namespace {

using plant::vertex_handle_t;
using gui::headless::window_t;
namespace hl = gui::headless;

// A plant of registered types:
//   Root (devroot)
//     Block (block_plim): Users A (users), Panel IP (plate_ip_a): Relay -> the events
//     Tarn (block_tarn): Users T (users), Pavro (plate-pavrov): G2 (gresk2relay) -> Latchable
//     In 1 (digitalinput) on Block
struct event_pages_fixture_t : io_test::fixture_t {
    event_pages_fixture_t()
    {
        doc::install_page_services();
        plant::install_io();
        root = branch(L"devroot", L"Root");
        block = branch(L"block_plim", L"Block", below(root));
        users = branch(L"users", L"Users A", below(block));
        panel = branch(L"plate_ip_a", L"Panel IP", below(block));
        relay = create(L"relay", L"R");
        attach(relay, below(panel));
        tarn = branch(L"block_tarn", L"Tarn", below(root));
        branch(L"users", L"Users T", below(tarn));
        pavro = branch(L"plate-pavrov", L"Pavro", below(tarn));
        g2 = create(L"gresk2relay", L"G2");
        attach(g2, below(pavro));
        input = create(L"digitalinput", L"In 1");
        attach(input, below(block));
        base_steps = document.get_undo_list().size();
    }
    vertex_handle_t event(vertex_handle_t on_relay, int code, const std::wstring& name = L"E")
    {
        const vertex_handle_t e = create(L"relayevent", name, code);
        attach(e, graph().find_pad(on_relay, plant::plimevent_e));
        base_steps = document.get_undo_list().size();
        return e;
    }
    window_t& open(vertex_handle_t vertex)
    {
        page.reset(static_cast<plant::node_t&>(graph().data(vertex)).create_property_dialog(frame));
        if (!page)
            throw std::logic_error("no page");
        page->show(document, vertex);
        return *frame.children().back();
    }
    std::vector<std::wstring> source_of(vertex_handle_t e)
    {
        return attached(graph().find_pad(e, plant::plimevent_target_e));
    }
    std::size_t undo_steps() const { return document.get_undo_list().size() - base_steps; }

    test::restore_t<plant::node_services_t> saved_services{plant::node_services()};
    hl::environment_t env;
    hl::window_t frame{hl::window_kind_e::frame_e};
    std::unique_ptr<doc::property_page_t> page;
    std::size_t base_steps = 0;
    vertex_handle_t root, block, users, panel, relay, tarn, pavro, g2, input;
};

class EventPages : public testing::Test, public event_pages_fixture_t {};

TEST_F(EventPages, aux_types_offer_latch_only_under_pavro_and_modular_tarn_panels)
{
    const vertex_handle_t plain = event(relay, 3);
    hl::fake_combo_t& types = open(plain).combo_after(L"Event type");
    EXPECT_EQ(types.entry_texts().size(), 49u);
    EXPECT_EQ(types.entry_texts().front(), L"Aux 1");
    EXPECT_EQ(types.entry_texts().back(), L"Aux 49");
    EXPECT_EQ(types.get_text(), L"Aux 3");
    types.pick(L"Aux 16");
    page->apply();
    EXPECT_EQ(dynamic_cast<plant::node_relay_event_aux_t&>(graph().data(plain)).type_, 48u);

    const vertex_handle_t latchable = event(g2, 96);
    hl::fake_combo_t& latch_types = open(latchable).combo_after(L"Event type");
    EXPECT_EQ(latch_types.entry_texts().size(), 50u);
    EXPECT_EQ(latch_types.get_text(), L"Latch ");
    EXPECT_TRUE(plant::is_on_latch_panel(graph(), latchable));
    EXPECT_FALSE(plant::is_on_latch_panel(graph(), plain));
}

TEST_F(EventPages, the_aux_source_is_relinked_by_the_page_and_none_removes_it)
{
    const vertex_handle_t e = event(relay, 3);
    window_t& shown = open(e);
    hl::fake_combo_t& sources = shown.combo_after(L"Event source");
    EXPECT_EQ(sources.entry_texts().back(), translate(L"<None>"));
    EXPECT_EQ(sources.get_text(), translate(L"<None>"));
    ASSERT_TRUE(sources.pick(L"Users A"));
    page->apply();
    EXPECT_EQ(source_of(e), (std::vector<std::wstring>{L"users 'Users A'"}));
    EXPECT_EQ(undo_steps(), 1u);

    // The current source again: nothing changes.
    open(e);
    page->apply();
    EXPECT_EQ(undo_steps(), 1u);

    ASSERT_TRUE(open(e).combo_after(L"Event source").pick(translate(L"<None>")));
    page->apply();
    EXPECT_TRUE(source_of(e).empty());

    // A latch away from the latch panels: its type is not in the table, the page must be
    // given one, and no link is stored.
    dynamic_cast<plant::node_relay_event_aux_t&>(graph().data(e)).type_ = 96;
    window_t& unknown = open(e);
    EXPECT_EQ(unknown.combo_after(L"Event type").get_selected_index(), -1);
    ASSERT_TRUE(unknown.combo_after(L"Event source").pick(L"Users A"));
    EXPECT_THROW(page->apply(), std::exception);
    EXPECT_TRUE(source_of(e).empty());

    // The Pavro panel's event lists the Tarn block's scope.
    std::vector<std::wstring> latch_sources = open(event(g2, 5)).combo_after(L"Event source").entry_texts();
    EXPECT_EQ(latch_sources, (std::vector<std::wstring>{L"Tarn", L"Users T", translate(L"<None>")}));
}

TEST_F(EventPages, input_intercom_and_door_pages)
{
    const std::wstring in = translate(L"Input") + std::wstring(L" ");
    window_t& input_page = open(event(relay, 34));
    EXPECT_NO_THROW(input_page.label(L"Input event"));
    EXPECT_EQ(input_page.combo_after(L"Event source").entry_texts(), std::vector<std::wstring>{in + L"In 1"});

    const vertex_handle_t intercom = event(relay, 20);
    hl::fake_combo_t& calls = open(intercom).combo_after(L"Event type");
    EXPECT_EQ(calls.entry_texts().size(), 10u);
    EXPECT_EQ(calls.get_text(), L"Intercom 4");
    calls.pick(L"Intercom 10");
    page->apply();
    EXPECT_EQ(dynamic_cast<plant::node_relay_event_intercom_t&>(graph().data(intercom)).type_, 26u);

    window_t& door = open(event(relay, 32));
    EXPECT_NO_THROW(door.label(L"Plate door open"));
    EXPECT_TRUE(door.label(L"Event target:").visible());
    window_t& anonymous = open(event(relay, 33));
    EXPECT_TRUE(anonymous.label(L"Event source:").visible());
}

TEST_F(EventPages, opening_any_event_page_names_its_document_for_the_rules)
{
    for (int code : {3, 20, 32, 34}) {
        plant::set_gresk_rules_document(nullptr);
        open(event(relay, code));
        EXPECT_EQ(plant::gresk_rules_document(), &document) << code;
    }
}

TEST_F(EventPages, an_unchanged_apply_commits_nothing)
{
    const vertex_handle_t linked = event(relay, 5);
    attach(users, graph().find_pad(linked, plant::plimevent_target_e));
    for (vertex_handle_t e : {linked, event(relay, 20), event(relay, 32), event(g2, 96)}) {
        open(e);
        page->apply();
    }
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(EventPages, an_input_page_is_titled_by_its_type)
{
    const vertex_handle_t code = create(L"codeinput", L"Keypad");
    attach(code, below(panel));
    window_t& shown = open(code);
    const std::wstring title = io_test::type(L"codeinput").get_display_name() + L" " + translate(L"properties");
    EXPECT_NO_THROW(shown.label(title)) << to_utf8(title);
    EXPECT_NO_THROW(shown.label(L"Code"));
}

// The door page of a Tarn plant has no target row.
TEST(EventPageTitles, the_target_row_is_hidden_in_tarn_plants)
{
    for (const wchar_t* title : {L"Plant Tarn", L"Single plate Tarn plant", L"Plim plant"}) {
        io_pages_test::fixture_t f;
        f.document.title_ = title;
        auto door = boost::make_shared<plant::node_relay_event_door_t>(
            L"Door", test::keyed_type<io_pages_test::event_key>(), 32);
        const vertex_handle_t e = f.add(door, f.graph().find_pad(f.relay1, plant::plimevent_e));
        f.pad(e, plant::plimevent_target_e, 1);
        EXPECT_EQ(f.open(e).label(L"Event target:").visible(), std::wstring(title) == L"Plim plant") << to_utf8(title);
    }
}

} // namespace
} // namespace io_event_pages_test
