// Frames, dialogs, notebooks, splitters and the command surfaces built through the port's
// widget factories, on a real display.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/dcclient.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "gui/dialog.hpp"
#include "gui/dialog_thread.hpp"
#include "gui/formatter.hpp"
#include "gui/menus.hpp"
#include "gui/port_formulas.hpp"
#include "programming/program_dialog.hpp"
#include "shell/config.hpp"
#include "wxport/art.hpp"
#include "wxport/factories.hpp"
#include "wxport/image_list.hpp"
#include "wxport/wx_menus.hpp"
#include "wxport/widgets.hpp"
#include "wxport/windows.hpp"
#include "wx_test_support.hpp"

namespace {

using gui::wx::wx_factory_frame_t;
using gui::wx::wx_notebook_factory_t;
using gui::wx::wx_splitter_factory_t;

std::unique_ptr<gui::widget_factory_t> new_frame()
{
    return std::unique_ptr<gui::widget_factory_t>(gui::wx::make_frame_factory(nullptr));
}

wxWindow* window_of(gui::widget_factory_t& factory)
{
    return dynamic_cast<gui::wx::wx_widget_factory_base_t&>(factory).get_window();
}

// Finds a point inside the tab of `page` (and whether it is on the tab's image).
bool find_tab_point(wxNotebook* notebook, int page, bool on_icon, wxPoint& point)
{
    const wxSize size = notebook->GetSize();
    for (int y = 0; y < std::min(size.y, 60); ++y)
        for (int x = 0; x < size.x; ++x) {
            long flags = 0;
            if (notebook->HitTest(wxPoint(x, y), &flags) != page)
                continue;
            if (on_icon == ((flags & wxBK_HITTEST_ONICON) != 0)) {
                point = wxPoint(x, y);
                return true;
            }
        }
    return false;
}

// Runs events until the window's client area is drawn (more than a few colours).
bool wait_until_drawn(wxWindow* window)
{
    return wxtest::run_until([window] { return wxtest::count_colours(wxtest::capture(window)) > 8; }, 10000);
}

// Closes a window for good and runs events until the toolkit has destroyed it.
void close_and_wait(wxWindow* window)
{
    wxWeakRef<wxWindow> gone(window);
    window->Close(true);
    EXPECT_TRUE(wxtest::run_until([&gone] { return !gone; }, 5000));
}

// Menu pictures are read once and shared by every entry that names them (menus built again
// too); a name without picture is looked up again, and the configured size keys the general
// folder's pictures.
TEST(frame, menu_pictures_are_shared_and_still_shown_on_every_entry)
{
    auto frame = new_frame();
    auto* top = dynamic_cast<wxFrame*>(window_of(*frame));
    ASSERT_NE(top, nullptr);
    std::unique_ptr<gui::menu_bar_t> menu_bar(frame->make_menu_bar());
    gui::menu_item_t* file = menu_bar->add_menu(L"&File");
    gui::menu_item_t* again = menu_bar->add_menu(L"&Again");
    const struct {
        const wchar_t* image;  // a menu picture file, a theme picture, one of the general folder
    } rows[] = {{L"connected.png"}, {L"save.png"}, {L"big.png"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(to_utf8(row.image));
        const int first = file->add_item(L"one", [] {}, row.image);
        const int second = again->add_item(L"two", [] {}, row.image);
        const wxBitmap a = top->GetMenuBar()->FindItem(gui::wx::to_toolkit_id(first))->GetBitmap();
        const wxBitmap b = top->GetMenuBar()->FindItem(gui::wx::to_toolkit_id(second))->GetBitmap();
        ASSERT_TRUE(a.IsOk());
        ASSERT_TRUE(b.IsOk());
        EXPECT_EQ(a.GetSize(), wxSize(16, 16));
        EXPECT_TRUE(gui::wx::find_menu_image(row.image).IsSameAs(gui::wx::find_menu_image(row.image)));
    }
    EXPECT_TRUE(gui::wx::find_standard_image(L"save.png", 16).IsSameAs(gui::wx::find_standard_image(L"save.png", 16)));
    EXPECT_FALSE(gui::wx::find_standard_image(L"save.png", 16).IsSameAs(gui::wx::find_standard_image(L"save.png", 24)));
    EXPECT_EQ(gui::wx::find_standard_image(L"save.png", 24).GetSize(), wxSize(24, 24));

    // A picture that appears after a miss is found; the configured size picks its scale.
    const std::string late = wxtest::program_folder() + "/Graphics/late_picture.png";
    std::remove(late.c_str());
    EXPECT_FALSE(gui::wx::find_menu_image(L"late_picture.png").IsOk());
    wxImage drawn(40, 40);
    drawn.SetRGB(wxRect(0, 0, 40, 40), 200, 20, 20);
    ASSERT_TRUE(drawn.SaveFile(wxString(late), wxBITMAP_TYPE_PNG));
    const int size_before = cfg::get_config()->size;
    for (const auto& [setting, pixels] : {std::pair{0, 16}, std::pair{1, 24}, std::pair{2, 32}}) {
        cfg::get_config()->size = setting;
        EXPECT_EQ(gui::wx::find_menu_image(L"late_picture.png").GetSize(), wxSize(pixels, pixels)) << setting;
    }
    cfg::get_config()->size = size_before;
    std::remove(late.c_str());
    close_and_wait(top);
}

// The main window's status bar (120, what the window leaves, 100): a refusal longer than its
// field ends within the bar, cut short with "...", and the bar's tooltip holds the whole text;
// a short text stays whole without tooltip; a window that narrows cuts its text in turn.
TEST(frame, a_status_text_wider_than_its_field_ends_within_the_bar_with_the_whole_text_in_the_tooltip)
{
    auto frame = new_frame();
    auto* top = dynamic_cast<wxFrame*>(window_of(*frame));
    ASSERT_NE(top, nullptr);
    frame->set_rect({0, 0, 1370, 600});
    std::unique_ptr<gui::status_bar_t> status(frame->make_status_bar());
    const int widths[3] = {120, -1, 100};
    status->set_fields(3, widths);
    auto* wx_status = static_cast<gui::wx::wx_status_bar_t*>(status.get());
    wxStatusBar* bar = wx_status->native();
    top->Show();
    ASSERT_TRUE(wxtest::run_until([bar] { return bar->GetSize().x > 1000; }));

    std::wstring text = L"Kestro master cannot be placed under Block IP.";
    while (text.size() < 400)
        text += L" Place it under: the plant Zefra/Multi server Plant, Area, Sub-block, IP block.";
    status->set_text(text, 1);
    const std::wstring shown = wx_status->shown_text(1);
    EXPECT_LT(shown.size(), text.size());
    EXPECT_TRUE(shown.ends_with(L"...") || shown.ends_with(L"\u2026")) << to_utf8(shown);
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(1, field));
    {
        wxClientDC dc(bar);
        dc.SetFont(bar->GetFont());
        EXPECT_LE(dc.GetTextExtent(wxString(shown)).x, field.width);
    }
    EXPECT_LE(field.GetRight(), bar->GetClientSize().x);
    ASSERT_NE(bar->GetToolTip(), nullptr);
    EXPECT_EQ(bar->GetToolTipText().ToStdWstring(), text);

    status->set_text(L"Data copied to clipboard", 1);
    EXPECT_EQ(wx_status->shown_text(1), L"Data copied to clipboard");
    EXPECT_EQ(bar->GetToolTip(), nullptr);

    // A text that fits the wide window is cut once the window narrows, the tooltip back.
    const std::wstring medium = L"Kestro master cannot be placed under Block IP: place it under an area.";
    status->set_text(medium, 1);
    ASSERT_EQ(wx_status->shown_text(1), medium);
    EXPECT_EQ(bar->GetToolTip(), nullptr);
    frame->set_rect({0, 0, 400, 600});
    EXPECT_TRUE(wxtest::run_until([&] { return wx_status->shown_text(1) != medium; }, 5000));
    ASSERT_NE(bar->GetToolTip(), nullptr);
    EXPECT_EQ(bar->GetToolTipText().ToStdWstring(), medium);
    status.reset();
    close_and_wait(top);
}

TEST(frame, menu_tool_status_notebook_splitter_tree_list_and_grid_with_screenshot)
{
    auto frame = new_frame();
    auto* top = dynamic_cast<wxFrame*>(window_of(*frame));
    ASSERT_NE(top, nullptr);
    frame->set_rect({0, 0, 800, 600});

    int opened = 0;
    std::unique_ptr<gui::menu_bar_t> menu_bar(frame->make_menu_bar());
    gui::menu_item_t* file = menu_bar->add_menu(L"&File");
    const int open_id = file->add_item(L"Open\tCtrl+O", [&opened] { ++opened; }, L"open.png");
    EXPECT_EQ(open_id, 5000);
    EXPECT_EQ(file->add_item(L"", gui::callback_t(), L""), 0); // separator
    gui::menu_item_t* recent = file->add_submenu(L"Recent", L"");
    EXPECT_EQ(recent->add_item(L"one", [] {}, L""), 5001);
    EXPECT_EQ(file->add_item(L"", [] {}, L""), 5002); // an item with an empty label
    EXPECT_EQ(top->GetMenuBar()->GetMenuCount(), 1u);
    EXPECT_TRUE(top->GetMenuBar()->FindItem(gui::wx::to_toolkit_id(open_id))->GetBitmap().IsOk());
    EXPECT_EQ(gui::wx::find_menu_image(L"open.png").GetSize(), wxSize(16, 16));
    EXPECT_EQ(gui::wx::find_menu_image(L"big.png").GetSize(), wxSize(16, 16)); // "Graphics/", scaled
    EXPECT_FALSE(gui::wx::find_menu_image(L"missing.png").IsOk());
    EXPECT_FALSE(gui::wx::find_menu_image(L"").IsOk());

    std::unique_ptr<gui::tool_bar_t> tools(frame->make_tool_bar());
    tools->add_tool(open_id, L"Open", L"open.png", L"Open a plant");
    tools->add_separator();
    std::unique_ptr<gui::combo_t> port_combo(tools->add_combo(120, 0));
    tools->realize();
    EXPECT_EQ(tools->get_tool_count(), 3);
    ASSERT_NE(top->GetToolBar(), nullptr);
    EXPECT_EQ(top->GetToolBar()->GetName(), "toolbar");
    EXPECT_EQ(gui::wx::native_window(port_combo.get())->GetSize().x, 120);

    std::unique_ptr<gui::status_bar_t> status(frame->make_status_bar());
    const int widths[3] = {-1, 150, 100};
    status->set_fields(3, widths);
    auto* bar = top->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFieldsCount(), 3);
    status->set_text(L"Connected: /dev/ttyUSB0", 0);
    status->set_text(L"Ready", 1);
    status->set_text(L"3 devices", 2);
    EXPECT_EQ(bar->GetStatusText(0), "      /dev/ttyUSB0");
    auto* icon = static_cast<gui::wx::wx_status_bar_t*>(status.get())->icon();
    ASSERT_NE(icon, nullptr) << "Graphics/menu/connected.png is written by the test main";
    EXPECT_TRUE(icon->IsShown());

