#include "link/hostile_ssh_peer.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace test {

hostile_ssh_peer_t::hostile_ssh_peer_t(kind_e kind, std::chrono::milliseconds pace) : kind_(kind), pace_(pace)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("the hostile SSH peer cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

hostile_ssh_peer_t::~hostile_ssh_peer_t()
{
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void hostile_ssh_peer_t::serve()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        talk(fd); // one client at a time: the tests connect one after the other
        ::close(fd);
    }
}

void hostile_ssh_peer_t::talk(int fd)
{
    std::size_t piece = 0;
    auto next_piece = [&]() -> std::string {
        ++piece;
        switch (kind_) {
        case kind_e::pre_banner_lines_e:
            return "line " + std::to_string(piece) + "\r\n";
        case kind_e::endless_banner_e:
            return piece == 1 ? "SSH-2.0-" : "x";
        case kind_e::silent_after_banner_e:
            break;
        }
        return piece == 1 ? "SSH-2.0-OpenSSH_9.2\r\n" : "";
    };
    std::string pending;
    auto last = std::chrono::steady_clock::now() - pace_;
    while (!stop_) {
        const auto now = std::chrono::steady_clock::now();
        if (pending.empty() && now - last >= pace_) {
            pending = next_piece();
            last = now;
        }
        pollfd p{fd, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
        ::poll(&p, 1, pending.empty() ? 10 : 50);
        if (p.revents & POLLIN) {
            char drop[4096];
            const ssize_t n = ::recv(fd, drop, sizeof drop, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return; // the client went
        }
        if ((p.revents & POLLOUT) && !pending.empty()) {
            const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            if (n > 0) {
                pending.erase(0, static_cast<std::size_t>(n));
                sent_ += static_cast<std::size_t>(n);
            }
        }
        if (p.revents & (POLLHUP | POLLERR))
            return;
    }
}

} // namespace test
