// The default texts a new panel text translation receives, chosen by the module above it.
#include "panels/default_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/plant_fixture.hpp"
#include "keyed_type.hpp"
#include "panels/translation_node.hpp"

namespace default_texts_test {

using plant::vertex_handle_t;

const wchar_t texts_display_key[] = L"plate-mod-dy";
const wchar_t texts_fastel_key[] = L"module-combo";
const wchar_t texts_panel_key[] = L"plate_plim_a";

// panel -> display module -> (relay) and panel -> Fastel module, each with a tree pad.
struct texts_plant_t {
    test::plant_builder_t b;
    vertex_handle_t panel = b.node(L"Panel", test::keyed_type<texts_panel_key>());
    vertex_handle_t display = below(panel, b.node(L"Display", test::keyed_type<texts_display_key>()));
    vertex_handle_t below_display = below(display, b.node(L"Item", test::keyed_type<texts_panel_key>()));
    vertex_handle_t fastel = below(panel, b.node(L"Fastel", test::keyed_type<texts_fastel_key>()));

    vertex_handle_t below(vertex_handle_t parent, vertex_handle_t child)
    {
        b.attach(child, b.pad(parent, plant::module_combo_e));
        return child;
    }
    // A translation node hung below the parent.
    vertex_handle_t translation(vertex_handle_t parent)
    {
        return below(parent, b.plant.add_vertex(boost::make_shared<plant::node_translation_t>(L"Texts", nullptr)));
    }
};

std::vector<std::wstring> filled(const plant::plant_t* plant, vertex_handle_t vertex, bool flag,
                                 std::vector<std::wstring> before, bool* flag_after)
{
    plant::node_translation_t node(L"Texts", nullptr);
    node.is_parent_fastel_ = flag;
    node.translation_ = std::move(before);
    plant::fill_default_texts(node, plant, vertex);
    *flag_after = node.is_parent_fastel_;
    return node.translation_;
}

TEST(default_texts, a_display_module_above_gives_the_62_display_texts)
{
    texts_plant_t p;
    for (vertex_handle_t parent : {p.display, p.below_display}) {
        bool flag = true;
        const auto texts = filled(&p.b.plant, p.translation(parent), true, {}, &flag);
        EXPECT_FALSE(flag);
        ASSERT_EQ(texts.size(), 62u);
        EXPECT_EQ(texts[0], L"English");
        EXPECT_EQ(texts[1], L"CALLING...");
        EXPECT_EQ(texts[12], L"and \u2191 or \u2193 to ");
        EXPECT_EQ(texts[14], L"Press \u00BE to ");
        EXPECT_EQ(texts[18], L" ");
        EXPECT_EQ(texts[19], L"WELCOME");
        EXPECT_EQ(texts[20], L"");
        EXPECT_EQ(texts[22], L"Access code");
        EXPECT_EQ(texts[23], L"Language");
        EXPECT_EQ(texts[29], L"\u2190 Back");
        EXPECT_EQ(texts[59], L"\u00A9 to cancel");
        EXPECT_EQ(texts[61], L"'0' to search");
    }
}

TEST(default_texts, a_fastel_module_gives_the_28_fastel_texts)
{
    texts_plant_t p;
    bool flag = false;
    const auto texts = filled(&p.b.plant, p.translation(p.fastel), false, {}, &flag);
    EXPECT_TRUE(flag);
    ASSERT_EQ(texts.size(), 28u);
    EXPECT_EQ(texts[0], L"English");
    EXPECT_EQ(texts[1], L"CALLING \u2026");
    EXPECT_EQ(texts[11], L"Enter code and");
    EXPECT_EQ(texts[18], L"or down arrow \u2193");
    EXPECT_EQ(texts[27], L"deletion");
}

TEST(default_texts, are_appended_and_without_a_plant_the_flag_decides)
{
    bool flag = false;
    const auto fastel = filled(nullptr, nullptr, true, {L"kept"}, &flag);
    EXPECT_TRUE(flag);
    ASSERT_EQ(fastel.size(), 29u);
    EXPECT_EQ(fastel[0], L"kept");
    EXPECT_EQ(fastel[1], L"English");

    const auto display = filled(nullptr, nullptr, false, {L"a", L"b"}, &flag);
    EXPECT_FALSE(flag);
    ASSERT_EQ(display.size(), 64u);
    EXPECT_EQ(display[21], L"WELCOME");
}

TEST(default_texts, rows_pair_each_text_with_its_description)
{
    const auto fastel = plant::translation_text_rows(true);
    const auto display = plant::translation_text_rows(false);
    ASSERT_EQ(fastel.size(), 28u);
    ASSERT_EQ(display.size(), 62u);
    EXPECT_EQ(std::wstring(fastel[0].description), L"LANGUAGE");
    EXPECT_EQ(std::wstring(fastel[12].description), L"row 2");
    EXPECT_EQ(std::wstring(fastel[12].text), L"press the bell");
    EXPECT_EQ(std::wstring(display[0].description), L"Language");
    EXPECT_EQ(std::wstring(display[19].description), L"Row 10");
    EXPECT_EQ(std::wstring(display[23].description), L"Text for Language");
    EXPECT_EQ(std::wstring(display[61].description), L"Text for To search");
}

} // namespace default_texts_test
