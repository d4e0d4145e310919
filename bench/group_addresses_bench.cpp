// Group addresses: the collection of a plant's self-activation groups and the group-address
// tables of its blocks.
//
// The plant is the generated GSM plant of the test support (units in sub-blocks, addresses
// of category 0 handed out by the program's allocation) with 5,000 units; its sub-blocks
// reserve no range there, so each gets an address pad over its units. 20 block stand-ins on
// the root reserve the range of three sub-blocks each; 20 panels on the root own a
// self-activation pad each, linked to 500 targets in all (the blocks, every sub-block, then
// units spread over the plant; every tenth link an exclusion), so that the groups nest: a
// unit's group inside its sub-block's, inside its block's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "addressing/address_bitmap.hpp"
#include "core/address_ranges.hpp"
#include "core/plant.hpp"
#include "devtypes/prog_value.hpp"
#include "users/real_plant.hpp"
#include "views/unit_links.hpp"

namespace {

constexpr std::size_t unit_count = 5000;
constexpr std::size_t group_count = 500;
constexpr std::size_t block_count = 20;
constexpr std::size_t panel_count = 20;

std::uint32_t address_of(const plant::plant_t& plant, plant::vertex_handle_t v)
{
    return dynamic_cast<const plant::node_addressable_t&>(plant.data(v)).get_address();
}

struct group_plant_t {
    test::real_plant_t made;
    std::vector<plant::vertex_handle_t> blocks;
    plant::vertex_handle_t root_range = nullptr;  // the root's address pad of the units
    plant::vertex_handle_t tree_pad = nullptr;    // the root's pad the sub-blocks hang on

    group_plant_t()
    {
        // About two telephones per unit: grow the device count until the plant holds the units.
        for (std::size_t devices = unit_count * 3;; devices += unit_count / 10) {
            made = test::make_real_plant(devices, 7);
            if (made.units.size() >= unit_count)
                break;
        }
        plant::plant_t& plant = made.document->plant_;
        find_root_pads(plant);

        // Each sub-block reserves the aligned block that holds its units' addresses.
        std::map<plant::vertex_handle_t, std::pair<std::uint32_t, std::uint32_t>> spans;
        for (plant::vertex_handle_t unit : made.units) {
            auto& [lo, hi] = spans.try_emplace(plant::find_parent_node(plant, unit, plant::tree_categories()),
                                               ~0u, 0u).first->second;
            lo = std::min(lo, address_of(plant, unit));
            hi = std::max(hi, address_of(plant, unit));
        }
        for (plant::vertex_handle_t sub_block : made.sub_blocks)
            reserve(plant, sub_block, spans[sub_block].first, spans[sub_block].second);

        // The blocks: nodes on the root reserving the block of three sub-blocks each.
        for (std::size_t b = 0; b < block_count; ++b) {
            auto data = boost::make_shared<plant::node_addressable_t>(L"Block " + std::to_wstring(b + 1), nullptr);
            plant::vertex_handle_t block = plant.add_vertex(data);
            plant.add_edge(tree_pad, block, 0, plant::attach_color_e);
            const auto& first = spans[made.sub_blocks[3 * b]];
            const auto& last = spans[made.sub_blocks[3 * b + 2]];
            data->address_ = first.first;
            reserve(plant, block, first.first, last.second);
            blocks.push_back(block);
        }

        // The targets: every block and sub-block, then units at an even spacing, 500 in all.
        std::vector<plant::vertex_handle_t> targets = blocks;
        targets.insert(targets.end(), made.sub_blocks.begin(), made.sub_blocks.end());
        const std::size_t spacing = made.units.size() / (group_count - targets.size());
        for (std::size_t i = 0; targets.size() < group_count; i += spacing)
            targets.push_back(made.units[i]);

        std::mt19937 random(11);
        std::size_t link = 0;
        for (std::size_t p = 0; p < panel_count; ++p) {
            auto data = boost::make_shared<plant::node_addressable_t>(L"Panel " + std::to_wstring(p + 1), nullptr);
            data->address_ = address_of(plant, made.units[p * 7]) + 0x8000;
            plant::vertex_handle_t panel = plant.add_vertex(data);
            plant.add_edge(tree_pad, panel, 0, plant::attach_color_e);
            plant::vertex_handle_t pad = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::selfact_e, 1000));
            plant.add_edge(panel, pad, 0, plant::own_pad_color_e);
            // Each panel links its share of the targets and 25 more chosen at random.
            const std::size_t share = group_count / panel_count;
            for (std::size_t t = p * share; t < (p + 1) * share; ++t, ++link)
                plant.add_edge(pad, targets[t], std::int32_t(random() % 5),
                               link % 10 == 9 ? plant::side_link_color_e : plant::attach_color_e);
            for (std::size_t extra = 0; extra < 25; ++extra, ++link)
                plant.add_edge(pad, targets[random() % targets.size()], 0, plant::attach_color_e);
        }
    }

    void find_root_pads(const plant::plant_t& plant)
    {
        for (auto [it, end] = plant.incident_edges(made.sub_blocks.front()); it != end; ++it)
            if (plant.edge_color(*it) == plant::attach_color_e && plant.get_pad_owner(plant.far_end(*it)) == made.root)
                tree_pad = plant.far_end(*it);
        const std::uint32_t unit_address = address_of(plant, made.units.front());
        for (auto [it, end] = plant.incident_edges(made.root); it != end; ++it) {
            auto* pad = dynamic_cast<const plant::pad_address_t*>(&plant.data(plant.far_end(*it)));
            if (pad && plant.edge_color(*it) == plant::own_pad_color_e && pad->contains(unit_address, 1))
                root_range = plant.far_end(*it);
        }
        if (!tree_pad || !root_range)
            throw std::runtime_error("the generated plant has no containment or address pad on its root");
    }

    // Gives the node an address pad of the smallest aligned block that holds lo .. hi.
    void reserve(plant::plant_t& plant, plant::vertex_handle_t node, std::uint32_t lo, std::uint32_t hi)
    {
        std::uint32_t bits = 0;
        while ((lo >> bits) != (hi >> bits))
            ++bits;
        auto pad = boost::make_shared<plant::pad_address_t>(0, bits, 0);
        pad->start_ = (lo >> bits) << bits;
        plant::vertex_handle_t v = plant.add_vertex(pad);
        plant.add_edge(node, v, 0, plant::own_pad_color_e);
        plant.add_edge(root_range, v, 0, plant::attach_color_e);
    }
};

