#pragma once
// Command surfaces of the program's windows: menu bar, menus and pop-up menus, tool bar,
// status bar and keyboard accelerators. Made by widget factories (bars by frame factories
// only) and implemented by the toolkit port.
//
// Every command is a function registered in the handler list of the enclosing frame or
// dialog: adding a menu item returns its command id (5000 + index), and the tool-bar tool
// and accelerator that run the same command are given that id.
#include <string>

#include "gui/aspects.hpp"

namespace gui {

// A menu (itself an entry of a menu bar or of another menu).
//
// Ownership: a menu made by menu_bar_t::add_menu, or handed to append_menu, belongs to the
// bar; one made by add_submenu belongs to its parent menu. A menu made by a factory's
// make_menu and used as a pop-up belongs to the caller. Deleting a menu, or clearing it,
// frees the command ids of its items.
class menu_item_t : public object_t {
public:
    // Removes every entry.
    virtual void clear() {}
    // Shows the menu as a pop-up over its window at the mouse position; the chosen item's
    // function runs through the window's handler list.
    virtual void popup() {}
    // Appends an item and returns its command id. An empty label with an empty action
    // appends a separator and returns 0; a label with an empty action appends an entry that
    // is shown disabled (a command whose service the program does not have). `image` is looked up as "Graphics/menu/" + image,
    // then "Graphics/" + image (scaled to the configured icon size); empty: no image. The
    // label may carry an accelerator text after a tab ("Open\tCtrl+O").
    virtual int add_item(const std::wstring& label, callback_t action, const std::wstring& image) { return 0; }
    // Appends a submenu entry and returns the new (empty) submenu.
    virtual menu_item_t* add_submenu(const std::wstring& label, const std::wstring& image) { return nullptr; }
};

class menu_bar_t : public object_t {
public:
    // A new empty menu appended under the title; the bar keeps it.
    virtual menu_item_t* add_menu(const std::wstring& title) { return nullptr; }
    // Appends a menu made by make_menu under its own title; the bar takes it over.
    virtual void append_menu(menu_item_t* menu) {}
};

class tool_bar_t : public object_t {
public:
    // Tools, separators and controls.
    virtual int get_tool_count() = 0;
    // A normal tool running the command id; the image "Graphics/menu/" + image (PNG).
    virtual void add_tool(int id, const std::wstring& label, const std::wstring& image,
                          const std::wstring& tooltip) = 0;
    virtual void add_separator() = 0;
    // A read-only combo placed on the bar; a zero size takes the combo's best one.
    // The bar keeps the combo's control; the returned wrapper belongs to the caller.
    virtual combo_t* add_combo(int width, int height) = 0;
    virtual label_t* add_label(const std::wstring& text) = 0;
    // Deletes the tool at that position (0 = first).
    virtual void remove_tool(int position) = 0;
    // Lays the bar out after changes.
    virtual void realize() = 0;
};

class status_bar_t : public object_t {
public:
    // Field count and widths (positive: pixels; negative: share of the remaining space).
    virtual void set_fields(int count, const int* widths) {}
    // Field 0 also shows the connection icon while its text is not empty; the word
    // "Connected:" gives way to the icon.
    virtual void set_text(const std::wstring& text, int field) {}
};

// Keyboard accelerators of a window.
class accelerator_t {
public:
    virtual ~accelerator_t() = default;
    // modifier 1 Shift, 2 Ctrl, 3 Alt, other none; key a character code, 65537 = Delete.
    virtual void add(int modifier, int key, int id) {}
    // Installs every entry added so far, replacing the window's table.
    virtual void apply() {}
};

} // namespace gui
