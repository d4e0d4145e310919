// The GSM panel's page as the user opens it: selecting the panel in the devices view of the
// main window shows its page beside the tree; every shown row of the page lies inside the
// page panel. A screenshot of the window goes to the test output ("pages/gsm_page_view.png").
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/node_gsm.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

// A window large enough for the whole page beside the tree.
class wx_gsm_page_view : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        wxtest::main_window_test::SetUp();
        if (frame_)
            frame_->SetSize(wxSize(1000, 740));
    }
};

} // namespace

TEST_F(wx_gsm_page_view, selecting_the_panel_opens_its_page_beside_the_tree)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/gsm_panel.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree());
    ASSERT_NE(wx_tree, nullptr);
    wxTreeCtrl* tree = wx_tree->native();
    const wxTreeItemId root = tree->GetRootItem();
    tree->Expand(root);
    wxTreeItemIdValue cookie;
    const wxTreeItemId panel = tree->GetFirstChild(root, cookie);
    ASSERT_TRUE(panel.IsOk());
    tree->SelectItem(panel);
    ASSERT_TRUE(wxtest::run_until([&] { return view->page() != nullptr; }));
    wxtest::run_for(200);
    auto* page = dynamic_cast<plant::property_node_t<plant::node_gsm_t>*>(view->page());
    ASSERT_NE(page, nullptr);

    auto* panel_factory = dynamic_cast<gui::wx::wx_widget_factory_base_t*>(view->property_panel());
    ASSERT_NE(panel_factory, nullptr);
    wxWindow* area = panel_factory->get_window();
    ASSERT_NE(area, nullptr);
    // The page's own panel is the shown child of the property area.
    wxWindow* page_window = nullptr;
    for (wxWindow* child : area->GetChildren())
        if (child->IsShown() && child->GetName() == "panel")
            page_window = child;
    ASSERT_NE(page_window, nullptr);
    int shown = 0;
    wxtest::expect_shown_controls_inside(*page_window, [&](wxWindow&) { ++shown; });
    EXPECT_GT(shown, 20);
    std::filesystem::create_directories(wxtest::output_folder() + "/pages");
    const std::string shot = wxtest::save_screenshot(frame_, "pages/gsm_page_view");
    EXPECT_FALSE(shot.empty());
    // The palette moved out of the way as the user drags the sash: more of the page shows.
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(area->GetParent())) {
        splitter->SetSashPosition(30);
        wxtest::run_for(100);
    }
    const std::string page_shot = wxtest::save_screenshot(frame_, "pages/gsm_page_view_tall");
    EXPECT_FALSE(page_shot.empty());
    std::printf("GSM page in the devices view: %s and %s\n", shot.c_str(), page_shot.c_str());
    EXPECT_TRUE(wxtest::messages().empty());
}
