// Stored records of the user, camera and I/O nodes: item order, class versions, round trips
// through the XML and text archives, and the operations the classes carry.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/archive_test_util.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/core/plant_fixture.hpp"
#include "core/archive_errors.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/encryption.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"

namespace {

using namespace plant;
using data_ptr_t = boost::shared_ptr<vertex_data_t>;
using bytes_t = std::vector<std::uint8_t>;

class key_type_t : public doc::device_type_info_t {
public:
    explicit key_type_t(const wchar_t* key) : key_(key) {}
    std::wstring get_type_key() const override { return key_; }

private:
    const wchar_t* key_;
};

// The element names of a record in the order written, from the XML of the object written
// through a base pointer (as plant files hold it).
std::vector<std::wstring> element_names(const std::wstring& xml)
{
    std::vector<std::wstring> names;
    for (std::size_t at = xml.find(L'<'); at != std::wstring::npos; at = xml.find(L'<', at + 1)) {
        if (xml[at + 1] == L'/' || xml[at + 1] == L'?' || xml[at + 1] == L'!')
            continue;
        const std::size_t end = xml.find_first_of(L" >", at);
        names.push_back(xml.substr(at + 1, end - at - 1));
    }
    return names;
}

// The own items of each class after its base part, and its class version and export key.
struct record_case_t {
    const char* what;
    data_ptr_t object;
    const wchar_t* key;
    unsigned version;
    std::vector<std::wstring> items;  // base item, then own items
};

std::vector<record_case_t> record_cases()
{
    return {
        {"alias", boost::make_shared<node_alias_t>(L"a", nullptr, 7), L"node_alias_t", 0, {L"node_named_t", L"vertex_"}},
        {"badge", boost::make_shared<node_badge_user_t>(L"b", nullptr, L""), L"node_badge_user_t", 2,
         {L"node_named_t", L"rfid_", L"manual_", L"id_", L"ircode_"}},
        {"code user", boost::make_shared<node_gsm_code_user_t>(L"c", nullptr), L"node_gsm_code_user_t", 0,
         {L"node_named_t", L"code_", L"group_", L"open_door_", L"aux_"}},
        {"phone user", boost::make_shared<node_gsm_phone_user_t>(L"p", nullptr), L"node_gsm_phone_user_t", 0,
         {L"node_named_t", L"phone_", L"order_", L"open_door_", L"aux_"}},
        {"ip camera", boost::make_shared<node_ip_camera_t>(L"i", nullptr), L"node_ip_camera_t", 1,
         {L"node_named_t", L"url_camera_", L"url_camera_secondary_"}},
        {"pilka", boost::make_shared<node_pilka_multi_user_t>(L"k", nullptr, L"x"), L"node_pilka_multi_user_t", 1,
         {L"node_named_t", L"id_"}},
        {"camera", boost::make_shared<node_camera_t>(L"c", nullptr), L"node_camera_t", 2,
         {L"node_addressable_t", L"aux_"}},
        {"marlo", boost::make_shared<node_user_marlo_t>(L"m", nullptr), L"node_user_marlo_t", 1,
         {L"node_addressable_t", L"call_code_"}},
        {"selector", boost::make_shared<node_camera_selector_t>(L"s", nullptr, L"123456"), L"node_camera_selector_t", 0,
         {L"node_physical_t"}},
        {"input", boost::make_shared<node_input_t>(L"1", nullptr), L"node_input_t", 1,
         {L"node_named_t", L"input_", L"publish_"}},
        {"code input", boost::make_shared<node_input_code_t>(L"1", nullptr), L"node_input_code_t", 0,
         {L"node_input_t", L"code_"}},
        {"badge input", boost::make_shared<node_input_rfid_t>(L"1", nullptr), L"node_input_rfid_t", 0,
         {L"node_input_code_t"}},
        {"relay", boost::make_shared<node_relay_t>(L"1", nullptr), L"node_relay_t", 3,
         {L"node_named_t", L"time_", L"publish_", L"address_"}},
        {"numbered relay", boost::make_shared<node_relay2_t>(L"r", nullptr, 3), L"node_relay2_t", 1,
         {L"node_named_t", L"number_", L"time_"}},
        {"aux event", boost::make_shared<node_relay_event_aux_t>(L"e", nullptr, 48u), L"node_relay_event_aux_t", 0,
         {L"node_relay_event_t"}},
        {"door event", boost::make_shared<node_relay_event_door_t>(L"e", nullptr, 32u), L"node_relay_event_door_t", 0,
         {L"node_relay_event_t"}},
        {"input event", boost::make_shared<node_relay_event_input_t>(L"e", nullptr, 34u), L"node_relay_event_input_t",
         0, {L"node_relay_event_t"}},
        {"intercom event", boost::make_shared<node_relay_event_intercom_t>(L"e", nullptr, 20u),
         L"node_relay_event_intercom_t", 0, {L"node_relay_event_t"}},
        {"jw16e", boost::make_shared<node_module_jw16e_t>(L"j", nullptr), L"node_module_jw16e_t", 0,
         {L"node_addressable_t", L"identifier_", L"aux_"}},
        {"tsn08", boost::make_shared<node_module_tsn08_t>(L"t", nullptr, L"1"), L"node_module_tsn08_t", 0,
         {L"node_physical_t"}},
        {"gresk3", boost::make_shared<node_gresk3plim_t>(L"g", nullptr, L"1"), L"node_gresk3plim_t", 0,
         {L"node_physical_t"}},
    };
}

TEST(UserIoNodeRecords, KeyVersionAndItemOrder)
{
    for (const record_case_t& c : record_cases()) {
        const std::wstring xml = test::save_xml(c.object, "data_");
        const std::wstring head = std::wstring(L"class_name=\"") + c.key + L"\"";
        const std::size_t at = xml.find(head);
        ASSERT_NE(at, std::wstring::npos) << c.what << "\n" << xml;
        const std::size_t tag_end = xml.find(L'>', at);
        EXPECT_NE(xml.substr(at, tag_end - at).find(L"version=\"" + std::to_wstring(c.version) + L"\""),
                  std::wstring::npos)
            << c.what << "\n" << xml;

        // The record's direct items: the base item first, then the own items, in order.
        std::vector<std::wstring> direct;
        const std::size_t base_close = xml.find(L"</" + c.items[0] + L">", tag_end);
        ASSERT_NE(base_close, std::wstring::npos) << c.what;
        EXPECT_EQ(element_names(xml.substr(tag_end)).front(), c.items[0]) << c.what;
        direct.push_back(c.items[0]);
        const std::vector<std::wstring> after = element_names(xml.substr(base_close));
        for (const std::wstring& name : after)
            if (name != L"data_")
                direct.push_back(name);
        EXPECT_EQ(direct, c.items) << c.what;
    }
}

TEST(UserIoNodeRecords, RoundTripsKeepClassAndFields)
{
    vfs::reset_encryption_key();
    auto badge = boost::make_shared<node_badge_user_t>(L"Badge \u00e8", nullptr, L"12\t34");
    badge->id_ = 9;
    badge->exchange_ircode(vfs::encrypt_text(L"AB"));
    auto code_user = boost::make_shared<node_gsm_code_user_t>(L"Code", nullptr);
    code_user->code_ = L"1234";
    code_user->group_ = L"258";
    code_user->aux_ = true;
    auto phone = boost::make_shared<node_gsm_phone_user_t>(L"Phone", nullptr);
    phone->phone_ = L"+39\U0001F600";
    phone->order_ = L"3";
    phone->open_door_ = true;
    auto marlo = boost::make_shared<node_user_marlo_t>(L"Flat", nullptr);
    marlo->set_address(0x0102);
    marlo->call_code_ = L"0012";
    auto camera = boost::make_shared<node_camera_t>(L"Cam", nullptr);
    camera->aux_ = 48;
    auto ipcam = boost::make_shared<node_ip_camera_t>(L"IP", nullptr);
    ipcam->url_camera_ = L"rtsp://a";
    ipcam->url_camera_secondary_ = L"rtsp://b";
    auto input = boost::make_shared<node_input_rfid_t>(L"5", nullptr);
    input->input_ = 5;
    input->publish_ = 4;
    input->code_ = L"ABCD";
    auto relay = boost::make_shared<node_relay_t>(L"1", nullptr);
    relay->time_ = 133;
    relay->address_ = 7;
    relay->publish_ = 2;
    auto relay2 = boost::make_shared<node_relay2_t>(L"R", nullptr, 15);
    relay2->time_ = 4;
    auto jw = boost::make_shared<node_module_jw16e_t>(L"J", nullptr);
    jw->identifier_ = L"16777215";
    jw->aux_ = 81;
    jw->set_address(0x100);

    for (auto round_trip : {+[](const data_ptr_t& d) {
                                data_ptr_t back;
                                test::load_xml(test::save_xml(d, "data_"), back, "data_");
                                return back;
                            },
                            +[](const data_ptr_t& d) {
                                data_ptr_t back;
                                test::load_text(test::save_text(d), back);
                                return back;
                            }}) {
        auto b = boost::dynamic_pointer_cast<node_badge_user_t>(round_trip(badge));
        ASSERT_TRUE(b);
        EXPECT_TRUE(*b == *badge);
        EXPECT_EQ(b->id_, 9u);
        EXPECT_EQ(b->get_identifier(), L"34 12 AB");
        auto c = boost::dynamic_pointer_cast<node_gsm_code_user_t>(round_trip(code_user));
        ASSERT_TRUE(c);
        EXPECT_TRUE(*c == *code_user);
        auto p = boost::dynamic_pointer_cast<node_gsm_phone_user_t>(round_trip(phone));
        ASSERT_TRUE(p);
        EXPECT_TRUE(*p == *phone);
        auto m = boost::dynamic_pointer_cast<node_user_marlo_t>(round_trip(marlo));
        ASSERT_TRUE(m);
        EXPECT_TRUE(*m == *marlo);
        auto cam = boost::dynamic_pointer_cast<node_camera_t>(round_trip(camera));
        ASSERT_TRUE(cam);
        EXPECT_TRUE(*cam == *camera);
        auto ip = boost::dynamic_pointer_cast<node_ip_camera_t>(round_trip(ipcam));
        ASSERT_TRUE(ip);
        EXPECT_EQ(ip->get_url(), L"rtsp://a rtsp://b");
        auto in = boost::dynamic_pointer_cast<node_input_rfid_t>(round_trip(input));
        ASSERT_TRUE(in);
        EXPECT_TRUE(*in == *input);
        EXPECT_EQ(in->input_, 5u);
        EXPECT_EQ(in->access_kind(), 12u);
        auto r = boost::dynamic_pointer_cast<node_relay_t>(round_trip(relay));
        ASSERT_TRUE(r);
        EXPECT_TRUE(*r == *relay);
        auto r2 = boost::dynamic_pointer_cast<node_relay2_t>(round_trip(relay2));
        ASSERT_TRUE(r2);
        EXPECT_TRUE(*r2 == *relay2);
        auto j = boost::dynamic_pointer_cast<node_module_jw16e_t>(round_trip(jw));
        ASSERT_TRUE(j);
        EXPECT_TRUE(*j == *jw);
        auto ev = boost::dynamic_pointer_cast<node_relay_event_intercom_t>(
            round_trip(boost::make_shared<node_relay_event_intercom_t>(L"E", nullptr, 20u)));
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->type_, 20u);
    }
}

