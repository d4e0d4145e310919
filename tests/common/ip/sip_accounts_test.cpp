// The SIP accounts of the IP devices: the five-digit suffix, the reservations of unique SIP
// user names and account user names, the insertion steps of each class (names filled, a taken
// fixed account replaced, HD video and preview defaults, all undone with the change that
// inserted the node), the preview limit of a Kestro user group and the IP panels' reservation.
#include <gtest/gtest.h>

#include "addressing/allocation.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/commands.hpp"
#include "core/transaction.hpp"
#include "views/set_globally.hpp"
#include "core/tree_walker.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/sip_accounts.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/sip_username.hpp"
#include "views/paste_notices.hpp"

using namespace ip_test;
using namespace plant;
using test::keyed_type;

namespace {

inline constexpr wchar_t kestro_unit_key[] = L"user-kestro";
inline constexpr wchar_t kestro_eth_key[] = L"user-kestro-eth";
inline constexpr wchar_t kestro_wifi_key[] = L"user-kestro-wifi";
inline constexpr wchar_t wenli_key[] = L"wenli_ip";

// An address of the IP receivers' range (automatic name "004008" and the five-digit unit).
constexpr std::uint32_t receiver_address(std::uint32_t unit) { return 0xD80000 + unit; }

const std::wstring suffix_message = L"SIP Username field must have *exactly* five digits";

std::wstring replaced_message(const std::wstring& account, const std::wstring& name)
{
    return L"There is already one sipaccount with ID: " + account + L". The sipaccount of receiver " + name +
           L" will be replaced.";
}

template <class Node>
boost::shared_ptr<Node> make(const std::wstring& name, doc::device_type_info_t* type, std::uint32_t address,
                             const std::wstring& account = {})
{
    auto node = boost::make_shared<Node>(name, type);
    node->address_ = address;
    node->account_ = account;
    return node;
}

struct sip_accounts : ip_fixture_t {
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;

    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& message : env.messages())
            texts.push_back(message.text);
        return texts;
    }

    // A node holding the SIP user name as a fixed account (a master is always recorded).
    vertex_handle_t take_name(const std::wstring& name)
    {
        auto master = make<node_kestro_7_master_t>(L"M" + name, keyed_type<kestro_master_key>(), 0, name);
        return add_node(d, master);
    }

    // A Kestro unit with one Ethernet or Wi-Fi user below a "parent" node: returns the user.
    vertex_handle_t kestro_user(const wchar_t* side, vertex_handle_t* unit_out = nullptr)
    {
        auto unit = boost::make_shared<node_named_t>(L"Unit", keyed_type<kestro_unit_key>());
        vertex_handle_t unit_vertex = add_node(d, unit);
        const bool eth = std::wstring(side) == kestro_eth_key;
        auto user = boost::make_shared<node_named_t>(eth ? L"Eth" : L"Wifi",
                                                     eth ? keyed_type<kestro_eth_key>() : keyed_type<kestro_wifi_key>());
        vertex_handle_t user_vertex = add_node(d, user);
        hang(d, unit_vertex, eth ? user_kestro_eth_e : user_kestro_wifi_e, user_vertex);
        if (unit_out)
            *unit_out = unit_vertex;
        return user_vertex;
    }

    template <class Node>
    vertex_handle_t below(vertex_handle_t parent, boost::shared_ptr<Node> node)
    {
        vertex_handle_t vertex = add_node(d, node);
        hang(d, parent, receiver_ip_e, vertex);
        return vertex;
    }

    // Runs the node's insertion hook as one committed user action.
    void insert(vertex_handle_t vertex)
    {
        doc::transaction_t transaction(d);
        dynamic_cast<node_named_t&>(d.plant_.data(vertex)).on_inserted(d, vertex);
    }
};

// ---- names ----------------------------------------------------------------------------------

TEST_F(sip_accounts, validate_suffix_takes_exactly_five_digits)
{
    struct row_t {
        const wchar_t* suffix;
        bool accepted;
    };
    const row_t rows[] = {{L"1234", false}, {L"123456", false}, {L"12a45", false}, {L" 2345", false},
                          {L"", false},     {L"00000", true},   {L"98765", true}};
    for (const row_t& row : rows) {
        SCOPED_TRACE(testing::Message() << "suffix '" << to_utf8(row.suffix) << "'");
        node_voskel_ip_slave_t slave(L"S", keyed_type<voskel_slave_key>());
        slave.address_ = receiver_address(7);
        node_receiver_sip_t receiver(L"R", keyed_type<receiver_ip_key>());
        receiver.address_ = receiver_address(8);
        receiver.account_ = L"00400812345";
        for (AbstractSipUsernameSuffixClass* node :
             {static_cast<AbstractSipUsernameSuffixClass*>(&slave), static_cast<AbstractSipUsernameSuffixClass*>(&receiver)}) {
            const std::wstring before = dynamic_cast<node_addressable_t*>(node)->format_address();
            if (row.accepted) {
                node->validate_suffix(row.suffix);
            } else {
                try {
                    node->validate_suffix(row.suffix);
                    ADD_FAILURE() << "accepted";
                } catch (const doc::document_exception_t& e) {
                    EXPECT_EQ(std::string(e.what()), to_utf8(suffix_message));
                }
            }
            EXPECT_EQ(dynamic_cast<node_addressable_t*>(node)->format_address().substr(0, 6), before.substr(0, 6));
        }
        // The account is the fixed part of the SIP user name and the suffix, or untouched.
        EXPECT_EQ(slave.account_, row.accepted ? std::wstring(L"004008") + row.suffix : std::wstring());
        EXPECT_EQ(receiver.account_, row.accepted ? std::wstring(L"004008") + row.suffix : L"00400812345");
    }
}

TEST_F(sip_accounts, name_parts_and_text_without_char)
{
    EXPECT_EQ(sip_fixed_part(L"00400812345"), L"004008");
    EXPECT_EQ(sip_editable_value(L"00400812345"), 12345u);
    // Shorter than six characters: all fixed, reading 0.
    EXPECT_EQ(sip_fixed_part(L"abc"), L"abc");
    EXPECT_EQ(sip_editable_value(L"abc"), 0u);
    EXPECT_EQ(sip_editable_value(L"00400812x45"), 12u);
    EXPECT_EQ(make_sip_account_name(L"004008", 150002), L"00400850002");
    EXPECT_EQ(make_sip_account_name(L"004008", 7), L"00400800007");

    EXPECT_EQ(text_without_char(L"Flat 1 2", L' '), L"Flat12");
    EXPECT_EQ(text_without_char(L"   ", L' '), L"u");
    EXPECT_EQ(text_without_char(L"", L'.'), L"u");
    EXPECT_EQ(text_without_char(L"A.B.", L'.'), L"AB");
}

