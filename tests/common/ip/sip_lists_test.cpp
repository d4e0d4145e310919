// The pick-list collectors of the IP side (gateway chooser, link selectors) and the list of
// SIP user names that differ from the automatic ones.
#include <gtest/gtest.h>

#include "common/ip/ip_fixture.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/sip_lists.hpp"
#include "panel_catalogue/ip_panels.hpp"

using namespace ip_test;
using namespace plant;
using test::keyed_type;

namespace {

doc::device_type_info_t* registered(const wchar_t* key)
{
    doc::device_type_factory_t factory = nullptr;
    EXPECT_TRUE(doc::find_device_type(key, factory) && factory) << to_utf8(key);
    return factory ? factory() : nullptr;
}

struct sip_lists : ip_fixture_t {
    std::unique_ptr<doc::document_t> document = make_document();
    doc::document_t& d = *document;
    vertex_handle_t root = find_root_node(d.plant_);

    // Linked below the root, or left out of the tree.
    vertex_handle_t place(boost::shared_ptr<vertex_data_t> node, bool linked = true)
    {
        vertex_handle_t vertex = d.plant_.add_vertex(std::move(node));
        if (linked)
            hang(d, root, ipplant_e, vertex);
        return vertex;
    }
};

std::vector<std::wstring> names_of(const std::vector<named_vertex_t>& list)
{
    std::vector<std::wstring> names;
    for (const named_vertex_t& entry : list)
        names.push_back(entry.name);
    return names;
}

TEST_F(sip_lists, the_gateway_chooser_lists_linked_identified_devices_in_plant_order)
{
    ASSERT_TRUE(root);
    vertex_handle_t zulu =
        place(boost::make_shared<node_ossel_t>(L"Zulu", registered(block_ossel_key), L"300001"));
    place(boost::make_shared<node_server_t>(L"No id", registered(server_sip_key), L""));
    place(boost::make_shared<node_ossel_t>(L"Cut out", registered(block_ossel_key), L"300002"), false);
    vertex_handle_t alpha =
        place(boost::make_shared<node_server_t>(L"Alpha", registered(server_sip_key), L"10.0.0.2"));
    place(boost::make_shared<node_ossel_t>(L"Other type", keyed_type<lan_interface_key>(), L"F00001"));
    // A non-physical node the test accepts is not asked for an identifier.
    vertex_handle_t porter = place(boost::make_shared<node_porter_t>(L"Porter", registered(porter_key)));

    typed_node_collector_t chooser(typename_pred_t(block_ossel_key).add(server_sip_key).add(porter_key));
    chooser.run(d.plant_);
    EXPECT_EQ(names_of(chooser.list), (std::vector<std::wstring>{L"Zulu", L"Alpha", L"Porter"}));
    ASSERT_EQ(chooser.list.size(), 3u);
    EXPECT_EQ(chooser.list[0].vertex, zulu);
    EXPECT_EQ(chooser.list[1].vertex, alpha);
    EXPECT_EQ(chooser.list[2].vertex, porter);

    // The server appears once it has an identifier.
    for (vertex_handle_t v : vertices_of<node_server_t>(d.plant_))
        node_at<node_server_t>(d, v).set_identifier(L"10.0.0.3");
    typed_node_collector_t again{typename_pred_t(server_sip_key)};
    again.run(d.plant_);
    EXPECT_EQ(names_of(again.list), (std::vector<std::wstring>{L"No id", L"Alpha"}));
}

// Accepts every named node; counts its calls.
struct any_named_pred_t : data_pred_t {
    mutable int calls = 0;
    bool operator()(const plant_t&, vertex_handle_t, const vertex_data_t& data) const override
    {
        ++calls;
        return dynamic_cast<const node_named_t*>(&data) != nullptr;
    }
};

TEST_F(sip_lists, the_link_choices_are_the_accepted_nodes_linked_to_the_root)
{
    place(boost::make_shared<node_receiver_sip_t>(L"B receiver", keyed_type<generic_sip_key>()));
    place(boost::make_shared<node_receiver_sip_t>(L"Unlinked", keyed_type<generic_sip_key>()), false);
    place(boost::make_shared<node_server_t>(L"A server", registered(server_sip_key), L""));
    any_named_pred_t pred;
    link_choice_collector_t collector(pred);
    collector.run(d.plant_);
    const std::vector<std::wstring> names = names_of(collector.list);
    // No identifier needed; the order is the plant's, not alphabetical.
    const auto b = std::find(names.begin(), names.end(), L"B receiver");
    const auto a = std::find(names.begin(), names.end(), L"A server");
    ASSERT_NE(b, names.end());
    ASSERT_NE(a, names.end());
    EXPECT_LT(b, a);
    EXPECT_EQ(std::find(names.begin(), names.end(), L"Unlinked"), names.end());
    // The predicate is asked for every vertex, pads included.
    EXPECT_EQ(pred.calls, static_cast<int>(d.plant_.num_vertices()));
}

TEST_F(sip_lists, custom_sip_names_are_the_linked_nodes_off_their_automatic_name)
{
    constexpr std::uint32_t base = 0xD80000;
    auto add = [&](auto node, std::uint32_t unit, const std::wstring& account, bool linked = true) {
        node->address_ = base + unit;
        node->account_ = account;
        place(node, linked);
        return node;
    };
    add(boost::make_shared<node_voskel_ip_slave_t>(L"S", keyed_type<voskel_slave_key>()), 1, L"00400812345");
    add(boost::make_shared<node_kestro_7_slave_t>(L"K", keyed_type<kestro_slave_key>()), 2, L"");
    // An account equal to the automatic name is no custom name.
    add(boost::make_shared<node_kestro_7_master_t>(L"M", keyed_type<kestro_master_key>()), 3, L"00400800003");
    add(boost::make_shared<node_voskel_ip_wifi_master_t>(L"W", keyed_type<voskel_master_key>()), 4, L"wifi-master");
    add(boost::make_shared<node_receiver_sip_t>(L"R", keyed_type<generic_sip_key>()), 5, L"receiver");
    // "receiver-ip" always answers its automatic name.
    add(boost::make_shared<node_receiver_sip_t>(L"I", keyed_type<receiver_ip_key>()), 6, L"ignored");
    add(boost::make_shared<node_user_pabx_sip_t>(L"P", keyed_type<pabx_key>()), 7, L"pabx");
    add(boost::make_shared<node_user_marlo_sip_t>(L"A", keyed_type<sip_ata_key>()), 8, L"ata");
    // Not listed: other classes, unlinked nodes.
    add(boost::make_shared<node_alias_generic_sip_t>(L"Alias", keyed_type<alias_key>()), 9, L"alias");
    add(boost::make_shared<node_voskel_ip_slave_t>(L"Cut", keyed_type<voskel_slave_key>()), 10, L"cut", false);
    auto panel = boost::make_shared<node_plate_ip_t>(L"Panel", keyed_type<sip_ata_key>(), L"1");
    panel->address_ = base + 11;
    panel->set_account(L"panel");
    place(panel);

    std::vector<std::pair<std::uint32_t, std::wstring>> names;
    net::collect_custom_sip_names(d.plant_, names);
    EXPECT_EQ(names, (std::vector<std::pair<std::uint32_t, std::wstring>>{{base + 1, L"00400812345"},
                                                                          {base + 4, L"wifi-master"},
                                                                          {base + 5, L"receiver"},
                                                                          {base + 7, L"pabx"},
                                                                          {base + 8, L"ata"},
                                                                          {base + 11, L"panel"}}));
}

} // namespace
