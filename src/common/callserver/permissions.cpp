// The permission groups of the call-server database and the smaller tables prepared with them:
// porter-plate relations, network masks and their relations, actuator groups.
//
// Users see devices through their visibility pads: a device attached to a user's pad with
// colour 0 is granted to that user's group, with colour 1 it is cut out again (for its own
// sub-tree). The heritage walk goes down the containment tree from the root carrying the set
// of granted groups; every vertex ends with the set of groups allowed on it. The groups are
// then merged into atoms (groups that are always allowed together), one "gruppi_permessi" row
// per atom, and every vertex gets a permission text: U+00BF followed by the characters of the
// atoms it allows.
#include "callserver/permissions.hpp"

#include <algorithm>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "callserver/server_database.hpp"
#include "core/address_ranges.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/view.hpp"
#include "views/unit_links.hpp"

namespace net {

using plant::details::gruppi_attuatori_row_t;
using plant::details::gruppi_permessi_row_t;
using plant::details::l3netmask_row_t;
using plant::details::portieri_row_t;
using plant::details::r_l3netmask_targhe_row_t;
using plant::details::r_portieri_targhe_row_t;
using plant::details::row_ref_t;
using plant::details::utenti_row_t;

// ---- group ids as bit sets ---------------------------------------------------------------------

void set_permission_bit(permission_bits_t& bits, std::uint32_t id)
{
    if (bits.size() <= id / 32)
        bits.resize(id / 32 + 1, 0);
    bits[id / 32] |= 1u << (id % 32);
}

void clear_permission_bit(permission_bits_t& bits, std::uint32_t id)
{
    if (id / 32 < bits.size())
        bits[id / 32] &= ~(1u << (id % 32));
}

bool test_permission_bit(const permission_bits_t& bits, std::uint32_t id)
{
    return id / 32 < bits.size() && (bits[id / 32] >> (id % 32)) & 1u;
}

bool permission_bits_empty(const permission_bits_t& bits)
{
    return std::all_of(bits.begin(), bits.end(), [](std::uint32_t word) { return word == 0; });
}

void unite_permission_bits(permission_bits_t& bits, const permission_bits_t& other)
{
    if (bits.size() < other.size())
        bits.resize(other.size(), 0);
    for (std::size_t i = 0; i < other.size(); ++i)
        bits[i] |= other[i];
}

permission_bits_t intersect_permission_bits(const permission_bits_t& a, const permission_bits_t& b)
{
    permission_bits_t result(std::min(a.size(), b.size()), 0);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = a[i] & b[i];
    return result;
}

permission_bits_t subtract_permission_bits(const permission_bits_t& a, const permission_bits_t& b)
{
    permission_bits_t result = a;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        result[i] &= ~b[i];
    return result;
}

bool permission_bits_within(const permission_bits_t& a, const permission_bits_t& b)
{
    return permission_bits_empty(subtract_permission_bits(a, b));
}

std::string format_permission_bits(const permission_bits_t& bits)
{
    if (bits.empty())
        return "0";
    std::uint32_t highest = 3;
    for (std::uint32_t id = 0; id < bits.size() * 32; ++id)
        if (test_permission_bit(bits, id))
            highest = std::max(highest, id);
    std::string text;
    for (std::uint32_t id = 0; id <= highest; ++id)
        text += test_permission_bit(bits, id) ? '1' : '0';
    return text;
}

gruppi_permessi_row_t make_permission_group_row(std::uint16_t n)
{
    gruppi_permessi_row_t row;
    const wchar_t character = static_cast<wchar_t>(static_cast<std::uint16_t>(0xC0u + n));
    row.nome = std::wstring(1, character);
    row.charperm = row.nome;
    row.id = static_cast<std::int32_t>(n) + 1;
    return row;
}

std::vector<permission_bits_t> make_permission_atoms(const std::vector<const permission_bits_t*>& sets)
{
    std::vector<permission_bits_t> atoms;
    if (sets.empty())
        return atoms;
    atoms.push_back(*sets.front());
    for (std::size_t s = 1; s < sets.size(); ++s) {
        const permission_bits_t& e = *sets[s];
        for (bool split = true; split;) {
            split = false;
            permission_bits_t covered;
            for (std::size_t i = 0; i < atoms.size(); ++i) {
                const permission_bits_t common = intersect_permission_bits(atoms[i], e);
                if (permission_bits_empty(common))
                    continue;
                if (permission_bits_within(atoms[i], e)) {
                    unite_permission_bits(covered, atoms[i]);
                    continue;
                }
                permission_bits_t outside = subtract_permission_bits(atoms[i], e);
                atoms.erase(atoms.begin() + static_cast<std::ptrdiff_t>(i));
                atoms.push_back(std::move(outside));
                atoms.push_back(common);
                split = true;
                break;
            }
            if (!split) {
                permission_bits_t rest = subtract_permission_bits(e, covered);
                if (!permission_bits_empty(rest))
                    atoms.push_back(std::move(rest));
            }
        }
    }
    return atoms;
}

std::wstring make_permission_text(const permission_bits_t& allowed, const std::vector<permission_bits_t>& atoms)
{
    std::wstring text(1, wchar_t(0xBF));
    permission_bits_t remaining = allowed;
    for (std::size_t i = 0; i < atoms.size() && !permission_bits_empty(remaining); ++i) {
        if (permission_bits_empty(intersect_permission_bits(remaining, atoms[i])))
            continue;
        text += static_cast<wchar_t>(static_cast<std::uint16_t>(0xC0u + i));
        remaining = subtract_permission_bits(remaining, atoms[i]);
    }
    return text;
}

// ---- node classes -------------------------------------------------------------------------------

namespace {

const plant::type_keys_t& permission_user_types()
{
    static const plant::type_keys_t keys = {L"sub-ip", L"users", L"user-ip", L"brakka-loc", L"porter_sip"};
    return keys;
}

const plant::type_keys_t& permission_container_types()
{
    static const plant::type_keys_t keys = {L"block_ossel", L"block_plim", L"area", L"block-ip"};
    return keys;
}

const plant::type_keys_t& permission_alias_types()
{
    static const plant::type_keys_t keys = {L"alias-generic-and"};
    return keys;
}

bool permission_type_in(const plant::plant_t& plant, plant::vertex_handle_t vertex, const plant::type_keys_t& keys)
{
    const std::wstring key = plant::get_type_key(plant, vertex);
    return !key.empty() && std::find(keys.begin(), keys.end(), key) != keys.end();
}

// An "alias-generic-and" node, or a node below one: no permission of its own.
bool is_permission_excluded(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return permission_type_in(plant, vertex, permission_alias_types()) ||
           plant::find_ancestor_by_type(plant, vertex, permission_alias_types()) != nullptr;
}

void permission_trace(const std::string& head, const std::string& text)
{
    debug_line_t line;
    line.put_ascii(head.c_str());
    line.put_string(from_utf8(text).c_str());
}

// The pads of the category user_visible_e that the vertex owns or hangs on: the edge's colour
// and the pad.
template <class Function>
void for_each_visibility_edge(const plant::plant_t& plant, plant::vertex_handle_t vertex, Function function)
{
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        const plant::vertex_handle_t far = plant.far_end(*it);
        const plant::vertex_data_t& data = plant.data(far);
        if (data.type() != plant::pad_e || data.category() != plant::user_visible_e)
            continue;
        function(plant.edge_color(*it), far);
    }
}

} // namespace

