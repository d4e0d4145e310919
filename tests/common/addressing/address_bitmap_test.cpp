// The unit bitmap and the free-block search.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

#include "addressing/address_bitmap.hpp"
#include "core/nodes.hpp"

namespace {

using plant::addresses::address_bitmap_t;

address_bitmap_t with_marked(std::initializer_list<std::size_t> units)
{
    address_bitmap_t bitmap;
    for (std::size_t unit : units)
        bitmap.set(unit);
    return bitmap;
}

TEST(AddressBitmap, FindFreeBlock)
{
    struct row_t {
        const char* what;
        address_bitmap_t bitmap;
        std::size_t count, start, expected;
    };
    address_bitmap_t first_word;
    first_word.mark(0, 32);
    address_bitmap_t hole_at_end;
    hole_at_end.mark(0, 1000);
    hole_at_end.mark(1001, 63);  // units 0-1063 but 1000
    const row_t rows[] = {
        {"empty, single from 1", {}, 1, 1, 1},
        {"empty, four from 1", {}, 4, 1, 4},
        {"empty, from 0", {}, 8, 0, 0},
        {"first word full, single", first_word, 1, 0, 32},
        {"first word full, 64", first_word, 64, 0, 64},
        {"unit 5, four", with_marked({5}), 4, 0, 0},
        {"unit 5, eight", with_marked({5}), 8, 0, 8},
        {"units 0 and 2, two", with_marked({0, 2}), 2, 0, 4},
        {"units 0 and 2, one", with_marked({0, 2}), 1, 0, 1},
        {"units 0 and 2, one from 1", with_marked({0, 2}), 1, 1, 1},
        {"hole at the end, single", hole_at_end, 1, 0, 1000},
        {"hole at the end, two", hole_at_end, 2, 0, 1064},
        {"three units, not a power of two", with_marked({2}), 3, 0, 3},
        {"count 0 counts as 1", with_marked({0}), 0, 0, 1},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(row.bitmap.find_free_block(row.count, row.start), row.expected) << row.what;
}

TEST(AddressBitmap, MarkAndRangeIsFree)
{
    address_bitmap_t bitmap;
    bitmap.mark(30, 4);
    ASSERT_EQ(bitmap.words().size(), 2u);
    for (std::size_t unit : {30, 31, 32, 33})
        EXPECT_TRUE(bitmap.test(unit)) << unit;
    EXPECT_FALSE(bitmap.test(29));
    EXPECT_FALSE(bitmap.test(34));
    EXPECT_EQ(bitmap.count(), 4);

    address_bitmap_t almost;
    almost.mark(0, 31);
    ASSERT_EQ(almost.words().size(), 1u);
    EXPECT_TRUE(almost.range_is_free(31, 2));  // runs past the end
    EXPECT_FALSE(almost.range_is_free(30, 2));
    EXPECT_TRUE(almost.range_is_free(40, 100));
    EXPECT_TRUE(almost.range_is_free(5, 0));
    EXPECT_TRUE(almost.fits_at(0, 31, 1));
    EXPECT_FALSE(almost.fits_at(0, 0, 1));
}

// The search must agree with the plain definition: the first aligned free run.
TEST(AddressBitmap, SearchAgreesWithAPlainScan)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        address_bitmap_t bitmap;
        std::vector<bool> plain(4096, false);
        const int marks = int(random() % 3000);
        for (int i = 0; i < marks; ++i) {
            const std::size_t first = random() % 4000, count = 1 + random() % (i % 7 == 0 ? 90 : 3);
            bitmap.mark(first, count);
            for (std::size_t u = first; u < first + count && u < plain.size(); ++u)
                plain[u] = true;
        }
        for (std::size_t count : {1, 2, 3, 8, 32, 64, 256}) {
            for (std::size_t start : {0, 1}) {
                std::size_t expected = (start + count - 1) / count * count;
                for (;; expected += count) {
                    bool free = true;
                    for (std::size_t u = expected; u < expected + count && u < plain.size(); ++u)
                        free = free && !plain[u];
                    if (free)
                        break;
                }
                EXPECT_EQ(bitmap.find_free_block(count, start), expected) << round << " " << count;
            }
        }
    }
}

