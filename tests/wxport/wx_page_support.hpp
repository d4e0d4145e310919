#pragma once
// Shared helpers of the GUI tests that show property pages, search the devices trees and
// drive modal dialogs (header only: they reach into the document and the toolkit port).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/property_page.hpp"
#include "wxport/factories.hpp"
#include "wx_test_support.hpp"

namespace wxtest {

// The first item with the text, depth first, expanding on the way (as the user opens them).
inline wxTreeItemId find_tree_item(wxTreeCtrl* tree, const wxTreeItemId& item, const std::wstring& text)
{
    if (tree->GetItemText(item).ToStdWstring() == text)
        return item;
    if (tree->ItemHasChildren(item))
        tree->Expand(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
        if (wxTreeItemId found = find_tree_item(tree, child, text); found.IsOk())
            return found;
    return wxTreeItemId();
}

// The dialog in its modal run, once it is on screen (null when none came up).
inline wxDialog* wait_for_modal_dialog()
{
    wxDialog* found = nullptr;
    run_until([&found] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal() && dialog->IsShownOnScreen())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Runs `start`, which opens a modal dialog, and `act` on that dialog once it is shown; answers
// whether a dialog came up. A watchdog closes a dialog that `act` left open.
inline bool with_dialog(const std::function<void()>& start, const std::function<void(wxDialog&)>& act)
{
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                dialog->EndModal(0);
    });
    watchdog.StartOnce(10000);
    bool seen = false;
    wxTheApp->CallAfter([&] {
        wxDialog* dialog = wait_for_modal_dialog();
        seen = dialog != nullptr;
        if (!dialog)
            return;
        run_for(50);
        act(*dialog);
    });
    start();
    run_for(50);
    return seen;
}

// Checks that every shown control of a page's panel lies inside the panel; `visit`, when
// given, sees each shown control too.
inline void expect_shown_controls_inside(wxWindow& panel, const std::function<void(wxWindow&)>& visit = {})
{
    const wxSize client = panel.GetClientSize();
    for (wxWindow* control : panel.GetChildren()) {
        if (!control->IsShown())
            continue;
        const wxRect r = control->GetRect();
        EXPECT_LE(r.x + r.width, client.x) << control->GetLabel().ToStdString();
        EXPECT_LE(r.y + r.height, client.y) << control->GetLabel().ToStdString();
        if (visit)
            visit(*control);
    }
}

// How a property page is shown: the frame's title and size, and whether the page sits in a
// scrolled area (as the devices view holds it) or straight in the frame.
struct page_frame_t {
    const char* title = "Page";
    wxSize size = wxSize(600, 500);
    bool scrolled = false;
};

// Shows the vertex's page in a frame, checks that every shown control lies inside the page's
// panel (`visit` sees each of them too) and saves a screenshot `shot` (".png" in the output
// folder) of what the frame shows of the page: the scrolled area, or else the panel. `taller`,
// when given, runs afterwards with the page's holder (the area or the frame) and its panel,
// e.g. for a second picture of a page taller than its holder.
inline void show_property_page(doc::document_t& document, plant::vertex_handle_t vertex, const std::string& shot,
                               const page_frame_t& how, const std::function<void(wxWindow&)>& visit,
                               const std::function<void(wxWindow& holder, wxWindow& panel)>& taller = {})
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, how.title, wxDefaultPosition, how.size);
    wxWindow* holder = frame;
    if (how.scrolled)
        holder = new wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL, "area");
    frame->Show();
    {
        gui::wx::wx_factory_t parent(holder,
                                     how.scrolled ? gui::wx::window_kind_e::panel_e : gui::wx::window_kind_e::frame_e,
                                     false);
        auto& node = dynamic_cast<plant::node_named_t&>(document.plant_.data(vertex));
        std::unique_ptr<doc::property_page_t> page(node.create_property_dialog(parent));
        EXPECT_TRUE(page);
        if (page) {
            page->show(document, vertex);
            run_for(200);
            wxWindow* panel = nullptr;
            for (wxWindow* child : holder->GetChildren())
                if (child->GetName() == "panel")
                    panel = child;
            EXPECT_NE(panel, nullptr);
            if (panel) {
                expect_shown_controls_inside(*panel, visit);
                const wxSize client = panel->GetClientSize();
                std::filesystem::create_directories(std::filesystem::path(output_folder() + "/" + shot).parent_path());
                const std::string path = save_screenshot(how.scrolled ? holder : panel, shot);
                EXPECT_FALSE(path.empty());
                std::printf("%s: page %dx%d, screenshot %s\n", shot.c_str(), client.x, client.y, path.c_str());
                if (taller)
                    taller(*holder, *panel);
            }
            page.reset();
        }
    }
    frame->Destroy();
    run_for(50);
}

} // namespace wxtest
