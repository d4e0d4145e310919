#include "addressing/address_bitmap.hpp"

#include <bit>

#include "addressing/address_space.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"

namespace plant::addresses {

namespace {

constexpr std::size_t npos = std::size_t(-1);
thread_local std::size_t word_test_count = 0;

// Bits from..to-1 of a word (0 <= from < to <= 32).
std::uint32_t bit_span(unsigned from, unsigned to)
{
    const std::uint32_t high = to >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << to) - 1;
    return high & ~((std::uint32_t(1) << from) - 1);
}

} // namespace

std::size_t address_bitmap_t::word_tests() { return word_test_count; }
void address_bitmap_t::reset_word_tests() { word_test_count = 0; }

void address_bitmap_t::grow(std::size_t words)
{
    if (words_.size() >= words)
        return;
    words_.resize(words, 0);
    full_.resize((words + 63) / 64, 0);
}

void address_bitmap_t::note_word(std::size_t word)
{
    if (words_[word] != 0xFFFFFFFFu)
        return;
    full_[word / 64] |= std::uint64_t(1) << (word % 64);
    while (open_ < words_.size() && words_[open_] == 0xFFFFFFFFu)
        ++open_;
}

void address_bitmap_t::set(std::size_t unit)
{
    grow(unit / 32 + 1);
    words_[unit / 32] |= std::uint32_t(1) << (unit % 32);
    note_word(unit / 32);
}

bool address_bitmap_t::test(std::size_t unit) const
{
    return unit / 32 < words_.size() && (words_[unit / 32] >> (unit % 32)) & 1u;
}

void address_bitmap_t::mark(std::size_t first, std::size_t count)
{
    grow((first + count) / 32 + 1);
    std::size_t unit = first;
    const std::size_t end = first + count;
    while (unit < end) {
        const std::size_t word = unit / 32;
        const unsigned from = unsigned(unit % 32);
        const unsigned to = end - word * 32 >= 32 ? 32u : unsigned(end - word * 32);
        words_[word] |= bit_span(from, to);
        note_word(word);
        unit = word * 32 + to;
    }
}

std::size_t address_bitmap_t::first_marked(std::size_t first, std::size_t count) const
{
    const std::size_t end = std::min(first + count, words_.size() * 32);
    std::size_t unit = first;
    while (unit < end) {
        const std::size_t word = unit / 32;
        const unsigned from = unsigned(unit % 32);
        const unsigned to = end - word * 32 >= 32 ? 32u : unsigned(end - word * 32);
        ++word_test_count;
        if (const std::uint32_t hit = words_[word] & bit_span(from, to))
            return word * 32 + unsigned(std::countr_zero(hit));
        unit = word * 32 + to;
    }
    return npos;
}

bool address_bitmap_t::range_is_free(std::size_t first, std::size_t count) const
{
    return first_marked(first, count) == npos;
}

bool address_bitmap_t::fits_at(std::size_t word, unsigned bit, std::size_t count) const
{
    return range_is_free(word * 32 + bit, count);
}

std::size_t address_bitmap_t::next_open_word(std::size_t word) const
{
    if (word < open_)
        word = open_;
    while (word < words_.size()) {
        const std::uint64_t open_bits = ~full_[word / 64] & (~std::uint64_t(0) << (word % 64));
        if (open_bits)
            return std::min(words_.size(), (word / 64) * 64 + unsigned(std::countr_zero(open_bits)));
        word = (word / 64 + 1) * 64;
    }
    return words_.size();
}

std::size_t address_bitmap_t::find_free_block(std::size_t count, std::size_t start) const
{
    if (count == 0)
        count = 1;
    auto round_up = [count](std::size_t value) { return (value + count - 1) / count * count; };
    std::size_t candidate = round_up(start);
    const std::size_t size = words_.size() * 32;
    while (candidate < size) {
        // A candidate whose first unit lies in a full word cannot be free: go on from the
        // next word that has room.
        const std::size_t word = candidate / 32;
        const std::size_t open = next_open_word(word);
        if (open != word) {
            candidate = round_up(open * 32);
            continue;
        }
        const std::size_t hit = first_marked(candidate, count);
        if (hit == npos)
            return candidate;
        // Every candidate up to the marked unit holds it.
        candidate = round_up(hit + 1);
    }
    return candidate;
}

int address_bitmap_t::count() const
{
    int total = 0;
    for (std::uint32_t word : words_)
        total += std::popcount(word);
    return total;
}

// ---- reserved ranges -----------------------------------------------------------------------

namespace {

std::wstring type_key_of(const vertex_data_t& data)
{
    auto* named = dynamic_cast<const node_named_t*>(&data);
    return named ? named->get_type_name() : std::wstring();
}

} // namespace

bool reaches_root_pad(const plant_t& plant, vertex_handle_t pad, std::uint32_t address, std::uint32_t size,
                      vertex_handle_t excluded)
{
    // Parent pads are at least as large as their children; the step count only guards
    // against cycles in a damaged plant.
    for (std::size_t steps = plant.num_vertices() + 1; pad && steps > 0; --steps) {
        vertex_handle_t owner = plant.get_pad_owner(pad);
        if (owner && type_key_of(plant.data(owner)) == L"devroot")
            return true;
        vertex_handle_t next = nullptr;
        for (neighbour_iterator_t<pad_address_t> it(plant, pad, 0); !it.at_end(); ++it) {
            if (it.vertex() == excluded || it->category() != address_alloc_e)
                continue;
            if (same_category(it->start_, address) && it->block_size() >= size) {
                next = it.vertex();
                size = it->block_size();
                break;
            }
        }
        excluded = pad;
        pad = next;
    }
    return false;
}

addr_range_t get_reserved_range(const plant_t& plant, vertex_handle_t node, std::uint32_t address)
{
    if (node && type_key_of(plant.data(node)) == L"block_plim")
        node = find_parent_node(plant, node, tree_categories());
    if (!node)
        return {0, 0};
    std::uint32_t best_size = 1;
    std::uint32_t best_first = 0;
    for (neighbour_iterator_t<pad_address_t> it(plant, node, own_pad_color_e); !it.at_end(); ++it) {
        if (it->category() != address_alloc_e || !same_category(it->start_, address))
            continue;
        if (!reaches_root_pad(plant, it.vertex(), address, it->block_size(), nullptr))
            continue;
        if (it->block_size() > best_size || (it->block_size() == best_size && best_first == 0)) {
            best_size = it->block_size();
            best_first = it->start_;
        }
    }
    if (best_size == 1) {
        auto* addressable = dynamic_cast<const node_addressable_t*>(&plant.data(node));
        if (addressable && same_category(addressable->get_address(), address))
            return addr_range_t::from_size(addressable->get_address(), 1);
        return {0, 0};
    }
    return addr_range_t::from_size(best_first, best_size);
}

} // namespace plant::addresses
