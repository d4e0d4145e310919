#pragma once
// A widget factory without a display: every window and widget is a plain object that
// remembers what the program did to it (text, geometry, visibility, entries, callbacks)
// and lets a test act as the user (click, type, pick, toggle, close).
//
// Notifications (`notify`) go onto one process-wide event queue, which the thread that
// plays the GUI thread pumps: modal dialogs pump it while they run, tests call pump().
//
//   gui::headless::environment_t env;                // installs the window makers
//   env.on_modal([](gui::headless::window_t& w) {    // plays the user of the next dialog
//       w.edit_at(0).type(L"1234");
//       w.button(L"OK").click();
//   });
//   my_dialog_t dialog(nullptr);
//   EXPECT_EQ(dialog.show_modal(), 1);
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/dispatch.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"

namespace gui::headless {

class window_t;

enum class widget_kind_e {
    label_e,
    edit_e,      // single-line edit (also the password edit)
    text_e,      // multi-line text edit
    memo_e,
    button_e,
    checkbox_e,
    combo_e,
    list_e,
    grid_e,
    line_e,
    bitmap_e,
    progress_e,
    tree_e,
    timer_e,
    menu_e,
};

const wchar_t* kind_name(widget_kind_e kind);

// Thrown by the test helpers when a widget or window asked for does not exist.
class not_found_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- aspect implementations ----------------------------------------------------------

class fake_text_t : public virtual aspect_text_t {
public:
    std::wstring get_text() override { return text_; }
    void set_text(const std::wstring& text) override
    {
        text_ = text;
        texts_.push_back(text);
    }
    void append_text(const std::wstring& text) override
    {
        if (appendable_)
            text_ += text;
    }

    std::wstring text_;
    bool appendable_ = false;
    // Every text set_text gave, in order.
    std::vector<std::wstring> texts_;
};

class fake_visible_t : public virtual aspect_visible_t {
public:
    bool is_visible() override { return visible_; }
    void show(bool visible) override { visible_ = visible; }
    bool is_enabled() override { return enabled_; }
    void enable(bool enabled) override { enabled_ = enabled; }
    void set_tooltip(const std::wstring& text) override { tooltip_ = text; }

    bool visible_ = true;
    bool enabled_ = true;
    std::wstring tooltip_;
};

class fake_position_t : public virtual aspect_position_t {
public:
    geo::rect_t<int> get_rect() override { return rect_; }
    void set_rect(const geo::rect_t<int>& rect) override
    {
        rect_ = rect;
        ++placements_;
    }

    geo::rect_t<int> rect_;
    int placements_ = 0;
};

class fake_focus_t : public virtual aspect_focus_t {
public:
    void set_focus() override;
};

class fake_selectable_t : public virtual aspect_selectable_t {
public:
    std::pair<int, int> get_selection() override { return selection_; }
    void set_selection(const std::pair<int, int>& range) override { selection_ = range; }

    std::pair<int, int> selection_{0, 0};
};

class fake_callback_t : public virtual aspect_callback_t {
public:
    void set_callback(callback_t function) override
    {
        if (accepts_callback_)
            callback_.swap(function);
    }
    void fire() override
    {
        if (callback_)
            callback_();
    }

    callback_t callback_;
    bool accepts_callback_ = true;
};

class fake_checkbox_t : public virtual aspect_checkbox_t {
public:
    bool is_checked() override { return checked_; }
    void set_checked(bool checked) override { checked_ = checked; }

    bool checked_ = false;
};

// ---- widgets -------------------------------------------------------------------------------

// What every fake widget has: its kind and the window that made it.
class fake_widget_t {
public:
    fake_widget_t(const fake_widget_t&) = delete;
    fake_widget_t& operator=(const fake_widget_t&) = delete;
    virtual ~fake_widget_t();

    widget_kind_e kind() const { return kind_; }
    // Null once the window is gone.
    window_t* owner() const { return owner_; }
    object_t& object() { return *object_; }

