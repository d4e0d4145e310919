#include "core/device_type.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

// ---- test types, each under a key of its own ---------------------------------------------

namespace keys {
inline constexpr wchar_t plim[] = L"test-dt-plim";
inline constexpr wchar_t tarn[] = L"test-dt-tarn";
inline constexpr wchar_t plain[] = L"test-dt-plain";
inline constexpr wchar_t coded[] = L"test-dt-coded";
inline constexpr wchar_t null_code[] = L"test-dt-null-code";
inline constexpr wchar_t twice[] = L"test-dt-twice";
inline constexpr wchar_t code_4c[] = L"test-dt-4c";
inline constexpr wchar_t code_4c8[] = L"test-dt-4c8";
inline constexpr wchar_t code_4d_first[] = L"test-dt-4d-first";
inline constexpr wchar_t code_4d_second[] = L"test-dt-4d-second";
} // namespace keys

const doc::device_descriptor_t plim_descriptor = {L"platea.ico", L"Test plate", L"Test", L"", 24};
const doc::device_descriptor_t tarn_descriptor = {L"tarn.ico", L"Tarn unit", L"Tarn", L"C8", 0};
const doc::device_descriptor_t plain_descriptor = {L"plain.ico", L"Plain", L"Plain", L"", 0};
const doc::device_descriptor_t null_code_descriptor = {L"plain.ico", L"Null code", L"Null", nullptr, 0};
const doc::device_descriptor_t coded_descriptor = {L"coded.ico", L"Coded", L"Coded", L"4D8", 0};

const doc::device_descriptor_t code_4c_descriptor = {L"c.ico", L"4C", L"4C", L"4C", 0};
const doc::device_descriptor_t code_4c8_descriptor = {L"c.ico", L"4C8", L"4C8", L"4C8", 0};
const doc::device_descriptor_t code_4d_descriptor = {L"d.ico", L"4D", L"4D", L"4D", 0};

class test_wizard_t : public doc::build_wizard_t {};

// Types told apart by their product code only.
template <const wchar_t* KEY>
class product_coded_type_t : public doc::type_helper_t<product_coded_type_t<KEY>, KEY> {
public:
    explicit product_coded_type_t(const doc::device_descriptor_t& descriptor)
        : doc::type_helper_t<product_coded_type_t<KEY>, KEY>(descriptor)
    {
    }
};
doc::device_type_info_t* make_4c() { static product_coded_type_t<keys::code_4c> t(code_4c_descriptor); return &t; }
doc::device_type_info_t* make_4c8() { static product_coded_type_t<keys::code_4c8> t(code_4c8_descriptor); return &t; }
doc::device_type_info_t* make_4d_first() { static product_coded_type_t<keys::code_4d_first> t(code_4d_descriptor); return &t; }
doc::device_type_info_t* make_4d_second() { static product_coded_type_t<keys::code_4d_second> t(code_4d_descriptor); return &t; }

class plim_type_t : public doc::type_helper_plim_t<plim_type_t, keys::plim> {
public:
    plim_type_t() : type_helper_plim_t(plim_descriptor) {}
};

class tarn_type_t : public doc::type_helper_tarn_t<tarn_type_t, keys::tarn, test_wizard_t> {
public:
    tarn_type_t() : type_helper_tarn_t(tarn_descriptor) {}
};

class plain_type_t : public doc::type_helper_t<plain_type_t, keys::plain> {
public:
    plain_type_t() : type_helper_t(plain_descriptor) {}
};

class null_code_type_t : public doc::type_helper_t<null_code_type_t, keys::null_code> {
public:
    null_code_type_t() : type_helper_t(null_code_descriptor) {}
};

class coded_type_t : public doc::type_helper_t<coded_type_t, keys::coded> {
public:
    coded_type_t() : type_helper_t(coded_descriptor) {}
};

// A type that keeps every default of the interface.
class bare_type_t : public doc::device_type_info_t {};

doc::device_type_info_t* first_twice() { static bare_type_t t; return &t; }
doc::device_type_info_t* second_twice() { static bare_type_t t; return &t; }

const doc::device_type_registrar_t register_plim(keys::plim, plim_type_t::create_instance);
const doc::device_type_registrar_t register_tarn(keys::tarn, tarn_type_t::create_instance);
const doc::device_type_registrar_t register_twice_1(keys::twice, first_twice);
const doc::device_type_registrar_t register_plain(keys::plain, plain_type_t::create_instance);
const doc::device_type_registrar_t register_twice_2(keys::twice, second_twice);
const doc::device_type_registrar_t register_4c8(keys::code_4c8, make_4c8);
const doc::device_type_registrar_t register_4d_first(keys::code_4d_first, make_4d_first);
const doc::device_type_registrar_t register_4c(keys::code_4c, make_4c);
const doc::device_type_registrar_t register_4d_second(keys::code_4d_second, make_4d_second);

