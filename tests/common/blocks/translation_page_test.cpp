// The page of a panel text translation: the rows of its set in two tables with untranslated
// captions, the texts shown and stored as typed, and one update only for a real change.
#include "blocks/translation_page.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "panels/default_texts.hpp"
#include "support/keyed_type.hpp"

namespace translation_page_test {

using plant::vertex_handle_t;
using gui::headless::widget_kind_e;

inline constexpr wchar_t translation_key[] = L"text_transl";

struct translation_type_t : test::keyed_type_t<translation_key> {
    std::wstring get_display_name() const override { return L"Translation"; }
    static doc::device_type_info_t* instance()
    {
        static translation_type_t type;
        return &type;
    }
};

class translation_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
};

// A translation hung below the plant root, holding the default texts of its set.
struct translation_page_t {
    explicit translation_page_t(bool fastel, std::size_t texts = 1000)
    {
        plant::install_translation_page();
        plant::plant_t& plant = document.plant_;
        const vertex_handle_t root =
            plant.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
        const vertex_handle_t pad = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::fastel_transl_e, 1));
        plant.add_edge(root, pad, 0, plant::own_pad_color_e);
        auto node = boost::make_shared<plant::node_translation_t>(L"Texts", translation_type_t::instance());
        node->is_parent_fastel_ = fastel;
        for (const auto& row : plant::translation_text_rows(fastel))
            if (node->translation_.size() < texts)
                node->translation_.emplace_back(row.text);
        vertex = plant.add_vertex(node);
        plant.add_edge(pad, vertex, 0, plant::attach_color_e);
    }

    plant::node_translation_t& node() { return dynamic_cast<plant::node_translation_t&>(document.plant_.data(vertex)); }
    gui::headless::window_t& open()
    {
        page.reset(node().create_property_dialog(frame));
        page->show(document, vertex);
        return *frame.children().back();
    }
    gui::headless::window_t& window() const { return *frame.children().back(); }
    std::vector<std::wstring> labels() const
    {
        std::vector<std::wstring> texts;
        for (auto* w : window().widgets_of(widget_kind_e::label_e))
            texts.push_back(w->text());
        return texts;
    }
    // The message edits (the name edit comes first).
    std::vector<gui::headless::fake_widget_t*> text_edits() const
    {
        auto edits = window().widgets_of(widget_kind_e::edit_e);
        edits.erase(edits.begin());
        return edits;
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    translation_document_t document;
    vertex_handle_t vertex = nullptr;
    std::unique_ptr<doc::property_page_t> page;
};

std::vector<std::wstring> captions(bool fastel)
{
    const plant::translation_text_tables_t tables = plant::translation_text_tables(fastel);
    std::vector<std::wstring> texts = {L"Translation properties", L"Name"};
    for (const auto& row : tables.first)
        texts.push_back(row.description);
    texts.push_back(L"Available only for manual configuration");
    for (const auto& row : tables.second)
        texts.push_back(row.description);
    return texts;
}

class translation_page_rows : public ::testing::TestWithParam<bool> {};

TEST_P(translation_page_rows, follow_the_set_in_two_tables_and_show_the_texts)
{
    const bool fastel = GetParam();
    translation_page_t p(fastel);
    p.open();
    const std::vector<std::wstring> expected = captions(fastel);
    EXPECT_EQ(p.labels(), expected);
    // The name part, the first table, the label, the second table.
    EXPECT_EQ(expected.size(), fastel ? 2u + 22 + 1 + 6 : 2u + 23 + 1 + 39);
    EXPECT_EQ(p.window().widgets_of(widget_kind_e::line_e).size(), 2u);

    const auto edits = p.text_edits();
    ASSERT_EQ(edits.size(), p.node().translation_.size());
    for (std::size_t i = 0; i < edits.size(); ++i)
        EXPECT_EQ(edits[i]->text(), p.node().translation_[i]) << i;
    // Each message edit follows its own caption.
    EXPECT_EQ(static_cast<gui::headless::fake_widget_t*>(&p.window().edit_after(fastel ? L"row 9" : L"Row 11")),
              edits[fastel ? 19 : 20]);
}

INSTANTIATE_TEST_SUITE_P(sets, translation_page_rows, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "fastel" : "display"); });

TEST(translation_page, takes_the_set_from_the_node_when_the_dialog_runs)
{
    translation_page_t p(false);
    auto* properties = dynamic_cast<plant::node_translation_t::properties_t*>(p.node().create_property_dialog(p.frame));
    ASSERT_NE(properties, nullptr);
    p.page.reset(properties);
    EXPECT_TRUE(properties->parent_fastel_);
    p.page->show(p.document, p.vertex);
    EXPECT_FALSE(properties->parent_fastel_);
    EXPECT_EQ(properties->text_edits_.size(), 62u);
}

TEST(translation_page, one_changed_text_commits_one_update_and_none_commits_nothing)
{
    translation_page_t p(false);
    p.open();
    p.page->apply();
    EXPECT_EQ(p.undo_steps(), 0u);

    // Stored as typed: edge blanks, the one-blank and empty rows, characters of the panel font.
    const std::wstring typed = L"  \u2026\u2191\u2193\u2190\u00BE\u00BD\u00A9 ";
    auto edits = p.text_edits();
    ASSERT_TRUE(dynamic_cast<gui::headless::fake_edit_t&>(*edits[14]).type(typed));
    p.page->apply();
    EXPECT_EQ(p.undo_steps(), 1u);
    const plant::node_translation_t& node = p.node();
    EXPECT_EQ(node.translation_[14], typed);
    EXPECT_EQ(node.translation_[10], L"Press the ");
    EXPECT_EQ(node.translation_[18], L" ");
    EXPECT_EQ(node.translation_[20], L"");
    EXPECT_EQ(node.translation_.size(), 62u);
    EXPECT_FALSE(node.is_parent_fastel_);
}

TEST(translation_page, a_short_text_list_shows_empty_rows_and_reaches_the_set_length)
{
    translation_page_t p(true, 5);
    p.open();
    const auto edits = p.text_edits();
    ASSERT_EQ(edits.size(), 28u);
    EXPECT_EQ(edits[4]->text(), L"BUSY");
    EXPECT_EQ(edits[5]->text(), L"");
    p.page->apply();
    EXPECT_EQ(p.undo_steps(), 1u);
    ASSERT_EQ(p.node().translation_.size(), 28u);
    EXPECT_EQ(p.node().translation_[4], L"BUSY");
    EXPECT_EQ(p.node().translation_[27], L"");
}

} // namespace translation_page_test
