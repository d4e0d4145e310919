#include "callserver/ip_device_rows.hpp"

#include "base/text.hpp"
#include "callserver/row_records.hpp"
#include "callserver/row_registry.hpp"
#include "callserver/server_database.hpp"
#include "callserver/user_rows.hpp"
#include "core/address_ranges.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/io_nodes.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/ip_panels.hpp"

namespace net {

std::optional<std::int32_t> find_gateway_id(const plant::plant_t& plant, gateway_cache_t& cache,
                                            plant::vertex_handle_t v, std::uint32_t address)
{
    const auto hi = static_cast<std::uint8_t>((address >> 16) & 0xFF);
    if (address != 0) {
        auto cached = cache.find(hi);
        if (cached != cache.end() && cached->second)
            return cached->second;
    }
    const plant::category_mask_t& tree = plant::tree_categories();
    plant::vertex_handle_t x = plant::find_parent_node(plant, v, tree);
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps, x = plant::find_parent_node(plant, x, tree)) {
        if (dynamic_cast<const plant::node_ossel_t*>(&plant.data(x))) {
            const auto id = static_cast<std::int32_t>(plant.get_vertex_id(x));
            if (address != 0)
                cache[hi] = id;
            return id;
        }
    }
    return std::nullopt;
}

plant::vertex_handle_t find_ip_panel(const plant::plant_t& plant, plant::vertex_handle_t v)
{
    plant::vertex_handle_t parent = plant::find_parent_node(plant, v, plant::tree_categories());
    if (!parent)
        return nullptr;
    if (doc::type_has(plant::get_type_key(plant, parent), doc::capability_e::ip_entrance_panel))
        return parent;
    return plant::find_parent_node(plant, parent, plant::tree_categories());
}

} // namespace net

// ---- the builder's IP device rows -------------------------------------------------------------

namespace net {

using namespace plant::details;

namespace {

// Address categories of the dispatch.
constexpr unsigned porters_category = 1;
constexpr unsigned ip_receivers_category = 4;
constexpr unsigned ip_devices_category = 5;
constexpr unsigned generic_sip_category = 6;
constexpr unsigned sip_ata_category = 7;
constexpr unsigned sip_gw_category = 8;
constexpr unsigned sip_gw_ext_category = 9;
constexpr unsigned app_category = 11;
constexpr unsigned plate_ip_category = 13;

std::int32_t vertex_id(const plant::plant_t& plant, plant::vertex_handle_t v)
{
    return static_cast<std::int32_t>(plant.get_vertex_id(v));
}

plant::vertex_handle_t tree_parent(const plant::plant_t& plant, plant::vertex_handle_t v)
{
    return v ? plant::find_parent_node(plant, v, plant::tree_categories()) : nullptr;
}

// The first call server up the containment tree from the vertex (the vertex itself excluded).
plant::vertex_handle_t find_server_above(const plant::plant_t& plant, plant::vertex_handle_t v)
{
    plant::vertex_handle_t x = tree_parent(plant, v);
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps, x = tree_parent(plant, x))
        if (dynamic_cast<const plant::node_server_t*>(&plant.data(x)))
            return x;
    return nullptr;
}

bool is_linked(const plant::plant_t& plant, plant::vertex_handle_t v)
{
    return doc::is_linked_to_root(plant, v, &plant.data(v));
}

template <class Node>
std::vector<plant::vertex_handle_t> list_linked(const plant::plant_t& plant)
{
    std::vector<plant::vertex_handle_t> found;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
        if (dynamic_cast<const Node*>(&plant.data(v)) && is_linked(plant, v))
            found.push_back(v);
    });
    return found;
}

// A call server that exists only in the database (an IP panel or monitor acting as one): a
// server node without device type, at `address`, with the IP address of its owner.
plant::node_server_t make_virtual_server(const std::wstring& name, std::uint32_t address, const std::string& ip)
{
    plant::node_server_t server(name, nullptr, from_utf8(ip));
    server.address_ = address;
    return server;
}

