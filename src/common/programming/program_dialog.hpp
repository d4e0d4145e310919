#pragma once
// The program dialog: the modal worker-thread dialog in which a programming run takes place.
// Its worker connects to the plant and opens one session per gateway job; the sessions
// report back through the host interface, whose changes of texts and widgets reach the GUI
// thread through the dialog's GUI-call queue. When the last session has finished (or the run
// is cancelled or stopped) the dialog shows the result, records which devices were programmed
// and, in an unattended "test-prog" run, saves the trace and ends the program.
#include "gui/dialog_thread.hpp"
#include "programming/run_types.hpp"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/signature.hpp"

namespace gui {
class bitmap_t;
class progress_t;
class timer_t;
} // namespace gui

namespace net {

namespace details {

class session_t;
class session_imp_t;
class programming_clock_t;

// The dialog's one GUI timer.
class timed_t {
public:
    // Takes a periodic timer from the factory (the previous one goes), sets the interval in
    // milliseconds and binds the callable.
    void start_timer(gui::widget_factory_t& factory, std::function<void()> callable, int interval_ms);
    // Stops and deletes the timer when one runs.
    void cancel_timer();
    bool is_running() const { return timer_ != nullptr; }

private:
    std::unique_ptr<gui::timer_t> timer_;
};

} // namespace details

class program_dialog_t : public gui::dialog_thread_t, public details::programming_callbacks_t {
public:
    using vertex_t = details::vertex_t;

    // The mode is not owned and must outlive the dialog.
    program_dialog_t(doc::document_t& document, gui::widget_factory_t* parent,
                     details::programming_info_t* mode, std::vector<details::gateway_job_t> jobs);
    ~program_dialog_t() override;

    // Lays out the window and posts the start of the run to the worker.
    void start(gui::container_t& container, void* parameter) override;

    // ---- host of the sessions (any thread) ----
    void post_to_gui(std::function<void()> function) override;
    void set_on_all_done(std::function<void()> function) override;
    // The status text.
    void set_status(const std::wstring& text) override;
    // A warning line.
    void add_detail(const std::wstring& text) override;
    // A warning line about data left out: the run ends as incomplete (the dialog stays, an
    // unattended run ends with 1).
    void add_left_out(const std::wstring& text) override;
    // A failure line.
    virtual void add_message(const std::wstring& text);
    void add_message(const std::wstring& text, vertex_t vertex) override;
    void device_done(const details::device_result_t& result) override;
    void device_done_unlocked(const details::device_result_t& result) override;
    void session_done(std::shared_ptr<details::session_t> session) override;

    // ---- the run ----
    // GUI thread: the end of the run (once).
    void on_all_done();
    // GUI thread: the "Cancel" button.
    void on_cancel();
    // Worker: connects to the plant (the plant-password check first when the mode names a
    // password node), then opens the sessions.
    void start_run();
    // Worker: opens one session per job with a gateway (all jobs when `jobs` is null).
    void connect_sessions(const std::vector<details::gateway_job_t>* jobs = nullptr);
    // Worker: a session's work is complete.
    void on_session_done(const std::shared_ptr<details::session_t>& session);
    // Worker: the welcome did not come in time. `has_password`: the run's plant has a password
    // node other than a GSM panel (read on the GUI thread, which owns the plant).
    void on_welcome_timeout_step(const std::shared_ptr<details::session_t>& session, bool has_password);
    // GUI thread: whether the run's plant has a password node other than a GSM panel.
    bool run_has_password() const;
    // GUI thread: inserts the welcome time-out's stand-in session and (re)starts the timer.
    void start_welcome_timeout();
    // GUI thread: the welcome timer's handler.
    void on_welcome_timeout(const std::shared_ptr<details::session_t>& session);
    // GUI thread: asks the plant password, then connects the jobs again (or ends the dialog
    // with 0 when the prompt is cancelled).
    void ask_password_then_connect(std::vector<details::gateway_job_t> jobs);
    // GUI thread: asks the plant password, then runs the check again.
    void ask_password_then_check();

