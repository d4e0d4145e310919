// The checks of the IP pages: addresses, serials and account user names with their exact
// messages, the unique-value check and its chaining, and the text helpers of the backups
// and the duplicated-address report.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_validation.hpp"

using namespace ip_test;

namespace {

const std::wstring too_little = L"Too little elements, they should be 4";
const std::wstring too_many = L"Too many elements, they should be 4";
const std::wstring range = L"IP address elements must lie between 0 and 255";
const std::wstring digits = L"Non digits characters in IP address";

TEST(ip_validation, ip_addresses)
{
    const struct {
        const wchar_t* text;
        std::wstring message;
    } cases[] = {
        {L"192.168.1.10", L""}, {L"1..2.3", L""},          {L"192.168.1.10:80", L""},      {L"", L""},
        {L"10.0.0", too_little}, {L"1.2", too_little},      {L"1.2.3.4.5", too_many},       {L"192.168.1.10.", too_many},
        {L"1.2.3.4.300", too_many}, {L"256.1.1.1", range},  {L"192.168.1.10:5060", range},  {L" 10.0.0.1", digits},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc::validate_ip_address(c.text), c.message) << to_utf8(c.text);
}

TEST(ip_validation, serial_numbers_and_account_user_names)
{
    const struct {
        const wchar_t* text;
        std::wstring serial;
        std::wstring username;
    } cases[] = {
        {L"", L"", L" cannot be empty"},
        {L"1234567", L" must have 8 chars", L""},
        {L"123456789", L" must have 8 chars", L""},
        {L"1234-678", L"", L""},
        // The forbidden character is named before the length is looked at.
        {L"1234.67", L" cannot contain .", L" cannot contain ."},
        {L"ab@c=", L" cannot contain @", L" cannot contain @"},
        {L"a b", L" must have 8 chars", L""},
        {L"12345678901234567890", L" must have 8 chars", L""},
        {L"123456789012345678901", L" must have 8 chars", L" cannot be longer than 20 chars"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doc::validate_serial_number(c.text), c.serial) << to_utf8(c.text);
        EXPECT_EQ(doc::validate_account_username(c.text), c.username) << to_utf8(c.text);
    }
    // All 25 characters, each refused by name.
    ASSERT_EQ(doc::ip_forbidden_chars().size(), 25u);
    for (wchar_t c : doc::ip_forbidden_chars())
        EXPECT_EQ(doc::validate_account_username(std::wstring(L"ab") + c), std::wstring(L" cannot contain ") + c);
}

struct ip_unique : ip_fixture_t {
    plant::plant_t plant;
    vertex_handle_t root = nullptr;

    ip_unique()
    {
        root = plant.add_vertex(boost::make_shared<plant::node_root_t>());
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 10));
    }
    vertex_handle_t add(const std::wstring& name, bool linked = true)
    {
        auto node = boost::make_shared<plant::node_physical_t>();
        node->name_ = name;
        return linked ? hang(plant, root, plant::ipplant_e, node) : plant.add_vertex(node);
    }
};

TEST_F(ip_unique, folds_ascii_case_only_and_skips_the_edited_and_loose_nodes)
{
    const vertex_handle_t edited = add(L"Gate");
    add(L"\u00e9tage");
    add(L"Loose", false);
    const doc::unique_value_validator_t<plant::node_named_t> check(plant, edited, &plant::node_named_t::get_name);
    EXPECT_EQ(check(L"GATE"), L"");               // itself
    EXPECT_EQ(check(L"\u00c9TAGE"), L"");         // other letters keep their case
    EXPECT_EQ(check(L"\u00e9TAGE"), L"Duplicate value: \u00e9TAGE");
    EXPECT_EQ(check(L"loose"), L"");              // not linked to the root
    EXPECT_EQ(check(L""), L"");
    const doc::unique_value_validator_t<plant::node_named_t> other(plant, nullptr, &plant::node_named_t::get_name);
    EXPECT_EQ(other(L"gate"), L"Duplicate value: gate");
    // A class nothing in the plant has: every text passes.
    const doc::unique_value_validator_t<plant::node_root_t> roots(plant, nullptr, &plant::node_named_t::get_name);
    EXPECT_EQ(roots(L"gate"), L"");
}

