#pragma once
// A bus device played by a test on a file descriptor (the master side of a pty pair, or an
// accepted loopback socket): it answers the identification request with its address, can
// announce itself unasked, and in echo mode returns every other payload unchanged. Silent,
// it reads and answers nothing.
#include <atomic>
#include <cstdint>
#include <thread>

namespace test {

class device_peer_t {
public:
    enum class mode_e { echo, silent };

    // Takes over `fd` (closed when the peer stops).
    device_peer_t(int fd, std::uint32_t address, mode_e mode, bool announce = false);
    ~device_peer_t();
    device_peer_t(const device_peer_t&) = delete;
    device_peer_t& operator=(const device_peer_t&) = delete;

    // Stops answering and closes the descriptor: the link is cut.
    void cut();
    // Frames received so far.
    std::uint64_t frames() const { return frames_; }

private:
    void run();

    int fd_;
    std::uint32_t address_;
    mode_e mode_;
    bool announce_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> frames_{0};
    std::thread thread_;
};

} // namespace test
