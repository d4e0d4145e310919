#pragma once
// The Scheme machine that runs resource scripts.
//
// Scripts come from packages a user downloads, so each run is interpreted in a process of its
// own, the script host (GNU Guile 3.0), which confines itself before it reads the text:
// resource limits (address space, CPU time, stack, no files written) and a system-call filter
// (no programs, processes, sockets or file opens). Its module holds only plain data operations
// and the commands bound for that run, so definitions never pass from one text to another.
// The text is read one byte per character (ISO-8859-1), so strings hand back the script's
// bytes unchanged. The commands run here, on the caller's thread; the host asks for them
// over a socket and waits for their results.
//
// A run is limited: an allocation limit and one budget of time for the outermost run and
// every run its commands start (nested runs share it). The budget counts
// - the host's CPU time for interpretation, as each host reports it;
// - each host's start-up: its CPU time up to its first message (the wall-clock time when the
//   system does not tell it);
// - the program's own work for the script: the CPU time of the calling thread for the whole
//   run, the channel to the host (reading, decoding, answering) and every command alike (a
//   command that waits for a device, a file or a person costs nothing while it waits; the
//   time of the runs it starts is counted by those runs);
// - every dialog a command opens: dialog_cost each (script_dialog_t), whatever the person
//   does meanwhile; the thread's CPU time while the dialog is open is not counted.
// Commands with long loops of their own (glyphs, pool items) call check_script_budget(), so
// the budget ends them while they run. Besides the budget, a run tree starts at most
// max_host_starts hosts and has at most max_nested_runs hosts alive at once (each nesting
// level keeps its host). A host that stops for the budget (its own check, its watchdog, the
// kernel's CPU limit), and a budget or cap the program sees first, end the run with
// script_limit_error_t naming the cause. The host's allocation limit (the interpreter
// allocates as it runs, so a long loop may meet it before the budget), a host that ends
// otherwise (a crash, the kernel's other limits), one that stops answering or reading, or one
// that sends what does not decode ends the run like any other Scheme error. The host and
// whatever it started are then killed and the host reaped.
//
// A command's C++ exception ends the run and is rethrown by run() unchanged, except a
// scheme_argument_error_t, which becomes a scheme_error_t with its text at the form's position.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace resources {

// A Scheme error (reader, evaluator, limits). position: the byte offset in the text after
// the form being evaluated, or where the reader stopped.
class scheme_error_t : public std::runtime_error {
public:
    explicit scheme_error_t(std::size_t position) : std::runtime_error("Scheme error"), position_(position) {}
    // An argument a command refused, with the command's text.
    scheme_error_t(std::size_t position, const std::string& text)
        : std::runtime_error(text), position_(position), refused_argument_(true) {}
    std::size_t position() const noexcept { return position_; }
    bool refused_argument() const noexcept { return refused_argument_; }

private:
    std::size_t position_;
    bool refused_argument_ = false;
};

// What a command throws for an argument it refuses (a number that does not fit its field):
// the run ends as a Scheme error with this text (UTF-8) at the form being evaluated.
class scheme_argument_error_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of a command as the command sees it.
struct scheme_value_t {
    // number_e: any number that is not an exact integer of 64 bits (a fraction, an inexact
    // number, a larger integer).
    enum class kind_e {
        integer_e,
        string_e,
        other_e,
        number_e
    };
    kind_e kind = kind_e::other_e;
    // An exact integer.
    std::int64_t integer = 0;
    // A string: its bytes up to the first zero byte. A number_e: its printed form (cut). An
    // other_e: its printed form (cut; a list or vector only as "(...)" or "#(...)"), empty
    // when the host told none.
    std::string bytes;
};
using scheme_args_t = std::vector<scheme_value_t>;

// A bound command: its result is a Scheme integer, or the empty list for nullopt.
using scheme_command_t = std::function<std::optional<std::int32_t>(const scheme_args_t& args)>;

// At most this many leading arguments reach a command; the rest are ignored.
constexpr std::size_t scheme_max_args = 8;