// ---- reservations --------------------------------------------------------------------------------

TEST_F(sip_accounts, reserve_sip_account_walks_the_endings_from_the_offset)
{
    struct row_t {
        const wchar_t* proposal;
        std::vector<std::wstring> taken;  // besides the proposal
        const wchar_t* first;             // the first reservation
        const wchar_t* second;            // the same proposal again, before the flush
    };
    const row_t rows[] = {
        // A free proposal is returned, then its first candidate.
        {L"00400800001", {}, L"00400800001", L"00400850002"},
        {L"00400860000", {}, L"00400860000", L"00400810001"},
        // A taken proposal whose first candidate is taken too gives its second candidate.
        {L"00400800001", {L"00400800001", L"00400850002"}, L"00400850003", L"00400850004"},
        // Six characters: unchanged when free; the candidates are the six and 50000 + k.
        {L"004008", {}, L"004008", L"00400850001"},
        {L"004008", {L"004008"}, L"00400850001", L"00400850002"},
        // Endings wrap around 100000.
        {L"00400849999", {L"00400849999"}, L"00400800000", L"00400800001"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(to_utf8(row.proposal));
        d.flush_changes();
        d.plant_.clear();
        for (const std::wstring& name : row.taken)
            take_name(name);
        vertex_handle_t self = take_name(row.proposal);  // skipped: its own name is not taken
        EXPECT_EQ(reserve_sip_account(d, row.proposal, self), row.first);
        EXPECT_EQ(reserve_sip_account(d, row.proposal, self), row.second);
    }
    // Flushing the cache forgets the reservations: the plant is collected again.
    d.flush_changes();
    EXPECT_FALSE(d.has_cache_data(sip_accounts_cache_key));
    EXPECT_EQ(reserve_sip_account(d, L"00400849999", nullptr), L"00400800000");
}

TEST_F(sip_accounts, reserve_sip_account_fails_when_every_ending_is_taken)
{
    sip_name_set_t all;
    for (std::uint32_t value = 0; value < sip_account_endings; ++value)
        all.insert(make_sip_account_name(L"004008", value));
    d.store_cache_data(sip_accounts_cache_key, std::make_shared<sip_name_set_t>(all), true);
    try {
        reserve_sip_account(d, L"00400800001", nullptr);
        FAIL() << "no error";
    } catch (const doc::document_exception_t& e) {
        EXPECT_EQ(std::string(e.what()), "No free SIP account for 004008");
    }
    // Another fixed part is free.
    EXPECT_EQ(reserve_sip_account(d, L"00400900001", nullptr), L"00400900001");
}

TEST_F(sip_accounts, reserve_sip_username_strips_blanks_and_stops_then_counts)
{
    EXPECT_EQ(reserve_sip_username(d, L"Flat 1.2", nullptr), L"Flat12");
    EXPECT_EQ(reserve_sip_username(d, L"Flat 1.2", nullptr), L"Flat121");
    EXPECT_EQ(reserve_sip_username(d, L"Flat 1.2", nullptr), L"Flat122");
    EXPECT_EQ(reserve_sip_username(d, L"  ", nullptr), L"u");
    EXPECT_EQ(reserve_sip_username(d, L". .", nullptr), L"u1");
    EXPECT_EQ(reserve_sip_username(d, L"A.B", nullptr), L"AB");
    EXPECT_EQ(reserve_sip_username(d, L"A.B", nullptr), L"AB1");
    // Case counts: "ab" is another name.
    EXPECT_EQ(reserve_sip_username(d, L"a.b", nullptr), L"ab");

    // After the flush the set is the plant's user names (get_address_text), the skipped
    // vertex left out.
    d.flush_changes();
    auto porter = boost::make_shared<node_porter_t>(L"Desk", keyed_type<porter_key>());
    porter->username_ = L"AB";
    vertex_handle_t porter_vertex = add_node(d, porter);
    EXPECT_EQ(reserve_sip_username(d, L"A B", nullptr), L"AB1");
    d.flush_changes();
    EXPECT_EQ(reserve_sip_username(d, L"A B", porter_vertex), L"AB");
}

// The reservations of one change pick the names the search from "base" upwards picks over
// everything reserved since the set was made: bases whose counted names meet ("Flat1" + "1" and
// "Flat" + "11"), a name the plant holds, and after the change ends a set made again from the
// plant, where every name reserved before is free again; so too a set stored in its place.
TEST_F(sip_accounts, reserve_sip_username_picks_the_first_free_count_of_its_base)
{
    auto porter = boost::make_shared<node_porter_t>(L"Desk", keyed_type<porter_key>());
    porter->username_ = L"Flat2";
    add_node(d, porter);
    const std::set<std::wstring> plant_names{L"Flat2"};
    std::set<std::wstring> taken = plant_names;
    auto expected = [&](const std::wstring& name) {
        const std::wstring base = text_without_char(text_without_char(name, L' '), L'.');
        std::wstring candidate = base;
        for (std::uint64_t k = 1; taken.count(candidate); ++k)
            candidate = base + std::to_wstring(k);
        taken.insert(candidate);
        return candidate;
    };
    std::vector<std::wstring> sequence{L"Flat", L"Flat", L"Flat 1", L"Flat", L"Flat1", L"Flat 1", L"Flat",
                                       L"F.lat", L"Flat", L"Flat", L"Flat 11", L"Flat", L"Flat", L"Flat 1"};
    // On past the names the other bases took (Flat11 to Flat14, Flat111).
    sequence.insert(sequence.end(), 110, L"Flat");
    std::vector<std::wstring> got;
    std::vector<std::wstring> want;
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& name : sequence) {
            got.push_back(reserve_sip_username(d, name, nullptr));
            want.push_back(expected(name));
        }
        d.flush_changes();
        taken = plant_names;
    }
    // A set stored in place of the running one (by another holder of the shared set) is searched
    // from the start.
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& name : sequence) {
            got.push_back(reserve_sip_username(d, name, nullptr));
            want.push_back(expected(name));
        }
        taken = {L"Flat", L"Flat1"};
        d.store_cache_data(sip_usernames_cache_key, std::make_shared<sip_name_set_t>(taken), true);
    }
    EXPECT_EQ(got, want);
    // Spelled out, the start of the first round.
    EXPECT_EQ(std::vector<std::wstring>(got.begin(), got.begin() + 8),
              (std::vector<std::wstring>{L"Flat", L"Flat1", L"Flat11", L"Flat3", L"Flat12", L"Flat13", L"Flat4",
                                         L"Flat5"}));
}

