// The stored records of the modular panel and module classes, through the plant file
// reader: the elements of each class after its base element, save -> reload -> save giving
// the same bytes (wide XML and text), records of older class versions, and records of a
// newer version refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/install.hpp"
#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "modular_records_fixture.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_tarn.hpp"
#include "core/plant.hpp"
#include "common/core/file_test_util.hpp"
#include "gui/headless_factory.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"

using namespace plant;

namespace {

template <class Node>
Node* persist_find(const plant_t& plant)
{
    Node* found = nullptr;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        if (!found && typeid(plant.data(v)) == typeid(Node))
            found = static_cast<Node*>(&plant.data(v));
    });
    return found;
}

// A Tarn plant holding one node of every modular class, each with values away from its
// defaults.
struct persist_plant_t {
    persist_plant_t() : document(doc::document_tarn_t::create(false))
    {
        install_aspects();
        register_modular_panel_export_keys();
        auto tarn = boost::make_shared<node_modular_tarn_t>(L"Tarn", &tarn_type, L"CB000001");
        tarn->alarm_time_ = 45;
        tarn->alarm_type_ = 0;
        tarn->ring_time_ = 20;
        tarn->call_time_ = 70;
        tarn->door_status_ = 3;
        tarn->plate_active_ = 2;
        tarn->osd_enabled_ = 1;
        tarn->color_ = 3;
        tarn->intensity_ = 4;
        tarn->tunes_ = 0x17;
        tarn->language_ = 170;
        tarn->door_open_time_ = 7;
        add(tarn);

        auto zefra = boost::make_shared<node_modular_zefra_t>(L"Zefra", &zefra_type, L"A1B2C3");
        zefra->ring_time_ = 25;
        zefra->call_time_ = 120;
        zefra->alarm_time_ = 300;
        zefra->alarm_type_ = 2;
        zefra->door_status_ = 1;
        zefra->plate_active_ = 4;
        zefra->aux_ = 48;
        zefra->color_ = 0;
        zefra->intensity_ = 1;
        zefra->tunes_ = 0x28;
        // Unsigned: written as such.
        zefra->notify_ = 0xFFFFFFFFu;
        zefra->language_ = 12;
        zefra->shortcode_size_ = 4;
        // Not stored at the class's version.
        zefra->open_door_ = 5;
        zefra->standby_ = true;
        zefra->tunes_extra_ = 9;
        add(zefra);

        auto lite = boost::make_shared<node_modular_audio_lite_tarn_t>(L"Lite", &lite_type, L"CD000001");
        lite->ring_time_ = 30;
        lite->call_time_ = 45;
        lite->door_status_ = 2;
        lite->plate_active_ = 1;
        lite->tunes_ = 0x30;
        add(lite);

        auto can = boost::make_shared<node_modular_can_t>(L"CAN", &can_type, L"0A0B0C");
        can->color_ = 2;
        can->intensity_ = 3;
        can->aux_ = 81;
        can->address_ = 12;
        add(can);

        auto display = boost::make_shared<node_modular_display_t>(L"Display", &display_type);
        display->color_ = 4;
        display->intensity_ = 1;
        display->standby_ = true;
        display->standby_dimmer_ = 3;
        display->alphanumeric_search_ = true;
        display->src_division_steps_ = 4;
        display->plain_list_limit_ = 12;
        display->message_ = L"Line one\nL\u00edne \U0001F600";
        add(display);

        auto gorra = boost::make_shared<node_modular_gorra_t>(L"Keypad", &gorra_type);
        gorra->shortcode_size_ = 5;
        add(gorra);

        auto keyboard = boost::make_shared<node_keyboard_t>(L"Keys", &keyboard_type, 9);
        keyboard->search_type_ = 2;
        keyboard->keyboard_layout_ = 3;
        add(keyboard);

        add(boost::make_shared<node_bf_t>(L"Buttons", &bf_type));
        add(boost::make_shared<node_rfid_reader_t>(L"Reader", &rfid_type));
    }

    void add(boost::shared_ptr<vertex_data_t> node) { document->plant_.add_vertex(std::move(node)); }

    records_test::keyed_type_t tarn_type{L"plate-modra-av"}, zefra_type{L"plate-modzefra-av"}, lite_type{L"plate-modra-lite"},
        can_type{L"plate-na-can"}, display_type{L"plate-mod-dy"}, gorra_type{L"plate-mod-kb"},
        keyboard_type{L"plate-mod-ch"}, bf_type{L"plate-mod-bf"}, rfid_type{L"plate-mod-rfid"};
    std::unique_ptr<doc::document_t> document;
};