doc::device_type_info_t* find(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) ? factory() : nullptr;
}

// ---- registry -------------------------------------------------------------------------------------

TEST(DeviceTypeRegistry, FindsByExactKey)
{
    doc::device_type_info_t* plim = find(L"test-dt-plim");
    ASSERT_NE(plim, nullptr);
    EXPECT_EQ(plim->get_type_key(), L"test-dt-plim");
    EXPECT_EQ(plim, plim_type_t::create_instance()); // one singleton
    EXPECT_EQ(find(L"test-dt-tarn"), tarn_type_t::create_instance());

    // Keys are compared with case and as whole texts.
    EXPECT_EQ(find(L"TEST-DT-PLIM"), nullptr);
    EXPECT_EQ(find(L"test-dt-pli"), nullptr);
    EXPECT_EQ(find(L"test-dt-plim "), nullptr);

    // An unknown key leaves the out argument alone.
    doc::device_type_factory_t factory = first_twice;
    EXPECT_FALSE(doc::find_device_type(L"no-such-type", factory));
    EXPECT_EQ(factory, first_twice);
}

TEST(DeviceTypeRegistry, DuplicateKeyFirstWinsAndEnumerationSeesBoth)
{
    EXPECT_EQ(find(L"test-dt-twice"), first_twice());

    std::vector<std::wstring> ours;
    std::vector<doc::device_type_factory_t> twice_factories;
    for (const doc::device_type_entry_t& entry : doc::device_type_registry()) {
        if (entry.key_.rfind(L"test-dt-", 0) == 0)
            ours.push_back(entry.key_);
        if (entry.key_ == L"test-dt-twice")
            twice_factories.push_back(entry.factory_);
    }
    // Registration order is kept.
    const std::vector<std::wstring> expected = {L"test-dt-plim",     L"test-dt-tarn",     L"test-dt-twice",
                                                L"test-dt-plain",    L"test-dt-twice",    L"test-dt-4c8",
                                                L"test-dt-4d-first", L"test-dt-4c",       L"test-dt-4d-second"};
    EXPECT_EQ(ours, expected);
    ASSERT_EQ(twice_factories.size(), 2u);
    EXPECT_EQ(twice_factories[0], first_twice);
    EXPECT_EQ(twice_factories[1], second_twice);
}

// ---- capabilities ---------------------------------------------------------------------------------

using cap = doc::capability_e;

inline constexpr wchar_t declared_key[] = L"test-cap-declared";
inline constexpr wchar_t stand_in_key[] = L"test-cap-stand-in";

class declared_type_t : public doc::type_helper_t<declared_type_t, declared_key> {
public:
    declared_type_t() : type_helper_t(plain_descriptor) {}
};
doc::device_type_info_t* stand_in()
{
    static bare_type_t t;
    return &t;
}
doc::device_type_info_t* stand_in_family()
{
    static bare_type_t t;
    return &t;
}

const doc::device_type_registrar_t register_declared(declared_key, declared_type_t::create_instance,
                                                     {cap::restarts_by_itself, cap::generic_sip});
// A stand-in in front of a family's type under the same key (as a test installs one) keeps the
// capabilities the family declared for the key.
const doc::device_type_registrar_t register_stand_in(stand_in_key, stand_in);
const doc::device_type_registrar_t register_stand_in_family(stand_in_key, stand_in_family, {cap::latch_receiver});

TEST(DeviceTypeCapabilities, DeclaredWithTheRegistrationAndAskedByKeyOrType)
{
    EXPECT_TRUE(doc::type_has(L"test-cap-declared", cap::restarts_by_itself));
    EXPECT_TRUE(doc::type_has(L"test-cap-declared", cap::generic_sip));
    EXPECT_FALSE(doc::type_has(L"test-cap-declared", cap::latch_receiver));
    EXPECT_TRUE(declared_type_t::create_instance()->has(cap::restarts_by_itself));
    EXPECT_FALSE(declared_type_t::create_instance()->has(cap::short_call_record));

    // Keys compare whole and with case; unknown keys and undeclared types have none.
    EXPECT_TRUE(doc::type_capabilities(L"TEST-CAP-DECLARED").empty());
    EXPECT_TRUE(doc::type_capabilities(L"test-cap-declare").empty());
    EXPECT_TRUE(doc::type_capabilities(L"no-such-type").empty());
    EXPECT_TRUE(doc::type_capabilities(L"").empty());
    EXPECT_TRUE(doc::type_capabilities(L"test-dt-plim").empty());

    EXPECT_TRUE(doc::type_has(L"test-cap-stand-in", cap::latch_receiver));
    EXPECT_FALSE(stand_in()->has(cap::latch_receiver)); // a bare type answers no key
}