    std::vector<int> icon_clicks;
    std::unique_ptr<gui::widget_factory_t> notebook(frame->make_notebook([&icon_clicks](int p) { icon_clicks.push_back(p); }));
    std::unique_ptr<gui::widget_factory_t> devices(notebook->make_splitter(false, 0.3));
    std::unique_ptr<gui::tree_t> tree(devices->make_tree());
    std::unique_ptr<gui::list_t> list(devices->make_list());
    std::unique_ptr<gui::widget_factory_t> table(notebook->make_splitter(true, 0.5));
    std::unique_ptr<gui::grid_t> grid(table->make_grid(4, 3));
    std::unique_ptr<gui::edit_t> memo(table->make_memo(true, true));
    int shown_pages = 0;
    EXPECT_EQ(notebook->add_page(devices.get(), L"Devices", L"tab.png", [&shown_pages] { ++shown_pages; }), 0);
    EXPECT_EQ(notebook->add_page(table.get(), L"Table", L"missing.png", [&shown_pages] { ++shown_pages; }), 1);

    // Splitter sides in the order they were made.
    auto* split = static_cast<wx_splitter_factory_t*>(devices.get())->splitter();
    ASSERT_TRUE(split->IsSplit());
    EXPECT_EQ(split->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(split->GetWindow1(), gui::wx::native_window(tree.get()));
    EXPECT_EQ(split->GetWindow2(), gui::wx::native_window(list.get()));
    auto* split2 = static_cast<wx_splitter_factory_t*>(table.get())->splitter();
    EXPECT_EQ(split2->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(split2->GetWindow1(), gui::wx::native_window(grid.get()));

    // Control ids the controls' own event tables answer.
    EXPECT_EQ(gui::wx::native_window(list.get())->GetId(), 1000);
    EXPECT_EQ(gui::wx::native_window(grid.get())->GetId(), 1000);
    EXPECT_EQ(gui::wx::native_window(memo.get())->GetId(), 0);
    EXPECT_EQ(gui::wx::native_window(port_combo.get())->GetId(), 4000);

    list->add_column(L"Device", 160);
    list->add_column(L"Address", 120);
    list->add_row({L"Entrance panel", L"0x000102"}, 1);
    list->add_row({L"Indoor monitor", L"0x000203"}, 2);
    list->set_row_colour(1, 0xFFE0E0);
    grid->set_column(L"Name", 0, 120, 0);
    grid->set_cell_text(L"Relay 1", 0, 0);
    grid->set_cell_text(L"On", 0, 1);
    memo->set_text(L"Trace of the bus\nline two");
    gui::tree_item_t* plant = tree->add_item(nullptr, nullptr);
    tree->set_item_text(plant, L"Plant");
    gui::tree_item_t* panel = tree->add_item(plant, nullptr);
    tree->set_item_text(panel, L"Entrance panel");
    tree->set_item_colour(panel, 0x0000C0); // red
    tree->set_item_text(tree->add_item(plant, nullptr), L"Indoor monitor");
    tree->expand_item(plant, true);

    frame->show();
    ASSERT_TRUE(wxtest::run_until([&] { return top->IsShownOnScreen(); }));
    split->SetSashPosition(250);
    ASSERT_TRUE(wait_until_drawn(top));

    // The menu item's function runs through the frame's handler list; so do tool-bar
    // tools (same id).
    wxCommandEvent menu(wxEVT_MENU, gui::wx::to_toolkit_id(open_id));
    top->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(opened, 1);
    wxCommandEvent tool(wxEVT_TOOL, gui::wx::to_toolkit_id(open_id));
    tool.SetEventObject(top->GetToolBar());
    top->GetToolBar()->GetEventHandler()->ProcessEvent(tool);
    EXPECT_EQ(opened, 2);

    // The whole frame with its bars, when the display lets the screen be read; the client
    // area (notebook, splitter, tree and list) in any case.
    const std::string whole = wxtest::save_screen_area(top->GetScreenRect(), "frame_with_bars");
    if (!whole.empty())
        std::cout << "[ note ] " << whole << "\n";
    const std::string path = wxtest::save_screenshot(top, "frame");
    ASSERT_FALSE(path.empty());
    wxImage saved(wxString(path), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(saved.IsOk());
    EXPECT_GT(wxtest::count_colours(saved), 8u) << "the screenshot looks blank: " << path;

    // The grid's page, chosen by a click on its tab.
    auto* tabs = static_cast<wx_notebook_factory_t*>(notebook.get())->notebook();
    wxPoint tab;
    ASSERT_TRUE(find_tab_point(tabs, 1, false, tab));
    EXPECT_TRUE(tabs->click(tab));
    EXPECT_EQ(shown_pages, 1);
    EXPECT_TRUE(wxtest::run_until([&] { return tabs->GetSelection() == 1; }, 5000));
    EXPECT_TRUE(wait_until_drawn(top));
    const std::string table_path = wxtest::save_screenshot(top, "frame_table");
    EXPECT_GT(wxtest::count_colours(wxImage(wxString(table_path), wxBITMAP_TYPE_PNG)), 8u);

    // Tool-bar labels and removal.
    std::unique_ptr<gui::label_t> caption(tools->add_label(L"Port:"));
    EXPECT_EQ(tools->get_tool_count(), 4);
    caption->detach_native(); // the tool bar deletes the control with its tool
    tools->remove_tool(3);
    tools->remove_tool(17); // no such position
    EXPECT_EQ(tools->get_tool_count(), 3);
    caption.reset();

    // An empty text hides the connection icon.
    status->set_text(L"", 0);
    EXPECT_FALSE(icon->IsShown());
    EXPECT_EQ(bar->GetStatusText(0), "");

    close_and_wait(top);
}

TEST(frame, accelerators_run_the_menu_function)
{
    auto frame = new_frame();
    auto* top = dynamic_cast<wxFrame*>(window_of(*frame));
    std::unique_ptr<gui::menu_bar_t> menu_bar(frame->make_menu_bar());
    int quits = 0;
    int deletes = 0;
    gui::menu_item_t* file = menu_bar->add_menu(L"File");
    const int quit_id = file->add_item(L"Quit", [&quits] { ++quits; }, L"");
    const int delete_id = file->add_item(L"Delete", [&deletes] { ++deletes; }, L"");
    std::unique_ptr<gui::widget_factory_t> panel(frame->make_panel());
    std::unique_ptr<gui::accelerator_t> keys(frame->make_accelerator());
    keys->add(2, 'Q', quit_id);
    keys->add(0, 65537, delete_id);
    keys->apply();
    const auto& entries = static_cast<gui::wx::wx_accelerator_t*>(keys.get())->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(entries[0].GetKeyCode(), 'Q');
    EXPECT_EQ(entries[1].GetFlags(), wxACCEL_NORMAL);
    EXPECT_EQ(entries[1].GetKeyCode(), WXK_DELETE);
    EXPECT_TRUE(top->GetAcceleratorTable()->IsOk());

    frame->set_rect({50, 50, 300, 200});
    frame->show();
    top->Raise();
    ASSERT_TRUE(wxtest::run_until([&] { return top->IsShownOnScreen(); }));
    window_of(*panel)->SetFocus();
    wxtest::run_until([&] { return wxWindow::FindFocus() == window_of(*panel); }, 2000);
    wxUIActionSimulator keyboard;
    keyboard.Char('q', wxMOD_CONTROL);
    keyboard.Char(WXK_DELETE);
    wxtest::run_until([&] { return quits > 0 && deletes > 0; }, 2000);
    if (quits == 0 && deletes == 0) {
        // Without keyboard focus on the display (no window manager) the keys reach nobody;
        // the table above is what the frame was given.
        std::cout << "[ note ] synthetic keys did not reach the frame on this display\n";
    } else {
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(deletes, 1);
    }
    close_and_wait(top);
}

TEST(command_ids, handlers_number_from_5000_and_only_5000_to_6000_dispatch)
{
    std::unique_ptr<gui::widget_factory_t> dialog(gui::wx::make_dialog_factory(nullptr, 1));
    auto* window = window_of(*dialog);
    std::vector<int> ran;
    for (int i = 0; i < 1002; ++i)
        ASSERT_EQ(dialog->add_handler([&ran, i] { ran.push_back(i); }), 5000 + i);

    // Command events carry the toolkit's ids; a stock id (5000 = wxID_OPEN) runs nothing.
    for (const int id : {4999, 5000, 6000, 6001}) {
        wxCommandEvent event(wxEVT_MENU, id + gui::wx::toolkit_id_offset);
        window->GetEventHandler()->ProcessEvent(event);
    }
    for (const int id : {5000, 5001}) {
        wxCommandEvent event(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1000}));
    ran.clear();

    dialog->notify(6001);
    dialog->notify(5001);
    dialog->notify(5001);
    dialog->notify(5003);
    dialog->notify(5000); // last: once it has run, everything before it has been dispatched
    EXPECT_TRUE(ran.empty()); // nothing runs before the GUI thread dispatches
    EXPECT_TRUE(wxtest::run_until([&] { return !ran.empty() && ran.back() == 0; }, 5000));
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 3, 0}));

    // Child windows keep the defaults.
    std::unique_ptr<gui::widget_factory_t> panel(dialog->make_panel());
    EXPECT_EQ(panel->add_handler([] {}), 0);
}

