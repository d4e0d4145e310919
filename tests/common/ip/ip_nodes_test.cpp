// The IP node classes: what a new node holds, what a copy and the comparison keep, and the node
// operations the trees, the pages and the programming read (SIP names, identifiers, icons,
// attributes, the interface parts, the gateway models and content kinds).
#include <gtest/gtest.h>

#include <any>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/commands.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/sip_username.hpp"

using namespace ip_test;
using namespace plant;
using test::keyed_type;

namespace {

struct ip_nodes : ::testing::Test {
    layers_t layers;
};

// An address whose automatic SIP user name is not empty.
constexpr std::uint32_t unit_address = 0x010005;

template <class Node>
std::unique_ptr<Node> copy_of(const Node& node)
{
    return std::unique_ptr<Node>(static_cast<Node*>(node.clone()));
}

} // namespace

TEST_F(ip_nodes, new_nodes_hold_the_defaults_of_their_class)
{
    const node_ossel_t ossel(L"Gateway", keyed_type<block_ossel_key>(), L"300001");
    EXPECT_EQ(ossel.ip_, L"");
    EXPECT_EQ(ossel.conversation_time_, 60);
    EXPECT_EQ(ossel.ring_time_, 30);
    EXPECT_FALSE(ossel.aux_broadcast_);
    EXPECT_EQ(ossel.osd_lang_, 9);
    EXPECT_EQ(ossel.identifier_, L"300001");
    EXPECT_TRUE(ossel.edited_);
    EXPECT_EQ(ossel.type_name_, L"block_ossel");

    // The call server: its bus address, the service account, backup on but for "brakka-loc".
    const struct {
        doc::device_type_info_t* type;
        bool backup;
    } servers[] = {{keyed_type<server_sip_key>(), true},
                   {keyed_type<brakka_sip_key>(), true},
                   {keyed_type<brakka_loc_key>(), false},
                   {nullptr, true}};
    for (const auto& s : servers) {
        const node_server_t server(L"Server", s.type, L"192.168.1.2");
        SCOPED_TRACE(to_utf8(server.type_name_));
        EXPECT_EQ(server.address_, 0xF00000u);
        EXPECT_EQ(server.username_, L"lumozefra");
        EXPECT_EQ(server.password_, L"");
        EXPECT_EQ(server.forw_time_, 20);
        EXPECT_EQ(server.ring_time_, 60);
        EXPECT_EQ(server.make_backup_, s.backup);
        EXPECT_EQ(server.get_ip_address(), "192.168.1.2");
    }

    for (const node_ip_master_t* master :
         {static_cast<const node_ip_master_t*>(new node_voskel_ip_wifi_master_t(L"M", keyed_type<voskel_master_key>())),
          static_cast<const node_ip_master_t*>(new node_kestro_7_master_t(L"M", keyed_type<kestro_master_key>()))}) {
        std::unique_ptr<const node_ip_master_t> owned(master);
        EXPECT_EQ(master->username_, L"");
        EXPECT_EQ(master->forw_time_, 20);
        EXPECT_EQ(master->ring_time_, 25);
        EXPECT_TRUE(master->make_backup_);
        EXPECT_EQ(master->account_, L"");
        EXPECT_EQ(master->ip_, L"");
        EXPECT_TRUE(master->progressinband_);
        EXPECT_EQ(master->serial_, L"");
        EXPECT_EQ(master->identifier_, L"");
        EXPECT_TRUE(master->edited_);
        EXPECT_EQ(master->address_, 0u);
    }

    for (const node_ip_slave_t* slave :
         {static_cast<const node_ip_slave_t*>(new node_voskel_ip_slave_t(L"S", keyed_type<voskel_slave_key>())),
          static_cast<const node_ip_slave_t*>(new node_kestro_7_slave_t(L"S", keyed_type<kestro_slave_key>()))}) {
        std::unique_ptr<const node_ip_slave_t> owned(slave);
        EXPECT_EQ(slave->username_, L"");
        EXPECT_EQ(slave->account_, L"");
        EXPECT_FALSE(slave->video_hd_);
        EXPECT_FALSE(slave->progressinband_);
        EXPECT_EQ(slave->serial_, L"");
        EXPECT_FALSE(slave->from_archive_);
    }

    const node_user_pabx_sip_t pabx(L"PABX", keyed_type<pabx_key>());
    EXPECT_TRUE(pabx.trusted_);
    EXPECT_EQ(pabx.port_, 5060u);
    EXPECT_EQ(pabx.audio_, 3u);
    EXPECT_EQ(pabx.video_, 0u);
    EXPECT_EQ(pabx.ip_, L"");
    // Its receiver part.
    EXPECT_EQ(pabx.username_, L"");
    EXPECT_EQ(pabx.account_, L"");
    EXPECT_FALSE(pabx.video_hd_);
    EXPECT_FALSE(pabx.progressinband_);
    EXPECT_EQ(pabx.serial_, L"");
    EXPECT_EQ(pabx.enable_remote_commands_, node_receiver_sip_t::cmd_not_chosen_e);
    EXPECT_FALSE(pabx.transmissionAppRemoteCmdsEnable_);

    const node_alias_generic_sip_t alias(L"Alias", keyed_type<alias_key>());
    EXPECT_EQ(alias.username_, L"");
    EXPECT_EQ(alias.account_, L"");
    EXPECT_EQ(node_user_marlo_sip_t(L"ATA", keyed_type<sip_ata_key>()).account_, L"");
    EXPECT_EQ(node_porter_t(L"Porter", keyed_type<porter_key>()).username_, L"");

    const node_porters_group_t group(L"Group", keyed_type<porter_group_key>());
    EXPECT_EQ(group.strategy_, 0u);
    EXPECT_EQ(group.rrmemory_timeout_, 10u);
    EXPECT_FALSE(group.enable_parallel_calls_);
    EXPECT_FALSE(group.transmissionCallModeEnable_);
    EXPECT_EQ(group.address_, 0u);
    EXPECT_STREQ(porters_group_strategy_key(3), L"rrmemory");
    EXPECT_STREQ(porters_group_strategy_key(0), L"ringall");
}

