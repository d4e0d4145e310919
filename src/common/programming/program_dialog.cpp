#include "programming/program_dialog.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "diagnostics/log_bundle.hpp"
#include "diagnostics/trace_view_model.hpp"
#include "gui/container.hpp"
#include "gui/formatter.hpp"
#include "link/error_detail.hpp"
#include "programming/pass_proto.hpp"
#include "programming/program_commands.hpp"
#include "programming/password_check.hpp"
#include "programming/plant_password.hpp"
#include "programming/programming_modes.hpp"
#include "programming/reply_queue.hpp"
#include "programming/session.hpp"
#include "programming/summary.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace net {

using details::device_result_t;
using details::gateway_job_t;
using details::session_imp_t;
using details::session_t;
using details::vertex_t;

namespace {

constexpr int welcome_timeout_ms = 4096;
const wchar_t* const animation_file = L"Graphics/status_anim.gif";
const wchar_t* const test_trace_file = L"diagnostic.txt";

void trace_line(const wchar_t* text, const std::wstring& tail = std::wstring()) {
    debug_line_t line;
    line.put_string(text);
    line.put_string(tail.c_str());
    line.end_line();
}

// An unattended run has no one to read the dialog: its result and every line of its failures go
// to the error output, one "test-prog: " line each.
void report_unattended_result(const std::wstring& status) {
    std::wstring report;
    std::size_t begin = 0;
    while (begin <= status.size()) {
        std::size_t end = status.find(L'\n', begin);
        if (end == std::wstring::npos)
            end = status.size();
        std::wstring line = status.substr(begin, end - begin);
        line.erase(0, line.find_first_not_of(L" \t"));
        if (!line.empty())
            report += (report.empty() ? L"" : L"\n") + (L"test-prog: " + line);
        begin = end + 1;
    }
    std::fprintf(stderr, "%s\n", to_utf8(report).c_str());
    std::fflush(stderr);
}

bool is_gsm_panel(const doc::document_t& document, vertex_t vertex) {
    auto data = document.plant_.get_vertex_data(vertex);
    return data && doc::vertex_type_key(data.get()) == doc::typeinfo::plate_gsm;
}

} // namespace

// ---- timed_t ----------------------------------------------------------------------------------

namespace details {

void timed_t::start_timer(gui::widget_factory_t& factory, std::function<void()> callable, int interval_ms) {
    timer_.reset(factory.make_timer());
    if (!timer_)
        return;
    timer_->set_callback(std::move(callable));
    timer_->start(interval_ms);
}

void timed_t::cancel_timer() {
    timer_.reset();
}

} // namespace details

// ---- construction -----------------------------------------------------------------------------

program_dialog_t::program_dialog_t(doc::document_t& document, gui::widget_factory_t* parent,
                                   details::programming_info_t* mode, std::vector<gateway_job_t> jobs)
    : dialog_thread_t(parent, &document), document_(&document), save_details_(translate(L"Save details")),
      cancel_(translate(L"Cancel")), jobs_(std::move(jobs)), mode_(mode),
      clock_(&details::steady_programming_clock()) {
    details::trace_run_count(true);
}

program_dialog_t::~program_dialog_t() {
    // The worker's commands and the sessions' threads use this dialog: all of them end
    // before it goes. The closing flag first, so nothing new is queued; then the sessions,
    // whose last posts still find the worker's queue; then the worker, which may have
    // opened one more session meanwhile.
    stop_worker();
    stop_sessions();
    end_worker();
    stop_sessions();
    timer_.cancel_timer();
    details::trace_run_count(false);
}

void program_dialog_t::stop_sessions() {
    std::list<std::shared_ptr<session_t>> sessions;
    {
        std::lock_guard<std::mutex> lock(lock_);
        sessions.swap(opened_);
        sessions_.clear();
    }
    for (auto& session : sessions)
        session->cancel();
    for (auto& session : sessions)
        session->join();
}

std::size_t program_dialog_t::listed_device_count() const {
    std::size_t count = 0;
    // The devices of a job without gateway are listed as not reached, not programmed.
    for (const auto& job : jobs_)
        if (job.gateway_)
            count += job.nodes_.size();
    return count;
}

std::size_t program_dialog_t::session_count() {
    std::lock_guard<std::mutex> lock(lock_);
    return sessions_.size();
}

