#pragma once
// Menus, tool bar, status bar and accelerators of the wxWidgets port.
#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/menus.hpp"
#include "wxport/windows.hpp"

class wxFrame;
class wxStaticBitmap;
class wxStatusBar;
class wxToolBar;

namespace gui::wx {

// A menu image by name: "Graphics/menu/" + name (PNG), else the icon theme's picture of a
// standard action (art.hpp) at 16 x 16, else "Graphics/" + name scaled to
// the configured icon size, else the icon resource "icons/" + name (".png", then ".ico")
// at 16 x 16; all in the program's folder. Invalid when none loads or the name is empty.
wxBitmap find_menu_image(const std::wstring& name);
// The icon size configured by "size": 1 gives 24, 2 gives 32, anything else 16.
int configured_icon_size();

// A menu: itself the toolkit menu. Its items register their functions in the handler list
// of the frame or dialog that encloses its window; clearing or deleting the menu frees
// their ids (a pop-up menu rebuilt on every click never runs out of ids).
class wx_menu_item_t : public menu_item_t, public wxMenu {
public:
    wx_menu_item_t(wxWindow* window, handler_ref_t handlers, const std::wstring& title);
    ~wx_menu_item_t() override;

    void clear() override;
    void popup() override;
    int add_item(const std::wstring& label, callback_t action, const std::wstring& image) override;
    menu_item_t* add_submenu(const std::wstring& label, const std::wstring& image) override;
    // add_item with the image already loaded.
    int append_item(const std::wstring& label, callback_t action, const wxBitmap& bitmap);

    const std::wstring& title() const { return title_; }
    // The command ids this menu holds (not those of its submenus).
    const std::vector<int>& ids() const { return ids_; }

private:
    void free_ids();

    wxWeakRef<wxWindow> window_;
    handler_ref_t handlers_;
    std::wstring title_;
    std::vector<int> ids_;
};

class wx_menu_bar_t : public menu_bar_t {
public:
    // Installs a new empty menu bar in the frame.
    explicit wx_menu_bar_t(wxFrame* frame);
    menu_item_t* add_menu(const std::wstring& title) override;
    void append_menu(menu_item_t* menu) override;
    wxMenuBar* native() const { return bar_; }

private:
    wxFrame* frame_;
    wxMenuBar* bar_;
    // The mnemonic letters of the titles so far.
    std::wstring mnemonics_;
};

class wx_tool_bar_t : public tool_bar_t {
public:
    // The frame's tool bar "toolbar": horizontal, flat, text beside the images.
    explicit wx_tool_bar_t(wxFrame* frame);
    int get_tool_count() override;
    void add_tool(int id, const std::wstring& label, const std::wstring& image, const std::wstring& tooltip) override;
    void add_separator() override;
    combo_t* add_combo(int width, int height) override;
    label_t* add_label(const std::wstring& text) override;
    void remove_tool(int position) override;
    void realize() override;
    wxToolBar* native() const { return bar_; }

private:
    wxToolBar* bar_;
};

class wx_status_bar_t : public status_bar_t {
public:
    // The frame's status bar "statusBar", with the connection icon when
    // "Graphics/menu/connected.png" exists in the program's folder.
    explicit wx_status_bar_t(wxFrame* frame);
    ~wx_status_bar_t() override;
    void set_fields(int count, const int* widths) override;
    // A text wider than its field ends within it, cut short with "..." ; the bar's tooltip then
    // holds the whole text (of each field cut so, one a line), also after the bar is resized.
    void set_text(const std::wstring& text, int field) override;
    wxStatusBar* native() const { return bar_; }
    wxStaticBitmap* icon() const { return icon_; }
    // What the field shows now (its text cut to the field where it is wider).
    std::wstring shown_text(int field) const;

private:
    // Shows each field's text fitted to its width and sets the tooltip.
    void fit_texts();
    void on_size(wxSizeEvent& event);

    wxStatusBar* bar_;
    std::vector<std::wstring> texts_; // the whole text of each field, as shown before fitting
    wxStaticBitmap* icon_ = nullptr;
    int icon_width_ = 0;
    int icon_height_ = 0;
    bool size_bound_ = false;
    wxWeakRef<wxStatusBar> bar_ref_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Where the next popup menu opens (screen coordinates) when a key, not the mouse, opened
// it; wxDefaultPosition (the default) opens popups at the mouse.
void set_keyboard_popup_position(const wxPoint& screen);
wxPoint get_keyboard_popup_position();

// A menu title with a mnemonic: the first letter of the title that no title in `taken`
// uses yet gets the "&" (a title that has one keeps it). The letter is added to `taken`.
std::wstring with_mnemonic(const std::wstring& title, std::wstring& taken);

class wx_accelerator_t : public accelerator_t {
public:
    explicit wx_accelerator_t(wxWindow* window);
    void add(int modifier, int key, int id) override;
    void apply() override;
    const std::vector<wxAcceleratorEntry>& entries() const { return entries_; }

private:
    wxWeakRef<wxWindow> window_;
    std::vector<wxAcceleratorEntry> entries_;
};

} // namespace gui::wx
