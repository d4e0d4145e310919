#pragma once
// The fourteen address categories of the 24-bit bus address space, and the two-word
// address ranges of the reservation queries.
#include <cstdint>

namespace plant::addresses {

inline constexpr unsigned address_category_count = 14;

// First address of category 0 .. 13; 0 for any other value.
std::uint32_t get_category_start(unsigned category);
// One past the last address of category 0 .. 13; 0 for any other value.
std::uint32_t get_category_end(unsigned category);
// The category whose range holds the address; 14 when none does.
unsigned get_address_category(std::uint32_t address);
// First address of the category that holds the address (0 when none does).
std::uint32_t get_range_start(std::uint32_t address);
// Both addresses lie in the same category (two addresses outside every category count as
// the same).
bool same_category(std::uint32_t a, std::uint32_t b);
// The largest block an address pad of the category may grow to: 0x1000000 for category 0,
// 0x40000 for categories 3, 4 and 5, 0x10000 for the others (0 for a value above 13).
std::uint32_t category_capacity(unsigned category);
// The display names of the categories ("Tarn", "Porters", ...), indexed by category.
extern const char* const category_names[address_category_count];
// The display name of a category; empty for a value above 13.
const char* category_name(unsigned category);

// An address range as two words: the first address and the negated size (modulo 2^32), so
// that end = first - second. An empty range has the second word 0.
struct addr_range_t {
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    static addr_range_t from_size(std::uint32_t first, std::uint32_t size) { return {first, 0u - size}; }
    std::uint32_t end() const { return first - second; }
    std::uint32_t size() const { return 0u - second; }
    friend bool operator==(const addr_range_t& a, const addr_range_t& b) = default;
};

// By end ascending; of two ranges with the same end, the one that starts later first.
bool range_order_less(const addr_range_t& a, const addr_range_t& b);
// The common part, or {0, 0} when the larger first address is not below the smaller end.
addr_range_t range_overlap(const addr_range_t& a, const addr_range_t& b);
// b lies within a.
bool range_contains(const addr_range_t& a, const addr_range_t& b);
bool range_is_empty(const addr_range_t& a);

} // namespace plant::addresses