void program_dialog_t::start(gui::container_t& c, void* parameter) {
    (void)parameter;
    c << gui::size(288, 104) << status_ << gui::newline << gui::height(26);
    const std::wstring animation = vfs::get_program_file_path(animation_file);
    std::error_code error;
    if (listed_device_count() == 1 && std::filesystem::exists(std::filesystem::path(animation), error)) {
        animation_ = factory().make_bitmap(animation, true);
        c << gui::mode(1) << animation_;
    } else {
        progress_ = factory().make_progress();
        c << progress_;
    }
    // Cancel / OK at the left of the row and "Save details" (shown with a failed result) at its
    // right: each keeps its side whatever width the toolkit measures for it, so the two never
    // overlap (a centred button beside a right-aligned one did once "Save details" grew).
    c << gui::newline << gui::size(78, 28) << gui::mode(0) << cancel_ << gui::mode(2) << save_details_
      << gui::newline;
    save_details_->show(false);
    save_details_->set_callback([this] {
        if (net::details::save_log_bundle(*document_, failed_, details::failure_result(failure_text_, warning_text_)))
            end(1);
    });
    cancel_->set_callback([this] {
        if (all_done_)
            end(1);
        else
            on_cancel();
    });
    post_to_worker([this] { start_run(); });
}

// ---- host of the sessions ---------------------------------------------------------------------

void program_dialog_t::post_to_gui(std::function<void()> function) {
    dialog_thread_base_t::post_to_gui(std::move(function));
}

void program_dialog_t::set_on_all_done(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(lock_);
    on_all_done_action_ = std::move(function);
}