    // ---- what the run shows and keeps (GUI thread) ----
    const std::wstring& failure_text() const { return failure_text_; }
    const std::wstring& warning_text() const { return warning_text_; }
    // Some device's programming left data out (GUI thread).
    bool incomplete() const { return incomplete_; }
    const std::vector<details::device_result_t>& device_results() const { return results_; }
    const std::vector<vertex_t>& failed_devices() const { return failed_; }
    // The number of devices the jobs list (1 for "Program device", 0 for whole plants).
    std::size_t listed_device_count() const;
    std::size_t session_count();
    std::atomic<int>& password_prompts() { return password_prompts_; }

    // Hooks of the run's later steps: the upload of the IP devices' label and template data
    // when the last session ends with "Program UI template"; the store of a device's new
    // signature, the one its session's recorder took, after its program operation ended
    // normally or with a warning. The sessions post the signatures to the GUI thread, where
    // they wait for the end of the run: the sessions read the plant while they program, so
    // the plant is changed only once every session is done (as the devices' results).
    std::function<void(doc::document_t& document)> upload_ui_templates;
    std::function<void(doc::document_t& document, vertex_t vertex, const details::signature_t& signature)>
        store_signature;

    // The clock of the sessions' waits and pauses (the machine's steady clock unless set
    // before the run starts; it must outlive the dialog).
    void set_clock(details::programming_clock_t& clock) { clock_ = &clock; }

private:
    void finish_when_empty();
    // The welcome time-out's stand-in in the session list (added when missing); lock held.
    std::shared_ptr<details::session_t> insert_welcome_timeout_unlocked();
    void stop_sessions();
    // Makes the session of a job (not started yet) and the devices it programs; none when
    // nothing behind its gateway is to be programmed.
    std::shared_ptr<details::session_imp_t> open_session(const details::gateway_job_t& job,
                                                         std::vector<details::vertex_t>& devices_out);

    doc::document_t* document_;
    gui::button_slot_t save_details_;
    std::vector<vertex_t> failed_;
    gui::label_slot_t status_;
    gui::button_slot_t cancel_;
    gui::progress_t* progress_ = nullptr;
    gui::bitmap_t* animation_ = nullptr;
    std::wstring failure_text_;
    std::wstring warning_text_;
    bool incomplete_ = false;
    std::vector<details::device_result_t> results_;
    // The signatures taken so far (GUI thread), stored at the end of the run.
    std::vector<std::pair<vertex_t, details::signature_t>> signatures_;
    std::vector<details::gateway_job_t> jobs_;
    // The password the sessions work with once the plant-password check passed (encrypted).
    std::wstring checked_password_;
    details::programming_info_t* mode_;
    details::programming_clock_t* clock_;
    std::list<std::shared_ptr<details::session_t>> sessions_;
    // Every session opened by this run, until the dialog goes: a session's thread is joined
    // here, never left to end on its own while it may still post to this dialog.
    std::list<std::shared_ptr<details::session_t>> opened_;
    std::mutex lock_;
    std::function<void()> on_all_done_action_;
    std::atomic<int> password_prompts_{0};
    // Set once the last gateway has welcomed and ended (the welcome time-out is dropped);
    // cleared when sessions are connected. Guarded by lock_.
    bool welcome_wait_over_ = false;
    details::timed_t timer_;
    std::atomic<bool> cancelling_{false};
    bool all_done_ = false;
};

namespace details {

// A scoped count of an open plant-password prompt: while one is open, welcome time-outs
// are skipped.
class password_prompt_guard_t {
public:
    explicit password_prompt_guard_t(program_dialog_t& dialog) : prompts_(dialog.password_prompts()) {
        ++prompts_;
    }
    ~password_prompt_guard_t() { --prompts_; }
    password_prompt_guard_t(const password_prompt_guard_t&) = delete;
    password_prompt_guard_t& operator=(const password_prompt_guard_t&) = delete;

private:
    std::atomic<int>& prompts_;
};

} // namespace details
} // namespace net