TEST(command_ids, a_handler_may_register_another_and_a_button_click_runs_only_the_button)
{
    std::unique_ptr<gui::widget_factory_t> dialog(gui::wx::make_dialog_factory(nullptr, 1));
    int registered = 0;
    int second = 0;
    int clicks = 0;
    int first_handler = 0;
    const int id = dialog->add_handler([&] {
        ++first_handler;
        registered = dialog->add_handler([&second] { ++second; });
    });
    EXPECT_EQ(id, 5000);
    std::unique_ptr<gui::button_t> button(dialog->make_button(L"OK", [&clicks] { ++clicks; }));
    wxWindow* control = gui::wx::native_window(button.get());
    ASSERT_EQ(control->GetId(), gui::wx::button_id);
    wxCommandEvent click(wxEVT_BUTTON, gui::wx::button_id);
    click.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(first_handler, 0); // the click never reaches the window's handler 5000

    dialog->notify(5000);
    ASSERT_TRUE(wxtest::run_until([&] { return first_handler == 1; }, 2000));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(registered, 5001);
    dialog->notify(registered);
    EXPECT_TRUE(wxtest::run_until([&] { return second == 1; }, 2000));

    // Check box 5001, combo 4000: each control answers its own event.
    int toggles = 0;
    std::unique_ptr<gui::checkbox_t> check(dialog->make_checkbox(L"Verify", [&toggles] { ++toggles; }));
    wxWindow* check_control = gui::wx::native_window(check.get());
    ASSERT_EQ(check_control->GetId(), gui::wx::checkbox_id);
    wxCommandEvent toggle(wxEVT_CHECKBOX, gui::wx::checkbox_id);
    toggle.SetEventObject(check_control);
    check_control->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(second, 1); // handler 5001 of the window did not run
}

