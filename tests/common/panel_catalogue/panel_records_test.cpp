// The stored records and the node operations of the entrance panel classes, their modules,
// the tradesman window and the translation node: the elements each class writes, save ->
// reload -> save giving the same bytes, records of older class versions, records of newer
// versions refused, and the operations the other layers rely on (short-code size, tone
// modes, icons, copies, the IP account, the Fastel lookup, the SIP user name).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/plant.hpp"
#include "devtypes/prog_value.hpp"
#include "gui/headless_factory.hpp"
#include "panels/install.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/sip_username.hpp"
#include "panels/translation_node.hpp"
#include "programming/fake_helper.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"
#include "support/restore.hpp"

using namespace plant;

namespace {

// A device type known by its key (not registered), with a product code and an icon.
struct records_type_t : doc::device_type_info_t {
    explicit records_type_t(std::wstring key, int code = 0) : key_(std::move(key)), code_(code) {}
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_icon() const override { return L"icon-" + key_; }
    int get_product_code() const override { return code_; }
    std::wstring key_;
    int code_;
};

template <class Node>
Node* records_find(const plant_t& plant)
{
    Node* found = nullptr;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        if (!found && typeid(plant.data(v)) == typeid(Node))
            found = static_cast<Node*>(&plant.data(v));
    });
    return found;
}

// The node services as the test found them, then the panels layer installed.
struct records_services_t {
    records_services_t() { install_panels(); }
    test::restore_t<node_services_t> saved{node_services()};
};

// A Plim plant holding one node of every class of the layer, each away from its defaults.
struct records_plant_t : records_services_t {
    // `keep`: the export keys of the classes to add (empty: all).
    explicit records_plant_t(std::vector<std::string> keep = {})
        : keep_(std::move(keep)), document(doc::document_plim_t::create(false))
    {
        auto plim = boost::make_shared<node_plate_plim_t>(L"Plim", &plim_type, L"AB0001");
        plim->door_open_time_ = 7;
        plim->intercom_enabled_ = true;
        plim->alarm_time_ = 45;
        plim->alarm_type_ = 0;
        plim->osd_enabled_ = 1;
        plim->shortcode_size_ = 4;
        plim->tunes_enabled_ = 0x36;
        plim->aux_ = 48;
        plim->notify_ = 0xFFFFFFFFu;
        add("node_plate_plim_t", plim);

        auto tarn = boost::make_shared<node_plate_tarn_t>(L"Tarn", &tarn_type, L"CB0001");
        tarn->call_time_ = 45;
        tarn->ring_time_ = 20;
        tarn->door_open_time_ = 9;
        tarn->alarm_time_ = 30;
        tarn->alarm_type_ = 0;
        tarn->osd_enabled_ = 1;
        tarn->shortcode_size_ = 5;
        tarn->tunes_enabled_ = 0x10;
        add("node_plate_tarn_t", tarn);

        // Built for loading, so no language lookup runs; the type key set by hand.
        auto vrel = boost::make_shared<node_plate_vrel_t>();
        vrel->name_ = L"Vrel";
        vrel->type_name_ = L"plate_vrel_av";
        vrel->identifier_ = L"VR0001";
        vrel->aux_ = 3;
        vrel->date_enabled_ = 19;
        vrel->text_lang_ = L"it";
        vrel->vocal_lang_ = L"fr\u00e7\U0001F600";
        vrel->hide_users_ = 1;
        add("node_plate_vrel_t", vrel);

        auto ip = boost::make_shared<node_plate_ip_t>(L"IP", &ip_type, L"1A2B3C");
        ip->ip_ = L"192.168.1.20";
        ip->ip_mode_ = 1;
        ip->account_ = L"00800000005";
        ip->call_time_ = 120;
        ip->ring_time_ = 40;
        ip->master_ = 1;
        ip->door_status_ = 2;
        ip->plate_active_ = 1;
        ip->open_door_ = 3;
        ip->standby_ = true;
        ip->make_backup_ = false;
        ip->forw_time_ = 25;
        ip->color_ = 0;
        ip->intensity_ = 4;
        ip->aux_broadcast_ = true;
        ip->language_ = 170;
        ip->shortcode_size_ = 3;
        add("node_plate_ip_t", ip);

        auto kelvane = boost::make_shared<node_plate_kelvane_t>(L"Kelvane", &kelvane_type, L"KE0001");
        kelvane->ip_ = L"10.0.0.2";
        kelvane->language_ = 36;
        add("node_plate_kelvane_t", kelvane);

        auto modip = boost::make_shared<node_plate_modular_ip_t>(L"ModIP", &modip_type, L"MO0001");
        modip->color_ = 0;
        modip->intensity_ = 3;
        add("node_plate_modular_ip_t", modip);

        add("node_gorra_module_t", boost::make_shared<node_gorra_module_t>(L"Gorra", &gorra_type));

        auto fastel = boost::make_shared<node_fastel_module_t>(L"Fastel", &fastel_type);
        fastel->language_ = 12;
        fastel->message_ = L"Line one\nL\u00edne \U0001F600";
        add("node_fastel_module_t", fastel);

        auto tradesman = boost::make_shared<node_tradesman_t>(L"Trade", &tradesman_type);
        for (int day = 0; day < node_tradesman_t::day_count; ++day) {
            tradesman->start_time_[day] = 3600 * (day + 1);
            tradesman->end_time_[day] = 3600 * (day + 10);
        }
        add("node_tradesman_t", tradesman);

        auto translation = boost::make_shared<node_translation_t>(L"Texts", &translation_type);
        translation->translation_ = {L"English", L"CALLING \u2026", L"", L"WELCOME "};
        translation->is_parent_fastel_ = false;
        add("node_translation_t", translation);
    }

