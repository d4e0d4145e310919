// The 21 I/O device types: records and registry order, kind sets, product codes, drop
// categories and update strategies, identifier checks and hints, the singletons' levels and
// the document the Gresk3 drop handler reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/update_strategy.hpp"
#include "gui/headless_factory.hpp"
#include "io/io_types.hpp"
#include "io_types_fixture.hpp"
#include "shell/encryption.hpp"

namespace {

using namespace io_test;
using strategies = doc::details::update_strategy_edge_owner_t;

struct record_case_t {
    const wchar_t* key;
    const wchar_t* icon;
    const wchar_t* model;
    int product_code;
    std::uint32_t kind;
    int drop_category;  // 0: no drop handler
    doc::update_strategy_t& (*strategy)();
};

doc::update_strategy_t& edge_owner() { return strategies::instance(); }
doc::update_strategy_t& edge_owner_b() { return strategies::instance_b(); }
doc::update_strategy_t& owner() { return doc::details::update_strategy_owner_t::instance(); }
doc::update_strategy_t& plain() { return doc::update_strategy_t::instance(); }
doc::update_strategy_t& plates() { return doc::details::update_strategy_plates_t::instance(); }
doc::update_strategy_t& plates_two() { return doc::details::update_strategy_plates_t::instance_two_levels(); }

// In registry order.
const record_case_t record_cases[] = {
    {L"gresk3outputs", L"relay.ico", L"Outputs", -1, 40, 0, edge_owner},
    {L"gresk3inputs", L"input.ico", L"Inputs", -1, 40, 0, edge_owner},
    {L"digitalinput", L"input.ico", L"Digital input", -1, 40, 0, edge_owner},
    {L"codeinput", L"codeinput.ico", L"Relay code", -1, 72, 41, owner},
    {L"rfid-input", L"badge.ico", L"Relay badge", -1, 72, 67, plain},
    {L"relay", L"relay.ico", L"Relay", -1, 40, 0, owner},
    {L"relay_doorstatus", L"doorstatus.ico", L"Door status", -1, 40, 0, owner},
    {L"relay_plateactive", L"plateactive.ico", L"Plate active", -1, 40, 0, owner},
    {L"relay_opendoor", L"opendoor.ico", L"Open door", -1, 40, 0, owner},
    {L"gresk2relay", L"relay.ico", L"Gresk/2 Relay", -1, 8, 57, owner},
    {L"plate-mod-door", L"dooropen.ico", L"Door open", -1, 8, 0, owner},
    {L"plate-mod-relay", L"relay.ico", L"Relay S", -1, 8, 0, owner},
    {L"plate-mod-io", L"doorstatus.ico", L"Door status", -1, 8, 0, owner},
    {L"plate_mod_io2", L"plateactive.ico", L"Plate active", -1, 8, 0, owner},
    {L"plate_mod_io3", L"opendoor.ico", L"Open door", -1, 8, 0, owner},
    {L"plate_mod_ioa", L"aux2.ico", L"Aux 2", -1, 8, 0, owner},
    {L"relayevent", L"relayevent.ico", L"Relay event", -1, 8, 27, owner},
    {L"gsm_relayevent", L"relayevent.ico", L"Relay event", -1, 8, 27, owner},
    {L"plimgresk3", L"moduledin.ico", L"Relay module Gresk/3", 7, 2, 25, edge_owner_b},
    {L"module-ojw16e", L"gorra.ico", L"QRTV/08 module", 14, 136, 58, plates_two},
    {L"module-tsn08", L"wr300.ico", L"TSN/08 module", 13, 2, 25, plates},
};

std::uint32_t kind_word(const doc::device_type_info_t& t)
{
    std::uint32_t kind = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
        if (t.get_system_kind().test(bit))
            kind |= std::uint32_t(1) << bit;
    return kind;
}

TEST(io_types, records_registry_order_kinds_codes_drops_and_strategies)
{
    fixture_t fx;
    gui::headless::environment_t env;
    std::vector<std::wstring> registered;
    for (const doc::device_type_entry_t& entry : doc::device_type_registry())
        for (const record_case_t& c : record_cases)
            if (entry.key_ == c.key)
                registered.push_back(entry.key_);
    ASSERT_EQ(registered.size(), std::size(record_cases));
    const vertex_handle_t root = fx.node(L"devroot", L"Root");
    for (std::size_t i = 0; i < std::size(record_cases); ++i) {
        const record_case_t& c = record_cases[i];
        SCOPED_TRACE(to_utf8(c.key));
        EXPECT_EQ(registered[i], c.key);
        EXPECT_EQ(std::wstring(doc::io_type_keys()[i]), c.key);
        doc::device_type_info_t& t = type(c.key);
        EXPECT_EQ(t.get_type_key(), c.key);
        EXPECT_EQ(t.get_icon(), c.icon);
        EXPECT_EQ(t.get_display_name(), translate(c.model));
        EXPECT_EQ(t.get_extra_text(), L"");
        EXPECT_EQ(t.get_product_code(), c.product_code);
        EXPECT_EQ(kind_word(t), c.kind);
        EXPECT_EQ(&t.get_update_strategy(), &c.strategy());
        std::unique_ptr<doc::dragndrop_handler_t> handler(t.make_dragndrop_handler(fx.document));
        ASSERT_EQ(handler != nullptr, c.drop_category != 0);
        if (handler) {
            // A target owning one pad of every category accepts exactly the type's own.
            const vertex_handle_t target = fx.node(L"devroot", L"Target", fx.pad(root, plant::plimplate_e));
            for (int category : {25, 27, 41, 57, 58, 67})
                fx.pad(target, static_cast<plant::category_t>(category), 4);
            EXPECT_EQ(handler->accepts(target), c.drop_category);
        }
        std::unique_ptr<doc::build_wizard_t> wizard(t.make_build_wizard());
        EXPECT_NE(wizard, nullptr);
    }
}

TEST(io_types, the_three_plim_modules_have_an_empty_code_text_and_the_others_none)
{
    installed_t layers;
    EXPECT_NE(doc::device_type_plimgresk3_t::descriptor().code_, nullptr);
    EXPECT_EQ(std::wstring(doc::device_type_module_jw16e_t::descriptor().code_), L"");
    EXPECT_EQ(std::wstring(doc::device_type_module_tsn08_t::descriptor().code_), L"");
    EXPECT_EQ(std::wstring(doc::device_type_plimgresk3_t::descriptor().code_), L"");
    EXPECT_EQ(doc::device_type_input_code_t::descriptor().code_, nullptr);
    EXPECT_EQ(doc::device_type_relay2_t::descriptor().code_, nullptr);
    EXPECT_EQ(doc::device_type_relay_t::descriptor().code_, nullptr);
    EXPECT_EQ(doc::device_type_relay_event_t::descriptor().code_, nullptr);
}

TEST(io_types, registering_again_keeps_the_order_and_adds_nothing)
{
    installed_t layers;
    const std::size_t size = doc::device_type_registry().size();
    std::vector<std::wstring> before;
    for (const doc::device_type_entry_t& entry : doc::device_type_registry())
        before.push_back(entry.key_);
    plant::install_io();
    std::vector<std::wstring> after;
    for (const doc::device_type_entry_t& entry : doc::device_type_registry())
        after.push_back(entry.key_);
    EXPECT_EQ(doc::device_type_registry().size(), size);
    EXPECT_EQ(after, before);
}

struct identifier_case_t {
    const wchar_t* key;
    std::wstring identifier;
    bool valid;
};

TEST(io_types, identifier_checks)
{
    installed_t layers;
    const identifier_case_t cases[] = {
        {L"module-ojw16e", L"16777215", true},
        {L"module-ojw16e", L"", true},
        {L"module-ojw16e", L"12 34", true},
        {L"module-ojw16e", L" 99999999999", true},  // starts with a blank: reads as 0
        {L"module-ojw16e", L"0", true},
        {L"module-ojw16e", L"16777216", false},
        {L"module-ojw16e", L"0x1F", false},
        {L"module-ojw16e", L"-5", false},
        {L"module-ojw16e", L"4294967296", false},
        {L"module-ojw16e", L"4294967297", false},  // wraps to 1 in 32 bits
        {L"module-ojw16e", L"99999999999", false},
        {L"module-ojw16e", L"1677721 6", true},
        {L"plimgresk3", L"00AbC9", true},
        {L"plimgresk3", L"00AbC", false},
        {L"plimgresk3", L"00AbC9F", false},
        {L"plimgresk3", L"00AbG9", false},
        {L"module-tsn08", L"00AbC9", true},
        {L"module-tsn08", L"12345", false},
        {L"module-tsn08", L"1234567", false},
        {L"module-tsn08", L"12G456", false},
        {L"rfid-input", vfs::encrypt_text(L"123"), false},
        {L"rfid-input", vfs::encrypt_text(L"1234"), true},
        {L"rfid-input", vfs::encrypt_text(L"0123456789abcdef"), true},
        {L"rfid-input", vfs::encrypt_text(L"0123456789abcdef0"), false},
        {L"rfid-input", L"", false},
    };
    for (const identifier_case_t& c : cases) {
        SCOPED_TRACE(to_utf8(std::wstring(c.key) + L" '" + c.identifier + L"'"));
        EXPECT_EQ(type(c.key).is_valid_identifier(c.identifier, nullptr), c.valid);
    }
}

TEST(io_types, identifier_hints)
{
    installed_t layers;
    const std::wstring plim_hint =
        std::wstring(translate(L"It should be a")) + L" 6 " + translate(L"digit value") + L".";
    EXPECT_EQ(type(L"plimgresk3").get_identifier_hint(L"", nullptr), plim_hint);
    EXPECT_EQ(type(L"module-tsn08").get_identifier_hint(L"", nullptr), plim_hint);
    EXPECT_EQ(type(L"module-ojw16e").get_identifier_hint(L"", nullptr),
              L"It should be a decimal value between 0 and 16777215");
    EXPECT_EQ(type(L"rfid-input").get_identifier_hint(L"", nullptr), translate(L"RFID must be between 4 and 8 bytes"));
}

TEST(io_types, a_lookup_gives_the_one_singleton_and_its_level_is_process_wide)
{
    installed_t layers;
    doc::device_type_factory_t first = nullptr;
    doc::device_type_factory_t second = nullptr;
    ASSERT_TRUE(doc::find_device_type(L"relay", first));
    ASSERT_TRUE(doc::find_device_type(L"relay", second));
    EXPECT_EQ(first(), second());
    const int saved = first()->get_level();
    first()->set_level(33);
    EXPECT_EQ(second()->get_level(), 33);
    EXPECT_EQ(doc::device_type_relay_t::create_instance()->get_level(), 33);
    first()->set_level(saved);
    EXPECT_EQ(doc::device_type_module_tsn08_t::create_instance(), &type(L"module-tsn08"));
}

TEST(io_types, each_gresk3_handler_reports_its_document_and_the_last_one_counts)
{
    fixture_t fx;
    modular_test::document_t other{L"Second plant"};
    std::vector<doc::document_t*> reported;
    const doc::gresk3_handler_hook_t saved =
        doc::set_gresk3_handler_hook([&](doc::document_t& document) { reported.push_back(&document); });
    std::unique_ptr<doc::dragndrop_handler_t> a(type(L"plimgresk3").make_dragndrop_handler(fx.document));
    std::unique_ptr<doc::dragndrop_handler_t> b(type(L"plimgresk3").make_dragndrop_handler(other));
    // Other types' handlers report nothing.
    std::unique_ptr<doc::dragndrop_handler_t> c(type(L"module-tsn08").make_dragndrop_handler(fx.document));
    doc::set_gresk3_handler_hook(saved);
    EXPECT_EQ(reported, (std::vector<doc::document_t*>{&fx.document, &other}));
}

TEST(io_types, installed_wizards_replace_the_built_in_ones_per_key)
{
    installed_t layers;
    // The installed wizards are dialogs: they need a window factory.
    gui::headless::environment_t env;
    struct marked_t : doc::build_wizard_t {};
    for (const wchar_t* key : {L"relayevent", L"gsm_relayevent", L"module-ojw16e", L"module-tsn08"}) {
        SCOPED_TRACE(to_utf8(key));
        const doc::io_wizard_factory_t saved = doc::set_io_build_wizard(key, [] { return new marked_t(); });
        std::unique_ptr<doc::build_wizard_t> wizard(type(key).make_build_wizard());
        EXPECT_NE(dynamic_cast<marked_t*>(wizard.get()), nullptr);
        doc::set_io_build_wizard(key, saved);
        std::unique_ptr<doc::build_wizard_t> restored(type(key).make_build_wizard());
        EXPECT_EQ(dynamic_cast<marked_t*>(restored.get()), nullptr);
    }
}

} // namespace
