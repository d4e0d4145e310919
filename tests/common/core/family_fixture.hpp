#pragma once
// Device types, documents and small plants for the tests of the plant families, the
// plant upgrade and the plant root.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "doc_fixture.hpp"

namespace test {

// The device type registered under the key (family_test_types.cpp registers "devroot",
// "block_tarn", "block_plim", "users", "area", "plate_vrel_a", "brakka-sip", "block_ossel",
// "server_sip" and "family-io-point" (kind bit 5)).
doc::device_type_info_t* family_type(const std::wstring& key);

// Node builders working directly on a plant (no commands).
struct family_builder_t {
    explicit family_builder_t(plant::plant_t& p) : plant(p) {}

    plant::plant_t& plant;

    plant::vertex_handle_t named(const std::wstring& key, const std::wstring& name = L"node")
    {
        return plant.add_vertex(boost::make_shared<plant::node_named_t>(name, family_type(key)));
    }
    plant::vertex_handle_t physical(const std::wstring& key, const std::wstring& name = L"device")
    {
        return plant.add_vertex(boost::make_shared<plant::node_physical_t>(name, family_type(key), L""));
    }
    plant::vertex_handle_t addressable(std::uint32_t address, const std::wstring& name = L"child")
    {
        auto node = boost::make_shared<plant::node_addressable_t>(name, nullptr);
        node->address_ = address;
        return plant.add_vertex(node);
    }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = plant.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    plant::vertex_handle_t address_pad(plant::vertex_handle_t owner, std::uint32_t bits_per_block,
                                       std::uint32_t bits_per_level, unsigned category)
    {
        plant::vertex_handle_t p =
            plant.add_vertex(boost::make_shared<plant::pad_address_t>(bits_per_block, bits_per_level, category));
        plant.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(plant::vertex_handle_t child, plant::vertex_handle_t pad)
    {
        plant.add_edge(pad, child, 0, plant::attach_color_e);
    }
    std::uint32_t id(plant::vertex_handle_t vertex) const { return plant.get_vertex_id(vertex); }
};

// One address pad of a node as (address category, bits per block, bits per level).
struct pad_spec_t {
    unsigned category;
    std::uint32_t bits_per_block;
    std::uint32_t bits_per_level;
    friend bool operator==(const pad_spec_t& a, const pad_spec_t& b)
    {
        return a.category == b.category && a.bits_per_block == b.bits_per_block &&
               a.bits_per_level == b.bits_per_level;
    }
};

// The node's own address pads in edge order.
std::vector<pad_spec_t> address_pads_of(const plant::plant_t& plant, plant::vertex_handle_t node);
// The node's own address pad vertices in edge order.
std::vector<plant::vertex_handle_t> address_pad_vertices(const plant::plant_t& plant, plant::vertex_handle_t node);

} // namespace test
