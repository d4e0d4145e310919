// The button grid of the keypad page, driven through the page on the headless widget factory:
// key shapes, users, key functions and the virtual keyboard's screens, and what reaches the
// plant (only on apply, as one undo step).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/link_choosers.hpp"
#include "aspects/modules.hpp"
#include "common/aspects/modular_page_fixture.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/button_grid.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "support/plant_text.hpp"
#include "support/restore.hpp"

using gui::details::plate_button_collection_t;
using gui::headless::fake_button_t;
using gui::headless::fake_combo_t;
using gui::headless::window_t;
using plant::node_keyboard_t;
using plant::pad_plate_key_t;
using namespace plant::key_types;

namespace {

inline constexpr wchar_t grid_plate_key[] = L"plate_plim_a";
inline constexpr wchar_t grid_keypad_key[] = L"keyboard";
inline constexpr wchar_t grid_user_key[] = L"user_marlo";

// A panel with a user-group pad and one keypad of the model whose key pads have the given
// types (numbered in order; covers take no user).
struct grid_env_t : modpage_test::modpage_page_fixture_t {
    grid_env_t(int model, const std::vector<int>& types, const wchar_t* title = L"Single plate Tarn plant")
    {
        plant::lidra_layout_state().clear();
        gui::details::install_button_grid();
        plant::register_module_export_keys();
        plant::register_panel_node_export_keys();
        fx.document.title_ = title;
        plate = fx.hang(boost::make_shared<plant::node_plate_plim_t>(L"Plate", test::keyed_type<grid_plate_key>(), L"0A0B0C"));
        users_pad = fx.pad(plate, plant::user_group_e, 20);
        keypad = fx.hang(boost::make_shared<node_keyboard_t>(L"Keypad", test::keyed_type<grid_keypad_key>(), model), plate,
                         plant::module_buttons_e);
        for (std::size_t i = 0; i < types.size(); ++i) {
            const int t = types[i];
            const bool cover = t == cover_e || t == wide_cover_e || t == double_cover_e || t == panel_cover_e;
            auto key = boost::make_shared<pad_plate_key_t>(static_cast<std::uint32_t>(i), pad_plate_key_t::type_e(t),
                                                           cover ? 0u : 1u);
            plant::vertex_handle_t v = fx.plant().add_vertex(key);
            fx.plant().add_edge(keypad, v, 0, plant::own_pad_color_e);
            pads.push_back(v);
        }
    }

    plant::vertex_handle_t user(const wchar_t* name, std::uint32_t address)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, test::keyed_type<grid_user_key>());
        node->set_address(address);
        plant::vertex_handle_t v = fx.plant().add_vertex(node);
        fx.plant().add_edge(users_pad, v, 0, plant::attach_color_e);
        return v;
    }
    void link(std::size_t key, plant::vertex_handle_t v) { fx.plant().add_edge(pads[key], v, 0, plant::attach_color_e); }

    window_t& open_keypad() { return open(fx.node<node_keyboard_t>(keypad), keypad); }
    plate_button_collection_t& grid()
    {
        auto& part = dynamic_cast<node_keyboard_t::properties_t&>(*page);
        return dynamic_cast<plate_button_collection_t&>(*part.grid_);
    }
    fake_button_t& button(int slot) { return dynamic_cast<fake_button_t&>(*grid().button(slot)); }
    fake_combo_t& popup() { return dynamic_cast<fake_combo_t&>(*grid().assignment_popup()); }
    fake_combo_t& layout_popup() { return dynamic_cast<fake_combo_t&>(*grid().layout_popup()); }
    const pad_plate_key_t& key(std::size_t i) { return fx.node<pad_plate_key_t>(pads[i]); }
    // The far end of the key pad's first attachment; null when it has none.
    plant::vertex_handle_t attached(std::size_t i)
    {
        const plant::out_edge_iterator_t first = plant::skip_pad_edges(fx.plant(), pads[i]);
        return first == fx.plant().incident_edges(pads[i]).second ? nullptr : fx.plant().far_end(*first);
    }
    std::vector<bool> shown(int slots)
    {
        std::vector<bool> out;
        for (int s = 0; s < slots; ++s)
            out.push_back(button(s).visible());
        return out;
    }
    std::wstring plant_text() { return test::plant_text_but_id_counter(fx.plant()); }

    test::restore_t<plant::lidra_layout_state_t> saved_state{plant::lidra_layout_state()};
    test::restore_t<plant::keypad_page_services_t> saved_services{plant::keypad_page_services()};
    plant::vertex_handle_t plate = nullptr;
    plant::vertex_handle_t users_pad = nullptr;
    plant::vertex_handle_t keypad = nullptr;
    std::vector<plant::vertex_handle_t> pads;
};

