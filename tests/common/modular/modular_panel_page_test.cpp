// The pages of the modular panels and of the Gorra module on the headless widget factory:
// the "Language" and "Short code" rows and the rows of the panels' chains in their order.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "modular/modular_panel_pages.hpp"
#include "base/text.hpp"
#include "module_page_fixture.hpp"
#include "support/page_apply.hpp"
#include "support/restore.hpp"

using namespace modpage_test;
using gui::headless::window_t;

namespace {

struct modpage_gorra_env_t : modpage_modular_page_fixture_t {
    modpage_gorra_env_t(doc::device_type_info_t* type, std::int32_t code_size, std::uint32_t stored)
    {
        fx.root_node().size_ = code_size;
        plant::vertex_handle_t plate = fx.hang(boost::make_shared<plant::node_named_t>(L"Plate", modpage_type_of<modpage_zefra_key>()));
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
        {"keypad module", modpage_type_of<modpage_gorra_key>(), 4, 3, nullptr, L"", 3},
        {"short codes off", modpage_type_of<modpage_other_key>(), 8, 3, nullptr, L"", 3},
        {"no device type", nullptr, 4, 3, nullptr, L"", 3},
        {"enabled chosen", modpage_type_of<modpage_other_key>(), 4, 0, L"Enabled with 4 digits", L"Disabled_short_code", 4},
        {"disabled chosen", modpage_type_of<modpage_other_key>(), 6, 2, L"Disabled_short_code", L"Enabled with 6 digits", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modpage_gorra_env_t e(c.type, c.code_size, c.stored);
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
    modpage_gorra_env_t e(modpage_type_of<modpage_other_key>(), 4, 0);
    window_t& w = e.open(e.node(), e.gorra);
    ASSERT_TRUE(w.combo_after(L"Short code").pick(L"Enabled with 4 digits"));
    e.page->apply();
    EXPECT_EQ(e.node().shortcode_size_, 4u);
    e.fx.root_node().size_ = 5;
    e.page->apply();
    EXPECT_EQ(e.node().shortcode_size_, 5u);
}

// ---- panel pages -------------------------------------------------------------------------------

namespace {

// The panel pages installed as their classes' page makers while it lives.
struct modpage_panel_pages_t {
    modpage_panel_pages_t() { plant::install_modular_panel_pages(); }
    test::restore_t<plant::page_maker_t<plant::node_modular_tarn_t>> tarn{plant::page_maker<plant::node_modular_tarn_t>()};
    test::restore_t<plant::page_maker_t<plant::node_modular_zefra_t>> zefra{
        plant::page_maker<plant::node_modular_zefra_t>()};
    test::restore_t<plant::page_maker_t<plant::node_modular_audio_lite_tarn_t>> lite{
        plant::page_maker<plant::node_modular_audio_lite_tarn_t>()};
    test::restore_t<plant::page_maker_t<plant::node_modular_can_t>> can{plant::page_maker<plant::node_modular_can_t>()};
};

struct modpage_panel_env_t : modpage_modular_page_fixture_t {
    explicit modpage_panel_env_t(const wchar_t* title = L"Single plate Tarn plant", std::int32_t code_size = 4)
    {
        fx.document.title_ = title;
        fx.root_node().size_ = code_size;
    }
    template <class Panel>
    plant::vertex_handle_t add_panel(doc::device_type_info_t* type)
    {
        panel = fx.hang(boost::make_shared<Panel>(L"Panel", type, L""));
        return panel;
    }
    // A module of the type below the panel.
    void add_module(doc::device_type_info_t* type, plant::category_t category)
    {
        fx.hang(boost::make_shared<plant::node_named_t>(L"Module", type), panel, category);
    }
    template <class Panel>
    Panel& node()
    {
        return fx.node<Panel>(panel);
    }
    template <class Panel>
    window_t& open_panel()
    {
        return open(node<Panel>(), panel);
    }
    std::wstring apply_error() { return test::apply_error(*page); }
    // The shown row captions from "Name" on, without the address value after "Address".
    std::vector<std::wstring> rows() const
    {
        std::vector<std::wstring> all = visible_labels();
        std::vector<std::wstring> out;
        bool started = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            started = started || all[i] == L"Name";
            if (!started)
                continue;
            out.push_back(all[i]);
            if (all[i] == L"Address")
                ++i;
        }
        return out;
    }

    modpage_panel_pages_t panel_pages;
    plant::vertex_handle_t panel = nullptr;
};

// Whether `wanted` appear in `rows` in this order.
bool modpage_rows_in_order(const std::vector<std::wstring>& rows, const std::vector<std::wstring>& wanted)
{
    auto at = rows.begin();
    for (const auto& w : wanted) {
        at = std::find(at, rows.end(), w);
        if (at == rows.end())
            return false;
    }
    return true;
}

} // namespace

TEST(modular_page, the_can_module_shows_the_physical_rows_then_led_lift_and_linked_plate)
{
    modpage_panel_env_t e;
    e.add_panel<plant::node_modular_can_t>(modpage_type_of<modpage_can_key>());
    window_t& w = e.open_panel<plant::node_modular_can_t>();
    EXPECT_EQ(e.rows(), (std::vector<std::wstring>{L"Name", L"Address", L"Identifier", L"LED Color", L"LED Intensity",
                                                   L"Door open twin Aux", L"Linked to plate:"}));
    // Every part filled its lists once.
    EXPECT_EQ(w.combo_after(L"LED Color").entry_texts(), (std::vector<std::wstring>{L"White", L"Blue"}));
    EXPECT_EQ(w.combo_after(L"Door open twin Aux").entry_texts().size(), 50u);
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.fx.undo_steps(), 0u);
    // A changed row is one undo step, and undo gives the node back.
    ASSERT_TRUE(w.combo_after(L"LED Intensity").pick(L"Maximum"));
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.node<plant::node_modular_can_t>().intensity_, 4u);
    EXPECT_EQ(e.fx.undo_steps(), 1u);
    e.fx.document.undo(e.fx.document);
    EXPECT_EQ(e.node<plant::node_modular_can_t>().intensity_, 2u);
}

