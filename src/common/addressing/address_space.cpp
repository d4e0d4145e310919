#include "addressing/address_space.hpp"

#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/view.hpp"
#include "base/text.hpp"

namespace plant::addresses {

std::uint32_t get_node_address(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex)
        return 0;
    auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
    return node ? node->get_bus_address(plant, vertex) : 0;
}

bool read_identifier_key(const std::wstring& identifier, std::uint32_t& out)
{
    if (identifier.empty())
        return false;
    std::uint64_t value = 0;
    if (identifier.find(L'.') == std::wstring::npos) {
        if (identifier.size() > 8)
            return false;
        for (wchar_t c : identifier) {
            int digit = -1;
            if (c >= L'0' && c <= L'9')
                digit = c - L'0';
            else if (c >= L'a' && c <= L'f')
                digit = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F')
                digit = c - L'A' + 10;
            if (digit < 0)
                return false;
            value = value * 16 + unsigned(digit);
        }
        out = std::uint32_t(value);
        return true;
    }
    // A key holds four parts; a fifth would push the first out of it.
    std::uint64_t part = 0;
    bool digits = false;
    int parts = 0;
    for (std::size_t i = 0; i <= identifier.size(); ++i) {
        if (i == identifier.size() || identifier[i] == L'.') {
            if (!digits || part > 255 || ++parts > 4)
                return false;
            value = value * 256 + part;
            part = 0;
            digits = false;
        } else if (identifier[i] >= L'0' && identifier[i] <= L'9') {
            part = part * 10 + unsigned(identifier[i] - L'0');
            if (part > 255)
                return false;
            digits = true;
        } else {
            return false;
        }
    }
    out = std::uint32_t(value);
    return true;
}

vertex_handle_t find_vertex_by_key(const plant_t& plant, std::uint32_t key)
{
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        std::uint32_t value = 0;
        if (read_identifier_key(plant.data(*it).get_identifier(), value) && value == key)
            return *it;
    }
    return nullptr;
}

std::atomic<std::uint32_t>& protocol_address_word()
{
    static std::atomic<std::uint32_t> word{initial_protocol_address};
    return word;
}

std::uint32_t make_protocol_address(const doc::document_t* document, std::uint32_t key, std::uint32_t fallback)
{
    auto& word = protocol_address_word();
    if (!document)
        return word.load();
    std::uint32_t address = fallback;
    if (vertex_handle_t vertex = find_vertex_by_key(document->plant_, key))
        if (auto* node = dynamic_cast<const node_physical_t*>(&document->plant_.data(vertex)))
            address = node->get_address();
    std::uint32_t old = word.load();
    std::uint32_t next = 0;
    do
        next = (address & 0x0FFFF000u) | (old & 0xFFFFu);
    while (!word.compare_exchange_weak(old, next));
    return next;
}

std::wstring describe(const plant_t& plant, vertex_handle_t vertex)
{
    return from_utf8(doc::describe_vertex(plant, vertex));
}

} // namespace plant::addresses
