#include "firmware/scheme_machine.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/text.hpp"
#include "firmware/script_channel.hpp"

namespace resources {
namespace {

namespace ch = channel;
using clock_t_ = std::chrono::steady_clock;

std::mutex limits_mutex;
scheme_limits_t limits;

// ---- the budget shared by an outermost run and the runs its commands start ------------------

struct budget_t;

struct run_state_t {
    budget_t* budget = nullptr;
    // The host's CPU time as it last reported it.
    std::uint32_t reported_ms = 0;
};

struct budget_t {
    std::uint32_t limit_ms = 0;
    std::uint64_t finished_ms = 0;
    // The program's work for the runs: commands, host start-ups, dialogs.
    std::uint64_t program_ns = 0;
    // Of which the CPU time of the threads running the runs.
    std::uint64_t thread_ns = 0;
    std::size_t host_starts = 0;
    scheme_limits_t limits;
    std::vector<const run_state_t*> active;

    // What the other runs of the budget and the program have used: the finished runs, the
    // waiting ones and the program's work.
    std::uint32_t others_ms(const run_state_t* self) const {
        std::uint64_t used = finished_ms + program_ns / 1000000;
        for (const run_state_t* run : active)
            if (run != self)
                used += run->reported_ms;
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(used, 0xFFFFFFFFu));
    }
    std::uint32_t remaining_ms(const run_state_t* self, std::uint64_t extra_ns = 0) const
    {
        const std::uint64_t used = std::uint64_t(others_ms(self)) + (self ? self->reported_ms : 0) + extra_ns / 1000000;
        return used >= limit_ms ? 0 : static_cast<std::uint32_t>(limit_ms - used);
    }
};

std::string budget_spent_text(const budget_t& budget)
{
    return "The script used up its time budget of " + std::to_string((budget.limit_ms + 999) / 1000) + " s";
}

// The run whose commands this thread is serving (a nested run shares its budget).
thread_local run_state_t* serving = nullptr;

std::uint64_t thread_cpu_ns()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::uint64_t(t.tv_sec) * 1000000000u + std::uint64_t(t.tv_nsec);
}

// CPU time of this thread that the running command does not count: the runs it started
// (they count their own) and its dialogs.
thread_local std::uint64_t excluded_ns = 0;

// The command this thread runs for a run, and where its CPU time started.
struct command_meter_t {
    run_state_t* run = nullptr;
    std::uint64_t cpu_at_start = 0;
    std::uint64_t excluded_at_start = 0;

    std::uint64_t spent_ns() const
    {
        const std::uint64_t spent = thread_cpu_ns() - cpu_at_start;
        const std::uint64_t excluded = excluded_ns - excluded_at_start;
        return spent > excluded ? spent - excluded : 0;
    }
};
thread_local command_meter_t* metering = nullptr;

thread_local script_run_usage_t last_usage;

// What the runs of this thread ask whether they must stop (script_stop_scope_t).
thread_local const std::function<std::string()>* stop_check = nullptr;

std::string stop_reason()
{
    return stop_check && *stop_check ? (*stop_check)() : std::string();
}

// ---- the host process ---------------------------------------------------------------------