// Every node of `loaded` equal to its original, the unstored values back at their loading
// values.
void persist_expect_reloaded(const plant_t& original, const plant_t& loaded)
{
    auto expect_same = [&](auto* typed) {
        using node_t = std::remove_pointer_t<decltype(typed)>;
        const node_t* before = persist_find<node_t>(original);
        const node_t* after = persist_find<node_t>(loaded);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr) << typeid(node_t).name();
        EXPECT_TRUE(*after == *before) << typeid(node_t).name();
        EXPECT_EQ(after->type_name_, before->type_name_);
    };
    expect_same(static_cast<node_modular_tarn_t*>(nullptr));
    expect_same(static_cast<node_modular_audio_lite_tarn_t*>(nullptr));
    expect_same(static_cast<node_modular_can_t*>(nullptr));
    expect_same(static_cast<node_modular_display_t*>(nullptr));
    expect_same(static_cast<node_modular_gorra_t*>(nullptr));
    expect_same(static_cast<node_bf_t*>(nullptr));
    expect_same(static_cast<node_rfid_reader_t*>(nullptr));

    // The Zefra panel's I/O use stores two of its four fields; the second tones word is not
    // stored.
    node_modular_zefra_t expected = *persist_find<node_modular_zefra_t>(original);
    expected.open_door_ = 0;
    expected.standby_ = false;
    const node_modular_zefra_t* zefra = persist_find<node_modular_zefra_t>(loaded);
    ASSERT_NE(zefra, nullptr);
    EXPECT_TRUE(*zefra == expected);
    EXPECT_EQ(zefra->open_door_, 0);
    EXPECT_FALSE(zefra->standby_);
    EXPECT_EQ(zefra->tunes_extra_, 63u);
    EXPECT_EQ(zefra->door_status_, 1);
    EXPECT_EQ(zefra->plate_active_, 4);

    // The keypad's page settings are not stored.
    node_keyboard_t keys = *persist_find<node_keyboard_t>(original);
    keys.search_type_ = keys.keyboard_layout_ = keys.search_group_ = keys.button_function_ = 0;
    const node_keyboard_t* keyboard = persist_find<node_keyboard_t>(loaded);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(*keyboard == keys);
}

const std::vector<std::string> persist_tarn_elements = {
    "node_plate_t", "alarm_time_", "alarm_type_", "ring_time_", "call_time_", "door_status_",
    "plate_active_", "osd_enabled_", "color_", "intensity_", "tunes_", "language_"};

} // namespace

TEST(modular_persist, each_class_writes_its_elements_after_its_base_element_in_order)
{
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    persist_plant_t fx;
    const std::string path = temp.path("plant.quor-tarn");
    doc::save_document_file(*fx.document, from_utf8(path));
    const std::string xml = test::read_bytes(path);

    struct order_case_t {
        std::string key;
        std::vector<std::string> elements;
    };
    const order_case_t cases[] = {
        {"node_modular_tarn_t", persist_tarn_elements},
        {"node_modular_zefra_t",
         {"node_plate_t", "ring_time_", "call_time_", "alarm_time_", "alarm_type_", "door_status_", "plate_active_",
          "osd_enabled_", "aux_", "color_", "intensity_", "tunes_", "notify_", "language_", "shortcode_size_"}},
        {"node_modular_audio_lite_tarn_t",
         {"node_plate_t", "ring_time_", "call_time_", "door_status_", "plate_active_", "tunes_"}},
        {"node_modular_can_t", {"node_physical_t", "color_", "intensity_", "aux_"}},
        {"node_modular_display_t",
         {"node_named_t", "color_", "intensity_", "standby_", "standby_dimmer_", "alphanumeric_search_",
          "src_division_steps_", "plain_list_limit_", "message_"}},
        {"node_modular_gorra_t", {"node_named_t", "shortcode_size_"}},
        {"node_keyboard_t", {"node_named_t", "model_"}},
        {"node_bf_t", {"node_named_t"}},
        {"node_rfid_reader_t", {"node_named_t"}},
    };
    for (const order_case_t& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(test::record_children(xml, c.key), c.elements);
    }
    // Unsigned fields are written as unsigned numbers.
    EXPECT_NE(xml.find("<notify_>4294967295</notify_>"), std::string::npos);
    // The class versions written.
    for (const auto& [key, version] : std::vector<std::pair<std::string, std::string>>{
             {"node_modular_tarn_t", "1"}, {"node_modular_zefra_t", "2"}, {"node_modular_audio_lite_tarn_t", "0"},
             {"node_modular_can_t", "0"}, {"node_modular_display_t", "2"}, {"node_keyboard_t", "0"}}) {
        const test::record_span_t span = test::record_object(xml, key);
        ASSERT_NE(span.end, std::string::npos) << key;
        EXPECT_NE(xml.substr(span.start, span.body - span.start).find(" version=\"" + version + "\""),
                  std::string::npos)
            << key;
    }
}

namespace {
struct persist_form_t {
    const char* name;
    const char* file;  // null: the backup stream
};
void PrintTo(const persist_form_t& f, std::ostream* os) { *os << f.name; }
} // namespace

class modular_persist_forms : public ::testing::TestWithParam<persist_form_t> {};