TEST_F(ip_nodes, equality_compares_each_field_but_a_masters_backup_and_account_text)
{
    // A master's backup flag, forward time and account text (when the effective name stays) are
    // not compared; every compared field is.
    node_voskel_ip_wifi_master_t master(L"M", keyed_type<voskel_master_key>());
    master.address_ = unit_address;
    auto copy = copy_of(master);
    copy->username_ = master.username_;
    EXPECT_TRUE(*copy == master);
    copy->make_backup_ = false;
    copy->forw_time_ = 99;
    EXPECT_TRUE(*copy == master);
    copy->account_ = net::make_sip_username(unit_address);  // the same effective name
    EXPECT_TRUE(*copy == master);
    const std::function<void(node_ip_master_t&)> master_changes[] = {
        [](auto& m) { m.ring_time_ = 26; },      [](auto& m) { m.ip_ = L"10.0.0.1"; },
        [](auto& m) { m.username_ = L"u"; },     [](auto& m) { m.serial_ = L"1"; },
        [](auto& m) { m.progressinband_ = false; }, [](auto& m) { m.account_ = L"00100100009"; },
        [](auto& m) { m.identifier_ = L"x"; },   [](auto& m) { m.name_ = L"N"; },
    };
    for (const auto& change : master_changes) {
        auto changed = copy_of(master);
        changed->username_ = master.username_;
        change(*changed);
        EXPECT_FALSE(*changed == master);
    }

    // A slave's from_archive_ is not compared.
    node_kestro_7_slave_t slave(L"S", keyed_type<kestro_slave_key>());
    auto slave_copy = copy_of(slave);
    slave_copy->from_archive_ = true;
    EXPECT_TRUE(*slave_copy == slave);
    slave_copy->video_hd_ = true;
    EXPECT_FALSE(*slave_copy == slave);

    node_user_pabx_sip_t pabx(L"P", keyed_type<pabx_key>());
    const std::function<void(node_user_pabx_sip_t&)> pabx_changes[] = {
        [](auto& p) { p.trusted_ = false; },     [](auto& p) { p.port_ = 5061; },
        [](auto& p) { p.audio_ = 1; },           [](auto& p) { p.video_ = 1; },
        [](auto& p) { p.ip_ = L"10.0.0.2"; },    [](auto& p) { p.enable_remote_commands_ = node_receiver_sip_t::cmd_enabled_e; },
        [](auto& p) { p.transmissionAppRemoteCmdsEnable_ = true; }, [](auto& p) { p.serial_ = L"7"; },
        [](auto& p) { p.address_ = unit_address; },
    };
    EXPECT_TRUE(*copy_of(pabx) == pabx);
    for (const auto& change : pabx_changes) {
        auto changed = copy_of(pabx);
        change(*changed);
        EXPECT_FALSE(*changed == pabx);
    }

    node_ossel_t ossel(L"G", keyed_type<block_ossel_key>(), L"300001");
    for (const std::function<void(node_ossel_t&)>& change :
         {std::function<void(node_ossel_t&)>([](auto& g) { g.ip_ = L"1.2.3.4"; }),
          std::function<void(node_ossel_t&)>([](auto& g) { g.ring_time_ = 31; }),
          std::function<void(node_ossel_t&)>([](auto& g) { g.conversation_time_ = 61; }),
          std::function<void(node_ossel_t&)>([](auto& g) { g.aux_broadcast_ = true; }),
          std::function<void(node_ossel_t&)>([](auto& g) { g.osd_lang_ = 1; })}) {
        auto changed = copy_of(ossel);
        EXPECT_TRUE(*changed == ossel);
        change(*changed);
        EXPECT_FALSE(*changed == ossel);
    }

    // Every field of the call server counts, its backup flag included.
    node_server_t server(L"S", keyed_type<server_sip_key>(), L"");
    EXPECT_TRUE(*copy_of(server) == server);
    const std::function<void(node_server_t&)> server_changes[] = {
        [](auto& s) { s.username_ = L"other"; }, [](auto& s) { s.password_ = L"secret"; },
        [](auto& s) { s.ring_time_ = 59; },      [](auto& s) { s.forw_time_ = 19; },
        [](auto& s) { s.make_backup_ = false; }, [](auto& s) { s.identifier_ = L"10.0.0.1"; },
    };
    for (const auto& change : server_changes) {
        auto changed = copy_of(server);
        change(*changed);
        EXPECT_FALSE(*changed == server);
    }

    node_porters_group_t group(L"G", keyed_type<porter_group_key>());
    auto group_copy = copy_of(group);
    EXPECT_TRUE(*group_copy == group);
    group_copy->rrmemory_timeout_ = 11;
    EXPECT_FALSE(*group_copy == group);

    node_porter_t porter(L"P", keyed_type<porter_key>());
    auto porter_copy = copy_of(porter);
    porter_copy->username_ = L"desk";
    EXPECT_FALSE(*porter_copy == porter);
}

