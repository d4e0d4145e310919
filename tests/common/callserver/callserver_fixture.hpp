#pragma once
// What the call-server services' tests share: the layers up to the IP layer and this one
// installed as the program installs them (the hooks put back afterwards), the headless GUI
// environment recording message boxes, and a "Zefra/LAN plant" whose tree the tests build
// by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include <boost/make_shared.hpp>

#include "callserver/install.hpp"
#include "common/ip/ip_fixture.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/program_commands.hpp"
#include "support/restore.hpp"

namespace callserver_test {

using plant::vertex_handle_t;

// A "Zefra/LAN plant" whose tree a test builds by hand.
struct test_plant_t {
    std::unique_ptr<doc::document_t> owned{doc::make_document_ossel(false)};
    doc::document_t& document = *owned;
    plant::plant_t& plant = owned->plant_;
    vertex_handle_t root = plant::find_root_node(plant);

    // A node of the class with its key, name and address under the parent (null: no parent),
    // on the parent's pad of the category.
    template <class Node>
    vertex_handle_t add(vertex_handle_t parent, const std::wstring& key, const std::wstring& name,
                        std::uint32_t address = 0, plant::category_t category = plant::ipplant_e)
    {
        auto node = boost::make_shared<Node>();
        node->type_name_ = key;
        node->name_ = name;
        if constexpr (std::is_base_of_v<plant::node_addressable_t, Node>)
            node->address_ = address;
        if (!parent)
            return plant.add_vertex(node);
        if (!plant.find_pad(parent, category))
            plant::add_own_pad(plant, parent, boost::make_shared<plant::pad_t>(category, 100));
        const vertex_handle_t vertex = plant.add_vertex(node);
        plant.add_edge(plant.find_pad(parent, category), vertex, 0, plant::attach_color_e);
        return vertex;
    }
    void rename_root(const std::wstring& name) { dynamic_cast<plant::node_named_t&>(plant.data(root)).name_ = name; }
};

// The layers as the program installs them; the hooks of this layer put back afterwards.
struct callserver_layers_t {
    ip_test::layers_t layers;
    test::restore_t<net::run_services_t> saved_run{net::run_services()};
    test::restore_t<plant::catalogue_services_t> saved_catalogue{plant::catalogue_services()};
    test::restore_t<plant::pool_contributors_t> saved_contributors{plant::pool_contributors()};
    bool installed = (plant::install_callserver(), true);
};

// The layers come before the plant (its document needs them).
struct callserver_fixture_t : ::testing::Test, callserver_layers_t, test_plant_t {
    gui::headless::environment_t env;
    test::temp_folder_t temp;
};

} // namespace callserver_test