TEST(DeviceTypeCapabilities, SetHoldsEachCapabilityApart)
{
    const doc::capability_set_t set{cap::restarts_by_itself, cap::generic_sip};
    EXPECT_TRUE(set.has(cap::restarts_by_itself));
    EXPECT_TRUE(set.has(cap::generic_sip));
    EXPECT_FALSE(set.has(cap::latch_receiver));
    EXPECT_FALSE(set.has(cap::short_call_record));
    EXPECT_TRUE(doc::capability_set_t{}.empty());
    EXPECT_EQ(set, (doc::capability_set_t{cap::generic_sip, cap::restarts_by_itself}));
}

// ---- interface defaults and the templates -------------------------------------------------------

TEST(DeviceType, InterfaceDefaults)
{
    bare_type_t bare;
    EXPECT_EQ(bare.get_type_key(), L"");
    EXPECT_EQ(bare.get_display_name(), L"Unnamed");
    EXPECT_EQ(bare.get_icon(), L"default.ico");
    EXPECT_EQ(bare.get_extra_text(), L"");
    EXPECT_EQ(bare.make_build_wizard(), nullptr);
    EXPECT_FALSE(bare.is_valid_identifier(L"123456", nullptr));
    EXPECT_EQ(bare.get_identifier_hint(L"x", nullptr), L"");
    EXPECT_EQ(bare.get_product_code(), -1);
    EXPECT_EQ(bare.get_system_kind().bits_[0], doc::system_kind_independent);
    EXPECT_EQ(&bare.get_update_strategy(), &doc::update_strategy_t::instance());
    EXPECT_EQ(bare.get_level(), -1);
}

TEST(DeviceType, TemplateOperationsFromTheDescriptor)
{
    auto* plim = static_cast<plim_type_t*>(plim_type_t::create_instance());
    EXPECT_EQ(plim->get_display_name(), L"Test plate");
    EXPECT_EQ(plim->get_icon(), L"platea.ico");
    EXPECT_EQ(plim->get_product_code(), 24);
    EXPECT_STREQ(plim->get_code_text(), L"");
    EXPECT_EQ(plim->get_system_kind().bits_[0], doc::system_kind_plim);

    auto* tarn = static_cast<tarn_type_t*>(tarn_type_t::create_instance());
    EXPECT_EQ(tarn->get_system_kind().bits_[0], doc::system_kind_tarn);
    EXPECT_STREQ(tarn->get_code_text(), L"C8");
    EXPECT_EQ(&tarn->get_update_strategy(), &doc::update_strategy_t::instance());

    // The wizard class given to the template is the one built; the plain wizard otherwise.
    std::unique_ptr<doc::build_wizard_t> wizard(tarn->make_build_wizard());
    EXPECT_NE(dynamic_cast<test_wizard_t*>(wizard.get()), nullptr);
    std::unique_ptr<doc::build_wizard_t> plain_wizard(plain_type_t::create_instance()->make_build_wizard());
    EXPECT_NE(plain_wizard, nullptr);

    EXPECT_EQ(plain_type_t::create_instance()->get_system_kind().bits_[0], doc::system_kind_independent);
}

TEST(DeviceType, ProductCodeFromTheCodeText)
{
    EXPECT_EQ(tarn_type_t::create_instance()->get_product_code(), 200);       // "C8", no number
    EXPECT_EQ(plain_type_t::create_instance()->get_product_code(), -1);      // empty code text
    EXPECT_EQ(null_code_type_t::create_instance()->get_product_code(), -1);  // null code text
    EXPECT_EQ(coded_type_t::create_instance()->get_product_code(), 0x4D8);
    EXPECT_EQ(plim_type_t::create_instance()->get_product_code(), 24);       // the number wins
}

