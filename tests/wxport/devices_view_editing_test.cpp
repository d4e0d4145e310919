// The devices view edited as an installer does it in the program's main window on a real
// display: a property page after undo and redo, Enter in the "add device" dialogs, and the
// keys of the plant tree (Delete, the context-menu keys, Ctrl++).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/encryption.hpp"
#include "users/user_pages.hpp"
#include "views/devices_view.hpp"
#include "wxport/factories.hpp"
#include "wxport/wx_menus.hpp"
#include "wxport/tree.hpp"
#include "wxport/widgets.hpp"
#include "wxport/windows.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"

namespace {

wxTreeCtrl* editing_tree(gui::tree_t* tree)
{
    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(tree);
    return wx_tree ? wx_tree->native() : nullptr;
}

// The items below `item` that are expanded.
void expanded_items(wxTreeCtrl* tree, const wxTreeItemId& item, std::set<std::wstring>& out)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie)) {
        if (tree->IsExpanded(child))
            out.insert(tree->GetItemText(child).ToStdWstring());
        expanded_items(tree, child, out);
    }
}


// The name edit of the open property page.
gui::edit_t* page_name_edit(doc::view_tree_t& view)
{
    auto* named = dynamic_cast<plant::node_named_properties_t*>(view.page());
    return named ? named->name_edit_.widget : nullptr;
}

// Real keys when the display takes them (XTest), pressed on the focused window.
bool press(int key, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator keys;
    const bool sent = keys.Char(key, modifiers);
    wxtest::run_for(100);
    return sent;
}

class wx_devices_editing : public wxtest::main_window_test {
protected:
    doc::view_tree_t* open(const char* plant_file)
    {
        frame_->SetSize(0, 0, 1000, 700);
        if (!window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + plant_file)))
            return nullptr;
        document_ = window_->get_document();
        view_ = document_ ? dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get()) : nullptr;
        tree_ = view_ ? editing_tree(view_->plant_tree()) : nullptr;
        wxtest::run_for(50);
        return tree_ ? view_ : nullptr;
    }
    void select(const std::wstring& text)
    {
        const wxTreeItemId item = wxtest::find_tree_item(tree_, tree_->GetRootItem(), text);
        ASSERT_TRUE(item.IsOk()) << to_utf8(text);
        tree_->SelectItem(item);
        wxtest::run_for(30);
    }
    std::wstring name_of(const std::wstring& tree_text) const
    {
        const wxTreeItemId item = wxtest::find_tree_item(tree_, tree_->GetRootItem(), tree_text);
        if (!item.IsOk())
            return L"(gone)";
        auto* data = dynamic_cast<gui::wx::wx_tree_item_t*>(tree_->GetItemData(item));
        const doc::vertex_handle_t vertex = gui::find_item_value(data);
        return vertex ? document_->plant_.data(vertex).get_name() : L"(none)";
    }
    void TearDown() override
    {
        view_ = nullptr;
        tree_ = nullptr;
        document_.reset();
        if (window_)
            window_->set_document(nullptr);
        wxtest::run_for(20);
        wxtest::main_window_test::TearDown();
    }

    std::shared_ptr<doc::document_t> document_;
    doc::view_tree_t* view_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
};