TEST_F(sip_accounts, the_set_records_fixed_accounts_and_other_names)
{
    // Receivers and slaves count with a fixed account only; "receiver-ip" never; other
    // addressable nodes always; pads and plain nodes never.
    auto automatic_receiver = make<node_receiver_sip_t>(L"R1", keyed_type<generic_sip_key>(), receiver_address(1));
    auto fixed_receiver = make<node_receiver_sip_t>(L"R2", keyed_type<generic_sip_key>(), receiver_address(2), L"fixed-r");
    auto receiver_ip = make<node_receiver_sip_t>(L"R3", keyed_type<receiver_ip_key>(), receiver_address(3), L"fixed-ip");
    auto automatic_slave = make<node_kestro_7_slave_t>(L"S1", keyed_type<kestro_slave_key>(), receiver_address(4));
    auto fixed_pabx = make<node_user_pabx_sip_t>(L"P", keyed_type<pabx_key>(), receiver_address(5), L"fixed-p");
    auto master = make<node_voskel_ip_wifi_master_t>(L"M", keyed_type<voskel_master_key>(), receiver_address(6));
    auto alias = boost::make_shared<node_alias_generic_sip_t>(L"A", keyed_type<alias_key>());
    alias->account_ = L"alias-acc";
    alias->username_ = L"alias-user";
    for (boost::shared_ptr<vertex_data_t> node :
         std::vector<boost::shared_ptr<vertex_data_t>>{automatic_receiver, fixed_receiver, receiver_ip, automatic_slave,
                                                       fixed_pabx, master, alias})
        d.plant_.add_vertex(node);
    d.plant_.add_vertex(boost::make_shared<node_named_t>(L"plain", keyed_type<area_key>()));

    sip_name_set_t names;
    sip_account_set_visitor_t(names, nullptr, sip_account_set_visitor_t::sip_username_getter()).visit_all(d.plant_);
    EXPECT_EQ(names, (sip_name_set_t{L"fixed-r", L"fixed-p", L"00400800006", L"alias-acc"}));

    // User names: an empty one counts for masters and others (it differs from the SIP
    // name); the receivers' generic types answer their automatic name, skipped without account.
    fixed_pabx->username_ = L"pabx-user";
    sip_name_set_t users;
    sip_account_set_visitor_t(users, nullptr, sip_account_set_visitor_t::address_text_getter()).visit_all(d.plant_);
    EXPECT_EQ(users, (sip_name_set_t{L"", L"alias-user", L"pabx-user", L"00400800002"}));
}

// ---- insertion steps ---------------------------------------------------------------------------

TEST_F(sip_accounts, a_taken_fixed_account_is_replaced_with_a_message_and_undone_with_the_change)
{
    take_name(L"00400812345");
    take_name(L"00400882346");
    vertex_handle_t user = kestro_user(kestro_wifi_key);
    auto slave = make<node_voskel_ip_slave_t>(L"Hall", keyed_type<voskel_slave_key>(), receiver_address(9),
                                              L"00400812345");
    slave->username_ = L"hall";
    slave->from_archive_ = true;
    vertex_handle_t vertex = below(user, slave);
    const node_voskel_ip_slave_t before(*slave);

    insert(vertex);
    // (v + 70000 + 1) mod 100000 is taken as well: two messages, then the next ending.
    EXPECT_EQ(slave->account_, L"00400882347");
    EXPECT_EQ(messages(), (std::vector<std::wstring>{replaced_message(L"00400812345", L"Hall"),
                                                      replaced_message(L"00400882346", L"Hall")}));
    for (const auto& message : env.messages())
        EXPECT_EQ(message.style & 0xFF, 0);
    // Under a Wi-Fi Kestro user HD stays off, so the next allocation checks the account again.
    EXPECT_FALSE(slave->video_hd_);

    d.undo(d);
    EXPECT_TRUE(*slave == before);
    EXPECT_EQ(slave->account_, L"00400812345");
    d.redo(d);
    EXPECT_EQ(slave->account_, L"00400882347");
}

// A paste gathers the replacements of its nodes (every insertion its own transaction here, as
// the allocation's parts are) and shows one summary at its end: the count, the first five
// replacements with each line of theirs, the rest counted. The accounts are the ones the
// boxes name; without a paste each name passed over has its box again.
TEST_F(sip_accounts, during_a_paste_the_replacements_join_one_summary)
{
    take_name(L"00400812345");
    take_name(L"00400882346");
    const vertex_handle_t user = kestro_user(kestro_wifi_key);
    std::vector<node_voskel_ip_slave_t*> slaves;
    auto add_slave = [&](std::uint32_t n, const std::wstring& account) {
        auto slave = make<node_voskel_ip_slave_t>(L"S" + std::to_wstring(n), keyed_type<voskel_slave_key>(),
                                                  receiver_address(40 + n), account);
        slave->username_ = L"s" + std::to_wstring(n);
        slave->from_archive_ = true;
        slaves.push_back(slave.get());
        return below(user, slave);
    };
    std::vector<vertex_handle_t> pasted{add_slave(0, L"00400812345")};
    for (std::uint32_t n = 1; n < 7; ++n)
        pasted.push_back(add_slave(n, L"0040081234" + std::to_wstring(n)));
    for (std::uint32_t n = 1; n < 7; ++n)
        take_name(L"0040081234" + std::to_wstring(n));
    doc::paste_notice_lines_t gathered;
    {
        doc::paste_notices_t notices(d);
        for (vertex_handle_t vertex : pasted)
            insert(vertex);
        EXPECT_TRUE(messages().empty());
        gathered = notices.take();
    }
    EXPECT_EQ(slaves[0]->account_, L"00400882347");
    EXPECT_EQ(slaves[3]->account_, L"00400882344");
    // 82346 is the master's, 82347 S0's: S5 passes over both.
    EXPECT_EQ(slaves[5]->account_, L"00400882348");
    // The gathering keeps the first five and counts the rest.
    EXPECT_EQ(gathered.count, 7u);
    ASSERT_EQ(gathered.first.size(), 5u);
    EXPECT_EQ(gathered.first[0],
              replaced_message(L"00400812345", L"S0") + L"\n" + replaced_message(L"00400882346", L"S0"));
    EXPECT_EQ(gathered.first[3], replaced_message(L"00400812343", L"S3"));

    doc::show_paste_summary(gathered);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(env.messages().front().style & 0xFF, 0);
    std::wstring expected = L"7 SIP accounts were replaced.";
    for (std::size_t i = 0; i < 5; ++i)
        expected += L"\n" + gathered.first[i];
    expected += L"\n... and 2 more";
    EXPECT_EQ(messages().front(), expected);

    // One replacement is shown as it is; none shows nothing.
    EXPECT_EQ(doc::paste_summary_text({{gathered.first[3]}, 1}), gathered.first[3]);
    EXPECT_EQ(doc::paste_summary_text({}), L"");

    // The gathering ended with the paste: the next replacement has its own box.
    take_name(L"00400855555");
    const vertex_handle_t later = add_slave(7, L"00400855555");
    insert(later);
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages().back(), replaced_message(L"00400855555", L"S7"));
}

