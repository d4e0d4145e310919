// The entrance panel wizards: the 18 pages with their keys and maxima, the keyboard-module
// creation records, and runs of the real panel classes (names, counts, video and Ossel links,
// one undo step).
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
using gui::headless::environment_t;
using gui::headless::window_t;

TEST(panel_wizards_table_test, each_panel_type_has_its_page_with_its_maximum)
{
    struct expected_t {
        const wchar_t* key;
        int max_count;
    };
    const expected_t expected[] = {
        {L"hxt-01", 3},        {L"hxt-08", 64},        {L"hxvt-01", 3},       {L"hxvt-08", 64},
        {L"corvane-2", 3},     {L"corvane-4", 3},      {L"corvane-a4", 3},    {L"plate_vrel_a", 64},
        {L"plate_vrel_av", 64}, {L"plate-kelvane", 64}, {L"plate_ip_a", 64},   {L"plate_ip_av", 64},
        {L"plate-modip-a", 64}, {L"plate-modip-av", 64}, {L"plate_plim_a", 64}, {L"plate_plim_va", 64},
        {L"plate_tarn_a", 3},  {L"plate_tarn_av", 3},
    };
    const auto table = gui::panel_wizards();
    ASSERT_EQ(table.size(), std::size(expected));
    wizards_registry_t registry;
    environment_t env;
    auto& entries = doc::device_type_registry();
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(std::wstring(table[i].key), expected[i].key);
        EXPECT_EQ(table[i].max_count, expected[i].max_count) << to_utf8(expected[i].key);
        // Every key known by a type of its own for the page to find.
        entries.insert(entries.begin(), {expected[i].key, &group_type_t::instance});
        std::unique_ptr<doc::build_wizard_t> wizard(gui::make_panel_wizard(expected[i].key));
        auto* page = dynamic_cast<gui::dialog_description_value_base_t*>(wizard.get());
        ASSERT_NE(page, nullptr) << to_utf8(expected[i].key);
        EXPECT_EQ(page->max_count(), expected[i].max_count);
        EXPECT_EQ(page->device_type(), &doc::registered_device_type(expected[i].key));
        entries.erase(entries.begin());
    }
    EXPECT_EQ(gui::make_panel_wizard(L"keyboard"), nullptr);
    // A page whose type is not registered is a document error naming the key.
    std::erase_if(entries, [](const doc::device_type_entry_t& e) { return e.key_ == L"corvane-4"; });
    try {
        delete gui::make_panel_wizard(L"corvane-4");
        FAIL() << "an unregistered type must be refused";
    } catch (const doc::document_exception_t& e) {
        EXPECT_NE(std::string(e.what()).find("corvane-4"), std::string::npos) << e.what();
    }
}

TEST(panel_wizards_table_test, keyboard_records_start_with_their_text_and_model_and_persist)
{
    struct expected_t {
        const wchar_t* key;
        const wchar_t* name;
        int model;
    };
    for (const expected_t& e : {expected_t{L"module-hrn2", L"Brelon buttons", 8}, expected_t{L"module-glm4", L"HXT 4 keys c.", 7},
                                expected_t{L"module-glm8", L"Module GLM", 6}, expected_t{L"keyboard", L"Additional module", 3}}) {
        doc::node_init_t* record = gui::keyboard_creation_record(e.key);
        ASSERT_NE(record, nullptr) << to_utf8(e.key);
        const doc::node_init_t saved = *record;
        record->name = e.name;
        EXPECT_EQ(record->value, e.model);
        gui::increment_description(*record);
        EXPECT_EQ(gui::keyboard_creation_record(e.key), record) << "one record per page type";
        EXPECT_EQ(gui::keyboard_creation_record(e.key)->name, gui::increment_description(std::wstring(e.name)));
        *record = saved;
    }
    EXPECT_EQ(gui::keyboard_creation_record(L"hxt-08"), nullptr);
}