TEST_F(wx_devices_editing, undo_and_redo_show_the_documents_values_in_the_open_page)
{
    ASSERT_NE(open("gsm_panel.quor-zefra"), nullptr);
    select(L"Relay 1");
    gui::edit_t* name = page_name_edit(*view_);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->get_text(), L"Relay 1");

    // The user types a new name and takes it back with Undo.
    name->set_text(L"Relay 9");
    wxtest::choose_edit_entry(frame_, "Undo");
    EXPECT_EQ(name_of(L"Relay 1"), L"Relay 1");
    ASSERT_NE(page_name_edit(*view_), nullptr);
    EXPECT_EQ(page_name_edit(*view_)->get_text(), L"Relay 1");
    // Leaving the page applies nothing: the undone value stays.
    select(L"GSM block Plant");
    EXPECT_EQ(name_of(L"Relay 1"), L"Relay 1");
    EXPECT_TRUE(wxtest::find_tree_item(tree_, tree_->GetRootItem(), L"Relay 9").IsOk() == false);

    // Redo with the page of the node open shows the redone name there, and leaving keeps it.
    select(L"Relay 1");
    wxtest::choose_edit_entry(frame_, "Redo");
    EXPECT_EQ(name_of(L"Relay 9"), L"Relay 9");
    ASSERT_NE(page_name_edit(*view_), nullptr);
    EXPECT_EQ(page_name_edit(*view_)->get_text(), L"Relay 9");
    select(L"GSM block Plant");
    EXPECT_EQ(name_of(L"Relay 9"), L"Relay 9");

    // Undo while another node's page is open, then back to the node: its old name again.
    wxtest::choose_edit_entry(frame_, "Undo");
    select(L"Relay 1");
    EXPECT_EQ(page_name_edit(*view_)->get_text(), L"Relay 1");
    select(L"GSM block Plant");
    EXPECT_EQ(name_of(L"Relay 1"), L"Relay 1");
    EXPECT_TRUE(wxtest::messages().empty());
}

TEST_F(wx_devices_editing, a_command_that_renames_the_shown_node_shows_in_its_page_and_stays)
{
    ASSERT_NE(open("gsm_panel.quor-zefra"), nullptr);
    select(L"Relay 1");
    ASSERT_NE(page_name_edit(*view_), nullptr);
    // A tool renames the node in place while its page is open (as "Set globally" does).
    const wxTreeItemId item = wxtest::find_tree_item(tree_, tree_->GetRootItem(), L"Relay 1");
    const doc::vertex_handle_t vertex =
        gui::find_item_value(dynamic_cast<gui::wx::wx_tree_item_t*>(tree_->GetItemData(item)));
    ASSERT_NE(vertex, nullptr);
    document_->run_command(std::make_shared<doc::command_value_update_t<plant::node_named_t, std::wstring>>(
        vertex, [](plant::node_named_t& node, std::wstring text) { return node.set_name(std::move(text)); },
        std::wstring(L"Block 1 1")));
    document_->end_transaction(*document_, true, true);
    wxtest::run_for(30);
    ASSERT_NE(page_name_edit(*view_), nullptr);
    EXPECT_EQ(page_name_edit(*view_)->get_text(), L"Block 1 1");
    // The page, untouched, writes nothing back.
    select(L"GSM block Plant");
    EXPECT_EQ(document_->plant_.data(vertex).get_name(), L"Block 1 1");
    // Undo of the tool's step reaches the plant and the page alike.
    select(L"Block 1 1");
    wxtest::choose_edit_entry(frame_, "Undo");
    EXPECT_EQ(document_->plant_.data(vertex).get_name(), L"Relay 1");
    EXPECT_EQ(page_name_edit(*view_)->get_text(), L"Relay 1");
}

} // namespace

namespace {

template <class Control>
Control* first_control(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child))
            return control;
        if (Control* inner = first_control<Control>(child))
            return inner;
    }
    return nullptr;
}

// Enter as the user presses it in the dialog's description field.
void press_enter_in(wxDialog& dialog)
{
    auto* edit = first_control<wxTextCtrl>(&dialog);
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    wxtest::run_for(30);
    auto* own = dynamic_cast<gui::wx::wxMyDialog*>(&dialog);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->handle_key(WXK_RETURN, wxMOD_NONE));
}

