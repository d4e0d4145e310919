// The offered-type tables of the four IP plant kinds (as the devices view's palette shows them)
// and the drop rules of the IP types, on targets built by create_node.
#include <gtest/gtest.h>

#include <functional>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_operations.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_types.hpp"
#include "views/devices_view.hpp"

using namespace ip_test;
using plant::category_t;

namespace {

struct ip_type_tables : ip_fixture_t {};

using factory_t = doc::document_t* (*)(bool);

std::size_t table_rows(const doc::device_type_ref_t* table)
{
    std::size_t n = 0;
    while (table[n].key)
        ++n;
    return n;
}

bool table_holds(const doc::device_type_ref_t* table, const std::wstring& key)
{
    for (; table->key; ++table)
        if (key == table->key)
            return true;
    return false;
}

TEST_F(ip_type_tables, each_kind_offers_its_table_with_its_row_count)
{
    const struct {
        factory_t factory;
        const doc::device_type_ref_t* table;
        std::size_t rows;
        bool lan_or_kit;
    } cases[] = {
        {doc::make_document_wan, doc::wan_device_types(), 161, false},
        {doc::make_document_plate_serverless, doc::plate_serverless_device_types(), 81, false},
        {doc::make_document_ossel, doc::ossel_device_types(), 113, true},
        {doc::make_document_ossel_kit, doc::ossel_kit_device_types(), 98, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<doc::document_t> document(c.factory(false));
        SCOPED_TRACE(to_utf8(document->get_system_title()));
        EXPECT_EQ(document->get_device_types(), c.table);
        EXPECT_EQ(table_rows(c.table), c.rows);
        EXPECT_EQ(std::wstring(c.table[0].key), L"devroot");
        EXPECT_EQ(c.table[0].level, 0u);
        for (const wchar_t* key : {L"plate_ip_av", L"generic-sip"})
            EXPECT_EQ(table_holds(c.table, key), !c.lan_or_kit) << to_utf8(key);
        EXPECT_EQ(table_holds(c.table, L"server_sip"), c.table == doc::wan_device_types());
        EXPECT_FALSE(table_holds(c.table, L"generic-and"));
        EXPECT_TRUE(doc::is_device_type_allowed(*document, L"relay"));
        EXPECT_EQ(plant::is_kit_document(*document), c.table == doc::ossel_kit_device_types());
        // "SIP Call..." and "Collect logs" follow the gateway row: every kind but the serverless one.
        EXPECT_EQ(doc::document_offers_block_ossel(*document), c.table != doc::plate_serverless_device_types());
    }
    // The LAN and kit tables end with the Multi server table's last 41 rows.
    for (const doc::device_type_ref_t* table : {doc::ossel_device_types(), doc::ossel_kit_device_types()}) {
        const std::size_t n = table_rows(table), wan = table_rows(doc::wan_device_types());
        for (std::size_t i = 0; i < 41; ++i) {
            const doc::device_type_ref_t& a = table[n - 41 + i];
            const doc::device_type_ref_t& b = doc::wan_device_types()[wan - 41 + i];
            EXPECT_EQ(std::wstring(a.key), std::wstring(b.key));
            EXPECT_EQ(a.level, b.level);
            EXPECT_EQ(a.collapsed, b.collapsed);
        }
    }
    // Spot rows: the asterisk is the collapsed flag.
    const doc::device_type_ref_t* kit = doc::ossel_kit_device_types();
    EXPECT_EQ(std::wstring(kit[8].key), L"alias-generic-and");
    EXPECT_EQ(kit[8].level, 4u);
    EXPECT_EQ(std::wstring(kit[9].key), L"block_plim");
    const doc::device_type_ref_t* wan = doc::wan_device_types();
    EXPECT_EQ(std::wstring(wan[63].key), L"module-tsn08");
    EXPECT_TRUE(wan[63].collapsed);
    EXPECT_FALSE(wan[62].collapsed);
}

// The palette as the devices view builds it: each shown item as (text, parent text).
struct ip_palette_t {
    explicit ip_palette_t(doc::document_t& document)
        : frame(gui::headless::window_kind_e::frame_e), notebook(frame.make_notebook(nullptr)),
          view(doc::view_tree_t::create(document, notebook.get()))
    {
    }
    gui::headless::fake_tree_t& tree() { return dynamic_cast<gui::headless::fake_tree_t&>(*view->palette()); }
    std::vector<std::pair<std::wstring, std::wstring>> items()
    {
        std::vector<std::pair<std::wstring, std::wstring>> out;
        std::function<void(gui::headless::fake_tree_item_t*)> walk = [&](gui::headless::fake_tree_item_t* item) {
            out.emplace_back(item->text_, item->parent() ? item->parent()->text_ : std::wstring());
            for (const auto& child : item->children())
                walk(child.get());
        };
        if (tree().root())
            walk(tree().root());
        return out;
    }
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
    std::shared_ptr<doc::view_tree_t> view;
};

std::wstring type_caption(const wchar_t* key) { return doc::registered_device_type(key).get_display_name(); }

TEST_F(ip_type_tables, the_palettes_show_the_levels_of_their_tables)
{
    for (factory_t factory : {doc::make_document_wan, doc::make_document_plate_serverless, doc::make_document_ossel,
                              doc::make_document_ossel_kit}) {
        std::unique_ptr<doc::document_t> document(factory(false));
        SCOPED_TRACE(to_utf8(document->get_system_title()));
        ip_palette_t palette(*document);
        const auto items = palette.items();
        // Every registered row of level 1 or more is shown, plus the root.
        std::size_t shown = 1;
        for (const doc::device_type_ref_t* row = document->get_device_types() + 1; row->key; ++row) {
            doc::device_type_factory_t f = nullptr;
            if (row->level > 0 && doc::find_device_type(row->key, f))
                ++shown;
        }
        EXPECT_EQ(items.size(), shown);
        auto parent_of = [&](const std::wstring& text) {
            for (const auto& [item, parent] : items)
                if (item == text)
                    return parent;
            return std::wstring(L"<none>");
        };
        const std::wstring root = items.front().first;
        if (document->get_device_types() == doc::wan_device_types()) {
            // The hidden level-0 rows in the Tarn block's list change no parent.
            EXPECT_EQ(parent_of(type_caption(L"qmb01")), type_caption(L"block_tarn"));
            EXPECT_EQ(parent_of(type_caption(L"server_sip")), root);
            EXPECT_EQ(parent_of(type_caption(L"sip_gw_ext")), type_caption(L"sip_gw_blk"));
            EXPECT_EQ(parent_of(type_caption(L"kestro_7_ip_master")), type_caption(L"sub-ip"));
        }
        // The row after a Voskel master reads "Vosk Unit".
        if (table_holds(document->get_device_types(), L"voskel_ip_wifi_master")) {
            EXPECT_EQ(parent_of(L"Vosk Unit"), type_caption(L"voskel_ip_wifi_master"));
        }
        if (document->get_device_types() == doc::ossel_kit_device_types()) {
            // The alias row follows the mobile app in the table, but a mobile app holds nothing:
            // it is drawn under the IP unit, the latest row before it whose device takes it.
            EXPECT_EQ(parent_of(type_caption(L"alias-generic-and")), type_caption(L"user-ip"));
            EXPECT_EQ(parent_of(type_caption(L"generic-ios")), type_caption(L"user-kestro-wifi"));
            EXPECT_EQ(parent_of(type_caption(L"user-ip")), type_caption(L"block_ossel"));
        }
        // Every IP type's handler is kept by the document for the wizards.
        for (const doc::device_type_ref_t* row = document->get_device_types(); row->key; ++row)
            if (row->level > 0 && std::find(doc::ip_type_keys().begin(), doc::ip_type_keys().end(), row->key) !=
                                      doc::ip_type_keys().end()) {
                EXPECT_NE(document->find_typeinfo(row->key), nullptr) << to_utf8(row->key);
            }
    }
}

// ---- drop rules ------------------------------------------------------------------------------------

// An IP document whose nodes are made by create_node and hung under their parents' pads.
struct ip_plant_builder_t {
    explicit ip_plant_builder_t(factory_t factory) : document(factory(false)) {}
    vertex_handle_t add(const wchar_t* key, vertex_handle_t parent, category_t category, const wchar_t* id = L"")
    {
        doc::transaction_t transaction(*document);
        doc::node_init_t init;
        init.name = key;
        init.identifier = id;
        const vertex_handle_t v = doc::registered_device_type(key).create_node(*document, init);
        if (parent) {
            EXPECT_TRUE(document->attach_to_pad(parent, v, category)) << to_utf8(key);
        }
        return v;
    }
    vertex_handle_t root() const { return plant::find_root_node(document->plant_); }
    std::unique_ptr<doc::dragndrop_handler_t> handler(const wchar_t* key)
    {
        return std::unique_ptr<doc::dragndrop_handler_t>(
            doc::registered_device_type(key).make_dragndrop_handler(*document));
    }
    std::unique_ptr<doc::document_t> document;
};

TEST_F(ip_type_tables, every_type_makes_the_handler_of_its_row)
{
    ip_plant_builder_t wan(doc::make_document_wan);
    ip_plant_builder_t kit(doc::make_document_ossel_kit);
    const struct {
        const wchar_t* key;
        const std::type_info& type;
        std::vector<int> mask;
    } cases[] = {
        {L"alias-generic-and", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"generic-sip", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"wenli_ip", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"tarsk-ip", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"quib-ip", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"receiver-ip", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"voskel_ip_slave", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"kestro_7_ip_slave", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"generic-ios", typeid(doc::dragndrop_handler_add_cond_t), {47}},
        {L"block_ossel", typeid(doc::dragndrop_handler_ossel_t), {20}},
        {L"server_sip", typeid(doc::dragndrop_handler_add_t), {34}},
        {L"brakka-sip", typeid(doc::dragndrop_handler_add_t), {34}},
        {L"brakka-loc", typeid(doc::dragndrop_handler_add_cond_t), {6, 7, 48}},
        {L"area", typeid(doc::dragndrop_handler_add_t), {20}},
        {L"block-ip", typeid(doc::dragndrop_handler_add_t), {45}},
        {L"sub-ip", typeid(doc::dragndrop_handler_add_t), {48}},
        {L"voskel_ip_wifi_master", typeid(doc::dragndrop_handler_add_cond_t), {72}},
        {L"kestro_7_ip_master", typeid(doc::dragndrop_handler_add_cond_t), {72}},
        {L"porter_sip", typeid(doc::dragndrop_handler_add_cond_t), {35}},
        {L"porter_group", typeid(doc::dragndrop_handler_add_cond_t), {37}},
        {L"sip_ata", typeid(doc::dragndrop_handler_add_t), {46, 53}},
        {L"sip_gw_blk", typeid(doc::dragndrop_handler_add_t), {51}},
        {L"sip_gw_ext", typeid(doc::dragndrop_handler_add_t), {52}},
        {L"sip_gw_dev", typeid(doc::dragndrop_handler_add_t), {53}},
        {L"sip_gw_pabx", typeid(doc::dragndrop_handler_add_t), {53}},
        {L"user-ip", typeid(doc::dragndrop_handler_add_t), {11, 46}},
        {L"user-kestro", typeid(doc::dragndrop_handler_add_t), {75}},
        {L"user-kestro-eth", typeid(doc::dragndrop_handler_add_t), {73}},
        {L"user-kestro-wifi", typeid(doc::dragndrop_handler_add_t), {74}},
    };
    ASSERT_EQ(std::size(cases), 29u);
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        std::unique_ptr<doc::dragndrop_handler_t> handler = wan.handler(c.key);
        ASSERT_TRUE(handler);
        EXPECT_EQ(typeid(*handler), c.type);
        auto& add = dynamic_cast<doc::dragndrop_handler_add_t&>(*handler);
        plant::category_mask_t mask;
        for (int category : c.mask)
            mask.set(static_cast<category_t>(category));
        EXPECT_TRUE(add.categories() == mask);
        EXPECT_EQ(add.get_device_type(), &doc::registered_device_type(c.key));
    }
    EXPECT_EQ(wan.handler(L"generic-and"), nullptr);
    EXPECT_FALSE(dynamic_cast<doc::dragndrop_handler_ossel_t&>(*wan.handler(L"block_ossel")).flag());
    // In the LAN and kit plants the mobile app is limited.
    EXPECT_EQ(typeid(*kit.handler(L"generic-ios")), typeid(doc::dragndrop_handler_limited_t));
    ip_plant_builder_t lan(doc::make_document_ossel);
    EXPECT_EQ(typeid(*lan.handler(L"generic-ios")), typeid(doc::dragndrop_handler_limited_t));
    ip_plant_builder_t serverless(doc::make_document_plate_serverless);
    EXPECT_EQ(typeid(*serverless.handler(L"generic-ios")), typeid(doc::dragndrop_handler_add_cond_t));
}

TEST_F(ip_type_tables, receivers_and_porters_only_below_a_sip_server_or_none)
{
    ip_plant_builder_t b(doc::make_document_wan);
    const vertex_handle_t root = b.root();
    const vertex_handle_t sip = b.add(L"server_sip", root, plant::server_sip_e, L"10.0.0.1");
    const vertex_handle_t brakka = b.add(L"brakka-sip", root, plant::server_sip_e, L"10.0.0.2");
    // Units below each server: server -> block -> sub-block -> unit; and a local server below.
    auto unit_below = [&](vertex_handle_t server) {
        const vertex_handle_t block = b.add(L"block-ip", server, plant::block_ip_e);
        const vertex_handle_t sub = b.add(L"sub-ip", block, plant::sub_block_ip);
        return std::make_pair(block, b.add(L"user-ip", sub, plant::user_ip_e));
    };
    const auto [sip_block, sip_unit] = unit_below(sip);
    const auto [brakka_block, brakka_unit] = unit_below(brakka);
    const vertex_handle_t local = b.add(L"brakka-loc", sip_block, plant::sub_block_ip, L"10.0.0.3");
    const vertex_handle_t local_unit = b.add(L"user-ip", local, plant::user_ip_e);
    const vertex_handle_t area = b.add(L"area", sip, plant::ipplant_e);
    const vertex_handle_t brakka_area = b.add(L"area", brakka, plant::ipplant_e);
    auto receiver = b.handler(L"receiver-ip");
    auto generic = b.handler(L"generic-sip");
    auto porter = b.handler(L"porter_sip");
    auto group = b.handler(L"porter_group");
    EXPECT_EQ(receiver->accepts(sip_unit), plant::receiver_ip_e);
    EXPECT_EQ(receiver->accepts(brakka_unit), 0);
    EXPECT_EQ(receiver->accepts(local_unit), 0);
    EXPECT_EQ(generic->accepts(brakka_unit), plant::receiver_ip_e);
    EXPECT_EQ(generic->accepts(local_unit), plant::receiver_ip_e);
    EXPECT_EQ(porter->accepts(area), plant::porter_sip_e);
    EXPECT_EQ(porter->accepts(sip), plant::porter_sip_e);
    EXPECT_EQ(group->accepts(sip), plant::porters_group_e);
    EXPECT_EQ(porter->accepts(brakka_area), 0);
    EXPECT_EQ(group->accepts(brakka_area), 0);
    // No server above: accepted.
    own_pad(*b.document, root, plant::ipplant_e);
    const vertex_handle_t free_area = b.add(L"area", root, plant::ipplant_e);
    EXPECT_EQ(porter->accepts(free_area), plant::porter_sip_e);
    EXPECT_EQ(group->accepts(free_area), plant::porters_group_e);
    const vertex_handle_t free_block = b.add(L"block-ip", free_area, plant::block_ip_e);
    const vertex_handle_t free_sub = b.add(L"sub-ip", free_block, plant::sub_block_ip);
    EXPECT_EQ(receiver->accepts(b.add(L"user-ip", free_sub, plant::user_ip_e)), plant::receiver_ip_e);
    const auto* cond = dynamic_cast<doc::dragndrop_handler_add_cond_t*>(receiver.get());
    EXPECT_EQ(cond->get_server_key(local_unit), L"brakka-loc");
    EXPECT_EQ(cond->get_server_key(sip_unit), L"server_sip");
    EXPECT_EQ(cond->get_server_key(root), L"");
}

TEST_F(ip_type_tables, kestro_sides_refuse_four_types_and_take_twenty_of_the_others)
{
    ip_plant_builder_t b(doc::make_document_wan);
    const vertex_handle_t server = b.add(L"server_sip", b.root(), plant::server_sip_e);
    const vertex_handle_t block = b.add(L"block-ip", server, plant::block_ip_e);
    const vertex_handle_t sub = b.add(L"sub-ip", block, plant::sub_block_ip);
    const vertex_handle_t master = b.add(L"voskel_ip_wifi_master", sub, plant::receiver_kestro7_master_ip_e);
    const vertex_handle_t unit = b.add(L"user-kestro", master, plant::user_kestro_e);
    const vertex_handle_t eth = b.add(L"user-kestro-eth", unit, plant::user_kestro_eth_e);
    const vertex_handle_t wifi = b.add(L"user-kestro-wifi", unit, plant::user_kestro_wifi_e);
    for (vertex_handle_t side : {eth, wifi}) {
        for (const wchar_t* key : {L"alias-generic-and", L"receiver-ip", L"generic-sip"})
            EXPECT_EQ(b.handler(key)->accepts(side), 0) << to_utf8(key);
        for (const wchar_t* key :
             {L"generic-ios", L"quib-ip", L"tarsk-ip", L"wenli_ip", L"voskel_ip_slave", L"kestro_7_ip_slave"})
            EXPECT_EQ(b.handler(key)->accepts(side), plant::receiver_ip_e) << to_utf8(key);
    }
    for (int i = 0; i < 20; ++i)
        b.add(L"quib-ip", eth, plant::receiver_ip_e);
    EXPECT_EQ(b.handler(L"quib-ip")->accepts(eth), 0);
    EXPECT_EQ(b.handler(L"quib-ip")->accepts(wifi), plant::receiver_ip_e);
    // The "pilka_multi_user" rule belongs to the same class.
    doc::dragndrop_handler_add_cond_t multi(b.document.get(), &doc::registered_device_type(L"pilka_multi_user"), [] {
        plant::category_mask_t mask;
        mask.set(plant::receiver_ip_e);
        return mask;
    }());
    EXPECT_EQ(multi.accepts(wifi), 0);
}

TEST_F(ip_type_tables, the_lowest_free_category_of_the_mask_is_taken)
{
    ip_plant_builder_t b(doc::make_document_wan);
    doc::document_t& document = *b.document;
    // A fixture node with free pads 11 (on a Tarn line, where a users pad counts as free), 46
    // and 53.
    const vertex_handle_t line = add_node(document, boost::make_shared<plant::node_named_t>(L"line", nullptr));
    const vertex_handle_t target = add_node(document, boost::make_shared<plant::node_named_t>(L"target", nullptr));
    hang(document, line, plant::tarnupline_e, target);
    own_pad(document, target, plant::tarnusers_e);
    own_pad(document, target, plant::user_ip_e);
    own_pad(document, target, plant::ext_gateway_e);
    EXPECT_EQ(b.handler(L"user-ip")->accepts(target), plant::tarnusers_e);
    EXPECT_EQ(b.handler(L"sip_ata")->accepts(target), plant::user_ip_e);
    EXPECT_EQ(b.handler(L"sip_gw_dev")->accepts(target), plant::ext_gateway_e);
    EXPECT_EQ(b.handler(L"block-ip")->accepts(target), 0);
}

TEST_F(ip_type_tables, mobile_apps_are_limited_to_three_in_the_lan_and_kit_plants)
{
    ip_plant_builder_t b(doc::make_document_ossel_kit);
    const vertex_handle_t gateway = b.add(L"block_ossel", b.root(), plant::ipplant_e, L"380000");
    const vertex_handle_t unit = b.add(L"user-ip", nullptr, plant::none_e);
    own_pad(*b.document, gateway, plant::user_ip_e);
    ASSERT_TRUE(b.document->attach_to_pad(gateway, unit, plant::user_ip_e));
    auto handler = b.handler(L"generic-ios");
    std::vector<vertex_handle_t> apps;
    for (int i = 0; i < 2; ++i)
        apps.push_back(b.add(L"generic-ios", unit, plant::receiver_ip_e));
    EXPECT_EQ(handler->get_capacity(unit), 1u);
    EXPECT_EQ(handler->accepts(unit), plant::receiver_ip_e);
    apps.push_back(b.add(L"generic-ios", unit, plant::receiver_ip_e));
    EXPECT_EQ(handler->get_capacity(unit), 0u);
    EXPECT_EQ(handler->accepts(unit), 0);
    const std::size_t vertices = b.document->plant_.num_vertices();
    EXPECT_EQ(handler->drop(unit), nullptr);
    EXPECT_EQ(b.document->plant_.num_vertices(), vertices);
    // More than the limit (a loaded plant): 0, never negative.
    b.add(L"generic-ios", unit, plant::receiver_ip_e);
    b.add(L"generic-ios", unit, plant::receiver_ip_e);
    EXPECT_EQ(handler->get_capacity(unit), 0u);
    EXPECT_EQ(handler->accepts(unit), 0);
    // Deleting frees places at once.
    b.document->undo(*b.document);
    b.document->undo(*b.document);
    b.document->undo(*b.document);
    EXPECT_EQ(handler->get_capacity(unit), 1u);
    // No limit in the Multi server and serverless plants.
    for (factory_t factory : {doc::make_document_wan, doc::make_document_plate_serverless}) {
        ip_plant_builder_t other(factory);
        for (int i = 0; i < 5; ++i)
            other.add(L"generic-ios", nullptr, plant::none_e);
        EXPECT_EQ(other.handler(L"generic-ios")->get_capacity(other.root()), 0x10000u);
    }
}

TEST_F(ip_type_tables, the_gateway_flag_refuses_below_a_brakka_server_only)
{
    ip_plant_builder_t b(doc::make_document_wan);
    const vertex_handle_t brakka = b.add(L"brakka-sip", b.root(), plant::server_sip_e);
    const vertex_handle_t area = b.add(L"area", brakka, plant::ipplant_e);
    const vertex_handle_t sip = b.add(L"server_sip", b.root(), plant::server_sip_e);
    doc::device_type_info_t& ossel = doc::registered_device_type(L"block_ossel");
    doc::dragndrop_handler_ossel_t flagged(b.document.get(), &ossel, true);
    doc::dragndrop_handler_ossel_t plain(b.document.get(), &ossel, false);
    EXPECT_EQ(flagged.accepts(area), 0);
    EXPECT_EQ(flagged.accepts(brakka), 0);
    EXPECT_EQ(flagged.accepts(sip), plant::ipplant_e);
    EXPECT_EQ(plain.accepts(area), plant::ipplant_e);
    EXPECT_EQ(plain.accepts(brakka), plant::ipplant_e);
}

} // namespace

