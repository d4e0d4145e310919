#pragma once
// What the end-to-end runs share: a folder of their own (home, configuration and state
// folders), the configuration naming the emulator's port, and the program started on a plant
// file with "test-prog" naming a device, as a user starts it. Header only.
#include "link/emulator_process.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// A run of the whole program; generous for a loaded machine.
inline constexpr std::chrono::seconds run_bound{180};

inline std::string read_text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets an environment variable for the life of the object.
class env_scope_t {
public:
    env_scope_t(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~env_scope_t()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The folder of one test's runs: kept when the test failed.
struct program_run_t {
    program_run_t()
    {
        char folder_template[] = "/tmp/lz-e2e-XXXXXX";
        folder = ::mkdtemp(folder_template);
        for (const char* sub : {"home", "config", "state"})
            fs::create_directories(folder / sub);
        values = folder / "values.txt";
    }
    ~program_run_t()
    {
        if (emulator)
            emulator->stop();
        if (!::testing::Test::HasFailure())
            fs::remove_all(folder);
        else
            std::cerr << "the run's files are kept in " << folder << "\n";
    }

    // Starts the emulator on a pseudo-terminal with `options` (it records what it takes in
    // `values`) and writes the program's configuration naming its port.
    void start_emulator(std::vector<std::string> options)
    {
        options.insert(options.end(), {"--record-values", values.string()});
        emulator = test::emulator_process_t::start(test::emulator_process_t::mode_e::pty, options);
        env_scope_t config_home("XDG_CONFIG_HOME", (folder / "config").string());
        env_scope_t home("HOME", (folder / "home").string());
        cfg::config_data_t config;
        const std::string port = emulator->pty_path();
        config.port = std::wstring(port.begin(), port.end());
        cfg::write_config_file(vfs::get_config_file_path(false), config);
    }

    // Runs the program on the plant with "test-prog" naming the device, in the folder; its exit
    // code, -1 when it had to be killed. Its output goes to "stdout.txt" and "stderr.txt".
    // `options` go before the plant file ("--tolerant=1", ...).
    int run_program(const fs::path& plant, const std::string& device_name, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> args{"--test-prog=" + device_name, "--com-strict=1", "-t"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(plant.string());
        return run_with(args);
    }

    // Runs the program with `arguments` in the folder, as run_program does.
    int run_with(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args{LZ_PROGRAM};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0
                && entry.rfind("XDG_STATE_HOME=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("HOME=" + (folder / "home").string());
        env.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
        env.push_back("XDG_STATE_HOME=" + (folder / "state").string());
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "stdout.txt").c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "stderr.txt").c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, LZ_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << LZ_PROGRAM << ": " << std::strerror(spawned);
            return -1;
        }
        const auto started = clock_type::now();
        const auto until = started + run_bound;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (clock_type::now() >= until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the program did not end within " << run_bound.count() << " s";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        run_time = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - started);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The lines of the values file that start with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    fs::path folder, values;
    std::chrono::milliseconds run_time{0}; // of the last run_program
    std::unique_ptr<test::emulator_process_t> emulator;
};

} // namespace e2e
