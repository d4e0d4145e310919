// The IP device types: the thirty registrations in order with their key constants, the
// catalogue records, identifier rules and hints, system kinds, the limited drop handler,
// the receiver capacity of IP units and the plant's remote-command flag.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_types.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"
#include "views/aspect_ip.hpp"

using namespace ip_test;

namespace {

struct ip_types : ip_fixture_t {};

const std::vector<std::wstring> registration_order = {
    L"porter_sip",       L"porter_group",      L"server_sip",         L"block_ossel",
    L"area",             L"block-ip",          L"sub-ip",             L"user-ip",
    L"user-kestro",      L"user-kestro-eth",   L"user-kestro-wifi",   L"brakka-loc",
    L"brakka-sip",       L"kestro_7_ip_master", L"kestro_7_ip_slave", L"voskel_ip_wifi_master",
    L"voskel_ip_slave",  L"sip_ata",           L"sip_gw_dev",         L"sip_gw_pabx",
    L"sip_gw_blk",       L"sip_gw_ext",        L"receiver-ip",        L"generic-ios",
    L"generic-and",      L"generic-sip",       L"alias-generic-and",  L"quib-ip",
    L"tarsk-ip",         L"wenli_ip",
};

TEST_F(ip_types, the_thirty_keys_are_registered_once_in_order)
{
    std::vector<std::wstring> registered;
    for (const auto& entry : doc::device_type_registry())
        if (std::find(registration_order.begin(), registration_order.end(), entry.key_) != registration_order.end())
            registered.push_back(entry.key_);
    EXPECT_EQ(registered, registration_order);
    EXPECT_EQ(doc::ip_type_keys(), registration_order);
    // The oddly named constants, and the singleton each key finds.
    EXPECT_EQ(std::wstring(doc::typeinfo::alias_generic_sip), L"alias-generic-and");
    EXPECT_EQ(std::wstring(doc::typeinfo::porters_group), L"porter_group");
    EXPECT_EQ(std::wstring(doc::typeinfo::sub_block_ip), L"sub-ip");
    EXPECT_EQ(std::wstring(doc::typeinfo::rec_tarsk_ip), L"tarsk-ip");
    EXPECT_EQ(std::wstring(doc::typeinfo::rec_quib_ip), L"quib-ip");
    doc::device_type_info_t& alias = doc::registered_device_type(L"alias-generic-and");
    EXPECT_EQ(&alias, doc::device_type_alias_generic_sip_t::get_instance());
    EXPECT_EQ(alias.get_type_key(), L"alias-generic-and");
    doc::device_type_factory_t factory = nullptr;
    EXPECT_FALSE(doc::find_device_type(L"ossel-block-gw", factory));
}

TEST_F(ip_types, catalogue_records_product_codes_and_system_kinds)
{
    const struct {
        const wchar_t* key;
        const wchar_t* icon;
        const wchar_t* caption;
        std::uint32_t kind;
    } cases[] = {
        {L"alias-generic-and", L"morrin.ico", L"Alias IP", 0x18},
        {L"area", L"users.ico", L"Area", 0x08},
        {L"block-ip", L"usersip.ico", L"IP block", 0x18},
        {L"block_ossel", L"moduledin.ico", L"Ossel", 0x03},
        {L"brakka-loc", L"srvlocal.ico", L"Ossel/brakka/Casel Zefra local", 0x03},
        {L"brakka-sip", L"moduledin.ico", L"Ossel/brakka/Casel Zefra", 0x03},
        {L"generic-and", L"and.ico", L"Android(TM) device", 0x18},
        {L"generic-ios", L"ios.ico", L"Mobile App", 0x18},
        {L"generic-sip", L"drassaxl.ico", L"Generic SIP", 0x18},
        {L"kestro_7_ip_master", L"morrin.ico", L"Kestro 7 IP Master", 0x1A},
        {L"kestro_7_ip_slave", L"morrin.ico", L"Kestro IP Slave", 0x18},
        {L"porter_group", L"porters.ico", L"Porters Group", 0x01},
        {L"porter_sip", L"porter.ico", L"Porter", 0x01},
        {L"quib-ip", L"morrin.ico", L"Plenar IP", 0x18},
        {L"receiver-ip", L"drassaxl.ico", L"IP receiver", 0x18},
        {L"server_sip", L"server.ico", L"Server", 0x03},
        {L"sip_ata", L"sipgw.ico", L"SIP ATA", 0x18},
        {L"sip_gw_blk", L"usersext.ico", L"Ext. Block", 0x18},
        {L"sip_gw_dev", L"sipgw.ico", L"SIP Gateway", 0x18},
        {L"sip_gw_ext", L"sipext.ico", L"Extension", 0x18},
        {L"sip_gw_pabx", L"sipgw.ico", L"SIP PABX", 0x18},
        {L"sub-ip", L"usersip.ico", L"IP Sub-block", 0x18},
        {L"tarsk-ip", L"morrin.ico", L"PN 7/10\"", 0x18},
        {L"user-ip", L"userip.ico", L"IP unit", 0x18},
        {L"user-kestro", L"userip.ico", L"Kestro unit", 0x18},
        {L"user-kestro-eth", L"folder.ico", L"Ethernet side", 0x18},
        {L"user-kestro-wifi", L"folder.ico", L"Wifi side", 0x18},
        {L"voskel_ip_slave", L"morrin.ico", L"Vosk V IP Slave", 0x18},
        {L"voskel_ip_wifi_master", L"morrin.ico", L"Vosk V IP WIFI Master", 0x1A},
        {L"wenli_ip", L"wenliip.ico", L"Wenli IP", 0x18},
    };
    ASSERT_EQ(std::size(cases), 30u);
    test::restore_t<bool> std_prog{opt::std_prog.value};
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        doc::device_type_info_t& type = doc::registered_device_type(c.key);
        EXPECT_EQ(type.get_type_key(), c.key);
        EXPECT_EQ(type.get_icon(), c.icon);
        EXPECT_EQ(type.get_display_name(), c.caption);
        EXPECT_EQ(type.get_product_code(), std::wstring(c.key) == L"block_ossel" ? 8 : -1);
        opt::std_prog.value = false;
        EXPECT_TRUE(type.get_system_kind() == doc::make_system_kind(c.kind));
        // "std-prog" takes the Plim-bus bit from the gateway and the call servers only.
        opt::std_prog.value = true;
        EXPECT_TRUE(type.get_system_kind() == doc::make_system_kind(c.kind == 0x03 ? 0x01 : c.kind));
    }
    EXPECT_EQ(std::wstring(doc::device_type_block_ossel_t::descriptor().description_), L"LAN interface for video");
    EXPECT_EQ(std::wstring(static_cast<doc::device_type_generic_sip_t*>(doc::device_type_generic_sip_t::get_instance())
                               ->get_code_text()),
              L"");
    EXPECT_EQ(&doc::registered_device_type(L"porter_sip").get_update_strategy(),
              &doc::details::update_strategy_user_marlo_t::instance());
    EXPECT_EQ(&doc::registered_device_type(L"generic-sip").get_update_strategy(),
              &doc::details::update_strategy_srv_only_t::instance());
    EXPECT_EQ(&doc::registered_device_type(L"area").get_update_strategy(), &doc::update_strategy_t::instance());
}

