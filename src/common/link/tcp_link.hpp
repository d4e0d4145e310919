#pragma once
// A TCP connection to a gateway (or another device on the LAN) as a byte transport.
//
// Every socket operation runs on the process-wide I/O service's thread (get_io_service);
// the calling thread waits for its result with a bound, so a dead gateway or a silent
// peer gives an error or an empty read, never a hang.
#include "link/transport.hpp"
#include "link/wire.hpp"

#include <memory>
#include <string>
#include <utility>

namespace net {

class tcp_link_t : public transport_t {
public:
    // The gateway port used when the address names none.
    static constexpr const char* default_port = wire::gateway_port;
    static constexpr std::chrono::milliseconds default_connect_timeout{4000};
    // How long a write may wait for the peer to take the bytes before the link counts
    // as broken.
    static constexpr std::chrono::milliseconds write_timeout{10000};

    // "host" or "host:port" (an IPv6 host in brackets: "[::1]:8002") split into host and
    // port, with `fallback_port` when none is given.
    static std::pair<std::string, std::string> split_address(const std::string& address,
                                                              const std::string& fallback_port = default_port);

    tcp_link_t();
    ~tcp_link_t() override;
    tcp_link_t(const tcp_link_t&) = delete;
    tcp_link_t& operator=(const tcp_link_t&) = delete;

    // Connects to the address ("host" or "host:port", port "8002" by default); an earlier
    // connection is closed first. Throws link_error_t "Cannot connect to <host:port>: ..."
    // on refusal, on an unknown host, or when the connection is not made within `timeout`.
    void connect(const std::string& address, std::chrono::milliseconds timeout = default_connect_timeout);

    void write(const std::uint8_t* bytes, std::size_t count) override;
    using transport_t::write;
    // Hands out what has arrived as soon as anything has, up to `max` bytes; what a
    // read does not take stays for the next one.
    std::size_t read(packet_t& out, std::size_t max, std::chrono::milliseconds timeout) override;
    void cancel() override;
    void close() override;
    bool is_open() const override;
    std::string name() const override;

private:
    struct impl_t;
    std::shared_ptr<impl_t> impl_;
};

} // namespace net
