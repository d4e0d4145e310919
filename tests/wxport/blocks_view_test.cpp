// Blocks placed as an installer places them in the program's main window: in an opened Plim
// plant a "Block Zefra" from the palette on the root, a Plim panel and a note on the block;
// in a Tarn plant a "Block Tarn" on the root and a Tarn panel on it. The palette's drop path
// of the devices view (the one a drag ends in) does the adding. Screenshots go to the test
// output ("blocks/*.png"), the built plants next to them.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/text.hpp"
#include "blocks/block_nodes.hpp"
#include "blocks/block_types.hpp"
#include "blocks/text_note.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/plant.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "wxport/windows.hpp"
#include "block_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

// The palette's entries, for a failure message.
void blocks_texts(wxTreeCtrl* tree, const wxTreeItemId& item, std::string& out)
{
    out += tree->GetItemText(item).ToStdString() + "; ";
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        blocks_texts(tree, child, out);
}

void blocks_click_ok(wxDialog& dialog)
{
    static int shots = 0;
    wxtest::save_screenshot(&dialog, "blocks/wizard_" + std::to_string(++shots));
    auto* ok = dynamic_cast<wxButton*>(dialog.GetDefaultItem());
    ASSERT_NE(ok, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

class wx_blocks_view : public wxtest::plant_view_test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/blocks");
        wxtest::plant_view_test::SetUp();
    }
    // The palette entry with the caption added on the plant item with the caption, its wizard
    // (if any) confirmed with Ok.
    void add(const std::wstring& entry, const std::wstring& target)
    {
        wxTreeCtrl* palette = palette_tree_->native();
        wxTreeCtrl* tree = plant_tree_->native();
        const wxTreeItemId from = wxtest::find_tree_item(palette, palette->GetRootItem(), entry);
        std::string texts;
        if (!from.IsOk())
            blocks_texts(palette, palette->GetRootItem(), texts);
        ASSERT_TRUE(from.IsOk()) << to_utf8(entry) << " in " << texts;
        const wxTreeItemId to = wxtest::find_tree_item(tree, tree->GetRootItem(), target);
        ASSERT_TRUE(to.IsOk()) << to_utf8(target);
        wxtest::with_dialog([&] { view_->add_from_palette(plant_tree_->item_of(to), palette_tree_->item_of(from)); },
                           blocks_click_ok);
    }
    plant::vertex_handle_t vertex_of(const std::wstring& text)
    {
        wxTreeCtrl* tree = plant_tree_->native();
        const wxTreeItemId item = wxtest::find_tree_item(tree, tree->GetRootItem(), text);
        if (!item.IsOk())
            return nullptr;
        return gui::find_item_value(dynamic_cast<gui::wx::wx_tree_item_t*>(tree->GetItemData(item)));
    }
    void select(const std::wstring& text)
    {
        wxTreeCtrl* tree = plant_tree_->native();
        const wxTreeItemId item = wxtest::find_tree_item(tree, tree->GetRootItem(), text);
        ASSERT_TRUE(item.IsOk()) << to_utf8(text);
        tree->SelectItem(item);
        wxtest::run_for(80);
    }
};

TEST_F(wx_blocks_view, a_plim_block_on_the_root_takes_a_plim_panel_and_a_note)
{
    open("plim.quor-zefra");
    const plant::plant_t& plant = document_->plant_;
    const plant::vertex_handle_t root = plant::find_root_node(plant);
    add(L"Block Zefra", plant.data(root).get_name());
    const plant::vertex_handle_t block = vertex_of(L"Block Zefra");
    ASSERT_NE(block, nullptr) << "the block in the tree";
    ASSERT_NE(dynamic_cast<const plant::node_blockplim_t*>(&plant.data(block)), nullptr);
    EXPECT_EQ(plant::find_parent_node(plant, block, plant::make_mask({plant::plimplant_e})), root);
    EXPECT_EQ(plant::find_parent_node(plant, block, plant::make_mask({plant::video_in_e})), root);

    add(L"Quillet Zefra audio", L"Block Zefra");
    const auto panels = plant::get_child_nodes(plant, block, plant::make_mask({plant::plimplate_e}));
    ASSERT_EQ(panels.size(), 1u) << "the first panel placed in a plant in the program";
    const std::wstring panel_name = plant.data(panels[0]).get_name();
    EXPECT_NE(vertex_of(panel_name), nullptr);

    add(L"Note", L"Block Zefra");
    const auto notes = plant::get_child_nodes(plant, block, plant::make_mask({plant::text_note_e}));
    ASSERT_EQ(notes.size(), 1u);
    select(plant.data(notes[0]).get_name());
    EXPECT_NE(view_->page(), nullptr) << "the note's page";
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "blocks/plim_block_panel_note").empty());
    select(panel_name);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "blocks/plim_panel_page").empty());
    doc::save_document_file(*document_, from_utf8(wxtest::output_folder() + "/blocks/plim_blocks.quor-zefra"));
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
}

TEST_F(wx_blocks_view, a_tarn_block_on_the_root_takes_a_tarn_panel)
{
    open("tarn.quor-tarn");
    const plant::plant_t& plant = document_->plant_;
    const plant::vertex_handle_t root = plant::find_root_node(plant);
    add(L"Block Tarn", plant.data(root).get_name());
    const plant::vertex_handle_t block = vertex_of(L"Block Tarn");
    ASSERT_NE(block, nullptr);
    ASSERT_NE(dynamic_cast<const plant::node_blocktarn_t*>(&plant.data(block)), nullptr);
    add(L"Quillet Tarn audio", L"Block Tarn");
    const auto panels = plant::get_child_nodes(plant, block, plant::make_mask({plant::tarnplate_e}));
    ASSERT_EQ(panels.size(), 1u);
    select(plant.data(panels[0]).get_name());
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "blocks/tarn_block_panel").empty());
    doc::save_document_file(*document_, from_utf8(wxtest::output_folder() + "/blocks/tarn_blocks.quor-tarn"));
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
}

} // namespace
