#pragma once
// Small plants for the tests of the panel walks: vertices hung below parents through one
// tree pad per parent, and key modules with their call keys.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/plant.hpp"

namespace walks_test {

using plant::vertex_handle_t;

// Hangs vertices below parents through one pad of `category` per parent, made on first use.
// Builder: test::plant_builder_t or test::doc_builder_t.
template <class Builder>
struct tree_pads_t {
    explicit tree_pads_t(Builder& builder, plant::category_t pad_category = plant::block_ip_e)
        : build(builder), category(pad_category)
    {
    }

    Builder& build;
    plant::category_t category;
    std::map<vertex_handle_t, vertex_handle_t> pads;

    vertex_handle_t hang(vertex_handle_t v, vertex_handle_t parent)
    {
        if (parent) {
            vertex_handle_t& pad = pads[parent];
            if (!pad)
                pad = build.pad(parent, category);
            build.attach(v, pad);
        }
        return v;
    }
};

// Gives the module call keys of those capacities (numbered from 0), appended to `keys`.
inline void add_call_keys(plant::plant_t& plant, vertex_handle_t module,
                          const std::vector<std::uint32_t>& capacities, std::vector<vertex_handle_t>& keys)
{
    std::uint32_t number = 0;
    for (std::uint32_t capacity : capacities) {
        vertex_handle_t key = plant.add_vertex(boost::make_shared<plant::pad_plate_key_t>(
            number++, plant::pad_plate_key_t::type_e(0), capacity));
        plant.add_edge(module, key, 0, plant::own_pad_color_e);
        keys.push_back(key);
    }
}

// For every key: "-" when nothing is attached to it, else the name of its first attachment.
inline std::vector<std::wstring> key_owners(const plant::plant_t& plant,
                                            const std::vector<vertex_handle_t>& keys)
{
    std::vector<std::wstring> out;
    for (vertex_handle_t key : keys) {
        const auto first = plant::skip_pad_edges(plant, key);
        out.push_back(
            first == plant.incident_edges(key).second ? L"-" : plant.data(plant.far_end(*first)).get_name());
    }
    return out;
}

} // namespace walks_test
