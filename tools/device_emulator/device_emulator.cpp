// device_emulator: a bus device behind a pseudo-terminal, or a gateway on TCP 127.0.0.1, for
// tests and for trying the program without devices.
//
//   device_emulator --pty [--<command> [value]]...
//   device_emulator --tcp <port> [--tcp-address <a.b.c.d>] [--<command> [value]]...
//   device_emulator --isp stm32|lpc
//
// --isp serves a chip maker's boot loader on a pseudo-terminal (isp_bootloader.hpp) for
// in-system programming; its one command, "stats", answers "ok flash <bytes> went <0|1>".
//
// The firmware target of the firmware update comes with "firmware-target", "firmware-fault"
// and "firmware-stats" (firmware_commands.hpp), on the command line or on standard input.
// The panel customisation's modules and video panel likewise with "graphics-module",
// "graphics-fault", "graphics-stats", "graphics-file" and "video-sensor", its pool panels
// with "pool-device", "pool-memory", "pool-stats" and "pool-item" (customisation_commands.hpp).
//
// The first line written to standard output is the pseudo-terminal's slave path, or the TCP
// port listened on (useful with port 0). Every line read from standard input afterwards is a
// command (emulator_core.hpp lists them); each is answered with one line, "ok" or
// "error: <text>". The program ends cleanly at the end of its input, on SIGTERM or on SIGINT.
#include "customisation_commands.hpp"
#include "emulator_core.hpp"
#include "firmware_commands.hpp"
#include "isp_bootloader.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* usage = "usage: device_emulator (--pty | --tcp <port> [--tcp-address <a.b.c.d>]) [--<command> [value]]...\n"
                              "       device_emulator --isp stm32|lpc\n"
                              "commands: id, welcome, announce, service-pin, silent, garbage, bad-checksum, delay, cut, seed,\n"
                              "record, normal, baud, stats, gateway, silent-after, record-values, tarn-device, tarn-silent-after,\n"
                              "tarn-status, tarn-refuse, tarn-password-fail, tarn-block, tarn-block-mask,\n"
                              "tarn-block-plate, tarn-block-reply, tarn-block-repeat, tarn-receiver,\n"
                              "tarn-receiver-fault, user, users, users-per-part,\n"
                              "users-silent-after, plim-door-time, plim-record, plim-records, device-silent,\n"
                              "factory-default, send, rule, rules, detect-devices, clear-password, bus-node,\n"
                              "bus-nodes, tl08, plim-tunnel, plim-panel, plim-refuse, plim-packet-limit, plim-identifier,\n"
                              "plim-password, plim-block, io-module, io-module-event, ossel, ossel-address, ossel-reply,\n"
                              "ossel-reject, ossel-reject-setting,\n"
                              "module-version, module-version-fault, module-version-release (see emulator_core.hpp),\n"
                              "firmware-target, firmware-fault, firmware-stats (see firmware_commands.hpp),\n"
                              "graphics-module, graphics-fault, graphics-stats, graphics-file, video-sensor,\n"
                              "pool-device, pool-memory, pool-stats, pool-item\n"
                              "(see customisation_commands.hpp)\n";

int fail(const std::string& text)
{
    std::fprintf(stderr, "device_emulator: %s\n", text.c_str());
    return 2;
}

void answer(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The write end of the ending pipe (see main).
volatile int ending_write_fd = -1;

void on_ending_signal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(ending_write_fd, &byte, 1);
    errno = saved;
}

