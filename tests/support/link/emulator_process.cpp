#include "link/emulator_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test {

namespace {

using clock_type = std::chrono::steady_clock;

// Waits for `pid` to end, at most `limit`; true once it is reaped.
bool reap(pid_t pid, std::chrono::milliseconds limit, int& status)
{
    const auto until = clock_type::now() + limit;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return true;
        if (clock_type::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

std::string emulator_process_t::program()
{
#ifdef LZ_DEVICE_EMULATOR
    return LZ_DEVICE_EMULATOR;
#else
    return {};
#endif
}

std::unique_ptr<emulator_process_t> emulator_process_t::start(mode_e mode, const std::vector<std::string>& options)
{
    const std::string path = program();
    if (path.empty())
        throw std::runtime_error("the device emulator is not part of this build");
    std::vector<std::string> args{path};
    if (mode == mode_e::pty) {
        args.push_back("--pty");
    } else {
        args.push_back("--tcp");
        args.push_back("0");
    }
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::unique_ptr<emulator_process_t> process(new emulator_process_t);
    process->mode_ = mode;
    const int spawned = ::posix_spawn(&process->pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    process->to_child_ = input[1];
    process->from_child_ = output[0];
    if (spawned != 0) {
        process->pid_ = -1;
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(spawned));
    }
    std::string first;
    try {
        first = process->read_line();
    } catch (const std::exception& e) {
        throw std::runtime_error(path + " did not come up: " + e.what());
    }
    if (mode == mode_e::pty) {
        process->pty_path_ = first;
    } else {
        try {
            process->port_ = std::stoi(first);
        } catch (const std::exception&) {
            throw std::runtime_error(path + " gave no port but \"" + first + "\"");
        }
    }
    return process;
}

emulator_process_t::~emulator_process_t()
{
    stop();
}

std::string emulator_process_t::read_line()
{
    const auto until = clock_type::now() + bound;
    for (;;) {
        const auto end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
        if (from_child_ < 0 || left.count() <= 0)
            throw std::runtime_error("no answer from the device emulator within " + std::to_string(bound.count())
                                     + " s");
        pollfd p{from_child_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(from_child_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("the device emulator ended" + (buffered_.empty() ? "" : ": " + buffered_));
        buffered_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string emulator_process_t::command(const std::string& line)
{
    const std::string text = line + "\n";
    if (to_child_ < 0 || ::write(to_child_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot send \"" + line + "\" to the device emulator");
    return read_line();
}

int emulator_process_t::stop()
{
    return finish(false);
}

int emulator_process_t::terminate()
{
    return finish(true);
}

int emulator_process_t::finish(bool by_signal)
{
    if (pid_ < 0)
        return -1;
    if (by_signal) {
        ::kill(pid_, SIGTERM);
    } else if (to_child_ >= 0) {
        ::close(to_child_);
        to_child_ = -1;
    }
    int status = 0;
    const bool ended = reap(pid_, bound, status);
    if (!ended) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    if (to_child_ >= 0)
        ::close(to_child_);
    to_child_ = -1;
    if (from_child_ >= 0)
        ::close(from_child_);
    from_child_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace test
