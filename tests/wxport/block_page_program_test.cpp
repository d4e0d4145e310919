// The block pages in the program's main window, as an installer uses them: the golden Plim
// plant opened, the Plim block selected in the devices view shows its page, a new ring time
// typed there is committed when another node is selected (one undo step, which also flags the
// Tarn block below for programming), and undo takes it back. Screenshots in the test output
// ("block_pages/plim_block_in_window.png", "block_pages/tarn_block_in_window.png").
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "blocks/block_pages.hpp"
#include "blocks/block_types.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "block_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace wx_block_page_program {

class wx_block_page_program : public wxtest::block_window_test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/block_pages");
        wxtest::block_window_test::SetUp();
    }
    // Selects the devices-view item with the text; the vertex it shows.
    plant::vertex_handle_t select(doc::view_tree_t& view, const std::wstring& text)
    {
        wxTreeCtrl* tree = dynamic_cast<gui::wx::wx_tree_t*>(view.plant_tree())->native();
        const wxTreeItemId item = wxtest::find_tree_item(tree, tree->GetRootItem(), text);
        EXPECT_TRUE(item.IsOk()) << to_utf8(text);
        if (!item.IsOk())
            return nullptr;
        tree->SelectItem(item);
        wxtest::run_for(80);
        return gui::find_item_value(dynamic_cast<gui::wx::wx_tree_item_t*>(tree->GetItemData(item)));
    }
};

TEST_F(wx_block_page_program, a_ring_time_typed_on_the_plim_block_page_is_one_undo_step)
{
    frame_->SetSize(0, 0, 1000, 700);
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/blocks.quor-zefra")));
    document_ = window_->get_document();
    ASSERT_TRUE(document_);
    auto* view = dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get());
    ASSERT_NE(view, nullptr);
    const plant::plant_t& plant = document_->plant_;

    const plant::vertex_handle_t block = select(*view, L"Block Zefra");
    ASSERT_NE(block, nullptr);
    auto* page = dynamic_cast<plant::node_blockplim_t::properties_t*>(view->page());
    ASSERT_NE(page, nullptr) << "the Plim block's page beside the tree";
    ASSERT_NE(page->ring_time_edit_.widget, nullptr);
    EXPECT_EQ(page->ring_time_edit_->get_text(), L"45");
    EXPECT_EQ(page->conversation_time_edit_->get_text(), L"90");
    page->ring_time_edit_->set_text(L"50");
    wxtest::run_for(50);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "block_pages/plim_block_in_window").empty());

    const std::size_t steps = document_->get_undo_list().size();
    const plant::vertex_handle_t tarn = select(*view, L"Block Tarn");
    ASSERT_NE(tarn, nullptr);
    EXPECT_NE(dynamic_cast<plant::node_blocktarn_t::properties_t*>(view->page()), nullptr);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "block_pages/tarn_block_in_window").empty());
    EXPECT_EQ(dynamic_cast<const plant::node_blockplim_t&>(plant.data(block)).ring_time_, 50);
    EXPECT_TRUE(dynamic_cast<const plant::node_blocktarn_t&>(plant.data(tarn)).edited_);
    EXPECT_EQ(document_->get_undo_list().size(), steps + 1);

    view->undo();
    wxtest::run_for(50);
    EXPECT_EQ(dynamic_cast<const plant::node_blockplim_t&>(plant.data(block)).ring_time_, 45);
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
}

} // namespace wx_block_page_program