TEST(command_ids, ids_of_deleted_and_cleared_menus_are_handed_out_again)
{
    auto frame = new_frame();
    std::unique_ptr<gui::widget_factory_t> panel(frame->make_panel());
    auto* handling = gui::wx::find_event_handling(window_of(*frame));
    ASSERT_NE(handling, nullptr);
    const int kept = frame->add_handler([] {});
    EXPECT_EQ(kept, 5000);
    // A pop-up menu rebuilt on every right click.
    for (int click = 0; click < 3000; ++click) {
        std::unique_ptr<gui::menu_item_t> popup(panel->make_menu(L"context"));
        EXPECT_EQ(popup->add_item(L"Copy", [] {}, L""), 5001);
        EXPECT_EQ(popup->add_item(L"Paste", [] {}, L""), 5002);
        gui::menu_item_t* more = popup->add_submenu(L"More", L"");
        EXPECT_EQ(more->add_item(L"Find", [] {}, L""), 5003);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(handling->handlers().size(), 1u);

    std::unique_ptr<gui::menu_bar_t> bar(frame->make_menu_bar());
    gui::menu_item_t* edit = bar->add_menu(L"Edit");
    edit->add_item(L"Undo", [] {}, L"");
    edit->add_item(L"Redo", [] {}, L"");
    EXPECT_EQ(handling->handlers().size(), 3u);
    edit->clear();
    EXPECT_EQ(handling->handlers().size(), 1u);
    EXPECT_EQ(edit->add_item(L"Undo", [] {}, L""), 5001);
    close_and_wait(window_of(*frame));
}

TEST(command_ids, an_exception_in_a_handler_is_reported_and_the_program_goes_on)
{
    wxtest::clear_messages();
    std::unique_ptr<gui::widget_factory_t> dialog(gui::wx::make_dialog_factory(nullptr, 1));
    int after = 0;
    const int bad = dialog->add_handler([] { throw std::runtime_error("boom"); });
    const int good = dialog->add_handler([&after] { ++after; });
    dialog->notify(bad);
    dialog->notify(good);
    ASSERT_TRUE(wxtest::run_until([&] { return after == 1; }, 2000));
    const auto shown = wxtest::messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(L"boom"), std::wstring::npos);

    wxCommandEvent menu(wxEVT_MENU, gui::wx::to_toolkit_id(bad));
    window_of(*dialog)->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(wxtest::messages().size(), 2u);
}