void program_dialog_t::set_status(const std::wstring& text) {
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

void program_dialog_t::add_detail(const std::wstring& text) {
    post_to_gui(
        [this, text] { details::append_summary_line(warning_text_, details::warning_header(), text); });
}

void program_dialog_t::add_left_out(const std::wstring& text) {
    post_to_gui([this, text] {
        incomplete_ = true;
        details::append_summary_line(warning_text_, details::warning_header(), text);
    });
}

void program_dialog_t::add_message(const std::wstring& text) {
    post_to_gui(
        [this, text] { details::append_summary_line(failure_text_, details::failure_header(), text); });
}

void program_dialog_t::add_message(const std::wstring& text, vertex_t vertex) {
    add_message(text);
    post_to_gui([this, vertex] { failed_.push_back(vertex); });
}

void program_dialog_t::device_done(const device_result_t& result) {
    std::lock_guard<std::mutex> lock(lock_);
    device_done_unlocked(result);
}

void program_dialog_t::device_done_unlocked(const device_result_t& result) {
    int pending = 0;
    for (const auto& session : sessions_)
        pending += session->pending_count();
    post_to_gui([this, result, pending] {
        results_.push_back(result);
        if (progress_)
            progress_->set_value(pending, std::wstring(), nullptr);
    });
}

void program_dialog_t::session_done(std::shared_ptr<session_t> session) {
    post_to_worker([this, session] { on_session_done(session); });
}

// ---- the run ------------------------------------------------------------------------------------

void program_dialog_t::start_run() {
    set_status(translate(L"Connecting to plant..."));
    const vertex_t start = jobs_.empty() ? nullptr : jobs_.front().start_;
    const vertex_t password_node = start ? mode_->get_password_node(*document_, start) : nullptr;
    auto& check = details::password_services().check;
    // A call server has no bus identifier to be checked by: its SSH login checks the password.
    if (password_node != nullptr && !is_gsm_panel(*document_, password_node) &&
        !details::is_checked_at_login(document_->plant_, password_node) && check) {
        details::password_check_request_t request;
        request.document = document_;
        request.password_node = password_node;
        request.host = this;
        request.mode = mode_;
        request.start_welcome_timeout = [this] { post_to_gui([this] { start_welcome_timeout(); }); };
        details::password_check_e result = details::password_check_e::failed_e;
        try {
            result = check(request);
        } catch (const std::exception& error) {
            const std::wstring text = append_error_detail(from_utf8(error.what()));
            session_imp_t::trace_note(text);
            add_message(text, password_node);
        }
        if (result == details::password_check_e::ask_again_e) {
            post_to_gui([this] { ask_password_then_check(); });
            return;
        }
        if (result != details::password_check_e::passed_e) {
            finish_when_empty();
            return;
        }
        checked_password_ = details::checked_password_text(*document_, password_node);
    }
    connect_sessions();
}

std::shared_ptr<session_imp_t> program_dialog_t::open_session(const gateway_job_t& job,
                                                               std::vector<vertex_t>& devices_out) {
    const auto* options = mode_->get_options();
    std::vector<vertex_t> devices =
        job.nodes_.empty() ? details::collect_devices(*document_, job.start_) : job.nodes_;
    if (options->skip_programmed_) {
        std::erase_if(devices, [this](vertex_t vertex) {
            auto* node = details::physical_node(*document_, vertex);
            return node == nullptr || !node->edited_;
        });
        if (devices.empty())
            return nullptr; // nothing to program behind this gateway
    }
    auto session = std::make_shared<session_imp_t>(*this, *document_, *mode_, *clock_);
    if (store_signature)
        session->set_signature_hook([this](doc::document_t&, vertex_t vertex, const details::signature_t& signature) {
            signatures_.emplace_back(vertex, signature);
        });
    session->set_job(job);
    session->set_password(checked_password_);
    devices_out = std::move(devices);
    return session;
}

void program_dialog_t::connect_sessions(const std::vector<gateway_job_t>* jobs) {
    auto& handler = document_->get_update_handler();
    if (mode_->get_options()->skip_programmed_) {
        set_status(translate(L"Collecting devices to program..."));
        handler.wait_idle(); // waits for the background checks
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        handler.cancel(); // the pending background checks are of no use to this run
    }
    bool opened = false;
    bool tried = false;      // a session was started (its failure is listed if it failed)
    bool left_out = false;   // a device was listed as not reached
    bool up_to_date = false; // a gateway had nothing flagged for programming
    std::shared_ptr<session_t> stand_in;
    {
        std::lock_guard<std::mutex> lock(lock_);
        welcome_wait_over_ = false; // these gateways' welcomes are awaited again
    }
    for (const auto& job : jobs ? *jobs : jobs_) {
        if (job.gateway_ == nullptr) {
            // No session reaches these devices: each is a failure of the run, with why.
            for (vertex_t vertex : job.nodes_) {
                if (!details::physical_node(*document_, vertex))
                    continue;
                add_message(details::unreachable_text(*document_, vertex), vertex);
                device_done({vertex, 0});
                left_out = true;
            }
            continue;
        }
        std::vector<vertex_t> devices;
        auto session = open_session(job, devices);
        if (!session) {
            up_to_date = true;
            continue;
        }
        tried = true;
        {
            // Listed before it starts: from here on a cancel reaches it, even while it connects
            // or once its first device is under way.
            std::lock_guard<std::mutex> lock(lock_);
            if (cancelling_)
                break;
            if (!stand_in)
                stand_in = insert_welcome_timeout_unlocked(); // the run waits for the welcome time-out
            sessions_.push_back(session);
            opened_.push_back(session);
        }
        if (session->start(job.gateway_, devices, job.start_)) {
            opened = true;
        } else {
            std::lock_guard<std::mutex> lock(lock_);
            sessions_.remove(session); // its failure is listed; its thread is joined with the run
        }
    }
    if (opened) {
        post_to_gui([this] { start_welcome_timeout(); });
        return;
    }
    if (stand_in) {
        std::lock_guard<std::mutex> lock(lock_);
        sessions_.remove(stand_in);
    }
    // A run that reached no device and said nothing about it would end as a success for
    // nothing sent.
    if (!tried && !left_out && !cancelling_) {
        if (up_to_date)
            add_detail(translate(L"Nothing to program: no device is flagged for programming"));
        else
            add_message(std::wstring(translate(L"No gateway to plant!")) + L" " +
                        translate(L"Nothing was programmed: the plant has no device with an identifier"));
    }
    finish_when_empty();
}

void program_dialog_t::finish_when_empty() {
    std::lock_guard<std::mutex> lock(lock_);
    if (!sessions_.empty())
        return;
    trace_line(L"post on_all_done ");
    post_to_gui([this] { on_all_done(); });
}

void program_dialog_t::on_session_done(const std::shared_ptr<session_t>& session) {
    bool last_real = false;
    bool listed = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        opened_.remove(session);
        const auto before = sessions_.size();
        sessions_.remove(session);
        listed = sessions_.size() != before;
        last_real = std::none_of(sessions_.begin(), sessions_.end(),
                                 [](const auto& other) { return !other->is_welcome_timeout(); });
        // The last gateway has welcomed and ended: the welcome time-out has no gateway left to
        // wait for, and its step would only end the run, so the run ends now. A session that
        // ended without a welcome (cancelled for a password prompt, or its link failed) leaves
        // the stand-in to its timer, as does an open password prompt.
        if (listed && last_real && !session->is_welcome_timeout() && session->is_welcome_done() &&
            password_prompts_.load() == 0) {
            sessions_.remove_if([](const auto& other) { return other->is_welcome_timeout(); });
            welcome_wait_over_ = true;
        }
    }
    // Its thread has posted its end and has nothing left to run: it ends here, so the session
    // (and the port it holds) goes now, never on its own thread.
    session->join();
    if (!listed)
        return; // a cancel has dropped it from the run already
    if (last_real && !session->is_welcome_timeout() && mode_->get_options()->program_ui_template_ &&
        upload_ui_templates && !cancelling_)
        upload_ui_templates(*document_);
    finish_when_empty();
}

