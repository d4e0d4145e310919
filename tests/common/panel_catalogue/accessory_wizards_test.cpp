// The accessory, Tarn panel and translation wizards: the keys a Gorra module, a Fastel
// module and an RFID reader take over from the panel's keyboard, their pads, the single
// Tarn panel of a document without Tarn blocks, and the default texts of a translation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/headless_factory.hpp"
#include "support/keyed_type.hpp"
#include "support/param_name.hpp"
#include "wizards_fixture.hpp"

namespace {

using namespace wizards_test;

// A panel of the key hung under a root, with a user on each of its keyboard's keys.
struct accessory_fixture_t : wizards_plant_t {
    explicit accessory_fixture_t(const std::wstring& panel_key)
    {
        root = add(boost::make_shared<plant::node_named_t>(L"Root", test::keyed_type<wizards_group_key>()));
        doc::transaction_t action(document);
        panel = create(panel_key, L"Panel");
        action.commit();
        if (plant::vertex_handle_t buttons = graph().find_pad(panel, plant::module_buttons_e)) {
            for (plant::vertex_handle_t keyboard : on_pad(buttons)) {
                for (plant::child_iterator_t<plant::pad_plate_key_t> it(graph(), keyboard); !it.at_end(); ++it) {
                    keys.push_back(it.target());
                    users.push_back(add(boost::make_shared<plant::node_named_t>(
                                            L"User " + std::to_wstring(keys.size() - 1), nullptr),
                                        it.target()));
                }
            }
        }
    }
    // Drops an accessory of the key on the panel through the wizard; returns the module.
    template <class Wizard>
    plant::vertex_handle_t drop(const std::wstring& key, plant::category_t category)
    {
        Wizard wizard;
        doc::dragndrop_handler_add_t handler(&document, &doc::registered_device_type(key), plant::make_mask({category}));
        doc::transaction_t action(document);
        EXPECT_TRUE(wizard.run(document));
        wizard.build(document, panel, handler);
        std::vector<plant::vertex_handle_t> hung = on_pad(graph().find_pad(panel, category));
        return hung.empty() ? nullptr : hung.back();
    }
    // "<type>" of every key, then "M" when the module hangs on it, "U" when its user does.
    std::vector<std::wstring> key_states(plant::vertex_handle_t module)
    {
        std::vector<std::wstring> out;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto& key = static_cast<plant::pad_plate_key_t&>(graph().data(keys[i]));
            std::wstring state = std::to_wstring(static_cast<int>(key.get_type()));
            for (plant::vertex_handle_t v : on_pad(keys[i]))
                state += v == module ? L"M" : v == users[i] ? L"U" : L"?";
            out.push_back(state);
        }
        return out;
    }
    // The capacity of the node's own pad of the category; -1 without one.
    long pad_capacity(plant::vertex_handle_t node, plant::category_t category)
    {
        plant::vertex_handle_t pad = graph().find_pad(node, category);
        return pad ? static_cast<long>(static_cast<plant::pad_t&>(graph().data(pad)).degree_) : -1;
    }

    gui::headless::environment_t env;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t panel = nullptr;
    std::vector<plant::vertex_handle_t> keys, users;
};

// The keys start as types 2, 5, 2, 5, ... with their users.
TEST(accessory_wizard_test, a_gorra_module_adjusts_keys_0_and_1_takes_the_rest_and_gets_a_code_input_pad)
{
    accessory_fixture_t fx(L"plate_ip_a");
    ASSERT_EQ(fx.keys.size(), 8u);
    plant::vertex_handle_t module = fx.drop<gui::gorra_module_wizard_t>(L"gorra_module", plant::module_gorra_e);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(fx.key_states(module), (std::vector<std::wstring>{L"1U", L"4U", L"2M", L"5M", L"2M", L"5M", L"2M", L"5M"}));
    EXPECT_EQ(fx.pad_capacity(module, plant::code_input_e), 5) << "the panel type has the Plim family bit";
    fx.commit();
    EXPECT_EQ(fx.document.get_undo_list().size(), 2u) << "the panel, then the drop";
    fx.document.undo(fx.document);
    EXPECT_EQ(fx.key_states(nullptr), (std::vector<std::wstring>{L"2U", L"5U", L"2U", L"5U", L"2U", L"5U", L"2U", L"5U"}));
}