TEST(closing, the_close_handler_can_veto_unless_the_close_is_forced)
{
    auto frame = new_frame();
    wxWeakRef<wxWindow> top = window_of(*frame);
    int asked = 0;
    frame->set_close_handler([&asked] {
        ++asked;
        return true;
    });
    frame->show();
    top->Close(false);
    EXPECT_TRUE(wxtest::run_until([&] { return asked == 1; }, 5000));
    wxtest::run_for(20); // a destruction, had the close gone through, would be pending now
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->IsShown());
    frame->end(0); // a close request through the factory asks too
    EXPECT_TRUE(wxtest::run_until([&] { return asked == 2; }, 5000));
    wxtest::run_for(20);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(top);

    top->Close(true); // cannot be vetoed
    EXPECT_TRUE(wxtest::run_until([&] { return !top; }, 2000));
    EXPECT_EQ(asked, 3);
    // The factory outlives its window: its operations do nothing now.
    frame->set_rect({1, 2, 3, 4});
    EXPECT_EQ(frame->get_rect(), geo::rect_t<int>());

    // No close handler, or one that answers false: the window goes.
    auto second = new_frame();
    wxWeakRef<wxWindow> other = window_of(*second);
    second->set_close_handler([] { return false; });
    other->Close(false);
    EXPECT_TRUE(wxtest::run_until([&] { return !other; }, 2000));
}

TEST(closing, a_window_that_outlives_its_factory_runs_nothing_of_it)
{
    auto frame = new_frame();
    wxWeakRef<wxWindow> top = window_of(*frame);
    int ran = 0;
    const int id = frame->add_handler([&ran] { ++ran; });
    frame->set_close_handler([] { return true; });
    frame->notify(id);
    frame.reset(); // the frame stays; its handlers and close handler go
    bool dispatched = false;
    wxTheApp->CallAfter([&dispatched] { dispatched = true; }); // queued after the notification
    EXPECT_TRUE(wxtest::run_until([&] { return dispatched; }, 5000));
    wxCommandEvent menu(wxEVT_MENU, id);
    top->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(ran, 0);
    top->Close(false);
    EXPECT_TRUE(wxtest::run_until([&] { return !top; }, 2000));
}

TEST(closing, a_handling_object_refuses_another_window)
{
    auto frame = new_frame();
    auto* handling = dynamic_cast<gui::wx::my_event_handling_t*>(window_of(*frame));
    ASSERT_NE(handling, nullptr);
    wxFrame other(nullptr, wxID_ANY, "other");
    try {
        handling->notify(&other, 5000);
        FAIL() << "no assertion";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("wnd == wnd_"), std::string::npos) << e.what();
    }
}

TEST(modeless_dialogs, show_at_once_and_close_themselves)
{
    std::unique_ptr<gui::widget_factory_t> dialog(gui::wx::make_thread_dialog_factory(nullptr));
    wxWeakRef<wxWindow> window = window_of(*dialog);
    EXPECT_TRUE(static_cast<gui::wx::wxMyDialog*>(window.get())->close_box_enabled());
    EXPECT_EQ(dialog->show(), 1);
    EXPECT_TRUE(window->IsShown());
    int asked = 0;
    dialog->set_close_handler([&asked] {
        ++asked;
        return false;
    });
    dialog->end(99); // a close request
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(wxtest::run_until([&] { return !window; }, 2000));
    dialog->set_rect({0, 0, 10, 10}); // nothing left to act on
}

TEST(modal_dialogs, end_through_call_after_and_close_vetoes)
{
    std::unique_ptr<gui::widget_factory_t> dialog(gui::wx::make_dialog_factory(nullptr, 1));
    dialog->set_client_size({200, 100});
    wxTheApp->CallAfter([&dialog] { dialog->end(7); });
    EXPECT_EQ(dialog->show(), 7);

    // Ended before its run starts: the run returns at once.
    std::unique_ptr<gui::widget_factory_t> early(gui::wx::make_dialog_factory(nullptr, 1));
    early->end(3);
    EXPECT_EQ(early->show(), 3);

    // A close request that the close handler refuses leaves the run going; one it accepts
    // ends it with closed_result, and the window stays until the factory goes.
    std::unique_ptr<gui::widget_factory_t> guarded(gui::wx::make_dialog_factory(nullptr, 0));
    auto* native = static_cast<gui::wx::wxMyDialog*>(window_of(*guarded));
    EXPECT_FALSE(native->close_box_enabled());
    bool refuse = true;
    int asked = 0;
    guarded->set_close_handler([&] {
        ++asked;
        return refuse;
    });
    wxTheApp->CallAfter([&] {
        native->Close(false);
        wxTheApp->CallAfter([&] {
            EXPECT_TRUE(native->IsModal());
            refuse = false;
            native->Close(false);
        });
    });
    EXPECT_EQ(guarded->show(), gui::closed_result);
    EXPECT_EQ(asked, 2);
    wxWeakRef<wxWindow> alive = native;
    EXPECT_TRUE(alive);
    guarded.reset();
    EXPECT_TRUE(wxtest::run_until([&] { return !alive; }, 2000));
}