// Records refused or read by older rules are read by value: Boost does not free an object
// it allocated for a pointer whose record then fails.
template <class T>
std::wstring with_version(const T& object, unsigned current, unsigned stored)
{
    std::wstring xml = test::save_xml(object, "node");
    EXPECT_TRUE(test::replace_once(xml, L"version=\"" + std::to_wstring(current) + L"\"",
                                   L"version=\"" + std::to_wstring(stored) + L"\"", L"<node "));
    return xml;
}

template <class T>
void expect_newer_refused(const T& object, unsigned current)
{
    T back;
    EXPECT_THROW(test::load_xml(with_version(object, current, current + 1), back, "node"), archive_version_error_t)
        << typeid(T).name();
}

TEST(UserIoNodeRecords, NewerClassVersionsAreRefused)
{
    expect_newer_refused(node_gsm_code_user_t(L"c", nullptr), 0);
    expect_newer_refused(node_gsm_phone_user_t(L"p", nullptr), 0);
    expect_newer_refused(node_user_marlo_t(L"m", nullptr), 1);
    expect_newer_refused(node_badge_user_t(L"b", nullptr, L""), 2);
    expect_newer_refused(node_camera_t(L"c", nullptr), 2);
    expect_newer_refused(node_relay_t(L"r", nullptr), 3);
    expect_newer_refused(node_input_t(L"i", nullptr), 1);
    expect_newer_refused(node_relay2_t(L"r", nullptr), 1);
}