    void add(const std::string& key, boost::shared_ptr<vertex_data_t> node)
    {
        if (keep_.empty() || std::find(keep_.begin(), keep_.end(), key) != keep_.end())
            document->plant_.add_vertex(std::move(node));
    }

    std::vector<std::string> keep_;
    records_type_t plim_type{L"plate_plim_a", 5}, tarn_type{L"plate_tarn_av"}, ip_type{L"plate_ip_a"},
        kelvane_type{L"plate-kelvane"}, modip_type{L"plate-modip-av"}, gorra_type{L"gorra_module"},
        fastel_type{L"module-combo"}, tradesman_type{L"tradesman"}, translation_type{L"text_transl"};
    std::unique_ptr<doc::document_t> document;
};

// Every node of `loaded` equal to its original (the IP panel's unstored fields aside).
void records_expect_reloaded(const plant_t& original, const plant_t& loaded)
{
    auto expect_same = [&](auto* typed) {
        using node_t = std::remove_pointer_t<decltype(typed)>;
        const node_t* before = records_find<node_t>(original);
        const node_t* after = records_find<node_t>(loaded);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr) << typeid(node_t).name();
        EXPECT_TRUE(*after == *before) << typeid(node_t).name();
        EXPECT_EQ(after->type_name_, before->type_name_);
    };
    expect_same(static_cast<node_plate_plim_t*>(nullptr));
    expect_same(static_cast<node_plate_tarn_t*>(nullptr));
    expect_same(static_cast<node_plate_vrel_t*>(nullptr));
    expect_same(static_cast<node_plate_ip_t*>(nullptr));
    expect_same(static_cast<node_plate_kelvane_t*>(nullptr));
    expect_same(static_cast<node_plate_modular_ip_t*>(nullptr));
    expect_same(static_cast<node_fastel_module_t*>(nullptr));
    expect_same(static_cast<node_tradesman_t*>(nullptr));
    expect_same(static_cast<node_translation_t*>(nullptr));
    EXPECT_NE(records_find<node_gorra_module_t>(loaded), nullptr);
    // Times of closed days are not compared by the class; the file keeps them all.
    const auto* trade = records_find<node_tradesman_t>(loaded);
    EXPECT_EQ(trade->start_time_[6], 7 * 3600);
    EXPECT_EQ(trade->end_time_[0], 10 * 3600);
}

// An old tradesman record of the Vrel panel, with `count` entries in its first array.
std::string records_trade(int count)
{
    std::string xml = "<trade_ class_id=\"40\" tracking_level=\"0\" version=\"0\"><enabled>1</enabled><start_time>";
    xml += "<count>" + std::to_string(count) + "</count>";
    for (int i = 0; i < count; ++i)
        xml += "<item>" + std::to_string(3600 * i) + "</item>";
    xml += "</start_time><end_time><count>7</count>";
    for (int i = 0; i < 7; ++i)
        xml += "<item>" + std::to_string(7200 * i) + "</item>";
    return xml + "</end_time></trade_>";
}

const std::vector<std::string> records_ip_elements = {
    "node_plate_plim_t", "ip_",        "ip_mode_",    "account_", "call_time_", "ring_time_",
    "master_",           "door_status_", "plate_active_", "open_door_", "standby_", "make_backup_",
    "forw_time_",        "color_",     "intensity_",  "aux_broadcast_", "language_"};
const std::vector<std::string> records_tarn_elements = {
    "node_plate_t", "call_time_",  "ring_time_",      "door_open_time_", "alarm_time_",
    "alarm_type_",  "osd_enabled_", "shortcode_size_", "tunes_enabled_"};

std::string records_save(doc::document_t& document, const std::string& path)
{
    doc::save_document_file(document, from_utf8(path));
    return test::read_bytes(path);
}

} // namespace

