#pragma once
// The widget factories of the wxWidgets port: modal and modeless dialogs, frames, panels,
// splitters and notebooks, each a gui::widget_factory_t over one toolkit window.
//
// The factories hold their window through a weak reference: a window the toolkit destroyed
// (a closed frame or modeless dialog) turns the factory's window operations into no-ops.
#include <wx/splitter.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <string>

#include "gui/widget_factory.hpp"
#include "wxport/windows.hpp"

namespace gui::wx {

class wx_image_list_t;

// What every toolkit factory offers: the widget makers over its window, client size, mouse
// position, title and visibility.
class wx_widget_factory_base_t : public widget_factory_t {
public:
    // The factory's toolkit window (null when gone).
    virtual wxWindow* get_window() const { return nullptr; }
    // A control or child window made on this factory (splitters take their sides here).
    virtual void add_child_window(wxWindow* child) {}

    edit_t* make_edit(bool password) override;
    edit_t* make_memo(bool memo, bool multi_line) override;
    tree_t* make_tree() override;
    list_t* make_list() override;
    grid_t* make_grid(int rows, int columns) override;
    line_t* make_line() override;
    bitmap_t* make_bitmap(const std::wstring& file, bool animated) override;
    progress_t* make_progress() override;
    label_t* make_label(const std::wstring& text) override;
    combo_t* make_combo(bool read_only) override;
    timer_t* make_timer() override;
    button_t* make_button(const std::wstring& caption, callback_t on_click) override;
    checkbox_t* make_checkbox(const std::wstring& caption, callback_t on_change) override;
    accelerator_t* make_accelerator() override;
    widget_factory_t* make_splitter(bool horizontal, double gravity) override;
    menu_item_t* make_menu(const std::wstring& title) override;
    image_list_t* make_image_list(const std::wstring& folder, int size) override;
    widget_factory_t* make_notebook(std::function<void(int)> on_icon_click) override;

    void set_client_size(const geo::point_t<int>& size) override;
    geo::point_t<int> get_client_size() override;
    geo::point_t<int> get_mouse_position() override;
    int show() override { return 0; }
    using widget_factory_t::show;
    void set_title(const std::wstring& title) override;

    bool is_visible() override;
    void show(bool visible) override;
    bool is_enabled() override;
    void enable(bool enabled) override;
    void set_tooltip(const std::wstring& text) override;

protected:
    // Hands a new widget's control to add_child_window.
    template <class W>
    W* adopt(W* widget);
    // The style of a splitter made here; `owned`: the new factory destroys its window.
    widget_factory_t* new_splitter(bool horizontal, double gravity, long style, bool owned);
    // Notebooks refuse trees, panels and menus (a programming error).
    virtual bool refuses_children() const { return false; }
};

enum class window_kind_e { modal_dialog_e, modeless_dialog_e, frame_e, panel_e };

// A factory over a dialog, frame or panel.
class wx_factory_t : public wx_widget_factory_base_t {
public:
    wx_factory_t(wxWindow* window, window_kind_e kind, bool owns_window);
    // A modal dialog is destroyed with its factory; a panel when owned; frames and
    // modeless dialogs are left to the toolkit (they destroy themselves when closed).
    ~wx_factory_t() override;

    wxWindow* get_window() const override { return window_.get(); }
    window_kind_e kind() const { return kind_; }

    widget_factory_t* make_panel() override;
    void set_client_size(const geo::point_t<int>& size) override;
    void set_rect(const geo::rect_t<int>& rect) override;
    geo::rect_t<int> get_rect() override;
    // Modal dialog: the modal run, returning the code given to `end` (closed_result when
    // closed). Others: shown, 1.
    int show() override;
    using wx_widget_factory_base_t::show;
    // Modal dialog: ends the run (an `end` before the run starts makes `show` return the
    // code at once). Others: a close request.
    void end(int code) override;
    void update() override;
    void raise() override;

protected:
    wxWeakRef<wxWindow> window_;
    window_kind_e kind_;
    bool owns_window_;
    bool end_pending_ = false;
    int end_code_ = 0;
};

// A frame or dialog: numbered handlers, notifications and the close handler.
class wx_topmost_factory_t : public wx_factory_t {
public:
    wx_topmost_factory_t(wxWindow* window, my_event_handling_t* handling, window_kind_e kind);
    ~wx_topmost_factory_t() override;

