// The operations around the IP nodes: undoable SIP text and pad edits, the masters' SIP rows,
// the gateway's programming values, path shortening, the dotted-address reader, the link to the
// enclosing area and the services the layer installs at start-up.
#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/document_upgrade.hpp"
#include "core/root_node.hpp"
#include "ip/ip_helpers.hpp"
#include "ip/ip_operations.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "programming/plate_features.hpp"

using namespace ip_test;
using namespace plant;
using test::keyed_type;

namespace {

struct ip_operations : ::testing::Test {
    layers_t layers;
};

std::vector<std::uint8_t> bytes_of(const net::prog_value_t& value) { return {value.begin(), value.end()}; }

} // namespace

TEST_F(ip_operations, text_edits_exchange_and_undo_restores_exactly)
{
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;
    auto receiver = boost::make_shared<node_receiver_sip_t>(L"R", keyed_type<generic_sip_key>());
    receiver->account_ = L"00500012345";
    vertex_handle_t vertex = add_node(d, receiver);

    update_text_value<node_receiver_sip_t>(d, vertex, account_setter<node_receiver_sip_t>(), L"00500054321");
    EXPECT_EQ(receiver->account_, L"00500054321");
    d.end_transaction(d, true, false);
    d.undo(d);
    EXPECT_EQ(receiver->account_, L"00500012345");
    d.redo(d);
    EXPECT_EQ(receiver->account_, L"00500054321");

    // Executing the same edit twice puts the text in and takes it out again.
    text_value_command_t<node_receiver_sip_t> twice(vertex, username_setter<node_receiver_sip_t>(), L"user");
    twice.execute(d);
    EXPECT_EQ(receiver->username_, L"user");
    twice.execute(d);
    EXPECT_EQ(receiver->username_, L"");

    // A PABX user takes the receiver's edits; a vertex of another class is left alone.
    auto pabx = boost::make_shared<node_user_pabx_sip_t>(L"P", keyed_type<pabx_key>());
    vertex_handle_t pabx_vertex = add_node(d, pabx);
    update_text_value<node_receiver_sip_t>(d, pabx_vertex, account_setter<node_receiver_sip_t>(), L"acc");
    EXPECT_EQ(pabx->account_, L"acc");
    auto porter = boost::make_shared<node_porter_t>(L"P", keyed_type<porter_key>());
    vertex_handle_t porter_vertex = add_node(d, porter);
    EXPECT_NO_THROW(
        update_text_value<node_receiver_sip_t>(d, porter_vertex, account_setter<node_receiver_sip_t>(), L"x"));
    update_text_value<node_porter_t>(d, porter_vertex, username_setter<node_porter_t>(), L"desk");
    EXPECT_EQ(porter->username_, L"desk");
    d.end_transaction(d, true, false);
    d.undo(d);
    EXPECT_EQ(pabx->account_, L"");
    EXPECT_EQ(porter->username_, L"");

    // Each class with a setter: masters, slaves, Marlo SIP users.
    auto master = boost::make_shared<node_kestro_7_master_t>(L"M", keyed_type<kestro_master_key>());
    auto slave = boost::make_shared<node_voskel_ip_slave_t>(L"S", keyed_type<voskel_slave_key>());
    auto marlo = boost::make_shared<node_user_marlo_sip_t>(L"A", keyed_type<sip_ata_key>());
    update_text_value<node_kestro_7_master_t>(d, add_node(d, master), username_setter<node_kestro_7_master_t>(), L"m");
    update_text_value<node_voskel_ip_slave_t>(d, add_node(d, slave), account_setter<node_voskel_ip_slave_t>(), L"s");
    update_text_value<node_user_marlo_sip_t>(d, add_node(d, marlo), account_setter<node_user_marlo_sip_t>(), L"a");
    EXPECT_EQ(master->username_, L"m");
    EXPECT_EQ(slave->account_, L"s");
    EXPECT_EQ(marlo->account_, L"a");
    d.end_transaction(d, true, false);
    d.undo(d);
    EXPECT_EQ(master->username_, L"");
    EXPECT_EQ(slave->account_, L"");
    EXPECT_EQ(marlo->account_, L"");
}