// Removes the element `name` (with its content) from the first record of the XML.
void erase_item(std::wstring& xml, const std::wstring& name)
{
    const std::size_t from = xml.find(L"<" + name + L">");
    const std::wstring close = L"</" + name + L">";
    const std::size_t to = xml.find(close);
    ASSERT_NE(from, std::wstring::npos) << name;
    xml.erase(from, to + close.size() - from);
}

TEST(UserIoNodeRecords, OlderVersionsReadTheirItemsOnly)
{
    {
        node_badge_user_t badge(L"b", nullptr, L"");
        badge.id_ = 4;
        badge.ircode_ = L"00";
        std::wstring xml = with_version(badge, 2, 1);
        erase_item(xml, L"ircode_");
        node_badge_user_t back;
        test::load_xml(xml, back, "node");
        EXPECT_EQ(back.id_, 4u);
        EXPECT_EQ(back.ircode_, L"");
    }
    {
        node_user_marlo_t marlo(L"m", nullptr);
        marlo.call_code_ = L"12";
        std::wstring xml = with_version(marlo, 1, 0);
        erase_item(xml, L"call_code_");
        node_user_marlo_t back;
        test::load_xml(xml, back, "node");
        EXPECT_EQ(back.call_code_, L"");
    }
    {
        node_input_t input(L"i", nullptr);
        input.publish_ = 2;
        std::wstring xml = with_version(input, 1, 0);
        erase_item(xml, L"publish_");
        node_input_t back;
        test::load_xml(xml, back, "node");
        EXPECT_EQ(back.publish_, 0u);
    }
    {
        node_relay2_t relay(L"r", nullptr, 2);
        relay.time_ = 9;
        std::wstring xml = with_version(relay, 1, 0);
        erase_item(xml, L"time_");
        node_relay2_t back;
        test::load_xml(xml, back, "node");
        EXPECT_EQ(back.number_, 2u);
        EXPECT_EQ(back.time_, 1u);
    }
}