// The virtual call servers of the masters of one class.
template <class Master>
void add_master_servers(server_database_t& db, const std::vector<plant::vertex_handle_t>& masters, bool with_host)
{
    const plant::plant_t& plant = db.source_plant_;
    for (plant::vertex_handle_t v : masters) {
        const auto& master = dynamic_cast<const Master&>(plant.data(v));
        const std::uint32_t address = (master.get_address() & 0xF7FFFFu) | 0xF00000u;
        const std::string ip = master.get_ip_address();
        const plant::node_server_t server = make_virtual_server(master.get_name(), address, ip);
        const bool appended = !ip.empty();
        server_row_t row;
        if (appended) {
            row = make_server_row(server, vertex_id(plant, v), v == db.server_node_);
            db.server_.push_back(row);
        }
        const sip_account_maker_t& accounts = db.accounts();
        db.sip_buddies_.push_back(with_host && appended ? accounts.call_server_with_host(address, from_utf8(ip))
                                                        : accounts.call_server(address));
        if (appended)
            register_server_id(db.registry_, v, row);
    }
}

// Whether the address range of a rule overlaps the "Porters" range.
bool aims_at_porters(const plant::aux_entry_t& entry)
{
    const std::uint64_t first = entry.value;
    const std::uint64_t size = entry.range == 0 ? (std::uint64_t(1) << 32) : std::uint32_t(0u - entry.range);
    return first < 0xD10000u && first + size > 0xD00000u;
}

} // namespace

server_database_t::vertex_t server_database_t::find_ip_panel(vertex_t vertex) const
{
    return net::find_ip_panel(source_plant_, vertex);
}

std::optional<std::int32_t> server_database_t::find_gateway_id(vertex_t vertex, std::uint32_t address)
{
    return net::find_gateway_id(source_plant_, gateway_cache_, vertex, address);
}

void server_database_t::add_marlo_user_rows(const data_t& data, vertex_t vertex)
{
    auto* user = dynamic_cast<const plant::node_user_marlo_t*>(&data);
    if (!user)
        return;
    if (!user->call_code_.empty()) {
        phone_book_.push_back(make_phone_book_row(*user));
        extension_.push_back({user->call_code_});
    }
    if (plant::get_type_key(source_plant_, vertex) == L"user_marlo")
        add_marlo_user(*user, vertex, std::wstring());
}

void server_database_t::add_marlo_user(const plant::node_user_marlo_t& node, vertex_t vertex, const std::wstring& name)
{
    utenti_row_t row = make_user_row(node, find_gateway_id(vertex, node.get_address()).value_or(0),
                                     vertex_id(source_plant_, vertex));
    if (!name.empty())
        row.descrizione = name;
    utenti_.push_back(row);
    register_utente_id(registry_, vertex, row);
}