TEST_F(ip_operations, a_pad_capacity_edit_is_undoable)
{
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;
    auto group = add_node(d, boost::make_shared<node_porters_group_t>(L"G", keyed_type<porter_group_key>()));
    vertex_handle_t pad = own_pad(d, group, user_visible_e);
    update_pad_value(d, pad, pad_degree_setter(), 4);
    EXPECT_EQ(d.plant_.data(pad).degree(), 4u);
    d.end_transaction(d, true, false);
    d.undo(d);
    EXPECT_EQ(d.plant_.data(pad).degree(), 64u);
}

TEST_F(ip_operations, sip_rows_of_the_masters)
{
    node_kestro_7_master_t master(L"M", keyed_type<kestro_master_key>());
    master.account_ = L"00600012345";
    const net::panel_sql::auth_info_x_row_t auth = make_sip_auth_row(master);
    EXPECT_EQ(auth.quor_id, 0);
    EXPECT_EQ(auth.username, "00600012345");
    EXPECT_EQ(auth.userid, "00600012345");
    EXPECT_EQ(auth.passwd, "");

    const net::panel_sql::proxy_x_row_t proxy = make_sip_proxy_row(L"192.168.1.2", L"00600012345", L"Jo's \"Flat\"");
    EXPECT_EQ(proxy.reg_proxy, "sip:192.168.1.2");
    EXPECT_EQ(proxy.reg_identity, to_utf8(L"\"Jo\u2019s \u201DFlat\u201D \"<sip:00600012345@192.168.1.2>"));
    EXPECT_EQ(proxy.reg_expires, 120);
    EXPECT_EQ(proxy.reg_sendregister, 1);
    EXPECT_EQ(proxy.quor_proxytype, 0);
    EXPECT_EQ(proxy.quor_accountname, "");
}

TEST_F(ip_operations, programming_values_of_the_gateway)
{
    EXPECT_EQ(bytes_of(make_ossel_prog_value(56, std::uint8_t{3})), (std::vector<std::uint8_t>{3}));
    const net::prog_value_t pair = make_ossel_prog_value(61, std::pair<std::uint16_t, std::uint32_t>{0x1234, 0xA1B2C3D4});
    EXPECT_EQ(pair.id(), 61);
    EXPECT_EQ(bytes_of(pair), (std::vector<std::uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));
    const net::prog_value_t text = make_ossel_prog_value(62, std::pair<std::uint32_t, std::wstring>{0x0102, L"é\U0001F600"});
    EXPECT_EQ(bytes_of(text), (std::vector<std::uint8_t>{0x02, 0x01, 0, 0, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}));

    net::prog_pool_t pool;
    append_prog_value_list(pool, 61, std::vector<std::pair<std::uint16_t, std::uint32_t>>{});
    ASSERT_EQ(pool.values_.size(), 1u);
    EXPECT_EQ(pool.values_[0].id(), 0x4000 | 61);
    EXPECT_EQ(pool.values_[0].length(), 0);

    append_prog_value_list(pool, 62, std::vector<std::pair<std::uint32_t, std::wstring>>{{1, L"a"}, {2, L"bc"}});
    ASSERT_EQ(pool.values_.size(), 4u);
    EXPECT_EQ(pool.values_[1].id(), 0x4000 | 62);
    EXPECT_EQ(pool.values_[2].id(), 62);
    EXPECT_EQ(bytes_of(pool.values_[2]), (std::vector<std::uint8_t>{1, 0, 0, 0, 'a'}));
    EXPECT_EQ(bytes_of(pool.values_[3]), (std::vector<std::uint8_t>{2, 0, 0, 0, 'b', 'c'}));
}