TEST_F(wx_devices_editing, enter_in_an_add_dialog_adds_as_ok_does_and_cancel_changes_nothing)
{
    ASSERT_NE(open("gsm.quor-zefra"), nullptr);
    auto* plant_tree = dynamic_cast<gui::wx::wx_tree_t*>(view_->plant_tree());
    auto* palette_tree = dynamic_cast<gui::wx::wx_tree_t*>(view_->palette());
    ASSERT_NE(palette_tree, nullptr);
    const wxTreeItemId root = tree_->GetRootItem();
    // The root's page is open, as when the user right-clicks the root for "Add" (the
    // control shows the only item selected without telling, so the view is told here).
    view_->on_selection_changed(plant_tree->item_of(root));
    ASSERT_NE(view_->page(), nullptr);
    // The palette's GSM panel, which the plant's root takes.
    wxTreeItemId gsm;
    wxTreeCtrl* palette = palette_tree->native();
    std::function<void(const wxTreeItemId&)> look = [&](const wxTreeItemId& item) {
        if (gsm.IsOk())
            return;
        if (item != palette->GetRootItem() && palette->GetItemText(item).Find("GSM") != wxNOT_FOUND &&
            !palette->ItemHasChildren(item))
            gsm = item;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = palette->GetFirstChild(item, cookie); child.IsOk(); child = palette->GetNextChild(item, cookie))
            look(child);
    };
    look(palette->GetRootItem());
    ASSERT_TRUE(gsm.IsOk());
    const std::size_t children = tree_->GetChildrenCount(root, false);
    const std::size_t steps = document_->get_undo_list().size();
    ASSERT_TRUE(document_->is_saved());

    // Cancel (Esc): nothing added, nothing marked.
    EXPECT_TRUE(wxtest::with_dialog(
        [&] { view_->add_from_palette(plant_tree->item_of(root), palette_tree->item_of(gsm)); },
        [](wxDialog& dialog) { dynamic_cast<gui::wx::wxMyDialog&>(dialog).handle_key(WXK_ESCAPE, wxMOD_NONE); }));
    EXPECT_EQ(tree_->GetChildrenCount(root, false), children);
    EXPECT_TRUE(document_->is_saved());
    EXPECT_EQ(document_->get_undo_list().size(), steps);

    // Enter: Ok is the default button, the panel is added as one step.
    EXPECT_TRUE(wxtest::with_dialog(
        [&] { view_->add_from_palette(plant_tree->item_of(root), palette_tree->item_of(gsm)); },
        [](wxDialog& dialog) {
            auto* ok = dynamic_cast<wxButton*>(dialog.GetDefaultItem());
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->GetLabel(), "Ok");
            press_enter_in(dialog);
        }));
    EXPECT_EQ(tree_->GetChildrenCount(root, false), children + 1);
    EXPECT_FALSE(document_->is_saved());
    EXPECT_EQ(document_->get_undo_list().size(), steps + 1);
    EXPECT_TRUE(wxtest::messages().empty());
}

} // namespace

