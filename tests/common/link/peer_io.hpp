#pragma once
// What the transport tests share: the device side's blocking reads of a descriptor and
// the text of an expected error.
#include <chrono>
#include <cstdint>
#include <functional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace link_test {

// Generous bound for anything that must end promptly.
constexpr std::chrono::seconds no_hang{10};

// Reads from `fd` until `count` bytes came, the peer went away, or `no_hang` ran out.
inline std::vector<std::uint8_t> read_peer(int fd, std::size_t count)
{
    using clock_type = std::chrono::steady_clock;
    std::vector<std::uint8_t> bytes;
    const auto until = clock_type::now() + no_hang;
    while (bytes.size() < count && clock_type::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// The text of the exception `action` throws, "(no error)" when it throws none.
inline std::string message_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace link_test
