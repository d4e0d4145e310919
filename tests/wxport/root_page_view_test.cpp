// The plant root's page as the user opens it: selecting the root in the devices view of
// the main window shows the plant-wide settings beside the tree, every shown row inside the
// page panel and the MIFARE key in a masked edit. A screenshot of the window goes to the
// test output ("pages/root_page.png").
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/root_node.hpp"
#include "panel_catalogue/root_page.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

class wx_root_page_view : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        wxtest::main_window_test::SetUp();
        if (frame_)
            frame_->SetSize(wxSize(1000, 740));
    }
};

} // namespace

TEST_F(wx_root_page_view, selecting_the_root_opens_the_plant_wide_settings)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree());
    ASSERT_NE(wx_tree, nullptr);
    wxTreeCtrl* tree = wx_tree->native();
    const wxTreeItemId root = tree->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    tree->Unselect();
    tree->SelectItem(root);
    ASSERT_TRUE(wxtest::run_until(
        [&] { return dynamic_cast<plant::property_node_t<plant::node_root_t>*>(view->page()) != nullptr; }));
    wxtest::run_for(200);

    auto* panel_factory = dynamic_cast<gui::wx::wx_widget_factory_base_t*>(view->property_panel());
    ASSERT_NE(panel_factory, nullptr);
    wxWindow* area = panel_factory->get_window();
    ASSERT_NE(area, nullptr);
    wxWindow* page_window = nullptr;
    for (wxWindow* child : area->GetChildren())
        if (child->IsShown() && child->GetName() == "panel")
            page_window = child;
    ASSERT_NE(page_window, nullptr);
    int shown = 0;
    int masked = 0;
    bool mifare_box = false;
    wxtest::expect_shown_controls_inside(*page_window, [&](wxWindow& control) {
        ++shown;
        if (auto* text = dynamic_cast<wxTextCtrl*>(&control); text && text->HasFlag(wxTE_PASSWORD))
            ++masked;
        mifare_box = mifare_box || control.GetLabel() == "Accept only protected MIFARE";
    });
    // Name, versions, code size and prefixes, strings, letters, privacy and the MIFARE rows.
    EXPECT_GE(shown, 18);
    EXPECT_EQ(masked, 1);
    EXPECT_TRUE(mifare_box);

    std::filesystem::create_directories(wxtest::output_folder() + "/pages");
    // The palette moved out of the way, as the user drags the sash: the whole page shows.
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(area->GetParent())) {
        splitter->SetSashPosition(30);
        wxtest::run_for(100);
    }
    const std::string shot = wxtest::save_screenshot(frame_, "pages/root_page");
    EXPECT_FALSE(shot.empty());
    std::printf("Root page in the devices view: %s\n", shot.c_str());
    EXPECT_TRUE(wxtest::messages().empty());
}

// The tree shows the root of a freshly opened plant as selected without having reported a
// selection; a click on it must still open its page.
TEST_F(wx_root_page_view, a_click_on_the_root_shown_as_selected_opens_its_page)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree());
    ASSERT_NE(wx_tree, nullptr);
    wxTreeCtrl* tree = wx_tree->native();
    const wxTreeItemId root = tree->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    wxtest::run_for(200);
    if (view->page())
        GTEST_SKIP() << "the toolkit reported the first selection itself";
    tree->SelectItem(root);  // already the selection: no event
    wxtest::run_for(100);
    ASSERT_EQ(view->page(), nullptr);

    wxRect label;
    ASSERT_TRUE(tree->GetBoundingRect(root, label, true));
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(label.x + label.width / 2, label.y + label.height / 2));
    click.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(wxtest::run_until(
        [&] { return dynamic_cast<plant::property_node_t<plant::node_root_t>*>(view->page()) != nullptr; }));

    // A second click on it changes nothing.
    auto* page = view->page();
    tree->GetEventHandler()->ProcessEvent(click);
    wxtest::run_for(100);
    EXPECT_EQ(view->page(), page);
}