TEST_F(ip_nodes, sip_names_identifiers_and_address_texts_follow_each_class_rule)
{
    const std::wstring automatic = net::make_sip_username(unit_address);
    ASSERT_FALSE(automatic.empty());
    const std::wstring account = L"00500012345";

    struct case_t {
        const char* name;
        std::shared_ptr<node_addressable_t> node;
        std::wstring account;     // set into account_ when not empty
        std::wstring sip_name;    // format_address
        std::wstring identifier;  // get_identifier
        std::wstring address_text;
    };
    auto receiver = [&](doc::device_type_info_t* type) {
        auto node = std::make_shared<node_receiver_sip_t>(L"R", type);
        node->username_ = L"user";
        return node;
    };
    auto slave = std::make_shared<node_voskel_ip_slave_t>(L"S", keyed_type<voskel_slave_key>());
    slave->username_ = L"user";
    auto generic_slave = std::make_shared<node_kestro_7_slave_t>(L"S", keyed_type<generic_ios_key>());
    generic_slave->username_ = L"user";
    auto master = std::make_shared<node_kestro_7_master_t>(L"M", keyed_type<kestro_master_key>());
    master->username_ = L"user";
    auto alias = std::make_shared<node_alias_generic_sip_t>(L"A", keyed_type<alias_key>());
    alias->username_ = L"alias user";
    auto porter = std::make_shared<node_porter_t>(L"P", keyed_type<porter_key>());
    porter->username_ = L"desk";
    case_t cases[] = {
        {"receiver-ip keeps its automatic name even with an account", receiver(keyed_type<receiver_ip_key>()), account,
         automatic, automatic, L"user"},
        {"generic-sip uses its account; its address text is the automatic name", receiver(keyed_type<generic_sip_key>()),
         account, account, account, automatic},
        {"quib-ip without account", receiver(keyed_type<quib_ip_key>()), L"", automatic, automatic, L"user"},
        {"a receiver without device type", receiver(nullptr), account, account, account, L"user"},
        {"a PABX user follows the receiver rule", std::make_shared<node_user_pabx_sip_t>(L"P", keyed_type<pabx_key>()),
         account, account, account, L""},
        {"slave with account", slave, account, account, account, L"user"},
        {"slave of a generic type", generic_slave, L"", automatic, automatic, automatic},
        {"master without account", master, L"", automatic, automatic, L"user"},
        {"an alias without account has an empty name", alias, L"", L"", L"", L"alias user"},
        {"an alias with account", std::make_shared<node_alias_generic_sip_t>(L"A", keyed_type<alias_key>()), account,
         account, account, L""},
        {"sip_gw_ext is always automatic",
         std::make_shared<node_user_marlo_sip_t>(L"E", keyed_type<sip_gw_ext_key>()), account, automatic, L"", L""},
        {"sip_ata uses its account", std::make_shared<node_user_marlo_sip_t>(L"A", keyed_type<sip_ata_key>()), account,
         account, L"", L""},
        {"porter", porter, L"", automatic, L"", L"desk"},
        {"porter group", std::make_shared<node_porters_group_t>(L"G", keyed_type<porter_group_key>()), L"", automatic,
         L"", L""},
    };
    for (case_t& c : cases) {
        SCOPED_TRACE(c.name);
        c.node->address_ = unit_address;
        if (!c.account.empty()) {
            if (auto* r = dynamic_cast<node_receiver_sip_t*>(c.node.get()))
                r->account_ = c.account;
            else if (auto* s = dynamic_cast<node_ip_slave_t*>(c.node.get()))
                s->account_ = c.account;
            else if (auto* a = dynamic_cast<node_alias_generic_sip_t*>(c.node.get()))
                a->account_ = c.account;
            else if (auto* m = dynamic_cast<node_user_marlo_sip_t*>(c.node.get()))
                m->account_ = c.account;
            else
                FAIL() << "no account field";
        }
        EXPECT_EQ(c.node->format_address(), c.sip_name);
        EXPECT_EQ(c.node->get_identifier(), c.identifier);
        EXPECT_EQ(c.node->get_address_text(), c.address_text);
    }
    // The master's identifier is its SIP name: "U" only when that name is empty.
    master->address_ = 0;
    EXPECT_EQ(master->get_identifier(), net::make_sip_username(0u));
}

