// The palette of a new "Zefra Multi server" plant in the program's main window: the IP device
// types under their groups, and with a call server selected the types that fit it in bold.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/treectrl.h>

#include <functional>
#include <set>
#include <string>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant_types.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "shell/main_window.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace {

wxTreeCtrl* native_tree(gui::tree_t* tree)
{
    auto* wx_tree = dynamic_cast<gui::wx::wx_tree_t*>(tree);
    return wx_tree ? wx_tree->native() : nullptr;
}

// Every item below `item` (depth first) with its text and whether it is bold.
void walk_items(wxTreeCtrl* tree, const wxTreeItemId& item, const std::function<void(const wxTreeItemId&)>& visit)
{
    visit(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        walk_items(tree, child, visit);
}

using wx_ip_palette = wxtest::main_window_test;

TEST_F(wx_ip_palette, a_selected_call_server_marks_the_types_that_fit_it)
{
    const auto& types = doc::document_types();
    std::size_t index = types.size();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (std::wstring(types[i].title) == L"Zefra Multi server")
            index = i;
    ASSERT_LT(index, types.size());
    window_->new_document(index, false);
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->get_system_title(), L"Zefra Multi server");
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);

    // A call server under the root, as its drop makes it.
    const plant::vertex_handle_t root = plant::find_root_node(document->plant_);
    plant::vertex_handle_t server = nullptr;
    {
        doc::transaction_t transaction(*document);
        doc::node_init_t init;
        init.name = L"Server";
        server = doc::registered_device_type(L"server_sip").create_node(*document, init);
        ASSERT_TRUE(document->attach_to_pad(root, server, plant::server_sip_e));
    }
    wxtest::run_for(100);
    // The user unfolds the plant and clicks the server.
    wxTreeCtrl* plant_tree = native_tree(view->plant_tree());
    ASSERT_NE(plant_tree, nullptr);
    plant_tree->Expand(plant_tree->GetRootItem());
    wxtest::run_for(50);
    wxTreeItemId server_id;
    walk_items(plant_tree, plant_tree->GetRootItem(), [&](const wxTreeItemId& id) {
        if (plant_tree->GetItemText(id) == "Server")
            server_id = id;
    });
    ASSERT_TRUE(server_id.IsOk());
    plant_tree->SelectItem(server_id);
    wxtest::run_for(100);
    wxTreeCtrl* palette = native_tree(view->palette());
    ASSERT_NE(palette, nullptr);
    std::set<std::wstring> bold, shown;
    walk_items(palette, palette->GetRootItem(), [&](const wxTreeItemId& id) {
        const std::wstring text = palette->GetItemText(id).ToStdWstring();
        shown.insert(text);
        if (palette->IsBold(id))
            bold.insert(text);
    });
    for (const wchar_t* text : {L"Area", L"Ossel", L"IP block", L"Porter", L"Porters Group"}) {
        EXPECT_TRUE(shown.count(text)) << to_utf8(text);
        EXPECT_TRUE(bold.count(text)) << to_utf8(text);
    }
    for (const wchar_t* text : {L"Server", L"IP unit", L"IP Sub-block", L"Mobile App", L"Vosk Unit"}) {
        EXPECT_TRUE(shown.count(text)) << to_utf8(text);
        EXPECT_FALSE(bold.count(text)) << to_utf8(text);
    }
    // Show the IP part of the palette unfolded, then take the picture.
    palette->ScrollTo(palette->GetRootItem());
    wxtest::run_for(200);
    EXPECT_FALSE(wxtest::save_screenshot(frame_, "ip_palette_server_selected").empty());
    EXPECT_TRUE(wxtest::messages().empty());
    view = nullptr;
    document.reset();
    window_->set_document(nullptr);
    wxtest::run_for(20);
}

} // namespace