TEST(accessory_wizard_test, an_rfid_reader_leaves_keys_0_and_1_adjusts_2_and_3_and_takes_the_rest)
{
    accessory_fixture_t fx(L"plate_ip_a");
    plant::vertex_handle_t module = fx.drop<gui::rfid_reader_wizard_t>(L"rfid_reader", plant::module_rfid_e);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(fx.key_states(module), (std::vector<std::wstring>{L"2U", L"5U", L"1U", L"4U", L"2M", L"5M", L"2M", L"5M"}));
    EXPECT_EQ(fx.pad_capacity(module, plant::code_input_e), -1);
    fx.commit();
}

TEST(accessory_wizard_test, a_fastel_module_takes_every_key_and_the_panel_gets_its_visible_users_pad)
{
    accessory_fixture_t fx(L"plate_ip_a");
    plant::vertex_handle_t module = fx.drop<gui::module_combo_wizard_t>(L"module-combo", plant::module_combo_e);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(fx.key_states(module), (std::vector<std::wstring>{L"2M", L"5M", L"2M", L"5M", L"2M", L"5M", L"2M", L"5M"}));
    EXPECT_EQ(fx.pad_capacity(fx.panel, plant::user_visible_e), 1024);
    EXPECT_EQ(fx.pad_capacity(module, plant::code_input_e), 5);
    fx.commit();
}

TEST(accessory_wizard_test, on_a_panel_without_the_plim_bit_the_code_input_pad_takes_one)
{
    accessory_fixture_t fx(wizards_ip_std_key);
    plant::vertex_handle_t module = fx.drop<gui::gorra_module_wizard_t>(L"gorra_module", plant::module_gorra_e);
    EXPECT_EQ(fx.pad_capacity(module, plant::code_input_e), 1);
    fx.commit();
}

TEST(accessory_wizard_test, without_a_keyboard_or_button_pad_only_a_category_50_pad_lets_the_module_finish)
{
    // A button pad without a keyboard: the attachment and nothing else.
    {
        accessory_fixture_t fx(L"plate_plim_a");
        fx.pad(fx.panel, plant::module_buttons_e, 1);
        fx.pad(fx.panel, plant::module_gorra_e, 1);
        plant::vertex_handle_t module = fx.drop<gui::gorra_module_wizard_t>(L"gorra_module", plant::module_gorra_e);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(fx.pad_capacity(module, plant::code_input_e), -1);
        fx.commit();
    }
    // No button pad, but a category-50 pad: the finishing step runs.
    {
        accessory_fixture_t fx(L"plate_plim_a");
        fx.pad(fx.panel, plant::module_glm8_e, 1);
        fx.pad(fx.panel, plant::module_gorra_e, 1);
        plant::vertex_handle_t module = fx.drop<gui::gorra_module_wizard_t>(L"gorra_module", plant::module_gorra_e);
        EXPECT_EQ(fx.pad_capacity(module, plant::code_input_e), 5);
        fx.commit();
    }
    // Neither: nothing.
    {
        accessory_fixture_t fx(L"plate_plim_a");
        fx.pad(fx.panel, plant::module_gorra_e, 1);
        plant::vertex_handle_t module = fx.drop<gui::gorra_module_wizard_t>(L"gorra_module", plant::module_gorra_e);
        EXPECT_EQ(fx.pad_capacity(module, plant::code_input_e), -1);
        fx.commit();
    }
}

TEST(accessory_wizard_test, a_display_module_gives_its_target_a_visible_users_pad_except_in_a_single_plate_tarn_plant)
{
    for (const wchar_t* title : {L"Plant Tarn", L"Single plate Tarn plant"}) {
        accessory_fixture_t fx(L"plate_plim_a");
        fx.document.title_ = title;
        doc::transaction_t action(fx.document);
        plant::vertex_handle_t display = fx.create(L"plate-mod-dy", L"Display");
        gui::accessory_before_link(fx.document, fx.panel, display);
        EXPECT_EQ(fx.pad_capacity(fx.panel, plant::user_visible_e), title == std::wstring(L"Plant Tarn") ? 1024 : -1)
            << to_utf8(title);
    }
}

