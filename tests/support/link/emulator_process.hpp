#pragma once
// The device emulator program (tools/device_emulator) run for a test: a bus device behind a
// pseudo-terminal, or a gateway on 127.0.0.1. Commands go to its standard input and wait
// for its answer; stopping ends its input, then signals it, and always reaps it.
#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

class emulator_process_t {
public:
    enum class mode_e { pty, tcp };

    // How long a start, a command or a stop may take before the emulator counts as hung.
    static constexpr std::chrono::seconds bound{10};

    // The emulator program built with the tests.
    static std::string program();

    // Starts the emulator with `options` ("--delay", "200", ...) after the mode. Throws
    // std::runtime_error with the reason when it does not come up.
    static std::unique_ptr<emulator_process_t> start(mode_e mode, const std::vector<std::string>& options = {});
    ~emulator_process_t();
    emulator_process_t(const emulator_process_t&) = delete;
    emulator_process_t& operator=(const emulator_process_t&) = delete;

    mode_e mode() const { return mode_; }
    // The slave side of the pseudo-terminal (pty mode).
    const std::string& pty_path() const { return pty_path_; }
    // The port listened on and "127.0.0.1:<port>" (tcp mode).
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    pid_t pid() const { return pid_; }

    // Sends one command line and returns the answer: "ok" or "error: <text>". Throws
    // std::runtime_error when no answer comes within `bound`.
    std::string command(const std::string& line);

    // Ends the emulator by closing its input (it exits by itself); sends SIGKILL when it is
    // still there after `bound`. Always reaps it. Returns its exit status, or -1 when it had
    // to be killed, died of a signal, or was stopped before.
    int stop();
    // The same, ending it with SIGTERM while its input stays open.
    int terminate();

private:
    emulator_process_t() = default;
    std::string read_line();
    int finish(bool by_signal);

    mode_e mode_ = mode_e::pty;
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffered_;
    std::string pty_path_;
    int port_ = 0;
};

} // namespace test
