// The script host's confinement as the kernel shows it (every thread filtered, no privileges,
// the limits in force), each wall of the sandbox alone, and the program's side of a run against
// stand-in hosts: a deadline on every exchange, and the host and whatever it started killed and
// reaped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "firmware/scheme_machine.hpp"
#include "resource_script_support.hpp"

namespace {

using namespace firmware_test;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of "Name:" in a /proc status text.
std::string status_field(const std::string& status, const std::string& name)
{
    const auto at = status.find("\n" + name + ":");
    if (at == std::string::npos)
        return "?";
    const auto begin = status.find_first_not_of(" \t", at + name.size() + 2);
    return status.substr(begin, status.find('\n', begin) - begin);
}

// The script host this process started (the one run at a time in these tests), or 0.
pid_t running_host()
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = read_text(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(lumozefra-scrip)") == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid())
            return static_cast<pid_t>(std::stoi(name));
    }
    return 0;
}

// Whether a process has ended (gone, or a zombie its new parent has yet to reap), waiting up to
// five seconds for it.
bool ended(pid_t pid)
{
    const auto until = clock_type::now() + 5s;
    do {
        const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || stat.substr(close + 2, 1) == "Z")
            return true;
        std::this_thread::sleep_for(20ms);
    } while (clock_type::now() < until);
    return false;
}

// ---- the self-check -----------------------------------------------------------------------

// The host's own check, as CI runs it: every thread of a confined host (the interpreter's own,
// one made before the filter and one after) shows the filter and no privileges, the host holds
// no file, and each call that reaches outside the host is refused from both threads.
TEST(script_host, the_self_check_finds_every_thread_confined_and_every_call_refused)
{
    const std::string host = resources::script_host_path();
    ASSERT_FALSE(host.empty());
    FILE* out = ::popen((host + " --check-confinement").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string report;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, out))
        report.append(buffer, n);
    const int status = ::pclose(out);
    EXPECT_EQ(status, 0) << report;

    std::set<std::string> lines;
    int tasks = -1;
    int confined = 0;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        lines.insert(line);
        if (line.rfind("tasks ", 0) == 0)
            tasks = std::stoi(line.substr(6));
        if (line.rfind("task ", 0) == 0 && line.size() > 9 && line.substr(line.size() - 9) == " confined")
            ++confined;
    }
    // The main thread, the collector's markers, and the two probing threads.
    EXPECT_GE(tasks, 4) << report;
    EXPECT_EQ(confined, tasks) << report;
    for (const char* call :
         {"execve", "fork", "clone3", "socket", "open", "openat2", "mkdir", "fchmodat", "fchmodat2", "utimensat",
          "setxattr", "mount", "fsopen", "fsmount", "move_mount", "unshare", "setsid", "kill parent", "tgkill parent",
          "pidfd_open", "pidfd_getfd", "pidfd_send_signal", "ptrace", "process_vm_readv", "shmget", "mq_open",
          "io_uring_setup", "memfd_create", "ioctl", "clone thread into a namespace"}) {
        EXPECT_TRUE(lines.count(std::string("before ") + call + " refused")) << call;
        EXPECT_TRUE(lines.count(std::string("after ") + call + " refused")) << call;
    }
    EXPECT_TRUE(lines.count("thread made after the filter"));
    EXPECT_EQ(report.find("ALLOWED"), std::string::npos) << report;
    EXPECT_EQ(report.find("NOT CONFINED"), std::string::npos) << report;
    EXPECT_EQ(report.find(" OPEN"), std::string::npos) << report;
}

// How the self-check is started: as the tests run (root in CI), or by a forked child that
// drops to an unprivileged user first, with supplementary groups and, for the last kind,
// capabilities it hands on (ambient): what a non-root start may bring along.
enum class start_as_e {
    as_tests_run,
    unprivileged,
    unprivileged_with_capabilities
};

struct check_run_t {
    int status = -1;
    std::string report;
};

