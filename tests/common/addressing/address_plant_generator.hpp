#pragma once
// Plants for the address allocation: a root ("devroot") with address pads in one category,
// blocks nested below it that own address pads of their own, and devices hung on the root
// and the blocks through containment pads. Built directly in a document's plant (no
// commands); a fixed seed gives the same plant every time.
//
// Address pads (bits per block, bits per level): the root owns (8, 8), (4, 4) and (0, 4), a
// block owns (4, 4) for its sub-blocks and (0, 4) for its devices. A device takes pads
// (attach category 14); its first address is the category start unless told otherwise.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/address_ranges.hpp"
#include "core/plant.hpp"

namespace test {

struct address_plant_options_t {
    unsigned category = 0;          // the address category of every pad and device
    std::size_t devices = 100;
    std::size_t blocks = 10;
    unsigned max_depth = 3;         // nesting of blocks below the root
    unsigned seed = 1;
    enum start_e { fresh_e, scrambled_e, duplicated_e } start = fresh_e;
};

class address_plant_t {
public:
    explicit address_plant_t(doc::document_t& document) : plant(document.plant_)
    {
        auto root_data = boost::make_shared<plant::node_named_t>(L"Root", nullptr);
        root_data->type_name_ = L"devroot";
        root = plant.add_vertex(root_data);
        root_tree_pad = own_pad(root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 0x100000));
    }

    plant::vertex_handle_t own_pad(plant::vertex_handle_t owner, boost::shared_ptr<plant::vertex_data_t> pad)
    {
        plant::vertex_handle_t p = plant.add_vertex(std::move(pad));
        plant.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    plant::vertex_handle_t address_pad(plant::vertex_handle_t owner, std::uint32_t bits_per_block,
                                       std::uint32_t bits_per_level, unsigned category)
    {
        return own_pad(owner, boost::make_shared<plant::pad_address_t>(bits_per_block, bits_per_level, category));
    }
    void root_pads(unsigned category)
    {
        address_pad(root, 8, 8, category);
        address_pad(root, 4, 4, category);
        address_pad(root, 0, 4, category);
    }
    // A block under `parent` (the root or a block) with its own address pads.
    plant::vertex_handle_t block(plant::vertex_handle_t parent, unsigned category, const std::wstring& name = L"Block")
    {
        auto data = boost::make_shared<plant::node_named_t>(name, nullptr);
        data->type_name_ = L"block";
        plant::vertex_handle_t b = plant.add_vertex(data);
        plant.add_edge(tree_pad(parent), b, 0, plant::attach_color_e);
        tree_pads_.push_back({b, own_pad(b, boost::make_shared<plant::pad_t>(plant::ipplant_e, 0x100000))});
        address_pad(b, 4, 4, category);
        address_pad(b, 0, 4, category);
        return b;
    }
    // A device under `parent` that takes address pads.
    plant::vertex_handle_t device(plant::vertex_handle_t parent, std::uint32_t address,
                                  const std::wstring& key = L"device", bool takes_pads = true)
    {
        auto data = boost::make_shared<plant::node_physical_t>(L"Device", nullptr, L"");
        data->type_name_ = key;
        data->address_ = address;
        if (takes_pads)
            data->mask_.set(plant::address_alloc_e);
        plant::vertex_handle_t d = plant.add_vertex(data);
        plant.add_edge(tree_pad(parent), d, 0, plant::attach_color_e);
        return d;
    }
    plant::vertex_handle_t tree_pad(plant::vertex_handle_t node) const
    {
        if (node == root)
            return root_tree_pad;
        for (const auto& [owner, pad] : tree_pads_)
            if (owner == node)
                return pad;
        return nullptr;
    }

    plant::plant_t& plant;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t root_tree_pad = nullptr;

private:
    std::vector<std::pair<plant::vertex_handle_t, plant::vertex_handle_t>> tree_pads_;
};

// A generated plant of one category: blocks nested at random up to max_depth, devices spread
// over the root and the blocks.
struct generated_address_plant_t {
    std::vector<plant::vertex_handle_t> blocks;
    std::vector<plant::vertex_handle_t> devices;
};

inline generated_address_plant_t generate_address_plant(address_plant_t& builder, const address_plant_options_t& options)
{
    std::mt19937 random(options.seed);
    generated_address_plant_t out;
    builder.root_pads(options.category);
    std::vector<unsigned> depth;
    for (std::size_t i = 0; i < options.blocks; ++i) {
        plant::vertex_handle_t parent = builder.root;
        unsigned d = 1;
        if (!out.blocks.empty() && random() % 3 != 0) {
            const std::size_t k = random() % out.blocks.size();
            if (depth[k] < options.max_depth) {
                parent = out.blocks[k];
                d = depth[k] + 1;
            }
        }
        out.blocks.push_back(builder.block(parent, options.category));
        depth.push_back(d);
    }
    const std::uint32_t start = plant::addresses::get_category_start(options.category);
    for (std::size_t i = 0; i < options.devices; ++i) {
        plant::vertex_handle_t parent =
            out.blocks.empty() || random() % 8 == 0 ? builder.root : out.blocks[random() % out.blocks.size()];
        std::uint32_t address = start;
        if (options.start == address_plant_options_t::scrambled_e)
            address = start + std::uint32_t(random() % 0x4000);
        else if (options.start == address_plant_options_t::duplicated_e)
            address = start + 1 + std::uint32_t(random() % 4);
        out.devices.push_back(builder.device(parent, address));
    }
    return out;
}

} // namespace test