void server_database_t::add_sip_node_rows(const data_t& data, vertex_t vertex)
{
    auto* node = dynamic_cast<const plant::node_addressable_t*>(&data);
    if (!node)
        return;
    const plant::plant_t& plant = source_plant_;
    const unsigned category = plant::addresses::get_address_category(node->get_address());
    auto* porter = dynamic_cast<const plant::node_porter_t*>(node);
    auto* receiver = dynamic_cast<const plant::node_receiver_sip_t*>(node);
    auto* kestro_master = dynamic_cast<const plant::node_kestro_7_master_t*>(node);
    auto* kestro_slave = dynamic_cast<const plant::node_kestro_7_slave_t*>(node);
    auto* voskel_master = dynamic_cast<const plant::node_voskel_ip_wifi_master_t*>(node);
    auto* voskel_slave = dynamic_cast<const plant::node_voskel_ip_slave_t*>(node);
    auto* alias = dynamic_cast<const plant::node_alias_generic_sip_t*>(node);
    auto* marlo_sip = dynamic_cast<const plant::node_user_marlo_sip_t*>(node);
    auto* panel = dynamic_cast<const plant::node_plate_t*>(node);
    const bool monitor = kestro_master || kestro_slave || voskel_master || voskel_slave;
    const bool taken = receiver || monitor || porter || (panel && !node->format_address().empty()) ||
                       (!panel && (marlo_sip || alias));
    if (!taken)
        return;
    const std::int32_t id = vertex_id(plant, vertex);

    if (porter) {
        const vertex_t server = porter->username_.empty() ? nullptr : find_server_above(plant, vertex);
        if (server) {
            const auto& s = dynamic_cast<const plant::node_server_t&>(plant.data(server));
            if (!(s.get_ip_address().empty() && plant::get_type_key(plant, server) == L"server_sip")) {
                portieri_row_t row = make_porter_row(*porter, id);
                row.node = vertex;
                portieri_.push_back(row);
                sip_buddies_.push_back(accounts().porter(*porter));
                register_portiere_id(registry_, vertex, row);
            }
        }
    } else if (marlo_sip) {
        if (category == sip_ata_category) {
            gwvoip_row_t row{id, first_characters(node->get_name(), 48), node->format_address(), marlo_sip->call_code_};
            gwvoip_.push_back(row);
            add_gateway_account(data, row, vertex, id);
        } else if (category == sip_gw_ext_category) {
            const vertex_t grandparent = tree_parent(plant, tree_parent(plant, vertex));
            gwextension_row_t row =
                make_gwextension_row(*marlo_sip, id, grandparent ? vertex_id(plant, grandparent) : 0);
            gwextension_.push_back(row);
            sip_buddies_.push_back(accounts().generic(*marlo_sip));
            register_gwexten_id(registry_, vertex, row);
        }
    } else if (receiver || monitor) {
        switch (category) {
        case ip_receivers_category:
            add_user_ip_receiver(data, vertex, id);
            break;
        case ip_devices_category:
            add_user_ip_device(data, vertex, id);
            add_user_kestro_master(data, vertex, id);
            add_user_kestro_slave(data, vertex, id);
            add_user_voskel_wifi_master(data, vertex, id);
            add_user_voskel_slave(data, vertex, id);
            break;
        case generic_sip_category:
        case app_category:
            add_user_generic(data, vertex, id);
            break;
        case sip_gw_category:
            if (receiver) {
                gwvoip_row_t row{id, first_characters(node->get_name(), 48), node->format_address(), std::wstring()};
                gwvoip_.push_back(row);
                add_gateway_account(data, row, vertex, id);
            }
            break;
        default:
            break;
        }
    } else if (panel && category == plate_ip_category) {
        sip_buddies_.push_back(accounts().ip_panel(*panel));
    }

    // Queue membership: the member's user is its parent, the unit above a Kestro user, or a
    // master's first child.
    const vertex_t parent = tree_parent(plant, vertex);
    const std::wstring parent_key = plant::get_type_key(plant, parent);
    const std::wstring own_key = plant::get_type_key(plant, vertex);
    vertex_t user = parent;
    if (parent_key == L"user-kestro-eth" || parent_key == L"user-kestro-wifi")
        user = tree_parent(plant, parent);
    else if (own_key == L"kestro_7_ip_master" || own_key == L"voskel_ip_wifi_master")
        user = plant::find_child_node(plant, vertex, plant::tree_categories());
    auto* queue = user ? dynamic_cast<const plant::node_user_marlo_t*>(&plant.data(user)) : nullptr;
    if (!queue)
        return;
    queue_member_row_t member = make_queue_member_row(*queue, *node);
    if (category == porters_category)
        queue_member_.push_back(member);
    else
        queue_member_attivi_.push_back(queue_member_attivi_row_t(member));
}

void server_database_t::add_panel_and_camera_rows(const data_t& data, vertex_t vertex, rows_t<targhe_row_t>& rows)
{
    auto* node = dynamic_cast<const plant::node_addressable_t*>(&data);
    if (!node)
        return;
    auto* panel = dynamic_cast<const plant::node_plate_t*>(node);
    if (panel ? panel->is_tarn_plate() : plant::get_type_key(source_plant_, vertex) != L"camera")
        return;
    targhe_row_t row = make_panel_row(*node, find_gateway_id(vertex, node->get_address()).value_or(0),
                                      vertex_id(source_plant_, vertex), panel ? 1 : 0);
    register_targa_id(registry_, vertex, row);
    rows.push_back(row);
}

