#pragma once
// Customisation tests: in-memory packages, the items of a pool as hex text, and a small
// document whose connect() has no link.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/document.hpp"
#include "devtypes/prog_value.hpp"
#include "link/packet.hpp"
#include "shell/file_system.hpp"

namespace customisation_test {

using files_t = std::vector<std::pair<std::wstring, std::string>>;

inline std::unique_ptr<vfs::file_system_t> package(const files_t& files)
{
    return std::make_unique<vfs::file_system_imp_t>(vfs::archive_entries_t(files.begin(), files.end()));
}

inline std::string hex(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    char buffer[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X ", bytes[i]);
        out += buffer;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

inline std::string hex(const std::string& bytes)
{
    return hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Each item as the device receives it (id, length, payload), in hex.
inline std::vector<std::string> items(const net::prog_pool_t& pool)
{
    std::vector<std::string> out;
    for (const net::prog_value_t& value : pool.values_) {
        net::packet_t packet;
        net::prog_pool_t::append_item(packet, value);
        out.push_back(hex(packet.data(), packet.size()));
    }
    return out;
}

inline std::string bytes_hex(std::size_t count, const std::function<std::uint8_t(std::size_t)>& at)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s.push_back(char(at(i)));
    return hex(s);
}

class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
};

} // namespace customisation_test