std::vector<int> grid_types(std::size_t count, int type) { return std::vector<int>(count, type); }

} // namespace

TEST(button_grid, clicks_in_layout_mode_cycle_the_key_shapes)
{
    struct case_t {
        const char* name;
        int model;
        std::size_t keys;
        int type;
        int row;
        int column;
        std::vector<int> cycle;
    } cases[] = {
        {"twenty_buttons_first_row", 3, 20, single_e, 0, 0, {wide_e, double_e, wide_cover_e, double_cover_e, single_e}},
        {"twenty_buttons_last_row", 3, 20, single_e, 9, 0, {wide_e, wide_cover_e, single_e}},
        {"second_column_does_not_react", 3, 20, single_e, 4, 1, {single_e}},
        {"glm_module_toggles_key_and_cover", 6, 8, single_e, 2, 1, {cover_e, single_e}},
        {"modular_keys_cycle_narrow_and_wide", 10, 8, modular_single_e, 1, 0, {modular_wide_e, modular_single_e}},
        {"built_in_module_14", 14, 4, single_e, 0, 0, {wide_e, panel_cover_e, single_e}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid_env_t e(c.model, grid_types(c.keys, c.type));
        e.open_keypad();
        const int slot = plate_button_collection_t::slot_of(c.row, c.column);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.cycle.size(); ++i) {
            ASSERT_TRUE(e.button(slot).click());
            seen.push_back(e.grid().slot_type(c.row, c.column));
        }
        EXPECT_EQ(seen, c.cycle);
    }
}

TEST(button_grid, a_wide_key_hides_its_neighbour_and_apply_gives_that_pad_no_degree)
{
    grid_env_t e(3, grid_types(20, single_e));
    plant::vertex_handle_t flat = e.user(L"Flat 2", 0x102);
    e.link(1, flat);
    e.open_keypad();
    ASSERT_TRUE(e.button(0).click());
    EXPECT_FALSE(e.button(1).visible());
    EXPECT_EQ(e.button(0).rect().width, 2 * e.button(2).rect().width);
    // Nothing reaches the plant before apply.
    EXPECT_EQ(e.key(0).type_, single_e);
    EXPECT_EQ(e.attached(1), flat);
    e.page->apply();
    EXPECT_EQ(e.key(0).type_, wide_e);
    EXPECT_EQ(e.key(0).degree_, 1u);
    EXPECT_EQ(e.key(1).degree_, 0u);
    EXPECT_EQ(e.attached(1), nullptr);
    EXPECT_EQ(e.fx.undo_steps(), 1u);
    // Shown again: the same shape, and the next key keeps its ordinal.
    e.open_keypad();
    EXPECT_EQ(e.grid().slot_type(0, 0), wide_e);
    EXPECT_FALSE(e.button(1).visible());
    EXPECT_EQ(e.button(2).text(), L"2");
}

TEST(button_grid, a_user_given_to_a_cover_cell_makes_it_a_single_key_with_its_link)
{
    grid_env_t e(6, {single_e, single_e, single_e, cover_e, single_e, single_e, single_e, single_e});
    plant::vertex_handle_t flat = e.user(L"Flat 4", 0x104);
    e.open_keypad();
    EXPECT_EQ(e.button(3).text(), L"Cover");
    e.grid().fill_user_choice(1, 1);
    e.grid().assign_user(flat);
    EXPECT_EQ(e.grid().slot_type(1, 1), single_e);
    e.page->apply();
    EXPECT_EQ(e.key(3).type_, single_e);
    EXPECT_EQ(e.key(3).degree_, 1u);
    EXPECT_EQ(e.attached(3), flat);
}

