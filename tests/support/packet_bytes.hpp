#pragma once
// Byte vectors to and from packets, for tests that compare what was sent or received.
#include "link/packet.hpp"

#include <cstdint>
#include <vector>

namespace test {

using bytes_t = std::vector<std::uint8_t>;

inline net::packet_t packet_of(const bytes_t& bytes)
{
    return net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

inline bytes_t bytes_of(const net::packet_t& packet)
{
    return bytes_t(packet.begin(), packet.end());
}

} // namespace test