TEST_F(ip_types, identifier_rules_and_hints)
{
    std::unique_ptr<doc::document_t> lan(doc::make_document_ossel(false));
    std::unique_ptr<doc::document_t> kit(doc::make_document_ossel_kit(false));
    const std::wstring hex_hint = L"It should be a hex value like xxxxxx";
    for (const wchar_t* key : {L"generic-sip", L"porter_sip", L"area"}) {
        doc::device_type_info_t& type = doc::registered_device_type(key);
        EXPECT_TRUE(type.is_valid_identifier(L"00ab12CD", lan.get())) << to_utf8(key);
        EXPECT_FALSE(type.is_valid_identifier(L"00ab12C", lan.get()));
        EXPECT_FALSE(type.is_valid_identifier(L"00ab12CD0", lan.get()));
        EXPECT_EQ(type.get_identifier_hint(L"1", lan.get()), hex_hint);
    }
    doc::device_type_info_t& server = doc::registered_device_type(L"server_sip");
    EXPECT_TRUE(server.is_valid_identifier(L"192.168.1.10", lan.get()));
    EXPECT_TRUE(server.is_valid_identifier(L"", lan.get()));
    EXPECT_FALSE(server.is_valid_identifier(L"192.168.1.256", lan.get()));
    EXPECT_FALSE(server.is_valid_identifier(L"192.168.a.1", lan.get()));
    EXPECT_EQ(server.get_identifier_hint(L"x", lan.get()), L"Enter a valid IP address");

    doc::device_type_info_t& ossel = doc::registered_device_type(L"block_ossel");
    const struct {
        const wchar_t* id;
        bool lan_ok;
        bool kit_ok;
    } ids[] = {{L"300000", true, false}, {L"33FFFF", true, false}, {L"340000", false, false},
               {L"380000", false, true}, {L"3bffff", false, true}, {L"3C0000", false, false},
               {L"F00000", false, false}, {L"30000", false, false}, {L"30000G", false, false}};
    for (const auto& c : ids) {
        EXPECT_EQ(ossel.is_valid_identifier(c.id, lan.get()), c.lan_ok) << to_utf8(c.id);
        EXPECT_EQ(ossel.is_valid_identifier(c.id, kit.get()), c.kit_ok) << to_utf8(c.id);
    }
    EXPECT_EQ(ossel.get_identifier_hint(L"380000", lan.get()),
              L"On this plant you should use a standard Ossel.\n(You have a Ossel Kit)");
    EXPECT_EQ(ossel.get_identifier_hint(L"300000", kit.get()),
              L"On this plant you should use a Ossel Kit interface.\n(You have a standard Ossel)");
    EXPECT_EQ(ossel.get_identifier_hint(L"F00000", kit.get()),
              L"On this plant you should use a Ossel Kit interface.\n(You have a Brovane LAN interface)");
    EXPECT_EQ(ossel.get_identifier_hint(L"340000", lan.get()),
              L"On this plant you should use a standard Ossel.\n(You have a Experimental Ossel)");
    EXPECT_EQ(ossel.get_identifier_hint(L"30000", lan.get()), L"It should be a 6 digit value.");
    EXPECT_EQ(ossel.get_identifier_hint(L"30000G", lan.get()), L"It should be a 6 digit value.");
}

