// Modular panels placed with their modules as an installer adds them in the program's devices
// view ("Add" from the palette onto a node of the plant tree): a modular Tarn panel in a
// single-plate Tarn plant (whose root takes the panel) and a modular Zefra panel with a CAN
// module in a Zefra plant (whose root is given the panel and accessory pads a Plim block
// would offer: no block can be placed yet). Screenshots of both go to the test output
// ("modular/*.png"). Then the pages of the panels and modules of the reference plants as the
// user opens them from the devices view ("pages/*_view.png"), and the virtual keyboard pages
// a Lidra keypad's layout choice makes ("pages/lidra_keypad_view.png").
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <boost/make_shared.hpp>

#include "aspects/keypad_page.hpp"
#include "modular/modular_panel_pages.hpp"
#include "modular/modular_panels.hpp"
#include "devtypes/dragndrop.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "core/plant.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "wxport/widgets.hpp"
#include "wxport/windows.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"
#include "wx_test_support.hpp"

namespace {

wxTreeItemId modular_find(wxTreeCtrl* tree, const wxTreeItemId& item, const wxString& text)
{
    if (tree->GetItemText(item) == text)
        return item;
    tree->Expand(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        if (wxTreeItemId found = modular_find(tree, child, text); found.IsOk())
            return found;
    return wxTreeItemId();
}

class wx_modular_drop : public wxtest::main_window_test {
protected:
    bool open(const char* plant_file, int width = 1100)
    {
        frame_->SetSize(0, 0, width, 760);
        if (!window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + plant_file)))
            return false;
        document_ = window_->get_document();
        view_ = document_ ? dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get()) : nullptr;
        if (!view_)
            return false;
        plant_tree_ = dynamic_cast<gui::wx::wx_tree_t*>(view_->plant_tree());
        palette_tree_ = dynamic_cast<gui::wx::wx_tree_t*>(view_->palette());
        wxtest::run_for(50);
        return plant_tree_ && palette_tree_;
    }
    // "Add" of the palette entry onto the plant-tree item, Ok on the wizard page when it has one.
    void add(const wxString& target, const wxString& type, bool page)
    {
        wxTreeCtrl* tree = plant_tree_->native();
        wxTreeCtrl* palette = palette_tree_->native();
        const wxTreeItemId to = modular_find(tree, tree->GetRootItem(), target);
        ASSERT_TRUE(to.IsOk()) << target;
        const wxTreeItemId from = modular_find(palette, palette->GetRootItem(), type);
        ASSERT_TRUE(from.IsOk()) << type;
        view_->on_selection_changed(plant_tree_->item_of(to));
        if (!page) {
            view_->add_from_palette(plant_tree_->item_of(to), palette_tree_->item_of(from));
            wxtest::run_for(50);
            return;
        }
        EXPECT_TRUE(wxtest::with_dialog(
            [&] { view_->add_from_palette(plant_tree_->item_of(to), palette_tree_->item_of(from)); },
            [](wxDialog& dialog) {
                if (auto* own = dynamic_cast<gui::wx::wxMyDialog*>(&dialog))
                    own->handle_key(WXK_RETURN, wxMOD_NONE);
            }))
            << type;
    }
    // Selects the plant-tree item with that text, as the user clicks it; true once the view
    // shows the page of its node.
    bool select(const wxString& text)
    {
        wxTreeCtrl* tree = plant_tree_->native();
        const wxTreeItemId item = modular_find(tree, tree->GetRootItem(), text);
        if (!item.IsOk())
            return false;
        const doc::property_page_t* before = view_->page();
        tree->SelectItem(item);
        const bool shown = wxtest::run_until([&] { return view_->page() != nullptr && view_->page() != before; });
        wxtest::run_for(150);
        return shown;
    }
    // A screenshot of the window into the test output's "pages" folder, the palette above the
    // page moved out of the way as the user drags its sash.
    void shot(const std::string& name)
    {
        auto* factory = dynamic_cast<gui::wx::wx_widget_factory_base_t*>(view_->property_panel());
        for (wxWindow* at = factory ? factory->get_window() : nullptr; at; at = at->GetParent())
            if (auto* splitter = dynamic_cast<wxSplitterWindow*>(at); splitter && splitter->GetSplitMode() == wxSPLIT_HORIZONTAL) {
                splitter->SetSashPosition(30);
                break;
            }
        wxtest::run_for(150);
        std::filesystem::create_directories(wxtest::output_folder() + "/pages");
        const std::string path = wxtest::save_screenshot(frame_, "pages/" + name);
        EXPECT_FALSE(path.empty());
        std::printf("%s: %s\n", name.c_str(), path.c_str());
    }
    bool shows(const wxString& text)
    {
        return modular_find(plant_tree_->native(), plant_tree_->native()->GetRootItem(), text).IsOk();
    }
    void TearDown() override
    {
        view_ = nullptr;
        document_.reset();
        if (window_)
            window_->set_document(nullptr);
        wxtest::run_for(20);
        wxtest::main_window_test::TearDown();
    }

    std::shared_ptr<doc::document_t> document_;
    doc::view_tree_t* view_ = nullptr;
    gui::wx::wx_tree_t* plant_tree_ = nullptr;
    gui::wx::wx_tree_t* palette_tree_ = nullptr;
};

