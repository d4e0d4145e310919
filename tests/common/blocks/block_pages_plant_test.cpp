// The block and translation pages over the registered types in a real plant (the golden Plim
// plant: a Plim block on the root, a Tarn block under it, a Fastel translation): the headers
// the types give, and a time change on the Plim block flagging the Tarn block below it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blocks/block_pages.hpp"
#include "blocks/translation_page.hpp"
#include "common/blocks/blocks_fixture.hpp"
#include "gui/headless_factory.hpp"

namespace block_pages_plant_test {

using blocks_test::vertex_handle_t;

struct plant_pages_t {
    template <class Node>
    vertex_handle_t find() const
    {
        vertex_handle_t found = nullptr;
        plant::for_each_vertex(document->plant_, [&](vertex_handle_t v) {
            if (!found && dynamic_cast<const Node*>(&document->plant_.data(v)))
                found = v;
        });
        return found;
    }
    gui::headless::window_t& open(vertex_handle_t vertex)
    {
        page.reset(dynamic_cast<plant::node_t&>(document->plant_.data(vertex)).create_property_dialog(frame));
        page->show(*document, vertex);
        return *frame.children().back();
    }

    blocks_test::layers_t layers;
    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    std::unique_ptr<doc::document_t> document = blocks_test::golden_plant(true, L"");
    std::unique_ptr<doc::property_page_t> page;
};

TEST(block_pages_plant, the_types_give_the_headers)
{
    plant_pages_t p;
    const std::pair<vertex_handle_t, const wchar_t*> blocks[] = {
        {p.find<plant::node_blockplim_t>(), L"Block Zefra properties"},
        {p.find<plant::node_blocktarn_t>(), L"Block Tarn properties"}};
    for (const auto& [v, header] : blocks) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(p.open(v).label_at(0).text(), header);
        p.page.reset();
    }
    const vertex_handle_t translation = p.find<plant::node_translation_t>();
    ASSERT_NE(translation, nullptr);
    auto& w = p.open(translation);
    EXPECT_EQ(w.label_at(0).text(), L"Translation properties");
    EXPECT_EQ(w.label_at(2).text(), L"LANGUAGE");
}

TEST(block_pages_plant, a_ring_time_change_on_the_plim_block_flags_the_tarn_block_below_as_one_step)
{
    plant_pages_t p;
    const vertex_handle_t plim = p.find<plant::node_blockplim_t>();
    const vertex_handle_t tarn = p.find<plant::node_blocktarn_t>();
    auto& tarn_block = blocks_test::node_at<plant::node_blocktarn_t>(*p.document, tarn);
    tarn_block.edited_ = false;
    blocks_test::node_at<plant::node_blockplim_t>(*p.document, plim).edited_ = false;
    const std::size_t steps = p.document->get_undo_list().size();

    auto& w = p.open(plim);
    // The Tarn block's panels are not on the Plim block's list; nothing hangs on the root.
    EXPECT_EQ(w.combo_after(L"Default door").entry_texts(), std::vector<std::wstring>{L"<None>"});
    ASSERT_TRUE(w.edit_after(L"Ring time (s)").type(L"50"));
    p.page->apply();

    EXPECT_EQ(blocks_test::node_at<plant::node_blockplim_t>(*p.document, plim).ring_time_, 50);
    EXPECT_TRUE(blocks_test::node_at<plant::node_blocktarn_t>(*p.document, tarn).edited_);
    // The block itself is flagged by its type when it is replaced.
    EXPECT_TRUE(blocks_test::node_at<plant::node_blockplim_t>(*p.document, plim).edited_);
    EXPECT_EQ(p.document->get_undo_list().size(), steps + 1);
}

} // namespace block_pages_plant_test
