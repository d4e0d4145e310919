// Pages and page helpers on nodes made by the registered types: the panels' "Language" row,
// the module chooser inside a CAN module, and the CAN module's own address entry in the
// device and aux lists of a panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/keypad_page.hpp"
#include "aspects/link_choosers.hpp"
#include "modular/modular_panels.hpp"
#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_entries.hpp"
#include "gui/headless_factory.hpp"
#include "modular_fixture.hpp"
#include "panel_catalogue/button_grid.hpp"
#include "support/restore.hpp"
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

namespace {

// The calls module of a modular Zefra panel in an IP plant, on the program's own key grid:
// "Layout" takes the grid out of the selection mode, and a user on a key stays there through
// an apply and a save and reload of the plant.
TEST(modular_pages, a_user_on_a_key_of_a_calls_module_survives_the_page_and_a_reload)
{
    gui::headless::environment_t env;
    test::restore_t<plant::lidra_layout_state_t> saved_state{plant::lidra_layout_state()};
    install_all();
    test::temp_folder_t temp;
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant::plant_t& plant = document->plant_;
    const vertex_handle_t root = plant::find_root_node(plant);
    auto root_pad = [&](plant::category_t category) {
        const vertex_handle_t pad = plant.add_vertex(boost::make_shared<plant::pad_t>(category, 16));
        plant.add_edge(root, pad, 0, plant::own_pad_color_e);
        return pad;
    };
    auto create = [&](const wchar_t* key, const wchar_t* name, int kind) {
        doc::node_init_t init;
        init.name = name;
        init.value = kind;
        return doc::registered_device_type(key).create_node(*document, init);
    };
    const vertex_handle_t panel = create(L"plate-modzefra-av", L"Gate", 0);
    plant.add_edge(root_pad(plant::plimplate_e), panel, 0, plant::attach_color_e);
    const vertex_handle_t calls = create(L"plate-mod-ch", L"Calls", plant::keypad_model_additional);
    plant.add_edge(plant.find_pad(panel, plant::module_ch_e), calls, 0, plant::attach_color_e);
    const vertex_handle_t user = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Ada", test::keyed_type<target_key>()));
    plant.add_edge(root_pad(plant::plimaccessories_e), user, 0, plant::attach_color_e);
    auto user_on_first_key = [](const plant::plant_t& graph, vertex_handle_t module) {
        for (plant::typed_neighbour_iterator_t<plant::pad_plate_key_t> key(graph, module, plant::own_pad_color_e); key; ++key)
            if (key->number_ == 0)
                for (plant::typed_neighbour_iterator_t<plant::node_named_t> it(graph, key.vertex(), plant::attach_color_e); it; ++it)
                    return it->get_name();
        return std::wstring();
    };
    for (plant::typed_neighbour_iterator_t<plant::pad_plate_key_t> key(plant, calls, plant::own_pad_color_e); key; ++key)
        if (key->number_ == 0)
            plant.add_edge(key.vertex(), user, 0, plant::attach_color_e);
    document->end_transaction(*document, true, false);
    ASSERT_EQ(user_on_first_key(plant, calls), L"Ada");

    window_t frame(gui::headless::window_kind_e::frame_e);
    auto& module = dynamic_cast<plant::node_keyboard_t&>(plant.data(calls));
    std::unique_ptr<doc::property_page_t> page(module.create_property_dialog(frame));
    page->show(*document, calls);
    window_t& w = *frame.children().back();
    auto* keypad = dynamic_cast<plant::node_keyboard_t::properties_t*>(page.get());
    ASSERT_NE(keypad, nullptr);
    auto* grid = dynamic_cast<gui::details::plate_button_collection_t*>(keypad->grid_.get());
    ASSERT_NE(grid, nullptr) << "the program's key grid";
    EXPECT_EQ(w.combo_after(L"Buttons Configuration:").get_text(), L"Layout");
    EXPECT_FALSE(grid->popup_flag());
    ASSERT_TRUE(w.combo_after(L"Buttons Configuration:").pick(L"User selection"));
    EXPECT_TRUE(grid->popup_flag());
    ASSERT_TRUE(w.combo_after(L"Buttons Configuration:").pick(L"Layout"));
    EXPECT_FALSE(grid->popup_flag());
    EXPECT_EQ(test::apply_error(*page), L"");
    EXPECT_EQ(user_on_first_key(plant, calls), L"Ada");
    page.reset();

    const std::string path = temp.path("calls.quor-zefra");
    document->file_ = from_utf8(path);
    doc::save_document_file(*document, from_utf8(path));
    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
    ASSERT_TRUE(loaded);
    vertex_handle_t reloaded = nullptr;
    plant::for_each_vertex(loaded->plant_, [&](vertex_handle_t v) {
        if (loaded->plant_.data(v).get_name() == L"Calls")
            reloaded = v;
    });
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(user_on_first_key(loaded->plant_, reloaded), L"Ada");
}

} // namespace
