// The panel builders: every family's node class, attach categories, pads and built-in parts
// pad by pad; the IP families' start address and master rule; nothing committed, so one undo
// takes the panel with everything the builder made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "builders_fixture.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "support/param_name.hpp"

namespace panel_builders_test {

using namespace builders_test;
using plant::vertex_handle_t;

using build_t = std::function<vertex_handle_t(doc::document_t&, doc::device_type_info_t&, const doc::node_init_t&)>;

struct panel_case_t {
    const wchar_t* key;
    doc::device_type_info_t* type;
    build_t build;
    const std::type_info* node_class;
    std::vector<int> attach_categories;
    std::string pads;
};

build_t plim(bool audio_only)
{
    return [audio_only](auto& d, auto& t, auto& i) { return plant::build_plim_panel(d, t, i, audio_only); };
}
build_t vrel(bool audio_only)
{
    return [audio_only](auto& d, auto& t, auto& i) { return plant::build_vrel_panel(d, t, i, audio_only); };
}
build_t door_plim(bool audio_only)
{
    return [audio_only](auto& d, auto& t, auto& i) { return plant::build_door_plim_panel(d, t, i, audio_only); };
}
build_t corvane(int model)
{
    return [model](auto& d, auto& t, auto& i) { return plant::build_corvane_panel(d, t, i, model); };
}

template <const wchar_t* KEY, std::uint32_t KIND = doc::system_kind_plim>
doc::device_type_info_t* type()
{
    return &panel_type_t<KEY, KIND>::instance();
}

const std::string ip_tail = " 15:1 25:64 59:2 28:1";

const std::vector<panel_case_t> panel_cases = {
    {ti::plate_plim_a, type<ti::plate_plim_a>(), plim(true), &typeid(plant::node_plate_plim_t),
     {3, 14, 15, 33, 39}, "16:64 21:16 39:1024 24:1024 17:1[keyboard m0] 19:1 31:1 59:2 60:1 28:1 29:1 30:1"},
    {ti::plate_plim_av, type<ti::plate_plim_av>(), plim(false), &typeid(plant::node_plate_plim_t),
     {3, 14, 15, 32, 33, 39}, "16:64 21:16 39:1024 24:1024 17:1[keyboard m0] 19:1 31:1 59:2 60:1 28:1"},
    {ti::plate_vrel_a, type<ti::plate_vrel_a>(), vrel(true), &typeid(plant::node_plate_vrel_t),
     {3, 14, 15, 33, 39}, "39:1024 16:1024 24:1024 21:64 40:1 19:1 41:5 28:1 59:2 55:1 56:1 29:1 30:1"},
    {ti::plate_vrel_av, type<ti::plate_vrel_av>(), vrel(false), &typeid(plant::node_plate_vrel_t),
     {3, 14, 15, 32, 33, 39}, "39:1024 16:1024 24:1024 21:64 40:1 19:1 41:5 28:1 59:2 55:1 56:1"},
    {ti::hxt_08, type<ti::hxt_08>(), door_plim(true), &typeid(plant::node_plate_plim_t),
     {3, 14, 15, 33, 39},
     "39:1024 16:1024 24:1024 21:64 40:1 19:1 31:1 28:1 59:2 50:1 49:1[module-glm4 m7] 29:1 30:1"},
    {ti::hxvt_08, type<ti::hxvt_08>(), door_plim(false), &typeid(plant::node_plate_plim_t),
     {3, 14, 15, 32, 33, 39}, "39:1024 16:1024 24:1024 21:64 40:1 19:1 31:1 28:1 59:2 50:1 49:1[module-glm4 m7]"},
    {ti::plate_tarn_a, type<ti::plate_tarn_a, doc::system_kind_tarn>(), &plant::build_tarn_panel,
     &typeid(plant::node_plate_tarn_t), {10, 14, 15}, "16:64 21:12 24:64 17:1[keyboard m0] 19:1 31:1 57:32 60:1"},
    {ti::plate_tarn_av, type<ti::plate_tarn_av, doc::system_kind_tarn>(), &plant::build_tarn_panel,
     &typeid(plant::node_plate_tarn_t), {10, 14, 15}, "16:64 21:12 24:64 17:1[keyboard m0] 19:1 31:1 57:32 60:1"},
    {ti::corvane_2, type<ti::corvane_2, doc::system_kind_tarn>(), corvane(plant::corvane_2_keypad_model),
     &typeid(plant::node_plate_tarn_t), {10, 14, 15}, "16:64 21:12 17:1[keyboard m4]"},
    {ti::corvane_a4, type<ti::corvane_a4, doc::system_kind_tarn>(), corvane(plant::corvane_4_keypad_model),
     &typeid(plant::node_plate_tarn_t), {10, 14, 15}, "16:64 21:12 17:1[keyboard m5]"},
    {ti::corvane_4, type<ti::corvane_4, doc::system_kind_tarn>(), corvane(plant::corvane_4_keypad_model),
     &typeid(plant::node_plate_tarn_t), {10, 14, 15}, "16:64 21:12 17:1[keyboard m5]"},
    {ti::hxt_01, type<ti::hxt_01, doc::system_kind_tarn>(), &plant::build_door_tarn_panel,
     &typeid(plant::node_plate_tarn_t), {10, 14, 15, 39}, "16:64 21:12 39:1024 24:64 49:1[module-glm4 m7] 50:1 19:1 31:1"},
    {ti::hxvt_01, type<ti::hxvt_01, doc::system_kind_tarn>(), &plant::build_door_tarn_panel,
     &typeid(plant::node_plate_tarn_t), {10, 14, 15, 39}, "16:64 21:12 39:1024 24:64 49:1[module-glm4 m7] 50:1 19:1 31:1"},
    {ti::plate_ip_a, type<ti::plate_ip_a, ip_kind>(), &plant::build_ip_panel, &typeid(plant::node_plate_ip_t),
     {14, 15, 39, 45, 46, 48}, "16:64 21:16 39:1024 24:1024 17:1[keyboard m0] 19:1 31:1 60:1 26:1[relay]" + ip_tail},
    {ti::plate_ip_av, type<ti::plate_ip_av, ip_kind>(), &plant::build_ip_panel, &typeid(plant::node_plate_ip_t),
     {14, 15, 39, 45, 46, 48}, "16:64 21:16 39:1024 24:1024 17:1[keyboard m0] 19:1 31:1 60:1 26:1[relay]" + ip_tail},
    {ti::plate_kelvane, type<ti::plate_kelvane, ip_kind>(), &plant::build_kelvane_panel,
     &typeid(plant::node_plate_kelvane_t), {14, 15, 39, 45, 46, 48},
     "16:64 21:16 24:1024 39:64 17:1[keyboard m11] 65:1 26:1[relay] 64:1[plate-mod-kb] 60:1" + ip_tail},
    {ti::plate_modip_a, type<ti::plate_modip_a, ip_kind>(), &plant::build_modular_ip_panel,
     &typeid(plant::node_plate_modular_ip_t), {14, 15, 39, 45, 46, 48},
     "16:64 21:16 24:1024 69:1 17:1[keyboard m9] 62:12 63:1 64:1 65:1 66:1 26:1[relay] 60:1" + ip_tail},
    {ti::plate_modip_av, type<ti::plate_modip_av, ip_kind>(), &plant::build_modular_ip_panel,
     &typeid(plant::node_plate_modular_ip_t), {14, 15, 39, 45, 46, 48},
     "16:64 21:16 24:1024 17:1[keyboard m9] 62:12 63:1 64:1 65:1 66:1 26:1[relay] 60:1" + ip_tail},
};

class panel_builder_test : public ::testing::TestWithParam<panel_case_t> {
protected:
    builders_fixture_t fx_;
};

TEST_P(panel_builder_test, builds_the_family_node_with_its_pads_and_parts_in_order_and_commits_nothing)
{
    const panel_case_t& c = GetParam();
    vertex_handle_t panel = c.build(fx_.document, *c.type, fx_.record(L"Gate", L"0A1B2C"));
    ASSERT_NE(panel, nullptr);
    const plant::vertex_data_t& data = fx_.graph().data(panel);
    EXPECT_EQ(typeid(data), *c.node_class);
    EXPECT_EQ(fx_.attach_categories(panel), c.attach_categories);
    EXPECT_EQ(fx_.pads_text(panel), c.pads);

    const auto& node = dynamic_cast<const plant::node_physical_t&>(data);
    EXPECT_EQ(node.get_name(), L"Gate");
    EXPECT_EQ(node.get_identifier(), L"0A1B2C");
    EXPECT_EQ(node.get_type_name(), c.key);
    EXPECT_TRUE(node.edited_);
    const bool ip_family = dynamic_cast<const plant::node_plate_ip_t*>(&data) != nullptr;
    EXPECT_EQ(node.get_address(), ip_family ? 0xE00000u : 0u);
    EXPECT_TRUE(fx_.every_extra_is_zero());

    // The built-in keypad is named "Module" (the IP families' parts carry their own names).
    if (vertex_handle_t pad = fx_.graph().find_pad(panel, plant::module_buttons_e); pad && !ip_family) {
        plant::child_iterator_t<plant::node_keyboard_t> keypad(fx_.graph(), pad);
        ASSERT_FALSE(keypad.at_end());
        EXPECT_EQ(keypad.typed_target()->get_name(), L"Module");
    }
    // The Kelvane's keypad module is made with the virtual keyboard's model.
    if (c.key == std::wstring(ti::plate_kelvane)) {
        EXPECT_EQ(plain_module_type_t::last_value, 11);
    }
    // Nothing is attached above the panel, and nothing is committed yet.
    EXPECT_EQ(plant::find_parent_node(fx_.graph(), panel, plant::tree_categories()), nullptr);
    EXPECT_TRUE(fx_.document.get_undo_list().empty());
}

INSTANTIATE_TEST_SUITE_P(families, panel_builder_test, ::testing::ValuesIn(panel_cases),
                         [](const auto& info) { return test::name_part(info.param.key); });

TEST(panel_builder_undo_test, one_undo_removes_a_linked_panel_with_all_its_parts_and_redo_restores_them)
{
    builders_fixture_t fx;
    vertex_handle_t plates_pad = nullptr;
    fx.parent_with_pad(plant::plimplate_e, &plates_pad);
    fx.commit();
    const std::size_t vertices = fx.graph().num_vertices();
    const std::size_t edges = fx.graph().num_edges();

    vertex_handle_t panel = plant::build_plim_panel(fx.document, *type<ti::plate_plim_a>(), fx.record(L"Gate"), true);
    fx.attach(plates_pad, panel);
    fx.commit();
    const std::size_t built_vertices = fx.graph().num_vertices();
    const std::uint32_t panel_id = fx.graph().get_vertex_id(panel);
    ASSERT_GT(built_vertices, vertices + 12) << "panel, twelve pads, the keypad and its pads";

    fx.document.undo(fx.document);
    EXPECT_EQ(fx.graph().num_vertices(), vertices);
    EXPECT_EQ(fx.graph().num_edges(), edges);
    EXPECT_EQ(fx.graph().find_vertex(panel_id), nullptr);

    fx.document.redo(fx.document);
    EXPECT_EQ(fx.graph().num_vertices(), built_vertices);
    vertex_handle_t restored = fx.graph().find_vertex(panel_id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(fx.pads_text(restored), panel_cases.front().pads);
}

// ---- the IP master rule ------------------------------------------------------------------------

class ip_master_test : public ::testing::Test {
protected:
    std::uint32_t master_of(vertex_handle_t panel)
    {
        return dynamic_cast<const plant::node_plate_ip_t&>(fx_.graph().data(panel)).master_;
    }
    vertex_handle_t build(doc::device_type_info_t* t, const build_t& builder)
    {
        vertex_handle_t panel = builder(fx_.document, *t, fx_.record(L"IP"));
        fx_.commit();
        return panel;
    }
    vertex_handle_t build_ip() { return build(type<ti::plate_ip_a, ip_kind>(), &plant::build_ip_panel); }
    // Links the panel under a block, which makes it part of the plant.
    void link(vertex_handle_t panel)
    {
        if (!block_pad_)
            fx_.parent_with_pad(plant::block_ip_e, &block_pad_);
        fx_.attach(block_pad_, panel);
        fx_.commit();
    }

    builders_fixture_t fx_;
    vertex_handle_t block_pad_ = nullptr;
};

TEST_F(ip_master_test, the_first_linked_ip_panel_is_master_and_later_ones_are_not)
{
    vertex_handle_t first = build_ip();
    EXPECT_EQ(master_of(first), 1u);
    link(first);
    vertex_handle_t second = build_ip();
    EXPECT_EQ(master_of(second), 0u);
    // A Kelvane or modular IP panel is no master either while a linked one exists.
    EXPECT_EQ(master_of(build(type<ti::plate_modip_a, ip_kind>(), &plant::build_modular_ip_panel)), 0u);
    // Every IP panel starts at the same address, whatever the panels before it hold.
    EXPECT_EQ(dynamic_cast<const plant::node_plate_ip_t&>(fx_.graph().data(second)).get_address(), 0xE00000u);
}

TEST_F(ip_master_test, a_master_that_is_not_linked_to_the_plant_does_not_count)
{
    vertex_handle_t unlinked = build_ip();
    ASSERT_EQ(master_of(unlinked), 1u);
    EXPECT_EQ(master_of(build_ip()), 1u);
}

TEST_F(ip_master_test, a_linked_kelvane_master_counts_as_the_plant_master)
{
    vertex_handle_t kelvane = build(type<ti::plate_kelvane, ip_kind>(), &plant::build_kelvane_panel);
    ASSERT_EQ(master_of(kelvane), 1u);
    link(kelvane);
    EXPECT_EQ(master_of(build_ip()), 0u);
}

TEST_F(ip_master_test, no_panel_becomes_master_where_the_plant_offers_an_ossel_block)
{
    fx_.document.offers_ossel_ = true;
    vertex_handle_t first = build_ip();
    EXPECT_EQ(master_of(first), 0u);
    link(first);
    EXPECT_EQ(master_of(build(type<ti::plate_kelvane, ip_kind>(), &plant::build_kelvane_panel)), 0u);
}

TEST(panel_builder_failure_test, an_unregistered_keypad_type_ends_the_build_and_the_roll_back_leaves_nothing)
{
    builders_fixture_t fx;
    // The registry without the fixture's "keyboard" stand-in nor any other "keyboard" type.
    auto& registry = doc::device_type_registry();
    const std::vector<doc::device_type_entry_t> saved = registry;
    std::erase_if(registry, [](const doc::device_type_entry_t& e) { return e.key_ == ti::keyboard; });
    const std::size_t vertices = fx.graph().num_vertices();
    EXPECT_ANY_THROW(plant::build_tarn_panel(fx.document, *type<ti::plate_tarn_a>(), fx.record(L"Tarn")));
    registry = saved;
    EXPECT_EQ(fx.graph().num_vertices(), vertices);
}

} // namespace panel_builders_test