TEST(DeviceType, PlimIdentifiersAreSixHexDigits)
{
    doc::device_type_info_t* plim = plim_type_t::create_instance();
    struct case_t {
        const wchar_t* identifier;
        bool valid;
    };
    const case_t cases[] = {
        {L"12AB3f", true}, {L"000000", true}, {L"FFFFFF", true},
        {L"12AB3", false}, {L"12AB3F0", false}, {L"12AB3G", false}, {L"12 AB3", false}, {L"", false},
        {L"C81234AB", false},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(plim->is_valid_identifier(c.identifier, nullptr), c.valid) << c.identifier;
    EXPECT_EQ(plim->get_identifier_hint(L"12AB3", nullptr), L"It should be a 6 digit value.");
}

TEST(DeviceType, TarnIdentifiersStartWithTheCode)
{
    doc::device_type_info_t* tarn = tarn_type_t::create_instance();
    struct case_t {
        const wchar_t* identifier;
        bool valid;
    };
    const case_t cases[] = {
        {L"C8123456", true}, {L"c8abcdef", true}, {L"C8ABCDEF", true},
        {L"C9123456", false}, {L"C812345", false}, {L"C81234567", false}, {L"C812345G", false},
        {L"123456", false},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(tarn->is_valid_identifier(c.identifier, nullptr), c.valid) << c.identifier;
    EXPECT_EQ(tarn->get_identifier_hint(L"", nullptr), L"It should be a hex value like C8xxxxxx");
}

TEST(DeviceType, IdentifierRulesOfTheCodeTexts)
{
    struct case_t {
        const wchar_t* identifier;
        const wchar_t* code;
        bool valid;
    };
    const case_t cases[] = {
        {L"4D812345", L"4D8", true},  {L"4dF12345", L"4D8", true}, {L"4D712345", L"4D8", false},
        {L"4D712345", L"4D", true},   {L"4D012345", L"4D", true},  {L"4D812345", L"4D", false},
        {L"4C912345", L"4C8", true},  {L"4C312345", L"4C", true},  {L"4E312345", L"4C", false},
        {L"ABCDEF01", L"", true},     {L"ABCDEF01", nullptr, true}, {L"ABCDEF0", nullptr, false},
        {L"a1000000", L"a1", true},   {L"B1000000", L"A1", false},
        // The split codes: the third digit decides.
        {L"4D9A0B1C", L"4D8", true},  {L"4da00000", L"4D8", true}, {L"4D7FFFFF", L"4D8", false},
        {L"4D700000", L"4D", true},   {L"4D800000", L"4D", false}, {L"4d7fffff", L"4D", true},
        {L"4C9A0B1C", L"4C8", true},  {L"4ca00000", L"4C8", true}, {L"4C7FFFFF", L"4C8", false},
        {L"4C700000", L"4C", true},   {L"4C800000", L"4C", false}, {L"4D700000", L"4C", false},
        {L"4C900000", L"4D8", false}, {L"4D80000", L"4D8", false}, {L"4D80000G", L"4D8", false},
        // Only the exact code texts are split codes: "4d8" is a plain prefix.
        {L"4D812345", L"4d8", true},  {L"4DA12345", L"4d8", false},
        // Plain prefixes.
        {L"b1234567", L"B1", true},   {L"B2345678", L"B1", false}, {L"B123456", L"B1", false},
        {L"B12345678", L"B1", false}, {L"B12345G7", L"B1", false}, {L"B1234567", L"B1234567X", false},
        {L"00000000", L"", true},     {L"ffffffff", L"", true},    {L"1234567", L"", false},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(doc::is_valid_identifier_for_code(c.identifier, c.code), c.valid)
            << c.identifier << " / " << (c.code ? c.code : L"(null)");

    EXPECT_EQ(doc::make_digit_count_hint(12), L"It should be a C digit value."); // written in base 16
    EXPECT_EQ(doc::make_identifier_hint(nullptr), L"It should be a hex value like xxxxxx");
    EXPECT_EQ(doc::make_identifier_hint(L""), L"It should be a hex value like xxxxxx");
    EXPECT_EQ(doc::make_identifier_hint(L"B1"), L"It should be a hex value like B1xxxxxx");
    EXPECT_EQ(doc::make_identifier_hint(L"4D8"), L"It should be a hex value like 4D8xxxxxx");
    EXPECT_EQ(doc::make_digit_count_hint(6), L"It should be a 6 digit value.");
}

TEST(DeviceTypeRegistry, FindsTypesByProductCode)
{
    struct case_t {
        int code;
        doc::device_type_info_t* type;
    };
    const case_t cases[] = {
        {0x4C, make_4c()},         {0x4C0, make_4c()},        {0x4C5, make_4c()},  {0x4C7, make_4c()},
        {0x4C8, make_4c8()},       // searched unchanged
        {0x4D0, make_4d_first()},  {0x4D7, make_4d_first()},  {0x4D, make_4d_first()}, // first registered wins
        {0x4BF, nullptr},          {0x4D8, nullptr},          {0x4CF, nullptr},
        {24, plim_type_t::create_instance()}, {200, tarn_type_t::create_instance()},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(doc::find_device_type_by_product_code(c.code), c.type) << std::hex << c.code;
}

TEST(DeviceType, LevelIsSharedByTheSingleton)
{
    doc::device_type_info_t* tarn = tarn_type_t::create_instance();
    EXPECT_EQ(tarn->get_level(), -1);
    tarn->set_level(50);
    EXPECT_EQ(tarn_type_t::create_instance()->get_level(), 50);
    EXPECT_EQ(find(L"test-dt-tarn")->get_level(), 50);
    tarn->set_level(-1);
}

} // namespace