TEST_F(ip_operations, shorten_path_text_cuts_at_the_common_prefix_within_bounds)
{
    const std::wstring forty_nine(49, L'a');
    EXPECT_EQ(shorten_path_text(forty_nine, L"", 10), forty_nine);
    std::wstring fifty;
    for (int i = 0; i < 50; ++i)
        fifty += static_cast<wchar_t>(L'A' + i % 26);
    // No common prefix: the first 10, "...", the last 40.
    EXPECT_EQ(shorten_path_text(fifty, L"", 10), fifty.substr(0, 10) + L"..." + fifty.substr(10));
    // A long text: a common prefix shorter than n + 40 still cuts at the length less 40.
    const std::wstring long_text = std::wstring(60, L'x') + std::wstring(40, L'y');
    EXPECT_EQ(shorten_path_text(long_text, std::wstring(20, L'x'), 10), std::wstring(10, L'x') + L"..." + std::wstring(40, L'y'));
    // A common prefix of at least n + 40 cuts there, but never later than the length less 40.
    const std::wstring path = std::wstring(55, L'p') + L"/a/b/" + std::wstring(60, L'q');  // 120
    EXPECT_EQ(shorten_path_text(path, std::wstring(55, L'p') + L"/a/c", 10),
              std::wstring(10, L'p') + L"..." + path.substr(58));
    EXPECT_EQ(shorten_path_text(path, path, 10), std::wstring(10, L'p') + L"..." + path.substr(80));
}

TEST_F(ip_operations, dotted_addresses_and_file_names)
{
    const struct {
        const wchar_t* text;
        std::uint32_t value;
    } cases[] = {
        {L"192.168.1.10", 0xC0A8010A}, {L"10.0.0.300", 0x0A00002C}, {L"", 0},
        {L"1.2.3.4.5", 0x02030405},    {L"1..2", 0x010002},          {L"7", 7},
        {L"1.2x.3.4", 0x01020304},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_dotted_address(c.text), c.value) << to_utf8(c.text);

    EXPECT_EQ(replace_chars_with_underscore(L"a/b\\c:d", L"/\\:"), L"a_b_c_d");
    EXPECT_EQ(replace_chars_with_underscore(L"plain name", L"/\\:"), L"plain name");
}

TEST_F(ip_operations, a_node_is_linked_to_its_enclosing_area)
{
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;
    auto top = add_node(d, boost::make_shared<node_named_t>(L"Top", keyed_type<block_key>()));
    auto area = add_node(d, boost::make_shared<node_named_t>(L"Area", keyed_type<area_key>()));
    auto block = add_node(d, boost::make_shared<node_named_t>(L"Block", keyed_type<block_key>()));
    hang(d, top, tarnupline_e, area);
    hang(d, area, tarnupline_e, block);
    auto porter = add_node(d, boost::make_shared<node_porter_t>(L"Porter", keyed_type<porter_key>()));
    vertex_handle_t visible = own_pad(d, porter, user_visible_e);
    auto linked = [&](vertex_handle_t node) {
        plant::edge_handle_t edge;
        return plant::find_edge(d.plant_, visible, node, edge);
    };

    // From the block: the area above it, through the document (undoable).
    link_enclosing_area(d, block, porter);
    EXPECT_TRUE(linked(area));
    EXPECT_FALSE(linked(block));
    d.end_transaction(d, true, false);
    d.undo(d);
    EXPECT_FALSE(linked(area));

    // From the area itself; from a tree without area, the topmost node.
    link_enclosing_area(d, area, porter);
    EXPECT_TRUE(linked(area));
    auto lone = add_node(d, boost::make_shared<node_named_t>(L"Lone", keyed_type<block_key>()));
    auto below = add_node(d, boost::make_shared<node_named_t>(L"Below", keyed_type<block_key>()));
    hang(d, lone, tarnupline_e, below);
    link_enclosing_area(d, below, porter);
    EXPECT_TRUE(linked(lone));
    d.end_transaction(d, true, false);

    // A target without a pad of category 39 gets nothing.
    auto group = add_node(d, boost::make_shared<node_porters_group_t>(L"G", keyed_type<porter_group_key>()));
    const std::size_t edges = d.plant_.num_edges();
    link_enclosing_area(d, block, group);
    EXPECT_EQ(d.plant_.num_edges(), edges);

    // The upgrade's porter link is this one, from the porter's parent.
    ASSERT_TRUE(doc::upgrade_services().link_porter_areas);
    auto other = add_node(d, boost::make_shared<node_porter_t>(L"Other", keyed_type<porter_key>()));
    vertex_handle_t other_pad = own_pad(d, other, user_visible_e);
    doc::upgrade_services().link_porter_areas(d, other, block);
    plant::edge_handle_t edge;
    EXPECT_TRUE(plant::find_edge(d.plant_, other_pad, area, edge));
}