// A started host: its socket and process; ended and waited for at the latest when it goes.
class host_t {
public:
    explicit host_t(const std::string& path) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw std::runtime_error("Cannot start the script interpreter: no socket");
        fd_ = pair[0];
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        ::posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        // The host starts with default signal handling and no blocked signals, whatever the
        // program set for itself, and in a process group of its own, which ends with it.
        sigset_t none;
        sigset_t all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        char* const envp[] = {const_cast<char*>("GUILE_AUTO_COMPILE=0"), const_cast<char*>("LC_ALL=C"), nullptr};
        const int failed = ::posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv, envp);
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (failed != 0) {
            pid_ = -1;
            ::close(fd_);
            throw std::runtime_error("Cannot start the script interpreter " + path + ": " + std::strerror(failed));
        }
    }
    host_t(const host_t&) = delete;
    host_t& operator=(const host_t&) = delete;
    ~host_t() {
        ::close(fd_);
        finish(std::chrono::milliseconds(0));
    }

    // Sends the whole message; false when the host has gone or has not taken it all by the
    // deadline.
    bool send(const std::string& bytes, clock_t_::time_point deadline)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (!wait_until(POLLOUT, deadline))
                return false;
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

    // One message body, or nullopt when the host ended, sent something malformed or said
    // nothing before the deadline.
    std::optional<std::string> receive(clock_t_::time_point deadline) {
        unsigned char head[4];
        if (!read_exact(head, 4, deadline))
            return std::nullopt;
        const std::uint32_t length = ch::length_of(head);
        if (length == 0 || length > ch::max_message)
            return std::nullopt;
        std::string body(length, '\0');
        if (!read_exact(body.data(), length, deadline))
            return std::nullopt;
        return body;
    }

    // Whether the host closed its end of the socket.
    bool closed() const { return closed_; }
    // Why the exchange stopped early (script_stop_scope_t), empty when it did not.
    const std::string& stopped() const { return stopped_; }
    // Whether the host, before finish ended it, ended itself for its time: its watchdog
    // after the budget, or the kernel's CPU limit.
    bool stopped_for_time() const { return stopped_for_time_; }
    // How the host ended on its own ("exit status 5", "signal 31"), empty when finish ended it.
    const std::string& ended_how() const { return ended_how_; }

    // The CPU time the host has used so far (all its threads), or nullopt when it cannot be
    // read.
    std::optional<std::chrono::nanoseconds> cpu_time() const
    {
        if (pid_ < 0)
            return std::nullopt;
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const auto name_end = stat.rfind(')');
        if (name_end == std::string::npos)
            return std::nullopt;
        std::istringstream fields(stat.substr(name_end + 1));
        std::string field;
        // The fields after the name start at the third; user and system time are the 14th and 15th.
        for (int i = 3; i < 14 && fields >> field; ++i) {
        }
        unsigned long long user = 0;
        unsigned long long system = 0;
        if (!(fields >> user >> system))
            return std::nullopt;
        const long ticks = ::sysconf(_SC_CLK_TCK);
        if (ticks <= 0)
            return std::nullopt;
        return std::chrono::nanoseconds((user + system) * 1000000000ull / static_cast<unsigned long long>(ticks));
    }

    // Waits up to `grace` for the host to end, then ends its process group (the host and
    // anything it started) and reaps the host. The host is reaped only after the group is
    // ended, so the group's number cannot have passed to another process.
    void finish(std::chrono::milliseconds grace) {
        if (pid_ < 0)
            return;
        const auto until = clock_t_::now() + grace;
        for (;;) {
            siginfo_t info{};
            const int waited = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
            if (waited < 0 && errno == EINTR)
                continue;
            if (waited == 0 && info.si_pid == pid_) {
                stopped_for_time_ = (info.si_code == CLD_EXITED && info.si_status == ch::exit_budget_spent) ||
                                    ((info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) &&
                                     info.si_status == SIGXCPU);
                ended_how_ = (info.si_code == CLD_EXITED ? "exit status " : "signal ") + std::to_string(info.si_status);
            }
            if (waited < 0 || info.si_pid == pid_ || clock_t_::now() >= until)
                break;
            ::usleep(2000);
        }
        if (::kill(-pid_, SIGKILL) != 0)
            ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    // Whether the socket is ready for `events` before the deadline (and before the thread's
    // runs are told to stop).
    bool wait_until(short events, clock_t_::time_point deadline)
    {
        for (;;) {
            if (!stopped_.empty() || !(stopped_ = stop_reason()).empty())
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_t_::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{fd_, events, 0};
            const long long slice = stop_check ? stop_check_interval.count() : 1000;
            const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), slice)));
            if (polled < 0 && errno != EINTR)
                return false;
            if (polled > 0)
                return true;
        }
    }

    bool read_exact(void* data, std::size_t size, clock_t_::time_point deadline)
    {
        auto* p = static_cast<char*>(data);
        while (size > 0) {
            if (!wait_until(POLLIN, deadline))
                return false;
            const ssize_t n = ::recv(fd_, p, size, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n == 0)
                closed_ = true;
            if (n <= 0)
                return false;
            p += n;
            size -= std::size_t(n);
        }
        return true;
    }

    int fd_ = -1;
    pid_t pid_ = -1;
    bool closed_ = false;
    bool stopped_for_time_ = false;
    std::string ended_how_;
    std::string stopped_;
};

