// The modular panel and module classes in memory: the values of new nodes, the audio-only
// rule of the on-screen display, the short-code size update, copies and equality.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "modular_records_fixture.hpp"

using namespace plant;

namespace {

template <class Node>
std::unique_ptr<Node> records_clone(const Node& node)
{
    std::unique_ptr<vertex_data_t> copy(node.clone());
    auto* typed = dynamic_cast<Node*>(copy.get());
    EXPECT_NE(typed, nullptr);
    copy.release();
    return std::unique_ptr<Node>(typed);
}

} // namespace

TEST(modular_records, new_panels_start_with_the_aspect_defaults_and_their_own_values)
{
    records_test::keyed_type_t video(L"plate-modra-av");
    const node_modular_tarn_t tarn(L"T", &video, L"CB000001");
    EXPECT_EQ(tarn.name_, L"T");
    EXPECT_EQ(tarn.identifier_, L"CB000001");
    EXPECT_EQ(tarn.type_name_, L"plate-modra-av");
    EXPECT_EQ(tarn.door_open_time_, 2);
    EXPECT_FALSE(tarn.intercom_enabled_);
    EXPECT_EQ(tarn.ring_time_, 15);
    EXPECT_EQ(tarn.call_time_, 60);
    EXPECT_EQ(tarn.alarm_time_, 0);
    EXPECT_EQ(tarn.alarm_type_, 1);
    EXPECT_EQ(tarn.color_, 1u);
    EXPECT_EQ(tarn.intensity_, 2u);
    EXPECT_EQ(tarn.language_, 9);
    EXPECT_EQ(tarn.osd_enabled_, 0);
    EXPECT_EQ(tarn.tunes_, 0u);
    EXPECT_EQ(tarn.door_status_, 0);
    EXPECT_EQ(tarn.plate_active_, 0);
    EXPECT_EQ(tarn.open_door_, 0);
    EXPECT_FALSE(tarn.get_standby());

    const node_modular_zefra_t zefra(L"Z", nullptr, L"");
    EXPECT_EQ(zefra.ring_time_, 15);
    EXPECT_EQ(zefra.call_time_, 60);
    EXPECT_EQ(zefra.alarm_type_, 1);
    EXPECT_EQ(zefra.aux_, 0);
    EXPECT_EQ(zefra.notify_, 0u);
    EXPECT_EQ(zefra.tunes_, 0u);
    EXPECT_EQ(zefra.tunes_extra_, 63u);
    EXPECT_EQ(zefra.language_, 9);
    EXPECT_EQ(zefra.shortcode_size_, 0u);
    EXPECT_EQ(zefra.color_, 1u);

    const node_modular_audio_lite_tarn_t lite(L"L", nullptr, L"");
    EXPECT_EQ(lite.ring_time_, 15);
    EXPECT_EQ(lite.call_time_, 60);
    EXPECT_EQ(lite.tunes_, 0u);
    EXPECT_EQ(lite.door_status_, 0);

    const node_modular_can_t can(L"C", nullptr, L"");
    EXPECT_EQ(can.color_, 1u);
    EXPECT_EQ(can.intensity_, 2u);
    EXPECT_EQ(can.aux_, 0);

    // Loader's construction: the same values, no name, no type.
    const node_modular_tarn_t loaded;
    EXPECT_TRUE(loaded.name_.empty());
    EXPECT_TRUE(loaded.type_name_.empty());
    EXPECT_EQ(loaded.language_, 9);
    EXPECT_EQ(loaded.osd_enabled_, 0);
}

TEST(modular_records, new_modules_start_with_their_defaults)
{
    const node_modular_display_t display(L"D", nullptr);
    EXPECT_EQ(display.name_, L"D");
    EXPECT_EQ(display.color_, 1u);
    EXPECT_EQ(display.intensity_, 2u);
    EXPECT_FALSE(display.standby_);
    EXPECT_EQ(display.standby_dimmer_, 0u);
    EXPECT_FALSE(display.alphanumeric_search_);
    EXPECT_EQ(display.src_division_steps_, 1u);
    EXPECT_EQ(display.plain_list_limit_, 4u);
    EXPECT_TRUE(display.message_.empty());

    EXPECT_EQ(node_modular_gorra_t(L"G", nullptr).shortcode_size_, 0u);

    const node_keyboard_t keyboard(L"K", nullptr, 9);
    EXPECT_EQ(keyboard.model_, 9);
    EXPECT_EQ(keyboard.search_type_, 0);
    EXPECT_EQ(keyboard.keyboard_layout_, 0);
    EXPECT_EQ(keyboard.search_group_, 0);
    EXPECT_EQ(keyboard.button_function_, 0);
}

