// Creating a catalogue device the way the devices view does (the type's drop handler and
// wizard in one transaction): one undo removes it with all its parts, one redo restores it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "support/plant_text.hpp"
#include "types_fixture.hpp"
#include "program/program_install.hpp"

namespace {

using namespace types_test;
using gui::headless::environment_t;
using gui::headless::window_t;

struct creation_case_t {
    const wchar_t* key;
    plant::category_t target_pad;
    bool dialog;  // the wizard asks a description and a count
    std::size_t vertices_added;  // 0: not counted here
};

class creation_undo_test : public ::testing::TestWithParam<creation_case_t> {};

TEST_P(creation_undo_test, one_undo_removes_the_device_with_its_parts_and_redo_restores_it)
{
    const creation_case_t& c = GetParam();
    program::install_program_up_to<"panels">();
    environment_t env;
    plant_builder_t fx;
    const vertex_handle_t root = fx.node(L"Root");
    fx.pad(root, c.target_pad, 64);
    if (c.target_pad == plant::module_gorra_e) {
        fx.pad(root, plant::module_rfid_e);
        fx.pad(root, plant::module_combo_e);
    }
    const std::wstring before = test::plant_text_but_id_counter(fx.graph());
    const std::size_t vertices = fx.graph().num_vertices();

    doc::device_type_info_t& type = doc::registered_device_type(c.key);
    std::unique_ptr<doc::dragndrop_handler_t> handler(type.make_dragndrop_handler(fx.document));
    ASSERT_EQ(handler->accepts(root), static_cast<int>(c.target_pad));
    if (c.dialog)
        env.on_modal([](window_t& w) {
            w.edit_at(0).type(L"Gate");
            w.combo_at(0).type(L"1");
            w.button(L"Ok").click();
        });
    {
        std::unique_ptr<doc::build_wizard_t> wizard(type.make_build_wizard());
        doc::transaction_t action(fx.document);
        ASSERT_TRUE(wizard->run(fx.document));
        wizard->build(fx.document, root, *handler);
    }
    EXPECT_TRUE(env.messages().empty());
    if (c.vertices_added) {
        ASSERT_EQ(fx.graph().num_vertices(), vertices + c.vertices_added);
    }
    ASSERT_GT(fx.graph().num_vertices(), vertices);
    const std::wstring after = test::plant_text_but_id_counter(fx.graph());
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u) << "one creation, one undo step";

    fx.document.undo(fx.document);
    EXPECT_EQ(test::plant_text_but_id_counter(fx.graph()), before);
    fx.document.redo(fx.document);
    EXPECT_EQ(test::plant_text_but_id_counter(fx.graph()), after);
}

// Vertices added: the node, its pads, its built-in parts with their pads.
INSTANTIATE_TEST_SUITE_P(
    types, creation_undo_test,
    ::testing::Values(
        // panel, 12 pads, a keypad of model 0 with its pad 17 and 8 keys
        creation_case_t{L"plate_plim_a", plant::plimplate_e, true, 1 + 12 + 1 + 1 + 8},
        creation_case_t{L"corvane-2", plant::tarnplate_e, true, 0},
        creation_case_t{L"plate_ip_av", plant::plateip_e, true, 0},
        // the module alone
        creation_case_t{L"gorra_module", plant::module_gorra_e, false, 1}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

// ---- the description-and-count page of the panel types ---------------------------------------------

struct count_case_t {
    const wchar_t* typed;
    std::uint32_t room;  // free places on the target's Tarn-panel pad
    std::vector<std::wstring> names;
    bool refused;
    const wchar_t* next;  // the description proposed afterwards
};

class panel_count_test : public ::testing::TestWithParam<count_case_t> {};

TEST_P(panel_count_test, the_typed_count_reads_its_leading_digits_and_names_run_on)
{
    const count_case_t& c = GetParam();
    environment_t env;
    plant_builder_t fx;
    const vertex_handle_t root = fx.node(L"Root");
    const vertex_handle_t pad = fx.pad(root, plant::tarnplate_e, c.room);
    doc::device_type_info_t& type = doc::registered_device_type(L"hxt-01");
    std::unique_ptr<doc::dragndrop_handler_t> handler(type.make_dragndrop_handler(fx.document));
    std::unique_ptr<doc::build_wizard_t> wizard(type.make_build_wizard());
    doc::node_init_t& record = dynamic_cast<gui::dialog_description_base_t&>(*wizard).node_init();
    const doc::node_init_t saved = record;
    env.on_modal([&](window_t& w) {
        w.edit_at(0).type(L"Door 7");
        w.combo_at(0).type(c.typed);
        w.button(L"Ok").click();
    });
    {
        doc::transaction_t action(fx.document);
        ASSERT_TRUE(wizard->run(fx.document));
        wizard->build(fx.document, root, *handler);
    }
    std::vector<std::wstring> names;
    for (auto [it, end] = fx.graph().incident_edges(pad); it != end; ++it)
        if (fx.graph().edge_color(*it) == plant::attach_color_e)
            names.push_back(fx.graph().data(fx.graph().far_end(*it)).get_name());
    const std::wstring next = record.name;
    record = saved;
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(env.messages().size(), c.refused ? 1u : 0u);
    if (c.refused) {
        EXPECT_EQ(env.messages()[0].text, L"Invalid value entered. How many?: enter a whole number from 1 to 3.");
    }
    EXPECT_EQ(next, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    counts, panel_count_test,
    ::testing::Values(count_case_t{L"2 panels", 8, {L"Door 7", L"Door 8"}, false, L"Door 9"},
                      count_case_t{L"3x", 8, {L"Door 7", L"Door 8", L"Door 9"}, false, L"Door 10"},
                      count_case_t{L"4", 8, {}, true, L"Door 7"},
                      count_case_t{L"0", 8, {}, true, L"Door 7"},
                      count_case_t{L"x2", 8, {}, true, L"Door 7"},
                      // the target stops taking panels part way: silently, the name advances
                      // for the panels made only
                      count_case_t{L"3", 1, {L"Door 7"}, false, L"Door 8"}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

} // namespace
