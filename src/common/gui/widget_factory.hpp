#pragma once
// The widget factory: one window of the program (modal or modeless dialog, frame, panel,
// splitter side, notebook) as the rest of the program sees it. It makes the widgets that
// live on it, makes child windows (themselves factories) and controls its own window.
//
// Every make operation returns a new object owned by the caller (containers wrap widgets
// in shared pointers). Operations a window kind does not offer keep the defaults below:
// make operations return null, setters do nothing, get_rect returns zeros.
// Every operation runs on the GUI thread; only notify may be called from any thread.
#include <functional>
#include <string>

#include "gui/aspects.hpp"

namespace gui {

class accelerator_t;
class menu_bar_t;
class menu_item_t;
class status_bar_t;
class tool_bar_t;

// What `show` of a modal dialog returns when the window was closed without `end`.
inline constexpr int closed_result = 0;

class widget_factory_t : public virtual aspect_visible_t, public virtual aspect_callback_handler_t {
public:
    ~widget_factory_t() override = default;

    // Single-line text edit; true hides the typed characters.
    virtual edit_t* make_edit(bool password) = 0;
    // memo = true: the memo widget; otherwise a multi-line or single-line text edit.
    virtual edit_t* make_memo(bool memo, bool multi_line) = 0;
    virtual tree_t* make_tree() = 0;
    virtual list_t* make_list() = 0;
    virtual grid_t* make_grid(int rows, int columns) = 0;
    // Horizontal separator line.
    virtual line_t* make_line() = 0;
    // A picture loaded from a PNG file, or an animation.
    virtual bitmap_t* make_bitmap(const std::wstring& file, bool animated) = 0;
    virtual progress_t* make_progress() = 0;
    virtual label_t* make_label(const std::wstring& text) = 0;
    // read_only forbids typing.
    virtual combo_t* make_combo(bool read_only) = 0;
    // A timer that belongs to this factory's window: it stops for good when the window is
    // destroyed, whoever still holds the timer.
    virtual timer_t* make_timer() = 0;
    // An empty function leaves the widget without callback. The first button made on a
    // dialog is its default button: Enter pressed in the dialog presses it. Esc closes a
    // dialog as its close box does (`show` then returns closed_result).
    virtual button_t* make_button(const std::wstring& caption, callback_t on_click) = 0;
    virtual checkbox_t* make_checkbox(const std::wstring& caption, callback_t on_change) = 0;
    virtual accelerator_t* make_accelerator() = 0;
    // A child window split in two; horizontal puts the first side above the second;
    // gravity is the share of a resize given to the first side.
    virtual widget_factory_t* make_splitter(bool horizontal, double gravity) = 0;
    // A child window with a container of its own.
    virtual widget_factory_t* make_panel() { return nullptr; }
    virtual menu_bar_t* make_menu_bar() { return nullptr; }
    virtual menu_item_t* make_menu(const std::wstring& title) { return nullptr; }
    virtual status_bar_t* make_status_bar() { return nullptr; }
    virtual tool_bar_t* make_tool_bar() { return nullptr; }
    // Square images of `size` pixels loaded by name from `folder`; 0 takes the
    // configured icon size.
    virtual image_list_t* make_image_list(const std::wstring& folder, int size) { return nullptr; }
    // A tabbed child window; the function is called with a page index when a tab's icon
    // is clicked.
    virtual widget_factory_t* make_notebook(std::function<void(int)> on_icon_click) { return nullptr; }

    // Sizes the window so that its inner area is width x height (dialogs are then centred
    // on their parent).
    virtual void set_client_size(const geo::point_t<int>& size) = 0;
    virtual geo::point_t<int> get_client_size() = 0;
    // The mouse pointer's screen position minus the window's position.
    virtual geo::point_t<int> get_mouse_position() = 0;
    virtual void set_rect(const geo::rect_t<int>& rect) {}
    virtual geo::rect_t<int> get_rect() { return geo::rect_t<int>(); }
    virtual void set_sash_position(int position) {}

    // Modal dialog: runs it and returns the code given to `end`. Other windows: shown,
    // result 1. Splitter and notebook: nothing, result 0.
    virtual int show() = 0;
    using aspect_visible_t::show;
    // Modal dialog: ends the modal run with the code. Other windows: asks them to close.
    virtual void end(int code) {}
    virtual void update() {}
    virtual void raise() {}
    // The function the window asks before it closes; true keeps the window open.
    virtual void set_close_handler(std::function<bool()> handler) {}
    // The title of the top-level window that contains this window.
    virtual void set_title(const std::wstring& title) {}

    // Notebook pages; each add returns the page index.
    virtual int add_list_page(list_t* list, const std::wstring& title, const std::wstring& image,
                              callback_t on_select)
    {
        return 0;
    }
    virtual int add_page(widget_factory_t* page, const std::wstring& title, const std::wstring& image,
                         callback_t on_select)
    {
        return 0;
    }
    virtual void set_page_text(int index, const std::wstring& title) {}
    // -1 removes every page.
    virtual void remove_page(int index) {}
};

} // namespace gui