check_run_t run_self_check(start_as_e start, const char* fault)
{
    const std::string host = resources::script_host_path();
    int out[2];
    if (host.empty() || ::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        if (start != start_as_e::as_tests_run) {
            const gid_t groups[] = {27, 100};
            const unsigned id = 65534;
            if (::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || ::setgroups(2, groups) != 0 ||
                ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0)
                ::_exit(90);
            if (start == start_as_e::unprivileged_with_capabilities) {
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
                for (const int cap : {CAP_SETGID, CAP_NET_RAW}) {
                    caps[CAP_TO_INDEX(cap)].effective |= CAP_TO_MASK(cap);
                    caps[CAP_TO_INDEX(cap)].permitted |= CAP_TO_MASK(cap);
                    caps[CAP_TO_INDEX(cap)].inheritable |= CAP_TO_MASK(cap);
                }
                if (::syscall(SYS_capset, &header, caps) != 0 ||
                    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SETGID, 0, 0) != 0 ||
                    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_NET_RAW, 0, 0) != 0)
                    ::_exit(91);
            }
        }
        std::vector<const char*> argv{host.c_str(), "--check-confinement"};
        if (fault) {
            argv.push_back("--test-fault");
            argv.push_back(fault);
        }
        argv.push_back(nullptr);
        ::execv(host.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(92);
    }
    ::close(out[1]);
    check_run_t run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        run.report.append(buffer, std::size_t(n));
    }
    ::close(out[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

// The self-check is shown each fault it looks for, started as the tests run and by an
// unprivileged user, and must report it: an observer that stops looking would still say the
// confinement holds. Without a fault it holds in every start; the calls through the 32-bit
// entries end the subject (or the kernel has no such entry), from a thread made before the
// filter and one after.
TEST(script_host, the_self_check_reports_each_fault_it_is_shown_whoever_starts_it)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting the check as another user needs root";
    const struct {
        start_as_e start;
        const char* fault;    // null: none
        const char* expected; // a line of the report; null: the confinement holds
    } rows[] = {
        {start_as_e::as_tests_run, nullptr, nullptr},
        {start_as_e::unprivileged, nullptr, nullptr},
        {start_as_e::unprivileged_with_capabilities, nullptr, nullptr},
        {start_as_e::as_tests_run, "unfiltered-thread", "NOT CONFINED: Seccomp 0"},
        {start_as_e::unprivileged, "unfiltered-thread", "NOT CONFINED: Seccomp 0"},
        {start_as_e::as_tests_run, "open-file", "OPEN: /etc/passwd"},
        {start_as_e::unprivileged, "open-file", "OPEN: /etc/passwd"},
        {start_as_e::as_tests_run, "privileges-kept", "NOT CONFINED: CapEff 000001"},
        {start_as_e::unprivileged_with_capabilities, "privileges-kept", "NOT CONFINED: CapEff 0000000000002040"},
        {start_as_e::unprivileged_with_capabilities, "privileges-kept", "Groups 27 100"},
        // An unprivileged start without capabilities has no privileges to keep.
        {start_as_e::unprivileged, "privileges-kept", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.start)) + " " + (row.fault ? row.fault : "no fault"));
        const check_run_t run = run_self_check(row.start, row.fault);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.status << run.report;
        if (!row.expected) {
            EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.report;
            EXPECT_NE(run.report.find("\nconfinement holds\n"), std::string::npos) << run.report;
            EXPECT_EQ(run.report.find("ALLOWED"), std::string::npos) << run.report;
            for (const char* who : {"before", "after"}) {
                for (const char* call : {"access", "faccessat", "faccessat2", "readlinkat", "statx", "sendmsg"})
                    EXPECT_NE(run.report.find(std::string(who) + " " + call + " refused\n"), std::string::npos)
                        << who << " " << call;
#if defined(__x86_64__)
                for (const char* call : {"i386 getpid", "x32 getpid"}) {
                    const std::string line = std::string(who) + " " + call;
                    EXPECT_TRUE(run.report.find(line + " ends the process\n") != std::string::npos ||
                                run.report.find(line + " refused\n") != std::string::npos ||
                                run.report.find(line + " has no entry in this kernel\n") != std::string::npos)
                        << line << "\n"
                        << run.report;
                }
#endif
            }
        } else {
            EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.report;
            EXPECT_NE(run.report.find(row.expected), std::string::npos) << run.report;
            EXPECT_NE(run.report.find("\nconfinement BROKEN\n"), std::string::npos) << run.report;
        }
    }
}

