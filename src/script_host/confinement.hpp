#pragma once
// What the script host may do once it has started: limits on its resources and a system-call
// filter that refuses running programs, new processes, network and file access.
#include <cstdint>

namespace script_host {

struct limits_t {
    std::uint64_t address_space = std::uint64_t(1536) << 20;
    std::uint64_t stack = std::uint64_t(8) << 20;
    // Whole seconds of CPU time, past which the kernel ends the process.
    std::uint64_t cpu_seconds = 12;
};

// Sets the resource limits (no core files, no file writes, few descriptors). Returns false
// when the kernel refused one.
bool apply_limits(const limits_t& limits);

// No new privileges and the filter; from then on execve, fork (a clone without CLONE_THREAD),
// sockets, file opens and path changes fail with EPERM. Threads may still be made. Returns
// false when the filter could not be loaded (the host then refuses to run).
bool apply_filter();

// The self-check behind "--check-confinement": applies limits and filter, tries each refused
// operation and prints one line per attempt ("<name> refused" or "<name> ALLOWED"), then
// whether a thread can still be made. Returns the exit code (0 when everything was refused).
int check_confinement();

} // namespace script_host
