// Pages and page helpers on nodes made by the registered types: the panels' "Language" row,
// the module chooser inside a CAN module, and the CAN module's own address entry in the
// device and aux lists of a panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/link_choosers.hpp"
#include "aspects/modular_panels.hpp"
#include "base/text.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_entries.hpp"
#include "gui/headless_factory.hpp"
#include "modular_fixture.hpp"
#include "support/page_apply.hpp"

namespace {

using namespace modular_test;
using gui::headless::window_t;

// A plant root (the real root node) owning a pad of category 25 the devices hang on.
struct rooted_plant_t {
    rooted_plant_t()
    {
        root = fx.graph().add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
        devices = fx.pad(root, plant::plimaccessories_e, 16);
    }
    vertex_handle_t add(const std::wstring& key, const std::wstring& name, vertex_handle_t on_pad = nullptr)
    {
        const vertex_handle_t vertex = fx.create(key, name);
        fx.attach(on_pad ? on_pad : devices, vertex);
        return vertex;
    }
    // The first node of that name below `top` in the containment tree.
    vertex_handle_t find(vertex_handle_t top, const std::wstring& name)
    {
        for (vertex_handle_t child : plant::get_child_nodes(fx.graph(), top, plant::tree_categories())) {
            if (fx.graph().data(child).get_name() == name)
                return child;
            if (vertex_handle_t below = find(child, name))
                return below;
        }
        return nullptr;
    }
    // The page of the node, shown in a headless frame.
    window_t& open(vertex_handle_t vertex)
    {
        page.reset(dynamic_cast<plant::node_named_t&>(fx.graph().data(vertex)).create_property_dialog(frame));
        page->show(fx.document, vertex);
        return *frame.children().back();
    }
    std::wstring apply_error() { return test::apply_error(*page); }

    gui::headless::environment_t env;
    plant_builder_t fx;
    vertex_handle_t root = nullptr;
    vertex_handle_t devices = nullptr;
    window_t frame{gui::headless::window_kind_e::frame_e};
    std::unique_ptr<doc::property_page_t> page;
};

TEST(modular_pages, a_language_the_list_lacks_is_kept_unless_the_row_is_shown)
{
    for (const wchar_t* module : {L"", L"plate-mod-dy", L"plate-mod-bf"}) {
        SCOPED_TRACE(to_utf8(module));
        rooted_plant_t p;
        const vertex_handle_t panel = p.add(L"plate-modra-av", L"Panel");
        if (*module)
            p.add(module, L"Module", p.fx.graph().find_pad(panel, std::wstring(module) == L"plate-mod-dy"
                                                                      ? plant::module_dy_e
                                                                      : plant::module_bf_e));
        auto& node = dynamic_cast<plant::node_modular_tarn_t&>(p.fx.graph().data(panel));
        node.language_ = 3;
        node.osd_enabled_ = 0;
        window_t& w = p.open(panel);
        EXPECT_EQ(w.combo_after(L"Language").get_text(), L"");
        EXPECT_EQ(w.combo_after(L"Language").visible(), *module != 0);
        if (!*module) {
            w.edit_after(L"Name").type(L"Gate");
            EXPECT_EQ(p.apply_error(), L"");
            const auto& applied = dynamic_cast<plant::node_modular_tarn_t&>(p.fx.graph().data(panel));
            EXPECT_EQ(applied.get_name(), L"Gate");
            EXPECT_EQ(applied.language_, 3);
            continue;
        }
        const std::size_t steps = p.fx.document.get_undo_list().size();
        EXPECT_EQ(p.apply_error(), L"Select one item from the drop-down menu");
        EXPECT_EQ(p.fx.document.get_undo_list().size(), steps);
        ASSERT_TRUE(w.combo_after(L"Language").pick(L"German"));
        EXPECT_EQ(p.apply_error(), L"");
        EXPECT_EQ(dynamic_cast<plant::node_modular_tarn_t&>(p.fx.graph().data(panel)).language_, 7);
    }
}

// The relay events and inputs of a CAN module choose among the inputs of the module's
// neighbourhood: the devices beside the module, the module's own ones included.
TEST(modular_pages, the_module_chooser_inside_a_can_module_searches_its_neighbours_and_the_module)
{
    rooted_plant_t p;
    const vertex_handle_t first = p.add(L"plate-na-can", L"CAN A");
    p.add(L"plate-can-rfid", L"CAN B");
    struct case_t {
        const char* name;
        const wchar_t* edited;  // a node of CAN A
        const wchar_t* selected;
    } cases[] = {
        {"relay event below the outputs", L"Input event", L"Input 1"},
        {"input below the inputs", L"Input 2", L"<None>"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const vertex_handle_t edited = p.find(first, c.edited);
        ASSERT_NE(edited, nullptr);
        window_t window(gui::headless::window_kind_e::panel_e);
        auto& combo = gui::headless::fake_of(window.make_combo(true));
        plant::pad_links_t links(p.fx.graph(), edited, plant::plimevent_target_e);
        plant::make_module_link_chooser(p.fx.document, links, plant::typename_pred_t(L"digitalinput"), edited).fill(combo);
        EXPECT_EQ(combo.entry_texts(),
                  (std::vector<std::wstring>{L"Input 1", L"Input 2", L"Input 3", L"Input 4", L"<None>"}));
        EXPECT_EQ(combo.get_text(), c.selected);
    }
}

// A CAN module on a panel's pad 59 is the panel's: it gives no address entry of its own,
// a free one does (its own address, its name, its "Door open twin Aux").
TEST(modular_pages, only_a_free_can_module_gives_its_own_device_and_aux_entries)
{
    rooted_plant_t p;
    const vertex_handle_t panel = p.add(L"plate-modzefra-av", L"Zefra");
    const vertex_handle_t free_module = p.add(L"plate-na-can", L"Free");
    const vertex_handle_t linked_module = p.add(L"plate-na-can", L"Linked");
    p.fx.attach(p.fx.graph().find_pad(panel, plant::plate_jw16e_e), linked_module);
    auto& free_node = dynamic_cast<plant::node_modular_can_t&>(p.fx.graph().data(free_module));
    auto& linked_node = dynamic_cast<plant::node_modular_can_t&>(p.fx.graph().data(linked_module));
    dynamic_cast<plant::node_modular_zefra_t&>(p.fx.graph().data(panel)).set_address(0x000102);
    free_node.set_address(0x000A0B);
    linked_node.set_address(0x000C0D);
    free_node.aux_ = 7;
    linked_node.aux_ = 9;

    net::prog_pool_t devices;
    plant::collect_device_entries(devices, p.fx.graph(), p.root, false);
    std::vector<std::wstring> listed;
    for (const net::prog_value_t& value : devices.values_) {
        ASSERT_GE(value.length(), 6);
        const std::uint32_t address = value.data()[0] | value.data()[1] << 8 | value.data()[2] << 16;
        listed.push_back(from_utf8(reinterpret_cast<const char*>(value.data() + 5)) + L"@" + std::to_wstring(address) +
                         L"/" + std::to_wstring(value.data()[4]));
    }
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Zefra@258/16", L"Free@2571/1"}));

    net::prog_pool_t aux;
    plant::collect_aux_entries(aux, p.fx.graph(), p.root);
    ASSERT_EQ(aux.values_.size(), 1u) << "the linked module's aux is its panel's business";
    const plant::node_value_text_t entry = free_node.get_address_info(p.fx.graph(), free_module);
    EXPECT_EQ(aux.values_[0], net::make_aux_entry_value(entry));
    EXPECT_EQ(entry.value, 7);
}

} // namespace