// ---- porter-plate relations and network masks ----------------------------------------------------

void server_database_t::add_porter_plate_relations()
{
    plant::group_address_map_t groups;
    plant::collect_group_addresses(*plant_, plant::selfact_e, groups, plant::addresses::get_category_start(1));
    std::vector<vertex_t> porters;
    plant::for_each_vertex(*plant_, [&](vertex_t vertex) {
        if (plant::get_type_key(*plant_, vertex) == L"porter_sip" &&
            doc::is_linked_to_root(*plant_, vertex, &plant_->data(vertex)))
            porters.push_back(vertex);
    });
    for (const vertex_t porter : porters) {
        const std::uint32_t address = plant::get_vertex_address(*plant_, porter);
        for (const auto& [key, members] : groups) {
            if ((address & key.range.second) != key.range.first)
                continue;
            for (const plant::group_member_t& member : members)
                if (member.color == plant::attach_color_e)
                    r_portieri_targhe_.push_back({static_cast<std::int32_t>(plant_->get_vertex_id(porter)),
                                                  static_cast<std::int32_t>(plant_->get_vertex_id(member.vertex))});
            break;
        }
    }
}

void server_database_t::add_network_masks(plant::category_t address_category)
{
    plant::group_address_map_t groups;
    plant::collect_group_addresses(*plant_, plant::selfact_e, groups,
                                   plant::addresses::get_category_start(static_cast<unsigned>(address_category)));
    for (const auto& [key, members] : groups) {
        const std::int32_t netmask = find_or_add_netmask(key.range.first, key.range.second);
        for (const plant::group_member_t& member : members)
            if (member.color == plant::attach_color_e)
                r_l3netmask_targhe_.push_back({static_cast<std::int32_t>(r_l3netmask_targhe_.size() + 1), netmask,
                                               static_cast<std::int32_t>(plant_->get_vertex_id(member.vertex))});
    }
}