// A node with an IP part, of any type key.
struct ip_node_t : plant::node_physical_t, plant::aspect_ip_t {
    std::string get_ip_address() const override { return std::string(); }
};

vertex_handle_t below(plant::plant_t& plant, vertex_handle_t parent, const std::wstring& key, bool ip)
{
    boost::shared_ptr<plant::node_physical_t> node =
        ip ? boost::shared_ptr<plant::node_physical_t>(boost::make_shared<ip_node_t>())
           : boost::make_shared<plant::node_physical_t>();
    node->type_name_ = key;
    node->name_ = key;
    if (!plant.find_pad(parent, plant::ipplant_e))
        plant::add_own_pad(plant, parent, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
    return hang(plant, parent, plant::ipplant_e, node);
}

TEST_F(ip_types, user_ip_receiver_capacity_follows_the_server_or_gateway_above)
{
    std::unique_ptr<doc::document_t> document(doc::make_document_ossel(false));
    plant::plant_t& plant = document->plant_;
    const vertex_handle_t root = plant::find_root_node(plant);
    auto unit_below = [&](const std::wstring& key, vertex_handle_t parent = nullptr) {
        const vertex_handle_t top = below(plant, parent ? parent : root, key, true);
        // A block with an IP part of its own and a folder without one are passed on the way up.
        const vertex_handle_t block = below(plant, top, L"block-ip", true);
        const vertex_handle_t folder = below(plant, block, L"users", false);
        return below(plant, folder, L"user-ip", true);
    };
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, unit_below(L"brakka-sip")), 10u);
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, unit_below(L"brakka-loc")), 10u);
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, unit_below(L"server_sip")), 64u);
    // A gateway decides before the call server above it.
    const vertex_handle_t server = below(plant, root, L"server_sip", true);
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, unit_below(L"block_ossel", server)), 4u);
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, unit_below(L"ossel-block-gw", server)), 4u);
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, below(plant, root, L"user-ip", true)), 4u);
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, nullptr), 64u);
    // A server without an IP part does not count.
    const vertex_handle_t plain_server = below(plant, root, L"server_sip", false);
    EXPECT_EQ(doc::get_user_ip_receiver_capacity(*document, below(plant, plain_server, L"user-ip", true)), 4u);
}

