// The Fastel and Gorra module pages: the rows, the language list, the message check and when
// the message may be edited.
#include "panels/fastel_page.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/commands.hpp"
#include "core/transaction.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/translation_node.hpp"
#include "common/panels/tarn_vrel_page_fixture.hpp"

namespace fastel_page_test {

using namespace tvf_test;

inline constexpr wchar_t fastel_panel_key[] = L"plate_plim_a";
inline constexpr wchar_t fastel_key[] = L"module-combo";
inline constexpr wchar_t fastel_gorra_key[] = L"gorra_module";
inline constexpr wchar_t fastel_translation_key[] = L"text_transl";
inline constexpr wchar_t fastel_other_key[] = L"test-fastel-other";

// Root - Panel (Plim) - Fastel module on the panel's pad of category 60.
struct fastel_page_fixture_t : tvf_page_t {
    fastel_page_fixture_t()
    {
        panel = fx.hang(boost::make_shared<plant::node_plate_plim_t>(L"Panel",
                                                                      test::keyed_type<fastel_panel_key>(), L""));
        module = fx.hang(boost::make_shared<plant::node_fastel_module_t>(L"Fastel", test::keyed_type<fastel_key>()),
                         panel, plant::module_combo_e);
    }
    plant::vertex_handle_t hang_on_68(plant::vertex_handle_t owner, bool translation)
    {
        if (translation)
            return fx.hang(boost::make_shared<plant::node_translation_t>(
                               L"Texts", test::keyed_type<fastel_translation_key>()),
                           owner, plant::fastel_transl_e);
        return fx.hang(boost::make_shared<plant::node_named_t>(L"Other", test::keyed_type<fastel_other_key>()),
                       owner, plant::fastel_transl_e);
    }
    plant::node_fastel_module_t& node() { return fx.node<plant::node_fastel_module_t>(module); }