    // Through the widget's aspects; what a widget lacks reads as empty / false / zero.
    std::wstring text();
    geo::rect_t<int> rect();
    bool visible();
    bool enabled();
    bool has_focus() const;
    // "button 'OK' (10, 10, 144 x 26)"
    std::wstring describe();

protected:
    fake_widget_t(window_t* owner, widget_kind_e kind, object_t* self);

private:
    friend class window_t;
    friend class fake_focus_t;
    window_t* owner_;
    widget_kind_e kind_;
    object_t* object_;
};

class fake_label_t : public label_t, public fake_widget_t, public fake_text_t, public fake_visible_t, public fake_position_t {
public:
    fake_label_t(window_t* owner, const std::wstring& text);
};

class fake_button_t : public button_t,
                      public fake_widget_t,
                      public fake_text_t,
                      public fake_focus_t,
                      public fake_visible_t,
                      public fake_callback_t,
                      public fake_position_t {
public:
    fake_button_t(window_t* owner, const std::wstring& caption, callback_t on_click);
    // The user clicks: runs the callback as the window's event dispatch does (an exception
    // is reported in a message box). A hidden or disabled button cannot be clicked: false.
    bool click();
};

class fake_checkbox_widget_t : public checkbox_t,
                               public fake_widget_t,
                               public fake_text_t,
                               public fake_visible_t,
                               public fake_checkbox_t,
                               public fake_callback_t,
                               public fake_position_t {
public:
    fake_checkbox_widget_t(window_t* owner, const std::wstring& caption, callback_t on_change);
    // The user toggles the box (then the change callback runs); false when hidden or disabled.
    bool toggle();
    // The user sets the box to `checked`: toggles only when it differs.
    bool set_by_user(bool checked);
};

class fake_edit_t : public edit_t,
                    public fake_widget_t,
                    public fake_text_t,
                    public fake_focus_t,
                    public fake_selectable_t,
                    public fake_visible_t,
                    public fake_callback_t,
                    public fake_position_t {
public:
    // kind: edit_e (single line), text_e (multi-line) or memo_e.
    fake_edit_t(window_t* owner, widget_kind_e kind, bool password);
    // The user replaces the text; false when hidden or disabled.
    bool type(const std::wstring& text);
    // The user presses Enter: a memo runs its callback.
    bool press_enter();
    bool is_password() const { return password_; }

private:
    bool password_;
};

class fake_combo_t : public combo_t,
                     public fake_widget_t,
                     public fake_focus_t,
                     public fake_visible_t,
                     public fake_position_t {
public:
    fake_combo_t(window_t* owner, bool read_only);

    // Text: the selected entry's text, otherwise the typed text. A read-only combo takes
    // set_text only for an entry's text (selecting it).
    std::wstring get_text() override;
    void set_text(const std::wstring& text) override;

    // Selection index, -1 for none; with no entry selected, the index of the entry whose
    // text equals the typed text.
    int get_selected_index() override;
    void* get_selected_data() override;
    void clear() override;
    void select(int index) override;
    void select_data(void* data) override;
    void append(const std::wstring& text, int value) override;
    void set_callback(callback_t function) override { callback_.swap(function); }
    void set_items(const std::vector<textlist_item_t>& items) override;

    // The user picks an entry (the change callback runs); false when out of range, hidden
    // or disabled.
    bool pick(int index);
    // The user picks the entry with this text.
    bool pick(const std::wstring& text);
    // The user types into an editable combo (no callback); false for a read-only one.
    bool type(const std::wstring& text);

    std::vector<std::wstring> entry_texts() const;
    bool read_only() const { return read_only_; }

    std::vector<textlist_item_t> entries_;
    int selected_ = -1;
    std::wstring typed_;
    callback_t callback_;

private:
    bool read_only_;
};

class fake_list_t : public list_t,
                    public fake_widget_t,
                    public fake_text_t,
                    public fake_visible_t,
                    public fake_position_t {
public:
    explicit fake_list_t(window_t* owner);

    std::wstring get_item_text(int row, int column) override;
    geo::rect_t<int> get_item_rect(int row, int column) override;
    void clear() override;
    void select(int row) override;
    void set_row_colour(int row, unsigned colour) override;
    void add_column(const std::wstring& title, int width) override;
    void add_row(const std::vector<std::wstring>& cells, int data) override;
    void set_item_text(const std::wstring& text, int row, int column) override;

    void set_image_list(image_list_t* list) override { image_list_ = list; }
    void set_item_image_index(unsigned int item, int index) override;
    void set_item_image(unsigned int item, const std::wstring& name) override;

    void set_item_callback(std::function<void(unsigned int)> function) override { item_callback_.swap(function); }
    void fire_item(unsigned int item) override
    {
        if (item_callback_)
            item_callback_(item);
    }

    // The user selects a row (the item callback runs); false when out of range.
    bool pick_row(int row);

    struct column_t {
        std::wstring title;
        int width = 0;
    };
    struct row_t {
        std::vector<std::wstring> cells;
        int data = 0;
        unsigned colour = 0xFFFFFF;
        int image = -1;
        std::wstring image_name;
    };
    std::vector<column_t> columns_;
    std::vector<row_t> rows_;
    int selected_ = -1;
    image_list_t* image_list_ = nullptr;
    std::function<void(unsigned int)> item_callback_;
};

class fake_grid_t : public grid_t, public fake_widget_t, public fake_text_t, public fake_visible_t, public fake_position_t {
public:
    fake_grid_t(window_t* owner, int rows, int columns);