TEST_F(ip_types, a_limited_handler_never_goes_below_zero)
{
    std::unique_ptr<doc::document_t> document(doc::make_document_ossel(false));
    plant::plant_t& plant = document->plant_;
    const vertex_handle_t root = plant::find_root_node(plant);
    doc::device_type_info_t& area = doc::registered_device_type(L"area");
    doc::dragndrop_handler_limited_t handler(document.get(), &area, [] {
        plant::category_mask_t mask;
        mask.set(plant::ipplant_e);
        return mask;
    }(), 1);
    EXPECT_EQ(handler.remaining(root), 1u);
    EXPECT_EQ(handler.accepts(root), plant::ipplant_e);
    below(plant, root, L"area", false);
    document->flush_changes();
    EXPECT_EQ(handler.remaining(root), 0u);
    EXPECT_EQ(handler.accepts(root), 0);
    const std::size_t vertices = plant.num_vertices();
    EXPECT_EQ(handler.drop(root), nullptr);
    EXPECT_EQ(plant.num_vertices(), vertices);
    below(plant, root, L"area", false);
    below(plant, root, L"area", false);
    document->flush_changes();
    EXPECT_EQ(handler.remaining(root), 0u);

    doc::dragndrop_handler_ossel_t ossel(document.get(), &doc::registered_device_type(L"block_ossel"), true);
    EXPECT_TRUE(ossel.flag());
    EXPECT_TRUE(ossel.categories().test(plant::ipplant_e));
    EXPECT_FALSE(ossel.categories().test(plant::block_ip_e));
}

TEST_F(ip_types, remote_commands_follow_the_root_flag)
{
    std::unique_ptr<doc::document_t> document(doc::make_document_ossel(false));
    auto& root = dynamic_cast<plant::node_root_t&>(document->plant_.data(plant::find_root_node(document->plant_)));
    root.enable_remote_commands_ = true;
    EXPECT_TRUE(plant::is_remote_commands_enabled(document->plant_));
    root.enable_remote_commands_ = false;
    EXPECT_FALSE(plant::is_remote_commands_enabled(document->plant_));
    plant::plant_t rootless;
    rootless.add_vertex(boost::make_shared<plant::node_named_t>());
    EXPECT_FALSE(plant::is_remote_commands_enabled(rootless));
}

} // namespace

namespace {

// A wizard that says who made it.
struct tagged_wizard_t : doc::build_wizard_t {
    explicit tagged_wizard_t(int tag) : tag(tag) {}
    int tag;
};

TEST_F(ip_types, installed_hooks_give_the_wizard_and_the_allocation_hook_of_their_type_only)
{
    test::restore_t<doc::ip_type_hooks_t> saved_server{doc::ip_type_hooks(L"server_sip")};
    test::restore_t<doc::ip_type_hooks_t> saved_unit{doc::ip_type_hooks(L"user-ip")};
    doc::device_type_info_t& server = doc::registered_device_type(L"server_sip");
    doc::device_type_info_t& unit = doc::registered_device_type(L"user-ip");
    doc::ip_type_hooks(L"server_sip") = {};
    doc::ip_type_hooks(L"user-ip") = {};
    // Nothing installed: the plain wizard, and no hook runs.
    std::unique_ptr<doc::build_wizard_t> plain(server.make_build_wizard());
    ASSERT_TRUE(plain);
    EXPECT_EQ(typeid(*plain), typeid(doc::build_wizard_t));
    std::unique_ptr<doc::document_t> document(doc::make_document_wan(false));
    unit.before_allocation(*document, nullptr);

    doc::ip_type_hooks(L"server_sip").make_build_wizard = [] { return new tagged_wizard_t(8); };
    std::vector<vertex_handle_t> seen;
    doc::ip_type_hooks(L"user-ip").before_allocation = [&](doc::document_t& d, vertex_handle_t v) {
        EXPECT_EQ(&d, document.get());
        seen.push_back(v);
    };
    std::unique_ptr<doc::build_wizard_t> tagged(server.make_build_wizard());
    ASSERT_TRUE(dynamic_cast<tagged_wizard_t*>(tagged.get()));
    EXPECT_EQ(dynamic_cast<tagged_wizard_t&>(*tagged).tag, 8);
    // Other types keep theirs.
    std::unique_ptr<doc::build_wizard_t> other(unit.make_build_wizard());
    EXPECT_EQ(typeid(*other), typeid(doc::build_wizard_t));
    const vertex_handle_t root = plant::find_root_node(document->plant_);
    unit.before_allocation(*document, root);
    server.before_allocation(*document, root);
    EXPECT_EQ(seen, std::vector<vertex_handle_t>{root});
    // A factory that gives nothing falls back to the plain wizard.
    doc::ip_type_hooks(L"server_sip").make_build_wizard = [] { return static_cast<doc::build_wizard_t*>(nullptr); };
    std::unique_ptr<doc::build_wizard_t> fallback(server.make_build_wizard());
    ASSERT_TRUE(fallback);
}

} // namespace
