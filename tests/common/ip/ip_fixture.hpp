#pragma once
// What the IP layer's tests share: the layers below installed as the program does, the
// headless GUI environment (message boxes recorded) and a temporary folder.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "blocks/install.hpp"
#include "common/core/file_test_util.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "io/install.hpp"
#include "ip/install.hpp"
#include "panel_catalogue/install.hpp"
#include "panels/install.hpp"
#include "receivers/install.hpp"
#include "support/restore.hpp"
#include "users/install.hpp"

namespace ip_test {

using plant::vertex_handle_t;

struct layers_t {
    layers_t()
    {
        plant::install_panels();
        plant::install_panel_catalogue();
        plant::install_users();
        plant::install_blocks();
        plant::install_receivers();
        plant::install_io();
        plant::install_ip();
    }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
};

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