TEST_P(modular_persist_forms, save_reload_save_gives_the_same_bytes_and_the_same_nodes)
{
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    persist_plant_t fx;
    const test::record_round_trip_t trip =
        test::record_round_trip(*fx.document, GetParam().file ? temp.path(GetParam().file) : std::string());
    ASSERT_TRUE(trip.loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    if (GetParam().file) {
        ASSERT_TRUE(trip.again);
        persist_expect_reloaded(fx.document->plant_, trip.again->plant_);
    }
    EXPECT_FALSE(trip.first.empty());
    EXPECT_EQ(trip.first, trip.second);
    persist_expect_reloaded(fx.document->plant_, trip.loaded->plant_);
}

INSTANTIATE_TEST_SUITE_P(forms, modular_persist_forms,
                         ::testing::Values(persist_form_t{"xml_file", "plant.quor-tarn"},
                                           persist_form_t{"text_file", "plant.txt"},
                                           persist_form_t{"backup_stream", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(modular_persist, older_records_keep_the_loading_values_of_missing_elements_and_newer_ones_are_refused)
{
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    persist_plant_t fx;
    const std::string path = temp.path("plant.quor-tarn");
    doc::save_document_file(*fx.document, from_utf8(path));
    const std::string xml = test::read_bytes(path);

    struct version_case_t {
        const char* name;
        test::record_edit_t edit;
        bool loads;
        std::function<void(const plant_t&)> check;
    };
    const version_case_t cases[] = {
        {"tarn 0", {"node_modular_tarn_t", "0", {"language_"}}, true,
         [](const plant_t& p) {
             const auto* n = persist_find<node_modular_tarn_t>(p);
             EXPECT_EQ(n->language_, 9);
             EXPECT_EQ(n->tunes_, 0x17u);
         }},
        {"zefra 1", {"node_modular_zefra_t", "1", {"shortcode_size_"}}, true,
         [](const plant_t& p) {
             const auto* n = persist_find<node_modular_zefra_t>(p);
             EXPECT_EQ(n->language_, 12);
             EXPECT_EQ(n->shortcode_size_, 0u);
             EXPECT_EQ(n->notify_, 0xFFFFFFFFu);
         }},
        {"zefra 0", {"node_modular_zefra_t", "0", {"language_", "shortcode_size_"}}, true,
         [](const plant_t& p) {
             const auto* n = persist_find<node_modular_zefra_t>(p);
             EXPECT_EQ(n->language_, 9);
             EXPECT_EQ(n->shortcode_size_, 0u);
         }},
        {"display 1", {"node_modular_display_t", "1", {"alphanumeric_search_"}}, true,
         [](const plant_t& p) {
             const auto* n = persist_find<node_modular_display_t>(p);
             EXPECT_FALSE(n->alphanumeric_search_);
             EXPECT_EQ(n->src_division_steps_, 4u);
         }},
        {"display 0",
         {"node_modular_display_t", "0", {"alphanumeric_search_"}, "<language_>5</language_>", "color_"}, true,
         [](const plant_t& p) {
             const auto* n = persist_find<node_modular_display_t>(p);
             EXPECT_FALSE(n->alphanumeric_search_);
             EXPECT_EQ(n->language_, 5);
             EXPECT_EQ(n->color_, 4u);
             EXPECT_EQ(n->plain_list_limit_, 12u);
         }},
        {"tarn 2", {"node_modular_tarn_t", "2"}, false, nullptr},
        {"zefra 3", {"node_modular_zefra_t", "3"}, false, nullptr},
        {"lite 1", {"node_modular_audio_lite_tarn_t", "1"}, false, nullptr},
        {"can 1", {"node_modular_can_t", "1"}, false, nullptr},
        {"display 3", {"node_modular_display_t", "3"}, false, nullptr},
        {"gorra 1", {"node_modular_gorra_t", "1"}, false, nullptr},
        {"keyboard 1", {"node_keyboard_t", "1"}, false, nullptr},
        {"bf 1", {"node_bf_t", "1"}, false, nullptr},
        {"rfid 1", {"node_rfid_reader_t", "1"}, false, nullptr},
    };
    for (const version_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<doc::document_t> loaded =
            test::open_edited_record(env, temp.path("edited.quor-tarn"), xml, c.edit, c.loads);
        if (!loaded)
            continue;
        c.check(loaded->plant_);
        // Saved again: the current version with every current element.
        const std::string saved = temp.path("saved.quor-tarn");
        doc::save_document_file(*loaded, from_utf8(saved));
        const std::string again = test::read_bytes(saved);
        if (c.edit.key == "node_modular_tarn_t") {
            EXPECT_EQ(test::record_children(again, c.edit.key), persist_tarn_elements);
        }
        if (c.edit.key == "node_modular_display_t") {
            const std::vector<std::string> children = test::record_children(again, c.edit.key);
            EXPECT_EQ(std::count(children.begin(), children.end(), "language_"), 0);
            EXPECT_EQ(std::count(children.begin(), children.end(), "alphanumeric_search_"), 1);
        }
    }
}
