#include "firmware/scheme_machine.hpp"

#include <gc/gc.h>
#include <libguile.h>

#include <array>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

// How the machine meets Guile.
//
// Guile unwinds with longjmp (its throws and aborts cross C frames); C++ unwinds with
// exceptions. Neither may cross the other, so:
// - every run interprets its text on a thread of its own, in Guile mode, while the caller's
//   thread serves the run's commands: a command's C++ work (and any nested run it starts)
//   happens on the caller's thread, outside the interpreter's frames, and the GUI thread
//   never enters Guile mode. A nested run's thread has its own Scheme stack, so no throw or
//   abort of one run can reach the prompts of another;
// - the functions Guile calls on the interpreting thread (the evaluation loop, the command
//   slots, the limit handlers) keep only trivial objects on their frames while they call
//   into Guile; the hand-over of a command is one noexcept function;
// - every ending that must not be caught by the script (a command's error, the budget, the
//   allocation limit) aborts to a prompt the run sets up, which Scheme's catch cannot stop.

namespace resources {
namespace {

using clock_t_ = std::chrono::steady_clock;

std::mutex limits_mutex;
scheme_limits_t limits;

// ---- the evaluation budget, shared by the runs of one outermost run ---------------------

struct budget_t {
    std::mutex mutex;
    std::condition_variable wake;
    clock_t_::duration used{};
    clock_t_::duration limit{};
    bool running = false;
    clock_t_::time_point resumed_at;
    bool stop = false;
    // The interpreting thread while the budget runs (then that thread is in Guile mode).
    SCM thread = SCM_BOOL_F;
    clock_t_::time_point last_mark;