class counting_dialog_t : public gui::dialog_thread_base_t {
public:
    explicit counting_dialog_t(gui::widget_factory_t* parent) : dialog_thread_base_t(parent) {}
    void build_content(gui::container_t& c) override
    {
        c << ok_ << gui::newline;
        ok_->set_callback([this] { end(1); });
        // The worker reports three steps back to the GUI thread, then ends the dialog.
        post_to_worker([this] {
            for (int i = 0; i < 3; ++i)
                post_to_gui([this, i] { steps_.push_back(i); });
            post_to_gui([this] { end(5); });
        });
    }
    gui::button_slot_t ok_{L"OK"};
    std::vector<int> steps_;
};

TEST(modal_dialogs, a_worker_reaches_the_gui_thread_through_notify)
{
    counting_dialog_t dialog(nullptr);
    EXPECT_EQ(dialog.show_modal(), 5);
    EXPECT_EQ(dialog.steps_, (std::vector<int>{0, 1, 2}));
}

class button_dialog_t : public gui::dialog_base_t {
public:
    button_dialog_t() : dialog_base_t(nullptr, 1) {}
    void build(gui::widget_factory_t&) override
    {
        container_ << gui::push_context << ok_ << gui::newline << gui::pop_context;
        ok_->set_callback([this] { end(1); });
    }
    gui::button_slot_t ok_{L"OK"};
};

TEST(modal_dialogs, a_button_ends_the_dialog_and_the_font_is_one_step_larger)
{
    button_dialog_t dialog;
    wxWindow* window = window_of(dialog.factory());
    auto* reference = new wxFrame(nullptr, wxID_ANY, "reference");
    EXPECT_EQ(window->GetFont().GetPointSize(), reference->GetFont().GetPointSize() + gui::wx::font_step());
    wxTheApp->CallAfter([&dialog] {
        wxWindow* control = gui::wx::native_window(dialog.ok_.widget);
        wxCommandEvent click(wxEVT_BUTTON, gui::wx::button_id);
        click.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(dialog.show_modal(), 1);
    reference->Destroy();
}

TEST(windows, dialogs_are_centred_on_their_parent_and_later_frames_open_offset)
{
    auto frame = new_frame();
    frame->set_rect({100, 50, 800, 600});
    frame->show();
    wxWindow* parent = window_of(*frame);
    wxtest::run_until([&] { return parent->IsShownOnScreen(); }, 2000);
    std::unique_ptr<gui::widget_factory_t> dialog(gui::wx::make_dialog_factory(frame.get(), 1));
    dialog->set_client_size({300, 200});
    wxWindow* window = window_of(*dialog);
    EXPECT_EQ(window->GetClientSize(), wxSize(300, 200));
    const wxSize outer = window->GetSize();
    const geo::point_t<int> expected = gui::centre_on_parent(
        {parent->GetPosition().x, parent->GetPosition().y, parent->GetSize().x, parent->GetSize().y}, {outer.x, outer.y});
    EXPECT_EQ(window->GetPosition(), wxPoint(expected.x, expected.y));

    auto child = std::unique_ptr<gui::widget_factory_t>(gui::wx::make_frame_factory(frame.get()));
    wxWindow* second = window_of(*child);
    EXPECT_EQ(second->GetPosition(), parent->GetPosition() + wxPoint(24, 24));
    auto* reference = new wxFrame(nullptr, wxID_ANY, "reference");
    EXPECT_EQ(second->GetFont().GetPointSize(), reference->GetFont().GetPointSize()); // only the main frame grows
    reference->Destroy();
    close_and_wait(second);
    close_and_wait(parent);
}

TEST(windows, a_frame_stored_off_the_display_is_placed_on_it)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    auto frame = new_frame();
    wxWindow* window = window_of(*frame);
    frame->set_rect({-32000, 10, 400, 300});
    EXPECT_EQ(window->GetPosition(), wxPoint(area.x, std::max(10, area.y)));
    frame->set_rect({area.x + area.width + 500, area.y, 400, 300});
    EXPECT_EQ(window->GetPosition(), wxPoint(area.x + area.width - 400, area.y));
    // A place on the display is kept, at its left edge too.
    frame->set_rect({area.x, area.y + 20, 400, 300});
    EXPECT_EQ(window->GetPosition(), wxPoint(area.x, area.y + 20));
    window->Close(true);
    wxtest::run_for(50);
}

TEST(notebook, click_rules_and_page_removal)
{
    auto frame = new_frame();
    frame->set_rect({0, 0, 600, 400});
    std::vector<int> icon_clicks;
    std::unique_ptr<gui::widget_factory_t> book(frame->make_notebook([&icon_clicks](int p) { icon_clicks.push_back(p); }));
    auto* notebook = static_cast<wx_notebook_factory_t*>(book.get())->notebook();
    std::vector<int> selected;
    std::vector<std::unique_ptr<gui::list_t>> lists;
    for (int i = 0; i < 3; ++i) {
        lists.emplace_back(book->make_list());
        EXPECT_EQ(book->add_list_page(lists.back().get(), L"Page " + std::to_wstring(i), i == 0 ? L"tab.png" : L"",
                                      [&selected, i] { selected.push_back(i); }),
                  i);
    }
    EXPECT_EQ(notebook->GetPageImage(0), 0);
    EXPECT_EQ(notebook->GetPageImage(1), -1);
    frame->show();
    wxPoint laid_out;
    ASSERT_TRUE(wxtest::run_until([&] { return notebook->IsShownOnScreen() && find_tab_point(notebook, 2, false, laid_out); },
                                  10000));
    notebook->SetSelection(0);
    selected.clear();

    wxPoint tab;
    ASSERT_TRUE(find_tab_point(notebook, 1, false, tab));
    EXPECT_TRUE(notebook->click(tab));
    EXPECT_EQ(notebook->GetSelection(), 1);
    EXPECT_EQ(selected, (std::vector<int>{1}));
    EXPECT_FALSE(notebook->click(tab)); // the page already shown
    EXPECT_EQ(selected, (std::vector<int>{1}));
    EXPECT_FALSE(notebook->click(wxPoint(notebook->GetSize().x - 2, notebook->GetSize().y - 2)));

    wxPoint icon;
    if (find_tab_point(notebook, 0, true, icon)) {
        EXPECT_TRUE(notebook->click(icon));
        EXPECT_EQ(icon_clicks, (std::vector<int>{0}));
        EXPECT_EQ(notebook->GetSelection(), 1); // the icon click selects nothing
    } else {
        std::cout << "[ note ] the toolkit reports no tab image hits here\n";
    }

    book->set_page_text(2, L"Renamed");
    EXPECT_EQ(notebook->GetPageText(2), "Renamed");
    book->remove_page(1);
    EXPECT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->pages_.size(), 2u);
    lists.clear(); // list wrappers leave their controls to the notebook
    book->remove_page(-1);
    EXPECT_EQ(notebook->GetPageCount(), 0u);
    EXPECT_TRUE(notebook->pages_.empty());
    auto* images = static_cast<wx_notebook_factory_t*>(book.get())->images();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 0);
    std::unique_ptr<gui::list_t> again(book->make_list());
    book->add_list_page(again.get(), L"Again", L"tab.png", [] {});
    EXPECT_EQ(images->GetImageCount(), 1); // loaded again into the emptied list

    EXPECT_THROW(book->make_tree(), std::exception);
    close_and_wait(window_of(*frame));
}

