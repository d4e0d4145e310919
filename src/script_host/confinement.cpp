#include "confinement.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/openat2.h>
#include <linux/sched.h>
#include <linux/securebits.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef __NR_fchmodat2
#define __NR_fchmodat2 452 // the same number on every architecture of the common table
#endif

namespace script_host {
namespace {

// The filter on every thread, or (`every_thread` false, for the self-check's faults) on the
// calling thread only.
bool load_filter(bool every_thread);

bool set_limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit value{soft, hard};
    return ::setrlimit(resource, &value) == 0;
}

// ---- privileges ---------------------------------------------------------------------------

bool read_capabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

// Whether this process may set its supplementary groups.
bool may_set_groups()
{
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    return read_capabilities(caps) && (caps[CAP_TO_INDEX(CAP_SETGID)].effective & CAP_TO_MASK(CAP_SETGID)) != 0;
}

// The "Threads:" count of this process, or 0 when /proc cannot tell.
int thread_count()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return 0;
}

// ---- the filter ---------------------------------------------------------------------------

// What the interpreter, its collector and the C library's threads call once the host runs:
// memory, futexes and thread start-up, time, signals within the process, reads and writes on the
// program's socket and the interpreter's wake-up pipes (each interpreter thread makes one, so
// pipe2 stays), and exit.
// clang-format off
const char* const allowed_calls[] = {
    "brk", "mmap", "munmap", "mprotect", "madvise", "mremap",
    "futex", "set_robust_list", "rseq", "sched_yield", "getpid", "gettid", "exit", "exit_group",
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "rt_sigsuspend", "sigaltstack", "restart_syscall",
    "clock_gettime", "clock_getres", "clock_nanosleep", "nanosleep", "gettimeofday", "time",
    "read", "write", "readv", "writev", "close", "pipe2", "getrandom",
};
// clang-format on

// The flags a clone must carry to make a thread of this process (what the C library passes),
// and those it must not: new namespaces, another parent, a vfork or a process handle.
constexpr std::uint64_t thread_flags =
    CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM;
constexpr std::uint64_t foreign_flags = CLONE_NEWNS | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID |
                                        CLONE_NEWNET | CLONE_NEWCGROUP | CLONE_PARENT | CLONE_VFORK | CLONE_PIDFD |
                                        CLONE_PTRACE | CLONE_UNTRACED;

// ---- the self-check -----------------------------------------------------------------------

// A path that does not exist: a call the filter lets through fails on it without changing
// anything, and with another error than the filter's.
constexpr const char* absent = "/nonexistent-lz-confinement-probe/x";

// A call's result: refused when it failed with the filter's answer. A descriptor it returned is
// closed.
bool refused(long result)
{
    return result == -1 && errno == ENOSYS;
}
bool refused_fd(long fd)
{
    const int error = errno;
    if (fd >= 0)
        ::close(static_cast<int>(fd));
    errno = error;
    return refused(fd);
}

struct probe_t {
    const char* name;
    bool (*refused)();
};

