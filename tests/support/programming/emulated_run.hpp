#pragma once
// What runs against the device emulator share (header-only, so benchmarks can use it too):
// a host that gives a programming helper its document and drops log and status lines, and
// the reader of the emulator's values file.
#include "core/document.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct document_host_t {
    const plant::plant_t& get_plant() const { return document.plant_; }
    doc::document_t& get_document() const { return document; }
    void log_line(const std::wstring&) {}
    void set_status(const std::wstring&) {}
    doc::document_t& document;
};

// The values the emulator's values file records as taken by the device at `address`, in
// order, each made as Value{id, bytes}.
template <class Value>
std::vector<Value> recorded_items(const std::filesystem::path& file, unsigned address)
{
    std::vector<Value> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        unsigned at = 0, id = 0;
        if (!(words >> kind >> at >> id) || kind != "item" || at != address)
            continue;
        std::vector<std::uint8_t> bytes;
        for (unsigned byte; words >> std::hex >> byte;)
            bytes.push_back(static_cast<std::uint8_t>(byte));
        out.push_back(Value{static_cast<std::uint16_t>(id), std::move(bytes)});
    }
    return out;
}

} // namespace test