TEST(modular_records, audio_only_models_start_without_an_on_screen_display)
{
    struct osd_case_t {
        const wchar_t* key;  // null: no device type
        bool zefra;
        std::int32_t osd;
    };
    const osd_case_t cases[] = {
        {L"plate-modra-a", false, -1},    {L"plate-modra-av", false, 0}, {L"plate-pavrov", false, 0},
        {L"plate-pavroa", false, 0},      {L"plate-modzefra-a", true, -1}, {L"plate-modzefra-av", true, 0},
        {L"plate-modzefra-a", false, 0},  {L"plate-modra-a", true, 0},   {nullptr, false, 0},
        {nullptr, true, 0},
    };
    for (const osd_case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.key ? std::string(c.key, c.key + std::wcslen(c.key)) : "no type")
                                        << (c.zefra ? " zefra" : " tarn"));
        std::unique_ptr<records_test::keyed_type_t> type(c.key ? new records_test::keyed_type_t(c.key) : nullptr);
        if (c.zefra)
            EXPECT_EQ(node_modular_zefra_t(L"P", type.get(), L"").osd_enabled_, c.osd);
        else
            EXPECT_EQ(node_modular_tarn_t(L"P", type.get(), L"").osd_enabled_, c.osd);
    }
}

TEST(modular_records, short_code_size_changes_only_on_a_panel_that_uses_short_codes)
{
    struct size_case_t {
        std::uint32_t held, offered, returned, kept;
    };
    const size_case_t cases[] = {{0, 4, 0, 0}, {3, 4, 3, 4}, {4, 0, 4, 0}, {5, 5, 5, 5}};
    for (const size_case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " <- " << c.offered);
        node_modular_zefra_t zefra;
        zefra.shortcode_size_ = c.held;
        AbstractShortCodeClass& panel = zefra;
        EXPECT_EQ(panel.update_shortcode_size(c.offered), c.returned);
        EXPECT_EQ(zefra.shortcode_size_, c.kept);
    }
}

namespace {

// One field change per row: the copy must differ from the original (or not, for the words
// that are not compared).
template <class Node>
struct records_change_t {
    const char* field;
    std::function<void(Node&)> change;
    bool differs = true;
};

template <class Node>
void records_expect_changes_detected(const Node& original, const std::vector<records_change_t<Node>>& changes)
{
    ASSERT_TRUE(*records_clone(original) == original);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.field);
        std::unique_ptr<Node> copy = records_clone(original);
        c.change(*copy);
        EXPECT_EQ(!(*copy == original), c.differs);
        // A clone of the changed node carries the change.
        EXPECT_TRUE(*records_clone(*copy) == *copy);
    }
}

} // namespace