TEST(notebook, dropped_files_open_only_the_first_regular_file)
{
    const std::string folder = wxtest::output_folder();
    const std::string first = folder + "/drop_one.quor-zefra";
    const std::string second = folder + "/drop_two.quor-zefra";
    std::ofstream(first) << "x";
    std::ofstream(second) << "y";
    std::vector<std::wstring> opened;
    const auto previous =
        gui::wx::set_open_file_handler([&opened](const std::wstring& path) { opened.push_back(path); });

    auto frame = new_frame();
    std::unique_ptr<gui::widget_factory_t> book(frame->make_notebook({}));
    auto* notebook = static_cast<wx_notebook_factory_t*>(book.get())->notebook();
    notebook->drop_files({});
    notebook->drop_files({from_utf8(folder), L"/no/such/file", from_utf8(first), from_utf8(second)});
    EXPECT_TRUE(opened.empty()); // later, on the GUI thread
    bool dispatched = false;
    wxTheApp->CallAfter([&dispatched] { dispatched = true; }); // queued after the opening
    EXPECT_TRUE(wxtest::run_until([&] { return dispatched; }, 5000));
    EXPECT_EQ(opened, (std::vector<std::wstring>{from_utf8(first)}));

    auto* files = new wxString[2]{wxString(second), wxString(first)}; // the event deletes them
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files);
    notebook->GetEventHandler()->ProcessEvent(drop);
    wxtest::run_until([&] { return opened.size() == 2; }, 2000);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], from_utf8(second));

    gui::wx::set_open_file_handler(previous);
    close_and_wait(window_of(*frame));
}

TEST(splitter, sides_in_order_of_making_and_the_sash_limit)
{
    auto frame = new_frame();
    frame->set_rect({0, 0, 600, 400});
    std::unique_ptr<gui::widget_factory_t> stack(frame->make_panel());
    std::unique_ptr<gui::widget_factory_t> horizontal(stack->make_splitter(true, 0.5));
    auto* split = static_cast<wx_splitter_factory_t*>(horizontal.get());
    std::unique_ptr<gui::widget_factory_t> top(horizontal->make_panel());
    EXPECT_FALSE(split->splitter()->IsSplit());
    std::unique_ptr<gui::widget_factory_t> bottom(horizontal->make_panel());
    ASSERT_TRUE(split->splitter()->IsSplit());
    EXPECT_EQ(split->splitter()->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(split->splitter()->GetWindow1(), window_of(*top));
    EXPECT_EQ(split->splitter()->GetWindow2(), window_of(*bottom));
    std::unique_ptr<gui::widget_factory_t> third(horizontal->make_panel());
    EXPECT_EQ(split->first_child(), window_of(*third)); // waits for a partner

    // A panel in a splitter's scrolled side: its size becomes the scrollable area.
    std::unique_ptr<gui::widget_factory_t> inner(top->make_panel());
    inner->set_client_size({900, 700});
    EXPECT_EQ(window_of(*top)->GetVirtualSize(), wxSize(900, 700));

    std::unique_ptr<gui::widget_factory_t> vertical(stack->make_splitter(false, 0.5));
    std::unique_ptr<gui::label_t> left(vertical->make_label(L"left"));
    std::unique_ptr<gui::label_t> right(vertical->make_label(L"right"));
    vertical->set_client_size({300, 200});
    frame->show();
    auto* vsplit = static_cast<wx_splitter_factory_t*>(vertical.get())->splitter();
    ASSERT_TRUE(wxtest::run_until([&] { return vsplit->IsShownOnScreen() && vsplit->GetClientSize().x > 0; }, 10000));
    // Past the width (one over, far over) the sash goes to the far edge as at the width itself;
    // the toolkit keeps its sash bar inside, so the first side ends where the bar begins.
    const int extent = vsplit->GetClientSize().x;
    const int far_edge = extent - vsplit->GetSashSize();
    struct sash_row_t {
        int asked;
        int placed;
    };
    for (const sash_row_t& row : {sash_row_t{120, 120}, sash_row_t{far_edge - 1, far_edge - 1},
                                  sash_row_t{extent, far_edge}, sash_row_t{extent + 1, far_edge},
                                  sash_row_t{5000, far_edge}, sash_row_t{-444, 1}, sash_row_t{0, 1}}) {
        vertical->set_sash_position(row.asked);
        EXPECT_NEAR(vsplit->GetSashPosition(), row.placed, 2) << row.asked << " in " << extent;
    }
    close_and_wait(window_of(*frame));
}

// A timer made through a factory belongs to the factory's window: the devices view makes its
// poll timer on its splitter (a child of a notebook page), a worker dialog its timer on the
// dialog (net::details::timed_t, as the program dialog does). When that window is destroyed
// while the timer is still held, the timer fires no more and does not start again, and the
// holder may still delete it; a timer of a window that stays keeps firing.
TEST(factory_timers, a_timer_made_through_a_factory_stops_for_good_with_its_window)
{
    struct row_t {
        const char* name;
        // Makes the window's factory on the frame's stack panel (or on no parent); the window
        // is destroyed by destroy().
        std::function<gui::widget_factory_t*(gui::widget_factory_t& stack, gui::widget_factory_t& book)> make;
        std::function<void(std::unique_ptr<gui::widget_factory_t>& made)> destroy;
    };
    const row_t rows[] = {
        {"a splitter made by a notebook (the devices view's)",
         [](gui::widget_factory_t&, gui::widget_factory_t& book) { return book.make_splitter(false, 1.0); },
         [](std::unique_ptr<gui::widget_factory_t>& made) { window_of(*made)->Destroy(); }},
        {"a panel of the frame",
         [](gui::widget_factory_t& stack, gui::widget_factory_t&) { return stack.make_panel(); },
         [](std::unique_ptr<gui::widget_factory_t>& made) { window_of(*made)->Destroy(); }},
        {"a modeless worker dialog, closed",
         [](gui::widget_factory_t&, gui::widget_factory_t&) { return gui::wx::make_thread_dialog_factory(nullptr); },
         [](std::unique_ptr<gui::widget_factory_t>& made) { close_and_wait(window_of(*made)); }},
        {"a modal dialog (the program dialog's), its factory deleted",
         [](gui::widget_factory_t&, gui::widget_factory_t&) { return gui::wx::make_dialog_factory(nullptr, 1); },
         [](std::unique_ptr<gui::widget_factory_t>& made) {
             wxWeakRef<wxWindow> gone(window_of(*made));
             made.reset();
             EXPECT_TRUE(wxtest::run_until([&gone] { return !gone; }, 5000));
         }},
    };
    auto frame = new_frame();
    std::unique_ptr<gui::widget_factory_t> stack(frame->make_panel());
    std::unique_ptr<gui::widget_factory_t> book(stack->make_notebook({}));
    frame->show();
    net::details::timed_t kept;
    int kept_ticks = 0;
    kept.start_timer(
        *frame, [&] { ++kept_ticks; }, 5);
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<gui::widget_factory_t> made(row.make(*stack, *book));
        ASSERT_NE(made, nullptr);
        net::details::timed_t timer;
        int ticks = 0;
        timer.start_timer(
            *made, [&] { ++ticks; }, 5);
        ASSERT_TRUE(wxtest::run_until([&] { return ticks >= 2; }, 3000));

        row.destroy(made);
        wxtest::run_for(20);
        const int seen = ticks;
        const int kept_seen = kept_ticks;
        EXPECT_TRUE(wxtest::run_until([&] { return kept_ticks >= kept_seen + 3; }, 3000));
        EXPECT_EQ(ticks, seen) << "fired after its window went";
        timer.cancel_timer();
        // The splitter and panel factories do not own their windows; the dialogs' factories
        // go after their windows.
        made.reset();
    }
    kept.cancel_timer();
    close_and_wait(window_of(*frame));
}