TEST_F(wx_modular_drop, a_modular_tarn_panel_is_placed_with_its_modules)
{
    ASSERT_TRUE(open("sp_tarn.quor-tarn"));
    const wxString root = plant_tree_->native()->GetItemText(plant_tree_->native()->GetRootItem());
    const std::size_t steps = document_->get_undo_list().size();
    add(root, "KLDA/01", true);
    ASSERT_TRUE(shows("KLDA/01"));
    EXPECT_TRUE(shows(wxString(translate(L"Built-in keys"))));
    EXPECT_TRUE(shows(wxString(translate(L"Aux"))));
    for (const char* module : {"KLDDY", "KLDKB", "KLDRFID", "KLDBFVS"})
        add("KLDA/01", module, false);
    add("KLDA/01", "KLD8C", true);
    for (const char* module : {"KLDDY", "KLDKB", "KLDRFID", "KLDBFVS"})
        EXPECT_TRUE(shows(module)) << module;
    EXPECT_TRUE(shows(wxString(translate(L"Calls module"))));
    EXPECT_EQ(document_->get_undo_list().size(), steps + 6) << "one step per addition";
    EXPECT_TRUE(wxtest::messages().empty());
    std::filesystem::create_directories(wxtest::output_folder() + "/modular");
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "modular/tarn_panel_with_modules").empty());
}

TEST_F(wx_modular_drop, a_modular_zefra_panel_is_placed_with_its_modules_and_a_can_module)
{
    ASSERT_TRUE(open("plim.quor-zefra"));
    // The pads a Plim block would offer, on the root (one undo step of the test's own).
    plant::vertex_handle_t root = plant::find_root_node(document_->plant_);
    for (plant::category_t category : {plant::plimplate_e, plant::plimaccessories_e}) {
        plant::vertex_handle_t pad = document_->add_vertex(boost::make_shared<plant::pad_t>(category, 8));
        document_->add_edge(root, pad, 0, plant::own_pad_color_e, nullptr);
    }
    document_->end_transaction(*document_, true, true);
    wxtest::run_for(50);
    const wxString root_text = plant_tree_->native()->GetItemText(plant_tree_->native()->GetRootItem());
    add(root_text, "KLDV/08", true);
    ASSERT_TRUE(shows("KLDV/08"));
    for (const char* module : {"KLDDY", "KLDKB", "KLDRFID", "KLDBFVS"})
        add("KLDV/08", module, false);
    add(root_text, "NA Module", true);
    for (const char* module : {"KLDDY", "KLDKB", "KLDRFID", "KLDBFVS", "NA Module"})
        EXPECT_TRUE(shows(module)) << module;
    // The CAN module's own parts: its outputs and inputs.
    EXPECT_TRUE(shows(wxString(translate(L"Outputs"))));
    EXPECT_TRUE(shows(wxString(translate(L"Codes"))));
    EXPECT_TRUE(wxtest::messages().empty());
    std::filesystem::create_directories(wxtest::output_folder() + "/modular");
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "modular/zefra_panel_with_modules").empty());
}

