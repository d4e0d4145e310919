#pragma once
// The value part of an IP panel's "LPCconf.json": the programming values the panel reads from
// the file, each written as "<id>.<position in the pool>":[<bytes in decimal>].
//
//   pool 2 [1], 3 [5], 6 [30, 0]  ->  {\n"2.0":[1],\n"6.2":[30,0]}\n
//
// The position counts every value of the pool, written or not, so a key is unique even when an
// id occurs several times. Value 16400 (the button cells) is written only for the Kelvane panel.
#include <cstdint>
#include <iosfwd>

namespace net {
class prog_pool_t;
} // namespace net

namespace plant {

// Whether the panel reads values of that id from "LPCconf.json".
bool is_lpcconf_value(std::uint16_t id, bool kelvane);

// "{", the written values separated by ",\n" (the first after "\n"), "}\n".
void write_lpcconf_values(std::ostream& out, const net::prog_pool_t& pool, bool kelvane);

} // namespace plant