TEST_F(ip_nodes, clear_identifier_and_clone_reset_what_each_class_resets)
{
    node_voskel_ip_slave_t slave(L"S", keyed_type<voskel_slave_key>());
    slave.address_ = unit_address;
    slave.account_ = L"00500012345";
    slave.clear_identifier();
    EXPECT_EQ(slave.account_, L"");
    EXPECT_EQ(slave.format_address(), net::make_sip_username(unit_address));

    node_user_pabx_sip_t pabx(L"P", keyed_type<pabx_key>());
    pabx.account_ = L"00500012345";
    pabx.username_ = L"user";
    pabx.clear_identifier();
    EXPECT_EQ(pabx.account_, L"");
    EXPECT_EQ(pabx.username_, L"user");

    node_porter_t porter(L"P", keyed_type<porter_key>());
    porter.call_code_ = L"0012";
    porter.username_ = L"desk";
    porter.clear_identifier();
    EXPECT_EQ(porter.call_code_, L"");
    EXPECT_EQ(porter.username_, L"");

    node_server_t server(L"S", keyed_type<server_sip_key>(), L"10.0.0.9");
    server.clear_identifier();
    EXPECT_EQ(server.identifier_, L"");

    // Clones: the receiver keeps its account and loses its user name; the PABX user keeps both;
    // masters and slaves lose the user name; every other field comes along.
    node_receiver_sip_t receiver(L"R", keyed_type<generic_sip_key>());
    receiver.account_ = L"00500012345";
    receiver.username_ = L"user";
    receiver.serial_ = L"SN1";
    receiver.enable_remote_commands_ = node_receiver_sip_t::cmd_enabled_e;
    auto receiver_copy = copy_of(receiver);
    EXPECT_EQ(typeid(*receiver_copy), typeid(node_receiver_sip_t));
    EXPECT_EQ(receiver_copy->account_, L"00500012345");
    EXPECT_EQ(receiver_copy->username_, L"");
    EXPECT_EQ(receiver_copy->serial_, L"SN1");
    EXPECT_EQ(receiver_copy->enable_remote_commands_, node_receiver_sip_t::cmd_enabled_e);

    pabx.account_ = L"00500012345";
    pabx.port_ = 5070;
    auto pabx_copy = copy_of(pabx);
    EXPECT_EQ(typeid(*pabx_copy), typeid(node_user_pabx_sip_t));
    EXPECT_EQ(pabx_copy->account_, L"00500012345");
    EXPECT_EQ(pabx_copy->username_, L"user");
    EXPECT_EQ(pabx_copy->port_, 5070u);

    node_kestro_7_master_t master(L"M", keyed_type<kestro_master_key>());
    master.username_ = L"user";
    master.ip_ = L"10.0.0.3";
    master.make_backup_ = false;
    auto master_copy = copy_of(master);
    EXPECT_EQ(typeid(*master_copy), typeid(node_kestro_7_master_t));
    EXPECT_EQ(master_copy->username_, L"");
    EXPECT_EQ(master_copy->ip_, L"10.0.0.3");
    EXPECT_FALSE(master_copy->make_backup_);

    slave.from_archive_ = true;
    slave.username_ = L"user";
    auto slave_copy = copy_of(slave);
    EXPECT_EQ(typeid(*slave_copy), typeid(node_voskel_ip_slave_t));
    EXPECT_TRUE(slave_copy->from_archive_);
    EXPECT_EQ(slave_copy->username_, L"");
}