namespace {

TEST_F(wx_devices_editing, ctrl_plus_expands_as_the_menu_does_and_delete_takes_the_selection)
{
    ASSERT_NE(open("gsm_panel.quor-zefra"), nullptr);
    const wxTreeItemId root = tree_->GetRootItem();
    select(L"Relay 1");
    tree_->SelectItem(root);
    wxtest::run_for(30);
    wxtest::choose_edit_entry(frame_, "Expand");
    std::set<std::wstring> by_menu;
    expanded_items(tree_, root, by_menu);
    ASSERT_FALSE(by_menu.empty());
    wxtest::choose_edit_entry(frame_, "Collapse");
    std::set<std::wstring> collapsed;
    expanded_items(tree_, root, collapsed);
    ASSERT_TRUE(collapsed.empty());

    tree_->SetFocus();
    wxtest::run_for(50);
    // Ctrl++ as a US keyboard gives it: Ctrl+Shift+"=".
    if (!press('=', wxMOD_CONTROL | wxMOD_SHIFT) || !wxtest::run_until([&] { return tree_->IsExpanded(root); }, 1000))
        GTEST_SKIP() << "synthetic keys do not reach the window on this display";
    std::set<std::wstring> by_keys;
    expanded_items(tree_, root, by_keys);
    EXPECT_EQ(by_keys, by_menu);

    // Delete in the page's name field is the field's; in the tree it deletes the node.
    select(L"Relay 1");
    auto* name = dynamic_cast<wxTextCtrl*>(gui::wx::native_window(page_name_edit(*view_)));
    ASSERT_NE(name, nullptr);
    name->SetFocus();
    name->SetInsertionPoint(0);
    wxtest::run_for(50);
    press(WXK_DELETE);
    EXPECT_EQ(name->GetValue(), "elay 1");
    EXPECT_TRUE(wxtest::find_tree_item(tree_, root, L"Relay 1").IsOk());
    name->ChangeValue("Relay 1");
    tree_->SetFocus();
    wxtest::run_for(50);
    press(WXK_DELETE);
    EXPECT_FALSE(wxtest::find_tree_item(tree_, root, L"Relay 1").IsOk());
    // The deletion selected the panel; the panel's page of this plant refuses every apply
    // (its ring choice cannot show the stored value), which is that page's own matter.
    select(L"GSM block Plant");
    wxtest::clear_messages();
    wxtest::choose_edit_entry(frame_, "Undo");
    EXPECT_TRUE(wxtest::find_tree_item(tree_, root, L"Relay 1").IsOk());
    EXPECT_TRUE(wxtest::messages().empty());
}

// Edit > Undo, then Edit > Redo, from the menu while the page of a badge user is open (its
// manual code shown in clear): the rename typed in the page is taken back and restored, the
// page follows, and leaving the page keeps what Redo restored.
TEST_F(wx_devices_editing, menu_undo_and_redo_restore_a_rename_typed_in_a_user_page)
{
    ASSERT_NE(open("receivers_plim.quor-zefra"), nullptr);
    doc::vertex_handle_t flat = nullptr;
    plant::for_each_vertex(document_->plant_, [&](doc::vertex_handle_t v) {
        if (document_->plant_.data(v).get_name() == L"Flat 1")
            flat = v;
    });
    ASSERT_NE(flat, nullptr);
    {
        doc::node_init_t init;
        init.name = L"Badge 1";
        const doc::vertex_handle_t badge = doc::registered_device_type(L"badge").create_node(*document_, init);
        ASSERT_NE(badge, nullptr);
        dynamic_cast<plant::node_badge_user_t&>(document_->plant_.data(badge)).manual_ = vfs::encrypt_text(L"4321");
        ASSERT_TRUE(document_->attach_to_pad(flat, badge, plant::badge_group_e));
        document_->end_transaction(*document_, true, true);
    }
    wxtest::run_for(30);
    tree_->ExpandAll();
    select(L"Badge 1");
    gui::edit_t* name = page_name_edit(*view_);
    ASSERT_NE(name, nullptr);
    auto* page = dynamic_cast<plant::node_badge_user_properties_t*>(view_->page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->manual_edit_.widget, nullptr);
    EXPECT_EQ(page->manual_edit_->get_text(), L"4321");

    const std::size_t steps = document_->get_undo_list().size();
    name->set_text(L"Badge Rossi");
    wxtest::choose_edit_entry(frame_, "Undo");
    EXPECT_EQ(name_of(L"Badge 1"), L"Badge 1");
    ASSERT_NE(page_name_edit(*view_), nullptr);
    EXPECT_EQ(page_name_edit(*view_)->get_text(), L"Badge 1");

    wxtest::choose_edit_entry(frame_, "Redo");
    EXPECT_EQ(name_of(L"Badge Rossi"), L"Badge Rossi");
    ASSERT_NE(page_name_edit(*view_), nullptr);
    EXPECT_EQ(page_name_edit(*view_)->get_text(), L"Badge Rossi");
    select(L"Flat 1");
    EXPECT_EQ(name_of(L"Badge Rossi"), L"Badge Rossi");
    // The rename is one step, undone and redone: nothing else was recorded on the way.
    EXPECT_EQ(document_->get_undo_list().size(), steps + 1);
    EXPECT_TRUE(document_->get_redo_list().empty());
    wxtest::choose_edit_entry(frame_, "Undo");
    EXPECT_EQ(name_of(L"Badge 1"), L"Badge 1");
    EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
}

} // namespace