TEST(modular_records, equality_sees_every_stored_field_and_clones_copy_them)
{
    records_test::keyed_type_t audio(L"plate-modra-a");
    const node_modular_tarn_t tarn(L"T", &audio, L"CC000001");
    records_expect_changes_detected<node_modular_tarn_t>(
        tarn, {{"name", [](auto& n) { n.name_ = L"X"; }},
               {"door open time", [](auto& n) { n.door_open_time_ = 5; }},
               {"identifier", [](auto& n) { n.identifier_ = L"CC000002"; }},
               {"tunes", [](auto& n) { n.tunes_ = 1; }},
               {"color", [](auto& n) { n.color_ = 3; }},
               {"intensity", [](auto& n) { n.intensity_ = 4; }},
               {"osd", [](auto& n) { n.osd_enabled_ = 1; }},
               {"door status", [](auto& n) { n.door_status_ = 2; }},
               {"plate active", [](auto& n) { n.plate_active_ = 2; }},
               {"open door", [](auto& n) { n.open_door_ = 1; }},
               {"standby", [](auto& n) { n.standby_ = true; }},
               {"ring", [](auto& n) { n.ring_time_ = 16; }},
               {"call", [](auto& n) { n.call_time_ = 59; }},
               {"alarm time", [](auto& n) { n.alarm_time_ = 30; }},
               {"alarm type", [](auto& n) { n.alarm_type_ = 0; }},
               {"language", [](auto& n) { n.language_ = 170; }}});

    const node_modular_zefra_t zefra(L"Z", nullptr, L"");
    records_expect_changes_detected<node_modular_zefra_t>(
        zefra, {{"notify", [](auto& n) { n.notify_ = 1; }},
                {"tunes", [](auto& n) { n.tunes_ = 8; }},
                {"second tones word", [](auto& n) { n.tunes_extra_ = 7; }, false},
                {"aux", [](auto& n) { n.aux_ = 48; }},
                {"osd", [](auto& n) { n.osd_enabled_ = -1; }},
                {"alarm time", [](auto& n) { n.alarm_time_ = 5; }},
                {"ring", [](auto& n) { n.ring_time_ = 30; }},
                {"door status", [](auto& n) { n.door_status_ = 3; }},
                {"intensity", [](auto& n) { n.intensity_ = 0; }},
                {"language", [](auto& n) { n.language_ = 7; }},
                {"short code size", [](auto& n) { n.shortcode_size_ = 4; }}});

    const node_modular_audio_lite_tarn_t lite(L"L", nullptr, L"");
    records_expect_changes_detected<node_modular_audio_lite_tarn_t>(
        lite, {{"tunes", [](auto& n) { n.tunes_ = 2; }},
               {"plate active", [](auto& n) { n.plate_active_ = 1; }},
               {"call", [](auto& n) { n.call_time_ = 90; }},
               {"intercom", [](auto& n) { n.intercom_enabled_ = true; }}});

    const node_modular_can_t can(L"C", nullptr, L"");
    records_expect_changes_detected<node_modular_can_t>(
        can, {{"aux", [](auto& n) { n.aux_ = 20; }},
              {"color", [](auto& n) { n.color_ = 0; }},
              {"address", [](auto& n) { n.address_ = 3; }}});

    const node_modular_display_t display(L"D", nullptr);
    records_expect_changes_detected<node_modular_display_t>(
        display, {{"name", [](auto& n) { n.name_ = L"E"; }},
                  {"color", [](auto& n) { n.color_ = 2; }},
                  {"intensity", [](auto& n) { n.intensity_ = 3; }},
                  {"standby", [](auto& n) { n.standby_ = true; }},
                  {"standby dimmer", [](auto& n) { n.standby_dimmer_ = 2; }},
                  {"alphanumeric search", [](auto& n) { n.alphanumeric_search_ = true; }},
                  {"division steps", [](auto& n) { n.src_division_steps_ = 3; }},
                  {"plain list limit", [](auto& n) { n.plain_list_limit_ = 12; }},
                  {"message", [](auto& n) { n.message_ = L"Welcome"; }},
                  {"retired language", [](auto& n) { n.language_ = 4; }, false}});

    const node_modular_gorra_t gorra(L"G", nullptr);
    records_expect_changes_detected<node_modular_gorra_t>(
        gorra, {{"short code size", [](auto& n) { n.shortcode_size_ = 4; }}});

    const node_keyboard_t keyboard(L"K", nullptr, 9);
    records_expect_changes_detected<node_keyboard_t>(
        keyboard, {{"model", [](auto& n) { n.model_ = 11; }},
                   {"search type", [](auto& n) { n.search_type_ = 2; }},
                   {"layout", [](auto& n) { n.keyboard_layout_ = 3; }},
                   {"search group", [](auto& n) { n.search_group_ = 1; }},
                   {"button function", [](auto& n) { n.button_function_ = 1; }}});

    records_expect_changes_detected<node_bf_t>(node_bf_t(L"B", nullptr),
                                               {{"name", [](auto& n) { n.name_ = L"C"; }}});
    records_expect_changes_detected<node_rfid_reader_t>(node_rfid_reader_t(L"R", nullptr),
                                                        {{"name", [](auto& n) { n.name_ = L"S"; }}});
}

TEST(modular_records, clones_carry_the_unstored_words)
{
    node_modular_zefra_t zefra(L"Z", nullptr, L"");
    EXPECT_EQ(records_clone(zefra)->tunes_extra_, 63u);
    zefra.tunes_extra_ = 7;
    zefra.open_door_ = 5;
    zefra.standby_ = true;
    zefra.edited_ = false;
    const auto copy = records_clone(zefra);
    EXPECT_EQ(copy->tunes_extra_, 7u);
    EXPECT_EQ(copy->open_door_, 5);
    EXPECT_TRUE(copy->get_standby());
    EXPECT_FALSE(copy->edited_);

    node_keyboard_t keyboard(L"K", nullptr, 11);
    keyboard.search_type_ = 1;
    keyboard.keyboard_layout_ = 5;
    keyboard.search_group_ = 2;
    keyboard.button_function_ = 3;
    const auto keys = records_clone(keyboard);
    EXPECT_EQ(keys->model_, 11);
    EXPECT_EQ(keys->search_type_, 1);
    EXPECT_EQ(keys->keyboard_layout_, 5);
    EXPECT_EQ(keys->search_group_, 2);
    EXPECT_EQ(keys->button_function_, 3);
}
