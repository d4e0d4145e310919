#include "tarn_panel.hpp"

#include <cstdio>

namespace emu {

namespace {

constexpr std::size_t command_size = 5;

} // namespace

std::string tarn_identifier_text(std::uint32_t identifier)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", identifier);
    return text;
}

std::string tarn_panel_t::command(std::uint32_t identifier, const std::uint8_t* bytes, clock_t::time_point now)
{
    const auto since = last_ ? std::chrono::duration_cast<std::chrono::milliseconds>(now - *last_).count() : 0;
    last_ = now;
    std::string line = "tarn-command " + tarn_identifier_text(identifier);
    char hex[4];
    for (std::size_t i = 0; i < command_size; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        line += hex;
    }
    return line + ' ' + std::to_string(since);
}

std::string tarn_panel_t::closed(std::uint32_t identifier)
{
    last_.reset();
    return "tarn-close " + tarn_identifier_text(identifier);
}

} // namespace emu
