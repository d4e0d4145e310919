#pragma once
// A block of bytes written into a device's memory through its programming pool: memory-write
// values (id 46) of {address (32 bits, low byte first), at most 64 bytes}.
#include <cstdint>
#include <string>

#include "devtypes/prog_value.hpp"

namespace net {

inline constexpr std::uint16_t memory_write_id = memory_item::write_id;
inline constexpr std::size_t memory_write_piece = 64;

// Appends the block that lands at `start` as memory writes, last piece first: the first
// value carries the block's last 64 bytes, each following one the 64 before them, and the
// last one whatever is left at the block's start. Nothing for an empty block.
void push_memory_write_commands(prog_pool_t& pool, const std::string& data, std::uint32_t start);

} // namespace net
