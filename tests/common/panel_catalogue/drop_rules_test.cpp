// Where the catalogue's types may be dropped, and which wizard a drop runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "gui/headless_factory.hpp"
#include "panel_catalogue/drop_rules.hpp"
#include "panel_catalogue/keypad_wizards.hpp"
#include "types_fixture.hpp"

namespace {

using namespace types_test;
using gui::headless::environment_t;
using gui::headless::window_t;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A target with one free pad of every category a catalogue type hangs on: each type answers the
// first category of its own rule.
TEST(drop_rules_test, every_type_hangs_on_the_categories_of_its_rule)
{
    plant_builder_t fx;
    const vertex_handle_t target = fx.node();
    for (plant::category_t c : {plant::plimplate_e, plant::tarnplate_e, plant::module_buttons_e, plant::module_rfid_e,
                                plant::module_gorra_e, plant::video_in_e, plant::osselchild_e, plant::module_glm4_e,
                                plant::module_glm8_e, plant::tradesman_e, plant::module_hrn2_e, plant::module_combo_e,
                                plant::plateip_e, plant::fastel_transl_e})
        fx.pad(target, c);
    struct expected_t {
        std::wstring key;
        int category;  // -1: no handler
    };
    const std::vector<expected_t> expected = {
        {L"keyboard", 17},        {L"module-glm8", 50},     {L"module-glm4", 49},    {L"module-hrn2", 56},
        {L"rfid_reader", 19},     {L"gorra_module", 31},    {L"text_transl", 68},    {L"module-combo", 60},
        {L"plate_plim_a", 3},     {L"plate_plim_va", 3},    {L"plate_vrel_a", 3},    {L"plate_vrel_av", 3},
        {L"hxvt-08", 3},          {L"hxt-08", 3},           {L"plate_tarn_a", 10},   {L"plate_tarn_av", 10},
        {L"hxvt-01", 10},         {L"hxt-01", 10},          {L"corvane-2", 10},      {L"corvane-4", 10},
        {L"corvane-2", 10},       {L"corvane-a4", 10},      {L"tradesman", 55},      {L"plate_ip_a", 61},
        {L"plate_ip_av", 61},     {L"plate-modip-a", 61},   {L"plate-modip-av", 61}, {L"plate-kelvane", 61},
        {L"plate_acc", -1},       {L"plate-mod", -1},       {L"plate-mod-acc", -1},
    };
    const std::vector<doc::device_type_info_t*> types = catalogue_types();
    ASSERT_EQ(types.size(), expected.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i]->get_type_key(), expected[i].key);
        EXPECT_EQ(fx.accepts(*types[i], target), expected[i].category) << narrow(expected[i].key);
    }
}

enum class pad_e { none, free, taken };

struct drop_case_t {
    const char* what;
    const wchar_t* key;
    std::vector<std::pair<plant::category_t, pad_e>> pads;  // the target's pads
    int category;
};

class drop_case_test : public ::testing::TestWithParam<drop_case_t> {};

TEST_P(drop_case_test, the_target_answers_the_category_of_the_rule)
{
    const drop_case_t& c = GetParam();
    plant_builder_t fx;
    const vertex_handle_t target = fx.node();
    for (const auto& [category, state] : c.pads) {
        const vertex_handle_t pad = fx.pad(target, category);
        if (state == pad_e::taken)
            fx.node(L"Taken", pad);
    }
    EXPECT_EQ(fx.accepts(c.key, target), c.category) << c.what;
}

using plant::module_combo_e;
using plant::module_glm8_e;
using plant::module_gorra_e;
using plant::module_rfid_e;
constexpr auto free_pad = pad_e::free;
constexpr auto taken = pad_e::taken;