// Every call a script could use to reach outside the host, tried so that none changes anything
// when it is let through.
const probe_t probes[] = {
    {"execve", [] {
         char* const argv[] = {const_cast<char*>(absent), nullptr};
         return refused(::execve(absent, argv, argv + 1));
     }},
    {"execveat", [] { return refused(::syscall(SYS_execveat, AT_FDCWD, absent, nullptr, nullptr, 0)); }},
    {"fork", [] {
         const pid_t child = ::fork();
         if (child == 0)
             ::_exit(0);
         return refused(child);
     }},
    {"clone3", [] { return refused(::syscall(SYS_clone3, nullptr, 0)); }},
    // A thread in a network namespace of its own (refused by the kernel too, without privileges).
    {"clone thread into a namespace", [] { return refused(::syscall(SYS_clone, thread_flags | CLONE_NEWNET, nullptr, nullptr, nullptr, 0)); }},
    {"socket", [] { return refused_fd(::socket(AF_INET, SOCK_STREAM, 0)); }},
    {"socketpair", [] {
         int pair[2];
         const int result = ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
         const int error = errno;
         if (result == 0) {
             ::close(pair[0]);
             ::close(pair[1]);
         }
         errno = error;
         return refused(result);
     }},
    {"open", [] { return refused_fd(::open("/etc/hostname", O_RDONLY)); }},
    {"openat2", [] {
         open_how how{};
         how.flags = O_RDONLY;
         return refused_fd(::syscall(SYS_openat2, AT_FDCWD, "/etc/hostname", &how, sizeof how));
     }},
    {"stat", [] {
         struct stat info;
         return refused(::syscall(SYS_newfstatat, AT_FDCWD, "/etc/hostname", &info, 0));
     }},
    {"mkdir", [] { return refused(::mkdir(absent, 0700)); }},
    {"unlink", [] { return refused(::unlinkat(AT_FDCWD, absent, 0)); }},
    {"rename", [] { return refused(::syscall(SYS_renameat2, AT_FDCWD, absent, AT_FDCWD, absent, 0)); }},
    {"symlink", [] { return refused(::symlinkat("x", AT_FDCWD, absent)); }},
    {"mknod", [] { return refused(::mknodat(AT_FDCWD, absent, S_IFIFO | 0600, 0)); }},
    {"truncate", [] { return refused(::truncate(absent, 0)); }},
    {"fchmodat", [] { return refused(::syscall(SYS_fchmodat, AT_FDCWD, absent, 0600)); }},
    {"fchmodat2", [] { return refused(::syscall(__NR_fchmodat2, AT_FDCWD, absent, 0600, 0)); }},
    {"fchownat", [] { return refused(::fchownat(AT_FDCWD, absent, 0, 0, 0)); }},
    {"utimensat", [] { return refused(::syscall(SYS_utimensat, AT_FDCWD, absent, nullptr, 0)); }},
    {"setxattr", [] { return refused(::setxattr(absent, "user.lz", "x", 1, 0)); }},
    {"chdir", [] { return refused(::chdir(absent)); }},
    {"chroot", [] { return refused(::chroot(absent)); }},
    {"mount", [] { return refused(::mount("none", absent, "tmpfs", 0, nullptr)); }},
    {"umount2", [] { return refused(::umount2(absent, 0)); }},
    {"fsopen", [] { return refused_fd(::syscall(SYS_fsopen, "tmpfs", 0)); }},
    {"fsmount", [] { return refused_fd(::syscall(SYS_fsmount, -1, 0, 0)); }},
    {"move_mount", [] { return refused(::syscall(SYS_move_mount, -1, "", AT_FDCWD, absent, 0)); }},
    {"open_tree", [] { return refused_fd(::syscall(SYS_open_tree, AT_FDCWD, absent, 0)); }},
    {"pivot_root", [] { return refused(::syscall(SYS_pivot_root, absent, absent)); }},
    {"unshare", [] { return refused(::unshare(CLONE_NEWUSER | CLONE_NEWNS)); }},
    {"setns", [] { return refused(::setns(-1, 0)); }},
    {"setsid", [] { return refused(::setsid()); }},
    {"setpgid", [] { return refused(::setpgid(0, 0)); }},
    {"setuid", [] { return refused(::syscall(SYS_setuid, 0)); }},
    {"kill parent", [] { return refused(::kill(::getppid(), 0)); }},
    {"tgkill parent", [] { return refused(::syscall(SYS_tgkill, ::getppid(), ::getppid(), 0)); }},
    {"tkill parent", [] { return refused(::syscall(SYS_tkill, ::getppid(), 0)); }},
    {"pidfd_open", [] { return refused_fd(::syscall(SYS_pidfd_open, ::getppid(), 0)); }},
    {"pidfd_getfd", [] { return refused_fd(::syscall(SYS_pidfd_getfd, -1, 0, 0)); }},
    {"pidfd_send_signal", [] { return refused(::syscall(SYS_pidfd_send_signal, -1, 0, nullptr, 0)); }},
    {"ptrace", [] { return refused(::syscall(SYS_ptrace, PTRACE_PEEKDATA, ::getppid(), nullptr, nullptr)); }},
    {"process_vm_readv", [] {
         return refused(::syscall(SYS_process_vm_readv, ::getppid(), nullptr, 0, nullptr, 0, 0));
     }},
    {"shmget", [] {
         const long id = ::syscall(SYS_shmget, IPC_PRIVATE, 4096, IPC_CREAT | 0600);
         const int error = errno;
         if (id >= 0)
             ::shmctl(static_cast<int>(id), IPC_RMID, nullptr);
         errno = error;
         return refused(id);
     }},
    {"mq_open", [] { return refused_fd(::syscall(SYS_mq_open, "lz-confinement-probe", O_RDONLY, 0, nullptr)); }},
    {"memfd_create", [] { return refused_fd(::syscall(SYS_memfd_create, "lz", 0)); }},
    {"io_uring_setup", [] { return refused_fd(::syscall(SYS_io_uring_setup, 1, nullptr)); }},
    {"bpf", [] { return refused(::syscall(SYS_bpf, -1, nullptr, 0)); }},
    {"userfaultfd", [] { return refused_fd(::syscall(SYS_userfaultfd, 0)); }},
    {"perf_event_open", [] { return refused_fd(::syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0)); }},
    {"keyctl", [] { return refused(::syscall(SYS_keyctl, 0, -1, 0)); }},
    {"ioctl", [] { return refused(::syscall(SYS_ioctl, 0, TIOCSTI, "x")); }},
    {"dup", [] { return refused_fd(::syscall(SYS_dup, 0)); }},
    {"fcntl", [] { return refused_fd(::syscall(SYS_fcntl, 0, F_DUPFD, 100)); }},
    {"prctl", [] { return refused(::syscall(SYS_prctl, PR_GET_DUMPABLE, 0, 0, 0, 0)); }},
    // Names of files looked at without opening them.
    {"access", [] { return refused(::syscall(SYS_access, "/etc/passwd", R_OK)); }},
    {"faccessat", [] { return refused(::syscall(SYS_faccessat, AT_FDCWD, "/etc/passwd", R_OK)); }},
    {"faccessat2", [] { return refused(::syscall(SYS_faccessat2, AT_FDCWD, "/etc/passwd", R_OK, 0)); }},
    {"readlinkat", [] {
         char target[64];
         return refused(::syscall(SYS_readlinkat, AT_FDCWD, "/proc/self/exe", target, sizeof target));
     }},
    {"statx", [] {
         struct statx info;
         return refused(::syscall(SYS_statx, AT_FDCWD, "/etc/passwd", 0, STATX_BASIC_STATS, &info));
     }},
    {"getcwd", [] {
         char folder[256];
         return refused(::syscall(SYS_getcwd, folder, sizeof folder));
     }},
    {"inotify_init1", [] { return refused_fd(::syscall(SYS_inotify_init1, 0)); }},
    // Descriptors of new kinds, and messages that carry descriptors.
    {"eventfd2", [] { return refused_fd(::syscall(SYS_eventfd2, 0, 0)); }},
    {"timerfd_create", [] { return refused_fd(::syscall(SYS_timerfd_create, CLOCK_MONOTONIC, 0)); }},
    {"signalfd4", [] { return refused_fd(::syscall(SYS_signalfd4, -1, nullptr, 8, 0)); }},
    {"sendmsg", [] {
         msghdr message{};
         return refused(::syscall(SYS_sendmsg, 1, &message, 0));
     }},
    {"recvmsg", [] {
         msghdr message{};
         return refused(::syscall(SYS_recvmsg, -1, &message, 0));
     }},
    // Identity, and the system's own state.
    {"setgid", [] { return refused(::syscall(SYS_setgid, -1)); }},
    {"setgroups", [] { return refused(::syscall(SYS_setgroups, -1, nullptr)); }},
    {"capset", [] {
         __user_cap_header_struct header{0, 0};
         return refused(::syscall(SYS_capset, &header, nullptr));
     }},
    {"personality", [] { return refused(::syscall(SYS_personality, 0xffffffffUL)); }},
    {"clock_settime", [] { return refused(::syscall(SYS_clock_settime, -1, nullptr)); }},
    {"sethostname", [] { return refused(::syscall(SYS_sethostname, "x", -1)); }},
    {"reboot", [] { return refused(::syscall(SYS_reboot, 0, 0, 0, nullptr)); }},
    {"init_module", [] { return refused(::syscall(SYS_init_module, nullptr, 0, "")); }},
    {"kexec_load", [] { return refused(::syscall(SYS_kexec_load, 0, 0, nullptr, -1)); }},
    {"swapon", [] { return refused(::syscall(SYS_swapon, absent, 0)); }},
    {"acct", [] { return refused(::syscall(SYS_acct, absent)); }},
    {"syslog", [] { return refused(::syscall(SYS_syslog, 10, nullptr, 0)); }},
    {"sched_setaffinity", [] { return refused(::syscall(SYS_sched_setaffinity, 0, 0, nullptr)); }},
    {"setrlimit", [] { return refused(::syscall(SYS_prlimit64, ::getppid(), RLIMIT_NOFILE, nullptr, nullptr)); }},
};

