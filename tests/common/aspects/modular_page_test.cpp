// The pages of the modular panels and of the Gorra module on the headless widget factory:
// the "Language" and "Short code" rows and the rows of the panels' chains in their order.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "aspects/modular_pages.hpp"
#include "base/text.hpp"
#include "modular_page_fixture.hpp"

using namespace modpage_test;
using gui::headless::window_t;

namespace {

struct gorra_env_t : page_fixture_t {
    gorra_env_t(doc::device_type_info_t* type, std::int32_t code_size, std::uint32_t stored)
    {
        fx.root_node().size_ = code_size;
        plant::vertex_handle_t plate = fx.hang(boost::make_shared<plant::node_named_t>(L"Plate", type_of<zefra_key>()));
        auto node = boost::make_shared<plant::node_modular_gorra_t>(L"Keyboard", type);
        node->shortcode_size_ = stored;
        gorra = fx.hang(node, plate, plant::module_kb_e);
    }
    plant::node_modular_gorra_t& node() { return fx.node<plant::node_modular_gorra_t>(gorra); }

    plant::vertex_handle_t gorra = nullptr;
};

} // namespace

TEST(modular_page, the_gorra_short_code_row_needs_short_codes_and_another_type_than_the_keypad_module)
{
    struct case_t {
        const char* name;
        doc::device_type_info_t* type;
        std::int32_t code_size;
        std::uint32_t stored;
        const wchar_t* pick;  // null: row hidden
        std::wstring shown;
        std::uint32_t after;
    } cases[] = {
        {"keypad module", type_of<gorra_key>(), 4, 3, nullptr, L"", 3},
        {"short codes off", type_of<other_key>(), 8, 3, nullptr, L"", 3},
        {"no device type", nullptr, 4, 3, nullptr, L"", 3},
        {"enabled chosen", type_of<other_key>(), 4, 0, L"Enabled with 4 digits", L"Disabled_short_code", 4},
        {"disabled chosen", type_of<other_key>(), 6, 2, L"Disabled_short_code", L"Enabled with 6 digits", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gorra_env_t e(c.type, c.code_size, c.stored);
        window_t& w = e.open(e.node(), e.gorra);
        const bool shown = c.pick != nullptr;
        EXPECT_EQ(w.label(L"Short code").visible(), shown);
        EXPECT_EQ(w.combo_after(L"Short code").visible(), shown);
        EXPECT_EQ(w.combo_after(L"Short code").get_text(), c.shown);
        if (shown) {
            EXPECT_EQ(w.combo_after(L"Short code").entry_texts(),
                      (std::vector<std::wstring>{L"Disabled_short_code",
                                                 L"Enabled with " + std::to_wstring(c.code_size) + L" digits"}));
            ASSERT_TRUE(w.combo_after(L"Short code").pick(c.pick));
        } else {
            EXPECT_TRUE(w.combo_after(L"Short code").entry_texts().empty());
        }
        e.page->apply();
        EXPECT_EQ(e.node().shortcode_size_, c.after);
        EXPECT_EQ(e.fx.undo_steps(), c.after != c.stored ? 1u : 0u);
    }
}

TEST(modular_page, the_enabled_entry_stores_the_code_size_of_the_moment_of_the_apply)
{
    gorra_env_t e(type_of<other_key>(), 4, 0);
    window_t& w = e.open(e.node(), e.gorra);
    ASSERT_TRUE(w.combo_after(L"Short code").pick(L"Enabled with 4 digits"));
    e.page->apply();
    EXPECT_EQ(e.node().shortcode_size_, 4u);
    e.fx.root_node().size_ = 5;
    e.page->apply();
    EXPECT_EQ(e.node().shortcode_size_, 5u);
}