TEST(modular_page, the_zefra_plate_lists_its_parts_in_the_chain_order_then_its_own_rows)
{
    modpage_panel_env_t e;
    e.add_panel<plant::node_modular_zefra_t>(modpage_type_of<modpage_zefra_key>());
    e.add_module(modpage_type_of<modpage_display_key>(), plant::module_dy_e);
    e.add_module(modpage_type_of<modpage_gorra_key>(), plant::module_kb_e);
    window_t& w = e.open_panel<plant::node_modular_zefra_t>();
    const auto rows = e.rows();
    EXPECT_TRUE(modpage_rows_in_order(rows, {L"Name", L"Door open time (s)", L"Intercom mode:", L"Dusk signaled by",
                                     L"Conversation time (s)", L"Ring time (s)", L"Door open alarm time (s)",
                                     L"Door status contact", L"OSD enabled", L"Door open twin Aux", L"LED Color",
                                     L"LED Intensity", L"Notify door open input", L"Language", L"Short code"}))
        << ::testing::PrintToString(rows);
    // The notification row comes after every tone row.
    ASSERT_TRUE(w.checkbox(L"Customize feedback tone use").toggle());
    EXPECT_TRUE(modpage_rows_in_order(e.rows(), {L"Call ring", L"Notify door open input", L"Language", L"Short code"}))
        << ::testing::PrintToString(e.rows());
    EXPECT_EQ(w.combo_after(L"Notify door open input").entry_texts().size(), 2u);
    EXPECT_EQ(w.combo_after(L"Language").entry_texts().size(), 19u);
    EXPECT_EQ(w.combo_after(L"Short code").entry_texts().size(), 2u);
}

TEST(modular_page, plants_without_ring_times_keep_them)
{
    modpage_panel_env_t e(L"Zefra/Kit plant");
    e.add_panel<plant::node_modular_zefra_t>(modpage_type_of<modpage_zefra_key>());
    e.node<plant::node_modular_zefra_t>().ring_time_ = 33;
    e.node<plant::node_modular_zefra_t>().call_time_ = 44;
    window_t& w = e.open_panel<plant::node_modular_zefra_t>();
    EXPECT_FALSE(modpage_rows_in_order(e.rows(), {L"Ring time (s)"}));
    EXPECT_FALSE(modpage_rows_in_order(e.rows(), {L"Conversation time (s)"}));
    ASSERT_TRUE(w.combo_after(L"LED Color").pick(L"White"));
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.node<plant::node_modular_zefra_t>().ring_time_, 33);
    EXPECT_EQ(e.node<plant::node_modular_zefra_t>().call_time_, 44);
    EXPECT_EQ(e.node<plant::node_modular_zefra_t>().color_, 0u);
}

