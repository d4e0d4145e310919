#pragma once
// The application object and the main window: the frame in which the installer works,
// with its menu bar, tool bar, three-field status bar, keyboard accelerators and the
// notebook in which the current plant document shows its views.
//
// The main window owns the current document and a call queue (gui_invoker_t) through which
// worker threads, dialogs and unattended command-line runs ask for work on the GUI thread
// (post_to_main_window). The File-menu commands live in document_commands.cpp.
//
// The commands of the Device, Advanced and Help menus are entries of main_window_commands(),
// which the layers that bring them register at start-up: an entry whose command is not
// registered when the window is built is present and disabled.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/hook.hpp"
#include "base/declared_registry.hpp"
#include "core/view.hpp"
#include "gui/gui_invoker.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"

namespace doc {
class document_t;
struct document_type_t;
} // namespace doc

namespace gui {

using document_ptr_t = std::shared_ptr<doc::document_t>;

// ---- the commands of the menus ----------------------------------------------------------------

// What a command of the main window works on: the frame (the parent of its dialogs) and the
// current document. A command the window gives only with a plant open gets a document; the
// others may get none.
struct window_command_context_t {
    widget_factory_t* frame = nullptr;
    document_ptr_t document;
};

using window_command_t = std::function<void(const window_command_context_t& context)>;

// The commands, by stable id, in the order of the menus; the window's table in main_window.cpp
// gives each its menu, text, picture, whether it needs a plant and when it is shown.
namespace window_command {
inline constexpr std::string_view configure = "configure";                     // Device: "Configure"
inline constexpr std::string_view program = "program";                         // "Program"
inline constexpr std::string_view phone_book = "phone_book";                   // "Phone book"
inline constexpr std::string_view diagnostic = "diagnostic";                   // "Diagnostic" (with or without a plant)
inline constexpr std::string_view discovery = "discovery";                     // "Discovery"
inline constexpr std::string_view panelsmith = "panelsmith";                   // "Panelsmith" ("enable-panelsmith")
inline constexpr std::string_view firmware_update = "firmware_update";         // Advanced: "FW update" (build level above 0)
inline constexpr std::string_view modular_version = "modular_version";         // "Modular FW version"
inline constexpr std::string_view corvane_sensor_data = "corvane_sensor_data"; // " Corvane Sensor data" (above 1)
inline constexpr std::string_view corvane_version = "corvane_version";         // " Corvane version"
inline constexpr std::string_view injection = "injection";                     // "Injection"
inline constexpr std::string_view about = "about";                             // Help: "About"
inline constexpr std::string_view help = "help";                               // "Hints useful"
} // namespace window_command

using window_commands_t = lz::declared_registry_t<window_command_t>;

// The process-wide registry of the menus' commands (each layer registers at its install).
lz::declared_registry_t<window_command_t>& main_window_commands();

// ---- services of other subsystems ---------------------------------------------------------

// What the main window and the unattended runs call in other subsystems, one function each. An
// empty member means the subsystem is not there: an unattended run that needs it ends the
// program with a failure code (missing_unattended_run).
struct main_window_services_t {
    // At close: closes the trace window ("Diagnostic") when it is open.
    lz::hook_t<void()> close_trace_window;
    // Another plant (or none) has become the window's current one: the trace window, when
    // open, follows it.
    lz::hook_t<void(document_ptr_t document)> document_replaced;

    // Unattended runs.
    // "collect-logs": the log-collector dialog for the document (shown modally); returns the
    // program's exit code (0 when the collection finished).
    lz::hook_t<int(document_ptr_t document)> run_log_collection;
    // "device-plant": the device action on the new document.
    lz::hook_t<void(document_ptr_t document)> update_device_from_command_line;
    // "test-prog": the vertex id of the node with that name, 0 when none.
    lz::hook_t<std::uint32_t(doc::document_t& document, const std::wstring& name)> find_node_by_name;
    // "test-prog": programs the node (its end calls exit_application with the result).
    lz::hook_t<void(document_ptr_t document, std::uint32_t vertex_id)> program_node;

