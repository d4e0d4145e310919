// The process starter over posix_spawn, and the sounds service.
#include "shell/process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "base/text.hpp"
#include "shell/folders.hpp"

extern char** environ;

namespace {

int exit_code_of(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

class process_starter_imp_t : public process_starter_t {
public:
    process_starter_imp_t() = default;
    process_starter_imp_t(const process_starter_imp_t&) = delete;
    process_starter_imp_t& operator=(const process_starter_imp_t&) = delete;

    ~process_starter_imp_t() override
    {
        if (pid_ <= 0 || exit_code_)
            return;
        if (is_running()) {
            // Ask the program to quit (unless detached), and reap it whenever it ends
            // without holding up the caller.
            if (!detached_)
                ::kill(pid_, SIGTERM);
            const pid_t pid = pid_;
            try {
                std::thread([pid] {
                    int status = 0;
                    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                    }
                }).detach();
            } catch (const std::exception&) {
            }
        }
    }

    bool is_running() override
    {
        if (pid_ <= 0 || exit_code_)
            return false;
        int status = 0;
        pid_t done;
        do
            done = ::waitpid(pid_, &status, WNOHANG);
        while (done < 0 && errno == EINTR);
        if (done == 0)
            return true;
        if (done == pid_)
            exit_code_ = exit_code_of(status);
        else
            exit_code_ = -1; // reaped elsewhere: the code is unknown
        return false;
    }

    bool start(const std::wstring& application, const std::vector<std::wstring>& arguments,
               const std::wstring& working_folder) override
    {
        if (is_running()) {
            error_ = translate(L"The program is already running.");
            return false;
        }
        pid_ = -1;
        exit_code_.reset();
        error_.clear();

        std::vector<std::string> texts;
        texts.reserve(arguments.size() + 1);
        texts.push_back(to_utf8(application));
        for (const std::wstring& argument : arguments)
            texts.push_back(to_utf8(argument));
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        const std::string folder = to_utf8(working_folder);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        if (int rc = ::posix_spawn_file_actions_init(&actions); rc != 0) {
            error_ = system_error_text(rc);
            return false;
        }
        if (int rc = ::posix_spawnattr_init(&attributes); rc != 0) {
            ::posix_spawn_file_actions_destroy(&actions);
            error_ = system_error_text(rc);
            return false;
        }
        int rc = 0;
        // The program inherits no descriptor of ours beyond the standard three.
        rc = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        if (rc == 0 && !folder.empty())
            rc = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        sigset_t mask;
        sigemptyset(&mask);
        sigset_t defaults;
        sigfillset(&defaults);
        sigdelset(&defaults, SIGKILL);
        sigdelset(&defaults, SIGSTOP);
        if (rc == 0)
            rc = ::posix_spawnattr_setsigmask(&attributes, &mask);
        if (rc == 0)
            rc = ::posix_spawnattr_setsigdefault(&attributes, &defaults);
        if (rc == 0)
            rc = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        if (rc == 0)
            rc = ::posix_spawn(&pid, texts.front().c_str(), &actions, &attributes, argv.data(), environ);
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            error_ = format_t(translate(L"Cannot start %1: %2")) % application % system_error_text(rc);
            return false;
        }
        pid_ = pid;
        return true;
    }

    std::optional<int> wait() override
    {
        if (pid_ <= 0)
            return std::nullopt;
        if (exit_code_)
            return exit_code_;
        int status = 0;
        pid_t done;
        do
            done = ::waitpid(pid_, &status, 0);
        while (done < 0 && errno == EINTR);
        exit_code_ = done == pid_ ? exit_code_of(status) : -1;
        return exit_code_;
    }

    std::optional<int> exit_code() const override { return exit_code_; }
    std::wstring last_error() const override { return error_; }
    void detach() override { detached_ = true; }

private:
    pid_t pid_ = -1;
    bool detached_ = false;
    std::optional<int> exit_code_;
    std::wstring error_;
};

std::mutex player_mutex;
sound_player_t& player_slot()
{
    static sound_player_t player;
    return player;
}

class sounds_imp_t : public sounds_t {
public:
    void play(const std::wstring& path) override
    {
        struct stat info;
        if (path.empty() || ::stat(to_utf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return;
        sound_player_t player;
        {
            std::lock_guard<std::mutex> lock(player_mutex);
            player = player_slot();
        }
        if (player) {
            try {
                player(path);
            } catch (...) {
                // sound failures are silent
            }
        }
    }
};

} // namespace

std::unique_ptr<process_starter_t> make_process_starter() { return std::make_unique<process_starter_imp_t>(); }

void sounds_t::play_ding() { play(vfs::get_program_file_path(L"Graphics/ding.wav")); }

void sounds_t::play_dongdong() { play(vfs::get_program_file_path(L"Graphics/dongdong.wav")); }

sounds_t& get_sounds()
{
    static sounds_imp_t sounds;
    return sounds;
}

sound_player_t set_sound_player(sound_player_t player)
{
    std::lock_guard<std::mutex> lock(player_mutex);
    std::swap(player, player_slot());
    return player;
}