TEST(modular_page, the_language_row_follows_the_display_and_push_button_modules)
{
    struct case_t {
        const char* name;
        doc::device_type_info_t* module;  // null: none
        bool shown;
    } cases[] = {
        {"no module", nullptr, false},
        {"keypad module only", modpage_type_of<modpage_gorra_key>(), false},
        {"display module", modpage_type_of<modpage_display_key>(), true},
        {"push-button module", modpage_type_of<modpage_buttons_key>(), true},
    };
    for (const auto& c : cases) {
        for (bool zefra : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (zefra ? " on Zefra" : " on Tarn"));
            modpage_panel_env_t e;
            if (zefra)
                e.add_panel<plant::node_modular_zefra_t>(modpage_type_of<modpage_zefra_key>());
            else
                e.add_panel<plant::node_modular_tarn_t>(modpage_type_of<modpage_tarn_key>());
            if (c.module)
                e.add_module(c.module, plant::module_dy_e);
            auto language = [&e, zefra]() -> std::int32_t& {
                return zefra ? e.node<plant::node_modular_zefra_t>().language_
                             : e.node<plant::node_modular_tarn_t>().language_;
            };
            language() = 170;
            window_t& w = zefra ? e.open_panel<plant::node_modular_zefra_t>() : e.open_panel<plant::node_modular_tarn_t>();
            EXPECT_EQ(w.label(L"Language").visible(), c.shown);
            EXPECT_EQ(w.combo_after(L"Language").visible(), c.shown);
            EXPECT_EQ(w.combo_after(L"Language").get_text(), L"Vadiv");
            // Hidden, the row still stores its language; shown, the user's choice.
            if (c.shown) {
                ASSERT_TRUE(w.combo_after(L"Language").pick(L"Danish"));
            }
            EXPECT_EQ(e.apply_error(), L"");
            EXPECT_EQ(language(), c.shown ? 6 : 170);
            EXPECT_EQ(e.fx.undo_steps(), c.shown ? 1u : 0u);
        }
    }
}

TEST(modular_page, a_language_outside_the_table_is_kept_while_hidden_and_refused_while_shown)
{
    for (bool display : {false, true}) {
        SCOPED_TRACE(display ? "row shown" : "row hidden");
        modpage_panel_env_t e;
        e.add_panel<plant::node_modular_tarn_t>(modpage_type_of<modpage_tarn_key>());
        if (display)
            e.add_module(modpage_type_of<modpage_display_key>(), plant::module_dy_e);
        e.node<plant::node_modular_tarn_t>().language_ = 99;
        window_t& w = e.open_panel<plant::node_modular_tarn_t>();
        EXPECT_EQ(w.combo_after(L"Language").get_text(), L"");
        if (!display) {
            // Nothing to choose on the page: the other rows apply, the language stays.
            w.edit_after(L"Name").type(L"Renamed");
            EXPECT_EQ(e.apply_error(), L"");
            EXPECT_EQ(e.node<plant::node_modular_tarn_t>().get_name(), L"Renamed");
            EXPECT_EQ(e.node<plant::node_modular_tarn_t>().language_, 99);
            EXPECT_EQ(e.fx.undo_steps(), 1u);
            continue;
        }
        EXPECT_EQ(e.apply_error(), L"Select one item from the drop-down menu");
        EXPECT_EQ(e.fx.undo_steps(), 0u);
        ASSERT_TRUE(w.combo_after(L"Language").pick(L"Danish"));
        EXPECT_EQ(e.apply_error(), L"");
        EXPECT_EQ(e.node<plant::node_modular_tarn_t>().language_, 6);
    }
}