// A crowded fixed part: the originals hold a run of a thousand endings right after v + 70000 and
// a run that wraps round from 99990 to 00009. Each replacement passes over the whole run (and the
// replacements before it) yet names only the first five accounts it passed and counts the rest;
// the accounts it picks are the ones a search name by name picks, all different.
TEST_F(sip_accounts, replacements_in_a_crowded_fixed_part_stay_unique_and_their_notices_bounded)
{
    std::set<std::wstring> taken;
    std::map<std::uint32_t, vertex_handle_t> holders;
    auto hold = [&](std::uint32_t ending) {
        const std::wstring name = make_sip_account_name(L"004008", ending);
        holders[ending] = take_name(name);
        taken.insert(name);
    };
    for (std::uint32_t ending = 81000; ending < 82000; ++ending)
        hold(ending);
    for (std::uint32_t ending = 99990; ending < 100010; ++ending)
        hold(ending);
    hold(10999);
    hold(29989);
    // A slave without an account gives 00400800010 as its automatic name, which records nothing.
    add_node(d, make<node_voskel_ip_slave_t>(L"Automatic", keyed_type<voskel_slave_key>(), receiver_address(10)));
    const vertex_handle_t user = kestro_user(kestro_wifi_key);
    struct pasted_t {
        vertex_handle_t vertex;
        node_voskel_ip_slave_t* node;
        std::wstring name;
        std::wstring account;
    };
    std::vector<pasted_t> pasted;
    for (std::uint32_t n = 0; n < 8; ++n) {
        const std::wstring account = n < 5 ? L"00400810999" : L"00400829989";
        auto slave = make<node_voskel_ip_slave_t>(L"S" + std::to_wstring(n), keyed_type<voskel_slave_key>(),
                                                  receiver_address(40 + n), account);
        slave->username_ = L"s" + std::to_wstring(n);
        slave->from_archive_ = true;
        pasted.push_back({below(user, slave), slave.get(), slave->name_, account});
    }
    // The search name by name, and the lines it would give.
    auto search = [&](const pasted_t& p, std::size_t& passed, std::vector<std::wstring>& lines) {
        const std::uint64_t start = sip_editable_value(p.account) + sip_replacement_offset;
        std::wstring name = p.account;
        passed = 0;
        for (std::uint64_t k = 1; taken.count(name); ++k, ++passed) {
            if (lines.size() < 5)
                lines.push_back(replaced_message(name, p.name));
            name = make_sip_account_name(L"004008", std::uint32_t((start + k) % sip_account_endings));
        }
        taken.insert(name);
        return name;
    };
    doc::paste_notice_lines_t gathered;
    {
        doc::paste_notices_t notices(d);
        for (const pasted_t& p : pasted)
            insert(p.vertex);
        EXPECT_TRUE(messages().empty());
        gathered = notices.take();
    }
    EXPECT_EQ(gathered.count, pasted.size());
    ASSERT_EQ(gathered.first.size(), 5u);
    std::set<std::wstring> accounts;
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        SCOPED_TRACE(to_utf8(pasted[i].name));
        std::size_t passed = 0;
        std::vector<std::wstring> lines;
        EXPECT_EQ(pasted[i].node->account_, search(pasted[i], passed, lines));
        EXPECT_TRUE(accounts.insert(pasted[i].node->account_).second);
        EXPECT_GT(passed, 5u);
        lines.push_back(L"... and " + std::to_wstring(passed - 5) + L" more");
        if (i < gathered.first.size()) {
            std::wstring joined;
            for (const std::wstring& line : lines)
                joined += (joined.empty() ? L"" : L"\n") + line;
            EXPECT_EQ(gathered.first[i], joined);
        }
    }
    // Spelled out: the first passes the account and the run of a thousand, the sixth wraps round.
    EXPECT_EQ(pasted[0].node->account_, L"00400882000");
    EXPECT_EQ(pasted[4].node->account_, L"00400882004");
    EXPECT_EQ(pasted[5].node->account_, L"00400800010");
    EXPECT_EQ(pasted[7].node->account_, L"00400800012");
    EXPECT_NE(gathered.first[0].find(L"\n... and 996 more"), std::wstring::npos);

    // Without a paste the same bound holds for the boxes: five names and the count. A name in
    // the middle of the run freed earlier in the change is found again.
    auto late = make<node_voskel_ip_slave_t>(L"Late", keyed_type<voskel_slave_key>(), receiver_address(60),
                                             L"00400810999");
    late->username_ = L"late";
    late->from_archive_ = true;
    const vertex_handle_t late_vertex = below(user, late);
    {
        doc::transaction_t transaction(d);
        // The search of the change is under way before the name is freed.
        dynamic_cast<node_named_t&>(d.plant_.data(pasted[0].vertex)).on_inserted(d, pasted[0].vertex);
        d.delete_node(holders.at(81500), true);
        late->on_inserted(d, late_vertex);
    }
    EXPECT_EQ(late->account_, L"00400881500");
    ASSERT_EQ(messages().size(), 6u);
    EXPECT_EQ(messages()[0], replaced_message(L"00400810999", L"Late"));
    EXPECT_EQ(messages()[4], replaced_message(L"00400881003", L"Late"));
    EXPECT_EQ(messages()[5], L"... and 496 more");
}

