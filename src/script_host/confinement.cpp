#include "confinement.hpp"

#include <fcntl.h>
#include <linux/sched.h>
#include <pthread.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace script_host {
namespace {

bool set_limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit value{soft, hard};
    return ::setrlimit(resource, &value) == 0;
}

// Calls refused outright: programs, processes, network, files by name, other processes'
// memory, kernel facilities that reach around the filter (io_uring runs opens of its own).
const char* const refused_calls[] = {
    "execve", "execveat", "fork", "vfork",
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
    "open", "openat", "openat2", "creat", "open_by_handle_at", "name_to_handle_at",
    "unlink", "unlinkat", "rename", "renameat", "renameat2", "mkdir", "mkdirat", "rmdir",
    "link", "linkat", "symlink", "symlinkat", "chmod", "fchmodat", "chown", "fchownat", "lchown",
    "truncate", "mknod", "mknodat", "chdir", "chroot", "mount", "umount2", "pivot_root",
    "ptrace", "kill", "process_vm_readv", "process_vm_writev", "bpf", "perf_event_open",
    "io_uring_setup", "io_uring_enter", "io_uring_register", "userfaultfd", "keyctl", "add_key",
    "request_key", "memfd_create", "inotify_init", "inotify_init1", "fanotify_init",
};

} // namespace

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
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // Calls of another architecture (the 32-bit entry on x86-64) end the process.
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return false;
    bool ok = true;
    for (const char* name : refused_calls) {
        const int call = ::seccomp_syscall_resolve_name(name);
        if (call == __NR_SCMP_ERROR)
            continue; // not a call of this architecture (open and fork exist only on some)
        ok &= ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) == 0;
    }
    // A clone without CLONE_THREAD is a new process; clone3 hides its flags from the filter,
    // so it answers "not implemented" and the C library falls back to clone for threads.
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                             SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) == 0;
    const int clone3 = ::seccomp_syscall_resolve_name("clone3");
    if (clone3 != __NR_SCMP_ERROR)
        ok &= ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), clone3, 0) == 0;
    ok = ok && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return ok;
}

int check_confinement() {
    if (!apply_limits(limits_t{}) || !apply_filter()) {
        std::puts("confinement not applied");
        return 2;
    }
    int allowed = 0;
    const auto report = [&allowed](const char* name, bool refused) {
        std::printf("%s %s\n", name, refused ? "refused" : "ALLOWED");
        allowed += refused ? 0 : 1;
    };
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    char* const envp[] = {nullptr};
    report("execve", ::execve("/bin/true", argv, envp) != 0);
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        if (child > 0)
            ::waitpid(child, nullptr, 0);
        report("fork", child < 0);
    }
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        report("socket", fd < 0);
        if (fd >= 0)
            ::close(fd);
        int pair[2];
        report("socketpair", ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0);
    }
    {
        const int fd = ::open("/etc/hostname", O_RDONLY);
        report("open", fd < 0);
        if (fd >= 0)
            ::close(fd);
        const int at = ::openat(AT_FDCWD, "/tmp/lz_script_host_probe", O_WRONLY | O_CREAT, 0600);
        report("openat", at < 0);
        if (at >= 0)
            ::close(at);
        report("mkdir", ::mkdir("/tmp/lz_script_host_probe_dir", 0700) != 0);
    }
    pthread_t thread;
    const bool made = ::pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0;
    if (made)
        ::pthread_join(thread, nullptr);
    std::printf("thread %s\n", made ? "made" : "NOT MADE");
    std::fflush(stdout);
    return allowed == 0 && made ? 0 : 1;
}

} // namespace script_host
