// Keypad models and call buttons: the laid-out grids, the captions with their ordinals, the
// button records read from key pads (users, components, function keys, virtual keys), the
// per-cell address table, and the walks from a keypad to its chain parent, panel and users.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tree_walker.hpp"
#include "keypad_fixture.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "support/restore.hpp"

// A named namespace: the test files of a program are compiled in batches, and these
// using-directives stay here.
namespace keypad_models_tests {

using namespace keypad_test;
using namespace plant::key_types;
using gui::details::plate_button_layout_t;
using gui::details::plate_button_list_t;
using gui::details::plate_button_t;

// The failed check's text, or empty when the call passes.
template <class F>
std::string keypad_assertion_text(F call)
{
    try {
        call();
    } catch (const stdext::assertion_failure_t& e) {
        return e.what();
    }
    return std::string();
}

// ---- models and layouts ------------------------------------------------------------------------------

struct keypad_layout_case_t {
    int model;
    int rows, cols;
    std::vector<int> slots; // the first slots of the laid-out grid
};

class keypad_layout_test : public ::testing::TestWithParam<keypad_layout_case_t> {};

TEST_P(keypad_layout_test, lays_out_the_model_key_at_each_key_and_covers_on_the_rest)
{
    const keypad_layout_case_t& c = GetParam();
    plate_button_layout_t layout(c.model);
    EXPECT_EQ(layout.rows_, c.rows);
    EXPECT_EQ(layout.cols_, c.cols);
    EXPECT_EQ(layout.model_, c.model);
    std::vector<int> slots(layout.slots_.begin(), layout.slots_.begin() + c.slots.size());
    EXPECT_EQ(slots, c.slots);
}

INSTANTIATE_TEST_SUITE_P(
    models, keypad_layout_test,
    ::testing::Values(
        // "5  buttons": double keys on slots 0, 4, 8, 12, 16, covers everywhere else
        keypad_layout_case_t{1, 10, 2, {2, 3, 3, 3, 2, 3, 3, 3, 2, 3, 3, 3, 2, 3, 3, 3, 2, 3, 3, 3}},
        keypad_layout_case_t{2, 10, 2, {1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3}},
        keypad_layout_case_t{3, 10, 2, std::vector<int>(20, 0)},
        // four rows only: the slots below stay empty
        keypad_layout_case_t{0, 4, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        keypad_layout_case_t{5, 2, 2, {2, 3, 3, 3, 0}},
        keypad_layout_case_t{9, 1, 2, {10, 10, 0}},
        keypad_layout_case_t{14, 2, 2, {1, 3, 1, 3}},
        // the three-column virtual keyboard passes the size check; (0, 2) and (1, 0) share slot 2
        keypad_layout_case_t{11, 2, 3, {11, 11, 11, 11, 11, 0}},
        keypad_layout_case_t{12, 5, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return "model_" + std::to_string(info.param.model); });

TEST(keypad_models_test, table_and_spans_hold_the_models_and_key_shapes)
{
    EXPECT_EQ(gui::details::keys_number, 15);
    const wchar_t* names[] = {L"Built in module", L"5  buttons", L"10 buttons", L"20 buttons", L"Built in module",
                              L"Built in module", L"Module GLM", L"Base connector", L"Brelon buttons", L"Base keys",
                              L"Modular additional", L"", L"", L"", L"Built in module"};
    for (int m = 0; m < gui::details::keys_number; ++m)
        EXPECT_EQ(std::wstring(gui::details::get_plate_model(m).name), names[m]) << m;
    EXPECT_EQ(gui::details::get_plate_model(6).fixed, 1);
    EXPECT_EQ(gui::details::get_plate_model(3).fixed, 0);

    const std::pair<int, int> spans[] = {{1, 1}, {2, 1}, {2, 2}, {1, 1}, {2, 1}, {2, 2}, {2, 2}, {2, 3}, {2, 4},
                                         {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}, {0, 0}};
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ(gui::details::key_span(t), spans[t]) << t;
    EXPECT_EQ(gui::details::key_span(40), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(gui::details::walk_span(40), (std::pair<int, int>{1, 1})) << "a type without span walks as one cell";

    EXPECT_EQ(keypad_assertion_text([] { gui::details::get_plate_model(15); }), "model >= 0 && model < keys_number");
    EXPECT_EQ(keypad_assertion_text([] { gui::details::get_plate_model(-1); }), "model >= 0 && model < keys_number");
    plate_button_layout_t layout;
    const gui::details::plate_model_t too_tall{11, 2, 0, L"", single_e};
    const gui::details::plate_model_t too_wide{2, 3, 0, L"", single_e};
    EXPECT_EQ(keypad_assertion_text([&] { layout.apply_model(too_tall); }), "data->rows <= btn_rows_e");
    EXPECT_EQ(keypad_assertion_text([&] { layout.apply_model(too_wide); }), "data->cols <= btn_cols_e");
}

// ---- captions ----------------------------------------------------------------------------------------

struct keypad_caption_fixture_t : keypad_plant_t {
    keypad_caption_fixture_t(int model = 3) : pad_vertex(keypad(model)), layout(model)
    {
        layout.document_ = &document;
        layout.vertex_ = pad_vertex;
        read();
    }
    void read()
    {
        plant::collect_key_buttons(node(), graph(), pad_vertex, layout.summary_);
        layout.baseline_ = layout.summary_;
    }
    plant::node_keyboard_t& node() { return dynamic_cast<plant::node_keyboard_t&>(graph().data(pad_vertex)); }

    vertex_handle_t pad_vertex;
    plate_button_layout_t layout;
};

TEST(keypad_caption_test, ordinals_count_the_keys_before_the_cell)
{
    keypad_caption_fixture_t fx;
    EXPECT_EQ(fx.layout.button_caption(0, 0), L"1");
    EXPECT_EQ(fx.layout.button_caption(2, 1), L"6");
    // A wide key over slots 0 and 1 counts once.
    fx.layout.slots_[0] = wide_e;
    fx.layout.slots_[1] = cover_e;
    EXPECT_EQ(fx.layout.button_caption(2, 1), L"5");
    EXPECT_EQ(fx.layout.button_caption(0, 1), L"Cover");
    // A double key counts once and steps over its four slots; other types count nothing.
    fx.layout.slots_[0] = double_e;
    fx.layout.slots_[4] = reader_area_e;
    EXPECT_EQ(fx.layout.button_caption(2, 1), L"2");
    // A model-14 cover counts as a key.
    keypad_caption_fixture_t builtin(14);
    builtin.layout.slots_[0] = panel_cover_e;
    EXPECT_EQ(builtin.layout.button_caption(1, 0), L"2");
    // Without records no text is looked at.
    plate_button_layout_t bare(3);
    EXPECT_EQ(bare.button_caption(1, 1), L"4");
}

TEST(keypad_caption_test, users_functions_and_virtual_keys_give_their_texts)
{
    keypad_caption_fixture_t fx;
    fx.user(L"Flat 1", 0x000105, fx.key(fx.pad_vertex, 1));
    plant::pad_plate_key_t& cancel = fx.key_data(fx.pad_vertex, 2);
    cancel.key_button_func_ = plant::key_special_e;
    cancel.key_button_label_ = L"CX";
    plant::pad_plate_key_t& prefix = fx.key_data(fx.pad_vertex, 3);
    prefix.key_button_func_ = plant::key_code_prefix_e;
    prefix.key_button_label_ = L"A1";
    fx.read();
    EXPECT_EQ(fx.layout.button_caption(0, 1), L"Flat 1");
    EXPECT_EQ(fx.layout.button_caption(1, 0), L"Cancel (x)");
    EXPECT_EQ(fx.layout.button_caption(1, 1), L"A1");
    // A special function with an unknown code shows the ordinal.
    cancel.key_button_label_ = L"ZZ";
    EXPECT_EQ(fx.layout.button_caption(1, 0), L"3");

    keypad_caption_fixture_t virtual_keys(11);
    const int layout_types[] = {4, 5, 6, 2, 9};
    for (std::uint32_t n = 0; n < 5; ++n)
        virtual_keys.key_data(virtual_keys.pad_vertex, n).layout_type_ = layout_types[n];
    virtual_keys.read();
    EXPECT_EQ(virtual_keys.layout.button_caption(0, 0), L"Call");
    EXPECT_EQ(virtual_keys.layout.button_caption(0, 1), L"Keypad");
    EXPECT_EQ(virtual_keys.layout.button_caption(0, 2), L"Access");
    EXPECT_EQ(virtual_keys.layout.button_caption(1, 0), L"Contacts");
    // A layout type without caption falls back to the ordinal (virtual keys count nothing).
    EXPECT_EQ(virtual_keys.layout.button_caption(1, 1), L"1");
}

TEST(keypad_caption_test, special_functions_and_layout_choices_map_both_ways)
{
    const std::pair<const wchar_t*, const wchar_t*> functions[] = {
        {L"CX", L"Cancel (x)"}, {L"B", L"Bell"}, {L"D", L"Open door"}, {L"CL", L"Clear (<)"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plant::special_function_by_index(i), functions[i].second);
        EXPECT_EQ(plant::special_function_name(functions[i].first), functions[i].second);
        EXPECT_EQ(plant::special_function_code(functions[i].second), functions[i].first);
    }
    EXPECT_EQ(plant::special_function_by_index(4), L"");
    EXPECT_EQ(plant::special_function_name(L"X"), L"");
    EXPECT_EQ(plant::special_function_code(L"Cancel"), L"");

    const std::pair<const wchar_t*, int> choices[] = {{L"Contacts", 0}, {L"Access", 6}, {L"Keypad", 5}, {L"Call", 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gui::details::layout_type_choice(i), choices[i].first);
        EXPECT_EQ(gui::details::layout_type_choice_value(i), choices[i].second);
        EXPECT_EQ(gui::details::layout_type_caption(choices[i].second), choices[i].first);
    }
    EXPECT_EQ(gui::details::layout_type_choice(4), L"");
    EXPECT_EQ(gui::details::layout_type_choice_value(-1), -1);
    EXPECT_EQ(gui::details::layout_type_caption(3), L"Contacts");
    EXPECT_EQ(gui::details::layout_type_caption(7), L"");
    EXPECT_EQ(gui::details::layout_type_caption(-1), L"");
}

// ---- button records ----------------------------------------------------------------------------------

TEST(keypad_button_test, a_key_pad_reads_its_user_component_or_function)
{
    keypad_plant_t fx;
    vertex_handle_t keys = fx.keypad(3);
    vertex_handle_t user = fx.user(L"Flat 1", 0x000105, fx.key(keys, 0));
    vertex_handle_t reader = fx.named<rfid_key>(L"Reader", fx.key(keys, 1));
    fx.named<gorra_key>(L"Codes", fx.key(keys, 2));
    fx.named<fastel_key>(L"Fastel", fx.key(keys, 3));
    fx.named<relay_key>(L"Relay", fx.key(keys, 4));
    fx.key_data(keys, 5).key_button_func_ = plant::key_special_e;
    fx.key_data(keys, 5).key_button_label_ = L"CX";
    // A function key hangs on itself.
    fx.graph().add_edge(fx.key(keys, 6), fx.key(keys, 6), 0, plant::attach_color_e);
    fx.key_data(keys, 6).key_button_func_ = plant::key_special_e;
    fx.key_data(keys, 6).key_button_label_ = L"B";
    fx.key_data(keys, 7).key_button_func_ = plant::key_call_string_e;
    fx.key_data(keys, 7).key_button_label_ = L"ABC";
    // A user on a function key is not called through it.
    fx.user(L"Flat 9", 0x000109, fx.key(keys, 7));

    struct expected_t {
        std::uint32_t number;
        int key;
        std::uint32_t user;
        const wchar_t* text;
        std::uint32_t address;
    };
    const expected_t expected[] = {
        {0, single_e, fx.id(user), L"Flat 1", 0x000105},
        {1, reader_area_e, fx.id(reader), L"Reader", 0},
        {2, gorra_area_e, 0, L"Codes", 0},
        {3, fastel_area_e, 0, L"Fastel", 0},
        {4, single_e, 0, L"Relay", 0},
        {5, single_e, 0, L"Cancel (x)", plant::function_key_address},
        {6, single_e, 0, L"Bell", plant::function_key_address},
        {7, single_e, 0, L"ABC", plant::function_key_address},
        {8, single_e, 0, L"", 0},
    };
    for (const expected_t& e : expected) {
        plate_button_t record;
        ASSERT_TRUE(plant::make_key_button(fx.graph(), fx.key(keys, e.number), record)) << e.number;
        EXPECT_EQ(record.number, e.number);
        EXPECT_EQ(record.pad, fx.id(fx.key(keys, e.number)));
        EXPECT_EQ(record.key, e.key) << e.number;
        if (e.user) {
            EXPECT_EQ(record.user, e.user) << e.number;
        }
        EXPECT_EQ(record.text, e.text) << e.number;
        EXPECT_EQ(record.address, e.address) << e.number;
    }
    plate_button_t untouched;
    untouched.text = L"kept";
    EXPECT_FALSE(plant::make_key_button(fx.graph(), keys, untouched)) << "a keypad is no key pad";
    EXPECT_FALSE(plant::make_key_button(fx.graph(), fx.pad_of(keys, plant::module_buttons_e), untouched));
    EXPECT_EQ(untouched.text, L"kept");
}

struct keypad_virtual_case_t {
    const char* name;
    std::int32_t layout_type;
    std::uint32_t address;
    std::uint32_t record_address;
    std::uint32_t selection_address;
    std::int32_t selection_type;
    std::int32_t selection_group;
};

class keypad_virtual_key_test : public ::testing::TestWithParam<keypad_virtual_case_t> {};

TEST_P(keypad_virtual_key_test, reading_a_virtual_key_fills_the_selection)
{
    const keypad_virtual_case_t& c = GetParam();
    test::restore_t<plant::lidra_layout_state_t> saved(gui::details::virtual_keyboard_selection());
    auto& selection = gui::details::virtual_keyboard_selection();
    selection.clear();
    selection.search_type = -7;
    selection.search_group = -7;
    selection.direct_call_word = 77;
    keypad_plant_t fx;
    vertex_handle_t keys = fx.keypad(11);
    plant::pad_plate_key_t& key = fx.key_data(keys, 3);
    key.layout_type_ = c.layout_type;
    key.address_ = c.address;
    key.search_group_level_ = 2;
    key.homepage_message_ = L"Welcome";
    plate_button_t record;
    ASSERT_TRUE(plant::make_key_button(fx.graph(), fx.key(keys, 3), record));
    EXPECT_EQ(record.key, virtual_3_e);
    EXPECT_EQ(record.user, 1u);
    EXPECT_EQ(record.address, c.record_address);
    EXPECT_TRUE(record.text.empty());
    EXPECT_EQ(selection.direct_call_word, c.selection_address);
    EXPECT_EQ(selection.search_type, c.selection_type);
    EXPECT_EQ(selection.search_group, c.selection_group);
    EXPECT_EQ(selection.homepage_message, L"Welcome");
}

INSTANTIATE_TEST_SUITE_P(
    keys, keypad_virtual_key_test,
    ::testing::Values(keypad_virtual_case_t{"call_key", 4, 0x000301, 0x000301, 0x000301, -7, -7},
                      // the fill value of an address never set is no address
                      keypad_virtual_case_t{"call_key_never_set", 4, 0xCDCDCDCD, 0, 77, -7, -7},
                      keypad_virtual_case_t{"call_key_without_address", 4, 0, 0, 77, -7, -7},
                      keypad_virtual_case_t{"group_search", 2, 0x000301, 0, 77, 2, 2},
                      keypad_virtual_case_t{"list_search", 0, 0, 0, 77, 0, -7},
                      keypad_virtual_case_t{"keypad_key", 5, 0x000301, 0, 77, -7, -7}),
    [](const auto& info) { return info.param.name; });

TEST(keypad_button_test, collected_records_are_sorted_by_number)
{
    keypad_plant_t fx;
    vertex_handle_t keys = fx.add(boost::make_shared<plant::node_keyboard_t>(L"Keys", nullptr, 0));
    for (std::uint32_t number : {3u, 0u, 2u, 1u})
        fx.key_pad(keys, number, single_e);
    fx.pad(keys, plant::module_buttons_e, 1);
    plate_button_list_t records(5);
    plant::collect_key_buttons(fx.node_of(keys), fx.graph(), keys, records);
    ASSERT_EQ(records.size(), 4u) << "the list is replaced, other pads give no record";
    for (std::uint32_t n = 0; n < 4; ++n)
        EXPECT_EQ(records[n].number, n);
}

// ---- per-cell addresses ------------------------------------------------------------------------------

TEST(keypad_cell_test, each_key_gives_its_address_on_every_cell_it_covers)
{
    keypad_plant_t fx;
    // 20 buttons: an RFID reader on key 0 takes 2 x 2 cells, hiding the users of keys 1 to 3.
    vertex_handle_t twenty = fx.keypad(3);
    fx.named<rfid_key>(L"Reader", fx.key(twenty, 0));
    for (std::uint32_t n = 1; n <= 4; ++n)
        fx.user(L"Flat " + std::to_wstring(n), 0x000100 + n, fx.key(twenty, n));
    fx.key_data(twenty, 7).key_button_func_ = plant::key_special_e;
    fx.key_data(twenty, 7).key_button_label_ = L"CX";
    std::vector<std::uint32_t> cells{0xFEEDu};
    plant::collect_cell_addresses(fx.graph(), twenty, cells);
    std::vector<std::uint32_t> expected(21, 0);
    expected[0] = 0xFEEDu; // appended after what the list held
    expected[1 + 4] = 0x000104;
    expected[1 + 7] = plant::function_key_address;
    EXPECT_EQ(cells, expected);

    // "5  buttons": each double key's user on its four cells.
    vertex_handle_t five = fx.keypad(1);
    fx.user(L"Flat A", 0x000201, fx.key(five, 0));
    fx.user(L"Flat B", 0x000202, fx.key(five, 4));
    cells.clear();
    plant::collect_cell_addresses(fx.graph(), five, cells);
    std::vector<std::uint32_t> doubles(20, 0);
    for (int i : {0, 1, 2, 3})
        doubles[i] = 0x000201;
    for (int i : {4, 5, 6, 7})
        doubles[i] = 0x000202;
    EXPECT_EQ(cells, doubles);

    // A GLM4 module (2 x 2 single keys) gives four cells.
    vertex_handle_t glm4 = fx.keypad(7);
    fx.user(L"Flat C", 0x000203, fx.key(glm4, 3));
    cells.clear();
    plant::collect_cell_addresses(fx.graph(), glm4, cells);
    EXPECT_EQ(cells, (std::vector<std::uint32_t>{0, 0, 0, 0x000203}));

    cells.clear();
    plant::collect_cell_addresses(fx.graph(), fx.user(L"Not a keypad", 1), cells);
    EXPECT_TRUE(cells.empty());
}

TEST(keypad_cell_test, short_or_odd_record_lists_still_walk_every_cell)
{
    plate_button_layout_t layout(3);
    plate_button_list_t records(3);
    records[0].key = single_e;
    records[0].address = 5;
    records[1].key = 40; // no span: one cell
    records[1].address = 6;
    records[2].key = single_e;
    records[2].address = 7;
    std::vector<std::uint32_t> cells;
    layout.cell_addresses(records, cells);
    std::vector<std::uint32_t> expected(20, 0);
    expected[0] = 5;
    expected[1] = 6;
    expected[2] = 7;
    EXPECT_EQ(cells, expected) << "missing records are empty cells";

    records[1].key = cover_e;
    EXPECT_EQ(keypad_assertion_text([&] { layout.cell_addresses(records, cells); }),
              "!(it->key == plant::pad_plate_key_t::cover_e && it->address != 0)");
}

// ---- walks around a keypad ---------------------------------------------------------------------------

TEST(keypad_walk_test, chain_parent_and_owner_panel)
{
    keypad_plant_t fx;
    vertex_handle_t panel = fx.panel();
    vertex_handle_t first = fx.keypad(3, fx.pad_of(panel, plant::module_buttons_e));
    vertex_handle_t second = fx.keypad(3, fx.pad_of(first, plant::module_buttons_e));
    EXPECT_EQ(plant::find_chain_parent(fx.graph(), second), first);
    EXPECT_EQ(plant::find_chain_parent(fx.graph(), first), panel);
    EXPECT_EQ(plant::find_chain_parent(fx.graph(), panel), nullptr);
    EXPECT_EQ(plant::find_owner_plate(fx.graph(), second), panel);
    EXPECT_EQ(plant::find_owner_plate(fx.graph(), panel), nullptr) << "the vertex itself is not tested";

    // A module on two key-module pads breaks the chain's rule.
    vertex_handle_t other = fx.panel(L"Other");
    fx.graph().add_edge(fx.pad_of(other, plant::module_buttons_e), second, 0, plant::attach_color_e);
    EXPECT_EQ(keypad_assertion_text([&] { plant::find_chain_parent(fx.graph(), second); }), "parents.size() == 1");
}

TEST(keypad_walk_test, panel_users_come_from_its_groups_and_the_groups_below)
{
    keypad_plant_t fx;
    vertex_handle_t panel = fx.panel();
    vertex_handle_t keys = fx.keypad(3, fx.pad_of(panel, plant::module_buttons_e));
    vertex_handle_t group = fx.pad_of(panel, plant::user_group_e);
    vertex_handle_t flat10 = fx.user(L"Flat 10", 10, group);
    vertex_handle_t flat2 = fx.user(L"Flat 2", 2, group, 1);
    // A block linked to the panel: its users are reached through its tree pad.
    vertex_handle_t block = fx.named<block_key>(L"Block", group);
    vertex_handle_t block_users = fx.pad(block, plant::tarnusers_e);
    vertex_handle_t flat1 = fx.user(L"Flat 1", 1, block_users);
    fx.graph().add_edge(block_users, flat10, 0, plant::attach_color_e); // reached twice: listed once
    // A user under a node that has a user group of its own is that node's to call.
    vertex_handle_t inner = fx.panel(L"Inner");
    fx.graph().add_edge(block_users, inner, 0, plant::attach_color_e);
    fx.user(L"Flat 99", 99, fx.pad(inner, plant::tarnusers_e));

    plant::plate_user_list_t users;
    plant::collect_plate_users(fx.graph(), keys, users);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].user, flat10);
    EXPECT_EQ(users[1].user, flat2);
    EXPECT_EQ(users[1].color, 1) << "the link's colour is kept";
    EXPECT_EQ(users[2].user, flat1);
    EXPECT_EQ(users[2].pad, block_users);
    plant::sort_users_by_name(fx.graph(), users);
    EXPECT_EQ(users[0].user, flat1);
    EXPECT_EQ(users[1].user, flat2);
    EXPECT_EQ(users[2].user, flat10) << "natural order";

    // A pad reached twice through a cycle of links is walked once.
    fx.graph().add_edge(block_users, block, 0, plant::attach_color_e);
    plant::plate_user_list_t again;
    plant::collect_group_users(fx.graph(), group, again);
    EXPECT_EQ(again.size(), 3u);
}

TEST(keypad_walk_test, the_tree_walker_reads_keypad_models_once_installed)
{
    test::restore_t hook(plant::keyboard_model_hook());
    plant::install_keypad_models();
    keypad_plant_t fx;
    const plant::tree_walk_categories_t walker(plant::tree_categories());
    for (int model : {0, 4, 5, 9})
        EXPECT_FALSE(walker.accepts(fx.graph(), fx.keypad(model))) << model;
    EXPECT_TRUE(walker.accepts(fx.graph(), fx.keypad(3)));
    EXPECT_EQ(plant::keyboard_model_hook()(fx.graph().data(fx.keypad(6))), 6);
    EXPECT_EQ(plant::keyboard_model_hook()(fx.graph().data(fx.panel())), -1);
}

} // namespace keypad_models_tests