TEST(UserIoNodeRecords, CameraVersionOneReadsAuxUnlessTheSwitchIsSet)
{
    node_camera_t camera(L"c", nullptr);
    camera.aux_ = 5;
    const std::wstring with_aux = with_version(camera, 2, 1);
    std::wstring without_aux = with_aux;
    erase_item(without_aux, L"aux_");

    test::restore_t saved(opt::pi_bug_fix.value, false);
    node_camera_t read;
    test::load_xml(with_aux, read, "node");
    EXPECT_EQ(read.aux_, 5u);
    opt::pi_bug_fix.value = true;
    node_camera_t fixed;
    test::load_xml(without_aux, fixed, "node");
    EXPECT_EQ(fixed.aux_, 0u);
    node_camera_t old;
    std::wstring version0 = with_version(camera, 2, 0);
    erase_item(version0, L"aux_");
    opt::pi_bug_fix.value = false;
    test::load_xml(version0, old, "node");
    EXPECT_EQ(old.aux_, 0u);
}

TEST(UserIoNodeRecords, OldRelayRecords)
{
    node_relay_t relay(L"r", nullptr);
    relay.address_ = 40;
    relay.publish_ = 1;
    std::wstring version2 = with_version(relay, 3, 2);
    erase_item(version2, L"publish_");
    erase_item(version2, L"address_");

    // Such a record takes the count of its own read: every read starts again at 1 (the
    // plant tests read two in one file).
    for (int read = 0; read < 2; ++read) {
        node_relay_t back;
        test::load_xml(version2, back, "node");
        EXPECT_EQ(back.address_, 1u) << read;
        EXPECT_EQ(back.publish_, 0u);
        EXPECT_EQ(back.time_, 1u);
        EXPECT_TRUE(back.take_loaded_without_number());
        EXPECT_FALSE(back.take_loaded_without_number());
    }
    node_relay_t current;
    test::load_xml(test::save_xml(relay, "node"), current, "node");
    EXPECT_EQ(current.address_, 40u);
    EXPECT_FALSE(current.take_loaded_without_number());

    for (unsigned stored : {0u, 1u}) {
        node_relay_t back;
        try {
            test::load_xml(with_version(relay, 3, stored), back, "node");
            ADD_FAILURE() << stored;
        } catch (const doc::document_exception_simple_t& error) {
            EXPECT_STREQ(error.what(), "Cannot load Gresk3 data.");
        }
    }
}

TEST(UserNodes, Operations)
{
    vfs::reset_encryption_key();
    struct badge_case_t {
        const wchar_t* initial;
        const wchar_t* manual;
        const wchar_t* rfid;
        const wchar_t* identifier;
    };
    const badge_case_t badges[] = {
        {L"1234", L"1234", L"1234", L"1234 1234 "},
        {L"\t5678", L"", L"5678", L"5678  "},
        {L"5678\t", L"5678", L"", L" 5678 "},
        {L"", L"", L"", L""},
    };
    for (const badge_case_t& c : badges) {
        node_badge_user_t badge(L"b", nullptr, c.initial);
        EXPECT_EQ(badge.get_manual_code(), c.manual) << c.initial;
        EXPECT_EQ(badge.get_rfid(), c.rfid) << c.initial;
        EXPECT_EQ(badge.get_identifier(), c.identifier) << c.initial;
        EXPECT_NE(badge.manual_, std::wstring(c.manual).empty() ? L"x" : c.manual) << "held encrypted";
        badge.exchange_ircode(vfs::encrypt_text(L"AB"));
        badge.clear_identifier();
        EXPECT_EQ(badge.get_identifier(), L"");
    }

    struct short_case_t {
        const wchar_t* code;
        const wchar_t* shortened;
    };
    for (const short_case_t& c : {short_case_t{L"007", L"7"}, {L"0", L"0"}, {L"", L""}, {L"000", L"000"},
                                  {L"00120", L"120"}}) {
        node_user_marlo_t marlo(L"m", nullptr);
        marlo.call_code_ = c.code;
        EXPECT_EQ(marlo.get_short_call_code(), c.shortened) << c.code;
    }
    node_user_marlo_t marlo(L"m", nullptr);
    marlo.call_code_ = L"12";
    marlo.clear_identifier();
    EXPECT_EQ(marlo.call_code_, L"");

    node_ip_camera_t ip(L"i", nullptr);
    ip.url_camera_ = L"rtsp://main";
    EXPECT_EQ(ip.get_url(), L"rtsp://main");

    // Clones are equal to their source, class kept.
    for (const record_case_t& c : record_cases()) {
        std::unique_ptr<vertex_data_t> copy(c.object->clone());
        EXPECT_EQ(typeid(*copy), typeid(*c.object)) << c.what;
    }
}

