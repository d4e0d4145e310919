#include "raw_pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace emu {

raw_pty_device_t::~raw_pty_device_t()
{
    stop();
    if (master_ >= 0)
        ::close(master_);
    if (keeper_ >= 0)
        ::close(keeper_);
}

void raw_pty_device_t::stop()
{
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

std::string raw_pty_device_t::open_pty()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128];
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("pseudo-terminal");
    // Kept open so the terminal survives the host's close and its settings can be read.
    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (keeper_ < 0 || ::tcgetattr(keeper_, &raw) != 0)
        throw std::runtime_error(std::string("open ") + name);
    ::cfmakeraw(&raw);
    ::tcsetattr(keeper_, TCSANOW, &raw);
    running_ = true;
    thread_ = std::thread([this] { serve(); });
    return name;
}

termios raw_pty_device_t::settings() const
{
    termios t{};
    ::tcgetattr(keeper_, &t);
    return t;
}

std::vector<std::uint8_t> raw_pty_device_t::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void raw_pty_device_t::serve()
{
    std::uint8_t buffer[512];
    while (running_) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        std::lock_guard lock(mutex_);
        received_.insert(received_.end(), buffer, buffer + n);
        take(buffer, static_cast<std::size_t>(n));
    }
}

void raw_pty_device_t::send(const std::string& bytes)
{
    if (silent_ || bytes.empty())
        return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace emu