TEST(button_grid, the_user_pop_up_lists_the_panel_users_and_links_the_chosen_one)
{
    grid_env_t e(3, grid_types(20, single_e));
    plant::vertex_handle_t flat10 = e.user(L"Flat 10", 0x110);
    e.user(L"Flat 9", 0x109);
    window_t& w = e.open_keypad();
    ASSERT_TRUE(w.checkbox(L"User selection mode").toggle());
    ASSERT_TRUE(e.button(4).click());
    EXPECT_TRUE(e.popup().visible());
    EXPECT_EQ(e.popup().entry_texts(), (std::vector<std::wstring>{L"<None>", L"Flat 9", L"Flat 10"}));
    EXPECT_EQ(e.popup().get_text(), L"<None>");
    ASSERT_TRUE(e.popup().pick(L"Flat 10"));
    EXPECT_FALSE(e.popup().visible());
    EXPECT_EQ(e.button(4).text(), L"Flat 10");
    EXPECT_EQ(e.attached(4), nullptr);
    e.page->apply();
    EXPECT_EQ(e.attached(4), flat10);
    // Shown again the cell names its user; "<None>" takes the link away.
    e.open_keypad();
    EXPECT_EQ(e.button(4).text(), L"Flat 10");
    ASSERT_TRUE(e.frame.children().back()->checkbox(L"User selection mode").toggle());
    ASSERT_TRUE(e.button(4).click());
    EXPECT_EQ(e.popup().get_text(), L"Flat 10");
    ASSERT_TRUE(e.popup().pick(L"<None>"));
    e.page->apply();
    EXPECT_EQ(e.attached(4), nullptr);
    EXPECT_EQ(e.fx.undo_steps(), 2u);
}

TEST(button_grid, the_virtual_keyboard_layouts_show_their_optional_keys)
{
    struct case_t {
        int clicks;
        std::vector<bool> shown;
        const wchar_t* config;
    } cases[] = {
        {0, {false, true, true, true, true}, L"1-3"},
        {1, {false, true, true, false, true}, L"1-2"},
        {2, {false, true, false, true, false}, L"1-1"},
        {3, {false, true, false, false, false}, L"1-0"},
        {4, {false, true, true, true, true}, L"1-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks);
        grid_env_t e(plant::keypad_model_lidra, grid_types(6, virtual_3_e));
        e.open_keypad();
        for (int i = 0; i < c.clicks; ++i)
            ASSERT_TRUE(e.button(1).click());
        EXPECT_EQ(e.shown(5), c.shown);
        e.page->apply();
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(e.key(k).layout_config_, c.config) << k;
    }
}

TEST(button_grid, layout_one_zero_drops_the_hidden_keys_and_their_links)
{
    grid_env_t e(plant::keypad_model_lidra, grid_types(6, virtual_3_e));
    plant::vertex_handle_t flat = e.user(L"Flat 1", 0x101);
    for (std::size_t k : {2u, 3u, 5u})
        e.link(k, flat);
    e.open_keypad();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(e.button(1).click());
    e.page->apply();
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(e.key(k).type_, virtual_0_e);
        EXPECT_EQ(e.key(k).degree_, k == 1 ? 1u : 0u);
        EXPECT_EQ(e.attached(k), nullptr);
    }
}

TEST(button_grid, virtual_keys_get_their_default_screens_and_a_chosen_screen_swaps_with_the_key_showing_it)
{
    grid_env_t e(plant::keypad_model_lidra, grid_types(6, virtual_3_e));
    window_t& w = e.open_keypad();
    EXPECT_EQ(e.button(1).text(), L"Contacts");
    EXPECT_EQ(e.button(2).text(), L"Access");
    EXPECT_EQ(e.button(3).text(), L"Keypad");
    EXPECT_EQ(e.button(4).text(), L"Call");
    // The defaults are the grid's until apply.
    EXPECT_EQ(e.key(3).layout_type_, -1);
    ASSERT_TRUE(w.checkbox(L"Function selection mode").toggle());
    ASSERT_TRUE(e.button(2).click());
    EXPECT_TRUE(e.layout_popup().visible());
    EXPECT_EQ(e.layout_popup().entry_texts(), (std::vector<std::wstring>{L"Contacts", L"Access", L"Keypad", L"Call"}));
    ASSERT_TRUE(e.layout_popup().pick(L"Keypad"));
    EXPECT_EQ(e.button(2).text(), L"Keypad");
    EXPECT_EQ(e.button(3).text(), L"Access");
    e.page->apply();
    const int expected[] = {-1, 0, -1, 5, 6, 4};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(e.key(k).layout_type_, expected[k]) << k;
    e.open_keypad();
    EXPECT_EQ(e.button(2).text(), L"Keypad");
    EXPECT_EQ(e.button(3).text(), L"Access");
}

TEST(button_grid, the_call_key_finds_its_user_and_a_chosen_target_is_staged_until_apply)
{
    grid_env_t e(plant::keypad_model_lidra, grid_types(6, virtual_3_e));
    plant::vertex_handle_t flat = e.user(L"Flat 7", 0x107);
    plant::vertex_handle_t other = e.user(L"Flat 8", 0x108);
    e.fx.node<pad_plate_key_t>(e.pads[5]).layout_type_ = 4;
    e.fx.node<pad_plate_key_t>(e.pads[5]).address_ = 0x107;
    e.open_keypad();
    const plant::lidra_layout_state_t& selection = plant::lidra_layout_state();
    EXPECT_EQ(selection.direct_call, 1);
    EXPECT_EQ(plant::item_value_vertex(e.fx.plant(), static_cast<int>(reinterpret_cast<std::intptr_t>(
                                                         selection.direct_call_target))),
              flat);
    e.grid().set_call_target(other);
    EXPECT_EQ(e.key(5).address_, 0x107u);
    e.page->apply();
    EXPECT_EQ(e.key(5).address_, 0x108u);
    EXPECT_EQ(e.attached(5), other);
}

