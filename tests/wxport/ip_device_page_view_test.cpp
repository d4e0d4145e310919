// The Ossel gateway's page as the installer opens it: File -> New of a LAN and of a kit
// plant, a gateway added below the root and selected in the devices view. The LAN plant's
// page has no "Porter call" row, the kit plant's offers its porter. Screenshots go to the
// test output ("pages/ossel_page_lan.png", "pages/ossel_page_kit.png").
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/plant_types.hpp"
#include "core/transaction.hpp"
#include "ip/ip_dialogs.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

doc::device_type_info_t* wx_ossel_registered_type(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

class wx_ossel_page_view : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        wxtest::main_window_test::SetUp();
        if (frame_)
            frame_->SetSize(wxSize(1000, 740));
    }

    // File -> New of the plant type with that title.
    void new_plant(const wchar_t* title)
    {
        const auto& types = doc::document_types();
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i].title && std::wstring(types[i].title) == title) {
                window_->new_document(i, false);
                wxtest::run_for(100);
                return;
            }
        FAIL() << "no plant type " << to_utf8(title);
    }

    // A gateway (and, with `porter`, a porter to choose) below the root, as one user action.
    void add_gateway(bool porter)
    {
        auto document = window_->get_document();
        doc::transaction_t transaction(*document);
        plant::vertex_handle_t root = plant::find_root_node(document->plant_);
        ASSERT_NE(root, nullptr);
        plant::vertex_handle_t pad = document->plant_.find_pad(root, plant::ipplant_e);
        ASSERT_NE(pad, nullptr);
        auto gateway = boost::make_shared<plant::node_ossel_t>(L"Ossel entrance", wx_ossel_registered_type(L"block_ossel"),
                                                               L"300042");
        gateway->ip_ = L"192.168.1.30";
        plant::vertex_handle_t v = document->add_vertex(gateway);
        document->add_edge(pad, v, 0, plant::attach_color_e);
        plant::vertex_handle_t door = document->add_vertex(boost::make_shared<plant::pad_t>(plant::door_unlock_e, 1));
        document->add_edge(v, door, 0, plant::own_pad_color_e);
        if (porter) {
            plant::vertex_handle_t call = document->add_vertex(boost::make_shared<plant::pad_t>(plant::porter_call_e, 1));
            document->add_edge(v, call, 0, plant::own_pad_color_e);
            auto desk = boost::make_shared<plant::node_porter_t>(L"Front desk", wx_ossel_registered_type(L"porter_sip"));
            document->add_edge(pad, document->add_vertex(desk), 0, plant::attach_color_e);
        }
    }

    // Selects the gateway in the devices view; its page, once shown.
    wxWindow* select_gateway()
    {
        auto document = window_->get_document();
        auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
        if (!view)
            return nullptr;
        wxtest::run_for(100);
        auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree());
        wxTreeCtrl* tree = wx_tree ? wx_tree->native() : nullptr;
        if (!tree)
            return nullptr;
        tree->ExpandAll();
        wxtest::run_for(50);
        wxTreeItemId found;
        std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId item) {
            if (tree->GetItemText(item) == "Ossel entrance")
                found = item;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
                 child = tree->GetNextChild(item, cookie))
                walk(child);
        };
        walk(tree->GetRootItem());
        if (!found.IsOk())
            return nullptr;
        tree->SelectItem(found);
        if (!wxtest::run_until([&] { return view->page() != nullptr; }))
            return nullptr;
        wxtest::run_for(200);
        EXPECT_NE(dynamic_cast<plant::property_node_t<plant::node_ossel_t>*>(view->page()), nullptr);
        auto* factory = dynamic_cast<gui::wx::wx_widget_factory_base_t*>(view->property_panel());
        wxWindow* area = factory ? factory->get_window() : nullptr;
        if (!area)
            return nullptr;
        for (wxWindow* child : area->GetChildren())
            if (child->IsShown() && child->GetName() == "panel")
                return child;
        return nullptr;
    }

    // The control that follows the label on the page.
    static wxWindow* control_after(wxWindow* page, const wxString& label)
    {
        bool next = false;
        for (wxWindow* control : page->GetChildren()) {
            if (next)
                return control;
            next = control->IsShown() && control->GetLabel() == label;
        }
        return nullptr;
    }

    static bool shows(wxWindow* page, const wxString& label)
    {
        for (wxWindow* control : page->GetChildren())
            if (control->IsShown() && control->GetLabel() == label)
                return true;
        return false;
    }

    std::string screenshot(const std::string& name)
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/pages");
        return wxtest::save_screenshot(frame_, "pages/" + name);
    }
    // The page's lower rows, as the user scrolls to them with the palette moved away.
    std::string screenshot_lower(wxWindow* page, const std::string& name)
    {
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(page->GetParent()->GetParent())) {
            splitter->SetSashPosition(30);
            wxtest::run_for(100);
        }
        const int room = page->GetParent()->GetClientSize().y;
        const int height = page->GetClientSize().y;
        if (height > room) {
            page->Move(0, room - height);
            wxtest::run_for(100);
        }
        return screenshot(name);
    }
};