// Every ending of the fixed part but the search's last taken: after passing all others the
// replacement takes it; with that one taken too it ends with the document error, nothing
// changed.
TEST_F(sip_accounts, a_replacement_takes_the_last_free_ending_and_fails_without_one)
{
    // The search of 00400912345 starts after 82345 and ends there.
    for (std::uint32_t ending = 0; ending < sip_account_endings; ++ending)
        if (ending != 82345)
            take_name(make_sip_account_name(L"004009", ending));
    const vertex_handle_t user = kestro_user(kestro_wifi_key);
    auto add_slave = [&](const wchar_t* name) {
        auto slave = make<node_voskel_ip_slave_t>(name, keyed_type<voskel_slave_key>(), receiver_address(70),
                                                  L"00400912345");
        slave->username_ = name;
        slave->from_archive_ = true;
        return std::make_pair(below(user, slave), slave);
    };
    const auto [last_vertex, last] = add_slave(L"Last");
    const auto [full_vertex, full] = add_slave(L"Full");
    doc::paste_notices_t notices(d);
    insert(last_vertex);
    EXPECT_EQ(last->account_, L"00400982345");
    const doc::paste_notice_lines_t gathered = notices.take();
    ASSERT_EQ(gathered.first.size(), 1u);
    EXPECT_NE(gathered.first[0].find(L"\n... and 99995 more"), std::wstring::npos);
    try {
        insert(full_vertex);
        FAIL() << "no error";
    } catch (const doc::document_exception_t& e) {
        EXPECT_EQ(std::string(e.what()), "No free SIP account for 004009");
    }
    EXPECT_EQ(full->account_, L"00400912345");
    EXPECT_EQ(notices.take().count, 0u);
}

// The taken check of one change sees what the change did before it: a name given by a node
// added, by a node's data replaced or changed in place, is taken; a name whose only node was
// deleted or changed away is free again; and so after a change that names no node (the whole
// plant reassigned).
void check_the_taken_names_of_one_change(sip_accounts& fx, bool reassigned)
{
    doc::document_t& d = fx.d;
    const vertex_handle_t user = fx.kestro_user(kestro_wifi_key);
    const vertex_handle_t gone = fx.take_name(L"00400810004");
    const vertex_handle_t renamed = fx.take_name(L"00400810005");
    const vertex_handle_t in_place = fx.take_name(L"00400810006");
    const vertex_handle_t quiet = fx.take_name(L"00400899999");
    std::vector<std::uint32_t> ids;
    for (std::uint32_t n = 0; n < 7; ++n) {
        auto slave = make<node_voskel_ip_slave_t>(L"S" + std::to_wstring(n), keyed_type<voskel_slave_key>(),
                                                  receiver_address(20 + n), L"0040081000" + std::to_wstring(n));
        slave->username_ = L"s" + std::to_wstring(n);
        slave->from_archive_ = true;
        ids.push_back(d.plant_.get_vertex_id(fx.below(user, slave)));
    }
    {
        doc::transaction_t transaction(d);
        auto inserted = [&](std::uint32_t n) {
            const vertex_handle_t vertex = d.plant_.find_vertex(ids[n]);
            dynamic_cast<node_named_t&>(d.plant_.data(vertex)).on_inserted(d, vertex);
        };
        inserted(0);  // the first question of the change
        fx.take_name(L"00400810001");
        d.delete_node(gone, true);
        auto copy = boost::make_shared<node_kestro_7_master_t>(
            dynamic_cast<const node_kestro_7_master_t&>(d.plant_.data(renamed)));
        copy->account_ = L"00400810002";
        d.update_vertex(renamed, copy);
        d.run_command(std::make_shared<doc::command_value_update_t<node_kestro_7_master_t, std::wstring>>(
            in_place,
            [](node_kestro_7_master_t& target, std::wstring stored) {
                std::swap(target.account_, stored);
                return stored;
            },
            std::wstring(L"00400810003")));
        if (reassigned) {
            // The plant comes back with a master no edit touched renamed, which no edit says.
            plant_t other;
            other.assign(d.plant_);
            auto renamed_quietly = boost::make_shared<node_kestro_7_master_t>(
                dynamic_cast<const node_kestro_7_master_t&>(d.plant_.data(quiet)));
            renamed_quietly->account_ = L"00400810005";
            other.replace_vertex_data(other.find_vertex(d.plant_.get_vertex_id(quiet)), renamed_quietly);
            d.plant_.assign(other);
        }
        for (std::uint32_t n = 1; n < 7; ++n)
            inserted(n);
    }
    // Taken: 1 (added), 2 (replaced data), 3 (changed in place); free: 4 (deleted), 5 and 6
    // (changed away). After the reassignment 5 is taken too.
    std::vector<std::wstring> expected{L"00400810000", L"00400880002", L"00400880003", L"00400880004",
                                       L"00400810004", L"00400810005", L"00400810006"};
    if (reassigned)
        expected[5] = L"00400880006";
    for (std::uint32_t n = 0; n < 7; ++n)
        EXPECT_EQ(dynamic_cast<const node_voskel_ip_slave_t&>(d.plant_.data(d.plant_.find_vertex(ids[n]))).account_,
                  expected[n])
            << n;
    EXPECT_EQ(fx.messages().size(), reassigned ? 4u : 3u);
}

TEST_F(sip_accounts, the_taken_check_follows_the_edits_of_the_running_change)
{
    check_the_taken_names_of_one_change(*this, false);
}

TEST_F(sip_accounts, the_taken_check_starts_again_after_a_change_that_names_no_node)
{
    check_the_taken_names_of_one_change(*this, true);
}

