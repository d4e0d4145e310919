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
// A run is limited: an allocation limit and an evaluation budget of the host's CPU time
// (interpretation only: the host waits while a command runs, and nested runs started by a
// command share their outermost run's budget). Either limit, a host that ends (a crash, the
// kernel's limits), one that stops answering or reading, or one that sends what does not
// decode ends the run like any other Scheme error; the host and whatever it started are then
// killed and the host reaped.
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
    // A string: its bytes up to the first zero byte. A number_e: its printed form (cut).
    std::string bytes;
};
using scheme_args_t = std::vector<scheme_value_t>;

// A bound command: its result is a Scheme integer, or the empty list for nullopt.
using scheme_command_t = std::function<std::optional<std::int32_t>(const scheme_args_t& args)>;

// At most this many leading arguments reach a command; the rest are ignored.
constexpr std::size_t scheme_max_args = 8;

struct scheme_limits_t {
    std::size_t allocation_bytes = std::size_t(64) << 20;
    std::chrono::milliseconds budget = std::chrono::seconds(10);
    // How long past three times its remaining budget a host may go without a word or leave a
    // message unread (its start, a loaded machine); then the run ends and the host is killed.
    std::chrono::milliseconds silence_margin = std::chrono::seconds(10);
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
