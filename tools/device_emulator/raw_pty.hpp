#pragma once
// A device that speaks raw bytes behind a pseudo-terminal (no framing of the device link):
// the boot loaders of in-system programming, the Corvane panels. A derived device takes what
// the host writes in `take` (on the serving thread, under the device's mutex) and answers
// with `send`.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

namespace emu {

class raw_pty_device_t {
public:
    raw_pty_device_t() = default;
    virtual ~raw_pty_device_t();
    raw_pty_device_t(const raw_pty_device_t&) = delete;
    raw_pty_device_t& operator=(const raw_pty_device_t&) = delete;

    // Opens the pseudo-terminal and starts serving; returns the slave's path. The terminal
    // stays (its settings too) while the host closes and opens its side again.
    std::string open_pty();
    // The terminal settings the host left on the port.
    termios settings() const;
    // Every byte received, in order.
    std::vector<std::uint8_t> received() const;
    void set_silent(bool silent) { silent_ = silent; }

protected:
    // Stops the serving thread; a derived destructor calls it before its members go.
    void stop();
    virtual void take(const std::uint8_t* bytes, std::size_t count) = 0;
    void send(const std::string& bytes);

    mutable std::mutex mutex_;

private:
    void serve();

    int master_ = -1;
    int keeper_ = -1;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> silent_{false};
    std::vector<std::uint8_t> received_;
};

} // namespace emu