TEST_F(sip_accounts, new_slaves_and_receivers_get_names_hd_and_preview_all_undoable)
{
    vertex_handle_t unit = nullptr;
    vertex_handle_t user = kestro_user(kestro_eth_key, &unit);
    take_name(L"00400800011");
    auto slave = make<node_kestro_7_slave_t>(L"Flat 1.2", keyed_type<kestro_slave_key>(), receiver_address(11));
    vertex_handle_t slave_vertex = below(user, slave);
    auto receiver = make<node_receiver_sip_t>(L"Flat 1.2", keyed_type<quib_ip_key>(), receiver_address(12));
    vertex_handle_t receiver_vertex = below(user, receiver);
    auto generic = make<node_receiver_sip_t>(L"Phone", keyed_type<generic_ios_key>(), receiver_address(13));
    vertex_handle_t generic_vertex = below(user, generic);

    {
        doc::transaction_t transaction(d);
        for (vertex_handle_t v : {slave_vertex, receiver_vertex, generic_vertex})
            dynamic_cast<node_named_t&>(d.plant_.data(v)).on_inserted(d, v);
    }
    // A: user names reserved within the change; the generic type gets none.
    EXPECT_EQ(slave->username_, L"Flat12");
    EXPECT_EQ(receiver->username_, L"Flat121");
    EXPECT_EQ(generic->username_, L"");
    // B: the automatic name when free, else its reservation.
    EXPECT_EQ(slave->account_, L"00400850012");
    EXPECT_EQ(receiver->account_, L"00400800012");
    // D and E under an Ethernet Kestro user.
    for (const node_receiver_sip_t* node : {receiver.get(), generic.get()}) {
        EXPECT_TRUE(node->video_hd_);
        EXPECT_TRUE(node->progressinband_);
    }
    EXPECT_TRUE(slave->video_hd_);
    EXPECT_TRUE(slave->progressinband_);
    EXPECT_TRUE(messages().empty());

    d.undo(d);
    for (const node_receiver_sip_t* node : {receiver.get(), generic.get()}) {
        EXPECT_EQ(node->username_, L"");
        EXPECT_EQ(node->account_, L"");
        EXPECT_FALSE(node->video_hd_);
        EXPECT_FALSE(node->progressinband_);
    }
    EXPECT_EQ(slave->username_, L"");
    EXPECT_EQ(slave->account_, L"");
    EXPECT_FALSE(slave->video_hd_);
    EXPECT_FALSE(slave->progressinband_);
    EXPECT_FALSE(d.can_undo());
}

TEST_F(sip_accounts, hd_video_follows_the_kestro_side_every_time)
{
    struct row_t {
        const wchar_t* side;  // null: no Kestro user
        bool stored;
        bool expected;
    };
    const row_t rows[] = {{nullptr, false, true},          {kestro_eth_key, false, true},
                          {kestro_eth_key, true, true},    {kestro_wifi_key, true, false},
                          {kestro_wifi_key, false, false}};
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.side ? to_utf8(row.side) : "none");
        d.plant_.clear();
        vertex_handle_t parent = row.side ? kestro_user(row.side) : add_node(d, boost::make_shared<node_named_t>(
                                                                                     L"Area", keyed_type<area_key>()));
        auto slave = make<node_voskel_ip_slave_t>(L"S", keyed_type<voskel_slave_key>(), receiver_address(20), L"x");
        slave->video_hd_ = row.stored;
        vertex_handle_t slave_vertex = below(parent, slave);
        auto receiver = make<node_user_pabx_sip_t>(L"P", keyed_type<pabx_key>(), receiver_address(21), L"y");
        receiver->video_hd_ = row.stored;
        vertex_handle_t receiver_vertex = below(parent, receiver);
        insert(slave_vertex);
        insert(receiver_vertex);
        EXPECT_EQ(slave->video_hd_, row.expected);
        EXPECT_EQ(receiver->video_hd_, row.expected);
    }
}

TEST_F(sip_accounts, a_receiver_on_an_ip_block_keeps_its_duplicate_silently)
{
    take_name(L"00400800031");
    auto block = boost::make_shared<node_named_t>(L"Block", keyed_type<block_key>());
    vertex_handle_t block_vertex = add_node(d, block);
    auto receiver = make<node_receiver_sip_t>(L"R", keyed_type<generic_sip_key>(), receiver_address(31), L"00400800031");
    vertex_handle_t vertex = add_node(d, receiver);
    hang(d, block_vertex, block_ip_e, vertex);
    insert(vertex);
    EXPECT_EQ(receiver->account_, L"00400800031");
    EXPECT_TRUE(messages().empty());

    // The same receiver elsewhere gets the replacement.
    auto other = make<node_receiver_sip_t>(L"R2", keyed_type<generic_sip_key>(), receiver_address(32), L"00400800031");
    vertex_handle_t other_vertex = add_node(d, other);
    hang(d, add_node(d, boost::make_shared<node_named_t>(L"Area", keyed_type<area_key>())), receiver_ip_e, other_vertex);
    insert(other_vertex);
    EXPECT_EQ(other->account_, L"00400870032");
    EXPECT_EQ(messages(), std::vector<std::wstring>{replaced_message(L"00400800031", L"R2")});
}

TEST_F(sip_accounts, preview_is_switched_on_below_four_devices_of_the_group)
{
    struct row_t {
        int others_with_preview;  // at distinct addresses, in the group
        bool shared_address;      // one more preview device at an address already counted
        bool from_archive;
        bool slave_expected;
        bool receiver_expected;
    };
    const row_t rows[] = {
        {3, false, false, true, true},  {4, false, false, false, false}, {3, true, false, true, true},
        {0, false, true, false, true},  {3, false, true, false, true},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(testing::Message() << row.others_with_preview << " shared " << row.shared_address << " archive "
                                        << row.from_archive);
        d.plant_.clear();
        vertex_handle_t unit = nullptr;
        vertex_handle_t eth = kestro_user(kestro_eth_key, &unit);
        vertex_handle_t wifi = add_node(d, boost::make_shared<node_named_t>(L"Wifi", keyed_type<kestro_wifi_key>()));
        hang(d, unit, user_kestro_wifi_e, wifi);
        // The group is the Kestro user's parent and everything below it: both sides count.
        for (int i = 0; i < row.others_with_preview; ++i) {
            auto device = make<node_kestro_7_slave_t>(L"O", keyed_type<kestro_slave_key>(), receiver_address(40 + i), L"o");
            device->progressinband_ = true;
            below(i % 2 ? wifi : eth, device);
        }
        if (row.shared_address) {
            auto twin = make<node_voskel_ip_wifi_master_t>(L"T", keyed_type<voskel_master_key>(), receiver_address(40));
            twin->progressinband_ = true;
            below(wifi, twin);
        }
        // Not counted: preview off, a "wenli_ip" receiver, a device outside the group.
        below(eth, make<node_receiver_sip_t>(L"off", keyed_type<generic_sip_key>(), receiver_address(50)));
        auto wenli = make<node_receiver_sip_t>(L"W", keyed_type<wenli_key>(), receiver_address(51));
        wenli->progressinband_ = true;
        below(eth, wenli);
        auto outside = make<node_kestro_7_slave_t>(L"X", keyed_type<kestro_slave_key>(), receiver_address(52));
        outside->progressinband_ = true;
        add_node(d, outside);

        auto slave = make<node_voskel_ip_slave_t>(L"S", keyed_type<voskel_slave_key>(), receiver_address(60), L"s");
        slave->from_archive_ = row.from_archive;
        vertex_handle_t slave_vertex = below(eth, slave);
        auto receiver = make<node_receiver_sip_t>(L"R", keyed_type<generic_sip_key>(), receiver_address(61), L"r");
        vertex_handle_t receiver_vertex = below(wifi, receiver);
        EXPECT_EQ(count_group_preview_devices(d.plant_, eth), row.others_with_preview);
        insert(slave_vertex);
        EXPECT_EQ(slave->progressinband_, row.slave_expected);
        // The slave's preview, when it got it, counts for the receiver.
        const bool receiver_expected = row.receiver_expected && !(row.others_with_preview == 3 && slave->progressinband_);
        insert(receiver_vertex);
        EXPECT_EQ(receiver->progressinband_, receiver_expected);
    }
}

