// The address allocation passes on small fixtures and generated plants.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "addressing/address_space.hpp"
#include "addressing/allocation.hpp"
#include "common/addressing/address_plant_generator.hpp"
#include "common/core/plant_compare.hpp"
#include "core/commands.hpp"
#include "core/document_upgrade.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "support/restore.hpp"

namespace {

using namespace plant::addresses;
using plant::pad_address_t;
using plant::vertex_handle_t;

test::compare_options_t with_pads()
{
    test::compare_options_t options;
    options.describe = [](const plant::vertex_data_t& data) {
        std::string text;
        if (auto* pad = dynamic_cast<const pad_address_t*>(&data))
            text = "start=" + std::to_string(pad->start_) + " bits=" + std::to_string(pad->bits_per_block_) + "/" +
                   std::to_string(pad->bits_per_level_);
        return text;
    };
    return options;
}

// The action throws a document error whose text holds `expected`.
template <class Action>
::testing::AssertionResult fails_with(Action&& action, const std::string& expected)
{
    try {
        action();
    } catch (const doc::document_exception_t& error) {
        if (std::string(error.what()).find(expected) != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "error text: " << error.what();
    }
    return ::testing::AssertionFailure() << "no error";
}

class Allocation : public ::testing::Test {
protected:
    std::uint32_t address(vertex_handle_t v) const
    {
        return dynamic_cast<plant::node_addressable_t&>(document.plant_.data(v)).get_address();
    }
    pad_address_t& pad(vertex_handle_t v) const { return dynamic_cast<pad_address_t&>(document.plant_.data(v)); }
    // One user action: the allocation from `start` in its own transaction.
    void allocate(vertex_handle_t start, bool loading = false)
    {
        doc::transaction_t transaction(document);
        allocate_addresses(document, walker, start, allocation_options_t{loading});
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }
    // The address pad of `owner` whose units are 2^bits_per_block addresses.
    vertex_handle_t pad_of(vertex_handle_t owner, std::uint32_t bits_per_block)
    {
        for (plant::neighbour_iterator_t<pad_address_t> it(document.plant_, owner, 1); !it.at_end(); ++it)
            if (it->bits_per_block_ == bits_per_block)
                return it.vertex();
        return nullptr;
    }

    test::test_document_t document;
    test::address_plant_t builder{document};
    plant::tree_walk_categories_t walker{plant::tree_categories()};
};

// The root of a fresh Plim plant: pads (8, 8), (3, 5) and (0, 3) in the Tarn category.
class PlimAllocation : public Allocation {
protected:
    void SetUp() override
    {
        big = builder.address_pad(builder.root, 8, 8, 0);
        mid = builder.address_pad(builder.root, 3, 5, 0);
        single = builder.address_pad(builder.root, 0, 3, 0);
    }
    vertex_handle_t big = nullptr, mid = nullptr, single = nullptr;
};

TEST_F(PlimAllocation, DevicesCountUpAndTheEighthGrowsThePad)
{
    std::vector<vertex_handle_t> devices;
    for (std::uint32_t i = 1; i <= 7; ++i) {
        devices.push_back(builder.device(builder.root, 0));
        allocate(devices.back());
        EXPECT_EQ(address(devices.back()), i);
    }
    EXPECT_EQ(pad(single).block_size(), 8u);
    EXPECT_EQ(pad(single).level_, 3);
    EXPECT_EQ(pad(mid).level_, 2);
    devices.push_back(builder.device(builder.root, 0));
    allocate(devices.back());
    EXPECT_EQ(address(devices.back()), 8u);
    EXPECT_EQ(pad(single).block_size(), 16u);
    EXPECT_EQ(pad(single).start_, 0u);
    for (std::uint32_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(address(devices[i]), i + 1);

    // Undo takes the grown pad and the eighth address back.
    document.undo(document);
    EXPECT_EQ(pad(single).block_size(), 8u);
    EXPECT_EQ(address(devices.back()), 0u);
}

TEST_F(PlimAllocation, SittingDevicesKeepTheirPlaceTheFirstOfTwoSharingWins)
{
    struct row_t {
        const char* what;
        std::vector<std::uint32_t> given;
        std::vector<std::uint32_t> expected;
    };
    const row_t rows[] = {
        {"in place", {3, 5}, {3, 5}},
        {"same address", {4, 4}, {4, 1}},
        {"unset ones fill from 1", {0, 2, 0}, {1, 2, 3}},
        {"outside the block", {12, 2}, {1, 2}},
        {"other category stays", {0xD40005, 0}, {0xD40005, 1}},
    };
    for (const row_t& row : rows) {
        test::test_document_t fresh;
        test::address_plant_t plant(fresh);
        plant.address_pad(plant.root, 8, 8, 0);
        plant.address_pad(plant.root, 3, 5, 0);
        vertex_handle_t small = plant.address_pad(plant.root, 0, 3, 0);
        std::vector<vertex_handle_t> devices;
        for (std::uint32_t a : row.given) {
            devices.push_back(plant.device(plant.root, a));
            fresh.plant_.add_edge(small, devices.back(), 0, plant::attach_color_e);
        }
        {
            doc::transaction_t transaction(fresh);
            allocate_addresses(fresh, walker, plant.root);
        }
        for (std::size_t i = 0; i < devices.size(); ++i)
            EXPECT_EQ(dynamic_cast<plant::node_addressable_t&>(fresh.plant_.data(devices[i])).get_address(),
                      row.expected[i])
                << row.what << " #" << i;
    }
}

TEST_F(Allocation, CategoryStartCountsAsUnplaced)
{
    vertex_handle_t ip_pad = builder.address_pad(builder.root, 0, 4, 3);
    vertex_handle_t fresh = builder.device(builder.root, 0xD40000);
    vertex_handle_t placed = builder.device(builder.root, 0xD40003);
    document.plant_.add_edge(ip_pad, placed, 0, plant::attach_color_e);
    allocate(builder.root);
    EXPECT_EQ(address(placed), 0xD40003u);
    EXPECT_EQ(address(fresh), 0xD40000u);  // the first free unit: the category start again
    const std::size_t steps = undo_steps();
    allocate(builder.root);  // ... and a second run leaves it there, pushing nothing
    EXPECT_EQ(address(fresh), 0xD40000u);
    EXPECT_EQ(undo_steps(), steps);
}

TEST_F(Allocation, BestFitTakesTheLaterPadOnATie)
{
    // A 4-address block scores 1 on both root pads: 4 single addresses (4 / 3 in the Tarn
    // category) and one 4-address unit. The later pad wins and places it.
    builder.address_pad(builder.root, 0, 4, 0);
    vertex_handle_t units = builder.address_pad(builder.root, 2, 2, 0);
    vertex_handle_t child = builder.address_pad(builder.device(builder.root, 0, L"node", false), 0, 2, 0);
    allocate(builder.root);
    plant::edge_handle_t edge;
    EXPECT_TRUE(plant::find_edge(document.plant_, units, child, edge));
    EXPECT_EQ(pad(child).level_, 2);
}

TEST_F(Allocation, ConnectPassCopiesTheAncestorsAddress)
{
    struct row_t {
        const wchar_t* key;
        bool copies;
    };
    const row_t rows[] = {{L"kestro_7_ip_master", false}, {L"voskel_ip_wifi_master", false}, {L"monitor", true}};
    builder.address_pad(builder.root, 0, 4, 0);
    vertex_handle_t parent = builder.device(builder.root, 0);
    auto& parent_data = dynamic_cast<plant::node_physical_t&>(document.plant_.data(parent));
    vertex_handle_t parent_pad = builder.own_pad(parent, boost::make_shared<plant::pad_t>(plant::ipplant_e, 64));
    std::vector<vertex_handle_t> children;
    for (const row_t& row : rows) {
        children.push_back(builder.device(builder.root, 0x777, row.key, false));
        // Hang the child under the parent device instead of the root.
        plant::edge_handle_t edge;
        ASSERT_TRUE(plant::find_edge(document.plant_, builder.root_tree_pad, children.back(), edge));
        document.plant_.remove_edge(edge);
        document.plant_.add_edge(parent_pad, children.back(), 0, plant::attach_color_e);
    }
    allocate(builder.root);
    ASSERT_EQ(parent_data.get_address(), 1u);
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(address(children[i]), rows[i].copies ? 1u : 0x777u) << to_utf8(rows[i].key);
}

TEST_F(Allocation, OverflowFailsWithTheCategoryNameAndRollsBack)
{
    struct row_t {
        bool loading;
        const wchar_t* expected;
    };
    const row_t rows[] = {{false, L"OUT OF ADDRESS SPACE for the element of type Ip Unit"},
                          {true, L"INCONSISTENT PLANT DATA"}};
    for (const row_t& row : rows) {
        test::test_document_t fresh;
        test::address_plant_t plant(fresh);
        plant.address_pad(plant.root, 8, 8, 3);
        vertex_handle_t big = plant.device(plant.root, 0, L"node", false);
        plant.address_pad(big, 0, 19, 3);  // 0x80000 addresses: more than the category
        const auto before = test::take_snapshot(fresh.plant_, with_pads());
        EXPECT_TRUE(fails_with(
            [&] {
                doc::transaction_t transaction(fresh);
                allocate_addresses(fresh, walker, plant.root, allocation_options_t{row.loading});
            },
            to_utf8(row.expected)));
        EXPECT_TRUE(test::same_plant(before, test::take_snapshot(fresh.plant_, with_pads()), with_pads()));
    }
}

TEST_F(Allocation, FullCategoryOneRefusesOneMore)
{
    builder.address_pad(builder.root, 0, 4, 1);
    std::vector<vertex_handle_t> devices;
    for (int i = 0; i < 0x10000; ++i)
        devices.push_back(builder.device(builder.root, 0xD00000));
    allocate(builder.root);
    std::set<std::uint32_t> seen;
    for (vertex_handle_t d : devices) {
        const std::uint32_t a = address(d);
        EXPECT_EQ(get_address_category(a), 1u);
        seen.insert(a);
    }
    EXPECT_EQ(seen.size(), devices.size());

    vertex_handle_t extra = builder.device(builder.root, 0xD00000);
    const auto before = test::take_snapshot(document.plant_, with_pads());
    const std::size_t steps = undo_steps();
    EXPECT_TRUE(fails_with([&] { allocate(extra); }, "OUT OF ADDRESS SPACE for the element of type Porters"));
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(document.plant_, with_pads()), with_pads()));
    EXPECT_EQ(undo_steps(), steps);
}

TEST_F(Allocation, TarnCategoryEndsBelowTheAliasedAddresses)
{
    // 64 Ki units from address 0: units 1 to 207 are all there is.
    vertex_handle_t top = builder.address_pad(builder.root, 16, 8, 0);
    for (int i = 0; i < 207; ++i)
        builder.address_pad(builder.device(builder.root, 0, L"node", false), 0, 16, 0);
    allocate(builder.root);
    std::set<std::uint32_t> starts;
    for (plant::neighbour_iterator_t<pad_address_t> it(document.plant_, top, 0); !it.at_end(); ++it)
        if (it->block_size() == 0x10000)
            starts.insert(it->start_);
    ASSERT_EQ(starts.size(), 207u);
    EXPECT_EQ(*starts.begin(), 0x10000u);
    EXPECT_EQ(*starts.rbegin(), 0xCF0000u);

    vertex_handle_t last = builder.device(builder.root, 0, L"node", false);
    builder.address_pad(last, 0, 16, 0);
    EXPECT_TRUE(fails_with([&] { allocate(last); }, "OUT OF ADDRESS SPACE for the element of type Tarn"));
}

TEST_F(Allocation, StaleLevelsAreNumberedAgain)
{
    builder.root_pads(0);
    vertex_handle_t block = builder.block(builder.root, 0);
    for (int i = 0; i < 3; ++i)
        builder.device(block, 0);
    allocate(builder.root);
    const auto placed = test::take_snapshot(document.plant_, with_pads());
    // Levels left wrong (as after undoing the step that set them) do not change the result.
    for (auto [it, end] = boost::vertices(document.plant_.graph()); it != end; ++it)
        if (auto* p = dynamic_cast<pad_address_t*>(&document.plant_.data(*it)))
            p->level_ = 7;
    const std::size_t steps = undo_steps();
    allocate(builder.root);
    EXPECT_EQ(undo_steps(), steps);
    EXPECT_TRUE(test::same_plant(placed, test::take_snapshot(document.plant_, with_pads()), with_pads()));
}

TEST_F(Allocation, LevelsOfPadsOutsideTheRunAreNumberedToo)
{
    // Levels are not stored: after a load (or an undo) the sibling block's pads have none.
    // The grown block must still see its sibling's place and not overlap it.
    builder.root_pads(0);
    vertex_handle_t first = builder.block(builder.root, 0);
    vertex_handle_t second = builder.block(builder.root, 0);
    builder.device(first, 0);
    builder.device(second, 0);
    allocate(builder.root);
    for (auto [it, end] = boost::vertices(document.plant_.graph()); it != end; ++it)
        if (auto* p = dynamic_cast<pad_address_t*>(&document.plant_.data(*it)))
            p->level_ = 0;
    for (int i = 0; i < 300; ++i)
        builder.device(first, 0);
    allocate(first);
    const pad_address_t& a = pad(pad_of(first, 4));
    const pad_address_t& b = pad(pad_of(second, 4));
    EXPECT_GT(a.block_size(), 256u);
    EXPECT_TRUE(a.start_ + a.block_size() <= b.start_ || b.start_ + b.block_size() <= a.start_)
        << std::hex << a.start_ << "+" << a.block_size() << " and " << b.start_ << "+" << b.block_size();
}

TEST_F(Allocation, NothingIsHandedOutPastTheTarnEnd)
{
    // A pad whose block reaches past 0xD00000: its units there belong to other categories.
    vertex_handle_t top = builder.address_pad(builder.root, 8, 16, 0);
    vertex_handle_t owner = builder.block(builder.root, 0);
    vertex_handle_t wide = builder.address_pad(owner, 12, 9, 0);  // 512 units of 0x1000
    pad(wide).start_ = 0xC00000;
    document.plant_.add_edge(top, wide, 0, plant::attach_color_e);
    for (int i = 0; i < 256; ++i)
        builder.address_pad(builder.device(owner, 0, L"node", false), 0, 12, 0);
    allocate(builder.root);
    EXPECT_EQ(pad(wide).start_, 0xC00000u);
    vertex_handle_t last = builder.device(owner, 0, L"node", false);
    builder.address_pad(last, 0, 12, 0);
    EXPECT_TRUE(fails_with([&] { allocate(last); }, "OUT OF ADDRESS SPACE for the element of type Tarn"));
}

// The error says which address space is full and where: the pad's owner with its branch of
// the plant tree, and the child that found no room or the size the pad would need.
TEST_F(Allocation, FullAddressSpaceSaysWhereItIsFull)
{
    struct row_t {
        const char* what;
        bool tarn_end;
        bool loading;
        std::vector<std::string> expected;
    };
    const row_t rows[] = {
        {"no room below the Tarn end", true, false,
         {"OUT OF ADDRESS SPACE for the element of type Tarn", "Full: the Tarn addresses 0x000000 to 0xCFFFFF.",
          "The address block of \"Tower B\" (2097152 addresses from 0xC00000) has no room left for \"Last\".",
          "Branch: \"Root\" > \"Tower B\""}},
        {"a block past the category's capacity", false, false,
         {"OUT OF ADDRESS SPACE for the element of type Ip Unit", "Full: the Ip Unit addresses 0xD40000 to 0xD7FFFF.",
          "The address block of \"Root\" would need 524288 addresses for \"Big\"; a block of this address space "
          "holds at most 262144.",
          "Branch: \"Root\""}},
        {"the same while loading", false, true, {"INCONSISTENT PLANT DATA", "for \"Big\"", "Branch: \"Root\""}},
    };
    for (const row_t& row : rows) {
        test::test_document_t fresh;
        test::address_plant_t plant(fresh);
        vertex_handle_t start = plant.root;
        if (row.tarn_end) {
            // As above: a pad placed across 0xD00000 whose units below it are all taken.
            vertex_handle_t top = plant.address_pad(plant.root, 8, 16, 0);
            vertex_handle_t owner = plant.block(plant.root, 0, L"Tower B");
            vertex_handle_t wide = plant.address_pad(owner, 12, 9, 0);
            dynamic_cast<pad_address_t&>(fresh.plant_.data(wide)).start_ = 0xC00000;
            fresh.plant_.add_edge(top, wide, 0, plant::attach_color_e);
            for (int i = 0; i < 257; ++i) {
                start = plant.device(owner, 0, L"node", false);
                plant.address_pad(start, 0, 12, 0);
            }
            dynamic_cast<plant::node_named_t&>(fresh.plant_.data(start)).set_name(L"Last");
        } else {
            plant.address_pad(plant.root, 8, 8, 3);
            vertex_handle_t big = plant.device(plant.root, 0, L"node", false);
            dynamic_cast<plant::node_named_t&>(fresh.plant_.data(big)).set_name(L"Big");
            plant.address_pad(big, 0, 19, 3);  // 0x80000 addresses: more than the category
        }
        for (const std::string& expected : row.expected)
            EXPECT_TRUE(fails_with(
                [&] {
                    doc::transaction_t transaction(fresh);
                    allocate_addresses(fresh, walker, plant.root, allocation_options_t{row.loading});
                },
                expected))
                << row.what;
    }
}

TEST_F(Allocation, InstalledIntoTheUpgradeAsTheLoadingAllocation)
{
    test::restore_t<doc::upgrade_services_t> saved(doc::upgrade_services());
    install_address_allocation();
    ASSERT_TRUE(doc::upgrade_services().allocate_addresses);
    ASSERT_TRUE(doc::upgrade_services().number_pad_levels);
    builder.address_pad(builder.root, 8, 8, 3);
    vertex_handle_t big = builder.device(builder.root, 0, L"node", false);
    builder.address_pad(big, 0, 19, 3);
    EXPECT_TRUE(fails_with(
        [&] {
            doc::transaction_t transaction(document);
            doc::upgrade_services().allocate_addresses(document, walker, builder.root);
        },
        "INCONSISTENT PLANT DATA"));
}

// The per-vertex table of the passes: one value per vertex, whether the vertex has an id of
// its own, shares it with another (a damaged plant), or came after the table was made.
TEST(VertexMap, OneValuePerVertex)
{
    for (const bool shared_id : {false, true}) {
        test::test_document_t document;
        plant::plant_t& plant = document.plant_;
        std::vector<vertex_handle_t> vertices;
        for (int i = 0; i < 5; ++i)
            vertices.push_back(plant.add_vertex(boost::make_shared<plant::node_named_t>(L"n", nullptr)));
        if (shared_id) {
            plant.graph()[vertices[3]].id_ = plant.get_vertex_id(vertices[2]);
            plant.rebuild_indexes();
        }
        vertex_map_t<int> values(plant, -1);
        for (int i = 0; i < 2; ++i)
            vertices.push_back(plant.add_vertex(boost::make_shared<plant::node_named_t>(L"late", nullptr)));
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            EXPECT_EQ(values[vertices[i]], -1);
            values[vertices[i]] = int(i);
        }
        for (std::size_t i = 0; i < vertices.size(); ++i)
            EXPECT_EQ(values[vertices[i]], int(i)) << "vertex " << i << (shared_id ? " with a shared id" : "");
    }
}

