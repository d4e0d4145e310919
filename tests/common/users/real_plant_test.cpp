// The benchmarks' plants are plants the program opens: a generated plant, saved in both
// file forms, comes back through the open road with no message, the same shape and the
// same addresses; its units and telephones hold addresses of their own.
#include "users/real_plant.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/core/file_test_util.hpp"
#include "core/document_file.hpp"
#include "core/graph_queries.hpp"
#include "gui/headless_factory.hpp"

namespace {

TEST(real_plant, opens_in_the_program_with_the_addresses_it_was_given)
{
    gui::headless::environment_t env;
    test::real_plant_t made = test::make_real_plant(3000, 3);
    const plant::plant_t& plant = made.document->plant_;
    EXPECT_EQ(made.units.size() + made.entries.size(), 3000u);
    EXPECT_GT(made.sub_blocks.size(), 10u);

    std::set<std::uint32_t> unit_addresses;
    for (plant::vertex_handle_t unit : made.units)
        unit_addresses.insert(plant::get_vertex_address(plant, unit));
    EXPECT_EQ(unit_addresses.size(), made.units.size()) << "every unit has an address of its own";

    test::temp_folder_t temp;
    for (const std::string name : {"plant.quor-zefra", "plant.txt"}) {
        SCOPED_TRACE(name);
        doc::save_document_file(*made.document, temp.wpath(name));
        env.clear_messages();
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(temp.wpath(name));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
        const plant::plant_t& back = loaded->plant_;
        EXPECT_EQ(back.num_vertices(), plant.num_vertices());
        EXPECT_EQ(back.num_edges(), plant.num_edges());
        for (plant::vertex_handle_t vertex : made.units) {
            const plant::vertex_handle_t again = back.find_vertex(plant.get_vertex_id(vertex));
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(plant::get_vertex_address(back, again), plant::get_vertex_address(plant, vertex));
        }
    }
}

} // namespace