std::int32_t server_database_t::find_or_add_netmask(std::uint32_t value, std::uint32_t mask)
{
    for (const l3netmask_row_t& row : l3netmask_)
        if (static_cast<std::uint32_t>(row.baseaddr) == value && static_cast<std::uint32_t>(row.netmask) == mask)
            return row.id;
    l3netmask_row_t row;
    row.baseaddr = static_cast<std::int32_t>(value);
    row.netmask = static_cast<std::int32_t>(mask);
    row.id = static_cast<std::int32_t>(l3netmask_.size() + 1);
    l3netmask_.push_back(row);
    return row.id;
}

// ---- heritage walk --------------------------------------------------------------------------------

void server_database_t::inherit_permissions(vertex_t vertex, std::uint32_t& group_counter,
                                            std::vector<vertex_t> visible, permission_bits_t allowed)
{
    const plant::plant_t& plant = *plant_;
    for_each_visibility_edge(plant, vertex, [&](std::int32_t color, vertex_t pad) {
        if (color == plant::own_pad_color_e) {
            permission_trace("heritage of ", doc::describe_vertex(plant, vertex));
            for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
                const std::int32_t link = plant.edge_color(*it);
                if (link != plant::attach_color_e && link != plant::side_link_color_e)
                    continue;
                const vertex_t attached = plant.far_end(*it);
                if (!is_permission_excluded(plant, attached))
                    mark_visibility(attached, visible, link == plant::attach_color_e);
            }
            return;
        }
        if (color != plant::attach_color_e && color != plant::side_link_color_e)
            return;
        const vertex_t user = plant.get_pad_owner(pad);
        if (!user || !permission_type_in(plant, user, permission_user_types()))
            return;
        if (color == plant::side_link_color_e) {
            for (vertex_t up = user; up; up = plant::find_parent_node(plant, up, plant::tree_categories())) {
                const auto found = user_groups_.find(plant.get_vertex_id(up));
                if (found != user_groups_.end())
                    clear_permission_bit(allowed, static_cast<std::uint32_t>(found->second.id));
            }
            return;
        }
        const std::uint32_t user_id = plant.get_vertex_id(user);
        auto found = user_groups_.find(user_id);
        if (found == user_groups_.end())
            found = user_groups_.emplace(user_id, make_permission_group_row(static_cast<std::uint16_t>(group_counter++)))
                        .first;
        const auto group = static_cast<std::uint32_t>(found->second.id);
        set_permission_bit(allowed, group);
        permission_trace("group_id of ", doc::describe_vertex(plant, vertex) + " linking to " +
                                             doc::describe_vertex(plant, user) + " " + to_utf8(found->second.charperm));
        for (const vertex_t seen : visible) {
            permission_trace("Adding heritage ", doc::describe_vertex(plant, seen));
            set_permission_bit(allowed_groups_[plant.get_vertex_id(seen)], group);
        }
        set_permission_bit(allowed_groups_[user_id], group);
    });

    const auto [entry, added] = allowed_groups_.try_emplace(plant.get_vertex_id(vertex), allowed);
    if (!added)
        unite_permission_bits(entry->second, allowed);
    permission_trace("Node ", doc::describe_vertex(plant, vertex) + " allows " + format_permission_bits(allowed));

    for (const vertex_t child : plant::get_child_nodes(plant, vertex, plant::tree_categories()))
        if (!is_permission_excluded(plant, child))
            inherit_permissions(child, group_counter, visible, allowed);
}

void server_database_t::mark_visibility(vertex_t vertex, std::vector<vertex_t>& visible, bool add)
{
    const plant::plant_t& plant = *plant_;
    if (plant.data(vertex).attach_categories().test(plant::user_visible_e)) {
        const auto found = std::find(visible.begin(), visible.end(), vertex);
        if (add && found == visible.end())
            visible.push_back(vertex);
        else if (!add && found != visible.end())
            visible.erase(found);
    }
    if (permission_type_in(plant, vertex, permission_container_types()))
        for (const vertex_t child : plant::get_child_nodes(plant, vertex, plant::tree_categories()))
            mark_visibility(child, visible, add);
}

