// The TSN08 wizard as an installer meets it in the devices view: "Add" of the TSN08 palette
// entry onto the Plim block of a Plim plant opens the two-stage page (the module's own
// description, then its jw16e modules and how many); Ok builds the module with two jw16e
// modules as one undo step. Screenshots of the page and of the tree go to the test output
// ("io/*.png").
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "wxport/windows.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"
#include "wx_test_support.hpp"

namespace {

// The window's descendants of class W, in creation order.
template <class W>
void find_all(wxWindow* window, std::vector<W*>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* w = dynamic_cast<W*>(child))
            found.push_back(w);
        find_all(child, found);
    }
}

class wx_io_wizards : public wxtest::main_window_test {
protected:
    void TearDown() override
    {
        view_ = nullptr;
        document_.reset();
        if (window_)
            window_->set_document(nullptr);
        wxtest::run_for(20);
        wxtest::main_window_test::TearDown();
    }
    wxTreeItemId find(gui::wx::wx_tree_t* tree, const std::wstring& text)
    {
        return wxtest::find_tree_item(tree->native(), tree->native()->GetRootItem(), text);
    }

    std::shared_ptr<doc::document_t> document_;
    doc::view_tree_t* view_ = nullptr;
};

TEST_F(wx_io_wizards, a_tsn08_module_with_two_jw16e_modules_is_added_from_the_palette)
{
    frame_->SetSize(0, 0, 1000, 700);
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/blocks.quor-zefra")));
    document_ = window_->get_document();
    ASSERT_TRUE(document_);
    view_ = dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get());
    ASSERT_NE(view_, nullptr);
    auto* plant_tree = dynamic_cast<gui::wx::wx_tree_t*>(view_->plant_tree());
    auto* palette = dynamic_cast<gui::wx::wx_tree_t*>(view_->palette());
    ASSERT_TRUE(plant_tree && palette);
    wxtest::run_for(50);

    const std::wstring tsn08 = doc::registered_device_type(L"module-tsn08").get_display_name();
    const std::wstring jw16e = doc::registered_device_type(L"module-ojw16e").get_display_name();
    const wxTreeItemId block = find(plant_tree, L"Block Zefra");
    ASSERT_TRUE(block.IsOk());
    const wxTreeItemId entry = find(palette, tsn08);
    ASSERT_TRUE(entry.IsOk()) << to_utf8(tsn08);
    view_->on_selection_changed(plant_tree->item_of(block));
    const std::size_t steps = document_->get_undo_list().size();

    std::vector<std::wstring> edits;
    std::vector<std::wstring> counts;
    EXPECT_TRUE(wxtest::with_dialog(
        [&] { view_->add_from_palette(plant_tree->item_of(block), palette->item_of(entry)); },
        [&](wxDialog& dialog) {
            std::vector<wxTextCtrl*> texts;
            find_all(&dialog, texts);
            for (wxTextCtrl* text : texts)
                edits.push_back(text->GetValue().ToStdWstring());
            std::vector<wxComboBox*> combos;
            find_all(&dialog, combos);
            ASSERT_EQ(combos.size(), 1u);
            for (unsigned i = 0; i < combos[0]->GetCount(); ++i)
                counts.push_back(combos[0]->GetString(i).ToStdWstring());
            combos[0]->SetSelection(1);
            wxtest::run_for(100);
            std::filesystem::create_directories(wxtest::output_folder() + "/io");
            const std::string path = wxtest::save_screenshot(&dialog, "io/tsn08_wizard");
            EXPECT_FALSE(path.empty());
            std::printf("tsn08 wizard: %s\n", path.c_str());
            if (auto* own = dynamic_cast<gui::wx::wxMyDialog*>(&dialog))
                own->handle_key(WXK_RETURN, wxMOD_NONE);
        }));
    wxtest::run_for(100);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(counts, (std::vector<std::wstring>{L"1", L"2", L"3", L"4"}));

    EXPECT_EQ(document_->get_undo_list().size(), steps + 1) << "one run, one undo step";
    EXPECT_TRUE(find(plant_tree, edits[0]).IsOk()) << "the TSN08 module";
    EXPECT_TRUE(find(plant_tree, edits[1]).IsOk()) << "its first jw16e module";
    EXPECT_TRUE(find(plant_tree, gui::increment_description(edits[1])).IsOk()) << "its second jw16e module";
    EXPECT_TRUE(wxtest::messages().empty());
    plant_tree->native()->Expand(find(plant_tree, edits[0]));
    wxtest::run_for(100);
    const std::string path = wxtest::save_screenshot(frame_, "io/tsn08_built");
    std::printf("tsn08 built: %s\n", path.c_str());

    // Undo takes the whole run back.
    document_->undo(*document_);
    wxtest::run_for(100);
    EXPECT_FALSE(find(plant_tree, edits[0]).IsOk());
}

} // namespace
