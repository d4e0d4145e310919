// The SIP accounts of the call-server database: user names, the account kinds with their
// columns, passwords, digests, codec lists and the built-in texts kept as settings.
#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "callserver/server_database.hpp"
#include "common/base/trace_capture.hpp"
#include "callserver/sip_buddies.hpp"
#include "core/node_services.hpp"
#include "core/nodes.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/install.hpp"
#include "shell/settings.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"
#include "tree_fixture.hpp"

namespace {

using plant::details::sip_buddies_row_t;

inline constexpr wchar_t sip_generic_ios_key[] = L"generic-ios";
inline constexpr wchar_t sip_generic_sip_key[] = L"generic-sip";
inline constexpr wchar_t sip_receiver_ip_key[] = L"receiver-ip";

// Words the tests recognise in the columns.
net::sip_words_t test_words()
{
    net::sip_words_t words;
    words.fixed_password = L"Fixed123456";
    words.generic_word = L"Genericwordxx";
    words.user_word = L"Userwordxx";
    words.porter_word = L"Porterwordxx";
    words.plate_word = L"Platewordxx";
    words.trunk_word = L"Trunkwordxxxxx";
    words.gateway_trunk_word = L"Gwtrunkwordxx";
    words.gateway_plate_word = L"Gwplatewdx";
    words.peer_word = L"Peerwordx";
    return words;
}

// A source of random numbers that hands out the values given, then repeats the last.
net::sip_random_source_t fixed_random(std::vector<std::uint32_t> values)
{
    auto shared = std::make_shared<std::vector<std::uint32_t>>(std::move(values));
    auto next = std::make_shared<std::size_t>(0);
    return [shared, next] {
        const std::size_t i = std::min(*next, shared->size() - 1);
        ++*next;
        return (*shared)[i];
    };
}

struct sip_buddies_fixture : ::testing::Test {
    sip_buddies_fixture() { plant::install_panels(); }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
    net::sip_account_maker_t maker{test_words(), false, fixed_random({0x12345678})};
    net::sip_account_maker_t block_maker{test_words(), true, fixed_random({0x12345678})};
};

template <class Node, class... Args>
boost::shared_ptr<Node> at(std::uint32_t address, Args&&... args)
{
    auto node = boost::make_shared<Node>(std::forward<Args>(args)...);
    node->address_ = address;
    return node;
}

// A row from its columns in order (port last among the integers, as in the record).
sip_buddies_row_t row_of(std::wstring user, std::wstring secret, std::wstring md5secret, std::wstring progressinband,
                         std::wstring fromuser = {}, std::wstring context = {}, std::wstring transport = {},
                         std::wstring host = {}, std::int32_t port = 0, std::wstring allow = {})
{
    sip_buddies_row_t row;
    row.name = row.accountcode = row.defaultuser = row.username = user;
    row.secret = std::move(secret);
    row.md5secret = std::move(md5secret);
    row.progressinband = std::move(progressinband);
    row.fromuser = std::move(fromuser);
    row.context = std::move(context);
    row.transport = std::move(transport);
    row.host = std::move(host);
    row.port = port;
    row.allow = std::move(allow);
    return row;
}

void expect_row(const sip_buddies_row_t& got, const sip_buddies_row_t& want, const char* kind)
{
    SCOPED_TRACE(kind);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.accountcode, want.accountcode);
    EXPECT_EQ(got.defaultuser, want.defaultuser);
    EXPECT_EQ(got.username, want.username);
    EXPECT_EQ(got.secret, want.secret);
    EXPECT_EQ(got.md5secret, want.md5secret);
    EXPECT_EQ(got.progressinband, want.progressinband);
    EXPECT_EQ(got.fromuser, want.fromuser);
    EXPECT_EQ(got.context, want.context);
    EXPECT_EQ(got.transport, want.transport);
    EXPECT_EQ(got.auth, L"");
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.allow, want.allow);
}

} // namespace

