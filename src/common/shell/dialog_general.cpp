#include "shell/dialog_general.hpp"

#include <algorithm>
#include <future>
#include <mutex>
#include <utility>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "gui/port_formulas.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"

namespace gui {

// ---- parent window -------------------------------------------------------------------

namespace {

std::mutex& parent_mutex() {
    static std::mutex mutex;
    return mutex;
}

dialog_parent_provider_t& parent_provider() {
    static dialog_parent_provider_t provider;
    return provider;
}

} // namespace

dialog_parent_provider_t set_dialog_parent_provider(dialog_parent_provider_t provider) {
    std::lock_guard<std::mutex> lock(parent_mutex());
    return std::exchange(parent_provider(), std::move(provider));
}

widget_factory_t* dialog_parent() {
    dialog_parent_provider_t provider;
    {
        std::lock_guard<std::mutex> lock(parent_mutex());
        provider = parent_provider();
    }
    return provider ? provider() : nullptr;
}

// ---- text blocks ---------------------------------------------------------------------------

geo::point_t<int> text_block_size(std::size_t length, int max_width) {
    const long long estimate = 8LL * static_cast<long long>(length);
    if (estimate >= max_width) {
        const long long rows = estimate / max_width + 1;
        return geo::point_t<int>(max_width, static_cast<int>(rows * 26));
    }
    // One row: the centring width the layout has always used, but never narrower than the
    // text itself.
    const long long centred = (max_width - estimate) / 2 + 144;
    return geo::point_t<int>(static_cast<int>(std::max(centred, estimate)), 26);
}

namespace {

// Streams `text` as a label in a block sized for it.
void add_text_block(container_t& c, const std::wstring& text, int max_width) {
    const geo::point_t<int> block = text_block_size(text.size(), max_width);
    c << push_context << size(block.x, block.y) << text << pop_context;
}

// The program's picture, already streamed.
void add_picture(container_t& c, const wchar_t* file, int width, int height, bool animated) {
    bitmap_t* picture = c.factory().make_bitmap(vfs::get_program_file_path(file), animated);
    if (!picture)
        return;
    c << push_context << size(width, height);
    c.add(picture);
    c << pop_context;
}

// An "Ok" button of 78 x 28 that ends the dialog with `result`.
void add_ok_button(container_t& c, button_slot_t& slot, dialog_base_t& dialog, int result) {
    slot.caption = translate(L"Ok");
    c << push_context << size(78, 28) << slot << pop_context;
    slot->set_callback([&dialog, result] { dialog.end(result); });
}

// The address of the maker's page with suggestions for intercom structures.
const wchar_t* const help_page_address = L"https://velmora.example/support/intercom-structures";

} // namespace

// ---- about and help --------------------------------------------------------------------------

std::wstring version_text(int build_level) {
    std::wstring text = L"  7.1.0";
    if (build_level == 2)
        text += L"-Official";
    else if (build_level == 1)
        text += L"-Vexa";
    text += L"  Mar 25 2024 ";
    text += L"Build";
    text += L'\u00a0';
    text += std::to_wstring(389);
    return text;
}

dialog_about_t::dialog_about_t(int build_level) : dialog_base_t(nullptr), build_level_(build_level) {}

void dialog_about_t::build(widget_factory_t&) {
    container_t& c = container();
    const std::wstring caption =
        std::wstring(translate(L"Lumo/Zefra")) + L" " + translate(L"version") + version_text(build_level_);
    add_picture(c, L"Graphics/logo.png", 64, 64, false);
    c << push_context << size(288, 52) << caption << pop_context << newline;
    c << move_cursor(64, 0) << translate(L"Velmora door entry system plant design tool.");
    c << mode(1) << newline;
    add_ok_button(c, ok_, *this, 0);
}

dialog_help_t::dialog_help_t() : dialog_base_t(nullptr) {}

void dialog_help_t::build(widget_factory_t&) {
    container_t& c = container();
    const std::wstring hint =
        std::wstring(
            translate(L"To make large or complex structures it is necessary to follow some hints useful to "
                      L"optimize the allocation of the logic addresses of the elements added in the "
                      L"structure; these hints are available here")) +
        L" [" + help_page_address + L"]";
    add_picture(c, L"Graphics/logo.png", 64, 64, false);
    c << push_context << size(432, 104) << hint << pop_context << newline;
    c << mode(1) << newline;
    add_ok_button(c, ok_, *this, 0);
}

// ---- optional messages -----------------------------------------------------------------------

dialog_message_optional_t::dialog_message_optional_t(std::wstring text, widget_factory_t* parent)
    : dialog_base_t(parent), text_(std::move(text)) {}

void dialog_message_optional_t::build(widget_factory_t&) {
    container_t& c = container();
    add_text_block(c, text_, 432);
    dont_show_.caption = translate(L"Don't show this message anymore");
    c << newline << height(26) << dont_show_ << newline << mode(1);
    add_ok_button(c, ok_, *this, 0);
    c << newline;
}

bool dialog_message_optional_t::dont_show_again() const {
    return dont_show_.widget && dont_show_.widget->is_checked();
}

void show_optional_message(const std::wstring& key, const std::wstring& text) {
    {
        auto config = cfg::get_config();
        const auto& disabled = config->disabled_msgs;
        if (std::find(disabled.begin(), disabled.end(), key) != disabled.end())
            return;
    }
    dialog_message_optional_t dialog(text);
    dialog.show_modal();
    if (!dialog.dont_show_again())
        return;
    auto config = cfg::get_config();
    auto& disabled = config->disabled_msgs;
    if (std::find(disabled.begin(), disabled.end(), key) == disabled.end())
        disabled.push_back(key);
}

// ---- progress ------------------------------------------------------------------------------------

// What the job's reports need; shared by the dialog and the job that runs on its worker, so a
// report never reaches a dialog that has gone.
struct dialog_progress_t::state_t {
    // Counted on the GUI thread when the user closes the window; read by the worker.
    std::atomic<int> close_requests{0};
    // Set before the worker starts, then only read.
    progress_mapping_t mapping;
    std::atomic<int> last_percentage{100};