TEST_F(ip_nodes, the_gateway_icon_attributes_and_address)
{
    node_ossel_t ossel(L"G", keyed_type<block_ossel_key>(), L"300001");
    const std::wstring icon = keyed_type<block_ossel_key>()->get_icon();
    // Not configured: "U" by its IP address, whatever its identifier.
    EXPECT_EQ(ossel.get_icon(nullptr, nullptr), make_marked_icon_name(icon, L"U"));
    ossel.ip_ = L"192.168.1.20";
    EXPECT_EQ(ossel.get_icon(nullptr, nullptr), make_marked_icon_name(icon, L"E"));
    ossel.edited_ = false;
    ossel.identifier_.clear();
    EXPECT_EQ(ossel.get_icon(nullptr, nullptr), icon);
    EXPECT_EQ(ossel.get_ip_address(), "192.168.1.20");

    std::any value;
    ossel.get_attribute(value, 7, nullptr);
    EXPECT_EQ(std::any_cast<int>(value), 30);
    ossel.get_attribute(value, 8, nullptr);
    EXPECT_EQ(std::any_cast<int>(value), 60);
    ossel.get_attribute(value, 9, nullptr);
    EXPECT_FALSE(value.has_value());

    node_voskel_ip_wifi_master_t master(L"M", keyed_type<voskel_master_key>());
    master.ip_ = L"10.1.2.3";
    EXPECT_EQ(static_cast<const aspect_ip_t&>(master).get_ip_address(), "10.1.2.3");
    // A master's identifier is its SIP user name: "U" only while that name is empty.
    const std::wstring master_icon = keyed_type<voskel_master_key>()->get_icon();
    master.address_ = 0x010005;
    ASSERT_FALSE(master.get_identifier().empty());
    EXPECT_EQ(master.get_icon(nullptr, nullptr), make_marked_icon_name(master_icon, L"E"));
    master.edited_ = false;
    EXPECT_EQ(master.get_icon(nullptr, nullptr), master_icon);
    master.address_ = 0xFFFFFFFF;
    ASSERT_TRUE(net::make_sip_username(master.address_).empty());
    EXPECT_EQ(master.get_icon(nullptr, nullptr), make_marked_icon_name(master_icon, L"U"));
    master.account_ = L"00600012345";
    EXPECT_EQ(master.get_icon(nullptr, nullptr), master_icon);
}

