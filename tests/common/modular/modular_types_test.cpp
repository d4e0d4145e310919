// The 17 device types of the modular panels: records, registration order, identifier rules,
// drop rules and the singletons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "modular_fixture.hpp"

namespace {

using namespace modular_test;

struct record_case_t {
    const wchar_t* key;
    int product_code;
    std::uint32_t kind;
    const wchar_t* name;
    const wchar_t* icon;
};

const record_case_t record_cases[] = {
    {L"plate-modra-lite", 205, 0x4, L"KLDAL/01", L"platea.ico"},
    {L"plate-can-rfid", 22, 0x2, L"KLDRFID/08", L"rfid.ico"},
    {L"plate-na-can", 23, 0x2, L"NA Module", L"gorra.ico"},
    {L"plate-mod-dy", 251, 0x108, L"KLDDY", L"display.ico"},
    {L"plate-mod-kb", -1, 0x108, L"KLDKB", L"gorra.ico"},
    {L"plate-mod-na", 252, 0x108, L"Access control", L"gorra.ico"},
    {L"plate-mod-rfid", 253, 0x108, L"KLDRFID", L"rfid.ico"},
    {L"plate-mod-bf", 250, 0x108, L"KLDBFVS", L"vocal.ico"},
    {L"plate-modra-av", 203, 0x4, L"KLDV/01", L"plate.ico"},
    {L"plate-modra-a", 204, 0x4, L"KLDA/01", L"platea.ico"},
    {L"plate-modzefra-av", 20, 0x2, L"KLDV/08", L"plate.ico"},
    {L"plate-modzefra-a", 21, 0x2, L"KLDA/08", L"platea.ico"},
    {L"plate-pavrov", 209, 0x4, L"PAVROV/01", L"plate.ico"},
    {L"plate-pavroa", 208, 0x4, L"PAVROA/01", L"platea.ico"},
    {L"plate-pavrov-plus", 210, 0x4, L"PAVROV/01 PLUS", L"platea.ico"},
    {L"plate-mod-ch0", -1, 0x8, L"Built-in keys", L"plateadd.ico"},
    {L"plate-mod-ch", -1, 0x8, L"KLD8C", L"plateadd.ico"},
};

TEST(modular_types, records_and_registration_order)
{
    plant_builder_t fx;
    // The 17 keys appear in the registry in this order, each once.
    std::vector<std::wstring> registered;
    for (const doc::device_type_entry_t& entry : doc::device_type_registry())
        for (const record_case_t& c : record_cases)
            if (entry.key_ == c.key)
                registered.push_back(entry.key_);
    ASSERT_EQ(registered.size(), std::size(record_cases));
    for (std::size_t i = 0; i < registered.size(); ++i) {
        SCOPED_TRACE(to_utf8(record_cases[i].key));
        EXPECT_EQ(registered[i], record_cases[i].key);
        EXPECT_EQ(std::wstring(doc::modular_type_keys()[i]), record_cases[i].key);
        doc::device_type_info_t& type = doc::registered_device_type(record_cases[i].key);
        EXPECT_EQ(type.get_type_key(), record_cases[i].key);
        EXPECT_EQ(type.get_product_code(), record_cases[i].product_code);
        std::uint32_t kind = 0;
        for (unsigned bit = 0; bit < 32; ++bit)
            if (type.get_system_kind().test(bit))
                kind |= std::uint32_t(1) << bit;
        EXPECT_EQ(kind, record_cases[i].kind);
        EXPECT_EQ(type.get_display_name(), translate(record_cases[i].name));
        EXPECT_EQ(type.get_icon(), record_cases[i].icon);
        std::unique_ptr<doc::dragndrop_handler_t> handler(type.make_dragndrop_handler(fx.document));
        EXPECT_NE(handler, nullptr);
    }
}

TEST(modular_types, a_factory_gives_one_singleton_whose_level_starts_unset)
{
    install_all();
    doc::device_type_factory_t factory = nullptr;
    ASSERT_TRUE(doc::find_device_type(L"plate-pavrov-plus", factory));
    EXPECT_EQ(factory(), factory());
    EXPECT_EQ(factory()->get_level(), -1);
    EXPECT_EQ(doc::device_type_plate_mod_ch_t::create_instance(), doc::device_type_plate_mod_ch_t::create_instance());
}

struct identifier_case_t {
    const wchar_t* key;
    const wchar_t* identifier;
    bool valid;
};

TEST(modular_types, identifier_rules_and_hints)
{
    install_all();
    const identifier_case_t cases[] = {
        {L"plate-modzefra-a", L"a1B2c3", true},    {L"plate-modzefra-a", L"12345", false},
        {L"plate-modzefra-a", L"1234567", false},  {L"plate-modzefra-a", L"12345G", false},
        {L"plate-can-rfid", L"ABCDEF", true},      {L"plate-modra-a", L"cc123456", true},
        {L"plate-modra-a", L"CB123456", false},    {L"plate-modra-av", L"CB123456", true},
        {L"plate-pavrov-plus", L"D2000001", true}, {L"plate-pavrov-plus", L"D1000001", false},
        {L"plate-mod-bf", L"12AB34CD", true},      {L"plate-mod-kb", L"0000ABCD", true},
        {L"plate-mod-ch", L"0000ABC", false},
    };
    for (const identifier_case_t& c : cases)
        EXPECT_EQ(doc::registered_device_type(c.key).is_valid_identifier(c.identifier, nullptr), c.valid)
            << to_utf8(c.key) << " " << to_utf8(c.identifier);
    EXPECT_EQ(doc::registered_device_type(L"plate-modzefra-av").get_identifier_hint(L"", nullptr),
              translate(L"It should be a 6 digit value."));
    EXPECT_EQ(doc::registered_device_type(L"plate-pavrov").get_identifier_hint(L"", nullptr),
              doc::make_identifier_hint(L"D1"));
}

TEST(modular_types, drops_go_through_the_lowest_free_accepted_category)
{
    plant_builder_t fx;
    const vertex_handle_t tarn = fx.node(L"Tarn");
    fx.pad(tarn, plant::tarnplate_e);
    const vertex_handle_t other = fx.node(L"Other");
    fx.pad(other, plant::plimplate_e);
    EXPECT_EQ(fx.accepts(L"plate-modra-a", tarn), plant::tarnplate_e);
    EXPECT_EQ(fx.accepts(L"plate-modra-a", other), 0);

    const vertex_handle_t both = fx.node(L"Both");
    fx.pad(both, plant::osselchild_e);
    fx.pad(both, plant::plimplate_e);
    const vertex_handle_t ossel = fx.node(L"Ossel");
    fx.pad(ossel, plant::osselchild_e);
    const vertex_handle_t none = fx.node(L"None");
    fx.pad(none, plant::video_in_e);
    EXPECT_EQ(fx.accepts(L"plate-modzefra-av", both), plant::plimplate_e);
    EXPECT_EQ(fx.accepts(L"plate-modzefra-av", ossel), plant::osselchild_e);
    EXPECT_EQ(fx.accepts(L"plate-modzefra-av", none), 0);

    const vertex_handle_t accessories = fx.node(L"Accessories");
    fx.pad(accessories, plant::plimaccessories_e);
    EXPECT_EQ(fx.accepts(L"plate-mod-na", accessories), plant::plimaccessories_e);
    EXPECT_EQ(fx.accepts(L"plate-na-can", accessories), plant::plimaccessories_e);
    EXPECT_EQ(fx.accepts(L"plate-can-rfid", accessories), plant::plimaccessories_e);

    // A key-module chain through category 62: accepted onto the 11th node, refused onto the 12th.
    vertex_handle_t last = fx.node(L"Panel");
    for (int n = 1; n < 11; ++n)
        last = fx.node(L"Module", fx.pad(last, plant::module_ch_e));
    fx.pad(last, plant::module_ch_e);
    EXPECT_EQ(fx.accepts(L"plate-mod-ch", last), plant::module_ch_e);
    const vertex_handle_t twelfth = fx.node(L"Module", fx.graph().find_pad(last, plant::module_ch_e));
    fx.pad(twelfth, plant::module_ch_e);
    EXPECT_EQ(fx.accepts(L"plate-mod-ch", twelfth), 0);
}

} // namespace