TEST(button_grid, a_call_key_with_the_fill_address_or_an_unknown_address_has_no_target)
{
    for (std::uint32_t address : {0xCDCDCDCDu, 0x999u}) {
        SCOPED_TRACE(address);
        grid_env_t e(plant::keypad_model_lidra, grid_types(6, virtual_3_e));
        e.user(L"Flat 7", 0x107);
        e.fx.node<pad_plate_key_t>(e.pads[5]).layout_type_ = 4;
        e.fx.node<pad_plate_key_t>(e.pads[5]).address_ = address;
        plant::lidra_layout_state().direct_call = 1;
        plant::lidra_layout_state().direct_call_word = 0x107;
        e.open_keypad();
        EXPECT_EQ(plant::lidra_layout_state().direct_call, 0);
        EXPECT_EQ(plant::lidra_layout_state().direct_call_target, nullptr);
        EXPECT_EQ(plant::lidra_layout_state().direct_call_word, 0u);
    }
}

TEST(button_grid, key_functions_of_an_ip_keypad_are_written_on_apply_and_link_the_key_to_itself)
{
    struct case_t {
        const wchar_t* configuration;
        const wchar_t* choice;
        std::int32_t function;
        const wchar_t* label;
    } cases[] = {
        {L"Special Function", L"Bell", plant::key_special_e, L"B"},
        {L"Special Function", L"Clear (<)", plant::key_special_e, L"CL"},
        {L"Alphanumeric", L"SHOP", plant::key_call_string_e, L"SHOP"},
        {L"Code Prefix", L"A", plant::key_code_prefix_e, L"A"},
    };
    // Every prefix of the root is offered without the filter of the panel's used prefixes.
    test::restore_t no_filter(gui::details::grid_used_prefixes(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.choice));
        grid_env_t e(plant::keypad_model_additional, grid_types(8, modular_single_e), L"Zefra/Kit plant");
        e.fx.root_node().call_strings_ = {{L"SHOP", L""}};
        e.fx.root_node().prefixes_ = {{L"A", L"12"}};
        const std::wstring before = e.plant_text();
        window_t& w = e.open_keypad();
        ASSERT_TRUE(w.combo_after(L"Buttons Configuration:").pick(c.configuration));
        ASSERT_TRUE(e.button(2).click());
        ASSERT_TRUE(e.popup().pick(c.choice));
        EXPECT_EQ(e.button(2).text(), c.choice);
        EXPECT_EQ(e.key(2).key_button_func_, 0);
        e.page->apply();
        EXPECT_EQ(e.key(2).key_button_func_, c.function);
        EXPECT_EQ(e.key(2).key_button_label_, c.label);
        EXPECT_EQ(e.attached(2), e.pads[2]);
        e.open_keypad();
        EXPECT_EQ(e.button(2).text(), c.choice);
        // One undo step takes the whole commit back.
        e.fx.document.undo(e.fx.document);
        EXPECT_EQ(e.plant_text(), before);
    }
}

TEST(button_grid, the_prefix_choice_offers_only_the_prefixes_the_panel_uses)
{
    test::restore_t saved(gui::details::grid_used_prefixes());
    // The filter as the program installs it: no user entry of the panel uses a prefix.
    plant::install_plim_programming();
    {
        grid_env_t e(plant::keypad_model_additional, grid_types(8, modular_single_e), L"Zefra/Kit plant");
        e.fx.root_node().prefixes_ = {{L"A", L"12"}, {L"B", L"34"}};
        window_t& w = e.open_keypad();
        ASSERT_TRUE(w.combo_after(L"Buttons Configuration:").pick(L"Code Prefix"));
        ASSERT_TRUE(e.button(2).click());
        EXPECT_TRUE(e.popup().entry_texts().empty());
    }
    // The pop-up shows what the filter answers for the keypad's panel, by first text.
    plant::vertex_handle_t asked = nullptr;
    gui::details::grid_used_prefixes() = [&asked](const plant::plant_t&, plant::vertex_handle_t panel) {
        asked = panel;
        return plant::text_pair_list_t{{L"B", L"34"}};
    };
    grid_env_t e(plant::keypad_model_additional, grid_types(8, modular_single_e), L"Zefra/Kit plant");
    e.fx.root_node().prefixes_ = {{L"A", L"12"}, {L"B", L"34"}};
    window_t& w = e.open_keypad();
    ASSERT_TRUE(w.combo_after(L"Buttons Configuration:").pick(L"Code Prefix"));
    ASSERT_TRUE(e.button(2).click());
    EXPECT_EQ(e.popup().entry_texts(), (std::vector<std::wstring>{L"B"}));
    EXPECT_EQ(asked, e.plate);
}