TEST(panel_records, each_class_writes_its_elements_after_its_base_element_in_order)
{
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    records_plant_t fx;
    const std::string xml = records_save(*fx.document, temp.path("plant.quor-zefra"));

    struct order_case_t {
        std::string key;
        std::string version;
        std::vector<std::string> elements;
    };
    const order_case_t cases[] = {
        {"node_plate_plim_t", "4",
         {"node_plate_t", "door_open_time_", "alarm_time_", "alarm_type_", "osd_enabled_", "shortcode_size_",
          "tunes_enabled_", "aux_", "notify_"}},
        {"node_plate_tarn_t", "2", records_tarn_elements},
        {"node_plate_vrel_t", "2", {"node_plate_plim_t", "text_lang_", "vocal_lang_", "date_enabled_", "hide_users_"}},
        {"node_plate_ip_t", "8", records_ip_elements},
        {"node_plate_kelvane_t", "0", {"node_plate_ip_t"}},
        {"node_plate_modular_ip_t", "0", {"node_plate_ip_t"}},
        {"node_gorra_module_t", "0", {"node_named_t"}},
        {"node_fastel_module_t", "0", {"node_gorra_module_t", "language_", "message_"}},
        {"node_tradesman_t", "0", {"node_named_t", "start_time_", "end_time_"}},
        {"node_translation_t", "1", {"node_named_t", "translation_", "is_parent_fastel_"}},
    };
    for (const order_case_t& c : cases)
        test::expect_record(xml, c.key, c.version, c.elements);

    // The Plim panel's door-open time is in its base element and after it.
    const test::record_span_t plim = test::record_object(xml, "node_plate_plim_t");
    const test::record_span_t plate = test::record_element(xml, "node_plate_t", plim.body, plim.end);
    EXPECT_NE(xml.find("<door_open_time_>7</door_open_time_>", plate.body), std::string::npos);
    EXPECT_LT(xml.find("<door_open_time_>7</door_open_time_>", plate.body), plate.end);
    EXPECT_NE(xml.find("<door_open_time_>7</door_open_time_>", plate.end), std::string::npos);
    EXPECT_NE(xml.find("<notify_>4294967295</notify_>"), std::string::npos);

    // A tradesman day array: "count" 7 and seven "item".
    const test::record_span_t trade = test::record_object(xml, "node_tradesman_t");
    const test::record_span_t start = test::record_element(xml, "start_time_", trade.body, trade.end);
    const std::vector<std::string> days = test::record_children(xml, start);
    EXPECT_EQ(days, (std::vector<std::string>{"count", "item", "item", "item", "item", "item", "item", "item"}));
    EXPECT_LT(xml.find("<item>3600</item>", start.body), xml.find("<item>7200</item>", start.body));
    EXPECT_NE(xml.find("<count>7</count>", start.body), std::string::npos);
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << xml.substr(start.start, start.end - start.start);
    // The saved Vrel panel has no old tradesman record.
    EXPECT_EQ(xml.find("trade_"), std::string::npos);
}

namespace {
struct records_form_t {
    const char* name;
    const char* file;  // null: the backup stream
};
void PrintTo(const records_form_t& f, std::ostream* os) { *os << f.name; }
} // namespace

class panel_records_forms : public ::testing::TestWithParam<records_form_t> {};

