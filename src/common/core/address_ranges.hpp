#pragma once
// The fourteen address categories of the 24-bit bus address space.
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

} // namespace plant::addresses
