// The keypad module's page on the headless widget factory: the button-function row of IP
// keypads, the Lidra rows and the selected-key record, with a recording key grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aspects/keypad_page.hpp"
#include "aspects/link_choosers.hpp"
#include "base/text.hpp"
#include "modular_page_fixture.hpp"
#include "support/page_apply.hpp"
#include "support/restore.hpp"

using namespace modpage_test;
using gui::headless::window_t;
using plant::node_keyboard_t;

namespace {

// Records every call the page makes to its key grid.
struct keypad_test_grid_t : plant::keypad_grid_t {
    explicit keypad_test_grid_t(std::vector<std::wstring>& calls) : calls_(calls) {}
    void show_keys(doc::document_t&, plant::vertex_handle_t, node_keyboard_t&) override { calls_.push_back(L"show"); }
    void apply_keys(doc::document_t&, plant::vertex_handle_t, node_keyboard_t&) override
    {
        calls_.push_back(L"apply");
        plant::lidra_layout_state().clear();
    }
    void set_function_mode(int mode) override { calls_.push_back(L"function " + std::to_wstring(mode)); }
    void set_homepage_message(const std::wstring& text) override { calls_.push_back(L"message " + text); }
    void set_selection_mode(bool on) override { calls_.push_back(on ? L"selection on" : L"selection off"); }
    void set_search_mode(int mode) override { calls_.push_back(L"search " + std::to_wstring(mode)); }
    void set_search_group(int group) override { calls_.push_back(L"group " + std::to_wstring(group)); }

    std::vector<std::wstring>& calls_;
};

// One keypad on a plate, its page, the grid's calls; the selected-key record and the page
// services are put back as they were.
struct keypad_env_t : modpage_page_fixture_t {
    explicit keypad_env_t(int model, const wchar_t* title = L"Single plate Tarn plant")
    {
        plant::lidra_layout_state().clear();
        plant::keypad_page_services().make_grid = [this](gui::container_t&, int) {
            return std::make_unique<keypad_test_grid_t>(grid_calls);
        };
        fx.document.title_ = title;
        plant::vertex_handle_t plate = fx.hang(boost::make_shared<plant::node_named_t>(L"Plate", modpage_type_of<modpage_zefra_key>()));
        keypad = fx.hang(boost::make_shared<node_keyboard_t>(L"Keypad", modpage_type_of<modpage_keypad_key>(), model), plate,
                         plant::module_kb_e);
    }
    // `count` virtual keyboard pages of the model below the keypad.
    void add_pages(int count, int model)
    {
        for (int i = 0; i < count; ++i)
            fx.hang(boost::make_shared<node_keyboard_t>(L"Page", modpage_type_of<modpage_page_key>(), model), keypad,
                    plant::module_buttons_e);
    }
    node_keyboard_t& node() { return fx.node<node_keyboard_t>(keypad); }
    window_t& open_keypad() { return open(node(), keypad); }
    bool has_call(const std::wstring& call) const
    {
        return std::find(grid_calls.begin(), grid_calls.end(), call) != grid_calls.end();
    }
    std::wstring apply_error() { return test::apply_error(*page); }

    test::restore_t<plant::lidra_layout_state_t> saved_state{plant::lidra_layout_state()};
    test::restore_t<plant::keypad_page_services_t> saved_services{plant::keypad_page_services()};
    std::vector<std::wstring> grid_calls;
    plant::vertex_handle_t keypad = nullptr;
};

constexpr int keypad_lidra_model = plant::keypad_model_lidra;

} // namespace

TEST(keypad_page, only_base_and_additional_keypads_of_ip_plants_choose_the_button_function)
{
    struct case_t {
        const wchar_t* title;
        int model;
        bool offered;
    } cases[] = {
        {L"Zefra/Kit plant", 9, true},          {L"Zefra/LAN plant", 10, true},
        {L"Zefra Multi server", 9, true},       {L"Plate IP serverless", 9, true},
        {L"Zefra/Single block Plant", 9, true}, {L"Zefra/Multi block Plant", 10, true},
        {L"Single plate Tarn plant", 9, false}, {L"Zefra/Kit plant", 8, false},
        {L"Zefra/Kit plant", 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.title) + " model " + std::to_string(c.model));
        keypad_env_t e(c.model, c.title);
        window_t& w = e.open_keypad();
        if (c.offered) {
            EXPECT_EQ(w.combo_after(L"Buttons Configuration:").get_text(), L"Layout");
            EXPECT_FALSE(w.checkbox(L"User selection mode").visible());
            EXPECT_TRUE(e.has_call(L"selection off"));
        } else {
            EXPECT_THROW(w.label(L"Buttons Configuration:"), gui::headless::not_found_t);
            EXPECT_FALSE(e.has_call(L"selection off"));
            EXPECT_FALSE(e.has_call(L"selection on"));
        }
        e.page->apply();
        EXPECT_TRUE(e.has_call(L"show"));
        EXPECT_TRUE(e.has_call(L"apply"));
        EXPECT_EQ(e.fx.undo_steps(), 0u);
    }
}