TEST_P(panel_records_forms, save_reload_save_gives_the_same_bytes_and_the_same_nodes)
{
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    records_plant_t fx;
    const test::record_round_trip_t trip =
        test::record_round_trip(*fx.document, GetParam().file ? temp.path(GetParam().file) : std::string());
    ASSERT_TRUE(trip.loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    if (GetParam().file) {
        ASSERT_TRUE(trip.again);
        records_expect_reloaded(fx.document->plant_, trip.again->plant_);
    }
    EXPECT_FALSE(trip.first.empty());
    EXPECT_EQ(trip.first, trip.second);
    records_expect_reloaded(fx.document->plant_, trip.loaded->plant_);
}

INSTANTIATE_TEST_SUITE_P(forms, panel_records_forms,
                         ::testing::Values(records_form_t{"xml_file", "plant.quor-zefra"},
                                           records_form_t{"text_file", "plant.txt"},
                                           records_form_t{"backup_stream", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(panel_records, older_records_keep_the_loading_values_of_missing_elements_and_newer_ones_are_refused)
{
    gui::headless::environment_t env;
    test::temp_folder_t temp;

    struct version_case_t {
        const char* name;
        test::record_edit_t edit;
        bool loads;
        std::function<void(const plant_t&)> check;
    };
    const version_case_t cases[] = {
        {"plim: the door-open time after the base wins",
         {"node_plate_plim_t", "4", {}, {}, {}, "<door_open_time_>7<", "<door_open_time_>3<"}, true,
         [](const plant_t& p) { EXPECT_EQ(records_find<node_plate_plim_t>(p)->door_open_time_, 7); }},
        {"plim 2", {"node_plate_plim_t", "2", {"aux_", "notify_"}}, true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_plim_t>(p);
             EXPECT_EQ(n->aux_, 0u);
             EXPECT_EQ(n->notify_, 0u);
             EXPECT_EQ(n->shortcode_size_, 4u);
             EXPECT_EQ(n->tunes_enabled_, 0x36u);
         }},
        {"plim 3", {"node_plate_plim_t", "3", {"notify_"}}, true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_plim_t>(p);
             EXPECT_EQ(n->aux_, 48u);
             EXPECT_EQ(n->notify_, 0u);
         }},
        {"tarn 0",
         {"node_plate_tarn_t", "0", {"alarm_time_", "alarm_type_", "osd_enabled_", "shortcode_size_", "tunes_enabled_"}},
         true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_tarn_t>(p);
             EXPECT_EQ(n->alarm_type_, 1u);
             EXPECT_EQ(n->alarm_time_, 0u);
             EXPECT_EQ(n->call_time_, 45);
             EXPECT_EQ(n->ring_time_, 20);
             EXPECT_EQ(n->door_open_time_, 9);
         }},
        {"vrel 3 with an old tradesman record", {"node_plate_vrel_t", "3", {}, records_trade(7)}, true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_vrel_t>(p);
             EXPECT_EQ(n->date_enabled_, 19u);
             EXPECT_EQ(n->hide_users_, 1u);
             EXPECT_EQ(n->text_lang_, L"it");
         }},
        {"vrel 3 with 8 days", {"node_plate_vrel_t", "3", {}, records_trade(8)}, false, nullptr},
        {"vrel 0", {"node_plate_vrel_t", "0", {"text_lang_", "vocal_lang_", "date_enabled_", "hide_users_"}}, true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_vrel_t>(p);
             EXPECT_TRUE(n->text_lang_.empty());
             EXPECT_EQ(n->date_enabled_, 0u);
             EXPECT_EQ(n->aux_, 3u);
         }},
        {"ip 4",
         {"node_plate_ip_t", "4", {"open_door_", "standby_", "make_backup_", "forw_time_", "aux_broadcast_", "language_"}},
         true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_ip_t>(p);
             EXPECT_TRUE(n->make_backup_);
             EXPECT_EQ(n->forw_time_, 20);
             EXPECT_FALSE(n->aux_broadcast_);
             EXPECT_EQ(n->language_, 9);
             EXPECT_EQ(n->color_, 0u);
             EXPECT_EQ(n->intensity_, 4u);
             EXPECT_EQ(n->door_status_, 2);
         }},
        {"ip 6", {"node_plate_ip_t", "6", {"open_door_", "standby_"}}, true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_ip_t>(p);
             EXPECT_EQ(n->door_status_, 2);
             EXPECT_EQ(n->plate_active_, 1);
             EXPECT_EQ(n->open_door_, 0);
             EXPECT_FALSE(n->standby_);
             EXPECT_EQ(n->language_, 170);
             EXPECT_FALSE(n->make_backup_);
         }},
        {"ip 2", {"node_plate_ip_t", "2", {"door_status_", "plate_active_", "open_door_", "standby_", "make_backup_",
                                           "forw_time_", "color_", "intensity_", "aux_broadcast_", "language_"}},
         true,
         [](const plant_t& p) {
             const auto* n = records_find<node_plate_ip_t>(p);
             EXPECT_EQ(n->master_, 1u);
             EXPECT_EQ(n->door_status_, 0);
             EXPECT_EQ(n->color_, 1u);
             EXPECT_EQ(n->intensity_, 1u);
         }},
        {"translation 0", {"node_translation_t", "0", {"is_parent_fastel_"}}, true,
         [](const plant_t& p) {
             const auto* n = records_find<node_translation_t>(p);
             EXPECT_TRUE(n->is_parent_fastel_);
             EXPECT_EQ(n->translation_.size(), 4u);
         }},
        {"tradesman with 8 days", {"node_tradesman_t", "0", {}, {}, {}, "<count>7</count>", "<count>8</count><item>1</item>"},
         false, nullptr},
        {"plim 5", {"node_plate_plim_t", "5"}, false, nullptr},
        {"tarn 3", {"node_plate_tarn_t", "3"}, false, nullptr},
        {"vrel 4, even with the old tradesman record", {"node_plate_vrel_t", "4", {}, records_trade(7)}, false, nullptr},
        {"ip 9", {"node_plate_ip_t", "9"}, false, nullptr},
        {"kelvane 1", {"node_plate_kelvane_t", "1"}, false, nullptr},
        {"modular ip 1", {"node_plate_modular_ip_t", "1"}, false, nullptr},
        {"gorra 1", {"node_gorra_module_t", "1"}, false, nullptr},
        {"fastel 1", {"node_fastel_module_t", "1"}, false, nullptr},
        {"tradesman 1", {"node_tradesman_t", "1"}, false, nullptr},
        {"translation 2", {"node_translation_t", "2"}, false, nullptr},
    };
    for (const version_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // A class's version is stored once per file: the plant holds only the edited class,
        // so no other record carries its base with the newer elements.
        records_plant_t fx({c.edit.key});
        const std::string xml = records_save(*fx.document, temp.path("plant.quor-zefra"));
        std::unique_ptr<doc::document_t> loaded =
            test::open_edited_record(env, temp.path("edited.quor-zefra"), xml, c.edit, c.loads);
        if (!loaded)
            continue;
        c.check(loaded->plant_);
        // Saved again: the current version with every current element.
        const std::string again = records_save(*loaded, temp.path("saved.quor-zefra"));
        if (c.edit.key == "node_plate_ip_t") {
            EXPECT_EQ(test::record_children(again, test::record_object(again, c.edit.key)), records_ip_elements);
        }
        if (c.edit.key == "node_plate_tarn_t") {
            EXPECT_EQ(test::record_children(again, test::record_object(again, c.edit.key)), records_tarn_elements);
        }
        EXPECT_EQ(again.find("trade_"), std::string::npos);
    }
}

