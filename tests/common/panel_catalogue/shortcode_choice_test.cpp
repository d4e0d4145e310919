// The "Short code" row of the panel pages: its two entries name the plant's code size, and
// an apply with the second entry stores the size of now.
#include "panel_catalogue/shortcode_choice.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "panel_catalogue/plim_page.hpp"
#include "plim_page_fixture.hpp"

namespace plimpage_test {
namespace {

using plant::vertex_handle_t;
using strings_t = std::vector<std::wstring>;

TEST(shortcode_choice, lists_off_and_the_plant_size_and_stores_what_is_chosen)
{
    struct case_t {
        const char* what;
        std::int32_t code_size;
        std::uint32_t held;        // the panel's shortcode_size_ before
        const wchar_t* selected;   // shown selected
        const wchar_t* picked;     // chosen by the user (null: none)
        std::uint32_t stored;
    };
    const case_t cases[] = {
        {"off, turned on", 4, 0, L"Disabled_short_code", L"Enabled with 4 digits", 4},
        {"on with an older size", 6, 4, L"Enabled with 6 digits", nullptr, 6},
        {"on, turned off", 6, 6, L"Enabled with 6 digits", L"Disabled_short_code", 0},
        {"off, kept off", 3, 0, L"Disabled_short_code", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plimpage_page_t p(c.code_size);
        vertex_handle_t panel = p.fx.panel(L"Door 1");
        p.fx.module(panel, plant::module_gorra_e);
        p.fx.plim(panel).shortcode_size_ = c.held;
        auto& row = p.open(panel).combo_after(L"Short code");
        EXPECT_EQ(row.entry_texts(),
                  (strings_t{L"Disabled_short_code", L"Enabled with " + std::to_wstring(c.code_size) + L" digits"}));
        EXPECT_EQ(row.get_text(), c.selected);
        if (c.picked)
            row.pick(c.picked);
        p.apply();
        EXPECT_EQ(p.fx.plim(panel).shortcode_size_, c.stored);
    }
}

TEST(shortcode_choice, without_a_plant_root_node_the_second_entry_stores_one)
{
    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    plimpage_document_t document;
    // The plant's root vertex holds a plain named node.
    vertex_handle_t root = document.plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Root", nullptr));
    vertex_handle_t pad = document.plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplant_e, 4));
    document.plant_.add_edge(root, pad, 0, plant::own_pad_color_e);
    plant::node_plate_plim_t panel(L"Door 1", plimpage_plim_type_t::create_instance(), L"");
    auto* combo = frame.make_combo(true);
    plant::shortcode_choice_show(panel, document, combo);
    auto& row = gui::headless::fake_of(combo);
    EXPECT_EQ(row.entry_texts(), (strings_t{L"Disabled_short_code", L"Enabled with 0 digits"}));
    row.pick(1);
    plant::shortcode_choice_apply(panel, document, combo);
    EXPECT_EQ(panel.shortcode_size_, 1u);
    row.pick(0);
    plant::shortcode_choice_apply(panel, document, combo);
    EXPECT_EQ(panel.shortcode_size_, 0u);
}

} // namespace
} // namespace plimpage_test
