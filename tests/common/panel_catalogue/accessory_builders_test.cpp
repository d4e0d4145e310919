// The accessory builders: keypads of every model pad by pad (extra pad, key pads in block
// order, the key type of each block's first cell), and the Gorra, Fastel, RFID reader,
// translation and tradesman nodes with their fields, attach categories and pads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "builders_fixture.hpp"
#include "panels/panel_modules.hpp"
#include "panels/translation_node.hpp"
#include "support/param_name.hpp"

namespace accessory_builders_test {

using namespace builders_test;
using plant::vertex_handle_t;

// ---- keypads -----------------------------------------------------------------------------------

struct keypad_case_t {
    int model;
    const wchar_t* key;
    std::vector<int> attach_categories;
    // The keypad's own pads other than key pads.
    std::string extra_pads;
    // The key type of each key pad, in key number order.
    std::string key_types;
};

const std::vector<keypad_case_t> keypad_cases = {
    {0, ti::keyboard, {17}, "17:1", "0 0 0 0 0 0 0 0"},
    // 10 x 2 with a 2 x 2 key: five blocks of four cells.
    {1, ti::keyboard, {17}, "17:1", "2 3 3 3 2 3 3 3 2 3 3 3 2 3 3 3 2 3 3 3"},
    // 10 x 2 with a 2 x 1 key: ten blocks of two cells.
    {2, ti::keyboard, {17}, "17:1", "1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3 1 3"},
    {3, ti::keyboard, {17}, "17:1", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
    {4, ti::keyboard, {17}, "", "1 3 1 3"},
    {5, ti::keyboard, {17}, "", "2 3 3 3"},
    {6, ti::module_glm8, {50}, "50:1", "0 0 0 0 0 0 0 0"},
    {7, ti::module_glm4, {49}, "", "0 0 0 0"},
    {8, ti::module_hrn2, {56}, "17:1", "0 0"},
    {9, ti::keyboard, {17}, "", "10 10"},
    {10, ti::keyboard, {17}, "62:1", "10 10 10 10 10 10 10 10"},
    {11, ti::keyboard, {17}, "", "11 11 11 11 11 11"},
    {12, ti::keyboard, {17}, "17:1", "0 0 0 0 0"},
    {13, ti::keyboard, {17}, "17:1", "0 0 0 0 0 0 0 0 0 0"},
    {14, ti::keyboard, {17}, "", "1 3 1 3"},
};

class keypad_builder_test : public ::testing::TestWithParam<keypad_case_t> {
protected:
    builders_fixture_t fx_;
};

TEST_P(keypad_builder_test, one_key_pad_per_cell_in_block_order_after_the_models_extra_pad)
{
    const keypad_case_t& c = GetParam();
    doc::device_type_factory_t factory = nullptr;
    ASSERT_TRUE(doc::find_device_type(c.key, factory));
    doc::device_type_info_t& type = *factory();
    vertex_handle_t keypad = type.create_node(fx_.document, fx_.record(L"Keys", L"", c.model));
    ASSERT_NE(keypad, nullptr);

    const auto& node = dynamic_cast<const plant::node_keyboard_t&>(fx_.graph().data(keypad));
    EXPECT_EQ(node.model_, c.model);
    EXPECT_EQ(node.get_name(), L"Keys");
    EXPECT_EQ(node.get_type_name(), c.key);
    EXPECT_EQ(fx_.attach_categories(keypad), c.attach_categories);
    EXPECT_EQ(plant::keypad_extra_pad_category(c.model), c.extra_pads.empty() ? plant::none_e
                                                                               : std::stoi(c.extra_pads));

    std::ostringstream extra;
    std::ostringstream types;
    std::uint32_t expected_number = 0;
    for (plant::child_iterator_t<plant::pad_t> it(fx_.graph(), keypad); !it.at_end(); ++it) {
        const plant::pad_t& pad = *it.typed_target();
        if (auto* key = dynamic_cast<const plant::pad_plate_key_t*>(&pad)) {
            EXPECT_EQ(key->get_number(), expected_number++) << "key pads follow their numbers";
            EXPECT_EQ(pad.category_, plant::user_key_e);
            EXPECT_EQ(pad.degree_, 1u);
            types << (types.tellp() > 0 ? " " : "") << key->get_type();
        } else {
            EXPECT_EQ(expected_number, 0u) << "the extra pad comes before the key pads";
            extra << (extra.tellp() > 0 ? " " : "") << pad.category_ << ':' << pad.degree_;
        }
    }
    EXPECT_EQ(extra.str(), c.extra_pads);
    EXPECT_EQ(types.str(), c.key_types);
    EXPECT_TRUE(fx_.every_extra_is_zero());
    EXPECT_TRUE(fx_.document.get_undo_list().empty());
}

INSTANTIATE_TEST_SUITE_P(models, keypad_builder_test, ::testing::ValuesIn(keypad_cases),
                         [](const auto& info) { return "model_" + std::to_string(info.param.model); });

// ---- the other accessories ---------------------------------------------------------------------

using build_t = vertex_handle_t (*)(doc::document_t&, doc::device_type_info_t&, const doc::node_init_t&);

struct accessory_case_t {
    const wchar_t* key;
    build_t build;
    const std::type_info* node_class;
    std::vector<int> attach_categories;
    std::string pads;
};

inline constexpr wchar_t tradesman_key[] = L"tradesman";

template <const wchar_t* KEY>
doc::device_type_info_t& accessory_type()
{
    return panel_type_t<KEY, doc::system_kind_independent>::instance();
}

const std::vector<accessory_case_t> accessory_cases = {
    {ti::gorra_module, &plant::build_gorra_module, &typeid(plant::node_gorra_module_t), {31}, ""},
    {ti::module_combo, &plant::build_fastel_module, &typeid(plant::node_fastel_module_t), {60}, "68:1"},
    {ti::rfid_reader, &plant::build_rfid_reader, &typeid(plant::node_rfid_reader_t), {19}, ""},
    {ti::text_transl, &plant::build_text_translation, &typeid(plant::node_translation_t), {68}, ""},
    {tradesman_key, &plant::build_tradesman, &typeid(plant::node_tradesman_t), {}, ""},
};

doc::device_type_info_t& type_of(const wchar_t* key)
{
    for (doc::device_type_info_t* type : {&accessory_type<ti::gorra_module>(), &accessory_type<ti::module_combo>(),
                                          &accessory_type<ti::rfid_reader>(), &accessory_type<ti::text_transl>()})
        if (type->get_type_key() == key)
            return *type;
    return accessory_type<tradesman_key>();
}

class accessory_builder_test : public ::testing::TestWithParam<accessory_case_t> {
protected:
    builders_fixture_t fx_;
};

TEST_P(accessory_builder_test, builds_the_node_with_its_attach_category_and_pads)
{
    const accessory_case_t& c = GetParam();
    vertex_handle_t vertex = c.build(fx_.document, type_of(c.key), fx_.record(L"Accessory", L"ignored", 7));
    ASSERT_NE(vertex, nullptr);
    const plant::vertex_data_t& data = fx_.graph().data(vertex);
    EXPECT_EQ(typeid(data), *c.node_class);
    EXPECT_EQ(data.get_name(), L"Accessory");
    EXPECT_EQ(dynamic_cast<const plant::node_named_t&>(data).get_type_name(), c.key);
    EXPECT_EQ(fx_.attach_categories(vertex), c.attach_categories);
    EXPECT_EQ(fx_.pads_text(vertex), c.pads);
    EXPECT_TRUE(fx_.document.get_undo_list().empty());
}

INSTANTIATE_TEST_SUITE_P(accessories, accessory_builder_test, ::testing::ValuesIn(accessory_cases),
                         [](const auto& info) { return test::name_part(info.param.key); });

TEST(accessory_fields_test, new_accessories_start_with_their_defaults)
{
    builders_fixture_t fx;
    auto& graph = fx.graph();

    const auto& fastel = dynamic_cast<const plant::node_fastel_module_t&>(
        graph.data(plant::build_fastel_module(fx.document, type_of(ti::module_combo), fx.record(L"Fastel"))));
    EXPECT_EQ(fastel.language_, 9);
    EXPECT_TRUE(fastel.message_.empty());

    const auto& translation = dynamic_cast<const plant::node_translation_t&>(
        graph.data(plant::build_text_translation(fx.document, type_of(ti::text_transl), fx.record(L"Text"))));
    EXPECT_TRUE(translation.is_parent_fastel_);
    EXPECT_TRUE(translation.translation_.empty());

    const auto& tradesman = dynamic_cast<const plant::node_tradesman_t&>(
        graph.data(plant::build_tradesman(fx.document, type_of(tradesman_key), fx.record(L"Trade"))));
    for (int day = 0; day < plant::node_tradesman_t::day_count; ++day) {
        EXPECT_EQ(tradesman.start_time_[day], 28800) << day;
        EXPECT_EQ(tradesman.end_time_[day], 28800) << day;
    }
}

TEST(accessory_undo_test, one_undo_removes_a_linked_keypad_with_its_key_pads)
{
    builders_fixture_t fx;
    vertex_handle_t pad = nullptr;
    fx.parent_with_pad(plant::module_buttons_e, &pad);
    fx.commit();
    const std::size_t vertices = fx.graph().num_vertices();
    vertex_handle_t keypad = plant::build_keypad(
        fx.document, *keypad_type_t<ti::keyboard, plant::module_buttons_e>::instance(), fx.record(L"Keys", L"", 3),
        plant::module_buttons_e);
    fx.attach(pad, keypad);
    fx.commit();
    EXPECT_EQ(fx.graph().num_vertices(), vertices + 22) << "the keypad, its extra pad and 20 key pads";
    fx.document.undo(fx.document);
    EXPECT_EQ(fx.graph().num_vertices(), vertices);
}

} // namespace accessory_builders_test