    void resume(SCM interpreter) noexcept {
        std::lock_guard<std::mutex> lock(mutex);
        thread = interpreter;
        if (!running) {
            running = true;
            resumed_at = clock_t_::now();
        }
    }
    void pause() noexcept {
        std::lock_guard<std::mutex> lock(mutex);
        if (running) {
            running = false;
            used += clock_t_::now() - resumed_at;
        }
    }
    bool spent_locked(clock_t_::time_point now) const {
        return used + (running ? now - resumed_at : clock_t_::duration{}) > limit;
    }
    bool spent() noexcept {
        std::lock_guard<std::mutex> lock(mutex);
        return spent_locked(clock_t_::now());
    }
};

enum class ending_e { none_e, scheme_e, host_e, limit_e };

// The hand-over of commands from the interpreting thread to the caller's.
struct channel_t {
    enum class state_e { idle_e, request_e, reply_e, done_e };
    std::mutex mutex;
    std::condition_variable wake;
    state_e state = state_e::idle_e;
    std::size_t slot = 0;
    scheme_args_t args;
    std::optional<std::int32_t> value;
    bool failed = false;
};

// One run (one text). Lives in run()'s frame.
struct run_frame_t {
    const std::vector<std::pair<std::string, scheme_command_t>>* commands = nullptr;
    const std::string* text = nullptr;
    budget_t* budget = nullptr;
    channel_t channel;
    SCM thread = SCM_BOOL_F;
    SCM port = SCM_BOOL_F;
    SCM module = SCM_BOOL_F;
    std::size_t position = 0;
    bool reading = false;
    // Reading or evaluating the script (not inside a command).
    bool interpreting = false;
    ending_e ending = ending_e::none_e;
    std::exception_ptr host_error;
};

// On an interpreting thread: its run. On a caller's thread: the run it serves.
thread_local run_frame_t* innermost = nullptr;
thread_local run_frame_t* serving = nullptr;

// ---- Guile objects made once ------------------------------------------------------------

constexpr std::size_t max_commands = 24;

struct globals_t {
    SCM make_sandbox_module = SCM_BOOL_F;
    SCM pure_bindings = SCM_BOOL_F;
    SCM call_with_allocation_limit = SCM_BOOL_F;
    SCM call_with_prompt = SCM_BOOL_F;
    SCM abort_to_prompt = SCM_BOOL_F;
    SCM run_tag = SCM_BOOL_F;
    SCM eval_loop = SCM_BOOL_F;
    SCM limited_loop = SCM_BOOL_F;
    SCM limit_reached = SCM_BOOL_F;
    SCM run_ended = SCM_BOOL_F;
    SCM budget_check = SCM_BOOL_F;
    SCM iso_8859_1 = SCM_BOOL_F;
};
globals_t g;
bool globals_made = false; // only touched in Guile mode under the mutex below
std::mutex globals_mutex;

SCM keep(SCM value) {
    return scm_permanent_object(value);
}

// Ends the innermost run: the prompt of the run catches it, Scheme's catch does not.
[[noreturn]] void end_run() {
    scm_call_1(g.abort_to_prompt, g.run_tag);
    std::abort(); // abort-to-prompt does not return
}

// Budget and command bookkeeping; plain functions that cannot throw.
void enter_command(run_frame_t* frame) noexcept {
    frame->interpreting = false;
    frame->budget->pause();
}
void leave_command(run_frame_t* frame) noexcept {
    frame->budget->resume(frame->thread);
    frame->interpreting = true;
}

struct raw_arg_t {
    scheme_value_t::kind_e kind;
    std::int32_t integer;
    const char* bytes;
    std::size_t length;
};

struct dispatch_result_t {
    bool ok;
    bool has_integer;
    std::int32_t integer;
};

void* wait_for_reply(void* data) {
    auto* channel = static_cast<channel_t*>(data);
    std::unique_lock<std::mutex> lock(channel->mutex);
    channel->wake.wait(lock, [channel] { return channel->state == channel_t::state_e::reply_e; });
    channel->state = channel_t::state_e::idle_e;
    return nullptr;
}

// Hands a command to the caller's thread and waits, out of Guile mode, for its result.
dispatch_result_t dispatch(run_frame_t* frame, std::size_t slot, const raw_arg_t* raw, std::size_t count) noexcept {
    dispatch_result_t result{true, false, 0};
    enter_command(frame);
    channel_t& channel = frame->channel;
    try {
        std::lock_guard<std::mutex> lock(channel.mutex);
        channel.args.assign(count, scheme_value_t{});
        for (std::size_t i = 0; i < count; ++i) {
            channel.args[i].kind = raw[i].kind;
            channel.args[i].integer = raw[i].integer;
            if (raw[i].kind == scheme_value_t::kind_e::string_e)
                channel.args[i].bytes.assign(raw[i].bytes, ::strnlen(raw[i].bytes, raw[i].length));
        }
        channel.slot = slot;
        channel.state = channel_t::state_e::request_e;
    } catch (...) {
        frame->host_error = std::current_exception();
        frame->ending = ending_e::host_e;
        leave_command(frame);
        return dispatch_result_t{false, false, 0};
    }
    channel.wake.notify_all();
    scm_without_guile(&wait_for_reply, &channel);
    {
        std::lock_guard<std::mutex> lock(channel.mutex);
        if (channel.failed) {
            frame->ending = ending_e::host_e;
            result.ok = false;
        } else if (channel.value) {
            result.has_integer = true;
            result.integer = *channel.value;
        }
    }
    leave_command(frame);
    return result;
}

// A command slot (one per bound command): tests and converts its arguments with Guile,
// then hands them to dispatch().
SCM command_slot(std::size_t slot, SCM rest) {
    run_frame_t* frame = innermost;
    if (!frame || frame->ending != ending_e::none_e)
        end_run();
    raw_arg_t raw[scheme_max_args];
    std::size_t count = 0;
    scm_dynwind_begin(scm_t_dynwind_flags(0));
    for (SCM list = rest; scm_is_pair(list) && count < scheme_max_args; list = scm_cdr(list), ++count) {
        const SCM value = scm_car(list);
        raw_arg_t& arg = raw[count];
        arg = raw_arg_t{scheme_value_t::kind_e::other_e, 0, nullptr, 0};
        if (scm_is_exact_integer(value)) {
            arg.kind = scheme_value_t::kind_e::integer_e;
            arg.integer = static_cast<std::int32_t>(scm_to_uint32(scm_logand(value, scm_from_uint32(0xFFFFFFFFu))));
        } else if (scm_is_string(value)) {
            char* bytes = scm_to_latin1_stringn(value, &arg.length);
            scm_dynwind_free(bytes);
            arg.kind = scheme_value_t::kind_e::string_e;
            arg.bytes = bytes;
        }
    }
    const dispatch_result_t result = dispatch(frame, slot, raw, count);
    scm_dynwind_end();
    if (!result.ok)
        end_run();
    return result.has_integer ? scm_from_int32(result.integer) : SCM_EOL;
}

template <std::size_t N> SCM slot_function(SCM rest) {
    return command_slot(N, rest);
}

template <std::size_t... N> constexpr std::array<scm_t_subr, sizeof...(N)> make_slots(std::index_sequence<N...>) {
    return {reinterpret_cast<scm_t_subr>(&slot_function<N>)...};
}
const std::array<scm_t_subr, max_commands> slots = make_slots(std::make_index_sequence<max_commands>());

SCM port_offset(SCM port) {
    return scm_seek(port, scm_from_int(0), scm_from_int(SEEK_CUR));
}

// The script: its forms read and evaluated one by one in the run's module.
SCM eval_loop_function() {
    run_frame_t* frame = innermost;
    frame->budget->resume(frame->thread);
    frame->interpreting = true;
    for (;;) {
        frame->reading = true;
        const SCM form = scm_read(frame->port);
        frame->reading = false;
        if (scm_is_true(scm_eof_object_p(form)))
            break;
        frame->position = scm_to_size_t(port_offset(frame->port));
        scm_eval(form, frame->module);
    }
    frame->interpreting = false;
    return SCM_UNSPECIFIED;
}

SCM limit_reached_function() {
    run_frame_t* frame = innermost;
    frame->interpreting = false;
    frame->ending = ending_e::limit_e;
    return SCM_UNSPECIFIED;
}

SCM limited_loop_function() {
    return scm_call_3(g.call_with_allocation_limit, scm_from_size_t(get_scheme_limits().allocation_bytes),
                      g.eval_loop, g.limit_reached);
}

// The handler of the run's prompt.
SCM run_ended_function(SCM) {
    innermost->interpreting = false;
    return SCM_UNSPECIFIED;
}

// Run by the watchdog on the interpreting thread once the budget is spent.
SCM budget_check_function() {
    run_frame_t* frame = innermost;
    if (frame && frame->interpreting && frame->ending == ending_e::none_e && frame->budget->spent()) {
        frame->ending = ending_e::limit_e;
        end_run();
    }
    return SCM_UNSPECIFIED;
}

void make_globals() {
    std::lock_guard<std::mutex> lock(globals_mutex);
    if (globals_made)
        return;
    g.make_sandbox_module = keep(scm_c_public_ref("ice-9 sandbox", "make-sandbox-module"));
    g.pure_bindings = keep(scm_c_public_ref("ice-9 sandbox", "all-pure-bindings"));
    g.call_with_allocation_limit = keep(scm_c_public_ref("ice-9 sandbox", "call-with-allocation-limit"));
    g.call_with_prompt = keep(scm_c_public_ref("guile", "call-with-prompt"));
    g.abort_to_prompt = keep(scm_c_public_ref("guile", "abort-to-prompt"));
    g.run_tag = keep(scm_call_0(scm_c_public_ref("guile", "make-prompt-tag")));
    g.eval_loop = keep(scm_c_make_gsubr("resource-script", 0, 0, 0, reinterpret_cast<scm_t_subr>(&eval_loop_function)));
    g.limited_loop = keep(scm_c_make_gsubr("resource-script-limited", 0, 0, 0,
                                           reinterpret_cast<scm_t_subr>(&limited_loop_function)));
    g.limit_reached = keep(scm_c_make_gsubr("resource-script-allocation-limit", 0, 0, 0,
                                            reinterpret_cast<scm_t_subr>(&limit_reached_function)));
    g.run_ended = keep(scm_c_make_gsubr("resource-script-ended", 0, 0, 1,
                                        reinterpret_cast<scm_t_subr>(&run_ended_function)));
    g.budget_check = keep(scm_c_make_gsubr("resource-script-budget", 0, 0, 0,
                                           reinterpret_cast<scm_t_subr>(&budget_check_function)));
    g.iso_8859_1 = keep(scm_from_latin1_string("ISO-8859-1"));
    globals_made = true;
}

SCM run_body(void* data) {
    auto* frame = static_cast<run_frame_t*>(data);
    make_globals();
    frame->thread = scm_current_thread();
    frame->module = scm_call_1(g.make_sandbox_module, g.pure_bindings);
    scm_gc_protect_object(frame->module);
    const auto& commands = *frame->commands;
    for (std::size_t i = 0; i < commands.size() && i < max_commands; ++i) {
        const char* name = commands[i].first.c_str();
        scm_c_module_define(frame->module, name, scm_c_make_gsubr(name, 0, 0, 1, slots[i]));
    }
    const std::string& text = *frame->text;
    const SCM bytes = scm_c_make_bytevector(text.size());
    if (!text.empty())
        std::memcpy(SCM_BYTEVECTOR_CONTENTS(bytes), text.data(), text.size());
    frame->port = scm_open_bytevector_input_port(bytes, SCM_UNDEFINED);
    scm_gc_protect_object(frame->port);
    scm_set_port_encoding_x(frame->port, g.iso_8859_1);
    scm_call_3(g.call_with_prompt, g.run_tag, g.limited_loop, g.run_ended);
    return SCM_UNSPECIFIED;
}

SCM run_handler(void* data, SCM, SCM) {
    auto* frame = static_cast<run_frame_t*>(data);
    frame->interpreting = false;
    if (frame->reading && scm_is_true(frame->port))
        frame->position = scm_to_size_t(port_offset(frame->port));
    if (frame->ending == ending_e::none_e)
        frame->ending = ending_e::scheme_e;
    return SCM_UNSPECIFIED;
}

void* guile_entry(void* data) {
    auto* frame = static_cast<run_frame_t*>(data);
    innermost = frame;
    scm_c_catch(SCM_BOOL_T, &run_body, data, &run_handler, data, nullptr, nullptr);
    frame->interpreting = false;
    frame->budget->pause();
    if (scm_is_true(frame->port))
        scm_gc_unprotect_object(frame->port);
    if (scm_is_true(frame->module))
        scm_gc_unprotect_object(frame->module);
    return nullptr;
}

// ---- the interpreter threads ----------------------------------------------------------------

// Threads that take Guile work (runs, watchdogs, the start-up) and never end: a thread leaving
// the process while Guile's collector stops the world for another thread can make the
// collector give up ("signals delivery fails") and abort the program. The pool grows to the
// most runs and watchdogs alive at once (nested files included).
class guile_threads_t {
public:
    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_)
            std::thread([this] { work(); }).detach();
        else
            wake_.notify_one();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            --idle_;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::size_t idle_ = 0;
};

guile_threads_t& guile_threads() {
    static auto* threads = new guile_threads_t; // never destroyed: its threads outlive main()
    return *threads;
}

// Runs the job on a Guile thread and waits for it.
void run_on_guile_thread(const std::function<void()>& job) {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    guile_threads().post([&] {
        job();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        wake.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [&] { return done; });
}

// ---- the watchdog -------------------------------------------------------------------------

void* wait_a_little(void* data) {
    auto* budget = static_cast<budget_t*>(data);
    std::unique_lock<std::mutex> lock(budget->mutex);
    budget->wake.wait_for(lock, std::chrono::milliseconds(20), [budget] { return budget->stop; });
    return nullptr;
}

void* watchdog_entry(void* data) {
    auto* budget = static_cast<budget_t*>(data);
    make_globals();
    for (;;) {
        scm_without_guile(&wait_a_little, budget);
        // Marked under the lock: while the budget runs, its thread is interpreting.
        std::lock_guard<std::mutex> lock(budget->mutex);
        if (budget->stop)
            break;
        const auto now = clock_t_::now();
        if (budget->running && scm_is_true(budget->thread) && budget->spent_locked(now) &&
            now - budget->last_mark > std::chrono::milliseconds(100)) {
            budget->last_mark = now;
            scm_system_async_mark_for_thread(g.budget_check, budget->thread);
        }
    }
    return nullptr;
}

// The watchdog of an outermost run; stopped, and waited for, at the latest when it goes.
struct watchdog_t {
    std::unique_ptr<budget_t> budget;
    bool started = false;
    bool ended = false; // under budget->mutex

    void start() {
        guile_threads().post([this] {
            scm_with_guile(&watchdog_entry, budget.get());
            std::lock_guard<std::mutex> lock(budget->mutex);
            ended = true;
            budget->wake.notify_all();
        });
        started = true;
    }
    void stop() {
        if (!started)
            return;
        started = false;
        std::unique_lock<std::mutex> lock(budget->mutex);
        budget->stop = true;
        budget->wake.notify_all();
        budget->wake.wait(lock, [this] { return ended; });
    }
    ~watchdog_t() { stop(); }
};

// Guile's heap holds only the scripts' data. The allocation limit is checked after each
// collection, so one huge allocation (a make-vector of billions) would pass it: the heap is
// capped, and such an allocation fails at once as a Scheme error.
constexpr std::size_t guile_heap_cap = std::size_t(1) << 30;

// Guile starts on a thread of its own (the caller's thread, often the GUI thread, is never
// registered with Guile's collector). It sets the process locale from the environment when it
// starts; the program keeps its own.
void start_guile_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* current = std::setlocale(LC_ALL, nullptr);
        const std::string saved = current ? current : "C";
        run_on_guile_thread([] { scm_with_guile([](void*) -> void* { return nullptr; }, nullptr); });
        GC_set_max_heap_size(guile_heap_cap);
        std::setlocale(LC_ALL, saved.c_str());
    });
}

} // namespace