    int get_row_count() override { return static_cast<int>(cells_.size()); }
    int get_column_count() override { return columns_; }
    std::wstring get_cell_text(int row, int column) override;
    void set_column(const std::wstring& label, int column, int width, int format) override;
    // Like the toolkit grid, selecting a cell from the program runs no cell callback.
    void select(int row, int column) override;
    void insert_rows(int position, int count) override;
    void delete_row(int position) override;
    void set_cell_text(const std::wstring& text, int row, int column) override;
    void set_cell_select_callback(std::function<void(int, int)> function) override { on_select_.swap(function); }
    void on_cell_selected(int row, int column) override;

    // The user selects a cell (the cell callback runs); false when out of range, hidden or
    // disabled.
    bool pick_cell(int row, int column);

    struct column_t {
        std::wstring label;
        int width = 0;
        int format = 0;
    };
    std::vector<std::vector<std::wstring>> cells_;
    std::map<int, column_t> column_specs_;
    std::pair<int, int> selected_{-1, -1};
    std::function<void(int, int)> on_select_;

private:
    bool has_cell(int row, int column);
    int columns_;
};

class fake_line_t : public line_t, public fake_widget_t, public fake_visible_t, public fake_position_t {
public:
    explicit fake_line_t(window_t* owner);
};

class fake_bitmap_t : public bitmap_t, public fake_widget_t, public fake_visible_t, public fake_position_t {
public:
    fake_bitmap_t(window_t* owner, const std::wstring& file, bool animated);
    std::wstring file_;
    bool animated_;
};

class fake_progress_t : public progress_t, public fake_widget_t, public fake_visible_t, public fake_position_t {
public:
    explicit fake_progress_t(window_t* owner);
    void start() override;
    void set_value(int value, const std::wstring& text, aspect_text_t* label) override;
    void pulse() override { ++pulses_; }

    int value_ = 0;
    std::wstring text_;
    int starts_ = 0;
    int pulses_ = 0;
    std::vector<int> history_;
};

// A headless image list: every name (and every overlay or variant key) gets the next index
// the first time it is asked for; nothing is loaded. `missing` names answer -1.
class fake_image_list_t : public image_list_t {
public:
    fake_image_list_t(const std::wstring& folder, int size) : folder_(folder), size_(size) {}
    image_list_t* clone() override { return new fake_image_list_t(*this); }
    int add(const std::wstring& name) override;
    int add_overlay(const std::wstring& base, const std::wstring& overlay, const std::wstring& key, bool grey) override;
    int add_variant(const std::wstring& base, const std::wstring& key, bool grey) override;
    int find(const std::wstring& name) override;

    std::wstring folder_;
    int size_;
    std::vector<std::wstring> names_;  // by index
    std::set<std::wstring> missing_;

private:
    fake_image_list_t(const fake_image_list_t& other)
        : image_list_t(), folder_(other.folder_), size_(other.size_), names_(other.names_), missing_(other.missing_)
    {
    }
};

class fake_tree_t;

// One item of a headless tree: it keeps what the program set on it.
class fake_tree_item_t : public tree_item_t {
public:
    fake_tree_item_t(fake_tree_t* tree, fake_tree_item_t* parent, tree_item_data_t* data);
    ~fake_tree_item_t() override;

    void set_tooltip(const std::wstring& text) override { tooltip_ = text; }
    // Other data deletes the previous data; the same pointer again keeps it.
    void set_data(tree_item_data_t* data) override;
    tree_item_data_t* get_data() override { return data_; }