// A user picks the entry of a page's combo: the selection, then the toolkit's event.
void pick(gui::combo_t* combo, int index)
{
    auto* control = dynamic_cast<wxComboBox*>(gui::wx::native_window(combo));
    ASSERT_NE(control, nullptr);
    control->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
    wxtest::run_for(100);
}

TEST_F(wx_modular_drop, the_pages_of_panels_and_modules_open_from_the_devices_view)
{
    ASSERT_TRUE(open("modular_tarn.quor-tarn", 1020));
    // Its panels have addresses of their own: opening it reports no duplicate.
    EXPECT_EQ(wxtest::take_duplicated_address_boxes(), 0u);
    ASSERT_TRUE(select("plate-pavroa"));
    EXPECT_NE(dynamic_cast<plant::property_node_t<plant::node_modular_tarn_t>*>(view_->page()), nullptr);
    shot("pavro_page_view");

    ASSERT_TRUE(open("modular_plim.quor-zefra", 1020));
    ASSERT_TRUE(select("plate-modzefra-av"));
    EXPECT_NE(dynamic_cast<plant::property_node_t<plant::node_modular_zefra_t>*>(view_->page()), nullptr);
    shot("zefra_page_view");
    // (The other CAN module hangs on a panel's pad 59, outside the tree.)
    ASSERT_TRUE(select("CAN RFID"));
    EXPECT_NE(dynamic_cast<plant::node_modular_can_chain_t::properties_t*>(view_->page()), nullptr);
    shot("can_module_page_view");
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
}

// A Kelvane panel's Lidra keypad: "Virtual Keyboard" and "2 pages - 10 buttons" on its page
// put two pages below it in the tree at once; one undo takes them away again.
TEST_F(wx_modular_drop, the_lidra_keypad_layout_makes_its_pages_in_the_devices_view)
{
    ASSERT_TRUE(open("plim.quor-zefra", 1020));
    {
        doc::transaction_t transaction(*document_);
        const plant::vertex_handle_t root = plant::find_root_node(document_->plant_);
        ASSERT_NE(root, nullptr);
        doc::device_type_info_t& type = doc::registered_device_type(L"plate-kelvane");
        doc::node_init_t init;
        init.name = L"Kelvane";
        const plant::vertex_handle_t panel = type.create_node(*document_, init);
        ASSERT_NE(panel, nullptr);
        plant::vertex_handle_t pad = document_->add_vertex(boost::make_shared<plant::pad_t>(plant::ipplant_e, 4));
        document_->add_edge(root, pad, 0, plant::own_pad_color_e, nullptr);
        document_->add_edge(pad, panel, 0, plant::attach_color_e, nullptr);
    }
    wxtest::run_for(100);
    ASSERT_TRUE(shows("Kelvane"));
    const std::size_t steps = document_->get_undo_list().size();
    const wxString keypad = wxString(translate(L"Layout"));
    ASSERT_TRUE(select(keypad));
    auto* page = dynamic_cast<plant::node_keyboard_t::properties_t*>(view_->page());
    ASSERT_NE(page, nullptr);
    pick(page->search_type_combo_.widget, 3);
    ASSERT_TRUE(gui::wx::native_window(page->layout_combo_.widget)->IsEnabled());
    pick(page->layout_combo_.widget, 4);
    wxString page_1 = wxString(translate(L"Virtual Keyboard Page %d"));
    wxString page_2 = page_1;
    page_1.Replace("%d", "1");
    page_2.Replace("%d", "2");
    EXPECT_TRUE(shows(page_1));
    EXPECT_TRUE(shows(page_2));
    EXPECT_EQ(document_->get_undo_list().size(), steps + 1);
    wxTreeCtrl* tree = plant_tree_->native();
    tree->Expand(modular_find(tree, tree->GetRootItem(), keypad));
    shot("lidra_keypad_view");

    document_->undo(*document_);
    wxtest::run_for(100);
    EXPECT_FALSE(shows(page_1));
    EXPECT_TRUE(wxtest::messages().empty());
}

} // namespace
