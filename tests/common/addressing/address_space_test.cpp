// The address categories, the address pad and the address services.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "addressing/address_space.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/address_ranges.hpp"
#include "core/nodes.hpp"

namespace {

using namespace plant::addresses;
using plant::pad_address_t;

TEST(AddressCategories, AddressesFallInTheirRows)
{
    struct row_t {
        std::uint32_t address;
        unsigned category;
    };
    const row_t rows[] = {
        {0x000000, 0},  {0xCFFFFF, 0},  {0xD00000, 1},  {0xD1FFFF, 2},  {0xD20000, 14}, {0xD30000, 14},
        {0xD40000, 3},  {0xD7FFFF, 3},  {0xD80000, 4},  {0xDC0000, 5},  {0xE00000, 13}, {0xE10000, 14},
        {0xE30000, 7},  {0xE40000, 8},  {0xE50000, 9},  {0xE60000, 6},  {0xE70000, 11}, {0xE80000, 14},
        {0xF00000, 10}, {0xF7FFFF, 10}, {0xF80000, 12}, {0xF90000, 14}, {0xFFFFFF, 14}, {0x1000000, 14},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(get_address_category(row.address), row.category) << std::hex << row.address;
    EXPECT_EQ(get_category_start(14), 0u);
    EXPECT_EQ(get_category_start(3), 0xD40000u);
    EXPECT_TRUE(same_category(0xD30000, 0xE10000));
    EXPECT_FALSE(same_category(0xD30000, 0xD40000));
    EXPECT_TRUE(same_category(0xD40005, 0xD7FFFF));
    EXPECT_EQ(category_capacity(0), 0x1000000u);
    EXPECT_EQ(category_capacity(3), 0x40000u);
    EXPECT_EQ(category_capacity(5), 0x40000u);
    EXPECT_EQ(category_capacity(10), 0x10000u);
    EXPECT_STREQ(category_name(3), "Ip Unit");
    EXPECT_STREQ(category_name(13), "Plate IP");
}

TEST(AddressPad, ShapeFromTheConstructor)
{
    struct row_t {
        std::uint32_t bits_per_block, bits_per_level, unit, units, block;
    };
    const row_t rows[] = {{8, 8, 256, 256, 0x10000}, {3, 5, 8, 32, 256}, {0, 3, 1, 8, 8}};
    for (const row_t& row : rows) {
        pad_address_t pad(row.bits_per_block, row.bits_per_level, 0);
        EXPECT_EQ(pad.start_, 0u);
        EXPECT_EQ(pad.unit_size(), row.unit);
        EXPECT_EQ(pad.degree(), row.units);
        EXPECT_EQ(pad.block_size(), row.block);
        EXPECT_EQ(pad.category(), plant::address_alloc_e);
        EXPECT_EQ(pad.level_, 0);
    }
    EXPECT_EQ(pad_address_t(0, 3, 3).start_, 0xD40000u);
}

TEST(AddressPad, ContainsBothEndsOfTheBlock)
{
    pad_address_t pad(3, 5, 0);
    pad.start_ = 0x300;
    EXPECT_TRUE(pad.contains(0x300, 1));
    EXPECT_TRUE(pad.contains(0x3FF, 1));
    EXPECT_TRUE(pad.contains(0x300, 0x100));
    EXPECT_FALSE(pad.contains(0x400, 1));
    EXPECT_FALSE(pad.contains(0x2FF, 1));
    EXPECT_FALSE(pad.contains(0x301, 0x100));
}

TEST(AddressPad, SetStartKeepsAPadThatFillsItsCategory)
{
    pad_address_t plate(8, 8, 13);  // 0x10000 addresses at 0xE00000: the whole category
    ASSERT_TRUE(plate.fills_category());
    EXPECT_EQ(plate.set_start(0xE00100), 0xE00000u);
    EXPECT_EQ(plate.start_, 0xE00000u);

    pad_address_t tarn(8, 8, 0);
    EXPECT_EQ(tarn.set_start(0x20000), 0u);
    EXPECT_EQ(tarn.start_, 0x20000u);
    EXPECT_EQ(tarn.set_start(0), 0x20000u);  // a second call restores
    EXPECT_EQ(tarn.start_, 0u);
}

TEST(AddressPad, CloneAndPromoteLoseThePlace)
{
    pad_address_t pad(0, 3, 3);
    pad.start_ = 0xD43000;
    pad.level_ = 4;
    std::unique_ptr<plant::vertex_data_t> copy(pad.clone());
    auto& cloned = dynamic_cast<pad_address_t&>(*copy);
    EXPECT_EQ(cloned.start_, 0xD40000u);
    EXPECT_EQ(cloned.level_, 0);
    EXPECT_EQ(cloned.block_size(), 8u);

    pad_address_t small(0, 3, 0);
    small.start_ = 0x130;
    small.level_ = 3;
    auto grown = small.promote();
    EXPECT_EQ(grown->bits_per_level_, 4u);
    EXPECT_EQ(grown->bits_per_block_, 0u);
    EXPECT_EQ(grown->block_size(), 16u);
    EXPECT_EQ(grown->degree(), 16u);
    EXPECT_EQ(grown->start_, 0u);
    EXPECT_EQ(grown->level_, 3);
    EXPECT_EQ(small.start_, 0x130u);  // the old pad is untouched
    EXPECT_EQ(small.block_size(), 8u);
}

TEST(AddressRanges, OverlapContainOrder)
{
    const auto a = addr_range_t::from_size(0x100, 0x100);
    const auto b = addr_range_t::from_size(0x180, 0x180);
    const auto c = addr_range_t::from_size(0x200, 0x100);
    EXPECT_EQ(range_overlap(a, b), (addr_range_t{0x180, 0x180u - 0x200u}));
    EXPECT_EQ(range_overlap(a, c), (addr_range_t{0, 0}));
    EXPECT_TRUE(range_is_empty(range_overlap(a, c)));
    EXPECT_TRUE(range_contains(a, addr_range_t::from_size(0x1F0, 0x10)));
    EXPECT_FALSE(range_contains(a, addr_range_t::from_size(0x1F0, 0x11)));
    EXPECT_TRUE(range_order_less(a, b));
    // Same end: the later start comes first.
    EXPECT_TRUE(range_order_less(addr_range_t::from_size(0x180, 0x80), a));
    EXPECT_FALSE(range_order_less(a, addr_range_t::from_size(0x180, 0x80)));
}

TEST(AddressServices, IdentifierKeys)
{
    struct row_t {
        const wchar_t* text;
        bool ok;
        std::uint32_t value;
    };
    const row_t rows[] = {{L"A0B0C", true, 0x0A0B0C},
                          {L"a0b0c", true, 0x0A0B0C},
                          {L"10.11.12", true, 0x0A0B0C},
                          {L"1.2.3", true, 0x010203},
                          {L"", false, 0},
                          {L"1..2", false, 0},
                          {L"1.256", false, 0},
                          {L"XYZ", false, 0},
                          {L"12.", false, 0},
                          // As many digits or parts as the key holds, and one more.
                          {L"FFFFFFFF", true, 0xFFFFFFFF},
                          {L"00000001", true, 1},
                          {L"1FFFFFFFF", false, 0},
                          {L"000000001", false, 0},
                          {L"255.255.255.255", true, 0xFFFFFFFF},
                          {L"0.0.0.1", true, 1},
                          {L"1.2.3.4.5", false, 0},
                          {L"0.0.0.0.1", false, 0}};
    for (const row_t& row : rows) {
        std::uint32_t value = 0;
        EXPECT_EQ(read_identifier_key(row.text, value), row.ok) << std::wstring(row.text).size();
        if (row.ok) {
            EXPECT_EQ(value, row.value);
        }
    }
}

class AddressServicesDoc : public ::testing::Test {
protected:
    plant::vertex_handle_t add_device(const std::wstring& identifier, std::uint32_t address)
    {
        auto node = boost::make_shared<plant::node_physical_t>(L"dev", nullptr, identifier);
        node->address_ = address;
        return document.plant_.add_vertex(node);
    }
    test::test_document_t document;
};

TEST_F(AddressServicesDoc, FindVertexByKeyTakesTheFirstInVertexOrder)
{
    // Identifiers one digit or part longer than a key are no key: nothing is found by them.
    add_device(L"102030405", 4);
    add_device(L"1.2.3.4.5", 5);
    EXPECT_EQ(find_vertex_by_key(document.plant_, 0x02030405), nullptr);
    EXPECT_EQ(find_vertex_by_key(document.plant_, 0x10203040), nullptr);
    EXPECT_EQ(find_vertex_by_key(document.plant_, 0x01020304), nullptr);
    add_device(L"FFFF", 1);
    plant::vertex_handle_t hex = add_device(L"A0B0C", 2);
    plant::vertex_handle_t dotted = add_device(L"10.11.12", 3);
    EXPECT_EQ(find_vertex_by_key(document.plant_, 0x0A0B0C), hex);
    EXPECT_EQ(find_vertex_by_key(document.plant_, 0x123456), nullptr);
    document.plant_.remove_vertex(hex);
    EXPECT_EQ(find_vertex_by_key(document.plant_, 0x0A0B0C), dotted);
    EXPECT_EQ(get_node_address(document.plant_, dotted), 3u);
    EXPECT_EQ(get_node_address(document.plant_, nullptr), 0u);
}

TEST_F(AddressServicesDoc, ProtocolAddressKeepsTheWord)
{
    struct word_guard_t {
        std::uint32_t saved = protocol_address_word().exchange(initial_protocol_address);
        ~word_guard_t() { protocol_address_word() = saved; }
    } guard;
    add_device(L"12", 0x012345);
    EXPECT_EQ(make_protocol_address(&document, 0x12, 0), 0x01FE00u);
    EXPECT_EQ(make_protocol_address(nullptr, 0x12, 0), 0x01FE00u);
    EXPECT_EQ(make_protocol_address(&document, 0x99, 0x0AB123), 0x0AFE00u);  // not found: the fallback
}

} // namespace