// Blocks that hang on each other's tree pads (a damaged plant): each pass meets every node
// once and ends.
TEST_F(Allocation, TreeWithACycleIsWalkedOnce)
{
    builder.root_pads(0);
    vertex_handle_t outer = builder.block(builder.root, 0);
    vertex_handle_t inner = builder.block(outer, 0);
    document.plant_.add_edge(builder.tree_pad(inner), outer, 0, plant::attach_color_e);
    vertex_handle_t a = builder.device(inner, 0);
    vertex_handle_t b = builder.device(outer, 0);
    allocate(builder.root);
    EXPECT_NE(address(a), 0u);
    EXPECT_NE(address(b), 0u);
    EXPECT_NE(address(a), address(b));
}

// ---- generated plants --------------------------------------------------------------------------

struct shape_t {
    const char* name;
    test::address_plant_options_t options;
};

class GeneratedAllocation : public ::testing::TestWithParam<shape_t> {};

// Every addressable node that hangs on an address pad, by category and address.
void expect_unique_addresses(const plant::plant_t& plant)
{
    std::map<std::uint32_t, std::uint32_t> owners;  // address -> vertex id
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        auto* node = dynamic_cast<const plant::node_addressable_t*>(&plant.data(*it));
        if (!node || plant::neighbour_iterator_t<pad_address_t>(plant, *it, 0).at_end())
            continue;
        auto [pos, fresh] = owners.emplace(node->get_address(), plant.get_vertex_id(*it));
        EXPECT_TRUE(fresh) << "address " << std::hex << node->get_address() << " twice";
    }
}

