#pragma once
// Checking a device's reply byte by byte, for the exchanges whose replies have a fixed form
// (the Tarn bus: acknowledgements, panel announcements).
#include "link/packet_istream.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace net {

// A byte of a reply differs from the one the exchange expects: "Value mismatch".
class value_mismatch_exception_t : public std::runtime_error {
public:
    value_mismatch_exception_t();
    // "Value mismatch: " and the detail (which value, what was sent, what came back).
    explicit value_mismatch_exception_t(const std::string& detail);
};

// Reads the next byte of the reply (0 once the reply is exhausted) and throws
// value_mismatch_exception_t when it is not `expected`.
void expect_byte(packet_istream_t& reply, std::uint8_t expected);

} // namespace net