    // Toolkit side: greys out the menu entry and the tool that run this command id.
    lz::hook_t<void(widget_factory_t* frame, int id)> disable_command;
};

main_window_services_t& main_window_services();

// The build level (2): "FW update" above 0, the Corvane sensor-data entry above 1.
int get_build_level();

// ---- unattended runs -----------------------------------------------------------------------

// The command-line runs that work without a user: "collect-logs" (with a plant file),
// "device-plant" (a plant-type title) and "test-prog" (with a plant file, or the plant
// "device-plant" makes).
enum unattended_run_e {
    unattended_none_e,
    // The run's subsystem is not installed.
    unattended_collect_logs_e,
    unattended_device_plant_e,
    unattended_test_prog_e,
    // The run has nothing to work on: no plant file was opened for "collect-logs", no plant
    // type's title contains the "device-plant" text, no plant is open for "test-prog".
    unattended_collect_logs_without_plant_e,
    unattended_device_plant_unknown_type_e,
    unattended_test_prog_without_plant_e,
};

// The exit code of an unattended run that could not do its job.
constexpr int unattended_refused_exit_code = 1;

// The first run the command line asks for that cannot start, in start-up order: its
// subsystem is not installed (main_window_services()) or it has nothing to work on;
// unattended_none_e when every requested run can start. `document_open`: a plant file named
// on the command line was opened.
unattended_run_e missing_unattended_run(bool document_open);
// Why the run cannot start (translated), for stderr; empty for unattended_none_e. The
// refusal of an unknown "device-plant" text lists the plant-type titles it is matched against.
std::wstring unattended_run_refusal(unattended_run_e run);

// ---- the main window ------------------------------------------------------------------------

class window_t : public doc::caption_sink_t {
public:
    // Takes over the frame's factory (a top-level frame without parent).
    explicit window_t(widget_factory_t* frame);
    ~window_t() override;
    window_t(const window_t&) = delete;
    window_t& operator=(const window_t&) = delete;

    // Builds the menus, bars, notebook and accelerators (once).
    void build();
    // build, then shows the frame.
    void show();
    // Asks the frame to close (which runs query_close).
    void end();

    // ---- caption_sink_t ----
    // The frame's title (the caption the current document sets).
    void set_title(const std::wstring& title) override;
    // The views notebook: the window the document's views are made in. The document gets the
    // Edit menu (menu_item_t*) as its view parent and the tool bar (tool_bar_t*) as extra.
    widget_factory_t* get_widget_factory() override { return notebook_.get(); }

    // ---- File commands (document_commands.cpp) ----
    // "New" (reload false) and "Reload from" (reload true) of the plant type at that index.
    // A reload that cannot run (the type's factory throws) is reported and leaves the current
    // document, its views and the caption as they were; a reload that returns no plant (the
    // user cancelled the device dialog) leaves the window without a document.
    void new_document(std::size_t type_index, bool reload);
    void on_open();
    void open_recent(const std::wstring& path);
    // Opens the file and makes it current, without the save question; true when it opened.
    bool open_file(const std::wstring& path);
    void set_document(document_ptr_t document);
    void on_save();
    void on_save_as();
    void after_save(const std::wstring& path);
    void update_recent_menu();
    void on_exit();
    // The frame's close handler: true keeps the frame open.
    bool query_close();
    // An unattended run that cannot start: prints why on stderr, releases the plant (nothing
    // was changed) and ends the program with unattended_refused_exit_code.
    void refuse_unattended_run(unattended_run_e run);

    // ---- state ----
    // A reference of the current document (any thread; the document itself is the GUI
    // thread's, a worker keeps its reference while it runs).
    document_ptr_t get_document() const;
    widget_factory_t* frame() const { return frame_.get(); }
    widget_factory_t* views_notebook() const { return notebook_.get(); }
    gui_invoker_t& command_handler() { return invoker_; }
    menu_item_t* edit_menu() const { return edit_menu_; }
    menu_item_t* recent_menu() const { return recent_menu_; }
    // Puts the text into a status-bar field (GUI thread).
    void set_status_text(const std::wstring& text, int field);