TEST(modular_page, the_zefra_short_code_row_needs_short_codes_and_a_keypad_module)
{
    struct case_t {
        const char* name;
        std::int32_t code_size;
        bool keypad;
        std::uint32_t stored;
        const wchar_t* pick;  // null: the row is hidden, nothing picked
        std::uint32_t after;
    } cases[] = {
        {"code size 8", 8, true, 3, nullptr, 3},
        {"enabled chosen", 4, true, 0, L"Enabled with 4 digits", 4},
        {"disabled chosen", 4, true, 4, L"Disabled_short_code", 0},
        // Hidden without a keypad module, the row still stores the entry of the stored size.
        {"no keypad, short codes kept", 5, false, 3, nullptr, 5},
        {"no keypad, none", 5, false, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modpage_panel_env_t e(L"Single plate Tarn plant", c.code_size);
        e.add_panel<plant::node_modular_zefra_t>(modpage_type_of<modpage_zefra_key>());
        e.node<plant::node_modular_zefra_t>().shortcode_size_ = c.stored;
        if (c.keypad)
            e.add_module(modpage_type_of<modpage_gorra_key>(), plant::module_kb_e);
        window_t& w = e.open_panel<plant::node_modular_zefra_t>();
        EXPECT_EQ(w.combo_after(L"Short code").visible(), c.pick != nullptr);
        EXPECT_EQ(w.label(L"Short code").visible(), c.pick != nullptr);
        if (c.pick) {
            EXPECT_EQ(w.combo_after(L"Short code").entry_texts(),
                      (std::vector<std::wstring>{L"Disabled_short_code",
                                                 L"Enabled with " + std::to_wstring(c.code_size) + L" digits"}));
            ASSERT_TRUE(w.combo_after(L"Short code").pick(c.pick));
        }
        EXPECT_EQ(e.apply_error(), L"");
        EXPECT_EQ(e.node<plant::node_modular_zefra_t>().shortcode_size_, c.after);
    }
}

TEST(modular_page, the_audio_only_tarn_panel_shows_its_chain_alone)
{
    modpage_panel_env_t e;
    e.add_panel<plant::node_modular_audio_lite_tarn_t>(modpage_type_of<modpage_lite_key>());
    e.add_module(modpage_type_of<modpage_display_key>(), plant::module_dy_e);
    window_t& w = e.open_panel<plant::node_modular_audio_lite_tarn_t>();
    const auto rows = e.rows();
    EXPECT_TRUE(modpage_rows_in_order(rows, {L"Name", L"Door open time (s)", L"Conversation time (s)", L"Ring time (s)"}))
        << ::testing::PrintToString(rows);
    EXPECT_FALSE(modpage_rows_in_order(rows, {L"Language"}));
    EXPECT_THROW(w.label(L"Short code"), gui::headless::not_found_t);
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.fx.undo_steps(), 0u);
    ASSERT_TRUE(w.edit_after(L"Ring time (s)").type(L"20"));
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.node<plant::node_modular_audio_lite_tarn_t>().ring_time_, 20);
}

// The Zefra plate's record keeps two of the four I/O-use fields ("open_door_" and "standby_" are
// not part of it), so its page never offers the other two in any plant kind: an installer
// cannot set a value that the next save would drop. Applying the page keeps them as they were.
TEST(modular_page, the_zefra_plate_offers_no_input_use_its_record_cannot_keep)
{
    for (const wchar_t* title : {L"Single plate Tarn plant", L"Zefra/Single block Plant", L"Zefra/LAN plant",
                                 L"Zefra/Kit plant", L"Zefra Multi server"}) {
        SCOPED_TRACE(to_utf8(title));
        modpage_panel_env_t e(title);
        e.add_panel<plant::node_modular_zefra_t>(modpage_type_of<modpage_zefra_key>());
        e.node<plant::node_modular_zefra_t>().open_door_ = 1;
        window_t& w = e.open_panel<plant::node_modular_zefra_t>();
        const auto rows = e.rows();
        EXPECT_TRUE(modpage_rows_in_order(rows, {L"Door status", L"Plate active"})) << ::testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), L"Open door"), 0) << ::testing::PrintToString(rows);
        EXPECT_FALSE(w.checkbox(L"Pulsation in Stand-by").visible());
        EXPECT_FALSE(w.combo_after(L"Open door").visible());
        ASSERT_TRUE(w.combo_after(L"Plate active").pick(L"Call button 2"));
        EXPECT_EQ(e.apply_error(), L"");
        EXPECT_EQ(e.node<plant::node_modular_zefra_t>().plate_active_, 1);
        EXPECT_EQ(e.node<plant::node_modular_zefra_t>().open_door_, 1);
        EXPECT_FALSE(e.node<plant::node_modular_zefra_t>().standby_);
    }
}