// ---- node operations ---------------------------------------------------------------------------

TEST(panel_records, short_code_size_changes_only_on_a_panel_that_uses_short_codes)
{
    struct size_case_t {
        std::uint32_t held, offered, returned, kept;
    };
    const size_case_t cases[] = {{0, 6, 0, 0}, {4, 6, 4, 6}, {7, 1, 7, 1}};
    for (const size_case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " <- " << c.offered);
        node_plate_plim_t plim;
        node_plate_tarn_t tarn;
        node_plate_ip_t ip;
        plim.shortcode_size_ = tarn.shortcode_size_ = ip.shortcode_size_ = c.held;
        for (AbstractShortCodeClass* panel : {static_cast<AbstractShortCodeClass*>(&plim),
                                              static_cast<AbstractShortCodeClass*>(&tarn),
                                              static_cast<AbstractShortCodeClass*>(&ip)})
            EXPECT_EQ(panel->update_shortcode_size(c.offered), c.returned);
        EXPECT_EQ(plim.shortcode_size_, c.kept);
        EXPECT_EQ(tarn.shortcode_size_, c.kept);
        EXPECT_EQ(ip.shortcode_size_, c.kept);
    }
}

TEST(panel_records, tone_modes_of_the_ip_panel_follow_the_tone_bits)
{
    struct tone_case_t {
        std::uint32_t tunes, mode0, mode1, mode2;
    };
    const tone_case_t cases[] = {
        {0, 1, 1, 1}, {0x36, 0, 0, 0}, {0x10, 2, 1, 1}, {0x20, 2, 1, 1},
        {0x30, 0, 1, 1}, {0x04, 1, 0, 1}, {0x02, 1, 1, 0}, {0xFFFFFFC9u, 1, 1, 1},
    };
    for (const tone_case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.tunes);
        node_plate_kelvane_t panel;
        panel.tunes_enabled_ = c.tunes;
        node_plate_ip_t& ip = panel;
        EXPECT_EQ(ip.get_tone_mode_0(), c.mode0);
        EXPECT_EQ(ip.get_tone_mode_1(), c.mode1);
        EXPECT_EQ(ip.get_tone_mode_2(), c.mode2);
    }
}

TEST(panel_records, ip_panel_icons_put_master_before_the_type_icon_and_the_state_marker_before_both)
{
    records_type_t type(L"plate_ip_a");
    struct icon_case_t {
        std::uint32_t master;
        const wchar_t* identifier;
        bool edited;
        const wchar_t* icon;
    };
    const icon_case_t cases[] = {
        {1, L"1A2B3C", false, L"master-icon-plate_ip_a"},
        {0, L"1A2B3C", false, L"icon-plate_ip_a"},
        {7, L"", false, L"U-master-icon-plate_ip_a"},
        {1, L"1A2B3C", true, L"E-master-icon-plate_ip_a"},
        {0, L"", true, L"U-icon-plate_ip_a"},
    };
    for (const icon_case_t& c : cases) {
        node_plate_modular_ip_t panel(L"P", &type, c.identifier);
        panel.master_ = c.master;
        panel.edited_ = c.edited;
        EXPECT_EQ(panel.get_icon(nullptr, nullptr), c.icon);
    }
}

TEST(panel_records, copies_keep_their_class_and_every_field)
{
    gui::headless::environment_t env;
    records_plant_t fx;
    std::vector<std::string> classes;
    for_each_vertex(fx.document->plant_, [&](vertex_handle_t v) {
        const vertex_data_t& node = fx.document->plant_.data(v);
        std::unique_ptr<vertex_data_t> copy(node.clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(typeid(*copy), typeid(node));
        EXPECT_EQ(test::stored_record(*copy), test::stored_record(node)) << typeid(node).name();
        classes.push_back(typeid(node).name());
    });
    EXPECT_GE(classes.size(), 10u);
    // The identifier and the edited flag are copied as they are.
    node_plate_kelvane_t kelvane(L"K", nullptr, L"KE0009");
    kelvane.edited_ = false;
    std::unique_ptr<vertex_data_t> copy(kelvane.clone());
    auto* typed = dynamic_cast<node_plate_kelvane_t*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->identifier_, L"KE0009");
    EXPECT_FALSE(typed->edited_);
    EXPECT_TRUE(*typed == kelvane);
}

