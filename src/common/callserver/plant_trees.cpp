#include "callserver/plant_trees.hpp"

#include <algorithm>
#include <set>
#include <type_traits>

#include "callserver/ip_device_rows.hpp"
#include "callserver/row_records.hpp"
#include "callserver/server_database.hpp"
#include "core/device_type.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/io_nodes.hpp"
#include "ip/ip_nodes.hpp"

namespace net {

namespace {

const std::wstring alias_key = L"alias-generic-and";

bool key_in(const std::set<std::wstring>& keys, const std::wstring& key) { return keys.count(key) != 0; }

std::wstring data_type_key(const plant::vertex_data_t& data)
{
    doc::device_type_info_t* type = data.get_device_type_info();
    return type ? type->get_type_key() : std::wstring();
}

} // namespace

bool is_published_io_node(const plant::vertex_data_t& data)
{
    static const std::set<std::wstring> relays = {L"relay", L"relay_doorstatus", L"relay_plateactive",
                                                  L"relay_opendoor"};
    const std::wstring key = data_type_key(data);
    if (key_in(relays, key)) {
        auto* relay = dynamic_cast<const plant::node_relay_t*>(&data);
        return relay && (relay->publish_ & 3u) != 0;
    }
    if (key == L"digitalinput") {
        auto* input = dynamic_cast<const plant::node_input_t*>(&data);
        return input && (input->publish_ & 3u) != 0;
    }
    return true;
}

bool is_tree_node(const plant::vertex_data_t& data)
{
    static const std::set<std::wstring> keys = {
        L"plimgresk3",    L"relay",           L"digitalinput",     L"devroot",          L"module-ojw16e",
        L"plate-na-can",  L"plate-can-rfid",  L"relay_plateactive", L"relay_doorstatus", L"relay_opendoor",
        L"plate_ip_a",    L"plate_ip_av",     L"plate-modip-a",    L"plate-modip-av",   L"plate-kelvane",
        L"plate-modzefra-av", L"plate-modzefra-a"};
    return key_in(keys, data_type_key(data)) && is_published_io_node(data);
}

bool is_plant_tree_node(const plant::vertex_data_t& data)
{
    static const std::set<std::wstring> excluded = {
        L"block_plim",     L"nuvelmono",     L"nuvelmulti",    L"badge_group",    L"badge",
        L"pilka_multi_user", L"gresk3inputs", L"gresk3outputs", L"plimgresk3",     L"text-note",
        L"sip_gw_blk",     L"plate-mod-rfid", L"rfid-input",    L"plate-mod-dy",   L"plate-mod-kb",
        L"plate-mod-na",   L"plate-mod-ch",  L"plate-mod-ch0", L"plate-mod-bf",   L"module-tsn08",
        L"module-ojw16e",  L"plate-na-can",  L"plate-can-rfid", L"user-kestro-eth", L"user-kestro-wifi"};
    return !key_in(excluded, data_type_key(data)) && is_published_io_node(data);
}

std::wstring merge_permission_sets(const std::wstring& a, const std::wstring& b)
{
    std::wstring out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j])
            out += a[i++];
        else if (b[j] < a[i])
            out += b[j++];
        else {
            out += a[i++];
            ++j;
        }
    }
    out.append(a, i, std::wstring::npos);
    out.append(b, j, std::wstring::npos);
    return out;
}

namespace details {

namespace {

using plant::details::aux_node_t;
using plant::details::plant_node_t;
using plant::details::row_ref_t;

// One walk over the containment tree; Row is plant_node_t (plant tree) or aux_node_t.
template <class Row>
class tree_walk_t {
public:
    static constexpr bool plant_tree = std::is_same_v<Row, plant_node_t>;

    tree_walk_t(tree_context_t& context, std::vector<Row>& rows) : c_(context), rows_(rows)
    {
        server_in_alias_ = c_.server && plant::find_ancestor_by_type(c_.plant, c_.server, {alias_key});
    }

    void run(plant::vertex_handle_t root)
    {
        std::vector<Row> pending;
        build_tree(root, pending);
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.lft < b.lft; });
    }

private:
    bool skipped(plant::vertex_handle_t v) const { return plant::get_type_key(c_.plant, v) == alias_key; }

    bool admitted(plant::vertex_handle_t v) const
    {
        const plant::vertex_data_t& data = c_.plant.data(v);
        return plant_tree ? is_plant_tree_node(data) : is_tree_node(data);
    }