// The position a run that died while reading is reported at: just inside the next form.
std::size_t form_start(const std::string& text, std::size_t position) {
    std::size_t at = std::min(position, text.size());
    while (at < text.size()) {
        const char c = text[at];
        if (c == ';') {
            while (at < text.size() && text[at] != '\n')
                ++at;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            ++at;
        } else {
            break;
        }
    }
    return at + 1;
}

// How long a host may go without a word while it interprets, or take to read what it is
// sent: its remaining CPU budget, with room for a loaded machine, and a margin for its start.
clock_t_::duration silence_allowed(std::uint32_t remaining_ms, std::chrono::milliseconds margin)
{
    return std::chrono::milliseconds(std::uint64_t(remaining_ms) * 3) + margin;
}

std::string host_path_instead;

} // namespace

std::string set_script_host_path(std::string path)
{
    std::lock_guard<std::mutex> lock(limits_mutex);
    return std::exchange(host_path_instead, std::move(path));
}

std::string script_host_path() {
    {
        std::lock_guard<std::mutex> lock(limits_mutex);
        if (!host_path_instead.empty())
            return host_path_instead;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = self.parent_path() / "lumozefra-script";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
#ifdef LZ_SCRIPT_HOST_BUILD_PATH
    if (::access(LZ_SCRIPT_HOST_BUILD_PATH, X_OK) == 0)
        return LZ_SCRIPT_HOST_BUILD_PATH;
#endif
    return {};
}

scheme_limits_t set_scheme_limits(const scheme_limits_t& value) {
    std::lock_guard<std::mutex> lock(limits_mutex);
    return std::exchange(limits, value);
}

scheme_limits_t get_scheme_limits() {
    std::lock_guard<std::mutex> lock(limits_mutex);
    return limits;
}

script_dialog_t::script_dialog_t()
{
    if (!metering)
        return;
    budget_t& budget = *metering->run->budget;
    budget.program_ns += std::uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(budget.limits.dialog_cost).count());
    check_script_budget();
    cpu_at_start_ = thread_cpu_ns();
    active_ = true;
}

script_dialog_t::~script_dialog_t()
{
    if (active_)
        excluded_ns += thread_cpu_ns() - cpu_at_start_;
}

script_stop_scope_t::script_stop_scope_t(std::function<std::string()> stopped)
    : stopped_(std::move(stopped)), previous_(std::exchange(stop_check, &stopped_))
{
}

script_stop_scope_t::~script_stop_scope_t()
{
    stop_check = previous_;
}

script_run_usage_t last_script_run_usage()
{
    return last_usage;
}

void check_script_budget()
{
    if (!metering)
        return;
    if (const std::string reason = stop_reason(); !reason.empty())
        throw script_limit_error_t(reason);
    const budget_t& budget = *metering->run->budget;
    if (budget.remaining_ms(metering->run, metering->spent_ns()) == 0)
        throw script_limit_error_t(budget_spent_text(budget));
}

void scheme_machine_t::bind(std::string name, scheme_command_t command) {
    if (commands_.size() >= channel::max_commands)
        throw std::logic_error("Too many script commands");
    commands_.emplace_back(std::move(name), std::move(command));
}

