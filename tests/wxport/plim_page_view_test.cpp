// The Plim panel's page as the user opens it: a Plim panel added to an opened Plim plant and
// selected in the devices view shows its page beside the tree, every shown row inside the
// page panel. A screenshot of the window goes to the test output ("pages/plim_page_view.png").
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "panels/install.hpp"
#include "panel_catalogue/plim_page.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

inline constexpr wchar_t wx_plim_key[] = L"test-wx-plate-plim";

// A Plim panel model with product code 5 (its page offers "OSD enabled").
class wx_plim_type_t : public doc::type_helper_plim_t<wx_plim_type_t, wx_plim_key> {
public:
    wx_plim_type_t() : doc::type_helper_plim_t<wx_plim_type_t, wx_plim_key>(descriptor()) {}
    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"platea.ico", L"Plim panel", L"", L"", 5};
        return record;
    }
};

class wx_plim_page_view : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        wxtest::main_window_test::SetUp();
        if (frame_)
            frame_->SetSize(wxSize(1000, 740));
    }
};

wxTreeItemId wx_plim_find_item(wxTreeCtrl* tree, const wxTreeItemId& item, const wxString& text)
{
    if (tree->GetItemText(item) == text)
        return item;
    tree->Expand(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie)) {
        const wxTreeItemId found = wx_plim_find_item(tree, child, text);
        if (found.IsOk())
            return found;
    }
    return wxTreeItemId();
}

} // namespace

TEST_F(wx_plim_page_view, selecting_a_plim_panel_opens_its_page_beside_the_tree)
{
    plant::install_panels();
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    // A Plim panel below the plant's root, added as one undo step.
    plant::vertex_handle_t root = plant::find_root_node(document->plant_);
    ASSERT_NE(root, nullptr);
    plant::vertex_handle_t panel = nullptr;
    {
        auto node = boost::make_shared<plant::node_plate_plim_t>(L"Plim door", wx_plim_type_t::create_instance(),
                                                                 L"0A0B0C");
        node->add_attach_category(plant::plimplant_e);
        panel = document->add_vertex(node);
        ASSERT_TRUE(document->attach_to_pad(root, panel, plant::plimplant_e));
        document->end_transaction(*document, true, true);
    }
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree());
    ASSERT_NE(wx_tree, nullptr);
    wxTreeCtrl* tree = wx_tree->native();
    wxtest::run_for(50);
    const wxTreeItemId item = wx_plim_find_item(tree, tree->GetRootItem(), "Plim door");
    ASSERT_TRUE(item.IsOk());
    tree->SelectItem(item);
    ASSERT_TRUE(wxtest::run_until([&] { return view->page() != nullptr; }));
    wxtest::run_for(200);
    ASSERT_NE(dynamic_cast<plant::property_node_t<plant::node_plate_plim_t>*>(view->page()), nullptr);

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
    bool short_code_shown = false;
    wxtest::expect_shown_controls_inside(*page_window, [&](wxWindow& control) {
        ++shown;
        if (control.GetLabel() == "Short code")
            short_code_shown = true;
    });
    // Heading, name, address, identifier, door open time, the Plim rows and the customise box;
    // no module below the panel, so no short-code row.
    EXPECT_GE(shown, 20);
    EXPECT_FALSE(short_code_shown);
    std::filesystem::create_directories(wxtest::output_folder() + "/pages");
    const std::string shot = wxtest::save_screenshot(frame_, "pages/plim_page_view");
    EXPECT_FALSE(shot.empty());
    // The palette moved out of the way as the user drags the sash: the whole page shows.
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(area->GetParent())) {
        splitter->SetSashPosition(30);
        wxtest::run_for(100);
    }
    const std::string page_shot = wxtest::save_screenshot(frame_, "pages/plim_page_view_tall");
    EXPECT_FALSE(page_shot.empty());
    std::printf("Plim page in the devices view: %s and %s\n", shot.c_str(), page_shot.c_str());
    EXPECT_TRUE(wxtest::messages().empty());
}
