// The addresses the allocation hands out on generated plants, pinned by a digest: every
// addressable node's address, every address pad's start and size, and the address pads each
// of them hangs on, in vertex order. A change of any address, pad or hierarchy edge changes
// the digest; the figures were taken from a known-good allocation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <boost/crc.hpp>

#include "addressing/address_space.hpp"
#include "addressing/allocation.hpp"
#include "common/addressing/address_plant_generator.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"

namespace {

using plant::pad_address_t;
using plant::vertex_handle_t;

std::uint32_t address_digest(const plant::plant_t& plant)
{
    boost::crc_32_type crc;
    auto put = [&](std::uint32_t value) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        crc.process_bytes(bytes, sizeof bytes);
    };
    for (const auto& [id, vertex] : plant.id_index()) {
        const plant::vertex_data_t& data = plant.data(vertex);
        if (auto* node = dynamic_cast<const plant::node_addressable_t*>(&data)) {
            put(id);
            put(node->get_address());
        } else if (auto* pad = dynamic_cast<const pad_address_t*>(&data)) {
            put(id);
            put(pad->start_);
            put(pad->bits_per_block_);
        } else {
            continue;
        }
        for (plant::neighbour_iterator_t<pad_address_t> it(plant, vertex, 0); !it.at_end(); ++it)
            put(plant.get_vertex_id(it.vertex()));
    }
    return crc.checksum();
}

struct digest_case_t {
    const char* name;
    test::address_plant_options_t options;
    std::uint32_t full;  // after the allocation from the root
    std::uint32_t drop;  // after one device more under a chain of fresh blocks, allocated alone
};

class AllocationDigest : public ::testing::TestWithParam<digest_case_t> {
protected:
    void allocate(vertex_handle_t start)
    {
        doc::transaction_t transaction(document);
        plant::addresses::allocate_addresses(document, walker, start);
    }

    test::test_document_t document;
    test::address_plant_t builder{document};
    plant::tree_walk_categories_t walker{plant::tree_categories()};
};

TEST_P(AllocationDigest, SameAddressesAsBefore)
{
    const digest_case_t& c = GetParam();
    const test::generated_address_plant_t made = test::generate_address_plant(builder, c.options);
    allocate(builder.root);
    EXPECT_EQ(address_digest(document.plant_), c.full) << std::hex << "full: 0x" << address_digest(document.plant_);

    // A chain of blocks below the first block (or the root) with a full pad of single
    // addresses, then one device more allocated from itself: the growth climbs the chain.
    vertex_handle_t parent = made.blocks.empty() ? builder.root : made.blocks.front();
    for (int d = 0; d < 3; ++d)
        parent = builder.block(parent, c.options.category);
    for (int i = 0; i < 16; ++i)
        builder.device(parent, plant::addresses::get_category_start(c.options.category));
    allocate(builder.root);
    allocate(builder.device(parent, plant::addresses::get_category_start(c.options.category)));
    EXPECT_EQ(address_digest(document.plant_), c.drop) << std::hex << "drop: 0x" << address_digest(document.plant_);
}

using start_e = test::address_plant_options_t::start_e;
const digest_case_t digest_cases[] = {
    {"TarnFlat300", {0, 300, 0, 1, 21, start_e::fresh_e}, 0x661a5ea, 0xa2ad0734},
    {"TarnDeep3000", {0, 3000, 76, 4, 22, start_e::fresh_e}, 0xa5c45395, 0x7335f194},
    {"TarnDeep12000", {0, 12000, 301, 4, 23, start_e::fresh_e}, 0x36d95332, 0x89247059},
    {"TarnScrambled2000", {0, 2000, 60, 3, 24, start_e::scrambled_e}, 0xe6806f43, 0x89c143d2},
    {"TarnDuplicated2000", {0, 2000, 60, 2, 25, start_e::duplicated_e}, 0x6021d5f1, 0x69559ed9},
    {"IpWide5000", {3, 5000, 400, 2, 26, start_e::fresh_e}, 0xc2634619, 0x578aff1},
    {"IpScrambled3000", {3, 3000, 120, 4, 27, start_e::scrambled_e}, 0x28935dc5, 0x9022064},
    {"IpDuplicated1000", {3, 1000, 30, 3, 28, start_e::duplicated_e}, 0x4530aeb6, 0x62e15668},
    {"PlateIpDeep4000", {13, 4000, 101, 4, 29, start_e::fresh_e}, 0x853a4a4c, 0x52eb53df},
    {"PlateIpScrambled1000", {13, 1000, 40, 2, 30, start_e::scrambled_e}, 0x6318e176, 0xefaa8e72},
};
INSTANTIATE_TEST_SUITE_P(Shapes, AllocationDigest, ::testing::ValuesIn(digest_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