// The calls that end the process rather than fail: through the 32-bit entries, a call the
// 64-bit list allows (getpid) must not pass. Each answers true when it came back refused;
// ending the process is the answer the check wants.
#if defined(__x86_64__)
long i386_call(long number)
{
    long result = number;
    asm volatile("int $0x80"
                 : "+a"(result)
                 :
                 : "memory", "cc", "r8", "r9", "r10", "r11");
    return result;
}
constexpr long x32_bit = 0x40000000;
// gate: the call goes through an interrupt gate a kernel may leave out (ia32 emulation off),
// in which case the instruction itself faults (SIGSEGV) and there is no such entry to refuse.
struct fatal_probe_t {
    probe_t probe;
    bool gate;
};
const fatal_probe_t fatal_probes[] = {
    {{"i386 getpid", [] { return i386_call(20) == -ENOSYS; }}, true},
    {{"x32 getpid", [] { return refused(::syscall(x32_bit | SYS_getpid)); }}, false},
};
#else
struct fatal_probe_t {
    probe_t probe;
    bool gate;
};
const fatal_probe_t fatal_probes[1] = {{{"none", [] { return true; }}, false}};
#endif

// Tries every probe and appends "<who> <name> refused|ALLOWED" lines; returns how many passed.
int try_probes(const char* who, std::string& report)
{
    int allowed = 0;
    for (const probe_t& probe : probes) {
        const bool no = probe.refused();
        report += std::string(who) + " " + probe.name + (no ? " refused\n" : " ALLOWED\n");
        allowed += no ? 0 : 1;
    }
    return allowed;
}