TEST(tarn_panel_wizard_test, without_tarn_blocks_one_panel_is_made_at_once_and_linked_to_the_nearest_user_group)
{
    accessory_fixture_t fx(L"plate_plim_a");
    // A group node above the drop target that takes user groups.
    auto group_data = boost::make_shared<plant::node_named_t>(L"Group", test::keyed_type<wizards_group_key>());
    group_data->add_attach_category(plant::user_group_e);
    plant::vertex_handle_t group = fx.add(group_data);
    plant::vertex_handle_t branch = fx.pad(group, plant::plimplate_e);
    plant::vertex_handle_t target =
        fx.add(boost::make_shared<plant::node_named_t>(L"Target", test::keyed_type<wizards_group_key>()), branch);
    plant::vertex_handle_t plates = fx.pad(target, plant::plimplate_e);

    fx.document.offers_block_tarn_ = true;
    std::unique_ptr<doc::build_wizard_t> dialog(doc::make_tarn_panel_wizard(fx.document, L"plate_tarn_a"));
    EXPECT_TRUE(dynamic_cast<gui::plate_wizard_tarn_a_t*>(dialog.get()));

    fx.document.offers_block_tarn_ = false;
    std::unique_ptr<doc::build_wizard_t> wizard(doc::make_tarn_panel_wizard(fx.document, L"plate_tarn_av"));
    ASSERT_TRUE(dynamic_cast<doc::build_wizard_plate_tarn_t*>(wizard.get()));
    EXPECT_EQ(doc::make_tarn_panel_wizard(fx.document, L"plate_plim_a"), nullptr);
    doc::dragndrop_handler_add_t handler(&fx.document, &doc::registered_device_type(L"plate_tarn_a"),
                                         plant::make_mask({plant::plimplate_e}));
    const std::size_t windows = fx.env.windows().size();
    {
        doc::transaction_t action(fx.document);
        ASSERT_TRUE(wizard->run(fx.document));
        wizard->build(fx.document, target, handler);
    }
    EXPECT_EQ(fx.env.windows().size(), windows) << "no dialog";
    const std::vector<plant::vertex_handle_t> made = fx.on_pad(plates);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(fx.name(made[0]), doc::registered_device_type(L"plate_tarn_a").get_display_name());
    EXPECT_EQ(fx.on_pad(fx.graph().find_pad(made[0], plant::user_group_e)), std::vector<plant::vertex_handle_t>{group});
}

struct translation_case_t {
    const wchar_t* parent_key;
    std::size_t count;
    bool parent_fastel;
};

class translation_wizard_test : public ::testing::TestWithParam<translation_case_t> {};

TEST_P(translation_wizard_test, a_new_translation_gets_the_default_texts_of_the_module_above_it)
{
    const translation_case_t c = GetParam();
    accessory_fixture_t fx(L"plate_plim_a");
    plant::vertex_handle_t module = fx.add(boost::make_shared<plant::node_named_t>(
        L"Module", &doc::registered_device_type(c.parent_key)), fx.pad(fx.panel, plant::module_combo_e));
    plant::vertex_handle_t texts = fx.pad(module, plant::fastel_transl_e);

    doc::translate_build_wizard_t wizard;
    doc::dragndrop_handler_add_t handler(&fx.document, &doc::registered_device_type(L"text_transl"),
                                         plant::make_mask({plant::fastel_transl_e}));
    {
        doc::transaction_t action(fx.document);
        wizard.build(fx.document, module, handler);
    }
    ASSERT_EQ(fx.on_pad(texts).size(), 1u);
    auto& node = dynamic_cast<plant::node_translation_t&>(fx.graph().data(fx.on_pad(texts)[0]));
    EXPECT_EQ(node.is_parent_fastel_, c.parent_fastel);
    ASSERT_EQ(node.translation_.size(), c.count);
    if (c.parent_fastel) {
        EXPECT_EQ(node.translation_[0], L"English");
    } else {
        EXPECT_EQ(node.translation_[18], L" ");
        EXPECT_EQ(node.translation_[19], L"WELCOME");
        EXPECT_EQ(node.translation_[20], L"");
    }
    fx.document.undo(fx.document);
    EXPECT_TRUE(fx.on_pad(texts).empty()) << "one undo step";
}

INSTANTIATE_TEST_SUITE_P(parents, translation_wizard_test,
                         ::testing::Values(translation_case_t{L"plate-mod-dy", 62, false},
                                           translation_case_t{L"module-combo", 28, true}),
                         [](const auto& info) { return test::name_part(info.param.parent_key); });

} // namespace