TEST(UserNodes, CameraListingAndSelectorInputs)
{
    struct case_t {
        const char* what;
        int owner;  // 0 no camera input, 1 "qmb01" selector, 2 node with a user pad, 3 other node
        bool own_panel_pad;
        bool can_choose, listed;
    };
    const case_t cases[] = {
        {"on no camera input", 0, false, true, true},
        {"with its own panel-camera pad", 0, true, true, false},
        {"on a qmb01 selector", 1, false, false, false},
        {"on a node with a user pad", 2, false, false, false},
        {"on another node", 3, false, true, true},
    };
    for (const case_t& c : cases) {
        test::plant_builder_t b;
        auto camera = boost::make_shared<node_camera_t>(L"Cam", nullptr);
        camera->set_address(0x0A0B0C);
        camera->aux_ = 0x130;
        vertex_handle_t v = b.plant.add_vertex(camera);
        if (c.own_panel_pad)
            b.pad(v, plimplate_camera_e);
        if (c.owner) {
            auto owner = boost::make_shared<node_camera_selector_t>(L"Sel", nullptr, L"");
            owner->type_name_ = c.owner == 1 ? L"qmb01" : L"camerasel";
            vertex_handle_t o = b.plant.add_vertex(owner);
            if (c.owner == 2)
                b.pad(o, user_group_e);
            b.attach(v, b.pad(o, plimcamera_in_e));
        }
        EXPECT_EQ(camera->can_choose_plate(b.plant, v), c.can_choose) << c.what;
        EXPECT_EQ(camera->check_address(b.plant, v), c.listed) << c.what;
        const node_value_text_t info = camera->get_address_info(b.plant, v);
        EXPECT_EQ(info.address, 0x0A0B0Cu);
        EXPECT_EQ(info.flags, 16);
        EXPECT_EQ(info.name, L"Cam");
        EXPECT_EQ(info.value, 0x30);
    }

    test::plant_builder_t b;
    auto selector = boost::make_shared<node_camera_selector_t>(L"Sel", nullptr, L"123456");
    vertex_handle_t s = b.plant.add_vertex(selector);
    EXPECT_EQ(selector->camera_input_count(b.plant, s), 0);
    vertex_handle_t inputs = b.pad(s, plimcamera_in_e);
    for (int i = 0; i < 3; ++i)
        b.attach(b.plant.add_vertex(boost::make_shared<node_camera_t>(L"c", nullptr)), inputs);
    EXPECT_EQ(selector->camera_input_count(b.plant, s), 3);
    EXPECT_EQ(selector->address_count(), 4);
}

TEST(IoNodes, NamesAndEquality)
{
    key_type_t rfid(L"rfid-input");
    key_type_t code(L"code-input");
    EXPECT_EQ(node_input_code_t(L"12", &code).get_name(), L"Input 12");
    EXPECT_EQ(node_input_rfid_t(L"12", &rfid).get_name(), L"12");
    EXPECT_EQ(node_relay_t(L"3", nullptr).get_name(), L"Relay 3");

    node_input_t a(L"1", nullptr), b(L"1", nullptr);
    b.input_ = 9;
    EXPECT_TRUE(a == b) << "the number is not compared";
    b.publish_ = 1;
    EXPECT_FALSE(a == b);

    node_input_code_t input(L"1", nullptr);
    EXPECT_EQ(input.set_identifier(L"1234"), L"");
    EXPECT_EQ(input.get_code(), L"1234");
    EXPECT_EQ(input.get_identifier(), L"");
    EXPECT_EQ(input.access_kind(), 4u);
}

// ---- relay events and their values --------------------------------------------------------------

class RelayEventsTest : public ::testing::Test {
protected:
    RelayEventsTest()
    {
        auto relay = boost::make_shared<node_relay_t>(L"1", nullptr);
        relay->time_ = 5;
        relay_data_ = relay.get();
        relay_ = b_.plant.add_vertex(relay);
        events_ = b_.pad(relay_, plimevent_e);
    }

    // An event on the relay, with `target` on its event-target pad (when given).
    vertex_handle_t event(data_ptr_t data, vertex_handle_t target = nullptr)
    {
        vertex_handle_t v = b_.plant.add_vertex(data);
        b_.attach(v, events_);
        vertex_handle_t pad = b_.pad(v, plimevent_target_e);
        if (target)
            b_.attach(target, pad);
        return v;
    }

    std::vector<std::pair<std::uint16_t, bytes_t>> values(std::size_t limit = 50)
    {
        net::prog_pool_t pool;
        relay_data_->add_event_values(b_.plant, relay_, pool, limit);
        std::vector<std::pair<std::uint16_t, bytes_t>> out;
        for (const net::prog_value_t& v : pool.values_)
            out.emplace_back(v.id(), bytes_t(v.begin(), v.end()));
        return out;
    }

    test::plant_builder_t b_;
    node_relay_t* relay_data_ = nullptr;
    vertex_handle_t relay_ = nullptr;
    vertex_handle_t events_ = nullptr;
};

