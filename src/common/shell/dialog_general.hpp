#pragma once
// The shell's small modal dialogs: the about box, the help box, optional messages the user
// can switch off for good, and the progress dialog under which a long job (loading or
// saving a plant file) runs on a worker thread.
//
//   gui::dialog_about_t().show_modal();
//   gui::show_optional_message(L"cvs-import", translate(L"With this option ..."));
//   gui::run_with_progress(translate(L"Loading plant..."), job, mapping);
//
// gui::install_progress_hook() makes the core's doc::run_with_progress / report_progress
// use the progress dialog (called once at start-up).
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/progress_hook.hpp"
#include "gui/dialog.hpp"
#include "gui/dialog_thread.hpp"

namespace gui {

// ---- parent window -------------------------------------------------------------------

// The window the general dialogs take as parent when none is given (the main window once
// it exists; null before). The main window installs its provider; returns the previous one.
using dialog_parent_provider_t = std::function<widget_factory_t*()>;
dialog_parent_provider_t set_dialog_parent_provider(dialog_parent_provider_t provider);
// What the installed provider answers, null without one.
widget_factory_t* dialog_parent();

// ---- text blocks ---------------------------------------------------------------------------

// The size (layout units) of the block that shows a text of `length` characters in a dialog
// whose text may be `max_width` units wide: the text is estimated at 8 units a character;
// a longer text wraps into max_width-wide rows of 26 units; a shorter one takes one row wide
// enough for the whole text.
geo::point_t<int> text_block_size(std::size_t length, int max_width);

// ---- about and help --------------------------------------------------------------------------

// Build levels: 2 is the official build, 1 the Vexa build, 0 a developer build.
inline constexpr int official_build_level = 2;

// "  7.1.0-Official  Mar 25 2024 Build\u00a0389" for level 2; the tag is "-Vexa" for level 1 and
// absent for any other level.
std::wstring version_text(int build_level);

class dialog_about_t : public dialog_base_t {
public:
    explicit dialog_about_t(int build_level = official_build_level);
    void build(widget_factory_t& factory) override;

private:
    int build_level_;
    button_slot_t ok_;
};

class dialog_help_t : public dialog_base_t {
public:
    dialog_help_t();
    void build(widget_factory_t& factory) override;

private:
    button_slot_t ok_;
};

// ---- optional messages -----------------------------------------------------------------------

// A message with a "Don't show this message anymore" box; show_optional_message stores the
// choice.
class dialog_message_optional_t : public dialog_base_t {
public:
    explicit dialog_message_optional_t(std::wstring text, widget_factory_t* parent = dialog_parent());
    void build(widget_factory_t& factory) override;
    // The box is ticked (read after the modal run).
    bool dont_show_again() const;

private:
    std::wstring text_;
    button_slot_t ok_;
    checkbox_slot_t dont_show_;
};

// Shows the text unless `key` is in the configuration's "disabled_msgs"; a ticked box
// appends the key there (once).
void show_optional_message(const std::wstring& key, const std::wstring& text);

// ---- progress ------------------------------------------------------------------------------------

// Turns a reported value into the percentage the gauge shows.
using progress_mapping_t = std::function<long long(int value)>;
using progress_job_t = std::function<void()>;

// The job runs on the dialog's worker thread while the GUI thread runs the dialog; the
// dialog ends itself when the job has ended. Reports from the job (report_progress) move the
// gauge through the dialog's GUI-call queue. Closing the window (only a kind-1 dialog has a
// close box) ends the modal run at once and makes the job's next report throw
// doc::document_exception_simple_t with the translated "Operation canceled". Destroying the
// dialog waits for the running job to end.
class dialog_progress_t : public dialog_thread_base_t {
public:
    // kind 1 gives the window its close box (the plant load and save pass 0).
    dialog_progress_t(std::wstring title, int kind, widget_factory_t* parent = dialog_parent());
    ~dialog_progress_t() override;

    // Before run: the dialog gets a "Cancel" button, and it and the close box ask the job to
    // stop (progress_cancel_requested) instead of closing: the dialog ends when the job has
    // ended, so the job never outlives it.
    void set_cancel_button() { cancel_button_ = true; }

    // Runs the dialog with the job; returns the modal result (0). The mapping may be empty
    // (then the dialog shows an animation instead of a gauge and reports change nothing).
    int run(progress_job_t job, progress_mapping_t mapping = progress_mapping_t());

    bool refuse_close() override;
    void build_content(container_t& container) override;

    // After the dialog has been destroyed or the job has ended: what the job threw, if anything.
    std::exception_ptr job_error() const;
    bool job_ended() const;
    // The percentage last posted to the gauge (100 before the first).
    int last_percentage() const;

    struct state_t;

private:
    void request_cancel();

    std::wstring title_;
    progress_job_t job_;
    bool cancel_button_ = false;
    button_slot_t cancel_;
    widget_slot_t<progress_t> gauge_;
    std::shared_ptr<state_t> state_;
};

// Shows a dialog_progress_t with the title (translated), runs the job on its worker and
// returns when the job has ended; rethrows what the job threw. kind 1 lets the user cancel.
void run_with_progress(const std::wstring& title, const progress_job_t& job,
                       const progress_mapping_t& mapping, int kind = 0);
// The same for a "Please wait..." job: no gauge (an animation) and a close box with which
// the user may cancel.
void run_with_progress_wait(const std::wstring& title, const progress_job_t& job);
// One report of the running job (its worker thread); nothing when no progress dialog runs.
// Throws the "Operation canceled" error once the dialog was closed.
void report_progress(int value);
// The same as run_with_progress with a "Cancel" button (dialog_progress_t::set_cancel_button):
// the job learns of it through progress_cancel_requested() and report_progress (which throws
// "Operation canceled"); the dialog stays until the job has ended.
void run_with_cancel(const std::wstring& title, const progress_job_t& job, const progress_mapping_t& mapping);
// On a progress dialog's worker: whether the person asked the dialog to stop. False elsewhere.
bool progress_cancel_requested();
// Whether this thread is a progress dialog's worker running its job.
bool on_progress_worker();
// On a progress dialog's worker: runs `call` on the GUI thread through the dialog's queue and
// waits for it to return (what it throws is rethrown here); false, without running it, when
// the dialog was closed or asked to stop before it ran. Anywhere else: runs it here, true.
bool run_on_progress_gui(const std::function<void()>& call);

// Installs run_with_progress / report_progress / run_with_cancel as the core's progress hook;
// returns the previous hook.
doc::progress_hook_t install_progress_hook();

} // namespace gui