std::shared_ptr<session_t> program_dialog_t::insert_welcome_timeout_unlocked() {
    for (const auto& session : sessions_)
        if (session->is_welcome_timeout())
            return session;
    auto stand_in = std::make_shared<details::session_welcome_timeout_t>();
    sessions_.push_back(stand_in);
    return stand_in;
}

void program_dialog_t::start_welcome_timeout() {
    if (cancelling_ || all_done_)
        return; // queued before the cancel: nothing is waited for any more
    std::shared_ptr<session_t> stand_in;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (welcome_wait_over_)
            return; // queued before the last gateway ended: the run is ending
        stand_in = insert_welcome_timeout_unlocked();
    }
    trace_line(L"Inserting welcome timeout session");
    timer_.start_timer(
        factory(), [this, stand_in] { on_welcome_timeout(stand_in); }, welcome_timeout_ms);
}

void program_dialog_t::on_welcome_timeout(const std::shared_ptr<session_t>& session) {
    if (password_prompts_.load() != 0) {
        trace_line(L"Welcome timeout skipped for session ", session->address_text());
        return;
    }
    timer_.cancel_timer();
    trace_line(L"Timer canceled for session ", session->address_text());
    // The plant is read here: by the time the step runs on the worker, the run may be ending on
    // this thread, storing its signatures into the plant.
    const bool has_password = run_has_password();
    post_to_worker([this, session, has_password] { on_welcome_timeout_step(session, has_password); });
}

bool program_dialog_t::run_has_password() const
{
    const vertex_t start = jobs_.empty() ? nullptr : jobs_.front().start_;
    const vertex_t password_node = start != nullptr ? mode_->get_password_node(*document_, start) : nullptr;
    return password_node != nullptr && !is_gsm_panel(*document_, password_node);
}

void program_dialog_t::on_welcome_timeout_step(const std::shared_ptr<session_t>& session, bool has_password)
{
    std::vector<std::shared_ptr<session_t>> waiting;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The wait ended while the step was queued (the last gateway welcomed and ended, or a
        // cancel): its stand-in is gone and there is nobody left to report.
        if (std::find(sessions_.begin(), sessions_.end(), session) == sessions_.end())
            return;
        for (const auto& other : sessions_)
            if (!other->is_welcome_timeout() && !other->is_welcome_done())
                waiting.push_back(other);
    }
    // An unattended run has no one to type a password: the silent gateways are failures.
    if (!waiting.empty() && has_password && details::password_services().ask && !is_unattended_run()) {
        // The gateways may wait for the plant password: ask it, then connect them again.
        std::vector<gateway_job_t> retry;
        for (const auto& other : waiting) {
            trace_line(L"Welcome timeout, asking pass ", other->address_text());
            if (auto* real = dynamic_cast<session_imp_t*>(other.get()))
                retry.push_back(real->job());
            other->cancel();
        }
        post_to_gui([this, retry] { ask_password_then_connect(retry); });
        return; // the stand-in stays: the run goes on after the prompt
    }
    if (!waiting.empty()) {
        // One failure per gateway that never identified itself, with what its link saw.
        for (const auto& other : waiting) {
            trace_line(L"Welcome timeout for ", other->address_text());
            auto* real = dynamic_cast<session_imp_t*>(other.get());
            const std::wstring text = append_error_detail(
                real != nullptr ? real->welcome_failure() : translate(L"Cannot establish a connection."));
            other->cancel();
            session_imp_t::trace_note(text);
            add_message(text, real != nullptr ? real->job().gateway_ : nullptr);
        }
    }
    on_session_done(session);
}