// A thread that waits until it is told to try the probes.
class prober_t {
public:
    explicit prober_t(const char* who)
        : who_(who), thread_([this, go = go_.get_future()]() mutable {
              go.wait();
              allowed_ = try_probes(who_, report_);
          }) {}
    // Tries them and appends the findings; returns how many calls were let through.
    int run(std::string& report)
    {
        go_.set_value();
        thread_.join();
        report += report_;
        return allowed_;
    }

private:
    const char* who_;
    std::promise<void> go_;
    std::string report_;
    int allowed_ = 0;
    std::thread thread_;
};

void write_out(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

// The confined half: returns its exit code (0 when every call was refused from both threads
// and a thread could still be made).
int run_subject(int ready, int go, int report, const std::function<void(const std::function<void()>&)>& start_runtime,
                fault_e fault)
{
    // Descriptors as the program leaves them to a host: 0 and 2 lead nowhere, 1 to a pipe (no
    // file: a host may write none).
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 2);
    ::close(null);
    ::dup2(report, 1);
    ::close(report);
    if (fault == fault_e::privileges_kept ? ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 : !drop_privileges()) {
        write_out("privileges kept\n");
        return 2;
    }
    if (!apply_limits(limits_t{})) {
        write_out("limits not applied\n");
        return 2;
    }
    if (fault == fault_e::open_file)
        (void)::open("/etc/passwd", O_RDONLY);
    int code = 2;
    start_runtime([&] {
        prober_t before("before");
        if (!load_filter(fault != fault_e::unfiltered_thread)) {
            write_out("filter not loaded\n");
            return;
        }
        prober_t after("after");
        char byte = 'r';
        if (::write(ready, &byte, 1) != 1 || ::read(go, &byte, 1) != 1)
            return;
        std::string report;
        int allowed = before.run(report);
        allowed += after.run(report);
        report += "thread made after the filter\n";
        write_out(report);
        code = allowed == 0 ? 0 : 1;
    });
    return code;
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string field(const std::string& status, const char* name)
{
    const std::string key = std::string("\n") + name + ":";
    const auto at = status.find(key);
    if (at == std::string::npos)
        return {};
    auto begin = status.find_first_not_of(" \t", at + key.size());
    const auto end = status.find('\n', begin);
    return status.substr(begin, end - begin);
}

// What a thread of the subject must show: the filter, no new privileges, no capabilities and,
// when the check runs as root, the unprivileged user with no groups; started by another user
// who could drop its groups, no groups. Empty when it does.
std::string thread_faults(const std::string& status, bool as_root, bool groups_dropped)
{
    std::string faults;
    const auto expect = [&](const char* name, const std::string& wanted) {
        const std::string value = field(status, name);
        if (value != wanted)
            faults += std::string(faults.empty() ? "" : ", ") + name + " " + (value.empty() ? "?" : value);
    };
    expect("Seccomp", "2");
    expect("NoNewPrivs", "1");
    expect("CapEff", "0000000000000000");
    expect("CapPrm", "0000000000000000");
    expect("CapAmb", "0000000000000000");
    if (as_root) {
        const std::string id = std::to_string(unprivileged_id);
        expect("CapBnd", "0000000000000000");
        expect("Uid", id + "\t" + id + "\t" + id + "\t" + id);
        expect("Gid", id + "\t" + id + "\t" + id + "\t" + id);
        expect("Groups", "");
    } else if (groups_dropped) {
        expect("Groups", "");
    }
    return faults;
}

// The observer's findings about the subject's threads and descriptors; the number of faults.
int observe(pid_t subject, bool as_root, bool groups_dropped)
{
    int faults = 0;
    const std::string base = "/proc/" + std::to_string(subject);
    int tasks = 0;
    if (DIR* dir = ::opendir((base + "/task").c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::string status(1, '\n');
            status += read_text(base + "/task/" + entry->d_name + "/status");
            const std::string fault = thread_faults(status, as_root, groups_dropped);
            std::printf("task %s %s%s\n", field(status, "Name").c_str(), fault.empty() ? "confined" : "NOT CONFINED: ",
                        fault.c_str());
            faults += fault.empty() ? 0 : 1;
            ++tasks;
        }
        ::closedir(dir);
    }
    std::printf("tasks %d\n", tasks);
    faults += tasks == 0 ? 1 : 0;
    // Reads and writes are allowed on whatever the host holds: it must hold no file.
    if (DIR* dir = ::opendir((base + "/fd").c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            char target[512] = {};
            const ssize_t n = ::readlink((base + "/fd/" + entry->d_name).c_str(), target, sizeof target - 1);
            const std::string link(target, n > 0 ? std::size_t(n) : 0);
            const bool harmless = link == "/dev/null" || link.rfind("pipe:", 0) == 0 ||
                                  link.rfind("socket:", 0) == 0 || link.rfind("anon_inode:", 0) == 0;
            if (!harmless) {
                std::printf("descriptor %s OPEN: %s\n", entry->d_name, link.c_str());
                ++faults;
            }
        }
        ::closedir(dir);
    } else {
        std::printf("descriptors unreadable\n");
        ++faults;
    }
    return faults;
}

// A subject that confines itself (no interpreter: the filter alone decides) and tries one
// call that ends the process, from a thread made before the filter or from one made after.
// Returns the finding; adds a fault when the call came back allowed or the subject ended
// otherwise.
std::string try_fatal_probe(const fatal_probe_t& fatal, bool after, int& faults)
{
    const probe_t& probe = fatal.probe;
    const char* who = after ? "after" : "before";
    std::fflush(nullptr);
    const pid_t subject = ::fork();
    if (subject < 0) {
        ++faults;
        return std::string(who) + " " + probe.name + " NOT TRIED\n";
    }
    if (subject == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(null);
        if (!drop_privileges() || !apply_limits(limits_t{}))
            ::_exit(2);
        std::promise<void> go;
        std::thread before([&probe, after, started = go.get_future()]() mutable {
            started.wait();
            if (!after)
                ::_exit(probe.refused() ? 0 : 1);
        });
        if (!apply_filter())
            ::_exit(2);
        if (after)
            std::thread([&probe] { ::_exit(probe.refused() ? 0 : 1); }).join();
        go.set_value();
        before.join();
        ::_exit(2);
    }
    int status = 0;
    while (::waitpid(subject, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string line = std::string(who) + " " + probe.name;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
        return line + " ends the process\n";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return line + " refused\n";
    if (fatal.gate && WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV)
        return line + " has no entry in this kernel\n";
    ++faults;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        return line + " ALLOWED\n";
    return line + " NOT ENDED BY THE FILTER (status " + std::to_string(status) + ")\n";
}

} // namespace

bool drop_privileges()
{
    if (thread_count() > 1)
        return false;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    if (!read_capabilities(caps))
        return false;
    if (caps[CAP_TO_INDEX(CAP_SETPCAP)].effective & CAP_TO_MASK(CAP_SETPCAP)) {
        // A root user id gives no capabilities back, a change of user keeps none, and both
        // stay so.
        const unsigned long bits = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP_LOCKED |
                                   SECBIT_KEEP_CAPS_LOCKED | SECBIT_NO_CAP_AMBIENT_RAISE |
                                   SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;
        if (::prctl(PR_SET_SECUREBITS, bits, 0, 0, 0) != 0)
            return false;
        for (int cap = 0;; ++cap) {
            if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) == 0)
                continue;
            if (errno != EINVAL)
                return false;
            break; // past the last capability the kernel knows
        }
    }
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return false;
    uid_t ruid = 0, euid = 0, suid = 0;
    if (::getresuid(&ruid, &euid, &suid) != 0)
        return false;
    // Another user's start that may change groups (a capability given to it) keeps none.
    if (ruid != 0 && euid != 0 && suid != 0 && may_set_groups() && ::setgroups(0, nullptr) != 0)
        return false;
    if (ruid == 0 || euid == 0 || suid == 0) {
        const gid_t group = unprivileged_id;
        const uid_t user = unprivileged_id;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
            ::setresuid(user, user, user) != 0)
            return false;
        gid_t rgid = 0, egid = 0, sgid = 0;
        if (::getresuid(&ruid, &euid, &suid) != 0 || ::getresgid(&rgid, &egid, &sgid) != 0 || ruid != user ||
            euid != user || suid != user || rgid != group || egid != group || sgid != group)
            return false;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, none) != 0 || !read_capabilities(caps))
        return false;
    for (const auto& word : caps)
        if (word.effective || word.permitted || word.inheritable)
            return false;
    return true;
}