group_plant_t& shared_plant()
{
    static group_plant_t plant;
    return plant;
}

void BM_CollectGroups(benchmark::State& state)
{
    group_plant_t& p = shared_plant();
    const plant::plant_t& plant = p.made.document->plant_;
    std::size_t groups = 0, members = 0;
    for (auto _ : state) {
        plant::group_address_map_t map;
        plant::collect_group_addresses(plant, plant::selfact_e, map, 0);
        groups = map.size();
        members = 0;
        for (const auto& [key, list] : map)
            members += list.size();
        benchmark::DoNotOptimize(map);
    }
    state.counters["vertices"] = double(plant.num_vertices());
    state.counters["units"] = double(p.made.units.size());
    state.counters["groups"] = double(groups);
    state.counters["members"] = double(members);
}
BENCHMARK(BM_CollectGroups)->Unit(benchmark::kMillisecond);

// What the programming of every block does: its own group, the collection, its table.
void BM_BlockTables(benchmark::State& state)
{
    group_plant_t& p = shared_plant();
    const plant::plant_t& plant = p.made.document->plant_;
    std::size_t values = 0;
    for (auto _ : state) {
        values = 0;
        for (plant::vertex_handle_t block : p.blocks) {
            plant::group_address_map_t map;
            plant::add_own_group(plant, block, map);
            plant::collect_group_addresses(plant, plant::selfact_e, map, 0);
            net::prog_pool_t pool;
            plant::add_group_address_table(plant, block, map, pool);
            values += pool.values_.size();
            benchmark::DoNotOptimize(pool);
        }
    }
    state.counters["blocks"] = double(p.blocks.size());
}
BENCHMARK(BM_BlockTables)->Unit(benchmark::kMillisecond);

// The table alone, from one collected map, for every block.
void BM_TablesFromOneMap(benchmark::State& state)
{
    group_plant_t& p = shared_plant();
    const plant::plant_t& plant = p.made.document->plant_;
    plant::group_address_map_t map;
    plant::collect_group_addresses(plant, plant::selfact_e, map, 0);
    std::size_t values = 0;
    for (auto _ : state) {
        values = 0;
        for (plant::vertex_handle_t block : p.blocks) {
            net::prog_pool_t pool;
            plant::add_group_address_table(plant, block, map, pool);
            values += pool.values_.size();
            benchmark::DoNotOptimize(pool);
        }
    }
    state.counters["values"] = double(values);
}
BENCHMARK(BM_TablesFromOneMap)->Unit(benchmark::kMicrosecond);

} // namespace