    int add_handler(callback_t function) override;
    // Any thread.
    void notify(int id) override;
    void remove_handler(int id) override;
    void set_close_handler(std::function<bool()> handler) override;

    my_event_handling_t* handling() const;

private:
    handler_ref_t handlers_;
};

class wx_factory_frame_t : public wx_topmost_factory_t {
public:
    explicit wx_factory_frame_t(wxMyFrame* frame);

    menu_bar_t* make_menu_bar() override;
    status_bar_t* make_status_bar() override;
    tool_bar_t* make_tool_bar() override;
    // A stack panel (its children fill it) that the frame keeps.
    widget_factory_t* make_panel() override;
};

class wx_splitter_factory_t : public wx_widget_factory_base_t {
public:
    wx_splitter_factory_t(wxSplitterWindow* window, bool horizontal, bool owns_window);
    ~wx_splitter_factory_t() override;

    wxWindow* get_window() const override;
    // The first child waits for its partner; the second splits the window (above/below
    // when horizontal, else left/right).
    void add_child_window(wxWindow* child) override;
    // A scrolled panel (vertical scroll bar) as the next side.
    widget_factory_t* make_panel() override;
    // The outer size; the position stays.
    void set_client_size(const geo::point_t<int>& size) override;
    // The smaller of the position and the client height (horizontal) or width
    // (clamp_sash_position). Before the splitter is laid out, the second side keeps what the
    // position leaves of the parent's extent once it is.
    void set_sash_position(int position) override;

    wxSplitterWindow* splitter() const { return window_.get(); }
    wxWindow* first_child() const { return first_child_.get(); }

private:
    wxWeakRef<wxSplitterWindow> window_;
    wxWeakRef<wxWindow> first_child_;
    bool horizontal_;
    bool owns_window_;
    // The size the splitter was made with: while it has it, its parent has not laid it out.
    wxSize made_size_;
};

class wx_notebook_factory_t : public wx_widget_factory_base_t {
public:
    explicit wx_notebook_factory_t(wxMyNotebook* notebook);

    wxWindow* get_window() const override;
    tree_t* make_tree() override;
    widget_factory_t* make_panel() override;
    widget_factory_t* make_splitter(bool horizontal, double gravity) override;
    menu_item_t* make_menu(const std::wstring& title) override;
    widget_factory_t* make_notebook(std::function<void(int)> on_icon_click) override { return nullptr; }
    void set_client_size(const geo::point_t<int>& size) override;

    int add_list_page(list_t* list, const std::wstring& title, const std::wstring& image, callback_t on_select) override;
    int add_page(widget_factory_t* page, const std::wstring& title, const std::wstring& image,
                 callback_t on_select) override;
    void set_page_text(int index, const std::wstring& title) override;
    void remove_page(int index) override;

    wxMyNotebook* notebook() const { return window_.get(); }
    wx_image_list_t* images() const { return images_; }

protected:
    bool refuses_children() const override { return true; }

private:
    int append_page(wxWindow* page, const std::wstring& title, const std::wstring& image, callback_t on_select);
    void new_images();

    wxWeakRef<wxMyNotebook> window_;
    wx_image_list_t* images_ = nullptr; // owned by the notebook
};

// ---- makers ------------------------------------------------------------------------------------

// A modal dialog titled "Lumo/Zefra" under the parent's window (when the parent is a
// toolkit factory); kind 1 keeps the close box, other kinds disable it.
widget_factory_t* make_dialog_factory(const widget_factory_t* parent, int kind);
// A modeless dialog with its close box.
widget_factory_t* make_thread_dialog_factory(const widget_factory_t* parent);
// A frame at (24, 24) from the parent window's position; the first becomes the main frame.
widget_factory_t* make_frame_factory(const widget_factory_t* parent);
// Installs the three makers into the GUI layer (gui::set_*_factory_maker).
void install_window_makers();

// The first frame made (parent of the notification window); null before.
wxWindow* main_frame();
// Points added to the font of dialogs and the main frame (1 to 3 from "font-size").
int font_step();

} // namespace gui::wx
