#pragma once
// External programs and sounds.
//
// A process starter launches another program of the installation with an argument vector
// (no shell is involved, so every argument reaches the program exactly as given), tells
// whether it still runs, reports its exit code, and asks it to quit (SIGTERM) when the
// starter is destroyed while the program runs. Every started program is reaped.
//
// Sounds are played through a player the toolkit port installs; without one, and for a
// file that does not exist, playing does nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class process_starter_t {
public:
    virtual ~process_starter_t() = default;
    // True while the started program runs.
    virtual bool is_running() { return false; }
    // Starts `application` (a full path, used unchanged) with `arguments` (those after the
    // program name) in `working_folder` (empty: the current folder). Returns false when the
    // program could not be started (last_error() then says why).
    virtual bool start(const std::wstring& application, const std::vector<std::wstring>& arguments,
                       const std::wstring& working_folder)
    {
        return true;
    }
    // Waits until the started program ends and returns its exit code (128 + the signal
    // number when a signal ended it); empty when nothing was started.
    virtual std::optional<int> wait() { return std::nullopt; }
    // The exit code once the program has ended and was seen ending (by is_running or
    // wait); empty before.
    virtual std::optional<int> exit_code() const { return std::nullopt; }
    // Why the last start failed (empty after a successful start).
    virtual std::wstring last_error() const { return std::wstring(); }
    // Lets the started program run on when the starter is destroyed (it is still reaped
    // when it ends) instead of asking it to quit: for programs the user works with on
    // their own.
    virtual void detach() {}
};

// A new starter over posix_spawn, owned by the caller.
std::unique_ptr<process_starter_t> make_process_starter();

class sounds_t {
public:
    virtual ~sounds_t() = default;
    // Plays a WAV file asynchronously; a file that does not load is ignored.
    virtual void play(const std::wstring& path) = 0;
    // "Graphics/ding.wav" in the program's folder: an identifier accepted, a device found.
    virtual void play_ding();
    // "Graphics/dongdong.wav" in the program's folder: an invalid identifier.
    virtual void play_dongdong();
};

// The process-wide sounds service.
sounds_t& get_sounds();

// Starts playing one existing file without waiting; returns false when it does not load.
using sound_player_t = std::function<bool(const std::wstring& path)>;
// Installs the player (the toolkit port at start-up, tests their recorder); returns the
// previous one.
sound_player_t set_sound_player(sound_player_t player);