// A document with a root ("Root", of the key asked) owning a category-3 pad and the video
// and Ossel pads the wizards link to.
struct panel_wizard_fixture_t : wizards_plant_t {
    explicit panel_wizard_fixture_t(doc::device_type_info_t* root_type = test::keyed_type<wizards_group_key>(),
                                    std::uint32_t plates = 64)
    {
        root = add(boost::make_shared<plant::node_named_t>(L"Root", root_type));
        plates_pad = pad(root, plant::plimplate_e, plates);
        video_pad = pad(root, plant::video_in_e, 64);
        ossel_pad = pad(root, plant::osselchild_e, 64);
    }
    // Runs the key's wizard with the description and the typed count, then commits.
    void run(const std::wstring& key, const std::wstring& description, const std::wstring& count)
    {
        env.on_modal([=](window_t& w) {
            w.edit_at(0).type(description);
            w.combo_at(0).type(count);
            w.button(L"Ok").click();
        });
        std::unique_ptr<doc::build_wizard_t> wizard(gui::make_panel_wizard(key));
        doc::dragndrop_handler_add_t handler(&document, &doc::registered_device_type(key),
                                             plant::make_mask({plant::plimplate_e}));
        doc::transaction_t action(document);
        if (wizard->run(document))
            wizard->build(document, root, handler);
    }
    std::vector<std::wstring> panel_names()
    {
        std::vector<std::wstring> names;
        for (plant::vertex_handle_t v : on_pad(plates_pad))
            names.push_back(name(v));
        return names;
    }
    std::vector<std::wstring> messages()
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }

    environment_t env;
    plant::vertex_handle_t root, plates_pad, video_pad, ossel_pad;
};

TEST(panel_wizard_run_test, names_run_on_from_the_description_and_carry_to_the_next_run_in_another_document)
{
    panel_wizard_fixture_t fx;
    const std::wstring display = doc::registered_device_type(L"plate_plim_a").get_display_name();
    std::unique_ptr<doc::build_wizard_t> probe(gui::make_panel_wizard(L"plate_plim_a"));
    doc::node_init_t& record = dynamic_cast<gui::dialog_description_base_t&>(*probe).node_init();
    const doc::node_init_t saved = record;
    record.name = display;

    fx.run(L"plate_plim_a", display, L"3");
    EXPECT_EQ(fx.panel_names(), (std::vector<std::wstring>{display, display + L" 1", display + L" 2"}));
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u) << "a run is one undo step";
    for (plant::vertex_handle_t v : fx.on_pad(fx.plates_pad))
        EXPECT_TRUE(dynamic_cast<plant::node_plate_plim_t*>(&fx.graph().data(v)));

    fx.run(L"plate_plim_a", L"Hall 1", L"2");
    wizards_test::document_t other;
    std::wstring proposed;
    fx.env.on_modal([&](window_t& w) {
        proposed = w.edit_at(0).text();
        w.button(L"Cancel").click();
    });
    std::unique_ptr<doc::build_wizard_t> next(gui::make_panel_wizard(L"plate_plim_a"));
    EXPECT_FALSE(next->run(other));
    record = saved;
    EXPECT_EQ(fx.panel_names().back(), L"Hall 2");
    EXPECT_EQ(proposed, L"Hall 3");
}

struct count_case_t {
    const wchar_t* key;
    const wchar_t* typed;
    std::uint32_t room;
    std::size_t built;
    bool refused;
};

class panel_wizard_count_test : public ::testing::TestWithParam<count_case_t> {};