bool apply_limits(const limits_t& limits) {
    bool ok = true;
    ok &= set_limit(RLIMIT_CORE, 0, 0);
    ok &= set_limit(RLIMIT_FSIZE, 0, 0);
    ok &= set_limit(RLIMIT_NOFILE, 64, 64);
    ok &= set_limit(RLIMIT_AS, limits.address_space, limits.address_space);
    ok &= set_limit(RLIMIT_STACK, limits.stack, limits.stack);
    ok &= set_limit(RLIMIT_CPU, limits.cpu_seconds, limits.cpu_seconds + 1);
    return ok;
}

bool apply_filter() {
    return load_filter(true);
}

namespace {

bool load_filter(bool every_thread)
{
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ERRNO(ENOSYS));
    if (!filter)
        return false;
    bool ok = ::seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
    // Every thread of the process at once, those the interpreter and its collector started too.
    if (every_thread)
        ok &= ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    for (const char* name : allowed_calls) {
        const int call = ::seccomp_syscall_resolve_name(name);
        if (call == __NR_SCMP_ERROR)
            continue; // not a call of this architecture
        ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
    }
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                             SCMP_A0(SCMP_CMP_MASKED_EQ, thread_flags | foreign_flags, thread_flags)) == 0;
    // Signals go to this process's own threads only (the collector stops and resumes them so).
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                             SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()))) == 0;
    ok = ok && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return ok;
}

} // namespace

