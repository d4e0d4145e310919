#include "link/transport.hpp"

#include "link/packet.hpp"

namespace net {

transport_t::~transport_t() = default;

void transport_t::write(const packet_t& packet)
{
    write(packet.data(), packet.size());
}

std::size_t transport_t::read_some(packet_t& out, std::size_t max, std::chrono::milliseconds timeout)
{
    return read(out, max, timeout);
}

void read_exactly(transport_t& link, packet_t& out, std::size_t count, std::chrono::milliseconds timeout)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout;
    std::size_t got = 0;
    while (got < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0)
            throw link_timeout_t("No reply from " + link.name() + " within "
                                 + std::to_string(timeout.count()) + " ms");
        got += link.read(out, count - got, left);
    }
}

} // namespace net