// A run ended by the program on its side: its budget spent by the program's work, a cap
// passed (host starts, nesting), or a dialog of the script cancelled. The text names the cause.
// `located`: the text already names the script file it happened in.
class script_limit_error_t : public std::runtime_error {
public:
    explicit script_limit_error_t(const std::string& text, bool located = false)
        : std::runtime_error(text), located_(located) {}
    bool located() const noexcept { return located_; }

private:
    bool located_;
};

struct scheme_limits_t {
    std::size_t allocation_bytes = std::size_t(64) << 20;
    std::chrono::milliseconds budget = std::chrono::seconds(10);
    // How long past three times its remaining budget a host may go without a word or leave a
    // message unread (its start, a loaded machine); then the run ends and the host is killed.
    std::chrono::milliseconds silence_margin = std::chrono::seconds(10);
    // What each dialog of a command costs the budget.
    std::chrono::milliseconds dialog_cost = std::chrono::milliseconds(250);
    // The most hosts one outermost run starts (itself and every "file" below it), and the
    // most alive at once.
    std::size_t max_host_starts = 128;
    std::size_t max_nested_runs = 8;
};
// The script host's executable: "lumozefra-script" next to the program's executable, else
// where the build put it. Empty when there is none.
std::string script_host_path();
// Puts another executable in the host's place for the runs that start afterwards (tests drive
// a run with a stand-in host); empty puts the real one back. Returns the previous setting.
std::string set_script_host_path(std::string path);
// Process-wide limits of the runs that start afterwards; returns the previous ones (tests
// shorten the budget).
scheme_limits_t set_scheme_limits(const scheme_limits_t& limits);
scheme_limits_t get_scheme_limits();

// Charges one dialog (limits' dialog_cost) to the run whose command this thread serves, and
// keeps the thread's CPU time while it lives off that run's budget. Throws
// script_limit_error_t, before anything is shown, when the budget is spent. Outside a command
// it does nothing.
class script_dialog_t {
public:
    script_dialog_t();
    ~script_dialog_t();
    script_dialog_t(const script_dialog_t&) = delete;
    script_dialog_t& operator=(const script_dialog_t&) = delete;

private:
    std::uint64_t cpu_at_start_ = 0;
    bool active_ = false;
};

// Throws script_limit_error_t when the budget of the run whose command this thread serves is
// spent, the running command's CPU time so far counted, or when the runs of this thread were
// told to stop (script_stop_scope_t). Nothing outside a command.
void check_script_budget();

// While it lives, the runs this thread starts (and the commands they run) ask `stopped` at
// least every stop_check_interval: a non-empty answer ends the run at once with
// script_limit_error_t carrying that text, the host killed (a Cancel, a listing's time).
class script_stop_scope_t {
public:
    explicit script_stop_scope_t(std::function<std::string()> stopped);
    ~script_stop_scope_t();
    script_stop_scope_t(const script_stop_scope_t&) = delete;
    script_stop_scope_t& operator=(const script_stop_scope_t&) = delete;

private:
    std::function<std::string()> stopped_;
    const std::function<std::string()>* previous_;
};
inline constexpr std::chrono::milliseconds stop_check_interval{100};

// What the last outermost run of this thread (with the runs it started) was charged: the
// hosts' CPU time, and the program's own work (its threads' CPU time for the runs, host
// start-ups and dialogs). For measurements.
struct script_run_usage_t {
    std::uint64_t host_ms = 0;
    std::uint64_t program_ns = 0;
    // The part of program_ns that is the CPU time of the threads running the runs.
    std::uint64_t thread_ns = 0;
};
script_run_usage_t last_script_run_usage();

class scheme_machine_t {
public:
    // Binds a command under a name for the runs of this machine (in binding order).
    void bind(std::string name, scheme_command_t command);
    // Evaluates the text form by form. Throws scheme_error_t for a Scheme error (the rest of
    // the text is not evaluated) and what a command threw, unchanged.
    void run(const std::string& text) const;

private:
    std::vector<std::pair<std::string, scheme_command_t>> commands_;
};

} // namespace resources
