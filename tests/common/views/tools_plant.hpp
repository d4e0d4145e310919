#pragma once
// A small plant for the plant tools (phone book, "Set globally", find):
//
// Plant (root, code size 8 unless set)
//  +- Site (area)
//      +- Block A (block_plim)
//      |   +- Porter, Main (user, 0001)
//      |   +- Stair 2 (area)
//      |       +- Flat 12 (user, 0101)
//      |       +- Flat 12 (user, 9)
//      |       +- Flat 12 (user, 10)
//      |       +- Zoë <&> "Co" 'x' (user, 0103)
//      |       +- 😀 Flat (user, 0104)         a name outside the basic plane
//      |       +- Ａ Flat (user, 0105)          U+FF21: after 😀 in UTF-16 order
//      |       +- No code (user, empty code)
//      +- Block B (block_plim)
//          +- Panel (plate, edited)
//          +- Flat 1 (user, 0201)
#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/categories.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_nodes.hpp"

namespace test {

struct tools_plant_t {
    test_type_t root_type{L"devroot", doc::system_kind_independent};
    test_type_t area_type{L"area", doc::system_kind_independent};
    test_type_t block_type{L"block_plim", doc::system_kind_plim};
    test_type_t plate_type{L"plate-plim", doc::system_kind_plim};
    test_type_t user_type{L"user_marlo", doc::system_kind_user};

    test_document_t document;
    doc_builder_t build{document};
    plant::plant_t& plant = document.plant_;

    plant::vertex_handle_t root = plant.add_vertex(boost::make_shared<plant::node_root_t>(L"Plant", &root_type, L""));
    plant::vertex_handle_t root_pad = build.pad(root, plant::plimplant_e, 1);
    plant::vertex_handle_t root_items = build.pad(root, plant::plimplates_e, 8);
    plant::vertex_handle_t site = area(L"Site", root_items);
    plant::vertex_handle_t site_items = build.pad(site, plant::area_e, 8);
    plant::vertex_handle_t block_a = child(build.device(L"Block A", &block_type), site_items);
    plant::vertex_handle_t block_a_items = build.pad(block_a, plant::area_e, 8);
    plant::vertex_handle_t porter = user(L"Porter, Main", L"0001", block_a_items);
    plant::vertex_handle_t stair = area(L"Stair 2", block_a_items);
    plant::vertex_handle_t stair_items = build.pad(stair, plant::area_e, 16);
    plant::vertex_handle_t flat12 = user(L"Flat 12", L"0101", stair_items);
    plant::vertex_handle_t flat12_9 = user(L"Flat 12", L"9", stair_items);
    plant::vertex_handle_t flat12_10 = user(L"Flat 12", L"10", stair_items);
    plant::vertex_handle_t zoe = user(L"Zo\u00eb <&> \"Co\" 'x'", L"0103", stair_items);
    plant::vertex_handle_t smiley = user(L"\U0001F600 Flat", L"0104", stair_items);
    plant::vertex_handle_t wide_a = user(L"\uFF21 Flat", L"0105", stair_items);
    plant::vertex_handle_t no_code = user(L"No code", L"", stair_items);
    plant::vertex_handle_t block_b = child(build.device(L"Block B", &block_type), site_items);
    plant::vertex_handle_t block_b_items = build.pad(block_b, plant::area_e, 8);
    plant::vertex_handle_t panel = child(build.device(L"Panel", &plate_type, L"PNL-7", true), block_b_items);
    plant::vertex_handle_t flat1 = user(L"Flat 1", L"0201", block_b_items);

    plant::vertex_handle_t child(plant::vertex_handle_t vertex, plant::vertex_handle_t pad)
    {
        build.attach(vertex, pad);
        return vertex;
    }
    plant::vertex_handle_t area(const std::wstring& name, plant::vertex_handle_t pad)
    {
        return child(build.node(name, &area_type), pad);
    }
    plant::vertex_handle_t user(const std::wstring& name, const std::wstring& code, plant::vertex_handle_t pad)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, &user_type);
        data->call_code_ = code;
        return child(plant.add_vertex(data), pad);
    }
    plant::node_user_marlo_t& user_data(plant::vertex_handle_t vertex)
    {
        return dynamic_cast<plant::node_user_marlo_t&>(plant.data(vertex));
    }
    void set_code_size(int size) { dynamic_cast<plant::node_root_t&>(plant.data(root)).size_ = size; }
};

} // namespace test