// A host started by the program's own code, seen from outside while it waits for a command:
// the limits the kernel enforces, and on every thread the filter, no new privileges, no
// capabilities and, when the program runs as root, the unprivileged user.
TEST(script_host, a_running_host_is_confined_on_every_thread_under_its_limits)
{
    limits_guard_t guard(5000ms);
    pid_t host = 0;
    std::string limits;
    std::vector<std::string> threads;
    resources::scheme_machine_t machine;
    machine.bind("probe", [&](const resources::scheme_args_t&) -> std::optional<std::int32_t> {
        host = running_host();
        if (host == 0)
            return std::nullopt;
        const std::filesystem::path proc = "/proc/" + std::to_string(host);
        limits = read_text(proc / "limits");
        for (const auto& task : std::filesystem::directory_iterator(proc / "task"))
            threads.push_back(std::string(1, '\n').append(read_text(task.path() / "status")));
        return 0;
    });
    machine.run("(probe)");
    ASSERT_NE(host, 0);

    struct limit_t {
        const char* name;
        const char* soft;
        const char* hard;
    };
    // CPU: the budget's 5 s and 3 s for the start, then 1 s of grace before the kill.
    const limit_t expected[] = {
        {"Max cpu time", "8", "9"},
        {"Max file size", "0", "0"},
        {"Max stack size", "8388608", "8388608"},
        {"Max core file size", "0", "0"},
        {"Max open files", "64", "64"},
        {"Max address space", "1610612736", "1610612736"},
    };
    for (const limit_t& limit : expected) {
        const auto at = limits.find(std::string("\n") + limit.name + " ");
        ASSERT_NE(at, std::string::npos) << limit.name;
        std::istringstream values(limits.substr(at + 1 + std::strlen(limit.name)));
        std::string soft;
        std::string hard;
        values >> soft >> hard;
        EXPECT_EQ(soft, limit.soft) << limit.name;
        EXPECT_EQ(hard, limit.hard) << limit.name;
    }

    // The main thread, the watchdog and the collector's markers.
    EXPECT_GE(threads.size(), 3u);
    const std::string nobody = std::to_string(65534);
    for (const std::string& status : threads) {
        SCOPED_TRACE(status_field(status, "Pid"));
        EXPECT_EQ(status_field(status, "Seccomp"), "2");
        EXPECT_EQ(status_field(status, "Seccomp_filters"), "1");
        EXPECT_EQ(status_field(status, "NoNewPrivs"), "1");
        EXPECT_EQ(status_field(status, "CapEff"), "0000000000000000");
        EXPECT_EQ(status_field(status, "CapPrm"), "0000000000000000");
        if (::geteuid() == 0) {
            EXPECT_EQ(status_field(status, "CapBnd"), "0000000000000000");
            EXPECT_EQ(status_field(status, "Uid"), nobody + "\t" + nobody + "\t" + nobody + "\t" + nobody);
            EXPECT_EQ(status_field(status, "Gid"), nobody + "\t" + nobody + "\t" + nobody + "\t" + nobody);
            EXPECT_EQ(status_field(status, "Groups"), "");
        }
    }
}

// ---- each wall alone ----------------------------------------------------------------------

struct wall_case_t {
    const char* binding;
    const char* script; // @DIR@: a folder the host may write to
    bool leaves_mark;   // what the call does when let through: makes @DIR@/mark
};

class script_host_filter_alone : public ::testing::TestWithParam<wall_case_t> {};

// A binding of Guile's added back to the script's module: the system-call filter still refuses
// what it reaches for. The same host without its filter lets the call through, so each row shows
// a real escape stopped by the filter alone.
TEST_P(script_host_filter_alone, refuses_the_call_of_a_binding_added_back)
{
    const std::string binding = std::string("--test-binding ") + GetParam().binding;
    for (const bool filter : {true, false}) {
        SCOPED_TRACE(filter ? "with the filter" : "without the filter");
        host_stand_in_t host(real_host_with(filter ? binding : "--test-without-filter " + binding));
        std::string script = GetParam().script;
        if (const auto at = script.find("@DIR@"); at != std::string::npos)
            script.replace(at, 5, host.dir().string());
        resources::scheme_machine_t machine;
        bool refused = false;
        try {
            machine.run(script);
        } catch (const resources::scheme_error_t&) {
            refused = true;
        }
        const bool marked = std::filesystem::exists(host.dir() / "mark");
        EXPECT_EQ(refused, filter);
        EXPECT_EQ(marked, !filter && GetParam().leaves_mark);
    }
}