TEST_F(sip_accounts, without_kestro_user_a_slave_gets_preview_and_a_receiver_does_not)
{
    vertex_handle_t area = add_node(d, boost::make_shared<node_named_t>(L"Area", keyed_type<area_key>()));
    auto slave = make<node_voskel_ip_slave_t>(L"S", keyed_type<voskel_slave_key>(), receiver_address(1), L"s");
    auto pasted = make<node_voskel_ip_slave_t>(L"S2", keyed_type<voskel_slave_key>(), receiver_address(2), L"s2");
    pasted->from_archive_ = true;
    auto receiver = make<node_receiver_sip_t>(L"R", keyed_type<generic_sip_key>(), receiver_address(3), L"r");
    vertex_handle_t vertices[] = {below(area, slave), below(area, pasted), below(area, receiver)};
    for (vertex_handle_t v : vertices)
        insert(v);
    EXPECT_TRUE(slave->progressinband_);
    EXPECT_FALSE(pasted->progressinband_);
    EXPECT_FALSE(receiver->progressinband_);
    // Preview is never switched off.
    receiver->progressinband_ = true;
    insert(vertices[2]);
    EXPECT_TRUE(receiver->progressinband_);
}

TEST_F(sip_accounts, masters_marlo_sip_users_and_porters)
{
    take_name(L"00400800070");
    auto master = make<node_voskel_ip_wifi_master_t>(L"Master 1", keyed_type<voskel_master_key>(), receiver_address(70));
    vertex_handle_t master_vertex = add_node(d, master);
    auto marlo = make<node_user_marlo_sip_t>(L"Ata", keyed_type<sip_ata_key>(), receiver_address(71));
    vertex_handle_t marlo_vertex = add_node(d, marlo);
    auto porter = boost::make_shared<node_porter_t>(L"Desk 1", keyed_type<porter_key>());
    vertex_handle_t porter_vertex = add_node(d, porter);
    auto named_porter = boost::make_shared<node_porter_t>(L"Desk 2", keyed_type<porter_key>());
    named_porter->username_ = L"kept";
    vertex_handle_t named_porter_vertex = add_node(d, named_porter);
    {
        doc::transaction_t transaction(d);
        for (vertex_handle_t v : {master_vertex, marlo_vertex, porter_vertex, named_porter_vertex})
            dynamic_cast<node_named_t&>(d.plant_.data(v)).on_inserted(d, v);
    }
    EXPECT_EQ(master->username_, L"Master1");
    EXPECT_EQ(master->account_, L"00400850071");
    EXPECT_TRUE(master->progressinband_);  // the master's own default, untouched
    // The reservation set of the change was collected for the master: the Marlo SIP user's own
    // automatic name is among the taken names.
    EXPECT_EQ(marlo->account_, L"00400850072");
    EXPECT_EQ(porter->username_, L"Desk1");
    EXPECT_EQ(named_porter->username_, L"kept");

    // A fixed account is not checked again on these classes.
    master->account_ = L"00400800070";
    insert(master_vertex);
    EXPECT_EQ(master->account_, L"00400800070");
    EXPECT_TRUE(messages().empty());

    d.undo(d);  // the empty step of the second insertion was not recorded
    EXPECT_EQ(master->username_, L"");
    EXPECT_EQ(marlo->account_, L"");
    EXPECT_EQ(porter->username_, L"");
}

TEST_F(sip_accounts, a_call_server_insertion_drops_the_call_programming_links)
{
    auto panel_owner = boost::make_shared<node_physical_t>(L"Panel", keyed_type<block_key>(), L"1");
    vertex_handle_t owner = add_node(d, panel_owner);
    vertex_handle_t target = add_node(d, boost::make_shared<node_named_t>(L"Target", keyed_type<area_key>()));
    hang(d, owner, callprog_e, target);
    panel_owner->edited_ = false;
    auto server = boost::make_shared<node_server_t>(L"Server", keyed_type<server_sip_key>(), L"10.0.0.1");
    vertex_handle_t server_vertex = add_node(d, server);
    insert(server_vertex);
    const vertex_handle_t pad = d.plant_.find_pad(owner, callprog_e);
    EXPECT_EQ(d.plant_.get_degree(pad), 1u);  // the owner's edge alone
    EXPECT_TRUE(panel_owner->edited_);
    d.undo(d);
    EXPECT_EQ(d.plant_.get_degree(pad), 2u);
    EXPECT_FALSE(panel_owner->edited_);
}

// ---- the preview click ----------------------------------------------------------------------------