    fake_tree_t* tree() const { return tree_; }
    fake_tree_item_t* parent() const { return parent_; }
    const std::vector<std::unique_ptr<fake_tree_item_t>>& children() const { return children_; }

    std::wstring text_;
    std::wstring tooltip_;
    unsigned colour_ = 0;  // 0x00BBGGRR as given
    bool bold_ = false;
    bool expanded_ = false;
    int image_ = 0;
    std::wstring image_name_;  // the name given to set_item_image (with a list set)

private:
    friend class fake_tree_t;
    fake_tree_t* tree_;
    fake_tree_item_t* parent_;
    tree_item_data_t* data_;
    std::vector<std::unique_ptr<fake_tree_item_t>> children_;
};

// A headless tree that behaves as the toolkit tree: one root (an item added without a
// parent of this tree when a root exists becomes the root's last child), items of another
// tree or null are ignored, program selection and expansion run the callbacks as the
// toolkit's events do, and the tree takes over the image lists given to it.
class fake_tree_t : public tree_t, public fake_widget_t, public fake_visible_t, public fake_position_t {
public:
    explicit fake_tree_t(window_t* owner);
    ~fake_tree_t() override;

    void set_image_list(image_list_t* list) override;
    void set_item_image_index(tree_item_t* item, int index) override;
    void set_item_image(tree_item_t* item, const std::wstring& name) override;

    tree_item_t* add_item(tree_item_t* parent, tree_item_data_t* data) override;
    // An item whose ancestors are all expanded.
    bool is_item_visible(tree_item_t* item) override;
    void delete_item(tree_item_t* item) override;
    // Runs the selection callback when the selection changes.
    void select_item(tree_item_t* item) override;
    tree_item_t* get_selected_item() override { return selected_; }
    // Expanding a collapsed item with children runs the expand callback.
    void expand_item(tree_item_t* item, bool expand) override;
    void set_item_text(tree_item_t* item, const std::wstring& text) override;
    bool take_drag_flag() override;
    std::wstring get_item_text(tree_item_t* item) override;
    void set_item_colour(tree_item_t* item, unsigned colour) override;
    void set_item_bold(tree_item_t* item, bool bold) override;
    void delete_all_items() override;
    // Expands every ancestor.
    void ensure_item_visible(tree_item_t* item) override;
    void set_state_image_list(image_list_t* list) override;
    tree_item_t* get_first_child(tree_item_t* item) override;
    tree_item_t* get_next_sibling(tree_item_t* item) override;
    std::vector<tree_item_t*> get_children(tree_item_t* item) override;
    void set_selection_callback(tree_item_callback_t callback) override { selection_.swap(callback); }
    void set_expand_callback(tree_item_callback_t callback) override { expanded_.swap(callback); }
    void set_right_click_callback(tree_item_callback_t callback) override { right_click_.swap(callback); }
    // A non-empty drop callback installs the drop target (once); drags over the tree are
    // answered by the current accept callback.
    void set_drag_callbacks(tree_item_callback_t begin, tree_item_callback_t drop, tree_accept_callback_t accept) override;

    // ---- what a test reads and does ----
    // This tree's item (null for null, foreign or unknown items).
    fake_tree_item_t* own(tree_item_t* item) const;
    fake_tree_item_t* root() const { return root_.get(); }
    fake_tree_item_t* selected() const { return selected_; }
    // The first item with this text, depth first (null when none).
    fake_tree_item_t* find(const std::wstring& text) const;
    std::size_t item_count() const;
    image_list_t* image_list() const { return image_list_.get(); }
    image_list_t* state_image_list() const { return state_list_.get(); }
    bool has_drop_target() const { return drop_target_; }

