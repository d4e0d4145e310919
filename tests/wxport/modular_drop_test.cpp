// Modular panels placed with their modules as an installer adds them in the program's devices
// view ("Add" from the palette onto a node of the plant tree): a modular Tarn panel in a
// single-plate Tarn plant (whose root takes the panel) and a modular Zefra panel with a CAN
// module in a Zefra plant (whose root is given the panel and accessory pads a Plim block
// would offer: no block can be placed yet). Screenshots of both go to the test output
// ("modular/*.png").
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <functional>
#include <string>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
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
    bool open(const char* plant_file)
    {
        frame_->SetSize(0, 0, 1100, 760);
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

} // namespace