TEST_P(GeneratedAllocation, Invariants)
{
    const shape_t& shape = GetParam();
    auto run = [&](test::test_document_t& document, test::generated_address_plant_t& made) {
        test::address_plant_t builder(document);
        made = test::generate_address_plant(builder, shape.options);
        plant::tree_walk_categories_t walker(plant::tree_categories());
        const auto before = test::take_snapshot(document.plant_, with_pads());
        {
            doc::transaction_t transaction(document);
            allocate_addresses(document, walker, builder.root);
        }
        expect_unique_addresses(document.plant_);
        for (vertex_handle_t d : made.devices) {
            const auto a = dynamic_cast<plant::node_addressable_t&>(document.plant_.data(d)).get_address();
            EXPECT_EQ(get_address_category(a), shape.options.category);
            EXPECT_NE(a, 0u);
        }
        const auto allocated = test::take_snapshot(document.plant_, with_pads());
        // A second run changes nothing and pushes no command.
        const std::size_t steps = document.get_undo_list().size();
        {
            doc::transaction_t transaction(document);
            allocate_addresses(document, walker, builder.root);
        }
        EXPECT_EQ(document.get_undo_list().size(), steps) << shape.name;
        EXPECT_EQ(last_allocation_stats().changes, 0u);
        // Undo restores every address, pad and edge.
        document.undo(document);
        EXPECT_TRUE(test::same_plant(before, test::take_snapshot(document.plant_, with_pads()), with_pads()))
            << shape.name;
        document.redo(document);
        EXPECT_TRUE(test::same_plant(allocated, test::take_snapshot(document.plant_, with_pads()), with_pads()));
        return allocated;
    };
    test::test_document_t first, second;
    test::generated_address_plant_t made_first, made_second;
    const auto a = run(first, made_first);
    const auto b = run(second, made_second);
    EXPECT_TRUE(test::same_plant(a, b, with_pads())) << "same input, same output";
}

const shape_t shapes[] = {
    {"TarnFlat", {0, 300, 0, 1, 11, test::address_plant_options_t::fresh_e}},
    {"TarnDeep", {0, 500, 40, 4, 12, test::address_plant_options_t::fresh_e}},
    {"TarnScrambled", {0, 400, 20, 2, 13, test::address_plant_options_t::scrambled_e}},
    {"IpDuplicated", {3, 400, 30, 3, 14, test::address_plant_options_t::duplicated_e}},
    {"IpWide", {3, 2000, 200, 2, 15, test::address_plant_options_t::fresh_e}},
    {"PlateIp", {13, 300, 10, 2, 16, test::address_plant_options_t::scrambled_e}},
};
INSTANTIATE_TEST_SUITE_P(Shapes, GeneratedAllocation, ::testing::ValuesIn(shapes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