void server_database_t::add_queue_rows(const data_t& data, vertex_t vertex, rows_t<queue_row_t>& rows)
{
    auto* group = dynamic_cast<const plant::node_porters_group_t*>(&data);
    if (!group)
        return;
    const plant::plant_t& plant = source_plant_;
    std::int32_t server_id = 1;
    if (plant::get_type_key(plant, vertex) == L"user-kestro") {
        if (const vertex_t parent = tree_parent(plant, vertex))
            server_id = vertex_id(plant, parent);
    } else if (const vertex_t server = find_server_above(plant, vertex)) {
        server_id = vertex_id(plant, server);
    }
    queue_row_t row = make_queue_row(*group, vertex_id(plant, vertex), server_id);
    rows.push_back(row);
    register_queue_id(registry_, vertex, row);
    const vertex_t first = plant::find_child_node(plant, vertex, plant::make_mask({plant::tarnusers_e}));
    if (auto* member = first ? dynamic_cast<const plant::node_addressable_t*>(&plant.data(first)) : nullptr)
        queue_member_attivi_.push_back(queue_member_attivi_row_t(make_queue_member_row(*group, *member)));
}

void server_database_t::add_aux_command_rows(const data_t& data, vertex_t vertex)
{
    auto* event = dynamic_cast<const plant::node_relay_event_aux_t*>(&data);
    if (!event)
        return;
    const plant::plant_t& plant = source_plant_;
    const bool at_panel = doc::type_has(plant::get_type_key(plant, vertex), doc::capability_e::ip_entrance_panel);
    const vertex_t start = at_panel ? vertex : tree_parent(plant, vertex);
    const vertex_t panel = start ? find_ip_panel(start) : nullptr;
    if (!panel)
        return;
    plant::aux_entry_list_t entries;
    event->collect_aux_entries(plant, vertex, entries);
    for (const plant::aux_entry_t& entry : entries) {
        if (!aims_at_porters(entry))
            continue;
        const std::int32_t netmask = find_or_add_netmask(entry.value, entry.range);
        comandiaux_.push_back(
            make_aux_command_row(*event, vertex_id(plant, vertex), entry.kind, netmask, add_actuator_group(panel)));
    }
}

void server_database_t::add_call_server_rows(const data_t& data, vertex_t vertex)
{
    auto* server = dynamic_cast<const plant::node_server_t*>(&data);
    if (!server || server->get_ip_address().empty())
        return;
    const bool main = vertex == server_node_;
    server_row_t row = make_server_row(*server, vertex_id(source_plant_, vertex), main);
    server_.push_back(row);
    sip_buddies_.push_back(accounts().call_server(server->get_address()));
    register_server_id(registry_, vertex, row);
    if (main)
        trailing_text_ = make_timeout_update(*server);
}

void server_database_t::add_master_panel_server(const plant::plant_t& plant)
{
    vertex_t last = nullptr;
    plant::for_each_vertex(plant, [&](vertex_t v) {
        auto* panel = dynamic_cast<const plant::node_plate_ip_t*>(&plant.data(v));
        if (panel && panel->master_ && is_linked(plant, v))
            last = v;
    });
    if (!last)
        return;
    const vertex_t root = plant::find_root_node(plant);
    const auto& panel = dynamic_cast<const plant::node_plate_ip_t&>(plant.data(last));
    const std::string ip = panel.get_ip_address();
    const plant::node_server_t server =
        make_virtual_server(plant::get_node_name(plant, root), virtual_panel_server_address, ip);
    server_row_t row;
    if (!ip.empty()) {
        row = make_server_row(server, root ? vertex_id(plant, root) : 0, last == server_node_);
        server_.push_back(row);
    }
    sip_buddies_.push_back(accounts().call_server(virtual_panel_server_address));
    if (!ip.empty())
        register_server_id(registry_, root, row);
}

void server_database_t::add_kestro_master_servers(const plant::plant_t& plant, bool kestromasterstatic2)
{
    add_master_servers<plant::node_kestro_7_master_t>(*this, list_kestro_masters(plant), kestromasterstatic2);
}

void server_database_t::add_voskel_master_servers(const plant::plant_t& plant, bool kestromasterstatic2)
{
    add_master_servers<plant::node_voskel_ip_wifi_master_t>(*this, list_voskel_wifi_masters(plant),
                                                            kestromasterstatic2);
}

std::vector<server_database_t::vertex_t> server_database_t::list_kestro_masters(const plant::plant_t& plant)
{
    return list_linked<plant::node_kestro_7_master_t>(plant);
}

std::vector<server_database_t::vertex_t> server_database_t::list_voskel_wifi_masters(const plant::plant_t& plant)
{
    return list_linked<plant::node_voskel_ip_wifi_master_t>(plant);
}

} // namespace net
