// The catalogue's device types as the registry holds them: order, records, families, identifier
// checks, product codes and system kinds, and the document tables that offer them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/update_strategy.hpp"
#include "shell/options.hpp"
#include "types_fixture.hpp"

namespace {

using namespace types_test;

std::uint32_t kind_word(const doc::device_type_info_t& type) { return type.get_system_kind().bits_[0]; }

std::string utf8(const std::wstring& text) { return std::string(text.begin(), text.end()); }

enum class strategy_e { plates, owner, plain };

struct record_case_t {
    const wchar_t* key;
    const std::type_info* final_class;
    const wchar_t* icon;
    const wchar_t* model;
    const wchar_t* code;  // null: the record has none
    int product_code;
    std::uint32_t kind;
    strategy_e strategy;
};

TEST(panel_types_test, the_31_types_are_registered_in_order_with_their_records)
{
    using namespace doc;
    const std::uint32_t ip = system_kind_ip | system_kind_plim;
    const std::uint32_t plim = system_kind_plim, tarn = system_kind_tarn, free = system_kind_independent;
    const auto plates = strategy_e::plates, owner = strategy_e::owner, plain = strategy_e::plain;
    const record_case_t expected[] = {
        {L"keyboard", &typeid(device_type_plate_keyb_t), L"plateadd.ico", L"Plate module", L"", -1, free, owner},
        {L"module-glm8", &typeid(device_type_plate_keyb_glm8_t), L"plateadd.ico", L"Module GLM", L"", -1, free, owner},
        {L"module-glm4", &typeid(device_type_plate_keyb_glm4_t), L"plateadd.ico", L"Push button module", L"", -1, free, owner},
        {L"module-hrn2", &typeid(device_type_plate_keyb_hrn2_t), L"plateadd.ico", L"Brelon buttons", L"", -1, free, owner},
        {L"rfid_reader", &typeid(device_type_rfid_reader_t), L"rfid.ico", L"RFID reader", L"", -1, free, plain},
        {L"gorra_module", &typeid(device_type_gorra_module_t), L"gorra.ico", L"Gorra module", L"", -1, free, owner},
        {L"text_transl", &typeid(device_type_text_translation_t), L"translations.ico", L"Translation", nullptr, -1, free, plain},
        {L"module-combo", &typeid(device_type_module_combo_t), L"combo.ico", L"Fastel", L"", -1, free, owner},
        {L"plate_plim_a", &typeid(device_type_plate_plim_audio_t), L"platea.ico", L"Quillet Zefra audio", L"", 3, plim, plates},
        {L"plate_plim_va", &typeid(device_type_plate_plim_video_t), L"plate.ico", L"Quillet Zefra A/V", L"", 1, plim, plates},
        {L"plate_vrel_a", &typeid(device_type_plate_vrel_audio_t), L"wwk.ico", L"BRELON audio", L"", 6, plim, plates},
        {L"plate_vrel_av", &typeid(device_type_plate_vrel_video_t), L"wwrk.ico", L"BRELON A/V", L"", 5, plim, plates},
        {L"hxvt-08", &typeid(device_type_hxvt08_t), L"hxvt.ico", L"HXVT/08", L"", 10, plim, plates},
        {L"hxt-08", &typeid(device_type_hxt08_t), L"hxt.ico", L"HXT/08", L"", 11, plim, plates},
        {L"plate_tarn_a", &typeid(device_type_plate_tarn_audio_t), L"platea.ico", L"Quillet Tarn audio", L"C1", 193, tarn, plates},
        {L"plate_tarn_av", &typeid(device_type_plate_tarn_video_t), L"plate.ico", L"Quillet Tarn A/V", L"C2", 194, tarn, plates},
        {L"hxvt-01", &typeid(device_type_hxvt01_t), L"hxvt.ico", L"HXVT/01", L"C7", 199, tarn, plates},
        {L"hxt-01", &typeid(device_type_hxt01_t), L"hxt.ico", L"HXT/01", L"C8", 200, tarn, plates},
        {L"corvane-2", &typeid(device_type_corvane_2_video_t), L"corvane.ico", L"Corvane video", L"C3", 195, tarn, plates},
        {L"corvane-4", &typeid(device_type_corvane_4_video_t), L"corvane.ico", L"Corvane video", L"C4", 196, tarn, plates},
        {L"corvane-2", &typeid(device_type_corvane_2_audio_t), L"corvanea.ico", L"Corvane audio", L"C5", 197, tarn, plates},
        {L"corvane-a4", &typeid(device_type_corvane_4_audio_t), L"corvanea.ico", L"Corvane audio", L"C6", 198, tarn, plates},
        {L"tradesman", &typeid(device_type_tradesman_t), L"tradesman.ico", L"Tradesman", L"", -1, free, plain},
        {L"plate_ip_a", &typeid(device_type_plate_ip_a_t), L"platea.ico", L"WK IP", L"", 17, ip, plates},
        {L"plate_ip_av", &typeid(device_type_plate_ip_av_t), L"plate.ico", L"WRK IP", L"", 16, ip, plates},
        {L"plate-modip-a", &typeid(device_type_plate_modip_a_t), L"platea.ico", L"KLDA IP", L"", 19, ip, plates},
        {L"plate-modip-av", &typeid(device_type_plate_modip_av_t), L"plate.ico", L"KLDV IP", L"", 18, ip, plates},
        {L"plate-kelvane", &typeid(device_type_plate_kelvane_t), L"plate.ico", L"Lidra", L"", 18, ip, plates},
        {L"plate_acc", &typeid(device_type_separator_plate_acc_t), L"accessories.ico", L"Plate accessories", nullptr, -1, free, plain},
        {L"plate-mod", &typeid(device_type_separator_plate_mod_t), L"accessories.ico", L"Modular plates", nullptr, -1, free, plain},
        {L"plate-mod-acc", &typeid(device_type_separator_plate_mod_acc_t), L"accessories.ico", L"Modular plates accessories",
         nullptr, -1, free, plain},
    };
    const std::vector<device_type_info_t*> types = catalogue_types();
    ASSERT_EQ(types.size(), std::size(expected));
    for (std::size_t i = 0; i < types.size(); ++i) {
        const record_case_t& e = expected[i];
        device_type_info_t& type = *types[i];
        SCOPED_TRACE(utf8(e.key) + " at " + std::to_string(i));
        EXPECT_EQ(type.get_type_key(), e.key);
        EXPECT_TRUE(typeid(type) == *e.final_class) << typeid(type).name();
        EXPECT_EQ(type.get_icon(), e.icon);
        EXPECT_EQ(type.get_display_name(), e.model);
        EXPECT_EQ(type.get_extra_text(), L"");
        EXPECT_EQ(type.get_level(), -1);
        EXPECT_EQ(type.get_product_code(), e.product_code);
        EXPECT_EQ(kind_word(type), e.kind);
        update_strategy_t& strategy = type.get_update_strategy();
        switch (e.strategy) {
        case strategy_e::plates: EXPECT_EQ(&strategy, &doc::details::update_strategy_plates_t::instance()); break;
        case strategy_e::owner: EXPECT_EQ(&strategy, &doc::details::update_strategy_edge_owner_t::instance()); break;
        case strategy_e::plain: EXPECT_EQ(&strategy, &update_strategy_t::instance()); break;
        }
    }
}

TEST(panel_types_test, key_and_product_code_lookups_take_the_first_registration)
{
    catalogue_types();
    doc::device_type_info_t& corvane = doc::registered_device_type(L"corvane-2");
    EXPECT_TRUE(typeid(corvane) == typeid(doc::device_type_corvane_2_video_t));
    EXPECT_EQ(corvane.get_product_code(), 195);
    EXPECT_EQ(dynamic_cast<doc::device_type_corvane_2_video_t&>(corvane).get_code_text(), std::wstring(L"C3"));

    struct code_case_t {
        int code;
        const std::type_info* found;
    };
    for (const code_case_t& c : {code_case_t{197, &typeid(doc::device_type_corvane_2_audio_t)},
                                 code_case_t{195, &typeid(doc::device_type_corvane_2_video_t)},
                                 code_case_t{18, &typeid(doc::device_type_plate_modip_av_t)},
                                 code_case_t{200, &typeid(doc::device_type_hxt01_t)},
                                 code_case_t{1, &typeid(doc::device_type_plate_plim_video_t)}}) {
        doc::device_type_info_t* type = doc::find_device_type_by_product_code(c.code);
        ASSERT_NE(type, nullptr) << c.code;
        EXPECT_TRUE(typeid(*type) == *c.found) << c.code << ": " << typeid(*type).name();
    }
    // The separators and the translation have no code text at all; the keypads an empty one.
    EXPECT_EQ(dynamic_cast<doc::device_type_separator_plate_mod_t&>(doc::registered_device_type(L"plate-mod")).get_code_text(),
              nullptr);
    EXPECT_EQ(dynamic_cast<doc::device_type_text_translation_t&>(doc::registered_device_type(L"text_transl")).get_code_text(),
              nullptr);
    EXPECT_EQ(std::wstring(dynamic_cast<doc::device_type_plate_keyb_t&>(doc::registered_device_type(L"keyboard")).get_code_text()),
              L"");
}

// ---- identifiers ----------------------------------------------------------------------------------------

const std::vector<std::wstring> plim_chain = {L"plate_plim_a", L"plate_plim_va", L"plate_vrel_a",   L"plate_vrel_av",
                                              L"hxt-08",       L"hxvt-08",       L"plate_ip_a",     L"plate_ip_av",
                                              L"plate-modip-a", L"plate-modip-av", L"plate-kelvane"};

TEST(panel_types_test, plim_chain_types_take_six_hex_digits)
{
    catalogue_types();
    struct id_case_t {
        const wchar_t* identifier;
        bool valid;
    };
    for (const std::wstring& key : plim_chain) {
        const doc::device_type_info_t& type = doc::registered_device_type(key);
        for (const id_case_t& c : {id_case_t{L"a1b2c3", true}, id_case_t{L"ABCDEF", true}, id_case_t{L"abcdef", true},
                                   id_case_t{L"12345G", false}, id_case_t{L"1234567", false}, id_case_t{L"12345", false},
                                   id_case_t{L"", false}, id_case_t{L"c1a0b2c3", false}})
            EXPECT_EQ(type.is_valid_identifier(c.identifier, nullptr), c.valid) << utf8(key) << " " << utf8(c.identifier);
        EXPECT_EQ(type.get_identifier_hint(L"x", nullptr), L"It should be a 6 digit value.") << utf8(key);
    }
}

TEST(panel_types_test, code_text_types_take_eight_hex_digits_starting_with_their_code)
{
    catalogue_types();
    struct id_case_t {
        doc::device_type_info_t* type;
        const wchar_t* identifier;
        bool valid;
    };
    auto type = [](const wchar_t* key) { return &doc::registered_device_type(key); };
    doc::device_type_info_t* corvane_2_video = type(L"corvane-2");
    const id_case_t cases[] = {
        {type(L"plate_tarn_a"), L"c1a0b2c3", true},
        {type(L"plate_tarn_a"), L"C1A0B2C3", true},
        {type(L"plate_tarn_a"), L"c2a0b2c3", false},
        {type(L"plate_tarn_a"), L"c1a0b2c", false},
        {type(L"plate_tarn_av"), L"C2000000", true},
        {type(L"hxt-01"), L"c8abcdef", true},
        {type(L"hxvt-01"), L"C8abcdef", false},
        {corvane_2_audio(), L"C5abcdef", true},
        {type(L"corvane-a4"), L"C5abcdef", true},
        {type(L"corvane-a4"), L"C6abcdef", true},
        {type(L"corvane-a4"), L"C3abcdef", false},
        {type(L"corvane-4"), L"C5abcdef", false},
        {type(L"corvane-4"), L"C3abcdef", true},
        {type(L"corvane-4"), L"c4abcdef", true},
        {corvane_2_video, L"C3abcdef", true},
        {corvane_2_video, L"C5abcdef", false},
        // Empty code text: any eight hexadecimal digits.
        {type(L"keyboard"), L"12345678", true},
        {type(L"gorra_module"), L"abcdef01", true},
        {type(L"tradesman"), L"1234567", false},
        // No code text: nothing.
        {type(L"text_transl"), L"12345678", false},
        {type(L"plate_acc"), L"12345678", false},
    };
    for (const id_case_t& c : cases)
        EXPECT_EQ(c.type->is_valid_identifier(c.identifier, nullptr), c.valid)
            << utf8(c.type->get_type_key()) << " " << utf8(c.identifier);

    EXPECT_EQ(type(L"plate_tarn_a")->get_identifier_hint(L"", nullptr), L"It should be a hex value like C1xxxxxx");
    EXPECT_EQ(type(L"corvane-a4")->get_identifier_hint(L"", nullptr), L"It should be a hex value like C6xxxxxx");
    EXPECT_EQ(type(L"keyboard")->get_identifier_hint(L"", nullptr), L"It should be a hex value like xxxxxx");
    EXPECT_EQ(type(L"text_transl")->get_identifier_hint(L"", nullptr), L"");
    EXPECT_EQ(type(L"plate-mod-acc")->get_identifier_hint(L"", nullptr), L"");
}

TEST(panel_types_test, ip_panels_drop_the_plim_bit_with_std_prog_read_at_every_call)
{
    catalogue_types();
    const bool saved = opt::std_prog.value;
    for (const wchar_t* key : {L"plate_ip_a", L"plate_ip_av", L"plate-modip-a", L"plate-modip-av", L"plate-kelvane"}) {
        const doc::device_type_info_t& type = doc::registered_device_type(key);
        opt::std_prog.value = false;
        EXPECT_EQ(kind_word(type), doc::system_kind_ip | doc::system_kind_plim) << utf8(key);
        opt::std_prog.value = true;
        EXPECT_EQ(kind_word(type), doc::system_kind_ip) << utf8(key);
    }
    // The bus families do not read it.
    EXPECT_EQ(kind_word(doc::registered_device_type(L"plate_plim_a")), doc::system_kind_plim);
    opt::std_prog.value = saved;
}

} // namespace