TEST_P(panel_wizard_count_test, creates_what_fits_or_refuses_the_count)
{
    const count_case_t c = GetParam();
    panel_wizard_fixture_t fx(test::keyed_type<wizards_group_key>(), c.room);
    fx.run(c.key, L"Gate", c.typed);
    EXPECT_EQ(fx.on_pad(fx.plates_pad).size(), c.built);
    // The Tarn panel page asks for 1 to 3 panels, the Plim one for 1 to 64.
    const std::wstring most = std::wstring(c.key) == L"plate_tarn_a" ? L"3" : L"64";
    if (c.refused)
        EXPECT_EQ(fx.messages(), std::vector<std::wstring>{
                                     L"Invalid value entered. How many?: enter a whole number from 1 to " + most + L"."});
    else
        EXPECT_TRUE(fx.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    counts, panel_wizard_count_test,
    ::testing::Values(count_case_t{L"plate_tarn_a", L"3", 64, 3, false}, count_case_t{L"plate_tarn_a", L"4", 64, 0, true},
                      count_case_t{L"plate_tarn_a", L"0", 64, 0, true}, count_case_t{L"plate_tarn_a", L"x2", 64, 0, true},
                      count_case_t{L"plate_plim_a", L"64", 64, 64, false},
                      count_case_t{L"plate_plim_a", L"65", 100, 0, true},
                      // more than the free places: what fits, silently
                      count_case_t{L"plate_plim_a", L"5", 2, 2, false}),
    [](const auto& info) {
        return test::name_part(info.param.key) + "_" + test::name_part(info.param.typed) + "_" +
               std::to_string(info.param.room);
    });

inline constexpr wchar_t panel_wizards_ossel_key[] = L"block_ossel";

struct video_case_t {
    const wchar_t* key;
    bool ossel_parent;
    bool linked;
};

class panel_wizard_video_test : public ::testing::TestWithParam<video_case_t> {};

TEST_P(panel_wizard_video_test, links_the_video_input_only_with_a_protocol_or_under_an_ossel_block_and_once)
{
    const video_case_t c = GetParam();
    panel_wizard_fixture_t fx(c.ossel_parent ? test::keyed_type<panel_wizards_ossel_key>()
                                             : test::keyed_type<wizards_group_key>());
    fx.run(c.key, L"Gate", L"1");
    ASSERT_EQ(fx.on_pad(fx.plates_pad).size(), 1u);
    plant::vertex_handle_t panel = fx.on_pad(fx.plates_pad)[0];
    EXPECT_EQ(fx.on_pad(fx.video_pad), c.linked ? std::vector<plant::vertex_handle_t>{panel}
                                                : std::vector<plant::vertex_handle_t>{});
    EXPECT_EQ(fx.on_pad(fx.ossel_pad), std::vector<plant::vertex_handle_t>{panel});
    // Wiring the same panel again adds no second edge.
    gui::wire_new_plate(fx.document, fx.root, panel);
    EXPECT_EQ(fx.on_pad(fx.video_pad).size(), c.linked ? 1u : 0u);
    EXPECT_EQ(fx.on_pad(fx.ossel_pad).size(), 1u);
    fx.commit();
}

INSTANTIATE_TEST_SUITE_P(
    links, panel_wizard_video_test,
    ::testing::Values(video_case_t{L"plate_plim_a", false, true},    // product code 5
                      video_case_t{L"plate_plim_va", false, false},  // product code 2, no cameras
                      video_case_t{L"plate_tarn_a", false, false},   // no protocol
                      video_case_t{L"plate_tarn_a", true, true}),    // under an Ossel block
    [](const auto& info) {
        return test::name_part(info.param.key) + (info.param.ossel_parent ? "_ossel" : "_plain");
    });

TEST(panel_wizard_run_test, a_panel_that_may_not_hang_on_a_video_input_is_never_linked_there)
{
    panel_wizard_fixture_t fx(test::keyed_type<panel_wizards_ossel_key>());
    fx.run(L"plate_plim_a", L"Gate", L"1");
    plant::vertex_handle_t panel = fx.on_pad(fx.plates_pad).at(0);
    fx.commit();
    // The same panel without category 32 among its attach categories, wired again.
    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(fx.graph(), fx.video_pad, panel, edge));
    fx.graph().remove_edge(edge);
    static_cast<plant::node_t&>(fx.graph().data(panel)).mask_.clear(plant::video_in_e);
    gui::wire_new_plate(fx.document, fx.root, panel);
    EXPECT_TRUE(fx.on_pad(fx.video_pad).empty());
    fx.commit();
}

} // namespace
