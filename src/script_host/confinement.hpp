#pragma once
// What the script host may do once it has started: no privileges, limits on its resources and
// a system-call filter that lets it compute, talk on the descriptors it holds and make threads,
// and nothing else.
#include <cstdint>
#include <functional>

namespace script_host {

struct limits_t {
    std::uint64_t address_space = std::uint64_t(1536) << 20;
    std::uint64_t stack = std::uint64_t(8) << 20;
    // Whole seconds of CPU time, past which the kernel ends the process.
    std::uint64_t cpu_seconds = 12;
};

// The user a host started by root runs as (the overflow user, "nobody").
constexpr unsigned unprivileged_id = 65534;

// First thing in the process, while it has one thread (every thread made later inherits it):
// no new privileges, no capabilities (bounding and ambient sets emptied, the root exemptions
// locked off) and, when started by root, the unprivileged user with no supplementary groups;
// started by another user who may change groups, no supplementary groups either.
// Returns false when one step failed or another thread already runs (the host then refuses to
// run).
bool drop_privileges();

// Sets the resource limits (no core files, no file writes, few descriptors). Returns false
// when the kernel refused one.
bool apply_limits(const limits_t& limits);

// The system-call filter, an allow-list loaded on every thread of the process at once: memory,
// time, signals within the process, threads (a clone that makes a thread, nothing else), reads
// and writes on descriptors already held, pipes, and exit. Any other call answers "not
// implemented" (ENOSYS), as on a kernel without it; clone3 does so too, so the C library makes
// its threads with clone, whose flags the filter can see. Calls of another architecture end
// the process. Returns false when the filter could not be loaded.
bool apply_filter();

// The self-check behind "--check-confinement". The process splits in two: a subject confines
// itself as the host does (privileges, limits, the interpreter's start through `start_runtime`,
// which runs its argument inside the started interpreter, then the filter) with one thread made
// before the filter and one after; an observer that stays outside reads every thread's state
// from /proc (filter, no-new-privileges, capabilities, user) and the subject's open
// descriptors. Then both threads try each refused call. Prints one line per finding and returns
// the exit code: 0 when every thread is confined and every call refused.
//
// Each call that ends the process rather than failing (a call through the 32-bit entries: the
// i386 gate and x32 numbers) is tried in a subject of its own, from a thread made before the
// filter and from one made after, and must end it by the filter's signal.
//
// `fault` leaves one wall out of the subject, for tests that the check reports it (the
// program never passes one): a thread the filter does not reach, a file left open, the
// privileges kept.
enum class fault_e {
    none,
    unfiltered_thread,
    open_file,
    privileges_kept
};
int check_confinement(const std::function<void(const std::function<void()>&)>& start_runtime,
                      fault_e fault = fault_e::none);

} // namespace script_host