TEST_F(sip_buddies_fixture, every_account_kind_sets_its_columns)
{
    const auto receiver_ip = at<plant::node_receiver_sip_t>(0xD80012, L"R", test::keyed_type<sip_receiver_ip_key>());
    const auto device = at<plant::node_receiver_sip_t>(0xDC0003, L"D", test::keyed_type<sip_generic_sip_key>());
    device->progressinband_ = true;
    const auto generic = at<plant::node_receiver_sip_t>(0xE60004, L"G", test::keyed_type<sip_generic_sip_key>());
    const auto marlo = at<plant::node_user_marlo_sip_t>(0xE30007, L"M", nullptr);
    const auto porter = at<plant::node_porter_t>(0xD00009, L"P", nullptr);
    const auto panel = at<plant::node_plate_t>(0xE00005, L"IP", nullptr, L"1A2B3C");
    const auto gateway = at<plant::node_ossel_t>(0x0A0000, L"GW", nullptr, L"AB12");
    const auto master = at<plant::node_kestro_7_master_t>(0xDC0001, L"K", nullptr);
    const auto slave = at<plant::node_voskel_ip_slave_t>(0xDC0002, L"V", nullptr);

    expect_row(maker.fixed_password(*device), row_of(L"00401200003", L"Fixed123456", L"Fixed123456", L"yes"),
               "fixed password, flag set");
    expect_row(maker.fixed_password(*master), row_of(L"00401200001", L"Fixed123456", L"Fixed123456", L"yes"),
               "fixed password, master");
    expect_row(maker.fixed_password(*slave), row_of(L"00401200002", L"Fixed123456", L"Fixed123456", L"never"),
               "fixed password, slave");
    expect_row(maker.user(*receiver_ip),
               row_of(L"00400800018", L"Userwordxx00400800018", L"Userwordxx00400800018", L""), "user");
    expect_row(maker.generic(*generic),
               row_of(L"00700000004", L"Peerwordx12345678", L"Genericwordxx00700000004", L"yes"), "generic");
    expect_row(maker.generic(*marlo),
               row_of(L"00500000007", L"Peerwordx12345678", L"Genericwordxx00500000007", L"yes"), "generic, Marlo");
    expect_row(maker.porter(*porter),
               row_of(L"00200000009", L"Porterwordxx00200000009", L"Porterwordxx00200000009", L""), "porter");
    expect_row(maker.ip_panel(*panel),
               row_of(L"00800000005", L"Platewordxx00800000005", L"Platewordxx00800000005", L""), "IP panel");
    expect_row(maker.gateway_trunk(*gateway),
               row_of(L"00101000000", L"Trunkwordxxxxx00101000000", L"Trunkwordxxxxx00101000000", L""), "trunk");
    expect_row(maker.gateway_plate(*gateway),
               row_of(L"00001000000", L"Platewordxx00001000000", L"Platewordxx00001000000", L""), "gateway plate");
    expect_row(block_maker.gateway_trunk(*gateway),
               row_of(L"00101000000", L"Gwtrunkwordxx00101000000", L"Gwtrunkwordxx00101000000", L""),
               "block trunk");
    expect_row(block_maker.gateway_plate(*gateway),
               row_of(L"00001000000", L"Gwplatewdx00001000000", L"Gwplatewdx00001000000", L""), "block plate");
    expect_row(maker.call_server(0xF00000),
               row_of(L"server00F00000", L"Peerwordx00F00000", L"", L"yes", L"server00F00000", L"external"),
               "call server");
    expect_row(maker.call_server_with_host(0xF11234, L"10.0.0.7"),
               row_of(L"server00F11234", L"Peerwordx00F11234", L"", L"yes", L"server00F11234", L"external", L"",
                      L"10.0.0.7", 0),
               "call server with host");
}