// ---- pruning, atoms, rows and texts ---------------------------------------------------------------

void server_database_t::prune_permission_groups()
{
    permission_bits_t used;
    for (const utenti_row_t& row : utenti_)
        set_permission_bit(used, static_cast<std::uint32_t>(find_permission_group(row.node)));
    for (const portieri_row_t& row : portieri_)
        set_permission_bit(used, static_cast<std::uint32_t>(find_permission_group(row.node)));
    for (auto& [vertex, allowed] : allowed_groups_)
        allowed = intersect_permission_bits(allowed, used);
}

void server_database_t::build_permission_groups()
{
    if (allowed_groups_.empty())
        return;
    const plant::plant_t& plant = *plant_;
    std::vector<const permission_bits_t*> sets;
    for (const auto& [id, allowed] : allowed_groups_)
        if (sets.empty() || !is_permission_excluded(plant, plant.find_vertex(id)))
            sets.push_back(&allowed);
    const std::vector<permission_bits_t> atoms = make_permission_atoms(sets);

    gruppi_permessi_.push_back(make_permission_group_row(0xFFFF));
    for (auto& [user, row] : user_groups_) {
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            if (!test_permission_bit(atoms[i], static_cast<std::uint32_t>(row.id)))
                continue;
            row = make_permission_group_row(static_cast<std::uint16_t>(i));
            gruppi_permessi_.push_back(row);
            break;
        }
    }
    std::stable_sort(gruppi_permessi_.begin(), gruppi_permessi_.end(),
                     [](const gruppi_permessi_row_t& a, const gruppi_permessi_row_t& b) { return a.id < b.id; });
    gruppi_permessi_.erase(std::unique(gruppi_permessi_.begin(), gruppi_permessi_.end(),
                                       [](const gruppi_permessi_row_t& a, const gruppi_permessi_row_t& b) {
                                           return a.id == b.id;
                                       }),
                           gruppi_permessi_.end());

    for (const auto& [id, allowed] : allowed_groups_)
        if (!is_permission_excluded(plant, plant.find_vertex(id)))
            permission_texts_[id] = make_permission_text(allowed, atoms);
}

std::int32_t server_database_t::find_permission_group(vertex_t vertex) const
{
    const plant::plant_t& plant = *plant_;
    for (vertex_t up = vertex; up; up = plant::find_parent_node(plant, up, plant::tree_categories())) {
        const auto found = user_groups_.find(plant.get_vertex_id(up));
        if (found != user_groups_.end())
            return found->second.id;
    }
    return 0;
}

void server_database_t::resolve_permission_groups(rows_t<utenti_row_t>& rows) const
{
    for (utenti_row_t& row : rows)
        row.gruppi_permessi_id = find_permission_group(row.node);
}

void server_database_t::resolve_permission_groups(rows_t<portieri_row_t>& rows) const
{
    for (portieri_row_t& row : rows)
        row.gruppi_permessi_id = find_permission_group(row.node);
}

// ---- actuator groups ------------------------------------------------------------------------------

std::int32_t server_database_t::add_actuator_group(vertex_t vertex)
{
    const plant::plant_t& plant = *plant_;
    const auto id = static_cast<std::int32_t>(plant.get_vertex_id(vertex));
    for (const gruppi_attuatori_row_t& row : gruppi_attuatori_)
        if (row.id == id)
            return id;
    gruppi_attuatori_row_t row;
    row.descrizione = plant::get_node_name(plant, vertex);
    row.id = id;
    row.trunk_id = find_gateway_id(vertex, plant::get_vertex_address(plant, vertex)).value_or(0);
    if (row.trunk_id == 0) {
        if (!features_.wrkipac_)
            doc::throw_document_exception(translate(L"Cannot complete programming: server not up to date."));
        for (vertex_t up = vertex; up; up = plant::find_parent_node(plant, up, plant::tree_categories()))
            if (dynamic_cast<const plant::node_plate_t*>(&plant.data(up)))
                row.targa_id = static_cast<std::int32_t>(plant.get_vertex_id(up));
    }
    gruppi_attuatori_.push_back(row);
    registry_.push_back(row_ref_t{vertex, id, "gruppiattuatori_id", {}, {}});
    return id;
}

} // namespace net
