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
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/dispatch.hpp"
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
    void set_text(const std::wstring& text) override { text_ = text; }
    void append_text(const std::wstring& text) override
    {
        if (appendable_)
            text_ += text;
    }

    std::wstring text_;
    bool appendable_ = false;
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
    void select(int row, int column) override { selected_ = {row, column}; }
    void insert_rows(int position, int count) override;
    void delete_row(int position) override;
    void set_cell_text(const std::wstring& text, int row, int column) override;

    struct column_t {
        std::wstring label;
        int width = 0;
        int format = 0;
    };
    std::vector<std::vector<std::wstring>> cells_;
    std::map<int, column_t> column_specs_;
    std::pair<int, int> selected_{-1, -1};

private:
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

class fake_tree_t : public tree_t, public fake_widget_t, public fake_visible_t, public fake_position_t {
public:
    explicit fake_tree_t(window_t* owner);
    void set_image_list(image_list_t* list) override { image_list_ = list; }
    void set_item_image_index(tree_item_t* item, int index) override;
    void set_item_image(tree_item_t* item, const std::wstring& name) override;

    image_list_t* image_list_ = nullptr;
    std::map<tree_item_t*, int> item_images_;
    std::map<tree_item_t*, std::wstring> item_image_names_;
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

// The fake behind a widget made by a headless window (throws not_found_t otherwise).
fake_widget_t& fake_of(object_t* widget);
fake_button_t& fake_of(button_t* widget);
fake_checkbox_widget_t& fake_of(checkbox_t* widget);
fake_edit_t& fake_of(edit_t* widget);
fake_combo_t& fake_of(combo_t* widget);
fake_label_t& fake_of(label_t* widget);
fake_list_t& fake_of(list_t* widget);
fake_progress_t& fake_of(progress_t* widget);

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
    // Accelerators, menus and bars are not modelled here: null.
    accelerator_t* make_accelerator() override { return nullptr; }
    widget_factory_t* make_splitter(bool horizontal, double gravity) override;
    widget_factory_t* make_panel() override;
    menu_item_t* make_menu(const std::wstring& title) override;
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