TEST_F(sip_buddies_fixture, the_gateway_accounts_ignore_the_low_address_bits_and_follow_the_group_rule)
{
    const std::pair<std::uint32_t, const wchar_t*> cases[] = {
        {0x0A1234, L"00101000000"}, {0xCF0000, L"00120700000"}, {0xD90000, L"00100900000"}, {0x000001, L"00100000000"}};
    for (const auto& [address, trunk] : cases) {
        const auto gateway = at<plant::node_ossel_t>(address, L"GW", nullptr, L"AB12");
        EXPECT_EQ(maker.gateway_trunk(*gateway).name, trunk) << std::hex << address;
        EXPECT_EQ(maker.gateway_plate(*gateway).name, L"000" + std::wstring(trunk).substr(3)) << std::hex << address;
    }
}

TEST_F(sip_buddies_fixture, a_pabx_peer_is_trusted_by_address_or_has_a_password_and_lists_its_codecs)
{
    const auto peer = at<plant::node_user_pabx_sip_t>(0xE40007, L"PABX", nullptr);
    peer->trusted_ = true;
    peer->ip_ = L"192.168.1.20";
    peer->port_ = 5062;
    peer->audio_ = 3;
    peer->video_ = 0;
    expect_row(maker.pabx_peer(*peer), row_of(L"00600000007", L"", L"", L"", L"", L"", L"", L"192.168.1.20", 5062,
                                              L"alaw;ulaw"),
               "trusted");

    peer->trusted_ = false;
    peer->audio_ = 0;
    expect_row(maker.pabx_peer(*peer),
               row_of(L"00600000007", L"Fixed12345600600000007", L"Fixed12345600600000007", L""), "untrusted");

    const std::tuple<std::uint32_t, std::uint32_t, const wchar_t*> codecs[] = {
        {0, 0, L""},          {1, 0, L"alaw"},      {2, 0, L"ulaw"},           {0, 1, L"h264"},
        {3, 1, L"alaw;ulaw;h264"}, {2, 1, L"ulaw;h264"}, {4, 2, L""},
    };
    for (const auto& [audio, video, list] : codecs)
        EXPECT_EQ(net::make_codec_list(audio, video), list) << audio << " " << video;
}

TEST_F(sip_buddies_fixture, generic_accounts_of_ios_receivers_and_their_own_random_numbers)
{
    const net::sip_account_maker_t maker(test_words(), false, fixed_random({0x00000001, 0xFFFFFFFF, 0x80000000}));
    const auto ios = at<plant::node_receiver_sip_t>(0xE70005, L"iOS", test::keyed_type<sip_generic_ios_key>());
    const auto sip = at<plant::node_receiver_sip_t>(0xE60006, L"SIP", test::keyed_type<sip_generic_sip_key>());

    const sip_buddies_row_t clear = maker.generic(*ios);
    EXPECT_EQ(clear.transport, L"tcp,udp");
    EXPECT_EQ(clear.progressinband, L"never");
    EXPECT_EQ(clear.secret, L"Peerwordx00000001");
    ios->progressinband_ = true;
    const sip_buddies_row_t set = maker.generic(*ios);
    EXPECT_EQ(set.progressinband, L"yes");
    // Numbers stay below 2^31.
    EXPECT_EQ(set.secret, L"Peerwordx7FFFFFFF");
    const sip_buddies_row_t plain = maker.generic(*sip);
    EXPECT_EQ(plain.transport, L"");
    EXPECT_EQ(plain.progressinband, L"yes");
    EXPECT_EQ(plain.secret, L"Peerwordx00000000");
    // The digest is over the random password, not over the marker.
    sip_buddies_row_t marker = plain;
    marker.secret = plain.md5secret;
    EXPECT_NE(net::make_md5secret(plain), net::make_md5secret(marker));
}

TEST(sip_buddies, set_account_with_and_without_a_word)
{
    sip_buddies_row_t row;
    row.set_account(L"00400800018", L"Word");
    EXPECT_EQ(row.secret, L"Word00400800018");
    EXPECT_EQ(row.md5secret, L"Word00400800018");
    sip_buddies_row_t bare;
    bare.set_account(L"00400800018", L"");
    EXPECT_EQ(bare.secret, L"00400800018");
    EXPECT_EQ(bare.md5secret, L"");
    for (const std::wstring* column : {&bare.name, &bare.accountcode, &bare.defaultuser, &bare.username})
        EXPECT_EQ(*column, L"00400800018");
}

