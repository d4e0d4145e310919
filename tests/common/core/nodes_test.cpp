#include "core/nodes.hpp"

#include <gtest/gtest.h>

#include "archive_test_util.hpp"
#include "core/address_ranges.hpp"
#include "core/archive_errors.hpp"
#include "core/device_type.hpp"
#include "core/pad_value.hpp"
#include "plant_fixture.hpp"
#include "support/restore.hpp"

namespace {

using namespace plant;

// ---- device types of these tests ------------------------------------------------------------

class test_type_t : public doc::device_type_info_t {
public:
    test_type_t(const wchar_t* key, const wchar_t* icon) : key_(key), icon_(icon) {}
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_icon() const override { return icon_; }

private:
    const wchar_t* key_;
    const wchar_t* icon_;
};

doc::device_type_info_t* panel_type()
{
    static test_type_t type(L"nodes-test-panel", L"panel.ico");
    return &type;
}
doc::device_type_info_t* gsm_type()
{
    static test_type_t type(L"plate-gsm", L"gsm.ico");
    return &type;
}
doc::device_type_info_t* unknown_type()
{
    static test_type_t type(L"unknown", L"unknown.ico");
    return &type;
}
doc::device_type_info_t* tsn08_type()
{
    static test_type_t type(L"module-tsn08", L"tsn.ico");
    return &type;
}
doc::device_type_info_t* can_rfid_type()
{
    static test_type_t type(L"plate-can-rfid", L"rfid.ico");
    return &type;
}

const doc::device_type_registrar_t panel_registrar(L"nodes-test-panel", &panel_type);
const doc::device_type_registrar_t gsm_registrar(L"plate-gsm", &gsm_type);
const doc::device_type_registrar_t unknown_registrar(L"unknown", &unknown_type);
const doc::device_type_registrar_t tsn08_registrar(L"module-tsn08", &tsn08_type);
const doc::device_type_registrar_t can_rfid_registrar(L"plate-can-rfid", &can_rfid_type);

// ---- construction and operations -----------------------------------------------------------

TEST(NodesTest, NewPlateDefaults)
{
    node_plate_t plate(L"Door", panel_type(), L"");
    EXPECT_EQ(plate.door_open_time_, 2);
    EXPECT_FALSE(plate.intercom_enabled_);
    EXPECT_EQ(plate.get_address(), 0u);
    EXPECT_TRUE(plate.edited_);
    EXPECT_EQ(plate.get_name(), L"Door");
    EXPECT_EQ(plate.get_type_name(), L"nodes-test-panel");
    EXPECT_EQ(plate.template_, -1);
    EXPECT_TRUE(plate.attach_categories().empty());
    EXPECT_EQ(plate.type(), node_e);
    EXPECT_EQ(plate.category(), none_e);
    EXPECT_EQ(plate.degree(), 0u);
    EXPECT_EQ(plate.address_count(), 1);
    EXPECT_EQ(plate.get_panel_value(), 0);
    EXPECT_FALSE(plate.lacks_sip_call());
    EXPECT_TRUE(plate.can_program(nullptr, nullptr));

    node_named_t loaded;
    EXPECT_EQ(loaded.get_name(), L"");
    EXPECT_EQ(loaded.get_type_name(), L"");
}

TEST(NodesTest, ExchangeOperationsReturnThePreviousText)
{
    node_physical_t device(L"A", nullptr, L"ID1");
    EXPECT_EQ(device.set_name(L"B"), L"A");
    EXPECT_EQ(device.get_name(), L"B");
    EXPECT_EQ(device.set_identifier(L"ID2"), L"ID1");
    EXPECT_EQ(device.get_identifier(), L"ID2");
    device.clear_identifier();
    EXPECT_EQ(device.get_identifier(), L"");

    node_named_t named(L"N", nullptr);
    EXPECT_EQ(named.set_identifier(L"X"), L"X");
    EXPECT_EQ(named.get_identifier(), L"");
    EXPECT_EQ(node_t().get_name(), L"Unnamed");
    EXPECT_EQ(named.add_attach_category(plimplates_e), &named);
    EXPECT_TRUE(named.attach_categories().test(plimplates_e));
}

TEST(NodesTest, DeviceTypeIsLookedUpOnceWithUnknownAsFallBack)
{
    node_named_t known;
    known.type_name_ = L"nodes-test-panel";
    EXPECT_EQ(known.get_device_type_info(), panel_type());
    node_named_t stranger;
    stranger.type_name_ = L"no-such-type";
    EXPECT_EQ(stranger.get_device_type_info(), unknown_type());
    stranger.type_name_ = L"nodes-test-panel";
    EXPECT_EQ(stranger.get_device_type_info(), unknown_type());  // cached
    EXPECT_EQ(pad_t(plimplates_e, 1).get_device_type_info(), nullptr);
}

TEST(NodesTest, Icons)
{
    struct {
        doc::device_type_info_t* type;
        const wchar_t* identifier;
        bool edited;
        const wchar_t* icon;
    } cases[] = {
        {panel_type(), L"", true, L"U-panel.ico"},  {panel_type(), L"", false, L"U-panel.ico"},
        {panel_type(), L"12", true, L"E-panel.ico"}, {panel_type(), L"12", false, L"panel.ico"},
        {gsm_type(), L"", true, L"E-gsm.ico"},      {gsm_type(), L"", false, L"gsm.ico"},
    };
    for (const auto& c : cases) {
        node_physical_t device(L"d", c.type, c.identifier);
        device.edited_ = c.edited;
        EXPECT_EQ(device.get_icon(nullptr, nullptr), c.icon);
    }
    EXPECT_EQ(node_named_t(L"n", panel_type()).get_icon(nullptr, nullptr), L"panel.ico");
}

TEST(NodesTest, PadDisplayTable)
{
    struct {
        category_t category;
        const wchar_t* name;
        const wchar_t* icon;
    } cases[] = {
        {selfact_e, L"Self activation", L"camera.ico"}, {user_group_e, L"Calls", L"bell.ico"},
        {user_visible_e, L"Show on display", L"index.ico"}, {badge_reader_e, L"Access control", L"lock.ico"},
        {address_alloc_e, L"Address alloc.", L"lock.ico"}, {callprog_e, L"", L""},
    };
    for (const auto& c : cases) {
        pad_t pad(c.category, 3);
        EXPECT_EQ(pad.get_name(), c.name);
        EXPECT_EQ(pad.get_icon(nullptr, nullptr), c.icon);
        EXPECT_EQ(pad.type(), pad_e);
        EXPECT_EQ(pad.category(), c.category);
        EXPECT_EQ(pad.degree(), 3u);
    }
}

TEST(NodesTest, CloneKeepsTheClassAndEveryField)
{
    node_plate_t plate(L"P", panel_type(), L"ID");
    plate.door_open_time_ = 9;
    plate.label_file_as_json_["a"] = "{}";
    plate.add_attach_category(plimplate_e);
    std::unique_ptr<vertex_data_t> copy(plate.clone());
    auto* plate_copy = dynamic_cast<node_plate_t*>(copy.get());
    ASSERT_NE(plate_copy, nullptr);
    EXPECT_TRUE(*plate_copy == plate);
    EXPECT_EQ(plate_copy->get_device_type_info(), panel_type());
    EXPECT_TRUE(plate_copy->attach_categories().test(plimplate_e));
    plate_copy->door_open_time_ = 3;
    EXPECT_FALSE(*plate_copy == plate);
    // edited_ takes no part in the comparison.
    node_physical_t device(L"d", nullptr, L"1");
    node_physical_t other(device);
    other.edited_ = false;
    EXPECT_TRUE(device == other);

    pad_plate_key_t key(4, pad_plate_key_t::type_e(12), 1);
    key.homepage_message_ = L"hello";
    std::unique_ptr<vertex_data_t> key_copy(key.clone());
    auto* k = dynamic_cast<pad_plate_key_t*>(key_copy.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->homepage_message_, L"hello");
    EXPECT_EQ(k->layout_config_, L"1-3");
    EXPECT_EQ(k->search_group_level_, -1);
    std::unique_ptr<vertex_data_t> numbered(pad_numbered_t(numbered_e, 2, 5).clone());
    EXPECT_EQ(dynamic_cast<pad_numbered_t&>(*numbered).number_, 5u);
    EXPECT_EQ(node_t().clone(), nullptr);
}

struct physical_named_visitor_t : stdext::visitor_t<node_named_t>, stdext::visitor_t<node_physical_t> {
    std::vector<std::string> seen;
    void visit(node_named_t&) override { seen.push_back("named"); }
    void visit(node_physical_t&) override { seen.push_back("physical"); }
};

TEST(NodesTest, VisitorSeesTheLevelOfTheClass)
{
    physical_named_visitor_t visitor;
    node_named_t named(L"n", nullptr);
    node_addressable_t addressable(L"a", nullptr);
    node_plate_t plate(L"p", nullptr, L"");
    pad_t pad(plimplates_e, 1);
    named.accept(visitor);
    addressable.accept(visitor);  // no visitor_t<node_addressable_t>: ignored
    plate.accept(visitor);
    pad.accept(visitor);
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"named", "physical"}));
}

