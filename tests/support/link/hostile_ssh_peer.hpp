#pragma once
// A hostile SSH peer on 127.0.0.1 for tests: it accepts connections on an ephemeral port and
// answers each with one kind of misbehaviour, until it goes.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace test {

class hostile_ssh_peer_t {
public:
    enum class kind_e {
        // Lines of text before any version line ("line 1", "line 2", ...), without end.
        pre_banner_lines_e,
        // "SSH-2.0-" and then more of the same line, never ended.
        endless_banner_e,
        // A proper version line, then silence (what the client sends is read and dropped).
        silent_after_banner_e,
    };

    // `pace`: the pause between two pieces it sends (zero: as fast as the client takes them).
    hostile_ssh_peer_t(kind_e kind, std::chrono::milliseconds pace);
    ~hostile_ssh_peer_t();
    hostile_ssh_peer_t(const hostile_ssh_peer_t&) = delete;
    hostile_ssh_peer_t& operator=(const hostile_ssh_peer_t&) = delete;

    int port() const { return port_; }
    // Bytes sent to all clients so far.
    std::size_t sent() const { return sent_.load(); }

private:
    void serve();
    void talk(int fd);

    kind_e kind_;
    std::chrono::milliseconds pace_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

} // namespace test