TEST(sip_buddies, porter_account_codes_are_always_002)
{
    const std::pair<std::uint32_t, const wchar_t*> cases[] = {
        {0xD00009, L"00200000009"}, {0xD1FFFF, L"00200165535"}, {0x050102, L"00200500258"}, {0xE70005, L"00200100005"}};
    for (const auto& [address, code] : cases)
        EXPECT_EQ(net::make_porter_account_code(address), code) << std::hex << address;
}

TEST_F(sip_buddies_fixture, the_digest_uses_the_words_kept_in_the_settings_and_the_file_never_holds_them_in_clear)
{
    cfg::set_device_secret(L"sip-user-word", L"Testuserwd");
    const net::sip_account_maker_t from_settings(net::load_sip_words(), false, fixed_random({0}));
    const auto receiver = at<plant::node_receiver_sip_t>(0xD80012, L"R", test::keyed_type<sip_receiver_ip_key>());
    const sip_buddies_row_t row = from_settings.user(*receiver);
    EXPECT_EQ(net::make_md5secret(row), "c48c713585b7761ce77863069640fe74");

    std::ifstream file(to_utf8(cfg::get_device_settings_file()), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("sip-user-word="), std::string::npos);
    EXPECT_EQ(text.find("Testuserwd"), std::string::npos);

    // The other texts keep their defaults.
    const net::sip_words_t defaults = net::default_sip_words();
    const net::sip_words_t loaded = net::load_sip_words();
    EXPECT_EQ(loaded.user_word, L"Testuserwd");
    EXPECT_EQ(loaded.peer_word, defaults.peer_word);
    EXPECT_EQ(loaded.fixed_password, defaults.fixed_password);
    cfg::set_device_secret(L"sip-user-word", L"");
    EXPECT_EQ(net::load_sip_words().user_word, defaults.user_word);
}

TEST(sip_buddies, the_default_texts_have_their_lengths_and_characters)
{
    const net::sip_words_t words = net::default_sip_words();
    const std::pair<const std::wstring*, std::size_t> lengths[] = {
        {&words.fixed_password, 11}, {&words.generic_word, 13},       {&words.user_word, 10},
        {&words.porter_word, 12},    {&words.plate_word, 11},         {&words.trunk_word, 14},
        {&words.gateway_trunk_word, 13}, {&words.gateway_plate_word, 10}, {&words.peer_word, 9},
    };
    std::set<std::wstring> distinct;
    for (const auto& [text, length] : lengths) {
        EXPECT_EQ(text->size(), length) << to_utf8(*text);
        const bool digits_allowed = text == &words.fixed_password;
        for (wchar_t c : *text) {
            const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
            const bool digit = c >= L'0' && c <= L'9';
            EXPECT_TRUE(letter || (digits_allowed && digit)) << to_utf8(*text);
        }
        distinct.insert(*text);
    }
    EXPECT_EQ(distinct.size(), std::size(lengths));
}

namespace {

std::string account_statements(const std::vector<sip_buddies_row_t>& rows, bool master, bool md5)
{
    net::server_features_t features;
    features.master_ = master;
    features.asteriskmd5secret_ = md5;
    std::ostringstream out;
    out << net::sql_table_writer_t<sip_buddies_row_t>(rows, features);
    return out.str();
}

} // namespace