TEST(NodesTest, HooksAndTheirFallBacks)
{
    node_physical_t device(L"d", nullptr, L"");
    device.set_address(0xF00010);
    EXPECT_EQ(device.format_address(), L"");
    {
        test::restore_t hook(node_services().sip_username,
                             [](const node_addressable_t& n) { return std::to_wstring(n.get_address()); });
        EXPECT_EQ(device.format_address(), L"15728656");
    }

    std::vector<menu_level_e> levels;
    std::vector<node_menu_item_t> items;
    node_plate_t plate(L"p", nullptr, L"");
    auto& document = *reinterpret_cast<doc::document_t*>(&plate);  // only passed through
    {
        test::restore_t menus(node_menus());
        node_menus().clear();
        node_menus().add<node_named_t>([&](node_named_t&, menu_level_e level, doc::document_t&,
                                           std::vector<node_menu_item_t>& entries, vertex_handle_t) {
            levels.push_back(level);
            entries.push_back({L"entry", nullptr, L"x.png"});
        });
        plate.fill_context_menu(document, items, nullptr);
    }
    EXPECT_EQ(levels, (std::vector<menu_level_e>{menu_level_e::physical_e, menu_level_e::plate_e}));
    EXPECT_EQ(items.size(), 2u);

    auto& helper = *reinterpret_cast<net::programming_helper_t*>(&plate);
    EXPECT_THROW(device.run_session_sequence(helper), std::logic_error);
    EXPECT_TRUE(device.program(helper, nullptr));
    EXPECT_TRUE(device.after_programming(helper, nullptr));
}

