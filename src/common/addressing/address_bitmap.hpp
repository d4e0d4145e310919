#pragma once
// The unit bitmap of one pad's placement step, and the address ranges a node's sub-tree
// owns.
//
// Bit i stands for unit i of the pad's block (least significant bit first in 32-bit words).
// Every unit at or beyond the end of the bitmap counts as free, so a search always succeeds
// and a child placed beyond the pad's block tells the allocation that the pad must grow.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/address_ranges.hpp"
#include "core/plant.hpp"

namespace plant::addresses {

class address_bitmap_t {
public:
    // Marks one unit, growing the bitmap to hold it.
    void set(std::size_t unit);
    bool test(std::size_t unit) const;
    // Grows the bitmap to (first + count) / 32 + 1 words when it is shorter, then marks
    // units first .. first + count - 1.
    void mark(std::size_t first, std::size_t count);
    // None of the units first .. first + count - 1 that lie inside the bitmap is marked.
    bool range_is_free(std::size_t first, std::size_t count) const;
    // range_is_free for the run that starts at bit `bit` of word `word`.
    bool fits_at(std::size_t word, unsigned bit, std::size_t count) const;
    // The first multiple of count, at or after start rounded up to a multiple of count,
    // whose run of count units is free. A count of 0 counts as 1.
    std::size_t find_free_block(std::size_t count, std::size_t start) const;
    // Number of marked units.
    int count() const;
    const std::vector<std::uint32_t>& words() const { return words_; }

    // Word tests made on this thread by the searches since the last reset (for measurements).
    static std::size_t word_tests();
    static void reset_word_tests();

private:
    void grow(std::size_t words);
    void note_word(std::size_t word);
    // The first word at or after `word` that is not full; words() size when none.
    std::size_t next_open_word(std::size_t word) const;
    // The first marked unit in [first, first + count) inside the bitmap, or npos.
    std::size_t first_marked(std::size_t first, std::size_t count) const;

    std::vector<std::uint32_t> words_;
    // Bit w set: word w is full. Lets the search skip runs of full words 64 at a time.
    std::vector<std::uint64_t> full_;
    // Every word below this one is full (marks are never taken back).
    std::size_t open_ = 0;
};

// The part of the address space of the category of `address` that the node's sub-tree
// owns: the largest own address pad in that category that reaches the root's pads, else the
// node's own address when it lies in that category (a single address), else empty.
addr_range_t get_reserved_range(const plant_t& plant, vertex_handle_t node, std::uint32_t address);

// The pad hangs, through parent pads of the category of `address` whose blocks are at
// least `size`, from a pad of the plant's root node ("devroot"). `excluded` is not followed.
bool reaches_root_pad(const plant_t& plant, vertex_handle_t pad, std::uint32_t address, std::uint32_t size,
                      vertex_handle_t excluded);

} // namespace plant::addresses
