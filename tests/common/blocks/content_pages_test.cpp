// The pages of the template and the text note, run headless: the header, the name row, the
// "Content" label alone on its row and the content edit at full width and 144 high; apply
// stores the text as typed, commits one update only when something changed, flags nothing,
// and undo restores the node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/blocks/blocks_fixture.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "support/plant_text.hpp"

using namespace blocks_test;
using gui::headless::widget_kind_e;
using gui::headless::window_t;

namespace {

struct content_pages : ::testing::TestWithParam<const wchar_t*> {
    content_pages()
    {
        doc::node_init_t init{L"B", L"", 0, L"", L"", L""};
        block = type(doc::typeinfo::block_tarn).create_node(document, init);
        std::unique_ptr<doc::dragndrop_handler_t> rule(type(GetParam()).make_dragndrop_handler(document));
        rule->drop(block);
        note = plant::get_child_nodes(document.plant_, block, plant::make_mask({plant::text_note_e}))[0];
        document.end_transaction(document, true, false);
        node_at<plant::node_physical_t>(document, block).edited_ = false;
    }

    window_t& open()
    {
        page.reset(node_at<plant::node_t>(document, note).create_property_dialog(frame));
        page->show(document, note);
        return *frame.children().back();
    }
    std::wstring content() const
    {
        const auto& data = document.plant_.data(note);
        if (const auto* n = dynamic_cast<const plant::node_text_note_t*>(&data))
            return n->content_;
        return dynamic_cast<const plant::node_template_t&>(data).content_;
    }
    void apply()
    {
        doc::transaction_t action(document);
        page->apply();
    }

    layers_t layers;
    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    document_t document;
    vertex_handle_t block = nullptr;
    vertex_handle_t note = nullptr;
    std::unique_ptr<doc::property_page_t> page;
};

gui::headless::fake_edit_t& content_edit(window_t& w)
{
    return dynamic_cast<gui::headless::fake_edit_t&>(w.nth(widget_kind_e::text_e, 0));
}

} // namespace

TEST_P(content_pages, show_the_name_and_the_content_and_apply_it_as_typed)
{
    const bool is_note = GetParam() == std::wstring(doc::typeinfo::text_note);
    window_t& w = open();
    std::vector<std::wstring> labels;
    for (auto* label : w.widgets_of(widget_kind_e::label_e))
        labels.push_back(label->text());
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.front(), is_note ? L"Note properties" : L"Template properties");
    EXPECT_EQ(labels.back(), L"Content");
    EXPECT_EQ(w.edit_after(L"Name").text(), L"Note");
    gui::headless::fake_edit_t& edit = content_edit(w);
    EXPECT_EQ(edit.text(), L"");
    // Alone on its row, then the edit below it, 144 high and as wide as the page's rows.
    const auto label_rect = w.label(L"Content").rect();
    const auto edit_rect = edit.rect();
    const auto name_rect = w.edit_after(L"Name").rect();
    EXPECT_GE(edit_rect.y, label_rect.bottom());
    EXPECT_EQ(edit_rect.height, 144);
    EXPECT_LE(edit_rect.x, label_rect.x);
    EXPECT_GE(edit_rect.right(), name_rect.right()) << edit_rect << " " << name_rect;

    const std::wstring before = test::plant_text_but_id_counter(document.plant_);
    const std::size_t steps = document.get_undo_list().size();
    apply();
    EXPECT_EQ(document.get_undo_list().size(), steps) << "unchanged: nothing committed";

    const std::wstring text = L"  first line\n\nlast line with blanks  \n\u00E8\U0001F511";
    edit.type(text);
    apply();
    EXPECT_EQ(content(), text);
    EXPECT_EQ(document.get_undo_list().size(), steps + 1);
    EXPECT_FALSE(node_at<plant::node_physical_t>(document, block).edited_) << "nothing flagged";
    document.undo(document);
    EXPECT_EQ(test::plant_text_but_id_counter(document.plant_), before);
}

TEST_P(content_pages, equality_is_the_named_part_and_the_content)
{
    const auto& node = node_at<plant::node_named_t>(document, note);
    std::unique_ptr<plant::vertex_data_t> copy(node.clone());
    auto equal = [&](const plant::vertex_data_t& other) {
        if (const auto* n = dynamic_cast<const plant::node_text_note_t*>(&other))
            return *n == dynamic_cast<const plant::node_text_note_t&>(node);
        return dynamic_cast<const plant::node_template_t&>(other) == dynamic_cast<const plant::node_template_t&>(node);
    };
    EXPECT_TRUE(equal(*copy));
    if (auto* n = dynamic_cast<plant::node_text_note_t*>(copy.get()))
        n->content_ = L"x";
    else
        dynamic_cast<plant::node_template_t&>(*copy).content_ = L"x";
    EXPECT_FALSE(equal(*copy));
    std::unique_ptr<plant::vertex_data_t> renamed(node.clone());
    dynamic_cast<plant::node_named_t&>(*renamed).name_ = L"Other";
    EXPECT_FALSE(equal(*renamed));
}

INSTANTIATE_TEST_SUITE_P(types, content_pages, ::testing::Values(doc::typeinfo::text_note, doc::typeinfo::ui_template),
                         [](const auto& info) { return std::wstring(info.param) == L"text-note" ? "note" : "template"; });