TEST(NodesTest, AddressRanges)
{
    using namespace plant::addresses;
    EXPECT_EQ(get_category_start(0), 0u);
    EXPECT_EQ(get_category_start(10), 0xF00000u);
    EXPECT_EQ(get_category_start(13), 0xE00000u);
    EXPECT_EQ(get_category_start(14), 0u);
    struct {
        std::uint32_t address;
        unsigned category;
    } cases[] = {{0, 0},         {0xCFFFFF, 0},  {0xD00000, 1},  {0xD2FFFF, 14}, {0xD40000, 3},
                 {0xE05555, 13}, {0xE10000, 14}, {0xE6FFFF, 6},  {0xE70000, 11}, {0xF7FFFF, 10},
                 {0xF80000, 12}, {0xF90000, 14}, {0xFFFFFF, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(get_address_category(c.address), c.category) << std::hex << c.address;
    EXPECT_EQ(get_range_start(0xE45678), 0xE40000u);
    EXPECT_EQ(get_range_start(0xFFFFFF), 0u);

    pad_address_t pad(4, 3, 10);
    EXPECT_EQ(pad.category(), address_alloc_e);
    EXPECT_EQ(pad.degree(), 8u);
    EXPECT_EQ(pad.start_, 0xF00000u);
    EXPECT_EQ(pad.bits_per_block_, 4u);
    EXPECT_EQ(pad.level_, 0);
}

// ---- plant-level node queries --------------------------------------------------------------------

TEST(NodesTest, PlateAddressInfoAndJw16eLinks)
{
    test::plant_builder_t b;
    auto plate_data = boost::make_shared<node_plate_t>(L"Door", panel_type(), L"");
    plate_data->set_address(0x123);
    vertex_handle_t plate = b.plant.add_vertex(plate_data);
    vertex_handle_t accessories = b.pad(plate, plimaccessories_e);

    node_value_text_t info = plate_data->get_address_info(b.plant, plate);
    EXPECT_TRUE(plate_data->has_address_info(b.plant, plate));
    EXPECT_EQ(info.address, 0x123u);
    EXPECT_EQ(info.name, L"Door");
    EXPECT_EQ(info.flags, 0);
    EXPECT_FALSE(node_addressable_t().has_address_info(b.plant, plate));

    // A TSN08 module with a child on an access-control pad: flags 3.
    vertex_handle_t tsn = b.node(L"tsn", tsn08_type());
    b.attach(tsn, accessories);
    EXPECT_FALSE(has_jw16e_links(b.plant, plate, category_mask_t(plimaccessories_e), {L"module-tsn08"}));
    vertex_handle_t controls = b.pad(tsn, access_ctrl_jw16e_e);
    vertex_handle_t reader = b.node(L"reader");
    b.attach(reader, controls);
    EXPECT_TRUE(has_jw16e_links(b.plant, plate, category_mask_t(plimaccessories_e), {L"module-tsn08"}));
    EXPECT_FALSE(has_jw16e_links(b.plant, plate, category_mask_t(plimaccessories_e), {L"plate-can-rfid"}));
    EXPECT_EQ(plate_data->get_address_info(b.plant, plate).flags, 3);

    // An RFID plate linked on a jw16e pad: 1 more; a camera child: 16 more.
    vertex_handle_t rfid = b.node(L"rfid", can_rfid_type());
    b.attach(rfid, accessories);
    vertex_handle_t jw = b.pad(b.node(L"other"), plate_jw16e_e);
    b.attach(rfid, jw);
    b.attach(b.node(L"camera"), b.pad(plate, plimplate_camera_e));
    EXPECT_EQ(plate_data->get_address_info(b.plant, plate).flags, 3 | 1 | 16);

    EXPECT_FALSE(has_module_children(b.plant, plate));
    b.attach(b.node(L"keypad"), b.pad(plate, module_kb_e));
    EXPECT_TRUE(has_module_children(b.plant, plate));
    EXPECT_EQ(plate_data->get_address_info(b.plant, plate).flags, 3 | 2 | 1 | 16);
    EXPECT_TRUE(has_device_type(b.plant, L"module-tsn08"));
    EXPECT_TRUE(has_device_type(b.plant, L"unknown"));  // the untyped nodes
    EXPECT_FALSE(has_device_type(b.plant, L"plate-gsm"));
}

TEST(NodesTest, VrelPanelsStartTheirFlagsAt11)
{
    test::plant_builder_t b;
    auto plate_data = boost::make_shared<node_plate_t>(L"Vrel", nullptr, L"");
    plate_data->type_name_ = L"plate_vrel_av";
    vertex_handle_t plate = b.plant.add_vertex(plate_data);
    EXPECT_EQ(plate_data->get_address_info(b.plant, plate).flags, 11);
}

// ---- stored records ------------------------------------------------------------------------------

using data_ptr_t = boost::shared_ptr<vertex_data_t>;

data_ptr_t round_trip_xml(const data_ptr_t& data)
{
    data_ptr_t back;
    test::load_xml(test::save_xml(data, "data_"), back, "data_");
    return back;
}

data_ptr_t round_trip_text(const data_ptr_t& data)
{
    data_ptr_t back;
    test::load_text(test::save_text(data), back);
    return back;
}

// The node classes without export keys are never written through a pointer: their records
// are read and written by value.
template <class T>
boost::shared_ptr<T> round_trip_value_xml(const T& node)
{
    auto back = boost::make_shared<T>();
    test::load_xml(test::save_xml(node, "node"), *back, "node");
    return back;
}

template <class T>
boost::shared_ptr<T> round_trip_value_text(const T& node)
{
    auto back = boost::make_shared<T>();
    test::load_text(test::save_text(node), *back);
    return back;
}

TEST(NodeRecordsTest, NamedNodeKeepsTemplateAndLabelFields)
{
    auto node = boost::make_shared<node_named_t>(L"Hall \u00e8\U0001F600", panel_type());
    node->template_ = 3;
    node->file_template_ = L"/designs/a.zip";
    node->template_name = L"Lobby";
    node->label_file_as_json_["labels/front"] = "{\"x\":1}";
    node->label_node_association_["front"] = 7;
    node->add_attach_category(plimplates_e)->add_attach_category(user_key_e);

    // Never written through a pointer, so not tracked: no object id.
    const std::wstring flat = test::compact(test::save_xml(*node, "node"));
    EXPECT_NE(flat.find(L"<node class_id=\"0\" tracking_level=\"0\" version=\"1\"><node_t"), std::wstring::npos) << flat;
    const wchar_t* order[] = {L"<node_t", L"<vertex_data_t", L"<mask_", L"<name_>", L"<type_name_>",
                              L"<template_>", L"<label_file_as_json_", L"<label_node_association_",
                              L"<file_template_>", L"<template_name>"};
    std::size_t last = 0;
    for (const wchar_t* item : order) {
        std::size_t at = flat.find(item);
        ASSERT_NE(at, std::wstring::npos) << item;
        EXPECT_GT(at, last) << item;
        last = at;
    }

    for (auto round_trip : {&round_trip_value_xml<node_named_t>, &round_trip_value_text<node_named_t>}) {
        auto back = round_trip(*node);
        // Written outside a plant, an id names no node: the record carries no entries.
        EXPECT_TRUE(back->label_node_association_.empty());
        back->label_node_association_ = node->label_node_association_;
        EXPECT_TRUE(*back == *node);
        EXPECT_EQ(back->get_name(), L"Hall \u00e8\U0001F600");
        EXPECT_EQ(back->get_type_name(), L"nodes-test-panel");
        EXPECT_EQ(back->get_device_type_info(), panel_type());
        EXPECT_EQ(back->attach_categories(), node->attach_categories());
    }
}

TEST(NodeRecordsTest, VersionZeroNamedRecordHasNoTemplateItems)
{
    node_named_t node(L"Old", nullptr);
    node.template_ = 5;
    std::wstring xml = test::save_xml(node, "node");
    // Turn the record into what a version-0 writer produced.
    ASSERT_TRUE(test::replace_once(xml, L"version=\"1\"", L"version=\"0\"", L"<node "));
    const std::size_t from = xml.find(L"<template_>");
    const std::size_t to = xml.find(L"</template_name>") + std::wstring(L"</template_name>").size();
    ASSERT_NE(from, std::wstring::npos);
    xml.erase(from, to - from);
    node_named_t named;
    test::load_xml(xml, named, "node");
    EXPECT_EQ(named.get_name(), L"Old");
    EXPECT_EQ(named.template_, -1);
}

// Refused records are read by value here: Boost does not free an object it allocated
// for a pointer whose record then fails.
template <class T>
void expect_newer_version_refused(const T& object, const wchar_t* current, const wchar_t* newer)
{
    std::wstring xml = test::save_xml(object, "node");
    ASSERT_TRUE(test::replace_once(xml, current, newer, L"<node ")) << current;
    T back;
    EXPECT_THROW(test::load_xml(xml, back, "node"), archive_version_error_t) << newer;
}

TEST(NodeRecordsTest, NewerClassVersionsAreRefused)
{
    expect_newer_version_refused(node_named_t(L"n", nullptr), L"version=\"1\"", L"version=\"2\"");
    expect_newer_version_refused(node_plate_t(L"p", nullptr, L""), L"version=\"2\"", L"version=\"3\"");
    expect_newer_version_refused(pad_plate_key_t(1, pad_plate_key_t::type_e(3), 1), L"version=\"4\"",
                                 L"version=\"5\"");
    expect_newer_version_refused(pad_t(plimplates_e, 1), L"version=\"0\"", L"version=\"1\"");
}

TEST(NodeRecordsTest, PlateRecordsByVersion)
{
    auto plate = boost::make_shared<node_plate_t>(L"Gate", panel_type(), L"0A0B0C");
    plate->door_open_time_ = 7;
    plate->intercom_enabled_ = true;
    plate->edited_ = false;
    plate->set_address(0xD00001);
    for (auto round_trip : {&round_trip_value_xml<node_plate_t>, &round_trip_value_text<node_plate_t>}) {
        auto back = round_trip(*plate);
        EXPECT_TRUE(*back == *plate);
        EXPECT_FALSE(back->edited_);
    }

    std::wstring xml = test::save_xml(*plate, "node");
    const std::wstring flat = test::compact(xml);
    EXPECT_NE(flat.find(L"<identifier_>0A0B0C</identifier_><edited_>0</edited_></node_physical_t>"
                        L"<intercom_enabled_>1</intercom_enabled_><door_open_time_>7</door_open_time_>"),
              std::wstring::npos)
        << flat;
    // A version-0 record carries neither item and keeps the defaults.
    ASSERT_TRUE(test::replace_once(xml, L"version=\"2\"", L"version=\"0\"", L"<node "));
    for (const wchar_t* item : {L"intercom_enabled_", L"door_open_time_"}) {
        const std::wstring open = std::wstring(L"<") + item + L">";
        const std::wstring close = std::wstring(L"</") + item + L">";
        const std::size_t from = xml.find(open);
        xml.erase(from, xml.find(close) + close.size() - from);
    }
    auto old = boost::make_shared<node_plate_t>();
    test::load_xml(xml, *old, "node");
    EXPECT_EQ(old->door_open_time_, 2);
    EXPECT_FALSE(old->intercom_enabled_);
    EXPECT_EQ(old->get_identifier(), L"0A0B0C");
}

TEST(NodeRecordsTest, PadCategoryAboveTheLastIsRefused)
{
    for (int category : {77, 78, -1}) {
        std::wstring xml = test::save_xml(pad_t(plimplates_e, 3), "pad");
        ASSERT_TRUE(test::replace_once(xml, L"<category_>2</category_>",
                                       L"<category_>" + std::to_wstring(category) + L"</category_>"));
        pad_t back;
        if (category == 77) {
            test::load_xml(xml, back, "pad");
            EXPECT_EQ(back.category(), last_category_e);
            EXPECT_EQ(back.degree(), 3u);
        } else {
            EXPECT_THROW(test::load_xml(xml, back, "pad"), archive_content_error_t) << category;
        }
    }
}

TEST(NodeRecordsTest, PlateKeyItemsDependOnTypeAndLayout)
{
    auto virtual_key = boost::make_shared<pad_plate_key_t>(2, pad_plate_key_t::type_e(12), 1);
    virtual_key->layout_type_ = 4;
    virtual_key->address_ = 0xE00004;
    virtual_key->homepage_message_ = L"Welcome";
    auto button = boost::make_shared<pad_plate_key_t>(3, pad_plate_key_t::type_e(3), 1);
    button->key_button_label_ = L"Lift";
    button->key_button_func_ = 2;
    auto search = boost::make_shared<pad_plate_key_t>(4, pad_plate_key_t::type_e(11), 1);
    search->layout_type_ = 2;
    search->search_group_level_ = 3;

    struct {
        boost::shared_ptr<pad_plate_key_t> key;
        std::vector<const wchar_t*> present;
        std::vector<const wchar_t*> absent;
    } cases[] = {
        {virtual_key,
         {L"<layout_config_>", L"<layout_type_>", L"<address_>", L"<homepage_message_>"},
         {L"<key_button_label_>", L"<key_button_func_>", L"<search_group_level_>"}},
        {button,
         {L"<number_>", L"<type_>", L"<key_button_label_>", L"<key_button_func_>"},
         {L"<layout_config_>", L"<layout_type_>", L"<address_>", L"<homepage_message_>", L"<search_group_level_>"}},
        {search, {L"<layout_type_>", L"<search_group_level_>", L"<homepage_message_>"}, {L"<address_>"}},
    };
    for (const auto& c : cases) {
        const std::wstring xml = test::save_xml(data_ptr_t(c.key), "data_");
        for (const wchar_t* item : c.present)
            EXPECT_NE(xml.find(item), std::wstring::npos) << item;
        for (const wchar_t* item : c.absent)
            EXPECT_EQ(xml.find(item), std::wstring::npos) << item;
        for (auto round_trip : {&round_trip_xml, &round_trip_text}) {
            auto back = boost::dynamic_pointer_cast<pad_plate_key_t>(round_trip(c.key));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->category(), user_key_e);
            EXPECT_EQ(back->number_, c.key->number_);
            EXPECT_EQ(back->type_, c.key->type_);
            EXPECT_EQ(back->address_, c.key->address_);
            EXPECT_EQ(back->homepage_message_, c.key->homepage_message_);
            EXPECT_EQ(back->key_button_label_, c.key->key_button_label_);
            EXPECT_EQ(back->key_button_func_, c.key->key_button_func_);
            EXPECT_EQ(back->search_group_level_, c.key->search_group_level_);
        }
    }
}

TEST(NodeRecordsTest, OtherPadKinds)
{
    net::details::signature_t signature;
    for (int i = 0; i < 16; ++i)
        signature.md5.value[i] = static_cast<std::uint8_t>(i * 17);
    signature.packets = {L"01AB-FF", L"00-"};
    auto signature_pad = boost::make_shared<pad_value_signature_t>(signature);
    EXPECT_EQ(signature_pad->category(), generic_data_e);
    EXPECT_EQ(signature_pad->degree(), 1u);
    auto address_pad = boost::make_shared<pad_address_t>(2, 4, 3);
    auto numbered = boost::make_shared<pad_numbered_t>(numbered_e, 6, 11);

    for (auto round_trip : {&round_trip_xml, &round_trip_text}) {
        auto sig = boost::dynamic_pointer_cast<pad_value_signature_t>(round_trip(signature_pad));
        ASSERT_TRUE(sig);
        EXPECT_TRUE(sig->get_value() == signature);
        auto address = boost::dynamic_pointer_cast<pad_address_t>(round_trip(address_pad));
        ASSERT_TRUE(address);
        EXPECT_EQ(address->start_, 0xD40000u);
        EXPECT_EQ(address->bits_per_level_, 4u);
        EXPECT_EQ(address->bits_per_block_, 2u);
        EXPECT_EQ(address->degree(), 16u);
        auto number = boost::dynamic_pointer_cast<pad_numbered_t>(round_trip(numbered));
        ASSERT_TRUE(number);
        EXPECT_EQ(number->number_, 11u);
        EXPECT_EQ(number->degree(), 6u);
    }
    const std::wstring flat = test::compact(test::save_xml(data_ptr_t(address_pad), "data_"));
    EXPECT_NE(flat.find(L"</pad_t><start_>13893632</start_><bits_per_level_>4</bits_per_level_>"
                        L"<bits_per_block_>2</bits_per_block_>"),
              std::wstring::npos)
        << flat;
}

struct gsm_record_t {
    node_plate_t plate{L"GSM", nullptr, L""};
    node_gsm_items_t items;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        ar & boost::serialization::make_nvp("node_plate_t", plate);
        serialize_node_gsm_items(ar, items, version);
    }
};

} // namespace

