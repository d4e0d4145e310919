// Placing the devices a search found: the Plim block under the plant root, the others under
// the block; what cannot be linked stays listed.
#include "discovery/detected_placement.hpp"
#include "discovery_fixture.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"

namespace {

using discovery_test::emulated_document_t;
using net::detected_device_t;

// The parent node of a vertex in the plant tree, or null.
plant::vertex_handle_t parent_of(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return plant::find_parent_node(plant, vertex, plant::tree_categories());
}

plant::vertex_handle_t find_node(const plant::plant_t& plant, const std::wstring& identifier)
{
    return plant::find_by_identifier(plant, identifier);
}

TEST(detected_placement, the_block_goes_under_the_root_and_the_other_devices_under_the_block)
{
    struct row_t {
        const char* name;
        std::vector<detected_device_t> found;
        std::wstring block;                                  // identifier of the block
        std::vector<std::pair<std::wstring, std::wstring>> placed; // identifier, parent identifier
        std::vector<detected_device_t> left;                 // what stays in the list
    };
    const row_t rows[] = {
        {"a panel found before the block",
         {{L"plate_plim_a", L"4C1234"}, {L"block_plim", L"020001"}, {L"drassa", L"A4000042"}},
         L"020001",
         {{L"020001", L""}, {L"4C1234", L"020001"}, {L"A4000042", L"020001"}},
         {}},
        {"two blocks: the second hangs under the first",
         {{L"block_plim", L"020001"}, {L"block_plim", L"020002"}, {L"plate_plim_a", L"4C1234"}},
         L"020001",
         {{L"020001", L""}, {L"020002", L"020001"}, {L"4C1234", L"020001"}},
         {}},
        {"a device with no free pad stays listed, the others are placed",
         {{L"block_plim", L"020001"}, {L"badge", L"123456789ABC"}, {L"plate_plim_a", L"4C1234"}},
         L"020001",
         {{L"020001", L""}, {L"4C1234", L"020001"}},
         {{L"badge", L"123456789ABC"}}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        emulated_document_t document;
        net::detected_list_t list = row.found;
        const plant::vertex_handle_t block = net::place_detected_devices(document, list);
        ASSERT_NE(block, nullptr);
        const plant::plant_t& plant = document.plant_;
        EXPECT_EQ(plant.data(block).get_identifier(), row.block);
        for (const auto& [identifier, parent] : row.placed) {
            SCOPED_TRACE(to_utf8(identifier));
            const plant::vertex_handle_t v = find_node(plant, identifier);
            ASSERT_NE(v, nullptr);
            const plant::vertex_handle_t p = parent_of(plant, v);
            ASSERT_NE(p, nullptr);
            if (parent.empty())
                EXPECT_EQ(p, document.root);
            else
                EXPECT_EQ(plant.data(p).get_identifier(), parent);
            // Each device is named by its type and linked by a plain attachment.
            EXPECT_EQ(plant.data(v).get_name(), discovery_test::type_of(plant.data(v).get_device_type_info()->get_type_key())->get_display_name());
        }
        EXPECT_EQ(list, row.left);
    }
}

TEST(detected_placement, a_record_left_unlinked_keeps_its_node_in_the_plant_without_a_parent)
{
    emulated_document_t document;
    net::detected_list_t list{{L"block_plim", L"020001"}, {L"badge", L"123456789ABC"}};
    net::place_detected_devices(document, list);
    // The badge was made (one node per record the walk took) but hangs nowhere.
    std::size_t badges = 0;
    for (auto [it, end] = boost::vertices(document.plant_.graph()); it != end; ++it) {
        const auto* type = document.plant_.data(*it).get_device_type_info();
        if (type && type->get_type_key() == L"badge") {
            ++badges;
            EXPECT_EQ(parent_of(document.plant_, *it), nullptr);
        }
    }
    EXPECT_EQ(badges, 1u);
}

TEST(detected_placement, a_plant_without_root_or_without_a_block_is_refused)
{
    struct row_t {
        const char* name;
        bool root;
        std::vector<detected_device_t> found;
        std::string message;
    };
    const row_t rows[] = {
        {"no root", false, {{L"block_plim", L"020001"}}, "Cannot find plant root"},
        {"no block found", true, {{L"plate_plim_a", L"4C1234"}}, "Cannot find plant TL08 device"},
        {"nothing found", true, {}, "Cannot find plant TL08 device"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        emulated_document_t document;
        if (!row.root)
            document.plant_.clear();
        net::detected_list_t list = row.found;
        try {
            net::place_detected_devices(document, list);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), row.message);
        }
    }
}

TEST(detected_placement, link_to_free_pad_takes_the_lowest_free_category_of_the_parent)
{
    emulated_document_t document;
    plant::plant_t& plant = document.plant_;
    // A parent with two pads the child may hang on, the lower category full.
    const plant::vertex_handle_t parent =
        plant.add_vertex(boost::make_shared<plant::node_physical_t>(L"Parent", nullptr, L"1"));
    const plant::vertex_handle_t full = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplant_e, 1));
    const plant::vertex_handle_t wide = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplates_e, 4));
    plant.add_edge(parent, full, 0, plant::own_pad_color_e);
    plant.add_edge(parent, wide, 0, plant::own_pad_color_e);
    auto child = [&](const wchar_t* id) {
        auto node = boost::make_shared<plant::node_physical_t>(L"Child", nullptr, id);
        node->mask_ = plant::make_mask({plant::plimplant_e, plant::plimplates_e});
        return plant.add_vertex(node);
    };
    const plant::vertex_handle_t first = child(L"2");
    const plant::vertex_handle_t second = child(L"3");
    ASSERT_TRUE(net::link_to_free_pad(document, parent, first));
    ASSERT_TRUE(net::link_to_free_pad(document, parent, second));
    EXPECT_EQ(plant.get_degree(full), 2u); // its owner and the first child
    EXPECT_EQ(plant.get_degree(wide), 2u); // its owner and the second child
    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(plant, full, first, edge));
    EXPECT_EQ(plant.edge_color(edge), plant::attach_color_e);
    // A vertex that may hang on none of the parent's pads is not linked.
    const plant::vertex_handle_t stray =
        plant.add_vertex(boost::make_shared<plant::node_physical_t>(L"Stray", nullptr, L"4"));
    const std::size_t edges = plant.num_edges();
    EXPECT_FALSE(net::link_to_free_pad(document, parent, stray));
    EXPECT_EQ(plant.num_edges(), edges);
}

} // namespace