    bool is_entry_of(row_registry_t::iterator it, plant::vertex_handle_t v) const
    {
        return it != c_.registry.end() && it->vertex == v;
    }

    // The entry v's row stands for; false when v gets no row. Makes the folder when v needs one.
    bool choose_entry(plant::vertex_handle_t v, row_ref_t& out)
    {
        auto it = find_first_entry(c_.plant, c_.registry, v);
        const bool own = is_entry_of(it, v);
        // A user that is also a server (a master) is written as its server. The registry is
        // sorted by vertex, so v's entries are the run that starts here.
        if (own && it->id_column == id_columns::utente_id) {
            for (auto server = it; is_entry_of(server, v); ++server)
                if (server->id_column == id_columns::server_id) {
                    it = server;
                    break;
                }
        }
        // A panel is its "targhe" row in the plant tree and its actuator group in the aux tree.
        const char* other = plant_tree ? id_columns::gruppiattuatori_id : id_columns::targa_id;
        const char* wanted = plant_tree ? id_columns::targa_id : id_columns::gruppiattuatori_id;
        if (own && it->id_column == other) {
            auto next = it;
            for (; is_entry_of(next, v); ++next)
                if (next->id_column == wanted)
                    break;
            if (!is_entry_of(next, v))
                return false;
            it = next;
        }
        bool folder = !own;
        if (!plant_tree && own && it->id_column == id_columns::server_id && c_.sqlite3)
            folder = true;
        if (!folder) {
            out = *it;
            return true;
        }
        if (plant::get_type_key(c_.plant, v) == L"ip_camera")
            return false;
        const std::int32_t id = static_cast<std::int32_t>(c_.plant.get_vertex_id(v));
        c_.folders.push_back({plant::get_node_name(c_.plant, v), id});
        row_ref_t entry;
        entry.vertex = v;
        entry.key = id;
        entry.id_column = id_columns::folder_id;
        // Inserted before v's own entries (or where they would be), keeping the order by vertex.
        c_.registry.insert(find_first_entry(c_.plant, c_.registry, v), entry);
        out = entry;
        return true;
    }

    std::wstring build_tree(plant::vertex_handle_t v, std::vector<Row>& pending)
    {
        if (server_in_alias_ || skipped(v))
            return {};
        Row row;
        bool has_row = false;
        row.lft = ++counter_;
        if (!admitted(v))
            --counter_;
        else
            has_row = choose_entry(v, row.ref);
        if constexpr (plant_tree) {
            if (!has_row || row.ref.id_column != id_columns::utente_id) {
                for (auto it = find_first_entry(c_.plant, c_.registry, v); is_entry_of(it, v); ++it)
                    if (it->id_column == id_columns::utente_id) {
                        Row user;
                        user.lft = -1;
                        user.ref = *it;
                        pending.push_back(std::move(user));
                    }
            }
        }
        std::wstring result = build_tree_children(v, row, pending);
        if constexpr (plant_tree)
            row.bitmask = result;
        if (has_row) {
            row.rght = ++counter_;
            rows_.push_back(row);
        }
        if constexpr (plant_tree) {
            // Each waiting user gets its own range, one after the other, with v's children
            // walked again below it.
            std::vector<Row> waiting;
            waiting.swap(pending);
            for (Row& user : waiting) {
                user.lft = ++counter_;
                std::vector<Row> none;
                user.bitmask = build_tree_children(v, user, none);
                user.rght = ++counter_;
                result = user.bitmask;
                rows_.push_back(user);
            }
        }
        return result;
    }

    std::wstring build_tree_children(plant::vertex_handle_t v, Row& parent, std::vector<Row>& pending)
    {
        plant::vertex_list_t children;
        plant::collect_child_nodes(c_.plant, v, c_.walk_mask, children);
        for (plant::vertex_handle_t child : children) {
            if (skipped(child) || plant::find_ancestor_by_type(c_.plant, child, {alias_key}))
                continue;
            std::wstring r = build_tree(child, pending);
            if constexpr (plant_tree)
                parent.bitmask = merge_permission_sets(parent.bitmask, r);
        }
        if constexpr (plant_tree) {
            if (plant::get_type_key(c_.plant, v) == L"porter_sip") {
                parent.bitmask = merge_permission_sets(c_.permission_set(v), parent.bitmask);
                if (plant::vertex_handle_t group = plant::find_ancestor_by_type(c_.plant, v, {L"porter_group"}))
                    parent.bitmask = merge_permission_sets(c_.permission_set(group), parent.bitmask);
            } else {
                parent.bitmask = merge_permission_sets(c_.permission_set(v), parent.bitmask);
            }
            return parent.bitmask;
        }
        return {};
    }