TEST_F(sip_buddies_fixture, account_statements_carry_the_columns_of_their_kind)
{
    const auto peer = at<plant::node_user_pabx_sip_t>(0xE40007, L"PABX", nullptr);
    peer->trusted_ = true;
    peer->ip_ = L"192.168.1.20";
    peer->port_ = 5062;
    peer->audio_ = 3;
    const auto ios = at<plant::node_receiver_sip_t>(0xE70005, L"iOS", test::keyed_type<sip_generic_ios_key>());
    const std::vector<sip_buddies_row_t> rows = {maker.call_server(0xF00000), maker.pabx_peer(*peer),
                                                 maker.generic(*ios)};
    const std::string head = "INSERT INTO \nsip_buddies (name, accountcode, defaultuser, username, ";
    const std::string server = " VALUES ('server00F00000', 'server00F00000', 'server00F00000', 'server00F00000', "
                               "'Peerwordx00F00000', 'server00F00000', 'external'";
    const std::string pabx = " VALUES ('00600000007', '00600000007', '00600000007', '00600000007', NULL, "
                             "'192.168.1.20', 5062, 'alaw;ulaw'";
    // The digest of the random password: md5("00700100005:asterisk:Peerwordx12345678").
    const std::string ios_values = " VALUES ('00700100005', '00700100005', '00700100005', '00700100005', "
                            "'cb47ce791d75fefe55e5add82248b9af', 'tcp,udp'";
    EXPECT_EQ(account_statements(rows, false, true),
              head + "secret, fromuser, context )\n" + server + ") ;\n---\n" + head +
                  "auth, host, port, allow )\n" + pabx + ") ;\n---\n" + head + "md5secret, transport )\n" + ios_values +
                  ") ;\n---\n");
    EXPECT_EQ(account_statements(rows, true, true),
              head + "secret, fromuser, context, progressinband )\n" + server + ", 'yes') ;\n---\n" + head +
                  "auth, host, port, allow, progressinband )\n" + pabx + ", NULL) ;\n---\n" + head +
                  "md5secret, transport, progressinband )\n" + ios_values + ", 'never') ;\n---\n");
    // Without digests the marked rows carry their secret.
    EXPECT_NE(account_statements({rows[2]}, false, false).find("secret, transport )\n"), std::string::npos);
    EXPECT_NE(account_statements({rows[2]}, false, false).find("'Peerwordx12345678'"), std::string::npos);
}

using callserver_test::plant_fixture_t;
using plant::vertex_handle_t;

struct sip_gateway_accounts : plant_fixture_t {
    // The accounts of the whole walk over the plant, for a database of the gateway or not.
    std::vector<sip_buddies_row_t> accounts(vertex_handle_t server, bool block_gateway)
    {
        std::ostringstream out;
        net::server_database_t builder(out, net::server_features_t(), plant, server, block_gateway);
        net::build_server_database(plant, builder);
        return builder.sip_buddies_;
    }
};

TEST_F(sip_gateway_accounts, an_ossel_gateway_gets_its_trunk_then_its_plate_account_with_the_words_of_its_kind)
{
    const vertex_handle_t gateway = add<plant::node_ossel_t>(root, L"block_ossel", L"Gateway", 0x0A1234);
    const net::sip_words_t words = net::default_sip_words();
    const std::vector<sip_buddies_row_t> rows = accounts(gateway, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, L"00101000000");
    EXPECT_EQ(rows[0].secret, words.trunk_word + L"00101000000");
    EXPECT_EQ(rows[1].name, L"00001000000");
    EXPECT_EQ(rows[1].secret, words.plate_word + L"00001000000");

    // The built-in texts reach the rows, never the trace.
    std::vector<std::string> lines;
    {
        const test::trace_capture_t trace;
        EXPECT_EQ(accounts(gateway, false).size(), 2u);
        lines = trace.lines();
    }
    EXPECT_FALSE(lines.empty());
    for (const net::sip_word_setting_t& setting : net::sip_word_settings)
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(to_utf8(setting.default_value)), std::string::npos) << line;

    const std::vector<sip_buddies_row_t> block = accounts(gateway, true);
    ASSERT_EQ(block.size(), 2u);
    EXPECT_EQ(block[0].secret, words.gateway_trunk_word + L"00101000000");
    EXPECT_EQ(block[1].secret, words.gateway_plate_word + L"00001000000");
}
