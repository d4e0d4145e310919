// device_emulator: a bus device behind a pseudo-terminal, or a gateway on TCP 127.0.0.1, for
// tests and for trying the program without devices.
//
//   device_emulator --pty [--commands <file>]... [--<command> [value]]...
//   device_emulator --tcp <port> [--tcp-address <a.b.c.d>] [--commands <file>]... [--<command> [value]]...
//   device_emulator --isp stm32|lpc [--commands <file>]
//   device_emulator --corvane [--commands <file>]
//
// Every command and option, with its arguments, is in command_help.cpp (`--help` prints them)
// and in README.md beside this file. --isp serves a chip maker's boot loader on a
// pseudo-terminal (isp_bootloader.hpp), --corvane a Corvane panel's programming port
// (corvane_panel.hpp).
//
// The commands that change settings are also taken as options ("--delay 200"); they hold
// before the link opens. The lines of each --commands file run, in order, once the link is
// open and before the first line is written; an error there ends the program with the file
// and line named. The first line written to standard output is the pseudo-terminal's slave
// path, or the TCP port listened on (useful with port 0). Every line read from standard input
// afterwards is a command; each is answered with one line, "ok" or "error: <text>". The
// program ends cleanly at the end of its input, on SIGTERM or on SIGINT.
#include "command_help.hpp"
#include "customisation_commands.hpp"
#include "emulator_core.hpp"
#include "firmware_commands.hpp"
#include "corvane_panel.hpp"
#include "isp_bootloader.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* see_help = "(device_emulator --help lists the options and commands)";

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

// Runs the command lines of `path` (blank lines and lines beginning with '#' skipped); the
// first error is returned with the file and line named, empty when every line was taken.
std::string run_file(const std::string& path, const std::function<std::string(const std::string&)>& command)
{
    std::ifstream file(path);
    if (!file)
        return "cannot read the command file " + path + ": " + std::strerror(errno);
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::string reply = command(line);
        if (reply.rfind("ok", 0) != 0)
            return path + ":" + std::to_string(number) + ": \"" + line + "\": "
                   + (reply.rfind("error: ", 0) == 0 ? reply.substr(7) : reply);
    }
    return {};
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
    if (args.empty() || std::find(args.begin(), args.end(), "--help") != args.end() || args[0] == "-h") {
        const std::string help = emu::help_text();
        std::fputs(help.c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    bool pty = false;
    int port = -1;
    std::string isp;
    bool corvane = false;
    std::string tcp_address = "127.0.0.1";
    emu::settings_t settings;
    std::vector<std::string> command_files;
    std::vector<std::string> later_lines; // applied once the emulator is there, before the link opens
    for (std::size_t i = 0; i < args.size();) {
        if (args[i].rfind("--", 0) != 0)
            return fail("unexpected \"" + args[i] + "\" " + see_help);
        const std::string name = args[i].substr(2);
        std::string line = name;
        for (++i; i < args.size() && args[i].rfind("--", 0) != 0; ++i)
            line += " " + args[i];
        if (name == "isp") {
            isp = line.size() > 4 ? line.substr(4) : std::string();
            if (isp != "stm32" && isp != "lpc")
                return fail("--isp needs stm32 or lpc");
        } else if (name == "corvane") {
            corvane = line == "corvane";
            if (!corvane)
                return fail("--corvane takes no value");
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
        } else if (name == "commands") {
            if (line.size() <= 9 || line.find(' ', 9) != std::string::npos)
                return fail("--commands needs one file name");
            command_files.push_back(line.substr(9));
        } else if (name.rfind("firmware-", 0) == 0 || name.rfind("graphics-", 0) == 0 || name == "video-sensor"
                   || name.rfind("pool-", 0) == 0 || name == "tl08" || name == "plim-tunnel" || name == "plim-block") {
            // Commands of the emulator's parts rather than of its settings.
            later_lines.push_back(line);
        } else {
            std::string error;
            const emu::action_e action = emu::apply_command(line, settings, error);
            if (!error.empty())
                return fail(error);
            // What acts on open links has nothing to act on yet; the record and values
            // files are opened with the emulator.
            if (action != emu::action_e::none && action != emu::action_e::record
                && action != emu::action_e::record_values)
                return fail("--" + name + " is a command for standard input or a --commands file only");
        }
    }
    if (!isp.empty()) {
        try {
            emu::isp_bootloader_t chip(isp == "stm32" ? emu::isp_bootloader_t::kind_e::stm32
                                                       : emu::isp_bootloader_t::kind_e::lpc);
            const auto command = [&chip](const std::string& line) -> std::string {
                if (line != "stats")
                    return "error: unknown command";
                return "ok flash " + std::to_string(chip.flash().size()) + " went " + (chip.went() ? "1" : "0");
            };
            const std::string path = chip.open_pty();
            for (const std::string& file : command_files)
                if (const std::string error = run_file(file, command); !error.empty())
                    return fail(error);
            answer(path);
            run_commands(command, signal_fd);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        ::close(signal_fd);
        return 0;
    }
    if (corvane) {
        try {
            emu::corvane_panel_t panel;
            const auto command = [&panel](const std::string& line) -> std::string {
                if (line == "stats")
                    return "ok commands " + std::to_string(panel.commands().size()) + " bytes "
                           + std::to_string(panel.memory().size());
                if (line.rfind("refuse ", 0) == 0) {
                    panel.set_refusals(std::atoi(line.c_str() + 7));
                    return "ok";
                }
                return "error: unknown command";
            };
            const std::string path = panel.open_pty();
            for (const std::string& file : command_files)
                if (const std::string error = run_file(file, command); !error.empty())
                    return fail(error);
            answer(path);
            run_commands(command, signal_fd);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        ::close(signal_fd);
        return 0;
    }
    if (pty == (port >= 0))
        return fail(std::string("give either --pty or --tcp <port> ") + see_help);

    std::unique_ptr<emu::emulator_t> emulator;
    std::unique_ptr<emu::firmware_commands_t> firmware;
    std::unique_ptr<emu::customisation_commands_t> customisation;
    const auto command = [&emulator, &firmware, &customisation](const std::string& line) {
        if (auto reply = firmware->command(line))
            return *reply;
        if (auto reply = customisation->command(line))
            return *reply;
        return emulator->command(line);
    };
    try {
        emulator = std::make_unique<emu::emulator_t>(settings);
        firmware = std::make_unique<emu::firmware_commands_t>(*emulator);
        customisation = std::make_unique<emu::customisation_commands_t>(*emulator);
        for (const std::string& line : later_lines) {
            const std::string reply = command(line);
            if (reply.rfind("ok", 0) != 0)
                return fail(reply.rfind("error: ", 0) == 0 ? reply.substr(7) : reply);
        }
        const std::string opened =
            pty ? emulator->open_pty() : std::to_string(emulator->listen_tcp(static_cast<std::uint16_t>(port), tcp_address));
        for (const std::string& file : command_files)
            if (const std::string error = run_file(file, command); !error.empty()) {
                emulator->stop();
                return fail(error);
            }
        answer(opened);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    run_commands(command, signal_fd);
    emulator->stop();
    ::close(signal_fd);
    return 0;
}