    // The user selects an item (selection callback); false for a null or foreign item or a
    // hidden or disabled tree.
    bool click(tree_item_t* item);
    // The user expands an item (expand callback when it had children and was collapsed).
    bool expand_by_user(tree_item_t* item);
    // Right mouse button over an item, or over empty space with null.
    bool right_click(tree_item_t* item);
    // Drag and drop as the toolkit tree does it, one drag at a time in the process, from
    // any headless tree to any other (or the same):
    // A drag starts at the item: the drag flag is set and the begin callback runs; the drag
    // is under way when that callback ran with an item of this tree (true).
    bool begin_drag(tree_item_t* item);
    // The running drag passes over the item: the drag flag is set; true ("copy") when the
    // tree has a drop target, the item is its own and the accept callback takes it.
    bool drag_over(tree_item_t* item);
    // The running drag is dropped here: the drag flag is cleared; a tree with a drop target
    // takes the drag's one drop (also over empty space, with null) and calls the drop
    // callback with its own item. True when the callback ran.
    bool drop(tree_item_t* item);
    // The source tree's own end of the drag at an item (null over none): when no tree took
    // the drop, the drop callback runs with that item. The drag is over afterwards.
    void end_drag(tree_item_t* item);
    // A drag of any headless tree is under way.
    static bool drag_active();

private:
    void unlink(fake_tree_item_t* item);
    void call(const tree_item_callback_t& callback, fake_tree_item_t* item);

    std::unique_ptr<fake_tree_item_t> root_;
    std::set<const tree_item_t*> live_;  // every item of this tree, looked up without touching it
    fake_tree_item_t* selected_ = nullptr;
    std::unique_ptr<image_list_t> image_list_;
    std::unique_ptr<image_list_t> state_list_;
    tree_item_callback_t selection_;
    tree_item_callback_t expanded_;
    tree_item_callback_t right_click_;
    tree_item_callback_t begin_drag_;
    tree_item_callback_t drop_;
    tree_accept_callback_t accept_;
    bool drop_target_ = false;
    bool drag_flag_ = false;
};

class fake_timer_t : public timer_t, public fake_widget_t, public fake_callback_t {
public:
    explicit fake_timer_t(window_t* owner);
    void start(int interval) override;
    void restart() override;
    void stop() { running_ = false; }
    // One expiry: runs the callback when the timer runs (an exception is reported).
    bool tick();

    int interval_ = 0;
    bool running_ = false;
    int starts_ = 0;
};

// A headless menu. Its items register their functions with the top-level window (frame or
// dialog) of the window that made it, so they share its ids; deleting or clearing the menu
// frees them. A pop-up runs the environment's next pop-up script (which plays the user,
// e.g. menu.choose(L"Delete")), or nothing when there is none.
class fake_menu_t : public menu_item_t, public fake_widget_t {
public:
    fake_menu_t(window_t* top, const std::wstring& title);
    ~fake_menu_t() override;

    void clear() override;
    void popup() override;
    int add_item(const std::wstring& label, callback_t action, const std::wstring& image) override;
    menu_item_t* add_submenu(const std::wstring& label, const std::wstring& image) override;

    struct entry_t {
        std::wstring label;  // as given, accelerator text included
        std::wstring image;
        int id = 0;  // 0 for separators and submenus
        bool enabled = true;  // false for an item without action
        std::unique_ptr<fake_menu_t> submenu;
    };
    const std::wstring& title() const { return title_; }
    const std::vector<entry_t>& entries() const { return entries_; }
    // The labels without their accelerator texts; separators as "-".
    std::vector<std::wstring> labels() const;
    // The command id of the item with this label (text before a tab), searched in this menu
    // and its submenus; 0 when none.
    int id_of(const std::wstring& label) const;
    // The item with this label, searched as id_of does; null when none.
    const entry_t* find_entry(const std::wstring& label) const;
    // The user chooses that item: its function runs through the window's handler list.
    // False when there is no such item, it is disabled or the window has gone.
    bool choose(const std::wstring& label);
    int popups() const { return popups_; }

private:
    void free_ids();
    std::wstring title_;
    std::vector<entry_t> entries_;
    int popups_ = 0;
};

class fake_menu_bar_t : public menu_bar_t {
public:
    explicit fake_menu_bar_t(window_t* top) : top_(top) {}
    menu_item_t* add_menu(const std::wstring& title) override;
    void append_menu(menu_item_t* menu) override;
    // The menus in order; a menu appended that is not a headless one is ignored.
    std::vector<std::unique_ptr<fake_menu_t>> menus_;

private:
    window_t* top_;
};

class fake_status_bar_t : public status_bar_t {
public:
    void set_fields(int count, const int* widths) override;
    void set_text(const std::wstring& text, int field) override;
    std::vector<int> widths_;
    std::vector<std::wstring> texts_;
};

class fake_tool_bar_t : public tool_bar_t {
public:
    explicit fake_tool_bar_t(window_t* owner) : owner_(owner) {}
    int get_tool_count() override { return static_cast<int>(tools_.size()); }
    void add_tool(int id, const std::wstring& label, const std::wstring& image, const std::wstring& tooltip) override;
    void add_separator() override;
    combo_t* add_combo(int width, int height) override;
    label_t* add_label(const std::wstring& text) override;
    void remove_tool(int position) override;
    void realize() override { ++realized_; }

