#pragma once
// Bytes as upper-case hex pairs separated by blanks ("08 10 41"), as the device formats are
// written down.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fwtest {

inline std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char buffer[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, text.empty() ? "%02X" : " %02X", b);
        text += buffer;
    }
    return text;
}

} // namespace fwtest
