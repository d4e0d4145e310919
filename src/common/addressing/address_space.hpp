#pragma once
// Address services over the plant graph: the iterator over address pads and addressable
// nodes, the bus address of a vertex, the vertex of a device identifier and the
// programming PC's own bus address.
#include <atomic>
#include <cstdint>

#include "core/address_ranges.hpp"
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// Over the incident edges of one vertex whose far vertex holds a T (node_addressable_t or
// pad_address_t), in edge order. Kind 0: colour 0 (from a node the pads it hangs on, from a
// pad what is attached to it); kind 1: downward (colour 0 from a pad, colour 2 from a node:
// its own pads); any other kind is the colour itself.
template <class T>
class neighbour_iterator_t : public typed_neighbour_iterator_t<T> {
public:
    neighbour_iterator_t(const plant_t& plant, vertex_handle_t vertex, std::int32_t kind)
        : typed_neighbour_iterator_t<T>(plant, vertex, kind == 0 ? attach_color_e : kind)
    {
    }
    // The far vertex's data as a T; null at the end.
    T* get() const { return this->at_end() ? nullptr : &**this; }
    // The far vertex; null at the end.
    vertex_handle_t target_vertex() const { return this->at_end() ? nullptr : this->vertex(); }
};

} // namespace plant

namespace plant::addresses {

// 0 for a null vertex or one that is not an addressable node; otherwise the node's bus
// address (get_bus_address).
std::uint32_t get_node_address(const plant_t& plant, vertex_handle_t vertex);

// The number an identifier reads as: without "." hexadecimal (at most 8 digits), with dots
// dotted decimal (at most 4 parts, each decimal 0-255, combined as value * 256 + part). False
// for an empty or malformed text, or one holding more than 32 bits.
bool read_identifier_key(const std::wstring& identifier, std::uint32_t& out);

// The first vertex, in vertex order, whose non-empty identifier reads as the key; null
// when none does.
vertex_handle_t find_vertex_by_key(const plant_t& plant, std::uint32_t key);

// The programming PC's own bus address as a protocol object talking to the device with the
// identifier `key` uses it. The process keeps one word (initially 0xFE00). Without a
// document it is returned unchanged; otherwise the device's address (that of a physical
// node found by its key, else the fallback) gives the word its bits 12-27:
// word = (address & 0x0FFFF000) | (word & 0xFFFF). The new word is kept and returned.
std::uint32_t make_protocol_address(const doc::document_t* document, std::uint32_t key, std::uint32_t fallback);

// The process-wide word behind make_protocol_address (shared between threads).
std::atomic<std::uint32_t>& protocol_address_word();
inline constexpr std::uint32_t initial_protocol_address = 0xFE00;

// The vertex as the address traces name it (the view's description, wide).
std::wstring describe(const plant_t& plant, vertex_handle_t vertex);

} // namespace plant::addresses