    struct tool_t {
        int id = 0;  // 0: separator, combo or label
        std::wstring label;
        std::wstring image;
        std::wstring tooltip;
    };
    std::vector<tool_t> tools_;
    int realized_ = 0;

private:
    window_t* owner_;
};

class fake_accelerator_t : public accelerator_t {
public:
    void add(int modifier, int key, int id) override { entries_.push_back({modifier, key, id}); }
    void apply() override { applied_ = entries_; }
    struct entry_t {
        int modifier;
        int key;
        int id;
    };
    std::vector<entry_t> entries_;
    std::vector<entry_t> applied_;  // what the window answers to
};

// The fake behind a widget made by a headless window (throws not_found_t otherwise).
fake_widget_t& fake_of(object_t* widget);
fake_button_t& fake_of(button_t* widget);
fake_checkbox_widget_t& fake_of(checkbox_t* widget);
fake_edit_t& fake_of(edit_t* widget);
fake_combo_t& fake_of(combo_t* widget);
fake_label_t& fake_of(label_t* widget);
fake_list_t& fake_of(list_t* widget);
fake_progress_t& fake_of(progress_t* widget);
fake_tree_t& fake_of(tree_t* widget);
fake_grid_t& fake_of(grid_t* widget);

// ---- windows -------------------------------------------------------------------------------

enum class window_kind_e { modal_dialog_e, modeless_dialog_e, frame_e, panel_e, splitter_e, notebook_e };

const wchar_t* kind_name(window_kind_e kind);

class window_t : public widget_factory_t {
public:
    // A window of that kind; `dialog_kind` 1 gives a dialog its close box.
    explicit window_t(window_kind_e kind, window_t* parent = nullptr, int dialog_kind = 1);
    ~window_t() override;

    // ---- widget_factory_t ----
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
    accelerator_t* make_accelerator() override { return new fake_accelerator_t; }
    widget_factory_t* make_splitter(bool horizontal, double gravity) override;
    widget_factory_t* make_panel() override;
    menu_item_t* make_menu(const std::wstring& title) override;
    // Bars: frames only (null elsewhere).
    menu_bar_t* make_menu_bar() override;
    status_bar_t* make_status_bar() override;
    tool_bar_t* make_tool_bar() override;
    // The frame or dialog this window lies in (itself when top-level); null when none.
    window_t* top_level();
    image_list_t* make_image_list(const std::wstring& folder, int size) override;
    widget_factory_t* make_notebook(std::function<void(int)> on_icon_click) override;

    void set_client_size(const geo::point_t<int>& size) override;
    geo::point_t<int> get_client_size() override { return client_size_; }
    geo::point_t<int> get_mouse_position() override { return mouse_; }
    void set_rect(const geo::rect_t<int>& rect) override;
    geo::rect_t<int> get_rect() override;
    void set_sash_position(int position) override { sash_ = position; }

    int show() override;
    bool is_visible() override { return visible_; }
    void show(bool visible) override { visible_ = visible; }
    void end(int code) override;
    void update() override { ++updates_; }
    void raise() override { ++raises_; }
    void set_close_handler(std::function<bool()> handler) override;
    void set_title(const std::wstring& title) override;

    int add_list_page(list_t* list, const std::wstring& title, const std::wstring& image, callback_t on_select) override;
    int add_page(widget_factory_t* page, const std::wstring& title, const std::wstring& image, callback_t on_select) override;
    void set_page_text(int index, const std::wstring& title) override;
    void remove_page(int index) override;

    // Top-level windows (dialogs and frames) number their handlers; child windows keep the
    // defaults (add_handler returns 0, notify does nothing).
    int add_handler(callback_t function) override;
    void notify(int id) override;
    void remove_handler(int id) override;