TEST(panel_records, equality_compares_every_stored_field_and_only_open_tradesman_days)
{
    const node_plate_ip_t base;
    EXPECT_TRUE(node_plate_ip_t() == base);
    const std::function<void(node_plate_ip_t&)> changes[] = {
        [](node_plate_ip_t& n) { n.master_ = 1; },          [](node_plate_ip_t& n) { n.standby_ = true; },
        [](node_plate_ip_t& n) { n.notify_ = 1; },          [](node_plate_ip_t& n) { n.account_ = L"1"; },
        [](node_plate_ip_t& n) { n.door_open_time_ = 3; },  [](node_plate_ip_t& n) { n.language_ = 1; },
        [](node_plate_ip_t& n) { n.forw_time_ = 1; },       [](node_plate_ip_t& n) { n.identifier_ = L"X"; },
    };
    for (const auto& change : changes) {
        node_plate_ip_t other;
        change(other);
        EXPECT_FALSE(other == base);
    }

    node_tradesman_t day_a, day_b;
    // Closed days compare equal whatever their times.
    day_a.start_time_[2] = 36000;
    day_a.end_time_[2] = 32400;
    EXPECT_TRUE(day_a == day_b);
    // An open day against a closed one, then two open days with other times.
    day_a.end_time_[2] = 39600;
    EXPECT_FALSE(day_a == day_b);
    day_b.start_time_[2] = 36000;
    day_b.end_time_[2] = 39660;
    EXPECT_FALSE(day_a == day_b);
    day_b.end_time_[2] = 39600;
    EXPECT_TRUE(day_a == day_b);
}

TEST(panel_records, panel_operations_answer_for_their_class)
{
    records_type_t tarn_type(L"corvane-4");
    const node_plate_tarn_t tarn(L"T", &tarn_type, L"");
    EXPECT_TRUE(tarn.is_tarn_plate());
    EXPECT_EQ(tarn.get_aux(), 0);
    EXPECT_EQ(tarn.call_time_, 60);
    EXPECT_EQ(tarn.ring_time_, 15);

    node_plate_plim_t plim;
    plim.aux_ = 48;
    EXPECT_FALSE(plim.is_tarn_plate());
    EXPECT_EQ(plim.get_aux(), 48);

    node_plate_ip_t ip;
    ip.ip_ = L"10.1.2.3";
    EXPECT_FALSE(ip.is_tarn_plate());
    EXPECT_EQ(ip.plate_extra_text(), L"10.1.2.3");
    EXPECT_EQ(static_cast<const aspect_ip_t&>(ip).get_ip_address(), "10.1.2.3");
    EXPECT_EQ(ip.ring_time_, 30u);
    EXPECT_EQ(ip.language_, 9);
    EXPECT_FALSE(node_plate_vrel_t().is_tarn_plate());
}

TEST(panel_records, programming_protocol_of_a_plim_panel_counts_special_codes_and_cameras)
{
    gui::headless::environment_t env;
    records_services_t services;
    std::vector<std::unique_ptr<records_type_t>> types;
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant_t& plant = document->plant_;
    struct protocol_case_t {
        int code;
        int cameras;
        int count;
    };
    const protocol_case_t cases[] = {{5, 0, 1}, {20, 2, 1}, {1, 0, 1}, {10, 0, 1}, {3, 2, 2}, {0, 0, 0}, {2, 1, 1}};
    for (const protocol_case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ", cameras " << c.cameras);
        types.push_back(std::make_unique<records_type_t>(L"plate_plim_va", c.code));
        auto node = boost::make_shared<node_plate_plim_t>(L"P", types.back().get(), L"");
        const vertex_handle_t panel = plant.add_vertex(node);
        const vertex_handle_t pad = add_own_pad(plant, panel, boost::make_shared<pad_t>(plimcamera_in_e, 4));
        for (int i = 0; i < c.cameras; ++i)
            plant.add_edge(pad, plant.add_vertex(boost::make_shared<node_named_t>(L"C", nullptr)), 0, attach_color_e);
        EXPECT_EQ(node->video_input_count(plant, panel), c.count);
        EXPECT_EQ(node->get_programming_protocol(plant, panel) != nullptr, c.count != 0);
    }
    // A Tarn panel has none.
    node_plate_tarn_t tarn;
    EXPECT_EQ(tarn.get_programming_protocol(plant, nullptr), nullptr);
}