TEST(button_grid, the_function_pop_up_opens_only_on_keys_with_selection_on)
{
    grid_env_t e(plant::keypad_model_additional, grid_types(8, modular_single_e), L"Zefra/Kit plant");
    window_t& w = e.open_keypad();
    // "Layout" keeps clicks reshaping keys.
    ASSERT_TRUE(e.button(0).click());
    EXPECT_FALSE(e.popup().visible());
    EXPECT_EQ(e.grid().slot_type(0, 0), modular_wide_e);
    ASSERT_TRUE(w.combo_after(L"Buttons Configuration:").pick(L"Special Function"));
    ASSERT_TRUE(e.button(0).click());
    EXPECT_EQ(e.popup().entry_texts(),
              (std::vector<std::wstring>{L"Cancel (x)", L"Bell", L"Open door", L"Clear (<)"}));
    // A wide modular key gives its function to both of its pads.
    ASSERT_TRUE(e.popup().pick(L"Open door"));
    e.page->apply();
    EXPECT_EQ(e.key(0).key_button_label_, L"D");
    EXPECT_EQ(e.key(1).key_button_label_, L"D");
    EXPECT_EQ(e.key(1).degree_, 0u);
}

TEST(button_grid, a_page_closed_without_apply_leaves_the_plant_as_it_was)
{
    grid_env_t e(plant::keypad_model_lidra, grid_types(6, virtual_3_e));
    plant::vertex_handle_t flat = e.user(L"Flat 1", 0x101);
    e.fx.node<pad_plate_key_t>(e.pads[1]).homepage_message_ = L"Hello";
    const std::wstring before = e.plant_text();
    window_t& w = e.open_keypad();
    ASSERT_TRUE(e.button(1).click());
    ASSERT_TRUE(w.checkbox(L"Function selection mode").toggle());
    ASSERT_TRUE(e.button(2).click());
    ASSERT_TRUE(e.layout_popup().pick(L"Call"));
    e.grid().set_call_target(flat);
    e.grid().set_search_type(2);
    e.grid().set_search_group_level(1);
    e.grid().set_homepage_message(L"Bye");
    e.page.reset();
    EXPECT_EQ(e.plant_text(), before);
    EXPECT_EQ(e.fx.undo_steps(), 0u);
}

TEST(button_grid, apply_is_one_undo_step_that_undo_reverses_exactly)
{
    grid_env_t e(plant::keypad_model_lidra, grid_types(6, virtual_3_e));
    plant::vertex_handle_t flat = e.user(L"Flat 1", 0x101);
    // Key 4 is drawn on slot 3, which layout "1-2" hides.
    e.link(4, flat);
    const std::wstring before = e.plant_text();
    window_t& w = e.open_keypad();
    ASSERT_TRUE(e.button(1).click());
    ASSERT_TRUE(w.checkbox(L"Homepage Text Message").toggle());
    auto& message = gui::headless::fake_of(static_cast<gui::edit_t*>(
        &dynamic_cast<gui::edit_t&>(w.widgets_of(gui::headless::widget_kind_e::text_e).back()->object())));
    ASSERT_TRUE(message.type(L"Welcome"));
    e.grid().set_search_type(2);
    e.grid().set_search_group_level(1);
    e.page->apply();
    EXPECT_EQ(e.fx.undo_steps(), 1u);
    EXPECT_EQ(e.key(1).layout_type_, 2);
    EXPECT_EQ(e.key(1).search_group_level_, 1);
    EXPECT_EQ(e.key(1).homepage_message_, L"Welcome");
    EXPECT_EQ(e.key(0).layout_config_, L"1-2");
    EXPECT_EQ(e.attached(4), nullptr);
    EXPECT_NE(e.plant_text(), before);
    e.fx.document.undo(e.fx.document);
    EXPECT_EQ(e.plant_text(), before);
    e.fx.document.redo(e.fx.document);
    EXPECT_EQ(e.key(1).layout_type_, 2);
}
