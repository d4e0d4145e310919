#include "clear_password.hpp"

#include "programming/clear_password_frames.hpp"

namespace emu {

bool take_clear_password(const net::packet_t& payload, std::uint32_t identifier, clear_password_counters_t& counters,
                         std::string& note)
{
    const auto code = net::unlock::clear_password_code(payload.data(), payload.size());
    if (!code)
        return false;
    if (*code == net::unlock::unlock_code(identifier)) {
        ++counters.cleared;
        note = "clear-password: password cleared";
    } else {
        ++counters.refused;
        note = "clear-password: wrong unlock code";
    }
    return true;
}

} // namespace emu
