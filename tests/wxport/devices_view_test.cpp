// The devices view in the program's main window on a real display: an opened plant shows
// its tree and the palette in the views notebook, the tree opens on expansion.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "gui/dispatch.hpp"
#include "shell/config.hpp"
#include "shell/main_window.hpp"
#include "views/devices_view.hpp"
#include "views/subgraph.hpp"
#include "wxport/wx_clipboard.hpp"
#include "wxport/app.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace {

std::string wxtest_read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

wxTreeCtrl* native_tree(gui::tree_t* tree)
{
    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(tree);
    return wx_tree ? wx_tree->native() : nullptr;
}

std::vector<std::wstring> child_texts(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    std::vector<std::wstring> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        texts.push_back(tree->GetItemText(child).ToStdWstring());
    return texts;
}

using wx_devices_view = wxtest::main_window_test;

TEST_F(wx_devices_view, an_opened_plant_shows_its_tree_and_palette)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/gsm_panel.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->get_views().empty());
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(document->get_active_view(), view);

    auto* notebook = dynamic_cast<wxNotebook*>(
        dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->views_notebook())->get_window());
    ASSERT_NE(notebook, nullptr);
    // The devices view, then the unit view.
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetPageText(0), "Devices view");
    EXPECT_EQ(notebook->GetPageText(1), "Unit view");

    wxTreeCtrl* plant = native_tree(view->plant_tree());
    wxTreeCtrl* palette = native_tree(view->palette());
    ASSERT_NE(plant, nullptr);
    ASSERT_NE(palette, nullptr);
    const wxTreeItemId root = plant->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ(child_texts(plant, root), std::vector<std::wstring>{L"GSM 1"});
    // Expanding the panel as the user does fills its children.
    wxTreeItemIdValue cookie;
    const wxTreeItemId panel = plant->GetFirstChild(root, cookie);
    plant->Expand(root);
    plant->Expand(panel);
    wxtest::run_for(50);
    EXPECT_EQ(child_texts(plant, panel), std::vector<std::wstring>{L"Relay 1"});
    EXPECT_TRUE(palette->GetRootItem().IsOk());
    EXPECT_TRUE(palette->IsShownOnScreen());
    EXPECT_TRUE(plant->IsShownOnScreen());
    // The Edit menu holds the view's commands.
    const wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->FindMenuItem("Edit", "Undo"), wxNOT_FOUND);
    EXPECT_NE(bar->FindMenuItem("Edit", "Find"), wxNOT_FOUND);
    wxtest::run_for(100);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "devices_view").empty());
    EXPECT_TRUE(wxtest::messages().empty());
    // Replacing the plant takes the view and its page away (the test lets go of the plant
    // first: a view kept alive past its page would poll the page's destroyed trees).
    view = nullptr;
    document.reset();
    window_->set_document(nullptr);
    wxtest::run_for(20);
    EXPECT_EQ(notebook->GetPageCount(), 0u);
}

// The Edit menu's commands as the user gives them (their accelerators run the same ids).
void choose_edit(wxFrame* frame, const char* label) { wxtest::choose_edit_entry(frame, label); }

TEST_F(wx_devices_view, copy_delete_and_undo_from_the_edit_menu)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/gsm_panel.quor-zefra")));
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    wxTreeCtrl* plant = native_tree(view->plant_tree());
    ASSERT_NE(plant, nullptr);
    const wxTreeItemId root = plant->GetRootItem();
    wxTreeItemIdValue cookie;
    const wxTreeItemId panel = plant->GetFirstChild(root, cookie);
    plant->Expand(root);
    plant->Expand(panel);
    wxtest::run_for(50);
    const wxTreeItemId relay = plant->GetFirstChild(panel, cookie);
    ASSERT_TRUE(relay.IsOk());
    ASSERT_EQ(plant->GetItemText(relay), "Relay 1");

    // Copy puts the branch on the system clipboard in the program's own format.
    plant->SelectItem(relay);
    wxtest::run_for(20);
    choose_edit(frame_, "Copy");
    const auto previous = gui::set_clipboard_port(gui::make_wx_clipboard());
    plant::subgraph_t copied;
    EXPECT_TRUE(plant::get_from_clipboard(copied));
    gui::set_clipboard_port(previous);
    ASSERT_NE(copied.root_vertex(), nullptr);
    EXPECT_EQ(copied.graph().data(copied.root_vertex()).get_name(), L"Relay 1");

    // Delete, on the item still selected, takes it out of the plant and the tree; Undo brings
    // both back.
    choose_edit(frame_, "Delete");
    EXPECT_TRUE(child_texts(plant, panel).empty());
    choose_edit(frame_, "Undo");
    plant->Expand(panel);
    wxtest::run_for(50);
    EXPECT_EQ(child_texts(plant, panel), std::vector<std::wstring>{L"Relay 1"});
    EXPECT_TRUE(wxtest::messages().empty());
    view = nullptr;
    document.reset();
    window_->set_document(nullptr);
    wxtest::run_for(20);
}

// The reference file of the user records holds its devices unattached to the root, where no
// view can place them: the plant opens whole, and the user is told once which devices no view
// shows (and, for a type key this version does not know, which key), rather than losing them
// unseen at the next save.
TEST_F(wx_devices_view, a_plant_names_the_devices_no_view_shows_when_opened)
{
    const std::string golden =
        wxtest_read(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/users.quor-zefra");
    ASSERT_NE(golden.find("<type_name_>camerasel<"), std::string::npos);
    const std::string path = ::testing::TempDir() + "users_unknown_key.quor-zefra";
    std::string changed = golden;
    changed.replace(changed.find("<type_name_>camerasel<"), 22, "<type_name_>camerasUl<");
    {
        std::ofstream out(path, std::ios::binary);
        out << changed;
    }
    for (const std::string& file : {std::string(LZ_SOURCE_DIR) + "/tests/data/plants/users.quor-zefra", path}) {
        SCOPED_TRACE(file);
        wxtest::clear_messages();
        ASSERT_TRUE(window_->open_file(from_utf8(file)));
        auto document = window_->get_document();
        ASSERT_NE(document, nullptr);
        EXPECT_GE(document->plant_.num_vertices(), 18u);
        const auto messages = wxtest::messages();
        ASSERT_EQ(messages.size(), 1u);
        const std::wstring& notice = messages[0].text;
        EXPECT_EQ(notice.rfind(L"These devices of the plant are not connected to its root, so no view shows them:\n"
                               L"  Door \u00e8\n  Badge 1\n  Code user\n  Phone user\n  IP camera\n  Hall \U0001F600\n"
                               L"  Flat 1\n  CS\n  Camera 1\n",
                               0),
                  0u)
            << to_utf8(notice);
        const std::wstring unknown = L"These devices are of types this version does not know:\n  CS (\"camerasUl\")\n";
        EXPECT_EQ(notice.find(unknown) != std::wstring::npos, file == path) << to_utf8(notice);
        EXPECT_EQ(notice.substr(notice.rfind(L'\n') + 1), L"They are kept, and saved as they are.");
    }
    std::remove(path.c_str());
}

} // namespace