namespace {

TEST_F(ip_type_tables, ip_panels_drop_on_the_servers_blocks_and_areas_of_the_plants_that_offer_them)
{
    ip_plant_builder_t b(doc::make_document_wan);
    const vertex_handle_t server = b.add(L"server_sip", b.root(), plant::server_sip_e);
    const vertex_handle_t block = b.add(L"block-ip", server, plant::block_ip_e);
    const vertex_handle_t sub = b.add(L"sub-ip", block, plant::sub_block_ip);
    const vertex_handle_t area = b.add(L"area", server, plant::ipplant_e);
    for (const wchar_t* key : {L"plate_ip_av", L"plate_ip_a", L"plate-kelvane"}) {
        SCOPED_TRACE(to_utf8(key));
        std::unique_ptr<doc::dragndrop_handler_t> panel = b.handler(key);
        ASSERT_TRUE(panel);
        for (vertex_handle_t target : {server, block, sub, area})
            EXPECT_EQ(panel->accepts(target), plant::plateip_e);
    }
    // The LAN plant offers no IP panel.
    ip_plant_builder_t lan(doc::make_document_ossel);
    const vertex_handle_t lan_area = lan.add(L"area", lan.root(), plant::ipplant_e);
    EXPECT_EQ(lan.handler(L"plate_ip_av")->accepts(lan_area), 0);
    EXPECT_EQ(lan.handler(L"block_ossel")->accepts(lan.root()), plant::ipplant_e);
}

} // namespace