scheme_limits_t set_scheme_limits(const scheme_limits_t& value) {
    std::lock_guard<std::mutex> lock(limits_mutex);
    return std::exchange(limits, value);
}

scheme_limits_t get_scheme_limits() {
    std::lock_guard<std::mutex> lock(limits_mutex);
    return limits;
}

void scheme_machine_t::bind(std::string name, scheme_command_t command) {
    if (commands_.size() >= max_commands)
        throw std::logic_error("Too many script commands");
    commands_.emplace_back(std::move(name), std::move(command));
}

void scheme_machine_t::run(const std::string& text) const {
    start_guile_once();
    run_frame_t frame;
    frame.commands = &commands_;
    frame.text = &text;

    // A run started by a command of another run shares that run's budget.
    run_frame_t* const served = serving;
    watchdog_t watchdog;
    if (served) {
        frame.budget = served->budget;
    } else {
        watchdog.budget = std::make_unique<budget_t>();
        watchdog.budget->limit = get_scheme_limits().budget;
        frame.budget = watchdog.budget.get();
        watchdog.start();
    }

    channel_t& channel = frame.channel;
    guile_threads().post([&frame] {
        scm_with_guile(&guile_entry, &frame);
        // The last touch of the frame: the caller may end the run once the lock is released.
        std::lock_guard<std::mutex> lock(frame.channel.mutex);
        frame.channel.state = channel_t::state_e::done_e;
        frame.channel.wake.notify_all();
    });

    // Serve the run's commands on this thread until it is done.
    serving = &frame;
    for (;;) {
        std::unique_lock<std::mutex> lock(channel.mutex);
        channel.wake.wait(lock, [&channel] {
            return channel.state == channel_t::state_e::request_e || channel.state == channel_t::state_e::done_e;
        });
        if (channel.state == channel_t::state_e::done_e)
            break;
        const scheme_args_t args = std::move(channel.args);
        const std::size_t slot = channel.slot;
        lock.unlock();
        std::optional<std::int32_t> value;
        bool failed = false;
        try {
            value = commands_[slot].second(args);
        } catch (...) {
            frame.host_error = std::current_exception();
            failed = true;
        }
        lock.lock();
        channel.value = value;
        channel.failed = failed;
        channel.state = channel_t::state_e::reply_e;
        lock.unlock();
        channel.wake.notify_all();
    }
    serving = served;
    watchdog.stop();

    if (frame.host_error)
        std::rethrow_exception(frame.host_error);
    if (frame.ending != ending_e::none_e)
        throw scheme_error_t(frame.position);
}

} // namespace resources