const char* const ossel_rows[] = {"Identifier", "IP address", "Default door", "Conversation time (s)",
                                  "Ring time (s)", "OSD language", "Send AUX always"};

} // namespace

TEST_F(wx_ossel_page_view, the_lan_plant_page_has_no_porter_row)
{
    new_plant(L"Zefra/LAN plant");
    add_gateway(false);
    wxWindow* page = select_gateway();
    ASSERT_NE(page, nullptr);
    for (const char* label : ossel_rows)
        EXPECT_TRUE(shows(page, label)) << label;
    EXPECT_FALSE(shows(page, "Porter call"));
    wxtest::expect_shown_controls_inside(*page);
    const std::string shot = screenshot("ossel_page_lan");
    EXPECT_FALSE(shot.empty());
    const std::string lower = screenshot_lower(page, "ossel_page_lan_lower");
    std::printf("Ossel page in a LAN plant: %s and %s\n", shot.c_str(), lower.c_str());
    EXPECT_TRUE(wxtest::messages().empty());

    // A new ring time is applied when the installer leaves the page, and undone from the menu.
    auto document = window_->get_document();
    const std::size_t steps = document->get_undo_list().size();
    auto* ring = dynamic_cast<wxTextCtrl*>(control_after(page, "Ring time (s)"));
    ASSERT_NE(ring, nullptr);
    ring->ChangeValue("45");
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    auto* tree = dynamic_cast<gui::wx::wx_tree_t*>(view->plant_tree())->native();
    tree->SelectItem(tree->GetRootItem());
    wxtest::run_for(200);
    doc::vertex_list_t gateways;
    doc::find_vertices_of_types(*document, {L"block_ossel"}, gateways);
    ASSERT_EQ(gateways.size(), 1u);
    // The node on the vertex is replaced by each update: read it afresh.
    const auto ring_time = [&] {
        return dynamic_cast<const plant::node_ossel_t&>(document->plant_.data(gateways.front())).ring_time_;
    };
    EXPECT_EQ(ring_time(), 45);
    EXPECT_EQ(document->get_undo_list().size(), steps + 1);
    wxtest::choose_edit_entry(frame_, "Undo");
    EXPECT_EQ(ring_time(), 30);
    EXPECT_TRUE(wxtest::messages().empty());
}

TEST_F(wx_ossel_page_view, the_kit_plant_page_offers_the_porter)
{
    new_plant(L"Zefra/Kit plant");
    add_gateway(true);
    wxWindow* page = select_gateway();
    ASSERT_NE(page, nullptr);
    for (const char* label : ossel_rows)
        EXPECT_TRUE(shows(page, label)) << label;
    ASSERT_TRUE(shows(page, "Porter call"));
    bool porter_offered = false;
    for (wxWindow* control : page->GetChildren())
        if (auto* combo = dynamic_cast<wxComboBox*>(control))
            porter_offered = porter_offered || combo->FindString("Front desk") != wxNOT_FOUND;
    EXPECT_TRUE(porter_offered);
    wxtest::expect_shown_controls_inside(*page);
    const std::string shot = screenshot("ossel_page_kit");
    EXPECT_FALSE(shot.empty());
    const std::string lower = screenshot_lower(page, "ossel_page_kit_lower");
    std::printf("Ossel page in a kit plant: %s and %s\n", shot.c_str(), lower.c_str());
    EXPECT_TRUE(wxtest::messages().empty());
}
