// External programs (started with an argument vector, reaped, exit codes) and sounds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/text.hpp"
#include "shell/folders.hpp"
#include "shell/process.hpp"
#include "support/restore.hpp"
#include "user_folders_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using shell_test::read_bytes;
using shell_test::write_bytes;

const std::wstring sh = L"/bin/sh";

class process_test : public shell_test::user_folders_fixture {};

TEST_F(process_test, new_starter_runs_nothing)
{
    const std::unique_ptr<process_starter_t> starter = make_process_starter();
    EXPECT_FALSE(starter->is_running());
    EXPECT_FALSE(starter->wait().has_value());
    EXPECT_FALSE(starter->exit_code().has_value());
}

TEST_F(process_test, exit_codes_are_reported)
{
    struct case_t {
        const wchar_t* script;
        int code;
    };
    const case_t cases[] = {{L"exit 0", 0}, {L"exit 7", 7}, {L"exit 255", 255}, {L"kill -TERM $$", 128 + SIGTERM}};
    for (const case_t& c : cases) {
        const std::unique_ptr<process_starter_t> starter = make_process_starter();
        ASSERT_TRUE(starter->start(sh, {L"-c", c.script}, L"")) << to_utf8(starter->last_error());
        EXPECT_EQ(starter->wait(), c.code) << to_utf8(c.script);
        EXPECT_FALSE(starter->is_running());
        EXPECT_EQ(starter->exit_code(), c.code);
    }
}

TEST_F(process_test, arguments_reach_the_program_verbatim)
{
    const std::string out = root_ + "/args.txt";
    const std::vector<std::wstring> arguments = {
        L"two words", L"it's", L"\"quoted\"", L"$HOME", L"*", L"; rm -rf /", L"", L"back\\slash", L"\u00e8\U0001F600"};
    std::vector<std::wstring> argv = {L"-c", L"for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0\"",
                                      from_utf8(out)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::unique_ptr<process_starter_t> starter = make_process_starter();
    ASSERT_TRUE(starter->start(sh, argv, L""));
    ASSERT_EQ(starter->wait(), 0);
    std::string expected;
    for (const std::wstring& argument : arguments)
        expected += "[" + to_utf8(argument) + "]\n";
    EXPECT_EQ(read_bytes(out), expected);
}

TEST_F(process_test, working_folder_and_no_inherited_descriptors)
{
    // A descriptor of ours without close-on-exec must not reach the program.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    const std::string script = "pwd > where.txt; test -e /proc/self/fd/" + std::to_string(fd) + " && exit 3; exit 0";
    const std::unique_ptr<process_starter_t> starter = make_process_starter();
    ASSERT_TRUE(starter->start(sh, {L"-c", from_utf8(script)}, from_utf8(root_)));
    EXPECT_EQ(starter->wait(), 0);
    ::close(fd);
    EXPECT_EQ(read_bytes(root_ + "/where.txt"), fs::canonical(root_).string() + "\n");
}

TEST_F(process_test, missing_program_is_reported)
{
    const std::unique_ptr<process_starter_t> starter = make_process_starter();
    const std::wstring missing = from_utf8(root_ + "/no such program");
    EXPECT_FALSE(starter->start(missing, {}, L""));
    EXPECT_FALSE(starter->is_running());
    EXPECT_FALSE(starter->exit_code().has_value());
    EXPECT_NE(starter->last_error().find(missing), std::wstring::npos) << to_utf8(starter->last_error());

    EXPECT_FALSE(starter->start(sh, {L"-c", L"exit 0"}, from_utf8(root_ + "/no such folder")));
    EXPECT_FALSE(starter->is_running());
}

TEST_F(process_test, destroying_the_starter_asks_a_running_program_to_quit)
{
    const std::string pid_file = root_ + "/pid";
    pid_t pid = 0;
    {
        const std::unique_ptr<process_starter_t> starter = make_process_starter();
        ASSERT_TRUE(starter->start(sh, {L"-c", L"echo $$ > \"$0\"; exec sleep 30", from_utf8(pid_file)}, L""));
        EXPECT_TRUE(starter->is_running());
        EXPECT_FALSE(starter->start(sh, {L"-c", L"exit 0"}, L"")) << "one program at a time";
        for (int i = 0; i < 500 && read_bytes(pid_file).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = std::stoi(read_bytes(pid_file));
        ASSERT_GT(pid, 0);
    }
    // Asked to quit and reaped: the process id is gone, not left as a zombie.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

TEST_F(process_test, a_detached_program_runs_on_after_the_starter_and_is_reaped)
{
    const std::string pid_file = root_ + "/pid";
    const std::string go_file = root_ + "/go";
    const std::string done_file = root_ + "/done";
    pid_t pid = 0;
    {
        const std::unique_ptr<process_starter_t> starter = make_process_starter();
        // Runs until the test creates "go", then leaves "done" behind.
        ASSERT_TRUE(starter->start(sh,
                                   {L"-c", L"echo $$ > \"$0\"; while [ ! -e \"$1\" ]; do sleep 0.02; done; : > \"$2\"",
                                    from_utf8(pid_file), from_utf8(go_file), from_utf8(done_file)},
                                   L""));
        for (int i = 0; i < 500 && read_bytes(pid_file).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = std::stoi(read_bytes(pid_file));
        starter->detach();
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::kill(pid, 0), 0) << "still running once the starter is gone";
    write_bytes(go_file, "");
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "reaped, not left as a zombie";
    EXPECT_TRUE(fs::exists(done_file)) << "ended on its own, not asked to quit";
}

// ---- sounds ------------------------------------------------------------------------------------

TEST_F(process_test, sounds_play_existing_files_only)
{
    std::vector<std::wstring> played;
    {
        test::installed_t player(set_sound_player, [&played](const std::wstring& path) {
            played.push_back(path);
            return true;
        });
        const std::string wav = root_ + "/beep.wav";
        write_bytes(wav, "RIFF");
        get_sounds().play(from_utf8(wav));
        get_sounds().play(from_utf8(root_ + "/missing.wav"));
        get_sounds().play(from_utf8(root_));
        get_sounds().play(L"");
        EXPECT_EQ(played, std::vector<std::wstring>{from_utf8(wav)});

        set_sound_player(nullptr);
        get_sounds().play(from_utf8(wav)); // no player: nothing happens
        EXPECT_EQ(played.size(), 1u);
    }

    // The ding and the dong-dong are looked up in the program's folder.
    struct recording_sounds_t : sounds_t {
        void play(const std::wstring& path) override { asked.push_back(path); }
        std::vector<std::wstring> asked;
    } sounds;
    sounds.play_ding();
    sounds.play_dongdong();
    EXPECT_EQ(sounds.asked, (std::vector<std::wstring>{vfs::get_program_file_path(L"Graphics/ding.wav"),
                                                       vfs::get_program_file_path(L"Graphics/dongdong.wav")}));
}

} // namespace
