#pragma once
// GUI objects and their capability aspects.
//
// Every widget is a gui::object_t that offers a set of capabilities. Each capability is a
// small class (an aspect) whose operations all have do-nothing defaults, so a widget that
// offers an aspect but does not implement one of its operations silently keeps the default.
// Aspects are inherited virtually: a widget holds each aspect once even though both its
// interface and its implementation derive from it.
//
// Code that builds windows talks to widgets only through these interfaces; code that holds
// a plain object_t asks for an aspect with gui::query<aspect>(object).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/geo.hpp"

namespace gui {

using callback_t = std::function<void()>;

class image_list_t;
class tree_item_t;

// Base of every GUI element (widgets, layout instructions, containers). Not copyable;
// held by shared pointer inside containers.
class object_t {
public:
    object_t() = default;
    object_t(const object_t&) = delete;
    object_t& operator=(const object_t&) = delete;
    virtual ~object_t() = default;
    // Toolkit wrappers forget their native control (which then belongs to its parent
    // window alone). Nothing here.
    virtual void detach_native() {}
};

// The aspect A of an object, or null when the object does not offer it.
template <class A, class O>
A* query(O* object)
{
    return dynamic_cast<A*>(object);
}

class aspect_text_t {
public:
    virtual ~aspect_text_t() = default;
    virtual std::wstring get_text() { return std::wstring(); }
    virtual void set_text(const std::wstring& text) {}
    // Appends at the end (memos only).
    virtual void append_text(const std::wstring& text) {}
};

class aspect_visible_t {
public:
    virtual ~aspect_visible_t() = default;
    virtual bool is_visible() { return false; }
    virtual void show(bool visible) {}
    virtual bool is_enabled() { return false; }
    virtual void enable(bool enabled) {}
    virtual void set_tooltip(const std::wstring& text) {}
};

class aspect_position_t {
public:
    virtual ~aspect_position_t() = default;
    // The rectangle in the parent window, in pixels.
    virtual geo::rect_t<int> get_rect() { return geo::rect_t<int>(); }
    virtual void set_rect(const geo::rect_t<int>& rect) {}
    // The size the widget needs to show all its content when it is offered `width` pixels
    // (a text wraps to that width, other widgets answer their natural size); (0, 0) when the
    // widget's size is the layout's alone (not measured, or a list, tree or memo that scrolls).
    virtual geo::point_t<int> get_best_size(int width) { return geo::point_t<int>(); }
};

class aspect_focus_t {
public:
    virtual ~aspect_focus_t() = default;
    virtual void set_focus() {}
};

class aspect_selectable_t {
public:
    virtual ~aspect_selectable_t() = default;
    // The selected character range (from, to).
    virtual std::pair<int, int> get_selection() { return std::pair<int, int>(0, 0); }
    virtual void set_selection(const std::pair<int, int>& range) {}
};

// One function per widget, called on the widget's main event (click, toggle, Enter).
class aspect_callback_t {
public:
    virtual ~aspect_callback_t() = default;
    // Replaces the stored function; an empty function removes it. The default drops it.
    virtual void set_callback(callback_t function) {}
    // Calls the stored function when there is one.
    virtual void fire() {}
};

// A function called with the item concerned (a list row, a tree item).
template <class T>
class aspect_callback_item_t {
public:
    virtual ~aspect_callback_item_t() = default;
    virtual void set_item_callback(std::function<void(T)> function) {}
    virtual void fire_item(T item) {}
};

// Numbered functions of a top-level window, run on the GUI thread on request.
class aspect_callback_handler_t {
public:
    virtual ~aspect_callback_handler_t() = default;
    // Registers a function under a new command id (5000 + its index in the window's list).
    // The default drops the function and returns 0.
    virtual int add_handler(callback_t function) { return 0; }
    // Has the GUI thread run the function of that id later. The one GUI-layer operation
    // that any thread may call.
    virtual void notify(int id) {}
    // Removes the function of that id; the id may be handed out again.
    virtual void remove_handler(int id) {}
};

class aspect_checkbox_t {
public:
    virtual ~aspect_checkbox_t() = default;
    virtual bool is_checked() { return false; }
    virtual void set_checked(bool checked) {}
};

// A progress display.
class aspect_intvalue_t {
public:
    virtual ~aspect_intvalue_t() = default;
    // Restarts the display (value zero, start of timing).
    virtual void start() {}
    // Shows a value; the text and the optional label serve a time estimate.
    virtual void set_value(int value, const std::wstring& text, aspect_text_t* label) {}
    // Shows activity without a known value.
    virtual void pulse() {}
};

struct textlist_item_t {
    std::wstring text;
    void* data = nullptr;
};

// The entries of a combo box.
class aspect_textlist_t {
public:
    virtual ~aspect_textlist_t() = default;
    virtual int get_selected_index() { return 0; }
    virtual void* get_selected_data() { return nullptr; }
    // The selected entry's data as an integer.
    virtual int get_selected_value()
    {
        return static_cast<int>(reinterpret_cast<std::intptr_t>(get_selected_data()));
    }
    virtual void clear() {}
    virtual void select(int index) {}
    virtual void select_data(void* data) {}
    virtual void select_value(int value)
    {
        select_data(reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
    }
    virtual void append(const std::wstring& text, int value) {}
    // The function to call when the user changes the selection.
    virtual void set_callback(callback_t function) {}
    virtual void set_items(const std::vector<textlist_item_t>& items) {}
};

// A report list.
class aspect_listview_t {
public:
    virtual ~aspect_listview_t() = default;
    virtual std::wstring get_item_text(int row, int column) { return std::wstring(); }
    virtual geo::rect_t<int> get_item_rect(int row, int column) { return geo::rect_t<int>(); }
    virtual void clear() {}
    virtual void select(int row) {}
    // Background colour 0xRRGGBB.
    virtual void set_row_colour(int row, unsigned colour) {}
    virtual void add_column(const std::wstring& title, int width) {}
    virtual void add_row(const std::vector<std::wstring>& cells, int data) {}
    virtual void set_item_text(const std::wstring& text, int row, int column) {}
};

class aspect_gridview_t {
public:
    virtual ~aspect_gridview_t() = default;
    virtual int get_row_count() { return 0; }
    virtual int get_column_count() { return 0; }
    virtual std::wstring get_cell_text(int row, int column) { return std::wstring(); }
    virtual void set_column(const std::wstring& label, int column, int width, int format) {}
    virtual void select(int row, int column) {}
    virtual void insert_rows(int position, int count) {}
    virtual void delete_row(int position) {}
    virtual void set_cell_text(const std::wstring& text, int row, int column) {}
};

template <class T>
class aspect_imagelist_t {
public:
    virtual ~aspect_imagelist_t() = default;
    virtual void set_image_list(image_list_t* list) {}
    // -1 changes nothing.
    virtual void set_item_image_index(T item, int index) {}
    // No list, or a name the list does not hold, changes nothing.
    virtual void set_item_image(T item, const std::wstring& name) {}
};

// ---- widget interfaces -------------------------------------------------------------

class label_t : public object_t,
                public virtual aspect_text_t,
                public virtual aspect_visible_t,
                public virtual aspect_position_t {};

class button_t : public object_t,
                 public virtual aspect_text_t,
                 public virtual aspect_focus_t,
                 public virtual aspect_visible_t,
                 public virtual aspect_callback_t,
                 public virtual aspect_position_t {
public:
    // Makes this the default button of its dialog: Enter presses it. Without a call the
    // dialog's first button is its default.
    virtual void make_default() {}
};

class checkbox_t : public object_t,
                   public virtual aspect_text_t,
                   public virtual aspect_visible_t,
                   public virtual aspect_checkbox_t,
                   public virtual aspect_callback_t,
                   public virtual aspect_position_t {};

class combo_t : public object_t,
                public virtual aspect_text_t,
                public virtual aspect_focus_t,
                public virtual aspect_textlist_t,
                public virtual aspect_visible_t,
                public virtual aspect_position_t {};

// A single-line edit, a multi-line text or a memo.
class edit_t : public object_t,
               public virtual aspect_text_t,
               public virtual aspect_focus_t,
               public virtual aspect_selectable_t,
               public virtual aspect_visible_t,
               public virtual aspect_callback_t,
               public virtual aspect_position_t {};

class list_t : public object_t,
               public virtual aspect_visible_t,
               public virtual aspect_position_t,
               public virtual aspect_listview_t,
               public virtual aspect_imagelist_t<unsigned int>,
               public virtual aspect_callback_item_t<unsigned int> {};

class grid_t : public object_t,
               public virtual aspect_visible_t,
               public virtual aspect_position_t,
               public virtual aspect_gridview_t {
public:
    // The function called with (row, column) of each cell that becomes selected.
    virtual void set_cell_select_callback(std::function<void(int, int)> function) {}
    // Calls that function when there is one.
    virtual void on_cell_selected(int row, int column) {}
};

class line_t : public object_t, public virtual aspect_visible_t, public virtual aspect_position_t {};

class bitmap_t : public object_t, public virtual aspect_visible_t, public virtual aspect_position_t {};

class progress_t : public object_t,
                   public virtual aspect_visible_t,
                   public virtual aspect_position_t,
                   public virtual aspect_intvalue_t {};

// Named list of square images (16, 24 or 32 pixels) loaded by file name; items of trees,
// lists and notebook tabs refer to its images by index. -1 means no image.
class image_list_t : public object_t {
public:
    // A new list with copies of the images, names and size.
    virtual image_list_t* clone() { return nullptr; }
    // Index of the image loaded from the file `name` (loaded once), -1 when missing.
    virtual int add(const std::wstring& name) { return -1; }
    // Index of `overlay` drawn over `base` (greyed first when `grey`), recorded under `key`.
    virtual int add_overlay(const std::wstring& base, const std::wstring& overlay, const std::wstring& key, bool grey)
    {
        return -1;
    }
    // Index of a greyed (grey) or lightened copy of `base`, recorded under `key`.
    virtual int add_variant(const std::wstring& base, const std::wstring& key, bool grey) { return -1; }
    // Index recorded for a name or key, -1 when none.
    virtual int find(const std::wstring& name) { return -1; }
};

// What a caller attaches to a tree item; the tree deletes it with its item.
class tree_item_data_t {
public:
    virtual ~tree_item_data_t() = default;
};

// One item of a tree; it lives until it or its tree is deleted.
class tree_item_t {
public:
    virtual ~tree_item_t() = default;
    virtual void set_tooltip(const std::wstring& text) {}
    // The item owns the data (other data deletes the previous one).
    virtual void set_data(tree_item_data_t* data) {}
    virtual tree_item_data_t* get_data() { return nullptr; }
};

using tree_item_callback_t = std::function<void(tree_item_t*)>;
using tree_accept_callback_t = std::function<bool(tree_item_t*)>;

// A tree widget. Every operation taking an item does nothing (or answers false, null or "")
// for a null item or one of another tree kind.
class tree_t : public object_t,
               public virtual aspect_visible_t,
               public virtual aspect_position_t,
               public virtual aspect_imagelist_t<tree_item_t*> {
public:
    // New last child of `parent` (the root when parent is null), empty text, image 0.
    virtual tree_item_t* add_item(tree_item_t* parent, tree_item_data_t* data) { return nullptr; }
    // add_item with the item's text and image (a name as set_item_image takes it) given at
    // once: a toolkit that lays an item out again at each change of its text or image
    // overrides it, so that a new item is laid out once, when it is drawn.
    virtual tree_item_t* add_labelled_item(tree_item_t* parent, tree_item_data_t* data, const std::wstring& text,
                                           const std::wstring& image)
    {
        tree_item_t* item = add_item(parent, data);
        if (item) {
            set_item_text(item, text);
            set_item_image(item, image);
        }
        return item;
    }
    virtual bool is_item_visible(tree_item_t* item) { return false; }
    // Deletes the item with its children (and their data).
    virtual void delete_item(tree_item_t* item) {}
    virtual void select_item(tree_item_t* item) {}
    // The item the tree shows selected (null when none).
    virtual tree_item_t* get_selected_item() { return nullptr; }
    virtual void expand_item(tree_item_t* item, bool expand) {}
    virtual void set_item_text(tree_item_t* item, const std::wstring& text) {}
    // The drag flag (set by a drag starting in or passing over the tree), then cleared.
    virtual bool take_drag_flag() { return false; }
    virtual std::wstring get_item_text(tree_item_t* item) { return std::wstring(); }
    // Text colour 0x00BBGGRR (red in bits 0-7).
    virtual void set_item_colour(tree_item_t* item, unsigned colour) {}
    virtual void set_item_bold(tree_item_t* item, bool bold) {}
    virtual void delete_all_items() {}
    virtual void ensure_item_visible(tree_item_t* item) {}
    // The tree takes the list over.
    virtual void set_state_image_list(image_list_t* list) {}
    // With null: the root item.
    virtual tree_item_t* get_first_child(tree_item_t* item) { return nullptr; }
    virtual tree_item_t* get_next_sibling(tree_item_t* item) { return nullptr; }
    // The children of the item in order (with null: the root item); here through
    // get_first_child and get_next_sibling. A toolkit whose next-sibling step searches the
    // parent's list overrides it, so that listing k children costs k steps, not k*k.
    virtual std::vector<tree_item_t*> get_children(tree_item_t* item)
    {
        std::vector<tree_item_t*> children;
        for (tree_item_t* child = get_first_child(item); child; child = get_next_sibling(child))
            children.push_back(child);
        return children;
    }
    virtual void set_selection_callback(tree_item_callback_t callback) {}
    virtual void set_expand_callback(tree_item_callback_t callback) {}
    // Called with the item under the mouse, null over empty space; also with the selected
    // item when the context-menu keys (Menu, Shift+F10) are pressed in the tree.
    virtual void set_right_click_callback(tree_item_callback_t callback) {}
    // Called with the selected item when the Delete key is pressed in the tree itself.
    virtual void set_delete_key_callback(tree_item_callback_t callback) {}
    // begin: a drag starts at an item; drop: a drag of this tree ends on an item (once);
    // accept: whether the item under the mouse would take the drop.
    virtual void set_drag_callbacks(tree_item_callback_t begin, tree_item_callback_t drop,
                                    tree_accept_callback_t accept)
    {
    }
};

// A GUI timer; its callback runs on every tick. One made by a widget factory belongs to the
// factory's window (widget_factory_t::make_timer).
class timer_t : public object_t, public virtual aspect_callback_t {
public:
    // Fires every `interval` milliseconds until destroyed or started again.
    virtual void start(int interval) {}
    virtual void restart() {}
};

} // namespace gui