INSTANTIATE_TEST_SUITE_P(
    cases, drop_case_test,
    ::testing::Values(
        drop_case_t{"rfid beside a Gorra module, GLM8 pad", L"rfid_reader",
                    {{module_rfid_e, free_pad}, {module_gorra_e, taken}, {module_combo_e, free_pad}, {module_glm8_e, free_pad}}, 19},
        drop_case_t{"rfid on a taken pad, GLM8 pad", L"rfid_reader",
                    {{module_rfid_e, taken}, {module_gorra_e, free_pad}, {module_combo_e, free_pad}, {module_glm8_e, taken}}, 0},
        drop_case_t{"rfid beside a Fastel module, no GLM8 pad", L"rfid_reader",
                    {{module_rfid_e, free_pad}, {module_gorra_e, free_pad}, {module_combo_e, taken}}, 0},
        drop_case_t{"Gorra on a panel without accessories", L"gorra_module",
                    {{module_rfid_e, free_pad}, {module_gorra_e, free_pad}, {module_combo_e, free_pad}}, 31},
        drop_case_t{"Fastel beside an RFID reader, no GLM8 pad", L"module-combo",
                    {{module_rfid_e, taken}, {module_gorra_e, free_pad}, {module_combo_e, free_pad}}, 0},
        drop_case_t{"Fastel on a panel lacking the RFID pad", L"module-combo",
                    {{module_gorra_e, free_pad}, {module_combo_e, free_pad}}, 0},
        drop_case_t{"Plim panel with 3 and 33 free", L"plate_plim_a",
                    {{plant::osselchild_e, free_pad}, {plant::plimplate_e, free_pad}}, 3},
        drop_case_t{"Plim panel with 33 free only", L"plate_plim_a",
                    {{plant::osselchild_e, free_pad}, {plant::plimplate_e, taken}}, 33},
        drop_case_t{"video panel, video inputs all taken", L"plate_plim_va",
                    {{plant::plimplate_e, free_pad}, {plant::video_in_e, taken}}, 0},
        drop_case_t{"audio panel, video inputs all taken", L"plate_plim_a",
                    {{plant::plimplate_e, free_pad}, {plant::video_in_e, taken}}, 3},
        drop_case_t{"video panel without video input", L"hxvt-08", {{plant::plimplate_e, free_pad}}, 0},
        drop_case_t{"video Vrel panel with a free video input", L"plate_vrel_av",
                    {{plant::osselchild_e, free_pad}, {plant::video_in_e, free_pad}}, 33},
        drop_case_t{"IP panel on a Plim panel pad", L"plate_ip_a", {{plant::plimplate_e, free_pad}}, 0},
        drop_case_t{"Tarn panel, pad taken", L"corvane-a4", {{plant::tarnplate_e, taken}}, 0}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

// A chain of keypad modules below a panel: the panel's pad of the category holds the first
// module, each module's own pad the next one. Returns {panel, modules...}.
std::vector<vertex_handle_t> module_chain(plant_builder_t& fx, plant::category_t category, int length)
{
    std::vector<vertex_handle_t> chain{fx.node(L"Panel")};
    vertex_handle_t pad = fx.pad(chain.back(), category);
    for (int i = 1; i <= length; ++i) {
        chain.push_back(fx.node(L"Module " + std::to_wstring(i), pad));
        pad = fx.pad(chain.back(), category);
    }
    return chain;
}

TEST(drop_rules_test, keypad_chains_end_at_ten_modules_and_glm8_chains_at_eleven)
{
    struct chain_case_t {
        const wchar_t* key;
        plant::category_t category;
        int length;  // the target is the last module (0: the panel)
        int accepted;
    };
    for (const chain_case_t& c : {chain_case_t{L"keyboard", plant::module_buttons_e, 0, 17},
                                  chain_case_t{L"keyboard", plant::module_buttons_e, 1, 17},
                                  chain_case_t{L"keyboard", plant::module_buttons_e, 10, 17},
                                  chain_case_t{L"keyboard", plant::module_buttons_e, 11, 0},
                                  chain_case_t{L"module-hrn2", plant::module_hrn2_e, 11, 0},
                                  chain_case_t{L"module-glm8", plant::module_glm8_e, 11, 50},
                                  chain_case_t{L"module-glm8", plant::module_glm8_e, 12, 0}}) {
        plant_builder_t fx;
        const std::vector<vertex_handle_t> chain = module_chain(fx, c.category, c.length);
        EXPECT_EQ(fx.accepts(c.key, chain.back()), c.accepted) << narrow(c.key) << " on module " << c.length;
    }
}

TEST(drop_rules_test, a_document_that_does_not_offer_the_type_refuses_it)
{
    struct offers_nothing_t : types_test::document_t {
        const doc::device_type_ref_t* get_device_types() const override
        {
            static const doc::device_type_ref_t none[] = {{nullptr, 0, false}};
            return none;
        }
    } document;
    plant::install_panel_catalogue();
    plant::plant_t& graph = document.plant_;
    const vertex_handle_t target =
        graph.add_vertex(boost::make_shared<plant::node_named_t>(L"Target", test::keyed_type<target_key>()));
    for (plant::category_t c : {plant::module_rfid_e, plant::module_gorra_e, plant::module_combo_e})
        plant::add_own_pad(graph, target, boost::make_shared<plant::pad_t>(c, 1));
    std::unique_ptr<doc::dragndrop_handler_t> handler(
        doc::registered_device_type(L"gorra_module").make_dragndrop_handler(document));
    EXPECT_EQ(handler->accepts(target), 0);
}

// ---- the Tarn panels' wizard --------------------------------------------------------------------------

TEST(tarn_panel_wizard_test, the_wizard_follows_the_document_it_runs_in_not_the_last_drag)
{
    environment_t env;
    plant_builder_t with_blocks(true);
    plant_builder_t without_blocks(false);
    doc::device_type_info_t& tarn = doc::registered_device_type(L"plate_tarn_a");

    // A drag in the plant without Tarn blocks, then a wizard for the plant with them: the page.
    std::unique_ptr<doc::dragndrop_handler_t> drag(tarn.make_dragndrop_handler(without_blocks.document));
    std::unique_ptr<doc::build_wizard_t> wizard(tarn.make_build_wizard());
    int dialogs = 0;
    env.on_modal([&](window_t& w) {
        ++dialogs;
        w.button(L"Cancel").click();
    });
    EXPECT_FALSE(wizard->run(with_blocks.document));
    auto* chooser = dynamic_cast<doc::tarn_panel_build_wizard_t*>(wizard.get());
    ASSERT_NE(chooser, nullptr);
    EXPECT_NE(dynamic_cast<gui::plate_wizard_tarn_a_t*>(chooser->chosen()), nullptr);
    EXPECT_EQ(dialogs, 1);

    // A drag in the plant with Tarn blocks, then the same wizard in the plant without: no dialog.
    drag.reset(tarn.make_dragndrop_handler(with_blocks.document));
    EXPECT_TRUE(wizard->run(without_blocks.document));
    EXPECT_NE(dynamic_cast<doc::build_wizard_plate_tarn_t*>(chooser->chosen()), nullptr);
    EXPECT_EQ(dialogs, 1);

    // The names the drop handler sets reach the wizard chosen later.
    std::unique_ptr<doc::build_wizard_t> named(doc::registered_device_type(L"plate_tarn_av").make_build_wizard());
    named->set_name(L"block_tarn");
    named->set_text2(L"devroot");
    env.on_modal([&](window_t& w) {
        ++dialogs;
        w.button(L"Cancel").click();
    });
    EXPECT_FALSE(named->run(with_blocks.document));
    EXPECT_EQ(dialogs, 2);
    auto* chosen = dynamic_cast<doc::tarn_panel_build_wizard_t&>(*named).chosen();
    ASSERT_NE(dynamic_cast<gui::plate_wizard_tarn_av_t*>(chosen), nullptr);
    EXPECT_EQ(chosen->get_name(), L"block_tarn");
    EXPECT_EQ(chosen->get_text2(), L"devroot");
}

// ---- the wizards of the other types ---------------------------------------------------------------

TEST(panel_wizard_factory_test, each_panel_type_makes_the_page_of_its_key_and_maximum)
{
    environment_t env;
    plant_builder_t fx;
    struct page_case_t {
        doc::device_type_info_t* type;
        const wchar_t* page_key;  // the key the page's type is registered under
        int max_count;
    };
    auto type = [](const wchar_t* key) { return &doc::registered_device_type(key); };
    const page_case_t cases[] = {
        {type(L"plate_plim_a"), L"plate_plim_a", 64},   {type(L"plate_plim_va"), L"plate_plim_va", 64},
        {type(L"plate_vrel_a"), L"plate_vrel_a", 64},   {type(L"plate_vrel_av"), L"plate_vrel_av", 64},
        {type(L"hxt-08"), L"hxt-08", 64},               {type(L"hxvt-08"), L"hxvt-08", 64},
        {type(L"plate_ip_a"), L"plate_ip_a", 64},       {type(L"plate_ip_av"), L"plate_ip_av", 64},
        {type(L"plate-modip-a"), L"plate-modip-a", 64}, {type(L"plate-modip-av"), L"plate-modip-av", 64},
        {type(L"plate-kelvane"), L"plate-kelvane", 64}, {type(L"hxt-01"), L"hxt-01", 3},
        {type(L"hxvt-01"), L"hxvt-01", 3},              {type(L"corvane-4"), L"corvane-4", 3},
        {type(L"corvane-a4"), L"corvane-a4", 3},        {type(L"corvane-2"), L"corvane-2", 3},
        {corvane_2_audio(), L"corvane-2", 3},
    };
    for (const page_case_t& c : cases) {
        std::unique_ptr<doc::build_wizard_t> wizard(c.type->make_build_wizard());
        auto* page = dynamic_cast<gui::dialog_description_value_base_t*>(wizard.get());
        ASSERT_NE(page, nullptr) << narrow(c.page_key);
        EXPECT_EQ(page->max_count(), c.max_count) << narrow(c.page_key);
        EXPECT_EQ(page->device_type(), &doc::registered_device_type(c.page_key)) << narrow(c.page_key);
    }
    // Both "corvane-2" types share one page record, that of the type the key finds.
    std::unique_ptr<doc::build_wizard_t> video(type(L"corvane-2")->make_build_wizard());
    std::unique_ptr<doc::build_wizard_t> audio(corvane_2_audio()->make_build_wizard());
    auto& video_page = dynamic_cast<gui::dialog_description_base_t&>(*video);
    auto& audio_page = dynamic_cast<gui::dialog_description_base_t&>(*audio);
    EXPECT_EQ(&video_page.node_init(), &audio_page.node_init());
    EXPECT_NE(&video_page.node_init(), &dynamic_cast<gui::dialog_description_base_t&>(
                                            *std::unique_ptr<doc::build_wizard_t>(type(L"corvane-4")->make_build_wizard()))
                                            .node_init());
}

TEST(panel_wizard_factory_test, keypads_accessories_translation_tradesman_and_separators_make_their_wizards)
{
    environment_t env;
    plant_builder_t fx;
    auto wizard_of = [](const wchar_t* key) {
        return std::unique_ptr<doc::build_wizard_t>(doc::registered_device_type(key).make_build_wizard());
    };
    struct keypad_case_t {
        const wchar_t* key;
        const std::type_info* wizard;
        int limit;
    };
    for (const keypad_case_t& c : {keypad_case_t{L"keyboard", &typeid(gui::dialog_keyboard_wizard_t), 10},
                                   keypad_case_t{L"module-glm4", &typeid(gui::dialog_keyboard_glm4_wizard_t), 1},
                                   keypad_case_t{L"module-glm8", &typeid(gui::dialog_keyboard_glm8_wizard_t), 12},
                                   keypad_case_t{L"module-hrn2", &typeid(gui::dialog_keyboard_hrn2_wizard_t), 1}}) {
        std::unique_ptr<doc::build_wizard_t> wizard = wizard_of(c.key);
        ASSERT_NE(wizard, nullptr) << narrow(c.key);
        EXPECT_TRUE(typeid(*wizard) == *c.wizard) << narrow(c.key);
        auto& page = dynamic_cast<gui::dialog_keyboard_wizard_base_t&>(*wizard);
        EXPECT_EQ(page.limit(), c.limit) << narrow(c.key);
        EXPECT_EQ(page.device_type(), &doc::registered_device_type(c.key)) << narrow(c.key);
    }
    EXPECT_NE(dynamic_cast<gui::rfid_reader_wizard_t*>(wizard_of(L"rfid_reader").get()), nullptr);
    EXPECT_NE(dynamic_cast<gui::gorra_module_wizard_t*>(wizard_of(L"gorra_module").get()), nullptr);
    EXPECT_NE(dynamic_cast<gui::module_combo_wizard_t*>(wizard_of(L"module-combo").get()), nullptr);
    EXPECT_NE(dynamic_cast<doc::translate_build_wizard_t*>(wizard_of(L"text_transl").get()), nullptr);
    for (const wchar_t* key : {L"tradesman", L"plate_acc", L"plate-mod", L"plate-mod-acc"}) {
        std::unique_ptr<doc::build_wizard_t> wizard = wizard_of(key);
        ASSERT_NE(wizard, nullptr) << narrow(key);
        EXPECT_TRUE(typeid(*wizard) == typeid(doc::build_wizard_t)) << narrow(key);
    }
}

TEST(panel_wizard_factory_test, a_count_above_the_maximum_is_refused_and_builds_nothing)
{
    environment_t env;
    plant_builder_t fx;
    const vertex_handle_t root = fx.node(L"Root");
    fx.pad(root, plant::tarnplate_e, 64);
    const std::size_t vertices = fx.graph().num_vertices();
    doc::device_type_info_t& tarn = doc::registered_device_type(L"plate_tarn_a");
    std::unique_ptr<doc::dragndrop_handler_t> handler(tarn.make_dragndrop_handler(fx.document));
    env.on_modal([](window_t& w) {
        w.edit_at(0).type(L"Gate");
        w.combo_at(0).type(L"4");
        w.button(L"Ok").click();
    });
    std::unique_ptr<doc::build_wizard_t> wizard(tarn.make_build_wizard());
    ASSERT_TRUE(wizard->run(fx.document));
    wizard->build(fx.document, root, *handler);
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages()[0].text, L"Invalid value entered. How many?: enter a whole number from 1 to 3.");
    EXPECT_EQ(fx.graph().num_vertices(), vertices);
}

} // namespace
