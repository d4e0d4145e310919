// The IP entrance panel's page as the user opens it: a master IP panel added to an opened
// plant and selected in the devices view shows its page beside the tree, headed as the
// master, with the IP rows inside the page panel and the forward and backup rows shown.
// A screenshot of the window goes to the test output ("pages/ip_page_view.png").
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "panel_catalogue/ip_pages.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

// The IP panel's device type as far as the tree and the page ask it (the panel catalogue
// registers the real one).
class wx_ip_page_type_t : public doc::device_type_info_t {
public:
    std::wstring get_type_key() const override { return L"plate_ip_a"; }
    std::wstring get_display_name() const override { return L"IP entrance panel"; }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(doc::kind_ip_e); }
};

class wx_ip_page_view : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        wxtest::main_window_test::SetUp();
        if (frame_)
            frame_->SetSize(wxSize(1000, 740));
    }
};

// The shown child panel of the property area, or null.
wxWindow* wx_ip_page_window(doc::view_tree_t& view)
{
    auto* factory = dynamic_cast<gui::wx::wx_widget_factory_base_t*>(view.property_panel());
    wxWindow* area = factory ? factory->get_window() : nullptr;
    if (!area)
        return nullptr;
    for (wxWindow* child : area->GetChildren())
        if (child->IsShown() && child->GetName() == "panel")
            return child;
    return nullptr;
}

bool wx_ip_page_shows(wxWindow* page, const wxString& label)
{
    for (wxWindow* control : page->GetChildren())
        if (control->IsShown() && control->GetLabel() == label)
            return true;
    return false;
}

} // namespace

TEST_F(wx_ip_page_view, selecting_a_master_ip_panel_opens_its_page_beside_the_tree)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);

    static wx_ip_page_type_t type;
    {
        doc::transaction_t transaction(*document);
        plant::vertex_handle_t root = plant::find_root_node(document->plant_);
        ASSERT_NE(root, nullptr);
        plant::vertex_handle_t pad = document->add_vertex(boost::make_shared<plant::pad_t>(plant::ipplant_e, 4));
        document->add_edge(root, pad, 0, plant::own_pad_color_e);
        auto panel = boost::make_shared<plant::node_plate_ip_t>(L"Entrance IP", &type, L"");
        panel->master_ = 1;
        panel->account_ = L"00000112345";
        panel->ip_ = L"192.168.1.20";
        document->add_edge(pad, document->add_vertex(panel), 0, plant::attach_color_e);
    }
    wxtest::run_for(100);

    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree());
    ASSERT_NE(wx_tree, nullptr);
    wxTreeCtrl* tree = wx_tree->native();
    const wxTreeItemId root_item = tree->GetRootItem();
    tree->Expand(root_item);
    wxtest::run_for(50);
    wxTreeItemId panel_item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(root_item, cookie); child.IsOk();
         child = tree->GetNextChild(root_item, cookie))
        if (tree->GetItemText(child) == "Entrance IP")
            panel_item = child;
    ASSERT_TRUE(panel_item.IsOk());
    tree->SelectItem(panel_item);
    ASSERT_TRUE(wxtest::run_until([&] { return view->page() != nullptr; }));
    wxtest::run_for(200);
    ASSERT_NE(dynamic_cast<plant::property_node_t<plant::node_plate_ip_t>*>(view->page()), nullptr);

    wxWindow* page = wx_ip_page_window(*view);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(wx_ip_page_shows(page, "IP entrance panel (Master) properties"));
    for (const char* label : {"Addressing mode", "IP address", "Conversation time (s)", "Ring time (s)",
                              "Ring time on forw. (s)", "Save plant backup", "Send AUX always", "SIP Username"})
        EXPECT_TRUE(wx_ip_page_shows(page, label)) << label;
    EXPECT_FALSE(wx_ip_page_shows(page, "Language"));
    const wxSize client = page->GetClientSize();
    wxtest::expect_shown_controls_inside(*page);
    std::filesystem::create_directories(wxtest::output_folder() + "/pages");
    const std::string shot = wxtest::save_screenshot(frame_, "pages/ip_page_view");
    EXPECT_FALSE(shot.empty());
    // The palette moved out of the way and the page moved up inside its area, as the user
    // scrolls it: the IP rows in the second picture.
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(page->GetParent()->GetParent())) {
        splitter->SetSashPosition(30);
        wxtest::run_for(100);
    }
    const int room = page->GetParent()->GetClientSize().y;
    if (client.y > room) {
        page->Move(0, room - client.y);
        wxtest::run_for(100);
    }
    const std::string lower = wxtest::save_screenshot(frame_, "pages/ip_page_view_lower");
    EXPECT_FALSE(lower.empty());
    std::printf("IP page in the devices view: %s and %s\n", shot.c_str(), lower.c_str());
    EXPECT_TRUE(wxtest::messages().empty());
}