    // One menu entry or tool as built (for tests and the toolkit side).
    struct entry_t {
        std::wstring menu;   // "File", "Edit", "Device", "Advanced", "Help", "New", "Reload from"
        std::wstring label;  // translated text
        std::wstring image;
        int id = 0;
        bool enabled = true;
    };
    const std::vector<entry_t>& menu_entries() const { return entries_; }
    // The entry with that (translated) label in that menu; null when none.
    const entry_t* find_entry(const std::wstring& menu, const std::wstring& label) const;
    struct tool_t {
        std::wstring label;
        std::wstring image;
        std::wstring tooltip;
        int id = 0;  // 0 for a separator
    };
    const std::vector<tool_t>& tools() const { return tools_; }
    int open_id() const { return open_id_; }
    int save_id() const { return save_id_; }
    int exit_id() const { return exit_id_; }

private:
    int add_entry(menu_item_t* menu, const std::wstring& menu_name, const std::wstring& label,
                  const std::wstring& image, callback_t action, bool available);
    void build_menus();
    // The registered commands of that menu ("Device", "Advanced", "Help"), in their order.
    void add_commands(menu_item_t* menu, const wchar_t* menu_name);
    void build_tool_bar();
    void replace_document(document_ptr_t document);
    void create_document_views();
    // With no plant open, the views notebook shows one page with a line on how to begin.
    void show_start_page();

    std::unique_ptr<widget_factory_t> frame_;
    gui_invoker_t invoker_;
    int drain_id_ = 0;
    mutable std::mutex document_mutex_;  // guards the reference, not the document
    document_ptr_t document_;
    menu_item_t* edit_menu_ = nullptr;
    menu_item_t* recent_menu_ = nullptr;
    std::unique_ptr<widget_factory_t> notebook_;
    // The start page (its window belongs to the notebook) and its line.
    std::unique_ptr<widget_factory_t> start_page_;
    std::unique_ptr<widget_factory_t> start_panel_;
    std::unique_ptr<label_t> start_hint_;
    std::unique_ptr<tool_bar_t> tool_bar_;
    std::unique_ptr<status_bar_t> status_bar_;
    std::unique_ptr<menu_bar_t> menu_bar_;
    std::unique_ptr<accelerator_t> accelerators_;

    bool built_ = false;
    std::vector<entry_t> entries_;
    std::vector<tool_t> tools_;
    std::vector<int> disabled_ids_;
    int open_id_ = 0;
    int save_id_ = 0;
    int exit_id_ = 0;
};

// ---- the application object -------------------------------------------------------------------

class application_t {
public:
    static application_t& get_instance();

    // Creates, builds and shows the main window, opens `file` (when not empty) and starts the
    // command-line runs ("collect-logs", "device-plant", "test-prog"). The caller owns the
    // result (the application object keeps a plain pointer until the window goes).
    std::unique_ptr<window_t> create_main_window(const std::wstring& file);
    window_t* get_main_window() const;
    widget_factory_t* get_main_factory() const;
    document_ptr_t get_document() const;

    // Any thread: hands the call to the main window's queue; false (dropped) without one.
    bool post(std::function<void()> call);

private:
    friend class window_t;
    void set_main_window(window_t* window);
    void forget_main_window(window_t* window);

    mutable std::mutex mutex_;
    window_t* main_window_ = nullptr;
};

// ---- posting to the GUI thread (any thread) ------------------------------------------------------

// Queues the call on the main window; dropped when there is none.
void post_to_main_window(std::function<void()> call);
// Puts the text into status-bar field `field` (through the queue); dropped without a window.
void post_status_message(const std::wstring& text, int field);
// Opens the file in the main window after the save question (dropped files).
void post_open_file(const std::wstring& path);
// Stores the process exit code and, when the main window exists, queues its Exit command.
void exit_application(int code);
// Holds back the close that exit_application asks for while the GUI thread is still inside
// work that must finish first (a modal programming run whose end asks the program to end
// runs that request from the run's own event loop). The close follows when the last hold
// goes. GUI thread.
class exit_hold_t {
public:
    exit_hold_t();
    ~exit_hold_t();
    exit_hold_t(const exit_hold_t&) = delete;
    exit_hold_t& operator=(const exit_hold_t&) = delete;
};
// The code the program returns when its event loop ends (0 at start).
int get_exit_code();
// Sets the code without closing anything (start-up and tests).
void set_exit_code(int code);
// The code after an exception ended the event loop: the code held, except that an unattended
// "test-prog" run that has not recorded a failure ends with 1 (its run did not succeed).
int exit_code_after_exception();
// The text shown when an exception escapes the event loop: "Unexpected exception has
// occurred: %s, the program will terminate." with the exception's text.
std::wstring unexpected_exception_text(std::exception_ptr error);

// Installs the reporter of exceptions escaping a callback: a document error first rolls back
// the current document's open transaction and shows its message; anything else shows its text.
void install_exception_reporter();

} // namespace gui