void scheme_machine_t::run(const std::string& text) const {
    const std::string path = script_host_path();
    if (path.empty())
        throw std::runtime_error("The script interpreter lumozefra-script is missing beside the program");
    if (text.size() > ch::max_message / 2)
        throw scheme_error_t(0);

    const scheme_limits_t limits_now = get_scheme_limits();
    run_state_t self;
    run_state_t* const outer = serving;
    budget_t own_budget;
    if (outer) {
        self.budget = outer->budget;
    } else {
        own_budget.limit_ms = static_cast<std::uint32_t>(
            std::clamp<long long>(limits_now.budget.count(), 0, std::numeric_limits<std::int32_t>::max()));
        own_budget.limits = limits_now;
        self.budget = &own_budget;
    }
    budget_t& budget = *self.budget;
    // A nested run is not started once the tree is out of budget or at one of its caps.
    if (outer && budget.remaining_ms(nullptr, metering ? metering->spent_ns() : 0) == 0)
        throw script_limit_error_t(budget_spent_text(budget));
    if (budget.active.size() >= budget.limits.max_nested_runs)
        throw script_limit_error_t("Script files nest more than " + std::to_string(budget.limits.max_nested_runs) +
                                   " deep");
    if (budget.host_starts >= budget.limits.max_host_starts)
        throw script_limit_error_t("The script runs more than " + std::to_string(budget.limits.max_host_starts) +
                                   " script files");
    ++budget.host_starts;
    budget.active.push_back(&self);
    struct leave_t {
        run_state_t& self;
        bool outermost;
        std::uint64_t cpu_at_start = thread_cpu_ns();
        ~leave_t() {
            auto& active = self.budget->active;
            active.erase(std::remove(active.begin(), active.end(), &self), active.end());
            self.budget->finished_ms += self.reported_ms;
            // The command that started this run does not count its time: the run did.
            excluded_ns += thread_cpu_ns() - cpu_at_start;
            if (outermost)
                last_usage = script_run_usage_t{self.budget->finished_ms, self.budget->program_ns, self.budget->thread_ns};
        }
    } leave{self, !outer};

    ch::start_t start;
    start.budget_ms = budget.limit_ms;
    start.others_ms = budget.others_ms(&self);
    start.allocation_bytes = limits_now.allocation_bytes;
    for (const auto& command : commands_)
        start.commands.push_back(command.first);
    start.text = text;

    // The host's start-up counts: its CPU time up to its first message (it counts its own
    // time from there), or the wall-clock time from its spawn when that cannot be read.
    const auto spawned_at = clock_t_::now();
    bool start_counted = false;
    host_t host(path);
    const auto count_start = [&] {
        if (start_counted)
            return;
        start_counted = true;
        const auto cpu = host.cpu_time();
        const auto spent = cpu ? *cpu : std::chrono::duration_cast<std::chrono::nanoseconds>(clock_t_::now() - spawned_at);
        budget.program_ns += std::uint64_t(spent.count());
    };
    // The program's own work for this run on this thread: everything but the runs its
    // commands start and its dialogs (excluded_ns), the channel to the host included.
    const std::uint64_t thread_at_start = thread_cpu_ns();
    const std::uint64_t excluded_at_start = excluded_ns;
    std::uint64_t charged_ns = 0;
    const auto charge_thread = [&] {
        const std::uint64_t spent = thread_cpu_ns() - thread_at_start;
        const std::uint64_t excluded = excluded_ns - excluded_at_start;
        const std::uint64_t own = spent > excluded ? spent - excluded : 0;
        if (own > charged_ns) {
            budget.program_ns += own - charged_ns;
            budget.thread_ns += own - charged_ns;
            charged_ns = own;
        }
    };
    std::size_t position = 0;
    bool reading = true;
    std::exception_ptr host_error;
    std::optional<ch::end_t> end;
    const auto spend_all = [&] { self.reported_ms = budget.remaining_ms(&self) + self.reported_ms; };

    // Every exchange with the host has a deadline, the start message's too; a command's reply
    // starts a new one.
    auto deadline = clock_t_::now() + silence_allowed(budget.remaining_ms(&self), limits_now.silence_margin);
    if (host.send(ch::encode(start), deadline)) {
        while (!end) {
            const auto body = host.receive(deadline);
            count_start();
            charge_thread();
            const auto message = body ? ch::decode_host_message(*body, commands_.size()) : std::nullopt;
            if (!message) {
                if (clock_t_::now() >= deadline)
                    spend_all();
                break;
            }
            if (message->kind == ch::form_e) {
                reading = message->reading;
                position = static_cast<std::size_t>(std::min<std::uint64_t>(message->position, text.size()));
            } else if (message->kind == ch::end_e) {
                end = message->end;
                self.reported_ms = std::max(self.reported_ms, message->end.cpu_ms);
                position = static_cast<std::size_t>(std::min<std::uint64_t>(message->position, text.size()));
            } else {
                self.reported_ms = std::max(self.reported_ms, message->command.cpu_ms);
                scheme_args_t args;
                for (const auto& a : message->command.arguments) {
                    scheme_value_t value;
                    value.kind = a.kind == ch::integer_arg  ? scheme_value_t::kind_e::integer_e
                                 : a.kind == ch::string_arg ? scheme_value_t::kind_e::string_e
                                 : a.kind == ch::number_arg ? scheme_value_t::kind_e::number_e
                                                            : scheme_value_t::kind_e::other_e;
                    value.integer = a.integer;
                    value.bytes = a.bytes;
                    args.push_back(std::move(value));
                }
                ch::reply_t reply;
                serving = &self;
                command_meter_t meter{&self, thread_cpu_ns(), excluded_ns};
                command_meter_t* const outer_meter = std::exchange(metering, &meter);
                try {
                    const auto result = commands_[message->command.slot].second(args);
                    reply.status = result ? ch::reply_value : ch::reply_empty;
                    reply.value = result.value_or(0);
                } catch (...) {
                    host_error = std::current_exception();
                    reply.status = ch::reply_failed;
                }
                metering = outer_meter;
                serving = outer;
                charge_thread();
                if (!host_error && budget.remaining_ms(&self) == 0) {
                    host_error = std::make_exception_ptr(script_limit_error_t(budget_spent_text(budget)));
                    reply.status = ch::reply_failed;
                }
                reply.others_ms = budget.others_ms(&self);
                deadline = clock_t_::now() + silence_allowed(budget.remaining_ms(&self), limits_now.silence_margin);
                if (!host.send(ch::encode(reply), deadline)) {
                    if (clock_t_::now() >= deadline)
                        spend_all();
                    break;
                }
                if (host_error)
                    break;
            }
        }
    } else if (clock_t_::now() >= deadline) {
        spend_all();
    }
    count_start();
    charge_thread();
    // A host that ended the exchange by closing is given a moment to be seen ending, so how it
    // ended can be told; one told to stop is ended at once.
    const std::string stopped = host.stopped();
    host.finish(std::chrono::milliseconds(!stopped.empty()                                   ? 0
                                          : host_error || (end && end->ending == ch::end_ok) ? 2000
                                          : !end && host.closed()                            ? 1000
                                                                                             : 0));
    if (!stopped.empty() && !end)
        throw script_limit_error_t(stopped);

    if (host_error) {
        try {
            std::rethrow_exception(host_error);
        } catch (const scheme_argument_error_t& refused) {
            throw scheme_error_t(position, refused.what());
        }
    }
    if (end && end->ending == ch::end_ok)
        return;
    if (end && end->ending == ch::end_limit) {
        // The host stops for its allocation limit or for the budget; the budget is named.
        const bool budget_ended = budget.remaining_ms(&self) == 0;
        spend_all();
        if (budget_ended)
            throw script_limit_error_t(budget_spent_text(budget));
    }
    if (!end && host.stopped_for_time()) {
        spend_all();
        throw script_limit_error_t(budget_spent_text(budget));
    }
    if (!end) {
        // Nothing for the person beyond the Scheme error; how the host went is for the debug output.
        const std::string how = host.ended_how().empty() ? std::string("ended by the program") : host.ended_how();
        debug_trace(from_utf8("Script interpreter ended without its report (" + how + ")\n").c_str());
    }
    throw scheme_error_t(!end && reading ? form_start(text, position) : position);
}

} // namespace resources