TEST(keypad_page, the_button_function_sets_the_grid_modes_and_is_kept_by_the_node)
{
    const wchar_t* entries[] = {L"Layout", L"User selection", L"Alphanumeric", L"Special Function", L"Code Prefix"};
    for (int value = 0; value < 5; ++value) {
        SCOPED_TRACE(value);
        keypad_env_t e(9, L"Zefra/Kit plant");
        window_t& w = e.open_keypad();
        e.grid_calls.clear();
        ASSERT_TRUE(w.combo_after(L"Buttons Configuration:").pick(entries[value]));
        EXPECT_EQ(e.grid_calls, (std::vector<std::wstring>{L"function " + std::to_wstring(value),
                                                           value ? L"selection on" : L"selection off"}));
        e.page->apply();
        EXPECT_EQ(e.node().button_function_, value);
        EXPECT_EQ(e.fx.undo_steps(), value ? 1u : 0u);
        // Shown again, the stored function decides the grid's modes.
        e.grid_calls.clear();
        e.open_keypad();
        EXPECT_TRUE(e.has_call(L"function " + std::to_wstring(value)));
        EXPECT_EQ(e.grid_calls.back(), value ? L"selection on" : L"selection off");
    }
}

TEST(keypad_page, virtual_keyboard_selects_the_layout_of_the_existing_pages)
{
    struct case_t {
        const char* name;
        int pages;
        int model;
        std::wstring shown;  // empty: no selection
    } cases[] = {
        {"three 10-button pages", 3, plant::keypad_model_page_10, L"3 pages - 10 buttons"},
        {"two 5-button pages", 2, plant::keypad_model_page_5, L"2 pages - 5 buttons"},
        {"one 5-button page", 1, plant::keypad_model_page_5, L"1 page - 5 buttons"},
        {"five 10-button pages", 5, plant::keypad_model_page_10, L"5 pages - 10 buttons"},
        {"no page", 0, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keypad_env_t e(keypad_lidra_model);
        e.add_pages(c.pages, c.model);
        // A direct-call user below the keypad is no page.
        e.fx.hang(boost::make_shared<plant::node_named_t>(L"User", modpage_type_of<modpage_user_key>()), e.keypad, plant::block_ip_e);
        window_t& w = e.open_keypad();
        ASSERT_TRUE(w.combo_after(L"Search Type:").pick(L"Virtual Keyboard"));
        EXPECT_TRUE(w.combo_after(L"Virtual Keyboard Layout:").enabled());
        EXPECT_FALSE(w.combo_after(L"Search Group Type:").enabled());
        EXPECT_EQ(w.combo_after(L"Virtual Keyboard Layout:").get_text(), c.shown);
        if (c.shown.empty()) {
            EXPECT_EQ(e.apply_error(), L"Select one item from the drop-down menu");
            EXPECT_EQ(e.fx.undo_steps(), 0u);
        } else {
            EXPECT_EQ(e.apply_error(), L"");
            EXPECT_EQ(e.node().search_type_, 3);
        }
    }
}

TEST(keypad_page, the_search_type_enables_the_rows_and_tells_the_record_and_the_grid)
{
    struct case_t {
        const wchar_t* entry;
        int value;
        bool layout;
        bool group;
    } cases[] = {
        {L"List", 0, false, false},
        {L"Block search", 1, false, false},
        {L"Group search", 2, false, true},
        {L"Virtual Keyboard", 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.entry));
        keypad_env_t e(keypad_lidra_model);
        e.add_pages(1, plant::keypad_model_page_10);
        window_t& w = e.open_keypad();
        e.grid_calls.clear();
        ASSERT_TRUE(w.combo_after(L"Search Type:").pick(c.entry));
        EXPECT_EQ(plant::lidra_layout_state().search_type, c.value);
        EXPECT_TRUE(e.has_call(L"search " + std::to_wstring(c.value)));
        EXPECT_EQ(w.label(L"Virtual Keyboard Layout:").enabled(), c.layout);
        EXPECT_EQ(w.combo_after(L"Virtual Keyboard Layout:").enabled(), c.layout);
        EXPECT_EQ(w.label(L"Search Group Type:").enabled(), c.group);
        EXPECT_EQ(w.combo_after(L"Search Group Type:").enabled(), c.group);
        if (c.group) {
            ASSERT_TRUE(w.combo_after(L"Search Group Type:").pick(L"Sub-block"));
            EXPECT_EQ(plant::lidra_layout_state().search_group, 2);
            EXPECT_TRUE(e.has_call(L"group 2"));
        }
        EXPECT_EQ(e.apply_error(), L"");
        EXPECT_EQ(e.node().search_type_, c.value);
    }
}