TEST(stack_panel, children_take_the_panel_size_and_keep_their_positions)
{
    auto frame = new_frame();
    std::unique_ptr<gui::widget_factory_t> stack(frame->make_panel());
    wxWindow* panel = window_of(*stack);
    auto* a = new wxPanel(panel, wxID_ANY, wxPoint(5, 7), wxSize(10, 10));
    auto* b = new wxPanel(panel, wxID_ANY, wxPoint(0, 0), wxSize(20, 20));
    panel->SetSize(0, 0, 240, 160);
    wxSizeEvent resized(wxSize(240, 160), panel->GetId());
    resized.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(resized);
    EXPECT_EQ(a->GetSize(), panel->GetClientSize());
    EXPECT_EQ(b->GetSize(), panel->GetClientSize());
    EXPECT_EQ(a->GetPosition(), wxPoint(5, 7));
    close_and_wait(window_of(*frame));
}

TEST(windows, titles_go_to_the_top_level_window_and_visibility_follows_the_window)
{
    std::unique_ptr<gui::widget_factory_t> dialog(gui::wx::make_dialog_factory(nullptr, 1));
    EXPECT_EQ(window_of(*dialog)->GetLabel(), "Lumo/Zefra");
    std::unique_ptr<gui::widget_factory_t> panel(dialog->make_panel());
    panel->set_title(L"Lumo/Zefra - Programming");
    EXPECT_EQ(window_of(*dialog)->GetLabel(), "Lumo/Zefra - Programming");
    EXPECT_TRUE(panel->is_visible());
    panel->show(false);
    EXPECT_FALSE(panel->is_visible());
}

} // namespace

namespace {

TEST(menus, a_popup_menu_runs_the_chosen_item_through_the_window)
{
    auto frame = new_frame();
    frame->set_rect({40, 40, 300, 200});
    std::unique_ptr<gui::widget_factory_t> panel(frame->make_panel());
    frame->show();
    wxWindow* top = window_of(*frame);
    ASSERT_TRUE(wxtest::run_until([&] { return top->IsShownOnScreen(); }, 2000));
    wxUIActionSimulator mouse;
    const wxPoint pointer = top->GetScreenPosition() + wxPoint(100, 100);
    mouse.MouseMove(pointer);
    wxtest::run_until([&] { return wxGetMousePosition() == pointer; }, 2000);
    std::vector<int> chosen;
    std::unique_ptr<gui::menu_item_t> popup(panel->make_menu(L"context"));
    popup->add_item(L"Copy", [&chosen] { chosen.push_back(1); }, L"");
    popup->add_item(L"Paste", [&chosen] { chosen.push_back(2); }, L"");
    // While the menu is up, the keyboard picks its second entry.
    wxTheApp->CallAfter([] {
        wxUIActionSimulator keys;
        keys.Char(WXK_DOWN);
        keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    });
    popup->popup();
    wxtest::run_until([&] { return !chosen.empty(); }, 2000);
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    close_and_wait(top);
}

} // namespace