TEST_F(RelayEventsTest, EntriesOfEachEventKind)
{
    auto source = boost::make_shared<node_addressable_t>(L"Panel", nullptr);
    source->set_address(0x010203);
    vertex_handle_t panel = b_.plant.add_vertex(source);
    auto in = boost::make_shared<node_input_t>(L"1", nullptr);
    in->input_ = 6;
    vertex_handle_t input = b_.plant.add_vertex(in);
    auto zero = boost::make_shared<node_input_t>(L"2", nullptr);
    vertex_handle_t unnumbered = b_.plant.add_vertex(zero);

    event(boost::make_shared<node_relay_event_intercom_t>(L"i", nullptr, 20u));
    event(boost::make_shared<node_relay_event_door_t>(L"d", nullptr, 32u), panel);
    event(boost::make_shared<node_relay_event_door_t>(L"nobody", nullptr, 35u));
    event(boost::make_shared<node_relay_event_input_t>(L"in", nullptr, 34u), input);
    event(boost::make_shared<node_relay_event_input_t>(L"no number", nullptr, 34u), unnumbered);
    event(boost::make_shared<node_relay_event_aux_t>(L"aux 16", nullptr, 48u), panel);

    const std::vector<std::pair<std::uint16_t, bytes_t>> expected = {
        {26, {5, 0, 0, 0}},
        {0x4019, {}},
        {25, {20, 20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {25, {32, 0x03, 0x02, 0x01, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        // the door event without a target gives an empty entry: counted, not sent
        {25, {34, 6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {25, {48, 0x03, 0x02, 0x01, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    EXPECT_EQ(values(), expected);
}

TEST_F(RelayEventsTest, EventLimitCountsEmptyEntries)
{
    for (int i = 0; i < 10; ++i)
        event(boost::make_shared<node_relay_event_door_t>(L"empty", nullptr, 35u));
    EXPECT_EQ(values(10).size(), 2u);
    event(boost::make_shared<node_relay_event_intercom_t>(L"i", nullptr, 20u));
    try {
        values(10);
        ADD_FAILURE();
    } catch (const doc::document_exception_simple_t& error) {
        EXPECT_STREQ(error.what(), "Too many events connected to relay Relay 1");
    }
}

TEST_F(RelayEventsTest, InstalledRuleBuilderReplacesTheSourceEntry)
{
    vertex_handle_t panel = b_.plant.add_vertex(boost::make_shared<node_addressable_t>(L"P", nullptr));
    event(boost::make_shared<node_relay_event_door_t>(L"anonymous", nullptr, 33u), panel);
    test::installed_t hook(set_gresk_rule_builder,
                           gresk_rule_builder_t([](const plant_t&, vertex_handle_t, std::uint32_t code,
                                                   aux_entry_list_t& list) {
                               list.push_back({static_cast<std::uint8_t>(code), 0xE00000, 0xFFFFFF00u});
                           }));
    const auto out = values();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].second, (bytes_t{33, 0, 0, 0xE0, 0, 0, 0xFF, 0xFF, 0xFF}));
}

TEST(IoNodes, Jw16eBusAddressFollowsItsLinkedPlate)
{
    test::plant_builder_t b;
    auto jw = boost::make_shared<node_module_jw16e_t>(L"J", nullptr);
    jw->set_address(0x20);
    vertex_handle_t module = b.plant.add_vertex(jw);
    EXPECT_EQ(jw->get_bus_address(b.plant, module), 0x20u);
    EXPECT_TRUE(jw->check_address(b.plant, module));

    auto plate = boost::make_shared<node_plate_t>(L"Plate", nullptr, L"");
    plate->set_address(0x0A0000);
    vertex_handle_t plate_vertex = b.plant.add_vertex(plate);
    b.attach(module, b.pad(plate_vertex, plate_jw16e_e));
    EXPECT_EQ(jw->get_bus_address(b.plant, module), 0x0A0000u);
    EXPECT_FALSE(jw->check_address(b.plant, module));
}

TEST(IoNodes, InputNumberIsProgrammedWhenPublishedOrLinked)
{
    test::plant_builder_t b;
    auto in = boost::make_shared<node_input_t>(L"1", nullptr);
    in->input_ = 3;
    vertex_handle_t input = b.plant.add_vertex(in);
    EXPECT_EQ(in->get_number(b.plant, input), 0u);
    in->publish_ = 1;
    EXPECT_EQ(in->get_number(b.plant, input), 3u);
    in->publish_ = 0;
    vertex_handle_t event = b.node(L"event");
    b.attach(input, b.pad(event, plimevent_target_e));
    EXPECT_EQ(in->get_number(b.plant, input), 3u);
}

class icon_type_t : public key_type_t {
public:
    using key_type_t::key_type_t;
    std::wstring get_icon() const override { return L"in.png"; }
};

TEST(IoNodes, UnsetMarkerOnCodeBadgeInputsAndJw16eModules)
{
    icon_type_t type(L"rfid-input");
    for (node_input_code_t* input : {static_cast<node_input_code_t*>(new node_input_rfid_t(L"1", &type)),
                                     new node_input_code_t(L"1", &type)}) {
        std::unique_ptr<node_input_code_t> held(input);
        EXPECT_EQ(input->get_icon(nullptr, nullptr), L"U-in.png");
        input->set_identifier(L"1234");
        EXPECT_EQ(input->get_icon(nullptr, nullptr), L"in.png");
        EXPECT_EQ(input->get_identifier(), L"");
        input->clear_identifier();
        EXPECT_EQ(input->code_, L"");
    }
    node_input_t plain(L"1", &type);
    EXPECT_EQ(plain.get_icon(nullptr, nullptr), L"in.png");
    node_module_jw16e_t jw(L"J", &type);
    EXPECT_EQ(jw.get_icon(nullptr, nullptr), L"U-in.png");
    jw.set_identifier(L"12");
    EXPECT_EQ(jw.get_icon(nullptr, nullptr), L"in.png");
    EXPECT_EQ(jw.get_identifier(), L"12");
}

// The modules on a TSN08's pad take its address and the following ones in attachment order.
TEST(IoNodes, Jw16eAddressFollowsItsTsn08Module)
{
    key_type_t tsn08(L"module-tsn08"), other(L"module-other");
    for (doc::device_type_info_t* owner_type : std::vector<doc::device_type_info_t*>{&tsn08, &other}) {
        test::test_document_t document;
        test::doc_builder_t b(document);
        auto owner = boost::make_shared<node_physical_t>(L"T", owner_type, L"");
        owner->set_address(0x100);
        vertex_handle_t module = document.plant_.add_vertex(owner);
        vertex_handle_t pad = b.pad(module, access_ctrl_jw16e_e, 4);
        std::vector<boost::shared_ptr<node_module_jw16e_t>> jws;
        for (int i = 0; i < 3; ++i) {
            jws.push_back(boost::make_shared<node_module_jw16e_t>(L"J", nullptr));
            jws.back()->set_address(0x7);
            vertex_handle_t v = document.plant_.add_vertex(jws.back());
            b.attach(v, pad);
            jws.back()->on_inserted(document, v);
        }
        document.end_transaction(document, true, true);
        const bool on_tsn08 = owner_type == &tsn08;
        EXPECT_EQ(jws[2]->get_address(), on_tsn08 ? 0x102u : 0x7u);
        EXPECT_EQ(jws[0]->get_address(), on_tsn08 ? 0x100u : 0x7u);
        if (on_tsn08) {
            document.undo(document);
            EXPECT_EQ(jws[2]->get_address(), 0x7u) << "one undoable step";
        }
    }
    // Hung on nothing: the address stays.
    test::test_document_t document;
    auto alone = boost::make_shared<node_module_jw16e_t>(L"J", nullptr);
    alone->set_address(0x33);
    alone->on_inserted(document, document.plant_.add_vertex(alone));
    EXPECT_EQ(alone->get_address(), 0x33u);
}

// The value commands of inputs and relays exchange their values on undo and redo, and leave a
// vertex alone that no longer holds a node of their class.
TEST(IoNodes, ValueCommandsUndoRedoAndOtherData)
{
    test::test_document_t document;
    auto input = boost::make_shared<node_input_t>(L"i", nullptr);
    vertex_handle_t in = document.plant_.add_vertex(input);
    auto relay = boost::make_shared<node_relay_t>(L"r", nullptr);
    vertex_handle_t out = document.plant_.add_vertex(relay);
    doc::update_input_value(document, in, &node_input_t::set_publish, 4);
    doc::update_relay_value(document, out, &node_relay_t::set_address, 9);
    document.end_transaction(document, true, true);
    EXPECT_EQ(input->publish_, 4u);
    EXPECT_EQ(relay->address_, 9u);
    document.undo(document);
    EXPECT_EQ(input->publish_, 0u);
    EXPECT_EQ(relay->address_, 0u);
    document.redo(document);
    EXPECT_EQ(input->publish_, 4u);
    EXPECT_EQ(relay->address_, 9u);

    // The relay's vertex now holds a plain named node: undo changes nothing and does not fail.
    document.plant_.replace_vertex_data(out, boost::make_shared<node_named_t>(L"n", nullptr));
    EXPECT_NO_THROW(document.undo(document));
    EXPECT_EQ(input->publish_, 0u);
}

// ---- numbering of inputs and relays -------------------------------------------------------------

TEST(IoNumbering, LowestFreeNumberOfTheSharedSpace)
{
    struct case_t {
        const char* what;
        std::vector<std::uint32_t> inputs, relays;
        bool new_relay;
        std::uint32_t own, expected;
    };
    std::vector<std::uint32_t> one_to_31;
    for (std::uint32_t n = 1; n <= 31; ++n)
        one_to_31.push_back(n);
    const case_t cases[] = {
        {"gap in the numbers of inputs and relays", {1, 4}, {2}, false, 0, 3},
        {"a relay after inputs", {1, 2}, {}, true, 0, 3},
        {"1 to 31 taken", one_to_31, {}, false, 0, 32},
        {"a free number is kept", {1}, {2}, false, 7, 7},
        {"a taken number is replaced", {1, 2}, {}, false, 2, 3},
        {"a relay keeps a free number", {}, {1}, true, 5, 5},
        {"empty plant", {}, {}, true, 0, 1},
    };
    for (const case_t& c : cases) {
        test::test_document_t document;
        plant_t& plant = document.plant_;
        for (std::uint32_t n : c.inputs) {
            auto input = boost::make_shared<node_input_t>(L"i", nullptr);
            input->input_ = n;
            plant.add_vertex(input);
        }
        for (std::uint32_t n : c.relays) {
            auto relay = boost::make_shared<node_relay_t>(L"r", nullptr);
            relay->address_ = n;
            plant.add_vertex(relay);
        }
        std::uint32_t got = 0;
        if (c.new_relay) {
            auto relay = boost::make_shared<node_relay_t>(L"new", nullptr);
            relay->address_ = c.own;
            relay->on_inserted(document, plant.add_vertex(relay));
            got = relay->address_;
        } else {
            auto input = boost::make_shared<node_input_code_t>(L"new", nullptr);
            input->input_ = c.own;
            input->on_inserted(document, plant.add_vertex(input));
            got = input->input_;
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(IoNumbering, NumberingIsOneUndoableStep)
{
    test::test_document_t document;
    auto taken = boost::make_shared<node_relay_t>(L"r", nullptr);
    taken->address_ = 1;
    document.plant_.add_vertex(taken);
    auto input = boost::make_shared<node_input_t>(L"i", nullptr);
    input->input_ = 1;
    input->on_inserted(document, document.plant_.add_vertex(input));
    document.end_transaction(document, true, true);
    EXPECT_EQ(input->input_, 2u);
    document.undo(document);
    EXPECT_EQ(input->input_, 1u);
    document.redo(document);
    EXPECT_EQ(input->input_, 2u);
}

} // namespace

namespace {

// The numbers the document's index gives agree with a walk of the whole plant, through every
// kind of edit the index follows: vertices added and removed, numbers changed by commands and
// by the numbering itself, data replaced, steps undone and redone.
TEST(IoNumbering, IndexAgreesWithTheWholePlantThroughEdits)
{
    test::test_document_t document;
    plant_t& plant = document.plant_;
    std::mt19937 random(11);
    auto draw = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    std::vector<vertex_handle_t> nodes;
    auto check_all = [&](int step) {
        for (vertex_handle_t vertex : nodes)
            ASSERT_EQ(find_free_io_number(document, vertex), find_free_io_number(plant, vertex)) << "step " << step;
        ASSERT_EQ(find_free_io_number(document, nullptr), find_free_io_number(plant, nullptr)) << "step " << step;
    };
    for (int step = 0; step < 400; ++step) {
        switch (draw(7)) {
        case 0:
        case 1: {
            // A new input or relay with a number of its own (maybe taken, maybe 0), numbered.
            const std::uint32_t number = draw(24);
            boost::shared_ptr<node_named_t> data;
            if (draw(2) == 0) {
                auto input = boost::make_shared<node_input_t>(L"i", nullptr);
                input->input_ = number;
                data = input;
            } else {
                auto relay = boost::make_shared<node_relay_t>(L"r", nullptr);
                relay->address_ = number;
                data = relay;
            }
            const vertex_handle_t vertex = document.add_vertex(data);
            if (draw(3) != 0)
                data->on_inserted(document, vertex);
            break;
        }
        case 2:
            // A number changed by a command, to any value (duplicates included).
            if (!nodes.empty()) {
                const vertex_handle_t vertex = nodes[draw(std::uint32_t(nodes.size()))];
                if (dynamic_cast<node_input_t*>(&plant.data(vertex)))
                    doc::update_input_value(document, vertex, &node_input_t::set_input, draw(24));
                else if (dynamic_cast<node_relay_t*>(&plant.data(vertex)))
                    doc::update_relay_value(document, vertex, &node_relay_t::set_address, draw(24));
            }
            break;
        case 3:
            if (!nodes.empty()) {
                document.remove_vertex(nodes[draw(std::uint32_t(nodes.size()))]);
            }
            break;
        case 4:
            // The data replaced: by a relay with another number, or by a node without one.
            if (!nodes.empty()) {
                const vertex_handle_t vertex = nodes[draw(std::uint32_t(nodes.size()))];
                if (draw(2) == 0) {
                    auto relay = boost::make_shared<node_relay_t>(L"r", nullptr);
                    relay->address_ = draw(24);
                    document.update_vertex(vertex, relay);
                } else {
                    document.update_vertex(vertex, boost::make_shared<node_named_t>(L"n", nullptr));
                }
            }
            break;
        case 5:
            document.end_transaction(document, true, false);
            break;
        case 6:
            document.end_transaction(document, true, false);
            if (draw(2) == 0 && document.can_undo())
                document.undo(document);
            else if (document.can_redo())
                document.redo(document);
            break;
        }
        nodes.clear();
        for_each_vertex(plant, [&](vertex_handle_t vertex) { nodes.push_back(vertex); });
        check_all(step);
    }
}

} // namespace