TEST_F(ip_operations, a_tarn_document_is_no_kit_plant)
{
    std::unique_ptr<doc::document_t> document = make_document();
    EXPECT_FALSE(is_kit_document(*document));
}

TEST_F(ip_operations, the_plant_wide_parallel_call_flag)
{
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;
    vertex_handle_t root = find_root_node(d.plant_);
    ASSERT_TRUE(root);
    auto& node = dynamic_cast<node_root_t&>(d.plant_.data(root));
    EXPECT_FALSE(is_parallel_calls_enabled(d.plant_));
    node.enable_parallel_calls_ = true;
    EXPECT_TRUE(is_parallel_calls_enabled(d.plant_));

    // A root vertex that is no plant root: off.
    plant::plant_t other;
    vertex_handle_t fake = other.add_vertex(boost::make_shared<node_named_t>(L"Root", nullptr));
    plant::add_own_pad(other, fake, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1));
    ASSERT_EQ(find_root_node(other), fake);
    EXPECT_FALSE(is_parallel_calls_enabled(other));
}

TEST_F(ip_operations, the_porter_group_wizard_text_is_built_once)
{
    const doc::node_init_t& first = porters_group_wizard_description();
    const doc::node_init_t& second = porters_group_wizard_description();
    EXPECT_EQ(&first, &second);
    doc::device_type_factory_t factory = nullptr;
    const bool registered = doc::find_device_type(L"porter_group", factory) && factory;
    EXPECT_EQ(first.name, registered ? factory()->get_display_name() : std::wstring());
    EXPECT_EQ(first.identifier, L"");
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(first.extra1, L"");
    EXPECT_EQ(first.extra2, L"");
    EXPECT_EQ(first.extra3, L"");
}

TEST_F(ip_operations, the_features_reach_ip_nodes_by_their_address)
{
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;
    auto master = boost::make_shared<node_voskel_ip_wifi_master_t>(L"M", keyed_type<voskel_master_key>());
    master->ip_ = L"127.0.0.1";
    vertex_handle_t vertex = add_node(d, master);
    auto server = add_node(d, boost::make_shared<node_server_t>(L"S", keyed_type<server_sip_key>(), L"10.0.0.2"));
    auto group = add_node(d, boost::make_shared<node_porters_group_t>(L"G", keyed_type<porter_group_key>()));

    // The hook the layer installed answers each node's IP address; nodes without one, nothing.
    plate_info_t::address_hook_t installed = plate_info_t::set_address_hook(nullptr);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed(d, vertex), "127.0.0.1");
    EXPECT_EQ(installed(d, server), "10.0.0.2");
    EXPECT_EQ(installed(d, group), "");
    EXPECT_EQ(installed(d, nullptr), "");
    plate_info_t::set_address_hook(installed);

    // The panels' walks find the call server above a node by its class; its address is its
    // identifier.
    auto below = add_node(d, boost::make_shared<node_named_t>(L"Block", keyed_type<block_key>()));
    hang(d, server, tarnupline_e, below);
    EXPECT_EQ(find_server_vertex_above(d.plant_, below), server);
    EXPECT_EQ(find_server_vertex_above(d.plant_, group), nullptr);
    EXPECT_EQ(catalogue_services().call_server_address(node_at<node_t>(d, server)), "10.0.0.2");
    EXPECT_FALSE(catalogue_services().is_call_server(*master));
}
