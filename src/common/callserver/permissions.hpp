#pragma once
// The permission groups of the call-server database (the heritage walk, pruning, atoms, group
// rows and permission texts are members of net::server_database_t, permissions.cpp): the sets
// of group ids they work on and the steps that need no plant.
//
// A group row made from a 16-bit number n has the one-character name and charperm U+00C0 + n
// (in 16 bits) and the id n + 1; the row made from 65535 is the common row (U+00BF, 65536).
#include <cstdint>
#include <string>
#include <vector>

#include "callserver/sql_tables.hpp"

namespace net {

// A growable set of group ids: bit n of the words = group id n.
using permission_bits_t = std::vector<std::uint32_t>;

void set_permission_bit(permission_bits_t& bits, std::uint32_t id);
void clear_permission_bit(permission_bits_t& bits, std::uint32_t id);
bool test_permission_bit(const permission_bits_t& bits, std::uint32_t id);
bool permission_bits_empty(const permission_bits_t& bits);
void unite_permission_bits(permission_bits_t& bits, const permission_bits_t& other);
// As long as the shorter of the two.
permission_bits_t intersect_permission_bits(const permission_bits_t& a, const permission_bits_t& b);
permission_bits_t subtract_permission_bits(const permission_bits_t& a, const permission_bits_t& b);
bool permission_bits_within(const permission_bits_t& a, const permission_bits_t& b);
// The trace form: '0' and '1', bit 0 first, up to the highest set bit but at least to bit 3;
// "0" for a set that never held a bit.
std::string format_permission_bits(const permission_bits_t& bits);

plant::details::gruppi_permessi_row_t make_permission_group_row(std::uint16_t n);

// The atoms of the sets, in the order given (the first set seeds the list, whatever it
// holds): each further set splits every atom it partly covers into the part outside and the
// part inside (appended in that order, then the set is tried again), and adds the ids no atom
// holds as a new atom.
std::vector<permission_bits_t> make_permission_atoms(const std::vector<const permission_bits_t*>& sets);

// U+00BF, then U+00C0 + i for every atom i that shares an id with the ids of `allowed` not
// yet taken by an earlier atom.
std::wstring make_permission_text(const permission_bits_t& allowed, const std::vector<permission_bits_t>& atoms);

} // namespace net
