// The bus addresses of what is built under a Block Zefra, through the drops of the devices
// view (the wizard's build, then the allocation from the drop target): a users group with
// several units gives each unit an address of its own, inside the group's block of addresses,
// in new plants of both Plim families and after a further drop onto the group.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/blocks/blocks_fixture.hpp"
#include "core/document_plim.hpp"
#include "core/graph_queries.hpp"
#include "core/tree_walker.hpp"
#include "core/wizard_proposals.hpp"
#include "gui/headless_factory.hpp"
#include "views/device_commands.hpp"

using namespace blocks_test;
using gui::headless::window_t;

namespace {

struct block_addresses : ::testing::Test {
    // Each case is a new plant: the wizards' proposals start from their first state, and
    // the cases after this one find them so too.
    block_addresses() { doc::restart_wizard_proposals(); }
    ~block_addresses() override { doc::restart_wizard_proposals(); }

    layers_t layers;
    gui::headless::environment_t env;
    plant::tree_walk_categories_t walker{plant::tree_categories()};

    // The drop of the type on the target, as the devices view makes it; the wizard page gets
    // `units` in its "How many Unit?" row when it has one.
    void drop(doc::document_t& document, const wchar_t* key, vertex_handle_t target, int units)
    {
        std::unique_ptr<doc::dragndrop_handler_t> handler(doc::registered_device_type(key).make_dragndrop_handler(document));
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->accepts(target), 0) << to_utf8(key);
        env.on_modal([units](window_t& w) {
            w.edit_after(L"How many Unit?").type(std::to_wstring(units));
            w.button(L"Ok").click();
        });
        doc::devices_view_context_t context;
        context.document = &document;
        context.walker = &walker;
        ASSERT_TRUE(doc::drop_device_type(context, handler.get(), target)) << to_utf8(key);
    }
};

std::vector<vertex_handle_t> of_type(const plant::plant_t& plant, const std::wstring& key)
{
    std::vector<vertex_handle_t> out;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (plant::get_type_key(plant, v) == key)
            out.push_back(v);
    });
    return out;
}

std::uint32_t address_of(const plant::plant_t& plant, vertex_handle_t v)
{
    return dynamic_cast<const plant::node_addressable_t&>(plant.data(v)).get_address();
}

} // namespace

TEST_F(block_addresses, units_of_a_users_group_under_a_plim_block_get_one_address_each)
{
    for (const bool multi_block : {false, true}) {
        SCOPED_TRACE(multi_block ? "Zefra/Multi block Plant" : "Plant Zefra");
        std::unique_ptr<doc::document_t> document(multi_block ? static_cast<doc::document_t*>(doc::document_plim_mb_t::create(false))
                                                              : static_cast<doc::document_t*>(doc::document_plim_t::create(false)));
        document->set_new_document(true);
        const plant::plant_t& plant = document->plant_;
        drop(*document, L"block_plim", plant::find_root_node(plant), 1);
        ASSERT_EQ(of_type(plant, L"block_plim").size(), 1u);
        const vertex_handle_t block = of_type(plant, L"block_plim")[0];
        // A second group, dropped on the block with three units, then a unit dropped on it.
        drop(*document, L"users", block, 3);
        std::vector<vertex_handle_t> groups = of_type(plant, L"users");
        ASSERT_EQ(groups.size(), 2u);
        drop(*document, L"user_marlo", groups[1], 1);

        const std::vector<vertex_handle_t> units = of_type(plant, L"user_marlo");
        ASSERT_EQ(units.size(), 5u);
        std::set<std::uint32_t> addresses;
        for (vertex_handle_t unit : units) {
            const std::uint32_t address = address_of(plant, unit);
            EXPECT_NE(address, 0u) << to_utf8(plant::get_node_name(plant, unit));
            EXPECT_NE(address, address_of(plant, block)) << to_utf8(plant::get_node_name(plant, unit));
            addresses.insert(address);
        }
        EXPECT_EQ(addresses.size(), units.size()) << "two units share an address";
        // Each group's units lie together inside one block of eight addresses.
        for (vertex_handle_t group : groups) {
            const std::vector<vertex_handle_t> children =
                plant::get_child_nodes(plant, group, plant::tree_categories());
            ASSERT_FALSE(children.empty());
            const std::uint32_t first = address_of(plant, children[0]) & ~7u;
            for (vertex_handle_t unit : children)
                EXPECT_EQ(address_of(plant, unit) & ~7u, first) << to_utf8(plant::get_node_name(plant, unit));
        }
        EXPECT_TRUE(env.messages().empty());
    }
}
