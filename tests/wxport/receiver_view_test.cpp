// Receivers as an installer meets them in the program's main window, with the golden receiver
// plant open: a unit through the unit wizard (with its receiver rows), a porter with its
// switchboards through the porter wizard and a receiver from the palette, all through the
// palette's drop path of the devices view (the one a drag ends in); the pages of a "vosk"
// receiver (latch rows) and of the Halvex master; a receiver's context menu as a right click
// shows it. Screenshots go to the test output ("receivers/*.png").
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/property_page.hpp"
#include "receivers/receiver_nodes.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "views/device_menu.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "wxport/windows.hpp"
#include "block_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

// Takes a picture of the wizard, then confirms it.
void receiver_view_confirm(wxDialog& dialog, const std::string& shot)
{
    EXPECT_FALSE(wxtest::save_screenshot(&dialog, shot).empty()) << shot;
    auto* ok = dynamic_cast<wxButton*>(dialog.GetDefaultItem());
    ASSERT_NE(ok, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

class wx_receiver_view : public wxtest::plant_view_test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/receivers");
        wxtest::plant_view_test::SetUp();
        open("receivers.quor-tarn");
        // Its users have addresses of their own: opening it reports no duplicate.
        EXPECT_EQ(wxtest::take_duplicated_address_boxes(), 0u);
    }
    // The palette entry added on the plant item, its wizard pictured and confirmed.
    bool add(const std::wstring& entry, const std::wstring& target, const std::string& shot)
    {
        wxTreeCtrl* palette = palette_tree_->native();
        wxTreeCtrl* tree = plant_tree_->native();
        const wxTreeItemId from = wxtest::find_tree_item(palette, palette->GetRootItem(), entry);
        const wxTreeItemId to = wxtest::find_tree_item(tree, tree->GetRootItem(), target);
        EXPECT_TRUE(from.IsOk()) << to_utf8(entry);
        EXPECT_TRUE(to.IsOk()) << to_utf8(target);
        if (!from.IsOk() || !to.IsOk())
            return false;
        return wxtest::with_dialog(
            [&] { view_->add_from_palette(plant_tree_->item_of(to), palette_tree_->item_of(from)); },
            [&](wxDialog& dialog) { receiver_view_confirm(dialog, shot); });
    }
    std::size_t count_of(const std::wstring& key)
    {
        std::size_t count = 0;
        plant::for_each_vertex(document_->plant_, [&](plant::vertex_handle_t v) {
            count += plant::get_type_key(document_->plant_, v) == key;
        });
        return count;
    }
    plant::vertex_handle_t named(const std::wstring& name)
    {
        plant::vertex_handle_t found = nullptr;
        plant::for_each_vertex(document_->plant_, [&](plant::vertex_handle_t v) {
            if (plant::get_node_name(document_->plant_, v) == name)
                found = v;
        });
        return found;
    }

};

TEST_F(wx_receiver_view, units_porters_and_receivers_come_through_their_wizards)
{
    const std::size_t units = count_of(L"user_marlo");
    // The users node takes one porter: the plant's own goes first, with its switchboards.
    {
        doc::transaction_t transaction(*document_);
        doc::remove_subtree(*document_, named(L"Porter Tarn"));
    }
    wxtest::run_for(50);
    ASSERT_EQ(count_of(L"porter-tarn"), 0u);
    ASSERT_EQ(count_of(L"drassa-sb"), 0u);

    EXPECT_TRUE(add(L"Unit", L"Users", "receivers/unit_wizard"));
    EXPECT_EQ(count_of(L"user_marlo"), units + 1);
    EXPECT_TRUE(add(L"Porter Tarn", L"Users", "receivers/porter_wizard"));
    EXPECT_EQ(count_of(L"porter-tarn"), 1u);
    EXPECT_GE(count_of(L"drassa-sb"), 1u);
    // Counted here: the unit wizard proposes the receiver model chosen last, so the new unit
    // may already hold a receiver of this model.
    const std::size_t vosks = count_of(L"vosk");
    EXPECT_TRUE(add(L"VOSK A, VOSK V", L"Flat 2", "receivers/receiver_wizard"));
    EXPECT_EQ(count_of(L"vosk"), vosks + 1);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "receivers/plant_after_adding").empty());
    EXPECT_TRUE(wxtest::messages().empty());
}

TEST_F(wx_receiver_view, the_vosk_and_halvex_master_pages_fit_their_panels)
{
    const plant::vertex_handle_t vosk = named(L"Kitchen \u00e8");
    const plant::vertex_handle_t master = named(L"Master");
    ASSERT_NE(vosk, nullptr);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(dynamic_cast<plant::node_receiver_halvex_fenn_t*>(&document_->plant_.data(master)), nullptr);
    int shown_checkboxes = 0;
    wxtest::show_property_page(*document_, vosk, "receivers/vosk_page", {"Vosk page", wxSize(600, 560), false},
                               [&](wxWindow& control) { shown_checkboxes += dynamic_cast<wxCheckBox*>(&control) != nullptr; });
    // "Enable Latch" and "Add automatic door opener".
    EXPECT_EQ(shown_checkboxes, 2);
    bool titled = false;
    wxtest::show_property_page(*document_, master, "receivers/halvex_master_page",
                               {"Halvex page", wxSize(600, 560), false}, [&](wxWindow& control) {
                                   titled |= control.GetLabel() == "KESTRO 7 (Master) properties";
                               });
    EXPECT_TRUE(titled);
}

TEST_F(wx_receiver_view, a_receivers_context_menu_as_the_right_click_shows_it)
{
    // The menu hooks as the program installs them.
    wxtest::install_program_services();
    wxTreeCtrl* tree = plant_tree_->native();
    const wxTreeItemId item = wxtest::find_tree_item(tree, tree->GetRootItem(), L"Master");
    ASSERT_TRUE(item.IsOk());
    tree->SelectItem(item);
    wxtest::run_for(80);
    const std::vector<doc::menu_entry_t> entries = view_->context_menu(plant_tree_->item_of(item));
    int make_slave = 0;
    for (const doc::menu_entry_t& entry : entries)
        make_slave += entry.label == L"Make slave";
    EXPECT_EQ(make_slave, 1);

    // The popup runs its own loop: a timer takes the picture inside it and closes the menu.
    std::string shot;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        shot = wxtest::save_screen_area(frame_->GetScreenRect(), "receivers/halvex_context_menu");
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.StartOnce(400);
    view_->show_context_menu(plant_tree_->item_of(item));
    wxtest::run_until([&] { return !shot.empty(); }, 3000);
    EXPECT_FALSE(shot.empty());
}

} // namespace