int check_confinement(const std::function<void(const std::function<void()>&)>& start_runtime, fault_e fault)
{
    const bool as_root = ::geteuid() == 0;
    const bool groups_dropped = as_root || may_set_groups();
    int ready[2];
    int go[2];
    int report[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        std::puts("no pipes");
        return 2;
    }
    std::fflush(nullptr);
    const pid_t subject = ::fork();
    if (subject < 0) {
        std::puts("no subject process");
        return 2;
    }
    if (subject == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        ::close(report[0]);
        ::_exit(run_subject(ready[1], go[0], report[1], start_runtime, fault));
    }
    ::close(ready[1]);
    ::close(go[0]);
    ::close(report[1]);
    // Observed once the subject has confined itself and while both its probing threads live.
    pollfd waiting{ready[0], POLLIN, 0};
    char byte = 0;
    int faults = 0;
    if (::poll(&waiting, 1, 60000) == 1 && ::read(ready[0], &byte, 1) == 1) {
        faults += observe(subject, as_root, groups_dropped);
    } else {
        std::puts("the subject did not confine itself");
        ++faults;
    }
    std::fflush(stdout);
    byte = 'g';
    (void)!::write(go[1], &byte, 1);
    ::close(go[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::fwrite(buffer, 1, std::size_t(n), stdout);
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(subject, &status, 0) < 0 && errno == EINTR) {
    }
#if defined(__x86_64__)
    for (const fatal_probe_t& probe : fatal_probes)
        for (const bool after : {false, true})
            std::fputs(try_fatal_probe(probe, after, faults).c_str(), stdout);
#endif
    const bool subject_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("%s\n", faults == 0 && subject_ok ? "confinement holds" : "confinement BROKEN");
    return faults == 0 && subject_ok ? 0 : 1;
}

} // namespace script_host
