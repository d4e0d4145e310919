// create_node of the thirty IP device types: one table row per type with the node class,
// the start address, the attach categories and the own pads in the order they are added, and
// where the address pads of the address table go. An Ossel gateway made in a kit plant adds
// the kit's user pads after its own. The order of vertex additions decides the
// vertex ids, and so the bytes of a saved plant: node, then (before) address pads, own pads
// (each pad vertex, then its colour-2 edge), then (after) address pads.
#include <initializer_list>

#include <boost/make_shared.hpp>

#include "core/address_ranges.hpp"
#include "core/document.hpp"
#include "core/document_upgrade.hpp"
#include "core/nodes.hpp"
#include "ip/ip_helpers.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_types.hpp"
#include "panel_catalogue/ip_call_mode.hpp"

namespace doc {

namespace {

using plant::category_t;

enum class address_pads_e { none, before, after };

// The root-dependent member writes some types make on their new node.
enum class root_writes_e { none, generic_sip, user_ip, user_kestro };

using node_maker_t = boost::shared_ptr<plant::node_t> (*)(device_type_info_t*, const node_init_t&);

struct ip_node_profile_t {
    const wchar_t* key;
    node_maker_t make;
    int address_category;  // the start of this address category; -1: none set
    std::initializer_list<category_t> attach;
    std::initializer_list<std::pair<category_t, unsigned>> pads;
    address_pads_e address_pads;
    root_writes_e writes;
};

template <class Node>
boost::shared_ptr<plant::node_t> named(device_type_info_t* type, const node_init_t& init)
{
    return boost::make_shared<Node>(init.name, type);
}

// The physical classes that keep the identifier of the record.
template <class Node>
boost::shared_ptr<plant::node_t> identified(device_type_info_t* type, const node_init_t& init)
{
    return boost::make_shared<Node>(init.name, type, init.identifier);
}

using namespace plant;

// The user-ip receiver pad's degree comes from get_user_ip_receiver_capacity without a
// position (64); the table holds that value.
const ip_node_profile_t profiles[] = {
    {typeinfo::alias_generic_sip, named<node_alias_generic_sip_t>, -1, {receiver_ip_e, address_alloc_e},
     {{block_ip_e, 1}}, address_pads_e::none, root_writes_e::none},
    {typeinfo::block_ossel, identified<node_ossel_t>, -1,
     {ipplant_e, inclusion_e, user_visible_e, user_group_e, selfact_e, badge_reader_e, address_alloc_e},
     {{osselchild_e, 1}, {plimaccessories_e, 64}, {video_in_e, 1}, {inclusion_e, 1}, {porter_call_e, 1}, {door_unlock_e, 1}},
     address_pads_e::after, root_writes_e::none},
    {typeinfo::generic_and, named<node_receiver_sip_t>, 11, {receiver_ip_e, address_alloc_e}, {}, address_pads_e::none,
     root_writes_e::generic_sip},
    {typeinfo::generic_ios, named<node_receiver_sip_t>, 11, {receiver_ip_e, address_alloc_e}, {}, address_pads_e::none,
     root_writes_e::generic_sip},
    {typeinfo::generic_sip, named<node_receiver_sip_t>, 6, {receiver_ip_e, address_alloc_e}, {}, address_pads_e::none,
     root_writes_e::generic_sip},
    {typeinfo::wenli_ip, named<node_receiver_sip_t>, 5, {receiver_ip_e, address_alloc_e}, {}, address_pads_e::none,
     root_writes_e::generic_sip},
    {typeinfo::rec_tarsk_ip, named<node_receiver_sip_t>, 5, {receiver_ip_e, address_alloc_e}, {}, address_pads_e::none,
     root_writes_e::generic_sip},
    {typeinfo::rec_quib_ip, named<node_receiver_sip_t>, 5, {receiver_ip_e, address_alloc_e}, {}, address_pads_e::none,
     root_writes_e::generic_sip},
    {typeinfo::receiver_ip, named<node_receiver_sip_t>, 4, {receiver_ip_e, address_alloc_e}, {}, address_pads_e::none,
     root_writes_e::generic_sip},
    {typeinfo::area, named<node_named_t>, -1, {ipplant_e, user_group_e, user_visible_e, selfact_e, badge_reader_e},
     {{ipplant_e, 20}, {block_ip_e, 256}, {plateip_e, 256}, {porters_group_e, 16}, {porter_sip_e, 16}, {ext_gateway_e, 16}},
     address_pads_e::after, root_writes_e::none},
    {typeinfo::block_ip, named<node_named_t>, -1, {block_ip_e, user_group_e, user_visible_e, selfact_e, badge_reader_e},
     {{sub_block_ip, 128}, {cvgroup_e, 64}, {ext_gateway_e, 16}, {plateip_e, 256}}, address_pads_e::before,
     root_writes_e::none},
    {typeinfo::brakka_loc, identified<node_server_t>, -1,
     {sub_block_ip, tarnupline_e, user_group_e, user_visible_e, selfact_e, badge_reader_e, address_alloc_e},
     {{user_visible_e, 64}, {user_ip_e, 1}, {cvgroup_e, 4}, {plateip_e, 64}}, address_pads_e::before, root_writes_e::none},
    {typeinfo::brakka_sip, identified<node_server_t>, -1,
     {server_sip_e, user_group_e, user_visible_e, selfact_e, badge_group_e, address_alloc_e},
     {{ipplant_e, 20}, {block_ip_e, 4}, {plateip_e, 64}}, address_pads_e::after, root_writes_e::none},
    {typeinfo::voskel_ip_slave, named<node_voskel_ip_slave_t>, 5, {receiver_ip_e, address_alloc_e}, {},
     address_pads_e::none, root_writes_e::none},
    {typeinfo::voskel_ip_wifi_master, named<node_voskel_ip_wifi_master_t>, 5, {address_alloc_e, badge_group_e},
     {{user_kestro_e, 1}}, address_pads_e::none, root_writes_e::none},
    {typeinfo::porter_sip, named<node_porter_t>, 1,
     {porter_sip_e, user_group_e, user_visible_e, selfact_e, porters_group_e, address_alloc_e}, {{user_visible_e, 64}},
     address_pads_e::none, root_writes_e::none},
    {typeinfo::porters_group, named<node_porters_group_t>, 2,
     {porters_group_e, selfact_e, user_group_e, user_visible_e, address_alloc_e}, {{porter_sip_e, 200}},
     address_pads_e::after, root_writes_e::none},
    {typeinfo::server_sip, identified<node_server_t>, -1,
     {server_sip_e, user_group_e, user_visible_e, selfact_e, badge_group_e, address_alloc_e},
     {{ipplant_e, 207}, {porters_group_e, 200}, {porter_sip_e, 200}, {block_ip_e, 256}, {plateip_e, 256}},
     address_pads_e::after, root_writes_e::none},
    {typeinfo::sip_ata, named<node_user_marlo_sip_t>, 7, {ext_gateway_e, tarnusers_e, user_group_e, user_visible_e, address_alloc_e},
     {}, address_pads_e::none, root_writes_e::none},
    {typeinfo::sip_gw_blk, named<node_named_t>, -1, {ext_gateway_ip_e, user_group_e, user_visible_e},
     {{ext_block_e, 256}, {cvgroup_e, 16}}, address_pads_e::before, root_writes_e::none},
    {typeinfo::sip_gw_ext, named<node_user_marlo_sip_t>, 9, {ext_block_e, user_group_e, user_visible_e, address_alloc_e}, {},
     address_pads_e::none, root_writes_e::none},
    {typeinfo::sip_gw_dev, named<node_receiver_sip_t>, 8, {ext_gateway_e, user_group_e, user_visible_e, address_alloc_e},
     {{ext_gateway_ip_e, 16}}, address_pads_e::before, root_writes_e::none},
    {typeinfo::sip_gw_pabx, named<node_user_pabx_sip_t>, 8, {ext_gateway_e, user_group_e, user_visible_e, address_alloc_e},
     {{ext_gateway_ip_e, 16}}, address_pads_e::before, root_writes_e::none},
    {typeinfo::sub_block_ip, named<node_named_t>, -1, {sub_block_ip, user_group_e, user_visible_e, selfact_e, badge_reader_e},
     {{user_visible_e, 64}, {user_ip_e, 128}, {cvgroup_e, 16}, {receiver_kestro7_master_ip_e, 1}, {plateip_e, 128}},
     address_pads_e::before, root_writes_e::none},
    {typeinfo::user_ip, named<node_porters_group_t>, 3,
     {user_ip_e, tarnusers_e, user_group_e, user_visible_e, badge_reader_e, address_alloc_e},
     {{tarnusers_e, 1}, {receiver_ip_e, 64}, {badge_group_e, 16}}, address_pads_e::none, root_writes_e::user_ip},
    {typeinfo::user_kestro, named<node_porters_group_t>, 3,
     {tarnusers_e, user_kestro_e, user_group_e, user_visible_e, badge_reader_e, address_alloc_e},
     {{user_kestro_eth_e, 1}, {user_kestro_wifi_e, 1}, {badge_group_e, 16}}, address_pads_e::none, root_writes_e::user_kestro},
    {typeinfo::user_kestro_eth, named<node_named_t>, -1,
     {user_kestro_e, tarnusers_e, user_group_e, user_visible_e, badge_reader_e, address_alloc_e},
     {{tarnusers_e, 1}, {receiver_ip_e, 20}}, address_pads_e::none, root_writes_e::none},
    {typeinfo::user_kestro_wifi, named<node_named_t>, -1,
     {user_kestro_e, tarnusers_e, user_group_e, user_visible_e, badge_reader_e, address_alloc_e},
     {{tarnusers_e, 1}, {receiver_ip_e, 20}}, address_pads_e::none, root_writes_e::none},
    {typeinfo::kestro_7_ip_master, named<node_kestro_7_master_t>, 5, {address_alloc_e, badge_group_e}, {{user_kestro_e, 1}},
     address_pads_e::none, root_writes_e::none},
    {typeinfo::kestro_7_ip_slave, named<node_kestro_7_slave_t>, 5, {receiver_ip_e, address_alloc_e}, {},
     address_pads_e::none, root_writes_e::none},
};

const ip_node_profile_t* find_profile(const std::wstring& key)
{
    for (const ip_node_profile_t& profile : profiles)
        if (key == profile.key)
            return &profile;
    return nullptr;
}

void write_from_root(const plant::plant_t& plant, plant::node_t& node, root_writes_e writes)
{
    switch (writes) {
    case root_writes_e::generic_sip:
        if (auto* receiver = dynamic_cast<node_receiver_sip_t*>(&node)) {
            // The constructor's "not chosen yet" never survives creation.
            receiver->enable_remote_commands_ =
                is_remote_commands_enabled(plant) ? node_receiver_sip_t::cmd_enabled_e : node_receiver_sip_t::cmd_disabled_e;
            if (is_app_remote_cmd_configurations_enabled(plant))
                receiver->transmissionAppRemoteCmdsEnable_ = true;
        }
        break;
    case root_writes_e::user_ip:
        if (auto* unit = dynamic_cast<node_porters_group_t*>(&node)) {
            if (is_parallel_calls_enabled(plant))
                unit->enable_parallel_calls_ = true;
            if (is_transfert_call_mode_enabled(plant))
                unit->transmissionCallModeEnable_ = true;
        }
        break;
    case root_writes_e::user_kestro:
        if (auto* unit = dynamic_cast<node_porters_group_t*>(&node))
            if (is_parallel_calls_enabled(plant))
                unit->enable_parallel_calls_ = true;
        break;
    case root_writes_e::none:
        break;
    }
}

} // namespace

vertex_handle_t create_ip_type_node(document_t& document, device_type_info_t& type, const node_init_t& init)
{
    const std::wstring key = type.get_type_key();
    const ip_node_profile_t* profile = find_profile(key);
    if (!profile)
        return nullptr;
    boost::shared_ptr<plant::node_t> node = profile->make(&type, init);
    if (profile->address_category >= 0)
        if (auto* addressable = dynamic_cast<plant::node_addressable_t*>(node.get()))
            addressable->set_address(
                plant::addresses::get_category_start(static_cast<unsigned>(profile->address_category)));
    for (category_t category : profile->attach)
        node->add_attach_category(category);
    write_from_root(document.plant_, *node, profile->writes);
    const vertex_handle_t vertex = document.add_vertex(node);
    if (profile->address_pads == address_pads_e::before)
        upgrade_node(document, vertex, key);
    for (const auto& [category, degree] : profile->pads) {
        const vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        document.add_edge(vertex, pad, 0, plant::own_pad_color_e);
    }
    // In a kit plant the gateway is where the plant's users hang.
    if (key == typeinfo::block_ossel && is_kit_plant(document))
        for (const pad_rule_t* rule = kit_ossel_user_pads(); rule->category != plant::none_e; ++rule) {
            const vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(rule->category, rule->capacity));
            document.add_edge(vertex, pad, 0, plant::own_pad_color_e);
        }
    if (profile->address_pads == address_pads_e::after)
        upgrade_node(document, vertex, key);
    return vertex;
}

} // namespace doc