void program_dialog_t::ask_password_then_connect(std::vector<gateway_job_t> jobs) {
    details::password_prompt_guard_t guard(*this);
    const vertex_t start = jobs_.empty() ? nullptr : jobs_.front().start_;
    const vertex_t node = start ? mode_->get_password_node(*document_, start) : nullptr;
    auto& ask = details::password_services().ask;
    if (ask && ask(*document_, node)) {
        post_to_worker([this, jobs] { connect_sessions(&jobs); });
        return;
    }
    end(0);
}

void program_dialog_t::ask_password_then_check() {
    details::password_prompt_guard_t guard(*this);
    const vertex_t start = jobs_.empty() ? nullptr : jobs_.front().start_;
    const vertex_t node = start ? mode_->get_password_node(*document_, start) : nullptr;
    auto& ask = details::password_services().ask;
    if (ask && ask(*document_, node)) {
        post_to_worker([this] { start_run(); });
        return;
    }
    end(0);
}

void program_dialog_t::on_cancel() {
    if (cancelling_ || all_done_)
        return;
    worker().clear();
    std::lock_guard<std::mutex> lock(lock_);
    cancelling_ = true;
    for (const auto& session : sessions_)
        session->cancel();
    // Sessions whose end was queued on the worker before the clear are gone already.
    sessions_.remove_if([](const auto& session) { return session->is_done_reported(); });
    // The welcome time-out's stand-in has nothing to cancel: it goes with its timer.
    timer_.cancel_timer();
    sessions_.remove_if([](const auto& session) { return session->is_welcome_timeout(); });
    if (cancel_.widget)
        cancel_->set_text(translate(L"Closing"));
    if (failure_text_.empty())
        failure_text_ = translate(L"Operation canceled");
    if (sessions_.empty()) {
        trace_line(L"post on_all_done ");
        post_to_gui([this] { on_all_done(); });
    }
}

void program_dialog_t::on_all_done() {
    if (all_done_)
        return;
    all_done_ = true;
    timer_.cancel_timer();
    std::wstring status;
    if (!failure_text_.empty())
        status = details::failure_result(failure_text_, warning_text_);
    else if (!warning_text_.empty())
        status = warning_text_;
    else
        status = mode_->get_name() + L" " + translate(L"done successfully.");
    if (status_.widget)
        status_->set_text(status);
    if (progress_)
        progress_->show(false);
    if (animation_)
        animation_->show(false);
    if (cancel_.widget)
        cancel_->set_text(translate(L"OK"));
    // The result in a window of its size: "Save details" right of OK inside the window, the
    // status as tall as its text.
    if (!failure_text_.empty() && save_details_.widget)
        save_details_->show(true);
    gui::relayout_container(&container());
    if (status_.widget)
        gui::fit_label_height(container(), *status_.widget);
    if (store_signature)
        for (const auto& [vertex, signature] : signatures_)
            store_signature(*document_, vertex, signature);
    signatures_.clear();
    for (const auto& result : results_) {
        auto data = document_->plant_.contains(result.vertex)
                        ? document_->plant_.get_vertex_data(result.vertex)
                        : nullptr;
        if (data)
            document_->set_edited(result.vertex, data.get(), result.ok == 0);
    }
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(lock_);
        action.swap(on_all_done_action_);
    }
    if (action) {
        try {
            action();
        } catch (const std::exception& error) {
            details::append_summary_line(failure_text_, details::failure_header(), from_utf8(error.what()));
        }
    }
    document_->end_transaction(*document_, true, false);
    if (!opt::test_prog.value.empty()) {
        if (vertex_t vertex = details::find_node_by_name(document_->plant_, opt::test_prog.value)) {
            try {
                details::save_device_trace(*document_, vertex, test_trace_file);
            } catch (const std::exception& error) {
                trace_line(L"Cannot save the trace: ", from_utf8(error.what()));
            }
        }
        report_unattended_result(failure_text_.empty() ? status : details::failure_result(failure_text_, warning_text_));
        gui::exit_application(failure_text_.empty() && !incomplete_ ? 0 : 1);
        end(1);
        return;
    }
    if (failure_text_.empty() && !incomplete_ && listed_device_count() == 1)
        end(1);
}

} // namespace net
