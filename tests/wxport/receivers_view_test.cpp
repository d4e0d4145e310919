// Receivers in the program's main window: the golden Tarn plant with a receiver of every class
// opened and shown in the devices tree, and a unit added from the palette whose wizard offers
// the receiver models, one chosen and built with the unit. Screenshots go to the test output
// ("receivers/*.png").
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "receivers/receiver_nodes.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "block_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

// The control that follows the label with the text among the dialog's children.
template <class Control>
Control* receivers_after_label(wxWindow& dialog, const wxString& label)
{
    bool seen = false;
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == label)
            seen = true;
        else if (seen)
            if (auto* control = dynamic_cast<Control*>(child))
                return control;
    }
    return nullptr;
}

class wx_receivers_view : public wxtest::plant_view_test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/receivers");
        wxtest::plant_view_test::SetUp();
        open("receivers.quor-tarn");
        // Its users have addresses of their own: opening it reports no duplicate.
        EXPECT_EQ(wxtest::take_duplicated_address_boxes(), 0u);
    }
};

TEST_F(wx_receivers_view, the_plant_shows_every_receiver_class_and_the_unit_wizard_offers_the_models)
{
    wxTreeCtrl* tree = plant_tree_->native();
    for (const wchar_t* name : {L"Hall", L"Kitchen \u00E8", L"Labels", L"Master", L"Wi-Fi \U0001F4F1", L"Porter Tarn",
                                L"Drassa SB 1", L"Distributor", L"Below single", L"Entrance"})
        EXPECT_TRUE(wxtest::find_tree_item(tree, tree->GetRootItem(), name).IsOk()) << to_utf8(name);
    tree->SelectItem(wxtest::find_tree_item(tree, tree->GetRootItem(), L"Master"));
    wxtest::run_for(80);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "receivers/tarn_plant").empty());

    // A unit from the palette on the sub-block, with a receiver of a model chosen on its page.
    wxTreeCtrl* palette = palette_tree_->native();
    const wxTreeItemId unit_entry = wxtest::find_tree_item(palette, palette->GetRootItem(), L"Unit");
    ASSERT_TRUE(unit_entry.IsOk());
    const wxTreeItemId users = wxtest::find_tree_item(tree, tree->GetRootItem(), L"Users");
    ASSERT_TRUE(users.IsOk());
    std::vector<std::wstring> offered;
    const bool shown = wxtest::with_dialog(
        [&] { view_->add_from_palette(plant_tree_->item_of(users), palette_tree_->item_of(unit_entry)); },
        [&](wxDialog& dialog) {
            auto* type = receivers_after_label<wxComboBox>(dialog, "Receiver type:");
            ASSERT_NE(type, nullptr);
            for (unsigned i = 0; i < type->GetCount(); ++i)
                offered.push_back(type->GetString(i).ToStdWstring());
            type->SetStringSelection("VOSK A, VOSK V");
            wxCommandEvent chosen(wxEVT_COMBOBOX, type->GetId());
            chosen.SetEventObject(type);
            chosen.SetInt(type->GetSelection());
            type->GetEventHandler()->ProcessEvent(chosen);
            if (auto* name = receivers_after_label<wxTextCtrl>(dialog, "Receiver name:"))
                name->ChangeValue("Kitchen 7");
            wxtest::run_for(50);
            wxtest::save_screenshot(&dialog, "receivers/unit_wizard_receiver_rows");
            auto* ok = dynamic_cast<wxButton*>(dialog.GetDefaultItem());
            ASSERT_NE(ok, nullptr);
            wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
            click.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(click);
        });
    ASSERT_TRUE(shown);
    ASSERT_GE(offered.size(), 29u);
    EXPECT_EQ(offered.front(), L"None");
    EXPECT_EQ(offered.back(), L"VOSK V WIFI");

    const plant::plant_t& plant = document_->plant_;
    plant::vertex_handle_t kitchen = nullptr;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
        if (plant::get_node_name(plant, v) == L"Kitchen 7")
            kitchen = v;
    });
    ASSERT_NE(kitchen, nullptr) << "the receiver built with the unit";
    EXPECT_EQ(plant::get_type_key(plant, kitchen), L"vosk");
    EXPECT_TRUE(dynamic_cast<const plant::node_receiver_intercom_t*>(&plant.data(kitchen)));
    EXPECT_TRUE(wxtest::find_tree_item(tree, tree->GetRootItem(), L"Kitchen 7").IsOk());
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "receivers/unit_with_receiver").empty());
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
}

} // namespace
