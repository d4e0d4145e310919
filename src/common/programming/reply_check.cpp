#include "programming/reply_check.hpp"

namespace net {

value_mismatch_exception_t::value_mismatch_exception_t() : std::runtime_error("Value mismatch") {}

value_mismatch_exception_t::value_mismatch_exception_t(const std::string& detail)
    : std::runtime_error("Value mismatch: " + detail)
{
}

void expect_byte(packet_istream_t& reply, std::uint8_t expected)
{
    if (reply.read_u8() != expected)
        throw value_mismatch_exception_t();
}

} // namespace net
