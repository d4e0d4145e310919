#pragma once
// Programming values as text for comparisons: "<id> XX XX ...".
#include <cstdio>
#include <string>
#include <vector>

#include "devtypes/prog_value.hpp"

namespace modular_test {

inline std::string hex(const net::prog_value_t& value)
{
    std::string out = std::to_string(value.id());
    for (std::size_t i = 0; i < value.length(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02X", value.data()[i]);
        out += byte;
    }
    return out;
}

inline std::vector<std::string> dump(const std::vector<net::prog_value_t>& values)
{
    std::vector<std::string> out;
    for (const net::prog_value_t& value : values)
        out.push_back(hex(value));
    return out;
}

} // namespace modular_test