    tree_context_t& c_;
    std::vector<Row>& rows_;
    std::int32_t counter_ = 0;
    bool server_in_alias_ = false;
};

} // namespace

void add_plant_tree(tree_context_t& context, plant::vertex_handle_t root, std::vector<plant_node_t>& rows)
{
    tree_walk_t<plant_node_t>(context, rows).run(root);
}

void add_aux_tree(tree_context_t& context, plant::vertex_handle_t root, std::vector<aux_node_t>& rows)
{
    tree_walk_t<aux_node_t>(context, rows).run(root);
}

} // namespace details

} // namespace net

// ---- the builder's tree, contact and Ossel trunk rows ----------------------------------------

namespace net {

namespace {

details::tree_context_t tree_context(server_database_t& db)
{
    return {db.source_plant_,
            db.server_node_,
            db.walk_mask_,
            db.registry_,
            db.folder_,
            [&db](plant::vertex_handle_t v) { return db.permission_texts_[db.source_plant_.get_vertex_id(v)]; },
            db.features_.sqlite3_};
}

} // namespace

void server_database_t::add_plant_tree(vertex_t root, rows_t<plant::details::plant_node_t>& rows)
{
    sort_registry(source_plant_, registry_);
    auto context = tree_context(*this);
    details::add_plant_tree(context, root, rows);
}

void server_database_t::add_aux_tree(vertex_t root, rows_t<plant::details::aux_node_t>& rows)
{
    sort_registry(source_plant_, registry_);
    auto context = tree_context(*this);
    details::add_aux_tree(context, root, rows);
}

namespace {

// A published relay or input below an IP panel (or a module of one): its contact row.
template <class Node>
void add_contact(server_database_t& db, const plant::vertex_data_t& data, plant::vertex_handle_t vertex,
                 std::int32_t tipo, std::uint32_t Node::*number)
{
    auto* node = dynamic_cast<const Node*>(&data);
    if (!node || (node->publish_ & 3u) == 0)
        return;
    const plant::vertex_handle_t panel = find_ip_panel(db.source_plant_, vertex);
    if (!panel)
        return;
    plant::details::contacts_row_t row;
    row.id = static_cast<std::int32_t>(db.source_plant_.get_vertex_id(vertex));
    row.descrizione = node->get_name();
    row.tipo = tipo;
    row.addr = static_cast<std::int32_t>(node->*number);
    row.gruppi_attuatori_id = db.add_actuator_group(panel);
    db.contacts_.push_back(row);
    register_contacts_id(db.registry_, vertex, row);
}

} // namespace

void server_database_t::add_relay_contact(const data_t& data, vertex_t vertex)
{
    add_contact<plant::node_relay_t>(*this, data, vertex, 0, &plant::node_relay_t::address_);
}

void server_database_t::add_input_contact(const data_t& data, vertex_t vertex)
{
    add_contact<plant::node_input_t>(*this, data, vertex, 1, &plant::node_input_t::input_);
}

void server_database_t::add_ossel_trunk(const data_t& data, vertex_t vertex, rows_t<plant::details::tronconi_row_t>& rows)
{
    auto* gateway = dynamic_cast<const plant::node_ossel_t*>(&data);
    if (!gateway)
        return;
    plant::details::tronconi_row_t row =
        plant::details::make_trunk_row(*gateway, static_cast<std::int32_t>(source_plant_.get_vertex_id(vertex)));
    rows.push_back(row);
    register_troncone_id(registry_, vertex, row);
}

void server_database_t::add_ossel_trunk_accounts(const data_t& data, vertex_t, rows_t<plant::details::r_tronconi_sipaccount_row_t>& rows,
                                                 ossel_account_e account)
{
    if (auto* gateway = dynamic_cast<const plant::node_ossel_t*>(&data))
        rows.push_back(plant::details::make_trunk_account_row(*gateway, account == ossel_account_e::trunk_e ? L"001" : L"000"));
}

} // namespace net