    // ---- what a test reads and does ----
    window_kind_e kind() const { return kind_; }
    int dialog_kind() const { return dialog_kind_; }
    bool is_top_level() const;
    window_t* parent() const { return parent_; }
    const std::vector<window_t*>& children() const { return children_; }
    const std::wstring& title() const { return title_; }
    geo::rect_t<int> rect() const { return rect_; }
    int sash_position() const { return sash_; }
    void set_mouse_position(geo::point_t<int> p) { mouse_ = p; }

    // Live widgets in creation order.
    const std::vector<fake_widget_t*>& widgets() const { return widgets_; }
    std::vector<fake_widget_t*> widgets_of(widget_kind_e kind) const;
    // The n-th (from 0) live widget of that kind; throws not_found_t.
    fake_widget_t& nth(widget_kind_e kind, std::size_t n) const;
    // Widgets found by their text (caption); throw not_found_t.
    fake_button_t& button(const std::wstring& caption) const;
    fake_checkbox_widget_t& checkbox(const std::wstring& caption) const;
    fake_label_t& label(const std::wstring& text) const;
    // Widgets by position among their kind.
    fake_edit_t& edit_at(std::size_t n) const;
    fake_combo_t& combo_at(std::size_t n) const;
    fake_label_t& label_at(std::size_t n) const;
    fake_button_t& button_at(std::size_t n) const;
    fake_list_t& list_at(std::size_t n) const;
    fake_grid_t& grid_at(std::size_t n) const;
    fake_tree_t& tree_at(std::size_t n) const;
    // The first widget of that kind made after the label with this text (the field a
    // caption names, as property pages stream them); throws not_found_t.
    fake_widget_t& after(const std::wstring& label_text, widget_kind_e kind) const;
    fake_edit_t& edit_after(const std::wstring& label_text) const;
    fake_combo_t& combo_after(const std::wstring& label_text) const;
    // The widget holding the focus (null when none or it is gone).
    fake_widget_t* focused() const { return focused_; }
    // One line per live widget ("label 'Name' (10, 10, 144 x 26)"), for failure messages.
    std::wstring describe() const;

    // Modal state.
    bool is_shown() const { return shown_; }
    int show_count() const { return show_count_; }
    bool is_running() const { return running_; }
    bool is_ended() const { return ended_; }
    int result() const { return result_; }
    bool timed_out() const { return timed_out_; }
    bool is_closed() const { return closed_; }
    int updates() const { return updates_; }
    int raises() const { return raises_; }

    // The user closes the window: the close handler may keep it open (then false).
    bool request_close();
    // A menu command or notification with this id arrives now.
    bool command(int id);
    bool has_close_handler() const { return static_cast<bool>(close_handler_); }
    const handler_list_t& handlers() const { return handlers_; }

    // Notebook pages.
    struct page_t {
        std::wstring title;
        std::wstring image;
        callback_t on_select;
        window_t* window = nullptr;
        list_t* list = nullptr;
    };
    const std::vector<page_t>& pages() const { return pages_; }
    // The user selects a page: its function runs; false when out of range.
    bool select_page(int index);
    // The user clicks a tab's icon.
    bool click_page_icon(int index);

private:
    friend class fake_widget_t;
    friend class fake_focus_t;
    void forget(fake_widget_t* widget);
    int run_modal();

    window_kind_e kind_;
    window_t* parent_;
    int dialog_kind_;
    std::uint64_t serial_ = 0;
    std::vector<window_t*> children_;
    std::vector<fake_widget_t*> widgets_;
    fake_widget_t* focused_ = nullptr;

    std::wstring title_;
    geo::point_t<int> client_size_;
    geo::rect_t<int> rect_;
    geo::point_t<int> mouse_;
    int sash_ = 0;
    bool visible_ = false;
    bool shown_ = false;
    int show_count_ = 0;
    bool running_ = false;
    bool ended_ = false;
    int result_ = 0;
    bool timed_out_ = false;
    bool closed_ = false;
    int updates_ = 0;
    int raises_ = 0;

    handler_list_t handlers_;
    std::function<bool()> close_handler_;
    std::function<void(int)> on_icon_click_;
    std::vector<page_t> pages_;
};

// ---- the GUI thread's event queue ------------------------------------------------------------

// Process-wide queue of notifications: `notify` (any thread) appends, the GUI thread pumps.
// A notification for a window that has gone is dropped.
class event_loop_t {
public:
    static event_loop_t& instance();

    // Any thread.
    void post(std::uint64_t window, int id);
    std::size_t pending() const;