// Reads command lines until the input ends or a signal in `signal_fd` arrives.
void run_commands(const std::function<std::string(const std::string&)>& command, int signal_fd)
{
    std::string pending;
    for (;;) {
        pollfd polled[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
        if (::poll(polled, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (polled[1].revents & POLLIN)
            return;
        if (!(polled[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            answer(command(line));
        }
        if (pending.size() > 64 * 1024)
            pending.clear(); // not a command line
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // SIGTERM and SIGINT write a byte into a pipe that the command loop polls. A handler (not
    // a blocked signal read through a descriptor) works whichever thread the signal reaches:
    // libraries may start threads with their static objects, before this runs.
    int ending[2];
    if (::pipe2(ending, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(std::string("pipe: ") + std::strerror(errno));
    ending_write_fd = ending[1];
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0)
        return fail("cannot handle signals");
    const int signal_fd = ending[0];

    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    bool pty = false;
    int port = -1;
    std::string isp;
    std::string tcp_address = "127.0.0.1";
    emu::settings_t settings;
    std::vector<std::string> firmware_lines; // applied once the emulator is there
    for (std::size_t i = 0; i < args.size();) {
        if (args[i].rfind("--", 0) != 0)
            return fail("unexpected \"" + args[i] + "\"\n" + usage);
        const std::string name = args[i].substr(2);
        std::string line = name;
        for (++i; i < args.size() && args[i].rfind("--", 0) != 0; ++i)
            line += " " + args[i];
        if (name == "isp") {
            isp = line.size() > 4 ? line.substr(4) : std::string();
            if (isp != "stm32" && isp != "lpc")
                return fail("--isp needs stm32 or lpc");
        } else if (name == "pty") {
            pty = line == "pty";
            if (!pty)
                return fail("--pty takes no value");
        } else if (name == "tcp") {
            char* end = nullptr;
            const std::string value = line.size() > 4 ? line.substr(4) : std::string();
            const long number = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || number < 0 || number > 65535)
                return fail("--tcp needs a port number from 0 to 65535");
            port = static_cast<int>(number);
        } else if (name == "tcp-address") {
            if (line.size() <= 12)
                return fail("--tcp-address needs a local IPv4 address");
            tcp_address = line.substr(12);
        } else if (name.rfind("firmware-", 0) == 0 || name.rfind("graphics-", 0) == 0 || name == "video-sensor"
                   || name.rfind("pool-", 0) == 0) {
            firmware_lines.push_back(line);
        } else {
            std::string error;
            const emu::action_e action = emu::apply_command(line, settings, error);
            if (!error.empty())
                return fail(error);
            // What acts on open links has nothing to act on yet; the record and values
            // files are opened with the emulator.
            if (action != emu::action_e::none && action != emu::action_e::record
                && action != emu::action_e::record_values)
                return fail("--" + name + " is a command for standard input only");
        }
    }
    if (!isp.empty()) {
        try {
            emu::isp_bootloader_t chip(isp == "stm32" ? emu::isp_bootloader_t::kind_e::stm32
                                                       : emu::isp_bootloader_t::kind_e::lpc);
            answer(chip.open_pty());
            run_commands([&chip](const std::string& line) -> std::string {
                if (line != "stats")
                    return "error: unknown command";
                return "ok flash " + std::to_string(chip.flash().size()) + " went " + (chip.went() ? "1" : "0");
            }, signal_fd);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        ::close(signal_fd);
        return 0;
    }
    if (pty == (port >= 0))
        return fail(std::string("give either --pty or --tcp <port>\n") + usage);

    std::unique_ptr<emu::emulator_t> emulator;
    std::unique_ptr<emu::firmware_commands_t> firmware;
    std::unique_ptr<emu::customisation_commands_t> customisation;
    try {
        emulator = std::make_unique<emu::emulator_t>(settings);
        firmware = std::make_unique<emu::firmware_commands_t>(*emulator);
        customisation = std::make_unique<emu::customisation_commands_t>(*emulator);
        for (const std::string& line : firmware_lines) {
            auto reply = firmware->command(line);
            if (!reply)
                reply = customisation->command(line);
            if (!reply || reply->rfind("ok", 0) != 0)
                return fail(reply ? reply->substr(7) : "unknown command " + line);
        }
        answer(pty ? emulator->open_pty() : std::to_string(emulator->listen_tcp(static_cast<std::uint16_t>(port), tcp_address)));
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    run_commands([&emulator, &firmware, &customisation](const std::string& line) {
        if (auto reply = firmware->command(line))
            return *reply;
        if (auto reply = customisation->command(line))
            return *reply;
        return emulator->command(line);
    }, signal_fd);
    emulator->stop();
    ::close(signal_fd);
    return 0;
}
