#pragma once
// A Tarn document whose plant the call-server row tests fill by hand: nodes of a type key
// hung below a parent (every node on the parent's IP-plant pad), with the layers up to the IP
// layer installed as the program installs them.
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "common/ip/ip_fixture.hpp"
#include "core/graph_queries.hpp"

namespace callserver_test {

using plant::vertex_handle_t;

struct plant_fixture_t : ::testing::Test {
    ip_test::layers_t layers;
    std::unique_ptr<doc::document_t> document = ip_test::make_document();
    plant::plant_t& plant = document->plant_;
    vertex_handle_t root = plant::find_root_node(document->plant_);

    template <class Node = plant::node_named_t>
    vertex_handle_t add(vertex_handle_t parent, const std::wstring& key, const std::wstring& name,
                        std::uint32_t address = 0)
    {
        vertex_handle_t v = ip_test::add_ip_node<Node>(plant, parent, key, name);
        if constexpr (std::is_base_of_v<plant::node_addressable_t, Node>)
            node<Node>(v).address_ = address;
        EXPECT_EQ(plant::get_type_key(plant, v), key) << "type not registered";
        return v;
    }
    template <class Node>
    Node& node(vertex_handle_t v)
    {
        return dynamic_cast<Node&>(plant.data(v));
    }
    std::int32_t id(vertex_handle_t v) const { return static_cast<std::int32_t>(plant.get_vertex_id(v)); }
};

} // namespace callserver_test
