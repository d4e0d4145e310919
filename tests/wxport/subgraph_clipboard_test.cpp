// A copied branch of a plant through the toolkit's clipboard: written as the devices view's
// copy writes it, read back as its paste reads it.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "core/categories.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/tree_walker.hpp"
#include "gui/clipboard.hpp"
#include "views/subgraph.hpp"
#include "wxport/wx_clipboard.hpp"
#include "wx_test_support.hpp"

namespace {

TEST(subgraph_clipboard, a_branch_with_a_non_ascii_name_comes_back_through_the_system_clipboard)
{
    const auto previous = gui::set_clipboard_port(gui::make_wx_clipboard());
    plant::plant_t source;
    plant::vertex_handle_t block = source.add_vertex(boost::make_shared<plant::node_named_t>(L"Bloc \u00e9t\u00e9 \U0001F600", nullptr));
    plant::vertex_handle_t pad = plant::add_own_pad(source, block, boost::make_shared<plant::pad_t>(plant::ipplant_e, 8));
    plant::vertex_handle_t child = source.add_vertex(boost::make_shared<plant::node_named_t>(L"Porte", nullptr));
    source.add_edge(pad, child, 0, plant::attach_color_e);
    plant::tree_walk_categories_t walker(plant::tree_categories());

    plant::subgraph_t copy;
    copy.build(source, walker, block);
    ASSERT_TRUE(plant::put_on_clipboard(copy));
    EXPECT_TRUE(gui::clipboard_has_data(plant::subgraph_clipboard_format));

    plant::subgraph_t back;
    std::wstring error;
    ASSERT_TRUE(plant::get_from_clipboard(back, &error)) << std::string(error.begin(), error.end());
    ASSERT_NE(back.root_vertex(), nullptr);
    EXPECT_EQ(back.graph().data(back.root_vertex()).get_name(), L"Bloc \u00e9t\u00e9 \U0001F600");
    EXPECT_EQ(back.graph().num_vertices(), 3u);
    EXPECT_EQ(back.graph().num_edges(), 2u);

    // Another program's bytes under the same format are refused, not trusted.
    ASSERT_TRUE(gui::clipboard_set_text(plant::subgraph_clipboard_format, "22 serialization::archive 18 0 0 9"));
    plant::subgraph_t refused;
    EXPECT_FALSE(plant::get_from_clipboard(refused, &error));
    EXPECT_FALSE(error.empty());
    gui::set_clipboard_port(previous);
}

} // namespace