    // GUI thread: dispatches the notifications queued when it is called (those posted
    // meanwhile wait for the next pump); returns how many were dispatched.
    std::size_t pump();
    // GUI thread: waits up to `timeout` for one notification and dispatches it; false when
    // none came.
    bool pump_one(std::chrono::milliseconds timeout);
    // GUI thread: pumps until `done` answers true (checked after every dispatch) or the
    // timeout passes; returns done().
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Drops every queued notification.
    void discard();

private:
    friend class window_t;
    std::uint64_t add_window(window_t* window);
    void remove_window(std::uint64_t serial);
    bool take(std::pair<std::uint64_t, int>& event, std::chrono::milliseconds timeout);
    void dispatch(const std::pair<std::uint64_t, int>& event);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::uint64_t, int>> events_;
    std::map<std::uint64_t, window_t*> windows_;
    std::uint64_t next_serial_ = 1;
};

// ---- the test environment --------------------------------------------------------------------

// Installs the headless window makers (dialogs, modeless dialogs, frames) and a message box
// recorder for its lifetime, and sets the font size to 0. One at a time.
class environment_t {
public:
    environment_t();
    ~environment_t();
    environment_t(const environment_t&) = delete;
    environment_t& operator=(const environment_t&) = delete;

    // The live environment, or null.
    static environment_t* current();

    using modal_script_t = std::function<void(window_t&)>;
    // Plays the user of the next modal dialog shown (FIFO; one script per show). When the
    // script does not end the dialog, the dialog pumps notifications until a handler ends
    // it; after the modal timeout it is closed as by the user.
    void on_modal(modal_script_t script);
    // The script for every modal dialog without a queued one.
    void on_every_modal(modal_script_t script);
    // Plays the user of the next pop-up menu shown (FIFO); without one a pop-up is dismissed.
    using popup_script_t = std::function<void(fake_menu_t&)>;
    void on_popup(popup_script_t script) { popup_scripts_.push_back(std::move(script)); }
    popup_script_t take_popup_script();
    void set_modal_timeout(std::chrono::milliseconds timeout) { modal_timeout_ = timeout; }
    std::chrono::milliseconds modal_timeout() const { return modal_timeout_; }
    std::size_t pending_scripts() const { return scripts_.size(); }
    // Modal runs that ended by the timeout.
    int timeouts() const { return timeouts_; }

    // Top-level windows made through the makers, live ones, in creation order.
    const std::vector<window_t*>& windows() const { return windows_; }
    // The last one made (throws not_found_t when there is none).
    window_t& last_window() const;
    // The live top-level window with this title (throws not_found_t).
    window_t& window_titled(const std::wstring& title) const;

    // Message boxes shown meanwhile (any thread).
    struct message_t {
        int style = 0;
        std::wstring text;
        std::wstring caption;
    };
    std::vector<message_t> messages() const;
    void clear_messages();
    // The answer to the next box (FIFO), then the default answer (OK).
    void answer_next(int answer);
    void set_default_answer(int answer);

    // Sets the configured font size (0, 1, 2) and makes the layer read it again.
    void set_font_size(int font_size);

    // Shortcuts to the event loop.
    std::size_t pump() { return event_loop_t::instance().pump(); }
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        return event_loop_t::instance().pump_until(done, timeout);
    }

private:
    friend class window_t;
    modal_script_t take_script();
    void window_made(window_t* window);
    void window_gone(window_t* window);
    int record_message(int style, const std::wstring& text, const std::wstring& caption);

    std::deque<modal_script_t> scripts_;
    std::deque<popup_script_t> popup_scripts_;
    modal_script_t every_modal_;
    std::chrono::milliseconds modal_timeout_{5000};
    int timeouts_ = 0;
    std::vector<window_t*> windows_;

    mutable std::mutex messages_mutex_;
    std::vector<message_t> messages_;
    std::deque<int> answers_;
    int default_answer_;

    std::function<widget_factory_t*(widget_factory_t*, int)> previous_dialog_maker_;
    std::function<widget_factory_t*(widget_factory_t*)> previous_thread_dialog_maker_;
    std::function<widget_factory_t*(widget_factory_t*)> previous_frame_maker_;
    std::function<int(int, const std::wstring&, const std::wstring&)> previous_message_hook_;
};

} // namespace gui::headless