TEST(panel_records, fastel_module_of_a_panel_is_the_first_category_60_child_only)
{
    gui::headless::environment_t env;
    records_services_t services;
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant_t& plant = document->plant_;
    auto make_panel = [&](std::vector<boost::shared_ptr<vertex_data_t>> children) {
        const vertex_handle_t panel = plant.add_vertex(boost::make_shared<node_plate_plim_t>());
        const vertex_handle_t pad = add_own_pad(plant, panel, boost::make_shared<pad_t>(module_combo_e, 4));
        for (auto& child : children)
            plant.add_edge(pad, plant.add_vertex(child), 0, attach_color_e);
        return panel;
    };
    const vertex_handle_t none = make_panel({});
    EXPECT_EQ(find_panel_fastel_module(plant, none), nullptr);

    auto fastel = boost::make_shared<node_fastel_module_t>(L"F", nullptr);
    fastel->message_ = L"one\ntwo";
    vertex_handle_t found_vertex = nullptr;
    const vertex_handle_t with = make_panel({fastel, boost::make_shared<node_fastel_module_t>(L"G", nullptr)});
    EXPECT_EQ(find_panel_fastel_module(plant, with, &found_vertex), fastel.get());
    EXPECT_EQ(&plant.data(found_vertex), fastel.get());
    EXPECT_EQ(fastel->message_lines(), (std::vector<std::wstring>{L"one", L"two"}));

    const vertex_handle_t gorra_first =
        make_panel({boost::make_shared<node_gorra_module_t>(L"K", nullptr), boost::make_shared<node_fastel_module_t>()});
    EXPECT_EQ(find_panel_fastel_module(plant, gorra_first), nullptr);

    // A translation applies to the module when the nearest vertex up the tree with a
    // category-68 child has a translation node first there.
    EXPECT_FALSE(has_fastel_translation(plant, found_vertex));
    const vertex_handle_t texts = add_own_pad(plant, with, boost::make_shared<pad_t>(fastel_transl_e, 2));
    plant.add_edge(texts, plant.add_vertex(boost::make_shared<node_translation_t>(L"T", nullptr)), 0, attach_color_e);
    EXPECT_TRUE(has_fastel_translation(plant, found_vertex));
    const vertex_handle_t other = add_own_pad(plant, gorra_first, boost::make_shared<pad_t>(fastel_transl_e, 2));
    plant.add_edge(other, plant.add_vertex(boost::make_shared<node_named_t>(L"N", nullptr)), 0, attach_color_e);
    EXPECT_FALSE(has_fastel_translation(plant, gorra_first));
}

TEST(panel_records, sip_user_names_follow_the_address_category)
{
    struct name_case_t {
        std::uint32_t address;
        const wchar_t* name;
    };
    const name_case_t cases[] = {
        {0xD80012, L"00400800018"}, {0xE70005, L"00700100005"}, {0x050000, L"00100500000"},
        {0x05FFFF, L"00100500000"}, {0xF00000, L"server00F00000"}, {0xF7ABCD, L"server00F7ABCD"},
        {0xF80001, L""},            {0xD20000, L""},               {0xE10000, L""},
        {0xD00007, L"00200000007"}, {0xD10002, L"00300100002"},    {0xD40001, L"00300400001"},
        {0xD7FFFF, L"00300765535"}, {0xDC0003, L"00401200003"},    {0xE00005, L"00800000005"},
        {0xE30004, L"00500000004"}, {0xE40009, L"00600000009"},    {0xE50007, L"00600100007"},
        {0xE60006, L"00700000006"}, {0xCF0001, L"00120700000"},    {0x000000, L"00100000000"},
        {0xD00000, L"00200000000"}, {0xD1FFFF, L"00300165535"},    {0xE30007, L"00500000007"},
        {0xE40007, L"00600000007"}, {0xF01000, L"server00F01000"}, {0xD3FFFF, L""},
        {0xE2FFFF, L""},            {0xE80000, L""},               {0xEFFFFF, L""},
        {0xF8FFFF, L""},            {0xF90000, L""},               {0xFFFFFF, L""},
    };
    for (const name_case_t& c : cases)
        EXPECT_EQ(net::make_sip_username(c.address), c.name) << std::hex << c.address;
}

TEST(panel_records, ip_account_is_set_once_on_insertion_undone_with_it_and_cleared_with_the_identifier)
{
    gui::headless::environment_t env;
    records_services_t services;
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    doc::document_t& doc = *document;

    auto panel = boost::make_shared<node_plate_ip_t>(L"IP", nullptr, L"1A2B3C");
    panel->address_ = 0xE00005;
    EXPECT_EQ(panel->format_address(), L"00800000005");
    const vertex_handle_t vertex = doc.add_vertex(panel);
    doc.end_transaction(doc, true, false);
    const std::size_t steps = doc.get_undo_list().size();

    panel->on_inserted(doc, vertex);
    doc.end_transaction(doc, true, false);
    auto* inserted = dynamic_cast<node_plate_ip_t*>(&doc.plant_.data(vertex));
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->account_, L"00800000005");
    EXPECT_EQ(doc.get_undo_list().size(), steps + 1);

    // The account now stays whatever the address.
    inserted->address_ = 0xE00009;
    EXPECT_EQ(inserted->format_address(), L"00800000005");
    // A panel that has an account keeps it.
    inserted->on_inserted(doc, vertex);
    doc.end_transaction(doc, true, false);
    EXPECT_EQ(doc.get_undo_list().size(), steps + 1);

    doc.undo(doc);
    inserted = dynamic_cast<node_plate_ip_t*>(&doc.plant_.data(vertex));
    EXPECT_TRUE(inserted->account_.empty());
    EXPECT_EQ(inserted->format_address(), L"00800000009");

    // Clearing the identifier empties the account and the master flag.
    inserted->set_account(L"00800000042");
    inserted->master_ = 1;
    inserted->clear_identifier();
    EXPECT_TRUE(inserted->identifier_.empty());
    EXPECT_TRUE(inserted->account_.empty());
    EXPECT_EQ(inserted->master_, 0u);
    EXPECT_EQ(inserted->set_account(L"x"), L"");
    EXPECT_EQ(inserted->set_account(L"y"), L"x");
}

