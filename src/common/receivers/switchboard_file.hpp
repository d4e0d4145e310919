#pragma once
// The switchboard's user list ("sb_data.tarn"): the Marlo users of the block a Drassa
// switchboard belongs to, with their bus addresses, as the switchboard takes it over the bus
// and from a memory card.
//
// Content (make_drassa_sb_data): "msb\n", 0F 6E 10 0A, then one line per user in the order
// (address, name): the name in UTF-8 (line_field_utf8), then, unless the address is the
// previous line's plus one, TAB and the low 16 bits of the address in upper-case hexadecimal
// without leading zeros; then LF. The previous address of the first line is 0x10000. A
// switchboard in no "block_plim" or "block_tarn" gives nothing at all.
// File (export_drassa_sb_data): that content as one bzip2 stream (compress_packet).
#include "core/plant.hpp"
#include "link/packet.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plant {

class node_drassa_sb_t;

// One user of the list: bus address and name.
using drassa_sb_user_t = std::pair<std::uint32_t, std::wstring>;

// A name as a field of a TAB/LF line format: each UTF-16 code unit in UTF-8 (one to three
// bytes; the halves of a surrogate pair each on their own), every TAB, CR and LF written as
// a blank so that a name can neither end its line nor add a field.
std::string line_field_utf8(const std::wstring& text);

// Appends the switchboard's list to the packet (nothing without an enclosing block).
void make_drassa_sb_data(const node_drassa_sb_t& node, const plant_t& plant, vertex_handle_t vertex,
                         net::packet_t& packet);

// With `compress` set, replaces the packet's bytes (and serial) by their bzip2 stream:
// block size 2, work factor 30, into a buffer of n * 5 / 4 + 128 bytes; the debug trace gets
// "Compressed buffer size = " and the size. A failure of bzip2 throws the document error
// "Compression failed" and leaves the packet as it was.
void compress_packet(net::packet_t& packet, bool compress);

// The menu command "Build SD users file": asks for a folder ("Select the SD or another
// folder to place the file"), builds and compresses the list of the switchboard at
// `vertex_id` and writes it to <folder>/sb_data.tarn (binary, replacing a file of that
// name). Nothing without a folder; a file that cannot be written shows "Cannot write file
// %1", a failed compression "Compression failed"; neither writes a file.
void export_drassa_sb_data(const node_drassa_sb_t& node, const plant_t& plant, std::uint32_t vertex_id);

} // namespace plant