TEST_F(ip_nodes, the_interface_parts)
{
    // Remote commands: only the "not chosen" value is decided here.
    const struct {
        node_receiver_sip_t::remote_commands_e before;
        bool flag, enabled;
        node_receiver_sip_t::remote_commands_e after;
    } remote[] = {
        {node_receiver_sip_t::cmd_not_chosen_e, false, false, node_receiver_sip_t::cmd_enabled_e},
        {node_receiver_sip_t::cmd_not_chosen_e, false, true, node_receiver_sip_t::cmd_enabled_e},
        {node_receiver_sip_t::cmd_not_chosen_e, true, true, node_receiver_sip_t::cmd_enabled_e},
        {node_receiver_sip_t::cmd_not_chosen_e, true, false, node_receiver_sip_t::cmd_disabled_e},
        {node_receiver_sip_t::cmd_disabled_e, false, true, node_receiver_sip_t::cmd_disabled_e},
        {node_receiver_sip_t::cmd_enabled_e, true, false, node_receiver_sip_t::cmd_enabled_e},
    };
    for (const auto& c : remote) {
        node_receiver_sip_t receiver(L"R", keyed_type<generic_sip_key>());
        receiver.enable_remote_commands_ = c.before;
        const bool changed =
            static_cast<AbstractAppRemoteCmdConfigsClass&>(receiver).set_app_remote_cmds_transmission(c.flag, c.enabled);
        EXPECT_EQ(receiver.enable_remote_commands_, c.after) << c.before << c.flag << c.enabled;
        EXPECT_EQ(changed, c.flag || c.before != c.after);
        EXPECT_EQ(receiver.transmissionAppRemoteCmdsEnable_, c.flag);
    }

    node_porters_group_t group(L"G", keyed_type<porter_group_key>());
    group.enable_parallel_calls_ = true;
    auto& mode = static_cast<AbstractTransfertCallModeClass&>(group);
    EXPECT_TRUE(mode.set_transfert_call_mode(true));
    EXPECT_FALSE(mode.set_transfert_call_mode(true));
    EXPECT_TRUE(group.transmissionCallModeEnable_);
    EXPECT_TRUE(group.enable_parallel_calls_);
    EXPECT_TRUE(mode.set_transfert_call_mode(false));
    EXPECT_FALSE(group.transmissionCallModeEnable_);
    EXPECT_FALSE(group.enable_parallel_calls_);

    // The five-digit suffix: refused unless exactly five digits, then the fixed part + suffix.
    std::unique_ptr<doc::document_t> document = make_document();
    node_receiver_sip_t receiver(L"R", keyed_type<generic_sip_key>());
    receiver.address_ = unit_address;
    const std::wstring fixed = net::make_sip_username(unit_address).substr(0, 6);
    for (const wchar_t* refused : {L"1234", L"123456", L"12a45", L" 2345"}) {
        try {
            static_cast<AbstractSipUsernameSuffixClass&>(receiver).validate_suffix(refused);
            ADD_FAILURE() << "accepted " << to_utf8(refused);
        } catch (const doc::document_exception_t& error) {
            EXPECT_EQ(error.message(*document), L"SIP Username field must have *exactly* five digits");
        }
        EXPECT_EQ(receiver.account_, L"");
    }
    receiver.validate_suffix(L"00000");
    EXPECT_EQ(receiver.account_, fixed + L"00000");
    node_kestro_7_slave_t slave(L"S", keyed_type<kestro_slave_key>());
    slave.account_ = L"ABCDEF12345";
    slave.validate_suffix(L"54321");
    EXPECT_EQ(slave.account_, L"ABCDEF54321");
}