TEST(panel_records, ip_account_of_an_inserted_panel_goes_through_the_installed_reservation)
{
    gui::headless::environment_t env;
    records_services_t services;
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    doc::document_t& doc = *document;
    std::vector<std::wstring> proposals;
    std::vector<vertex_handle_t> asked;
    test::restore_t reservation(plant::sip_account_reservation(),
                                [&](doc::document_t& d, const std::wstring& proposal, vertex_handle_t v) {
                                    EXPECT_EQ(&d, &doc);
                                    asked.push_back(v);
                                    proposals.push_back(proposal);
                                    return std::wstring(L"00800050006");
                                });

    auto panel = boost::make_shared<node_plate_ip_t>(L"IP", nullptr, L"1A2B3C");
    panel->address_ = 0xE00005;
    const vertex_handle_t vertex = doc.add_vertex(panel);
    doc.end_transaction(doc, true, false);
    panel->on_inserted(doc, vertex);
    doc.end_transaction(doc, true, false);
    EXPECT_EQ(proposals, std::vector<std::wstring>{L"00800000005"});
    EXPECT_EQ(asked, std::vector<vertex_handle_t>{vertex});
    EXPECT_EQ(dynamic_cast<node_plate_ip_t&>(doc.plant_.data(vertex)).account_, L"00800050006");

    // A panel with an account is not asked about.
    dynamic_cast<node_plate_ip_t&>(doc.plant_.data(vertex)).on_inserted(doc, vertex);
    EXPECT_EQ(proposals.size(), 1u);
    doc.undo(doc);
    EXPECT_TRUE(dynamic_cast<node_plate_ip_t&>(doc.plant_.data(vertex)).account_.empty());
}

TEST(panel_records, new_vrel_panels_take_the_configured_language_only_where_the_resources_offer_it)
{
    test::restore_t saved(panel_language_services());
    std::wstring configured;
    panel_language_services().configured_language = [&] { return configured; };
    panel_language_services().offers = [](const std::wstring& language, const std::wstring& file) {
        return language == L"it" && file == L"/default.txt";
    };
    records_type_t type(L"plate_vrel_a");
    struct language_case_t {
        const wchar_t* configured;
        const wchar_t* text;
        const wchar_t* vocal;
    };
    const language_case_t cases[] = {{L"it", L"it", L"en"}, {L"de", L"en", L"en"}, {L"", L"en", L"en"}};
    for (const language_case_t& c : cases) {
        configured = c.configured;
        const node_plate_vrel_t vrel(L"V", &type, L"");
        EXPECT_EQ(vrel.text_lang_, c.text);
        EXPECT_EQ(vrel.vocal_lang_, c.vocal);
    }
    // Built for loading: no lookup, both empty.
    const node_plate_vrel_t loaded;
    EXPECT_TRUE(loaded.text_lang_.empty());
    EXPECT_TRUE(loaded.vocal_lang_.empty());
}

TEST(panel_records, ip_programming_values_carry_the_language_once_per_display_or_button_module)
{
    // Only the language values of slot 40 are looked at: the common values (slot 37) add nothing.
    struct language_values_panel_t : node_plate_modular_ip_t {
        using node_plate_modular_ip_t::node_plate_modular_ip_t;
        void write_programming_values(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t&,
                                      std::uint32_t) override
        {
        }
    };
    gui::headless::environment_t env;
    records_services_t services;
    records_type_t display(L"plate-mod-dy"), buttons(L"plate-mod-bf"), keypad(L"plate-mod-kb");
    std::vector<std::unique_ptr<records_type_t>> types;
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant_t& plant = document->plant_;
    struct language_case_t {
        const wchar_t* key;
        std::size_t values;
    };
    const language_case_t cases[] = {
        {L"plate-kelvane", 2}, {L"plate-modip-a", 2}, {L"plate-modip-av", 2}, {L"plate_ip_a", 0}, {L"plate_ip_av", 0}};
    for (const language_case_t& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        types.push_back(std::make_unique<records_type_t>(c.key));
        auto panel = boost::make_shared<language_values_panel_t>(L"P", types.back().get(), L"");
        panel->language_ = 36;
        const vertex_handle_t vertex = plant.add_vertex(panel);
        const vertex_handle_t pad = add_own_pad(plant, vertex, boost::make_shared<pad_t>(module_combo_e, 8));
        for (records_type_t* type : {&display, &keypad, &buttons})
            plant.add_edge(pad, plant.add_vertex(boost::make_shared<node_named_t>(L"M", type)), 0, attach_color_e);
        test::fake_helper_t helper(document.get());
        net::prog_pool_t pool;
        panel->write_ip_programming_values(helper, vertex, pool);
        ASSERT_EQ(pool.values_.size(), c.values);
        for (const net::prog_value_t& value : pool.values_) {
            EXPECT_EQ(value.id(), ip_module_language_id);
            ASSERT_EQ(value.length(), 1u);
            EXPECT_EQ(value.data()[0], 36);
        }
    }
}
