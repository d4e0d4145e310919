// Creating a catalogue device the way the devices view does (the type's drop handler and
// wizard in one transaction): one undo removes it with all its parts, one redo restores it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aspects/install.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "panels/install.hpp"
#include "panels/panel_nodes.hpp"
#include "support/plant_text.hpp"
#include "types_fixture.hpp"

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
    plant::install_aspects();
    plant::install_panels();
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
    if (c.vertices_added)
        ASSERT_EQ(fx.graph().num_vertices(), vertices + c.vertices_added);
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

} // namespace