TEST(keypad_page, a_second_page_shows_the_search_chosen_on_the_first)
{
    keypad_env_t e(keypad_lidra_model);
    window_t& w = e.open_keypad();
    ASSERT_TRUE(w.combo_after(L"Search Type:").pick(L"Group search"));
    ASSERT_TRUE(w.combo_after(L"Search Group Type:").pick(L"Block"));
    e.page.reset();
    // Another keypad's page, opened later in the same run (its node still says "List").
    plant::vertex_handle_t other =
        e.fx.hang(boost::make_shared<node_keyboard_t>(L"Keypad 2", modpage_type_of<modpage_keypad_key>(), keypad_lidra_model));
    window_t& w2 = e.open(e.fx.node<node_keyboard_t>(other), other);
    EXPECT_EQ(w2.combo_after(L"Search Type:").get_text(), L"Group search");
    EXPECT_EQ(w2.combo_after(L"Search Group Type:").get_text(), L"Block");
    EXPECT_TRUE(w2.combo_after(L"Search Group Type:").enabled());
}

TEST(keypad_page, the_home_page_message_follows_the_record_and_refuses_forbidden_characters)
{
    struct case_t {
        const char* name;
        std::wstring state;  // the record's message when the page opens
        bool tick;           // the user ticks the box and types `typed`
        std::wstring typed;
        std::wstring edit;   // after apply
        bool checked;
        std::wstring handed;  // the last message handed to the grid
        std::wstring message_box;
    } cases[] = {
        {"record message shown", L"Welcome", false, L"", L"Welcome", true, L"Welcome", L""},
        {"typed message taken", L"", true, L"Hello", L"Hello", true, L"Hello", L""},
        {"hash cleared", L"", true, L"Room #1", L"", false, L"", L"Room #1 Character '#' is not allowed"},
        {"record's forbidden character cleared", L"Call @home", false, L"", L"", false, L"",
         L"Call @home Character '@' is not allowed"},
        {"name of a plant node refused but kept", L"", true, L"keypad", L"keypad", true, L"keypad",
         L"keypad Duplicate value: keypad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keypad_env_t e(keypad_lidra_model);
        // Another node named "Keypad" (the edited keypad's own name does not count).
        e.fx.hang(boost::make_shared<plant::node_named_t>(L"Keypad", modpage_type_of<modpage_user_key>()));
        plant::lidra_layout_state().homepage_message = c.state;
        window_t& w = e.open_keypad();
        if (c.tick) {
            EXPECT_FALSE(w.checkbox(L"Homepage Text Message").is_checked());
            EXPECT_FALSE(w.widgets_of(gui::headless::widget_kind_e::text_e).back()->enabled());
            ASSERT_TRUE(w.checkbox(L"Homepage Text Message").toggle());
            auto& edit = gui::headless::fake_of(static_cast<gui::edit_t*>(
                &dynamic_cast<gui::edit_t&>(w.widgets_of(gui::headless::widget_kind_e::text_e).back()->object())));
            ASSERT_TRUE(edit.type(c.typed));
        }
        EXPECT_EQ(e.apply_error(), L"");
        auto* edit = w.widgets_of(gui::headless::widget_kind_e::text_e).back();
        EXPECT_EQ(edit->text(), c.edit);
        EXPECT_EQ(w.checkbox(L"Homepage Text Message").is_checked(), c.checked);
        EXPECT_EQ(edit->enabled(), c.checked);
        EXPECT_EQ(w.label(L"Warning: after programming, check the message on the Lidra device.").enabled(), c.checked);
        EXPECT_EQ(e.grid_calls.back(), L"message " + c.handed);
        EXPECT_EQ(e.messages(), c.message_box.empty() ? std::vector<std::wstring>{}
                                                      : std::vector<std::wstring>{c.message_box});
    }
}

TEST(keypad_page, an_unticked_box_with_an_empty_record_leaves_the_text_but_disables_it)
{
    keypad_env_t e(keypad_lidra_model);
    window_t& w = e.open_keypad();
    auto* edit = w.widgets_of(gui::headless::widget_kind_e::text_e).back();
    dynamic_cast<gui::aspect_text_t&>(edit->object()).set_text(L"draft");
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_FALSE(w.checkbox(L"Homepage Text Message").is_checked());
    EXPECT_FALSE(edit->enabled());
    EXPECT_EQ(edit->text(), L"draft");
}

namespace {
inline constexpr wchar_t keypad_direct_key[] = L"sip_gw_ext";
const doc::device_type_registrar_t keypad_direct_registrar{keypad_direct_key, &modpage_keyed_type_t<keypad_direct_key>::instance};
} // namespace

TEST(keypad_page, the_direct_call_target_is_linked_on_apply_and_remembered_by_the_record)
{
    keypad_env_t e(keypad_lidra_model);
    plant::vertex_handle_t porter =
        e.fx.hang(boost::make_shared<plant::node_named_t>(L"Porter", modpage_type_of<keypad_direct_key>()));
    e.fx.pad(e.keypad, plant::block_ip_e, 1);
    window_t& w = e.open_keypad();
    auto& combo = w.combo_after(L"Direct Call Selection:");
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"Porter", L"<None>"}));
    EXPECT_EQ(combo.get_text(), L"<None>");
    ASSERT_TRUE(combo.pick(L"Porter"));
    EXPECT_EQ(plant::lidra_layout_state().direct_call, 1);
    EXPECT_EQ(e.apply_error(), L"");
    const auto linked = plant::pad_links_t(e.fx.plant(), e.keypad, plant::block_ip_e);
    EXPECT_EQ(linked.current(), porter);
    EXPECT_EQ(e.fx.undo_steps(), 1u);

    // The next page shows the link; choosing "<None>" removes it.
    window_t& again = e.open_keypad();
    EXPECT_EQ(again.combo_after(L"Direct Call Selection:").get_text(), L"Porter");
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(e.fx.undo_steps(), 1u);
    ASSERT_TRUE(again.combo_after(L"Direct Call Selection:").pick(L"Porter"));
    EXPECT_EQ(plant::lidra_layout_state().direct_call, 1);
    ASSERT_TRUE(again.combo_after(L"Direct Call Selection:").pick(L"<None>"));
    EXPECT_EQ(plant::lidra_layout_state().direct_call, 0);
    EXPECT_EQ(e.apply_error(), L"");
    EXPECT_EQ(plant::pad_links_t(e.fx.plant(), e.keypad, plant::block_ip_e).current(), nullptr);
}

TEST(keypad_page, a_refused_apply_leaves_the_direct_call_link_as_it_was)
{
    keypad_env_t e(keypad_lidra_model);
    e.fx.hang(boost::make_shared<plant::node_named_t>(L"Porter", modpage_type_of<keypad_direct_key>()));
    e.fx.pad(e.keypad, plant::block_ip_e, 1);
    window_t& w = e.open_keypad();
    ASSERT_TRUE(w.combo_after(L"Direct Call Selection:").pick(L"Porter"));
    // "Virtual Keyboard" without pages leaves the layout without a selection.
    ASSERT_TRUE(w.combo_after(L"Search Type:").pick(L"Virtual Keyboard"));
    EXPECT_EQ(e.apply_error(), L"Select one item from the drop-down menu");
    EXPECT_EQ(plant::pad_links_t(e.fx.plant(), e.keypad, plant::block_ip_e).current(), nullptr);
    EXPECT_EQ(e.fx.undo_steps(), 0u);
}