TEST_F(ip_unique, chains_give_the_first_refusal_and_the_binding_shows_label_and_message)
{
    add(L"Taken");
    const doc::validator_and_t chain{
        doc::unique_value_validator_t<plant::node_named_t>(plant, nullptr, &plant::node_named_t::get_name),
        doc::validate_account_username};
    EXPECT_EQ(chain(L"taken"), L"Duplicate value: taken");
    EXPECT_EQ(chain(L"a@b"), L" cannot contain @");
    EXPECT_EQ(chain(L"free"), L"");
    const doc::validator_and_t three{chain, [](const std::wstring&) { return std::wstring(L"third"); }};
    EXPECT_EQ(three(L"taken"), L"Duplicate value: taken");
    EXPECT_EQ(three(L"free"), L"third");

    std::wstring serial = L"ABCDEFGH";
    const doc::text_field_binding_t binding{&serial, L"Serial No.", doc::validate_serial_number};
    EXPECT_FALSE(binding.commit(L"123"));
    EXPECT_EQ(serial, L"ABCDEFGH");
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages().back().text, L"Serial No.  must have 8 chars");
    EXPECT_TRUE(binding.commit(L"12345678"));
    EXPECT_EQ(serial, L"12345678");
}

TEST_F(ip_unique, the_ip_checks_compare_their_own_class_only)
{
    auto put = [&](auto node) { return hang(plant, root, plant::ipplant_e, node); };
    auto voskel = boost::make_shared<plant::node_voskel_ip_wifi_master_t>();
    voskel->ip_ = L"10.0.0.5";
    put(voskel);
    auto gateway = boost::make_shared<plant::node_ossel_t>();
    gateway->ip_ = L"10.0.0.6";
    const vertex_handle_t gateway_vertex = put(gateway);
    auto server = boost::make_shared<plant::node_server_t>();
    server->identifier_ = L"10.0.0.7";
    put(server);
    auto pabx = boost::make_shared<plant::node_user_pabx_sip_t>();
    pabx->serial_ = L"ABCDEFGH";
    put(pabx);
    auto slave = boost::make_shared<plant::node_voskel_ip_slave_t>();
    slave->serial_ = L"SLAVE001";
    put(slave);

    using namespace plant;
    // A Voskel and a Kestro master may share an address.
    EXPECT_EQ((doc::unique_value_validator_t<node_kestro_7_master_t>(plant, nullptr, &node_kestro_7_master_t::get_ip_address)(L"10.0.0.5")), L"");
    EXPECT_EQ((doc::unique_value_validator_t<node_voskel_ip_wifi_master_t>(plant, nullptr, &node_voskel_ip_wifi_master_t::get_ip_address)(L"10.0.0.5")),
              L"Duplicate value: 10.0.0.5");
    // The gateway's address: its own value passes, a server's identifier is the server check's.
    const doc::validator_and_t gateway_ip{
        doc::unique_value_validator_t<node_ossel_t>(plant, gateway_vertex, &node_ossel_t::get_ip_address),
        doc::unique_value_validator_t<node_server_t>(plant, gateway_vertex, &node_server_t::get_ip_address)};
    EXPECT_EQ(gateway_ip(L"10.0.0.6"), L"");
    EXPECT_EQ(gateway_ip(L"10.0.0.7"), L"Duplicate value: 10.0.0.7");
    EXPECT_EQ((doc::unique_value_validator_t<node_ossel_t>(plant, nullptr, &node_ossel_t::get_ip_address)(L"10.0.0.6")),
              L"Duplicate value: 10.0.0.6");
    // Serials: the SIP receivers' (PABX users included), never a slave's.
    const doc::unique_value_validator_t<node_receiver_sip_t> serial(plant, nullptr, &node_receiver_sip_t::serial_);
    EXPECT_EQ(serial(L"abcdefgh"), L"Duplicate value: abcdefgh");
    EXPECT_EQ(serial(L"SLAVE001"), L"");
}

TEST(ip_text_helpers, backup_stamps_and_common_paths)
{
    EXPECT_TRUE(is_backup_stamp_text(""));
    EXPECT_TRUE(is_backup_stamp_text("2026-12-16_04-55"));
    EXPECT_FALSE(is_backup_stamp_text("2026-12-16 04-55"));
    EXPECT_FALSE(is_backup_stamp_text("2026-12-16_04:55"));

    const struct {
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* common;
        const wchar_t* rest_a;
        const wchar_t* rest_b;
    } cases[] = {
        {L"A\\B\\C", L"A\\B\\D", L"A\\B", L"C", L"D"},
        {L"Plant\\Gate", L"Plant\\Server\\Unit", L"Plant", L"Gate", L"Server\\Unit"},
        {L"Gate", L"Gold", L"", L"ate", L"old"},
        {L"A\\B", L"A\\B", L"A", L"B", L"B"},
    };
    for (const auto& c : cases) {
        std::wstring common = L"old", a = c.a, b = c.b;
        split_common_path(common, a, b);
        EXPECT_EQ(common, c.common) << to_utf8(c.a);
        EXPECT_EQ(a, c.rest_a);
        EXPECT_EQ(b, c.rest_b);
    }
}

} // namespace
