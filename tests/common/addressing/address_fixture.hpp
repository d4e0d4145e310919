#pragma once
// Small plants with address pads, laid out directly in a document's plant.
#include <string>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/plant.hpp"

namespace addressing_test {

using plant::vertex_handle_t;

struct address_plant_t {
    test::test_document_t document;
    test::doc_builder_t build{document};
    plant::plant_t& plant = document.plant_;

    test::test_type_t root_type{L"devroot", 0};
    test::test_type_t block_type{L"block-ip", 0};
    test::test_type_t server_type{L"server_sip", 0};
    test::test_type_t device_type{L"device", 0};

    vertex_handle_t root = nullptr;
    vertex_handle_t root_tree_pad = nullptr;

    // The root node ("devroot") with the pad its children hang on.
    vertex_handle_t make_root(const std::wstring& name = L"Plant")
    {
        root = build.node(name, &root_type);
        root_tree_pad = build.pad(root, plant::ipplant_e);
        return root;
    }

    // An addressable node at that address, hung on the parent's tree pad.
    vertex_handle_t device(const std::wstring& name, std::uint32_t address, vertex_handle_t tree_pad,
                           doc::device_type_info_t* type = nullptr)
    {
        auto data = boost::make_shared<plant::node_addressable_t>(name, type ? type : &device_type);
        data->address_ = address;
        vertex_handle_t node = plant.add_vertex(data);
        if (tree_pad)
            build.attach(node, tree_pad);
        return node;
    }

    // A named node without address, hung on the tree pad.
    vertex_handle_t group(const std::wstring& name, vertex_handle_t tree_pad)
    {
        vertex_handle_t node = build.node(name, &device_type);
        build.attach(node, tree_pad);
        return node;
    }

    // An address pad owned by `owner` (none: an unowned pad) and hung on `parent_pad` (none: top).
    vertex_handle_t address_pad(vertex_handle_t owner, std::uint32_t bits_per_block, std::uint32_t bits_per_level,
                                std::uint32_t start, vertex_handle_t parent_pad = nullptr, int level = 0)
    {
        auto data = boost::make_shared<plant::pad_address_t>(bits_per_block, bits_per_level, 0);
        data->start_ = start;
        data->level_ = level;
        vertex_handle_t pad = plant.add_vertex(data);
        if (owner)
            plant.add_edge(owner, pad, 0, plant::own_pad_color_e);
        if (parent_pad)
            build.attach(pad, parent_pad);
        return pad;
    }

    // Hangs a node on an address pad.
    void hang(vertex_handle_t node, vertex_handle_t address_pad) { build.attach(node, address_pad); }

    plant::pad_address_t& pad_data(vertex_handle_t pad)
    {
        return dynamic_cast<plant::pad_address_t&>(plant.data(pad));
    }
};

} // namespace addressing_test