    // Posts a gauge change, or any call, to the dialog's GUI-call queue; emptied when the
    // dialog goes.
    std::mutex post_mutex;
    std::function<void(int)> post_gauge;
    std::function<void(std::function<void()>)> post_call;

    // Written by the worker before the job's command returns.
    std::exception_ptr error;
    std::atomic<bool> ended{false};

    // What the gauge shows after the values posted so far (its largest value and the
    // whole percent); a value that changes neither is not posted, so a job reporting every
    // object posts at most about a hundred calls. Under post_mutex.
    int gauge_maximum = 1;
    int gauge_percent = -1;

    void report(int value) {
        if (close_requests.load() != 0)
            throw doc::document_exception_simple_t(std::wstring(translate(L"Operation canceled")));
        if (!mapping)
            return;
        const int percentage = static_cast<int>(mapping(value));
        if (last_percentage.exchange(percentage) == percentage)
            return;
        std::lock_guard<std::mutex> lock(post_mutex);
        const int previous_maximum = gauge_maximum;
        const int percent = std::clamp(progress_gauge_percent(gauge_maximum, percentage), 0, 100);
        if (percent == gauge_percent && gauge_maximum == previous_maximum)
            return;
        gauge_percent = percent;
        if (post_gauge)
            post_gauge(percentage);
    }
};

namespace {

// The progress state of the job that runs on this thread (a progress dialog's worker).
thread_local std::shared_ptr<dialog_progress_t::state_t> worker_progress;

// The progress dialog with a mapping whose modal run is under way: reports from threads
// other than its worker reach it through this.
std::mutex& running_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<dialog_progress_t::state_t>& running_progress() {
    static std::shared_ptr<dialog_progress_t::state_t> state;
    return state;
}

} // namespace

dialog_progress_t::dialog_progress_t(std::wstring title, int kind, widget_factory_t* parent)
    : dialog_thread_base_t(parent, kind), title_(std::move(title)), state_(std::make_shared<state_t>()) {}

dialog_progress_t::~dialog_progress_t() {
    {
        // A job still running may report until the base joins it: its reports post nothing.
        std::lock_guard<std::mutex> lock(state_->post_mutex);
        state_->post_gauge = nullptr;
        state_->post_call = nullptr;
    }
    // Closing and joining here, while this object is whole: the base does it again harmlessly.
    stop_worker();
    if (!worker().is_worker_thread())
        worker().join();
}

int dialog_progress_t::run(progress_job_t job, progress_mapping_t mapping) {
    job_ = std::move(job);
    state_->mapping = std::move(mapping);
    struct hook_scope_t {
        std::shared_ptr<state_t> installed;
        std::shared_ptr<state_t> previous;
        explicit hook_scope_t(const std::shared_ptr<state_t>& state) {
            if (!state->mapping)
                return;
            installed = state;
            std::lock_guard<std::mutex> lock(running_mutex());
            previous = std::exchange(running_progress(), state);
        }
        ~hook_scope_t() {
            if (!installed)
                return;
            std::lock_guard<std::mutex> lock(running_mutex());
            if (running_progress() == installed)
                running_progress() = previous;
        }
    } scope(state_);
    return show_modal();
}

bool dialog_progress_t::refuse_close() {
    if (cancel_button_) {
        // The job stops and then ends the dialog: it never outlives the window.
        request_cancel();
        return true;
    }
    state_->close_requests.fetch_add(1);
    return false;
}

void dialog_progress_t::request_cancel()
{
    state_->close_requests.fetch_add(1);
    if (cancel_.widget)
        cancel_->set_text(translate(L"Canceling..."));
}

void dialog_progress_t::build_content(container_t& c) {
    add_text_block(c, title_, 288);
    c << newline;
    if (state_->mapping) {
        gauge_.widget = factory().make_progress();
        if (gauge_.widget)
            c.add(gauge_.widget);
        c << newline;
    } else {
        c << mode(1);
        add_picture(c, L"Graphics/status_anim.gif", 32, 32, true);
        c << newline;
    }
    if (cancel_button_) {
        cancel_.caption = translate(L"Cancel");
        c << size(78, 28) << mode(1) << cancel_ << newline;
        if (cancel_.widget)
            cancel_->set_callback([this] { request_cancel(); });
    } else {
        c << size(78, 28) << mode(1) << newline;
    }

    {
        std::lock_guard<std::mutex> lock(state_->post_mutex);
        state_->post_call = [this](std::function<void()> call) { post_to_gui(std::move(call)); };
        state_->post_gauge = [this](int percentage) {
            post_to_gui([this, percentage] {
                if (gauge_.widget)
                    gauge_.widget->set_value(percentage, std::wstring(), nullptr);
            });
        };
    }

    post_to_worker([state = state_, job = job_] {
        worker_progress = state;
        try {
            if (job)
                job();
        } catch (...) {
            state->error = std::current_exception();
        }
        worker_progress.reset();
        state->ended.store(true);
    });
    post_to_worker([this] { post_to_gui([this] { end(0); }); });
}

std::exception_ptr dialog_progress_t::job_error() const {
    return state_->ended.load() ? state_->error : std::exception_ptr();
}

bool dialog_progress_t::job_ended() const {
    return state_->ended.load();
}

int dialog_progress_t::last_percentage() const {
    return state_->last_percentage.load();
}

namespace {

// Runs the job behind a progress dialog of that kind (with a Cancel button when asked) and
// lets its error through; a dialog closed before the job could start is a cancel.
void run_in_progress_dialog(const std::wstring& title, const progress_job_t& job, const progress_mapping_t& mapping,
                            int kind, bool cancel_button)
{
    std::exception_ptr error;
    bool ended = false;
    {
        dialog_progress_t dialog(translate_string(title), kind);
        if (cancel_button)
            dialog.set_cancel_button();
        dialog.run(
            [&] {
                try {
                    job();
                } catch (...) {
                    error = std::current_exception();
                }
                ended = true;
            },
            mapping);
        // The destructor waits for a job that outlived the window.
    }
    if (error)
        std::rethrow_exception(error);
    // Closed before the job could start: the job's work was not done.
    if (!ended)
        throw doc::document_exception_simple_t(std::wstring(translate(L"Operation canceled")));
}

} // namespace

void run_with_progress(const std::wstring& title, const progress_job_t& job,
                       const progress_mapping_t& mapping, int kind)
{
    run_in_progress_dialog(title, job, mapping, kind, false);
}

void run_with_progress_wait(const std::wstring& title, const progress_job_t& job) {
    run_with_progress(title, job, progress_mapping_t(), 1);
}

void run_with_cancel(const std::wstring& title, const progress_job_t& job, const progress_mapping_t& mapping)
{
    run_in_progress_dialog(title, job, mapping, 1, true);
}

bool progress_cancel_requested()
{
    const std::shared_ptr<dialog_progress_t::state_t> state = worker_progress;
    return state && state->close_requests.load() != 0;
}

bool on_progress_worker()
{
    return worker_progress != nullptr;
}

bool run_on_progress_gui(const std::function<void()>& call)
{
    const std::shared_ptr<dialog_progress_t::state_t> state = worker_progress;
    if (!state) {
        call();
        return true;
    }
    if (state->close_requests.load() != 0)
        return false;
    // A call the closing dialog drops unrun breaks the promise: false.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> future = done->get_future();
    {
        std::lock_guard<std::mutex> lock(state->post_mutex);
        if (!state->post_call)
            return false;
        state->post_call([done, &call] {
            try {
                call();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
    }
    done.reset();
    try {
        future.get();
    } catch (const std::future_error&) {
        return false;
    }
    return true;
}

void report_progress(int value) {
    std::shared_ptr<dialog_progress_t::state_t> state = worker_progress;
    if (!state) {
        std::lock_guard<std::mutex> lock(running_mutex());
        state = running_progress();
    }
    if (state)
        state->report(value);
}

doc::progress_hook_t install_progress_hook() {
    doc::progress_hook_t hook;
    hook.run = [](const std::wstring& title, const doc::progress_job_t& job,
                  const doc::progress_function_t& progress) { run_with_progress(title, job, progress); };
    hook.report = [](int step) { report_progress(step); };
    hook.run_cancellable = [](const std::wstring& title, const doc::progress_job_t& job,
                              const doc::progress_function_t& progress) { run_with_cancel(title, job, progress); };
    return doc::set_progress_hook(std::move(hook));
}

} // namespace gui
