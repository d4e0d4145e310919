#pragma once
// What the tests of the IP layer share: the layers installed up to the IP layer (as the
// program installs them), device types known by their key, a Tarn document whose plant the
// tests fill by hand, the headless GUI environment (message boxes recorded) and a temporary
// folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/file_test_util.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/document_tarn.hpp"
#include "core/node_services.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

namespace ip_test {

using plant::vertex_handle_t;

inline constexpr wchar_t block_ossel_key[] = L"block_ossel";
inline constexpr wchar_t lan_interface_key[] = L"ossel-block-gw";
inline constexpr wchar_t server_sip_key[] = L"server_sip";
inline constexpr wchar_t brakka_loc_key[] = L"brakka-loc";
inline constexpr wchar_t brakka_sip_key[] = L"brakka-sip";
inline constexpr wchar_t voskel_master_key[] = L"voskel_ip_wifi_master";
inline constexpr wchar_t kestro_master_key[] = L"kestro_7_ip_master";
inline constexpr wchar_t voskel_slave_key[] = L"voskel_ip_slave";
inline constexpr wchar_t kestro_slave_key[] = L"kestro_7_ip_slave";
inline constexpr wchar_t generic_sip_key[] = L"generic-sip";
inline constexpr wchar_t generic_ios_key[] = L"generic-ios";
inline constexpr wchar_t receiver_ip_key[] = L"receiver-ip";
inline constexpr wchar_t quib_ip_key[] = L"quib-ip";
inline constexpr wchar_t pabx_key[] = L"sip_gw_pabx";
inline constexpr wchar_t alias_key[] = L"alias-generic-and";
inline constexpr wchar_t sip_ata_key[] = L"sip_ata";
inline constexpr wchar_t sip_gw_ext_key[] = L"sip_gw_ext";
inline constexpr wchar_t porter_key[] = L"porter_sip";
inline constexpr wchar_t porter_group_key[] = L"porter_group";
inline constexpr wchar_t area_key[] = L"area";
inline constexpr wchar_t user_marlo_key[] = L"user_marlo";
inline constexpr wchar_t camera_key[] = L"camera";
inline constexpr wchar_t block_key[] = L"block_ip";

struct layers_t {
    layers_t()
    {
        program::install_program_up_to<"ip">();
    }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
};

// A Tarn document with its default plant; the tests add IP nodes by hand.
inline std::unique_ptr<doc::document_t> make_document()
{
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    document->set_new_document(true);
    return document;
}

// Adds the node as a vertex of the plant (no command).
template <class Node>
vertex_handle_t add_node(doc::document_t& document, boost::shared_ptr<Node> node)
{
    return document.plant_.add_vertex(boost::shared_ptr<plant::vertex_data_t>(std::move(node)));
}

// The node's own pad of the category (made with degree 64 when it has none), and a child hung
// on the parent's pad of that category (no command).
inline vertex_handle_t own_pad(doc::document_t& document, vertex_handle_t node, plant::category_t category)
{
    if (vertex_handle_t pad = document.plant_.find_pad(node, category))
        return pad;
    return plant::add_own_pad(document.plant_, node, boost::make_shared<plant::pad_t>(category, 64));
}
inline void hang(doc::document_t& document, vertex_handle_t parent, plant::category_t category, vertex_handle_t child)
{
    document.plant_.add_edge(own_pad(document, parent, category), child, 0, plant::attach_color_e);
}

template <class Node>
Node& node_at(doc::document_t& document, vertex_handle_t vertex)
{
    return dynamic_cast<Node&>(document.plant_.data(vertex));
}

// The vertices whose data is exactly of class Node, in vertex order.
template <class Node>
std::vector<vertex_handle_t> vertices_of(const plant::plant_t& plant)
{
    std::vector<vertex_handle_t> found;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (typeid(plant.data(v)) == typeid(Node))
            found.push_back(v);
    });
    return found;
}

// A node of the class with its type key and name (and, where the class has them, identifier
// and IP address) under the parent's pad of the category, made with degree 100 on demand.
template <class Node>
vertex_handle_t add_ip_node(plant::plant_t& plant, vertex_handle_t parent, const std::wstring& key,
                            const std::wstring& name, const std::wstring& identifier = L"",
                            const std::wstring& ip = L"", plant::category_t category = plant::ipplant_e)
{
    auto node = boost::make_shared<Node>();
    node->type_name_ = key;
    node->name_ = name;
    if constexpr (std::is_base_of_v<plant::node_physical_t, Node>)
        node->identifier_ = identifier;
    if constexpr (requires { node->ip_; })
        node->ip_ = ip;
    if (!plant.find_pad(parent, category))
        plant::add_own_pad(plant, parent, boost::make_shared<plant::pad_t>(category, 100));
    vertex_handle_t vertex = plant.add_vertex(node);
    plant.add_edge(plant.find_pad(parent, category), vertex, 0, plant::attach_color_e);
    return vertex;
}

struct ip_fixture_t : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    test::temp_folder_t temp;
};

// The pads the node owns, as (category, capacity), in edge order; address pads as
// (-1 - category of their start, bits per block).
std::vector<std::pair<int, std::uint32_t>> own_pads(const plant::plant_t& plant, vertex_handle_t node);

// A named node of the type under the parent's pad of the category (attached with colour 0).
vertex_handle_t hang(plant::plant_t& plant, vertex_handle_t parent, int category,
                     boost::shared_ptr<plant::vertex_data_t> node);

} // namespace ip_test