TEST_F(ip_nodes, gateway_models_by_identifier)
{
    const struct {
        const wchar_t* identifier;
        const wchar_t* key;
        const wchar_t* caption;
    } cases[] = {
        {L"300000", L"block_ossel", L"standard Ossel"},   {L"33FFFF", L"block_ossel", L"standard Ossel"},
        {L"340000", L"block_ossel", L"Experimental Ossel"}, {L"380000", L"block_ossel", L"Ossel Kit"},
        {L"3bffff", L"block_ossel", L"Ossel Kit"},        {L"F00000", L"ossel-block-gw", L"Brovane LAN interface"},
        {L"F07FFF", L"ossel-block-gw", L"Brovane LAN interface"},
        {L"F08000", L"block_ossel", L"Experimental Ossel"}, {L"", L"block_ossel", L"Experimental Ossel"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doc::get_ossel_model_key(c.identifier), c.key) << to_utf8(c.identifier);
        EXPECT_EQ(doc::get_ossel_model_caption(c.identifier), c.caption) << to_utf8(c.identifier);
    }
    // The model fix-up: the key of the identifier's model replaces a different one.
    node_ossel_t ossel(L"G", keyed_type<block_ossel_key>(), L"F00010");
    ossel.refresh_type_name();
    EXPECT_EQ(ossel.type_name_, L"ossel-block-gw");
    EXPECT_EQ(ossel.get_type_name(), L"ossel-block-gw");
    ossel.identifier_ = L"300010";
    ossel.refresh_type_name();
    EXPECT_EQ(ossel.type_name_, L"block_ossel");
}

TEST_F(ip_nodes, content_kinds_below_a_gateway)
{
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;
    auto gateway = add_node(d, boost::make_shared<node_ossel_t>(L"G", keyed_type<block_ossel_key>(), L"300001"));
    EXPECT_EQ(node_ossel_t::get_content_flags(d.plant_, gateway), 0);

    auto block1 = add_node(d, boost::make_shared<node_named_t>(L"B1", keyed_type<block_key>()));
    auto block2 = add_node(d, boost::make_shared<node_named_t>(L"B2", keyed_type<block_key>()));
    hang(d, gateway, tarnupline_e, block1);
    hang(d, gateway, tarnupline_e, block2);
    EXPECT_EQ(node_ossel_t::get_content_flags(d.plant_, gateway), 0);

    auto plate = add_node(d, boost::make_shared<node_plate_t>(L"Panel", nullptr, L""));
    hang(d, block1, tarnupline_e, plate);
    EXPECT_EQ(node_ossel_t::get_content_flags(d.plant_, gateway), 1);

    // A Marlo user is not searched below: the camera under it does not count.
    auto user = add_node(d, boost::make_shared<node_named_t>(L"Flat", keyed_type<user_marlo_key>()));
    hang(d, block2, tarnupline_e, user);
    auto camera = add_node(d, boost::make_shared<node_named_t>(L"Cam", keyed_type<camera_key>()));
    hang(d, user, tarnupline_e, camera);
    EXPECT_EQ(node_ossel_t::get_content_flags(d.plant_, gateway), 3);
    EXPECT_EQ(node_ossel_t::get_content_flags(d.plant_, block2), 2);
    EXPECT_EQ(node_ossel_t::get_content_flags(d.plant_, camera), 1);
}