TEST_F(sip_accounts, the_preview_click_clears_the_box_of_a_full_group)
{
    vertex_handle_t user = kestro_user(kestro_eth_key);
    std::vector<boost::shared_ptr<node_kestro_7_slave_t>> devices;
    for (int i = 0; i < 4; ++i) {
        devices.push_back(make<node_kestro_7_slave_t>(L"D", keyed_type<kestro_slave_key>(), receiver_address(80 + i)));
        below(user, devices.back());
    }
    auto edited = make<node_receiver_sip_t>(L"E", keyed_type<generic_sip_key>(), receiver_address(90));
    vertex_handle_t edited_vertex = below(user, edited);
    vertex_handle_t area = add_node(d, boost::make_shared<node_named_t>(L"Area", keyed_type<area_key>()));
    vertex_handle_t lonely = below(area, make<node_receiver_sip_t>(L"L", keyed_type<generic_sip_key>(), receiver_address(91)));

    for (int with_preview : {3, 4}) {
        for (int i = 0; i < 4; ++i)
            devices[i]->progressinband_ = i < with_preview;
        gui::headless::fake_checkbox_t box;
        box.set_checked(true);
        on_preview_clicked(d, edited_vertex, box);
        EXPECT_EQ(box.is_checked(), with_preview < 4) << with_preview;
        // Without a Kestro user the click is never undone.
        gui::headless::fake_checkbox_t free_box;
        free_box.set_checked(true);
        on_preview_clicked(d, lonely, free_box);
        EXPECT_TRUE(free_box.is_checked());
    }
}

// ---- the IP panels' reservation -----------------------------------------------------------------------

TEST_F(sip_accounts, the_ip_layer_installs_the_panels_reservation)
{
    ASSERT_TRUE(sip_account_reservation());
    take_name(L"00400800005");
    EXPECT_EQ(sip_account_reservation()(d, L"00400800005", nullptr), L"00400850006");
    EXPECT_EQ(sip_account_reservation()(d, L"00400800005", nullptr), L"00400850007");

    // An IP panel inserted with an empty account stores the reservation (undoable).
    d.flush_changes();
    auto panel = boost::make_shared<node_plate_ip_t>(L"Gate", keyed_type<sip_ata_key>(), L"1");
    panel->address_ = receiver_address(5);
    vertex_handle_t panel_vertex = add_node(d, panel);
    insert(panel_vertex);
    EXPECT_EQ(panel->format_address(), L"00400850006");
    d.undo(d);
    EXPECT_EQ(panel->format_address(), L"00400800005");
}

// "Set globally" renumbers through the IP layer's services: receivers (PABX users are
// receivers too) and both slaves take a SIP user name, one undoable update each; masters do
// not; only the receivers are in the duplicate check.
TEST_F(sip_accounts, the_ip_layer_installs_the_set_globally_account_services)
{
    const gui::sip_account_services_t& services = gui::sip_account_services();
    ASSERT_TRUE(services.takes_account && services.set_account && services.in_duplicate_check);
    auto receiver = make<node_receiver_sip_t>(L"R", keyed_type<generic_sip_key>(), receiver_address(1), L"r-old");
    auto kestro = make<node_kestro_7_slave_t>(L"K", keyed_type<kestro_slave_key>(), receiver_address(2), L"k-old");
    auto voskel = make<node_voskel_ip_slave_t>(L"V", keyed_type<voskel_slave_key>(), receiver_address(3), L"v-old");
    auto master = make<node_kestro_7_master_t>(L"M", keyed_type<kestro_master_key>(), receiver_address(4), L"m");
    auto pabx = make<node_user_pabx_sip_t>(L"P", keyed_type<pabx_key>(), receiver_address(5), L"p");
    const struct {
        const vertex_data_t& node;
        bool takes;
        bool checked;
    } rows[] = {{*receiver, true, true}, {*kestro, true, false}, {*voskel, true, false},
                {*master, false, false}, {*pabx, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(to_utf8(static_cast<const node_named_t&>(row.node).get_name()));
        EXPECT_EQ(services.takes_account(row.node), row.takes);
        EXPECT_EQ(services.in_duplicate_check(row.node), row.checked);
    }

    const vertex_handle_t receiver_vertex = add_node(d, receiver);
    const vertex_handle_t kestro_vertex = add_node(d, kestro);
    const vertex_handle_t voskel_vertex = add_node(d, voskel);
    d.flush_changes();
    {
        doc::transaction_t change(d);
        services.set_account(d, receiver_vertex, L"00400800001");
        services.set_account(d, kestro_vertex, L"00400800002");
        services.set_account(d, voskel_vertex, L"00400800003");
        change.commit();
    }
    EXPECT_EQ(receiver->account_, L"00400800001");
    EXPECT_EQ(kestro->account_, L"00400800002");
    EXPECT_EQ(voskel->account_, L"00400800003");
    d.undo(d);
    EXPECT_EQ(receiver->account_, L"r-old");
    EXPECT_EQ(kestro->account_, L"k-old");
    EXPECT_EQ(voskel->account_, L"v-old");
}

// ---- through the address allocation ----------------------------------------------------------------

TEST_F(sip_accounts, the_allocation_runs_the_steps_and_undo_restores_the_plant)
{
    vertex_handle_t unit = nullptr;
    vertex_handle_t user = kestro_user(kestro_wifi_key, &unit);
    take_name(L"00400800101");
    auto slave = make<node_voskel_ip_slave_t>(L"Room", keyed_type<voskel_slave_key>(), receiver_address(101),
                                              L"00400800101");
    vertex_handle_t vertex = below(user, slave);
    const node_voskel_ip_slave_t before(*slave);
    // The Ethernet side of the same unit: HD video on.
    vertex_handle_t eth = add_node(d, boost::make_shared<node_named_t>(L"Eth", keyed_type<kestro_eth_key>()));
    hang(d, unit, user_kestro_eth_e, eth);
    auto receiver = make<node_receiver_sip_t>(L"Kitchen", keyed_type<quib_ip_key>(), receiver_address(102), L"free1");
    receiver->username_ = L"kitchen";
    below(eth, receiver);
    const node_receiver_sip_t receiver_before(*receiver);
    {
        doc::transaction_t transaction(d);
        addresses::allocate_addresses(d, tree_walk_categories_t(tree_categories()), unit);
    }
    EXPECT_TRUE(receiver->video_hd_);
    EXPECT_TRUE(receiver->progressinband_);
    EXPECT_EQ(slave->username_, L"Room");
    EXPECT_EQ(slave->account_, L"00400870102");
    EXPECT_FALSE(slave->video_hd_);
    EXPECT_TRUE(slave->progressinband_);
    EXPECT_EQ(messages().size(), 1u);
    d.undo(d);
    EXPECT_TRUE(*slave == before);
    EXPECT_EQ(slave->username_, L"");
    EXPECT_EQ(slave->account_, L"00400800101");
    EXPECT_FALSE(slave->progressinband_);
    EXPECT_TRUE(*receiver == receiver_before);
    EXPECT_FALSE(receiver->video_hd_);
    (void)vertex;
}

} // namespace