    plant::vertex_handle_t panel = nullptr;
    plant::vertex_handle_t module = nullptr;
};

gui::headless::fake_edit_t& fastel_message_edit(gui::headless::window_t& w)
{
    // The page's one multi-line edit (made before the rows it is laid out in).
    return dynamic_cast<gui::headless::fake_edit_t&>(w.nth(gui::headless::widget_kind_e::text_e, 0));
}

struct fastel_translation_case_t {
    const char* name;
    std::function<void(fastel_page_fixture_t&)> hang;
    bool editable;
};

class fastel_page_message_edit : public ::testing::TestWithParam<fastel_translation_case_t> {};

TEST_P(fastel_page_message_edit, is_disabled_while_a_translation_applies_to_the_module)
{
    const fastel_translation_case_t& c = GetParam();
    fastel_page_fixture_t p;
    c.hang(p);
    auto& w = p.open(p.module);
    EXPECT_EQ(fastel_message_edit(w).enabled(), c.editable);
    EXPECT_EQ(plant::has_fastel_translation(p.fx.plant(), p.module), !c.editable);
}

const fastel_translation_case_t fastel_translation_cases[] = {
    {"no_translation", [](fastel_page_fixture_t&) {}, true},
    {"translation_on_the_module", [](fastel_page_fixture_t& p) { p.hang_on_68(p.module, true); }, false},
    {"translation_on_the_panel", [](fastel_page_fixture_t& p) { p.hang_on_68(p.panel, true); }, false},
    // The nearest vertex with a category-68 child decides.
    {"nearer_other_child_hides_the_panels_translation",
     [](fastel_page_fixture_t& p) {
         p.hang_on_68(p.panel, true);
         p.hang_on_68(p.module, false);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(cases, fastel_page_message_edit, ::testing::ValuesIn(fastel_translation_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(fastel_page, message_becomes_editable_once_the_translation_is_removed)
{
    fastel_page_fixture_t p;
    const plant::vertex_handle_t texts = p.hang_on_68(p.module, true);
    EXPECT_FALSE(fastel_message_edit(p.open(p.module)).enabled());
    {
        doc::transaction_t removal(p.fx.document);
        doc::remove_subtree(p.fx.document, texts);
    }
    EXPECT_TRUE(fastel_message_edit(p.open(p.module)).enabled());
}

TEST(fastel_page, rows_and_language_list)
{
    fastel_page_fixture_t p;
    auto& w = p.open(p.module);
    const auto labels = p.visible_labels();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(std::vector<std::wstring>(labels.end() - 2, labels.end()),
              (std::vector<std::wstring>{L"Language", L"Message"}));
    auto& languages = w.combo_after(L"Language");
    const std::vector<std::wstring> expected{L"Croatian", L"Danish",    L"Dutch",     L"English", L"Estonian",
                                             L"Finnish",  L"French",    L"German",    L"Hungarian", L"Italian",
                                             L"Latvian",  L"Norwegian", L"Polish",    L"Portuguese", L"Russian",
                                             L"Spanish",  L"Swedish",   L"Ukrainian"};
    EXPECT_EQ(languages.entry_texts(), expected);
    EXPECT_EQ(languages.get_text(), L"English");
    ASSERT_TRUE(languages.pick(L"Ukrainian"));
    ASSERT_TRUE(fastel_message_edit(w).type(L"Hello\nWorld"));
    p.page->apply();
    EXPECT_EQ(p.node().language_, 34);
    EXPECT_EQ(p.node().message_, L"Hello\nWorld");
    EXPECT_EQ(p.fx.undo_steps(), 1u);
}

TEST(gorra_page, shows_the_title_and_the_name_only)
{
    tvf_page_t p;
    const plant::vertex_handle_t gorra =
        p.fx.hang(boost::make_shared<plant::node_gorra_module_t>(L"Gorra", test::keyed_type<fastel_gorra_key>()));
    auto& w = p.open(gorra);
    EXPECT_EQ(w.widgets_of(gui::headless::widget_kind_e::combo_e).size(), 0u);
    EXPECT_EQ(w.widgets_of(gui::headless::widget_kind_e::edit_e).size(), 1u);
    EXPECT_EQ(p.visible_labels().back(), L"Name");
}

std::wstring fastel_lines(int count, int length)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += (i ? L"\n" : L"") + std::wstring(static_cast<std::size_t>(length), static_cast<wchar_t>(L'a' + i % 26));
    return text;
}

struct fastel_message_case_t {
    const char* name;
    std::wstring typed;
    const char* error;  // null: accepted
};

class fastel_page_message : public ::testing::TestWithParam<fastel_message_case_t> {};

TEST_P(fastel_page_message, fits_the_display_or_editing_goes_on)
{
    const fastel_message_case_t& c = GetParam();
    fastel_page_fixture_t p;
    auto& w = p.open(p.module);
    ASSERT_TRUE(fastel_message_edit(w).type(c.typed));
    if (!c.error) {
        p.page->apply();
        EXPECT_EQ(p.node().message_, c.typed);
        return;
    }
    try {
        p.page->apply();
        ADD_FAILURE() << "the message was accepted";
    } catch (const doc::document_keep_editing_t& e) {
        EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_EQ(p.node().message_, L"");
    EXPECT_EQ(p.fx.undo_steps(), 0u);
}

const fastel_message_case_t fastel_message_cases[] = {
    {"sixteen_lines_of_twenty", fastel_lines(16, 20), nullptr},
    {"seventeen_lines", fastel_lines(17, 20), "Too many lines (17) for the device\n. Maximum is 16"},
    {"a_line_of_twenty_one", L"short\n" + std::wstring(21, L'x') + L"\nshort",
     "Line [xxxxxxxxxxxxxxxxxxxxx] is too long for device.\nIt has 21 chars while maximum is 20"},
    // The long line is reported before the count.
    {"long_line_among_too_many", fastel_lines(16, 20) + L"\n" + std::wstring(21, L'y'),
     "Line [yyyyyyyyyyyyyyyyyyyyy] is too long for device.\nIt has 21 chars while maximum is 20"},
};

INSTANTIATE_TEST_SUITE_P(cases, fastel_page_message, ::testing::ValuesIn(fastel_message_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace fastel_page_test