const wall_case_t filter_cases[] = {
    // system answers a process that could not start with a status, not an error.
    {"system", "(unless (eqv? 0 (system \"/usr/bin/touch @DIR@/mark\")) (error \"refused\"))", true},
    {"open-output-file", "(open-output-file \"@DIR@/mark\")", true},
    {"mkdir", "(mkdir \"@DIR@/mark\")", true},
    {"open-input-file", "(open-input-file \"/etc/hostname\")", false},
    {"socket", "(socket 2 1 0)", false},
};

INSTANTIATE_TEST_SUITE_P(bindings, script_host_filter_alone, ::testing::ValuesIn(filter_cases),
                         [](const auto& info) {
                             std::string name = info.param.binding;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- the program's side against stand-in hosts -------------------------------------------

// Messages as a shell's printf writes them.
const std::string form_message = "\\012\\000\\000\\000F\\001\\000\\000\\000\\000\\000\\000\\000\\000";
const std::string command_message = "\\007\\000\\000\\000C\\000\\000\\000\\000\\000\\000";
const std::string end_message = "\\016\\000\\000\\000E\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000";

// An end message for the limit at position 0, with the CPU milliseconds the host reports.
std::string limit_end(std::uint32_t cpu_ms)
{
    std::string message = "\\016\\000\\000\\000E\\002";
    for (int i = 0; i < 8; ++i)
        message += "\\000";
    for (int i = 0; i < 4; ++i) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", (cpu_ms >> (8 * i)) & 0xFFu);
        message += octal;
    }
    return message;
}

// A stand-in that only SIGKILL ends, records its process id and leaves a child of its own. It
// ends itself after 30 s, so a run without a deadline fails the test instead of holding it.
std::string stand_in(const std::string& behaviour)
{
    return "trap '' HUP INT QUIT TERM PIPE USR1 USR2 ALRM\n"
           "echo $$ > '@DIR@/host.pid'\n"
           "sleep 600 < /dev/null > /dev/null &\n"
           "echo $! > '@DIR@/child.pid'\n"
           "(sleep 30; kill -KILL $$) < /dev/null > /dev/null &\n" +
           behaviour;
}

// The budget leaves a silent host 3 x 100 ms and the margin.
constexpr auto stand_in_budget = 100ms;
constexpr auto stand_in_margin = 1200ms;
constexpr auto stand_in_silence = 3 * stand_in_budget + stand_in_margin;

struct stand_in_case_t {
    const char* name;
    std::string behaviour;
    std::size_t text_bytes;
    bool waits_for_the_deadline;
    // The run ends by the budget, named, rather than as a Scheme error.
    bool budget_named = false;
};

class script_host_stand_in : public ::testing::TestWithParam<stand_in_case_t> {};

// Whatever the host does, the run ends: at once for what does not decode or an ended host, by
// the deadline for one that says nothing, never reads or floods without end. A host that stops
// for the budget has it named; every other end is a Scheme error. Then the host is gone and
// reaped, and the child it started is ended too.
TEST_P(script_host_stand_in, ends_the_run_and_the_host)
{
    limits_guard_t guard(stand_in_budget, stand_in_margin);
    host_stand_in_t host(stand_in(GetParam().behaviour));

    resources::scheme_machine_t machine;
    machine.bind("probe", [](const resources::scheme_args_t&) { return std::optional<std::int32_t>(1); });
    const auto start = clock_type::now();
    const std::string text = std::string(GetParam().text_bytes, ' ') + "(probe)";
    if (GetParam().budget_named) {
        try {
            machine.run(text);
            ADD_FAILURE() << "the run did not end";
        } catch (const resources::script_limit_error_t& e) {
            EXPECT_STREQ(e.what(), "The script used up its time budget of 1 s");
        }
    } else {
        EXPECT_THROW(machine.run(text), resources::scheme_error_t);
    }
    const auto took = clock_type::now() - start;
    if (GetParam().waits_for_the_deadline) {
        // The budget already spent (the host's start-up, the command's CPU time) shortens the
        // wait, by at most the budget itself.
        EXPECT_GE(took, stand_in_silence - stand_in_budget);
        EXPECT_LT(took, stand_in_silence + 10s);
    } else {
        EXPECT_LT(took, stand_in_silence);
    }

    const pid_t pid = std::stoi(read_text(host.dir() / "host.pid"));
    const pid_t child = std::stoi(read_text(host.dir() / "child.pid"));
    EXPECT_EQ(::kill(pid, 0), -1) << "the host is still there, or not reaped";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(ended(child)) << "the host's own child lives on";
}

const stand_in_case_t stand_in_cases[] = {
    {"silent", "exec sleep 600", 0, true},
    // More than a socket holds: the start message cannot be sent whole.
    {"never_reads", "exec sleep 600", std::size_t(4) << 20, true},
    {"floods_with_forms", "while :; do printf '" + form_message + "'; done", 0, true},
    // The reply to the command starts a new deadline, which passes too.
    {"silent_after_a_command", "printf '" + command_message + "'; exec sleep 600", 0, true},
    {"sends_garbage", "printf 'GARBAGE!'; exec sleep 600", 0, false},
    {"sends_an_unknown_message", "printf '\\003\\000\\000\\000Zzz'; exec sleep 600", 0, false},
    {"ends_at_once", "exit 0", 0, false},
    // The end message's CPU time decides: past the budget it was the budget, below it the
    // host's allocation limit.
    {"stops_for_the_budget", "printf '" + limit_end(1000) + "'; exec sleep 600", 0, false, true},
    {"stops_at_its_allocation_limit", "printf '" + limit_end(0) + "'; exec sleep 600", 0, false},
    // Its watchdog's exit, and the kernel's CPU limit.
    {"watchdog_ends_it", "exit 3", 0, false, true},
    {"cpu_limit_ends_it", "kill -XCPU $$", 0, false, true},
    {"killed_otherwise", "kill -SEGV $$", 0, false},
};

INSTANTIATE_TEST_SUITE_P(hosts, script_host_stand_in, ::testing::ValuesIn(stand_in_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A command that takes longer than the host may stay silent: its reply gives the host a new
// deadline, and the host's answer after it ends the run normally.
TEST(script_host_stand_in_deadline, a_reply_renews_it)
{
    limits_guard_t guard(stand_in_budget, stand_in_margin);
    host_stand_in_t host("length=$(head -c 4 | od -An -tu4)\n"
                         "head -c $length > /dev/null\n"
                         "printf '" +
                         command_message +
                         "'\n"
                         "head -c 14 > /dev/null\n"
                         "printf '" +
                         end_message + "'\n");
    int calls = 0;
    resources::scheme_machine_t machine;
    machine.bind("slow", [&](const resources::scheme_args_t&) {
        ++calls;
        std::this_thread::sleep_for(stand_in_silence + 500ms);
        return std::optional<std::int32_t>(1);
    });
    EXPECT_NO_THROW(machine.run("(slow)"));
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace {

std::uint64_t this_thread_cpu_ns()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::uint64_t(t.tv_sec) * 1000000000u + std::uint64_t(t.tv_nsec);
}

// A host that asks 20,000 commands and reports no time of its own: the program's work on the
// channel (reading, decoding and answering each one) is charged to the run as well as the
// commands' own time, so nearly all the CPU time the run took on this thread is charged.
TEST(script_host_stand_in_usage, the_program_work_on_the_channel_is_charged)
{
    limits_guard_t guard(10s);
    host_stand_in_t host("exec 3<&0\ncat <&3 > /dev/null &\ncat '@DIR@/flood.bin'\nexit 0");
    {
        std::string flood;
        const std::string command("\007\000\000\000C\000\000\000\000\000\000", 11);
        for (int i = 0; i < 20000; ++i)
            flood += command;
        flood += std::string("\016\000\000\000E", 5) + std::string(13, '\0');
        std::ofstream(host.dir() / "flood.bin", std::ios::binary) << flood;
    }
    int served = 0;
    resources::scheme_machine_t machine;
    machine.bind("probe", [&served](const resources::scheme_args_t&) {
        ++served;
        return std::optional<std::int32_t>(1);
    });
    const std::uint64_t before = this_thread_cpu_ns();
    machine.run("(probe)");
    const std::uint64_t took = this_thread_cpu_ns() - before;
    const resources::script_run_usage_t usage = resources::last_script_run_usage();
    std::printf("[ figures  ] 20000 commands: thread %.1f ms, charged %.1f ms\n", double(took) / 1e6,
                double(usage.thread_ns) / 1e6);
    EXPECT_EQ(served, 20000);
    EXPECT_EQ(usage.host_ms, 0u);
    EXPECT_GE(usage.thread_ns, took * 8 / 10);
    EXPECT_LE(usage.thread_ns, took);
}

} // namespace