BOOST_CLASS_VERSION(gsm_record_t, 2)

namespace {

TEST(NodeRecordsTest, GsmPanelItemsInOrder)
{
    gsm_record_t record;
    record.items.ring_time_ = 30;
    record.items.language_ = 9;
    record.items.forward_sms_num_ = L"+39123";
    const std::wstring flat = test::compact(test::save_xml(record, "node"));
    const wchar_t* order[] = {L"<node_plate_t", L"<ring_time_>30", L"<call_time_>", L"<door_status_>",
                              L"<plate_active_>", L"<color_>", L"<intensity_>", L"<tunes_>", L"<aux_time_>",
                              L"<volume_>", L"<volume_mic_>", L"<language_>9", L"<forward_sms_num_>+39123"};
    std::size_t last = 0;
    for (const wchar_t* item : order) {
        std::size_t at = flat.find(item);
        ASSERT_NE(at, std::wstring::npos) << item;
        EXPECT_GT(at, last) << item;
        last = at;
    }
    EXPECT_EQ(flat.find(L"open_door_"), std::wstring::npos);
    EXPECT_EQ(flat.find(L"standby_"), std::wstring::npos);

    gsm_record_t back;
    test::load_text(test::save_text(record), back);
    EXPECT_EQ(back.items.ring_time_, 30);
    EXPECT_EQ(back.items.forward_sms_num_, L"+39123");
}

} // namespace