TEST(AddressBitmap, FixedUnitsOfAPad)
{
    struct row_t {
        const char* what;
        std::uint32_t bits_per_block, bits_per_level, start;
        std::vector<std::size_t> marked;
    };
    std::vector<std::size_t> high;
    high.push_back(0);
    for (std::size_t u = 208; u < 256; ++u)
        high.push_back(u);
    const row_t rows[] = {
        {"single addresses at 0", 0, 3, 0, {0}},
        {"single addresses elsewhere", 0, 3, 0x100, {}},
        {"256-address units at 0", 8, 8, 0, {}},
        {"64 Ki units at 0", 16, 8, 0, high},
        {"64 Ki units in the Ip Unit category", 16, 2, 0xD40000, {}},
    };
    for (const row_t& row : rows) {
        plant::pad_address_t pad(row.bits_per_block, row.bits_per_level, 0);
        pad.start_ = row.start;
        address_bitmap_t bitmap;
        pad.reserve_fixed_units(bitmap, pad.block_size());
        std::vector<std::size_t> marked;
        for (std::size_t u = 0; u < bitmap.words().size() * 32; ++u)
            if (bitmap.test(u))
                marked.push_back(u);
        EXPECT_EQ(marked, row.marked) << row.what;
    }
}

} // namespace

#include "common/addressing/address_plant_generator.hpp"

namespace {

using namespace plant::addresses;

// A root with a 0x10000 pad in category 13, a block whose 256-address pad hangs on it, and
// a detached node whose larger pad hangs on nothing.
class ReservedRange : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_pad = builder.address_pad(builder.root, 8, 8, 13);
        block = builder.device(builder.root, 0xE00005, L"block", false);
        block_pad = builder.address_pad(block, 0, 8, 13);
        pad(block_pad).start_ = 0xE00100;
        document.plant_.add_edge(root_pad, block_pad, 0, plant::attach_color_e);
        loose = builder.device(builder.root, 0xE00007, L"block", false);
        loose_pad = builder.address_pad(loose, 0, 12, 13);
        pad(loose_pad).start_ = 0xE01000;
        single = builder.device(builder.root, 0xE00005);
    }
    plant::pad_address_t& pad(plant::vertex_handle_t v)
    {
        return dynamic_cast<plant::pad_address_t&>(document.plant_.data(v));
    }

public:
    test::test_document_t document;
    test::address_plant_t builder{document};
    plant::vertex_handle_t root_pad, block, block_pad, loose, loose_pad, single;
};

TEST_F(ReservedRange, OwnedRanges)
{
    struct row_t {
        const char* what;
        plant::vertex_handle_t ReservedRange::*node;
        std::uint32_t address;
        addr_range_t expected;
    };
    const row_t rows[] = {
        {"pad linked to the root", &ReservedRange::block, 0xE00000, addr_range_t::from_size(0xE00100, 0x100)},
        {"unlinked pad: own address", &ReservedRange::loose, 0xE00000, addr_range_t::from_size(0xE00007, 1)},
        {"no pads: own address", &ReservedRange::single, 0xE00000, addr_range_t::from_size(0xE00005, 1)},
        {"other category: empty", &ReservedRange::single, 0x000100, addr_range_t{0, 0}},
        {"root", nullptr, 0xE00000, addr_range_t::from_size(0xE00000, 0x10000)},
    };
    for (const row_t& row : rows) {
        plant::vertex_handle_t node = row.node ? this->*row.node : builder.root;
        EXPECT_EQ(get_reserved_range(document.plant_, node, row.address), row.expected) << row.what;
    }
    EXPECT_TRUE(reaches_root_pad(document.plant_, block_pad, 0xE00000, 0x100, nullptr));
    EXPECT_FALSE(reaches_root_pad(document.plant_, loose_pad, 0xE00000, 0x1000, nullptr));
    // The parent pad must be at least as large as the block.
    EXPECT_FALSE(reaches_root_pad(document.plant_, block_pad, 0xE00000, 0x20000, nullptr));
    // Nor followed back through the excluded vertex.
    EXPECT_FALSE(reaches_root_pad(document.plant_, block_pad, 0xE00000, 0x100, root_pad));
}

} // namespace
