#include "views/unit_links.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "addressing/address_bitmap.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "core/view.hpp"
#include "devtypes/prog_value.hpp"
#include "link/packet.hpp"
#include "shell/dialog_general.hpp"
#include "shell/options.hpp"
#include "shell/status_msg.hpp"
#include "views/link_rules.hpp"
#include "views/link_update_strategy.hpp"

namespace plant {

unit_link_services_t& unit_link_services()
{
    static unit_link_services_t services;
    return services;
}

bool assign_unit_call_keys(doc::document_t& document, vertex_handle_t node, vertex_handle_t plate, bool assign,
                           doc::update_strategy_t* strategy)
{
    return unit_link_services().assign_call_keys.call_or(true, document, node, plate, assign, strategy);
}

namespace {

void put_hex8(debug_line_t& line, std::uint32_t value) { line.put_uint(value, 16, 8); }

void put_description(debug_line_t& line, const plant_t& plant, vertex_handle_t vertex)
{
    line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
}

} // namespace

// ---- group addresses --------------------------------------------------------------------------

bool same_group_addresses(const group_members_t& a, const group_members_t& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const group_member_t& x, const group_member_t& y) { return x.address == y.address; });
}

namespace {

doc::system_kind_t system_kind_of(const plant_t& plant, vertex_handle_t vertex)
{
    const doc::device_type_info_t* type = vertex ? plant.data(vertex).get_device_type_info() : nullptr;
    return type ? type->get_system_kind() : doc::system_kind_t(doc::kind_independent_e);
}

void put_wide(debug_line_t& line, const std::wstring& text) { line.put_string(text.c_str()); }

} // namespace

group_collector_t::group_collector_t(const plant_t& plant, category_t category, group_address_map_t& map,
                                     std::uint32_t exemplar, int debug_level)
    : plant_(plant), category_(category), map_(map), exemplar_(exemplar), debug_level_(debug_level)
{
}

void group_collector_t::operator()(vertex_handle_t pad)
{
    const vertex_data_t& pad_data = plant_.data(pad);
    if (pad_data.type() != pad_e || pad_data.category() != category_)
        return;
    vertex_handle_t owner = plant_.get_pad_owner(pad);
    if (!owner || !find_parent_node(plant_, owner, tree_categories()))
        return;
    auto* addressable = dynamic_cast<const node_addressable_t*>(&plant_.data(owner));
    if (!addressable)
        return;
    const std::uint32_t address = addressable->get_address();
    doc::system_kind_t kind = system_kind_of(plant_, owner);
    if (kind.test(doc::kind_independent_e)) {
        kind = system_kind_of(plant_, find_parent_node(plant_, owner, tree_categories()));
        // A camera of a Plim plate is activated with its plate; a device on a JW16e plate
        // reads badges through it.
        if ((category_ == selfact_e && is_attached_to_category(plant_, owner, plimplate_camera_e)) ||
            (category_ == badge_reader_e && is_attached_to_category(plant_, owner, plate_jw16e_e)))
            return;
    }
    const bool tarn = kind.test(doc::kind_tarn_e);

    if (debug_level_ > 0) {
        debug_line_t line;
        line.put_ascii("Connections of ");
        put_wide(line, plant_.data(owner).get_name());
    }
    for (auto [it, end] = plant_.incident_edges(pad); it != end; ++it) {
        const graph_edge_t& info = plant_.graph()[*it];
        if (info.color == own_pad_color_e)
            continue;
        vertex_handle_t target = plant_.far_end(*it);
        if (!doc::is_linked_to_root(plant_, target, nullptr)) {
            debug_line_t line;
            line.put_ascii("Found device off plant: ");
            put_wide(line, plant_.data(target).get_name());
            line.put_ascii(" - ");
            put_wide(line, plant_.data(target).get_identifier());
            continue;
        }
        const addresses::addr_range_t range = addresses::get_reserved_range(plant_, target, exemplar_);
        if (debug_level_ > 0) {
            debug_line_t line;
            line.put_ascii("   Group address of ");
            put_description(line, plant_, target);
            line.put_ascii(" is ");
            put_hex8(line, range.first);
            line.put_ascii(", ");
            put_hex8(line, range.second);
            line.put_ascii(" (exemplar = ");
            put_hex8(line, exemplar_);
            line.put_ascii(", ");
            line.put_ascii(tarn ? "tarn" : "");
            line.put_ascii(info.color == side_link_color_e ? "-" : "+");
            line.put_ascii(")");
        }
        if (addresses::range_is_empty(range))
            continue;
        group_members_t& members = map_.try_emplace(group_key_t{range, target}).first->second;
        members.push_back(group_member_t{owner, *it, info.extra, info.color, address, tarn});
    }
}

void trim_last_group(group_address_map_t& map)
{
    if (map.empty())
        return;
    group_members_t& members = std::prev(map.end())->second;
    std::erase_if(members, [](const group_member_t& m) { return m.color == side_link_color_e; });
}

void normalise_group_members(group_members_t& members, bool final_order)
{
    std::stable_sort(members.begin(), members.end(), [](const group_member_t& a, const group_member_t& b) {
        return a.address != b.address ? a.address < b.address : a.color > b.color;
    });
    members.erase(std::unique(members.begin(), members.end(),
                              [](const group_member_t& a, const group_member_t& b) { return a.address == b.address; }),
                  members.end());
    if (final_order)
        std::stable_sort(members.begin(), members.end(), [](const group_member_t& a, const group_member_t& b) {
            return a.tarn != b.tarn ? a.tarn : a.weight() < b.weight();
        });
}

void inherit_group_members(group_address_map_t& map)
{
    for (auto& [key, members] : map)
        normalise_group_members(members, false);
    std::unordered_set<vertex_handle_t> owners;
    for (auto a = map.begin(); a != map.end(); ++a) {
        owners.clear();
        for (const group_member_t& m : a->second)
            owners.insert(m.vertex);
        for (auto b = std::next(a); b != map.end(); ++b) {
            if (!addresses::range_contains(b->first.range, a->first.range))
                continue;
            for (const group_member_t& m : b->second)
                if (owners.insert(m.vertex).second)
                    a->second.push_back(m);
        }
    }
    for (auto& [key, members] : map)
        normalise_group_members(members, true);
}

void collect_group_addresses(const plant_t& plant, category_t category, group_address_map_t& map,
                             std::uint32_t exemplar)
{
    group_collector_t collect(plant, category, map, exemplar, opt::debug_level.value);
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it)
        collect(*it);
    trim_last_group(map);
    inherit_group_members(map);
}

void add_own_group(const plant_t& plant, vertex_handle_t vertex, group_address_map_t& map)
{
    const addresses::addr_range_t range = addresses::get_reserved_range(plant, vertex, 0);
    if (addresses::range_is_empty(range))
        return;
    map.insert_or_assign(group_key_t{range, vertex}, group_members_t());
}

void select_device_groups(const addresses::addr_range_t& device_range, const group_address_map_t& source,
                          group_address_map_t& result)
{
    for (auto it = source.rbegin(); it != source.rend(); ++it) {
        if (addresses::range_is_empty(addresses::range_overlap(it->first.range, device_range)))
            continue;
        group_members_t selected;
        for (const group_member_t& m : it->second)
            if (m.color == attach_color_e && !m.tarn)
                selected.push_back(m);
        const bool repeated = std::any_of(result.begin(), result.end(), [&](const auto& chosen) {
            return addresses::range_contains(chosen.first.range, it->first.range) &&
                   same_group_addresses(chosen.second, selected);
        });
        if (!repeated)
            result.emplace(it->first, std::move(selected));
    }
}

void add_group_address_table(const plant_t& plant, vertex_handle_t vertex, const group_address_map_t& source,
                             net::prog_pool_t& pool)
{
    constexpr std::size_t slots = 16;
    pool.push_back(net::prog_value_t(group_table_start_id));
    group_address_map_t groups;
    select_device_groups(addresses::get_reserved_range(plant, vertex, 0), source, groups);
    net::packet_t packet;
    for (const auto& [key, members] : groups) {
        packet.renew();
        net::write_group_key(packet, key);
        std::size_t used = 0;
        for (const group_member_t& m : members) {
            if (used == slots) {
                pool.push_back(net::prog_value_t(group_table_id, packet));
                packet.renew();
                net::write_group_key(packet, key);
                used = 0;
            }
            net::packet_put_le32(packet, m.address);
            ++used;
        }
        for (; used < slots; ++used)
            net::packet_put_le32(packet, 0);
        pool.push_back(net::prog_value_t(group_table_id, packet));
    }
}

bool selfact_list_t::rebuild(const plant_t& plant, int debug_level)
{
    const vertex_list_t before = members_;
    members_.clear();
    chosen_.clear();
    has_chosen_ = false;

    // The address categories in which a group node may hold its range, in the order tried.
    static const unsigned categories[] = {0, 3, 4, 1, 6, 5, 11};
    addresses::addr_range_t range;
    std::uint32_t start = 0;
    for (unsigned category : categories) {
        start = addresses::get_category_start(category);
        range = addresses::get_reserved_range(plant, group_, start);
        if (!addresses::range_is_empty(range))
            break;
    }
    group_address_map_t map;
    collect_group_addresses(plant, selfact_e, map, start);

    for (const auto& [key, members] : map) {
        if (!addresses::range_contains(key.range, range))
            continue;
        chosen_ = members;
        has_chosen_ = true;
        for (const group_member_t& member : members)
            if (member.color == attach_color_e)
                members_.push_back(member.vertex);
        if (debug_level > 0) {
            {
                debug_line_t line;
                line.put_ascii("\nPlate/Camera list for group ");
                put_description(line, plant, group_);
            }
            {
                debug_line_t line;
                line.put_ascii("Addresses: (");
                put_hex8(line, range.first);
                line.put_ascii(" - ");
                put_hex8(line, range.second);
                line.put_ascii(") valid for (");
                put_hex8(line, key.range.first);
                line.put_ascii(" - ");
                put_hex8(line, key.range.second);
                line.put_ascii(")");
            }
            for (const group_member_t& member : members) {
                debug_line_t line;
                put_description(line, plant, member.vertex);
                line.put_ascii(", addr = ");
                line.put_uint(member.address, 10);
                line.put_ascii(", extra = ");
                line.put_int(member.extra, 10);
                line.put_ascii(", weight = ");
                line.put_uint(member.address + static_cast<std::uint32_t>(member.extra), 10);
            }
        }
        break;
    }
    return members_ != before;
}

} // namespace plant

namespace net {

void write_group_key(packet_t& packet, const plant::group_key_t& key)
{
    packet_put_le32(packet, key.range.first);
    packet_put_le32(packet, key.range.second);
}

} // namespace net

namespace doc {

using plant::category_t;

namespace {

int debug_level() { return opt::debug_level.get(); }

vertex_handle_t containment_parent(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? plant::find_parent_node(plant, vertex, plant::tree_categories()) : nullptr;
}

plant::category_mask_t attach_categories_of(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return vertex && plant.contains(vertex) ? plant.data(vertex).attach_categories() : plant::category_mask_t();
}

bool is_pad(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return plant.data(vertex).type() == plant::pad_e;
}

std::wstring type_key_of(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return vertex && plant.contains(vertex) ? vertex_type_key(&plant.data(vertex)) : std::wstring();
}

// The vertex is `root` or lies below it in the containment tree.
bool in_subtree(const plant::plant_t& plant, vertex_handle_t vertex, vertex_handle_t root)
{
    return is_self_or_ancestor(plant, root, vertex, plant::tree_categories());
}

// Calls fn for v and every vertex below it in the containment tree, depth first, children
// in the order collect_child_nodes gives; each vertex once.
void for_each_in_subtree(const plant::plant_t& plant, vertex_handle_t v, const std::function<void(vertex_handle_t)>& fn)
{
    std::vector<vertex_handle_t> stack{v};
    std::set<vertex_handle_t> seen;
    while (!stack.empty()) {
        vertex_handle_t at = stack.back();
        stack.pop_back();
        if (!seen.insert(at).second)
            continue;
        fn(at);
        plant::vertex_list_t children;
        plant::collect_child_nodes(plant, at, plant::tree_categories(), children);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

void trace_line(const std::string& text)
{
    debug_line_t line;
    line.put_ascii(text.c_str());
}

} // namespace

update_strategy_t* link_strategy(category_t category)
{
    return physical_parent_update_strategy_t::for_category(category);
}

plant::category_mask_t unit_link_categories()
{
    return plant::make_mask({plant::user_group_e, plant::user_visible_e, plant::badge_reader_e, plant::selfact_e});
}

bool run_unit_action(document_t& document, const std::function<void()>& action)
{
    transaction_t transaction(document);
    try {
        action();
    } catch (const document_exception_t& error) {
        // Its message rolls the open transaction back first.
        std::wstring text = error.message(document);
        transaction.revert();
        msg_box_t(mb_ok_e) << text;
        return false;
    } catch (const std::exception& error) {
        transaction.revert();
        msg_box_t(mb_ok_e) << from_utf8(error.what());
        return false;
    }
    transaction.commit();
    return true;
}

// ---- connections -----------------------------------------------------------------------------

dragndrop_handler_connect_t::dragndrop_handler_connect_t(document_t& document, const plant::category_mask_t& mask)
    : document_(document), mask_(mask)
{
}

bool dragndrop_handler_connect_t::set_root(vertex_handle_t vertex)
{
    root_ = vertex;
    has_data_ = vertex && (attach_categories_of(document_.plant_, vertex) & mask_).any();
    return has_data_;
}

int dragndrop_handler_connect_t::accepts(vertex_handle_t target)
{
    const plant::plant_t& plant = document_.plant_;
    if (!has_data_ || !target || !plant.contains(target) || !plant.contains(root_))
        return 0;
    plant::category_mask_t categories;
    if (is_pad(plant, target)) {
        categories = plant::category_mask_t(plant.data(target).category());
        target = plant.get_pad_owner(target);
    } else {
        categories = plant::get_free_categories(plant, target) & mask_;
    }
    plant::category_mask_t result = attach_categories_of(plant, root_) & categories & mask_;
    result = restrict_tarn_link_categories(plant, result, target, root_);
    for (int c = 0; c < plant::category_count; ++c)
        if (result.test(static_cast<unsigned>(c)))
            return c;
    return 0;
}

plant::category_mask_t dragndrop_handler_connect_t::drop(vertex_handle_t target)
{
    const plant::plant_t& plant = document_.plant_;
    if (!has_data_ || !target || !plant.contains(target) || !plant.contains(root_))
        return {};
    plant::category_mask_t categories =
        attach_categories_of(plant, root_) & plant::get_free_categories(plant, target) & mask_;
    if (is_pad(plant, target)) {
        const category_t category = plant.data(target).category();
        categories = plant::category_mask_t(category);
        target = plant.get_pad_owner(target);
        if (category == plant::user_visible_e && plant.find_pad(target, plant::selfact_e)) {
            categories.set(plant::user_group_e);
            const std::wstring key = L"visible_callable_default";
            const std::wstring text =
                translate_string(L"When adding users on plate index they are automatically added to called ones.");
            if (auto& hook = plant::unit_link_services().optional_message)
                hook(key, text);
            else
                gui::show_optional_message(key, text);
        }
    }
    return make_connection(target, categories);
}

plant::category_mask_t dragndrop_handler_connect_t::make_connection(vertex_handle_t target,
                                                                    plant::category_mask_t mask)
{
    plant::plant_t& plant = document_.plant_;
    mask = restrict_tarn_link_categories(plant, mask, target, root_);
    plant::category_mask_t connected;
    for (int c = 0; c < plant::category_count; ++c) {
        if (!mask.test(static_cast<unsigned>(c)))
            continue;
        const auto category = static_cast<category_t>(c);
        update_strategy_t* strategy = link_strategy(category);
        for (vertex_handle_t pad : plant.find_pads(target, category)) {
            connected.set(category);
            if (debug_level() > 0)
                trace_line("Making connection " + plant::category_name(category));
            // The links and exclusion links of the root's sub-tree go, but for the root's own link.
            std::vector<plant::edge_handle_t> doomed;
            for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
                const std::int32_t color = plant.edge_color(*it);
                if (color == plant::own_pad_color_e)
                    continue;
                vertex_handle_t other = plant.far_end(*it);
                if (in_subtree(plant, other, root_) && (color == plant::side_link_color_e || other != root_))
                    doomed.push_back(*it);
            }
            for (const plant::edge_handle_t& edge : doomed)
                document_.remove_edge(edge, strategy);
            // The nearest vertex of the root's chain with an edge to the pad decides.
            bool covered = false;
            std::size_t steps = plant.num_vertices() + 1;
            for (vertex_handle_t at = root_; at && steps; --steps, at = containment_parent(plant, at)) {
                plant::edge_handle_t edge;
                if (plant::find_edge(plant, pad, at, edge)) {
                    covered = plant.graph()[edge].color == plant::attach_color_e;
                    break;
                }
            }
            if (!covered)
                document_.add_edge(pad, root_, 0, plant::attach_color_e, strategy);
        }
    }
    return connected;
}

plant::category_mask_t complete_unit_drop(document_t& document, dragndrop_handler_connect_t& handler,
                                          vertex_handle_t target, vertex_handle_t plate)
{
    plant::category_mask_t connected;
    run_unit_action(document, [&] {
        connected = handler.drop(target);
        // Call keys go with every call link made, whatever else the drop linked.
        if (connected.test(plant::user_group_e) && plate && document.plant_.contains(plate)) {
            vertex_handle_t pad = document.plant_.find_pad(plate, plant::user_group_e);
            if (pad)
                plant::assign_unit_call_keys(document, handler.root(), document.plant_.get_pad_owner(pad), true,
                                             nullptr);
        }
    });
    return connected;
}

// ---- link toggles --------------------------------------------------------------------------

bool link_allowed(const plant::plant_t& plant, vertex_handle_t root, vertex_handle_t v, category_t c)
{
    if (!root || !v || !plant.contains(root) || !plant.contains(v) || c < 0 || c >= 96)
        return false;
    plant::category_mask_t result = plant::get_free_categories(plant, root) & plant.data(v).attach_categories();
    result = restrict_tarn_link_categories(plant, result, root, v);
    return result.test(static_cast<unsigned>(c));
}

void remove_links(document_t& document, vertex_handle_t pad, vertex_handle_t v, category_t c)
{
    plant::plant_t& plant = document.plant_;
    std::vector<std::pair<plant::edge_handle_t, vertex_handle_t>> edges;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.edge_color(*it) != plant::own_pad_color_e)
            edges.emplace_back(*it, plant.far_end(*it));
    update_strategy_t* strategy = link_strategy(c);
    for_each_in_subtree(plant, v, [&](vertex_handle_t at) {
        for (auto& [edge, other] : edges) {
            if (other != at)
                continue;
            document.remove_edge(edge, strategy);
            other = nullptr;
        }
        if (debug_level() > 0)
            trace_line("remove_links " + describe_vertex(plant, at) + "\n");
    });
}

void link_to_pad(document_t& document, vertex_handle_t pad, vertex_handle_t v, category_t c)
{
    if (!pad)
        return;
    plant::plant_t& plant = document.plant_;
    remove_links(document, pad, v, c);
    plant::edge_handle_t edge;
    if (!plant::find_edge(plant, pad, v, edge))
        document.add_edge(pad, v, 0, plant::attach_color_e, link_strategy(c));
    if (c == plant::user_group_e)
        plant::assign_unit_call_keys(document, v, plant.get_pad_owner(pad), true, nullptr);
}

void exclude_from_pad(document_t& document, vertex_handle_t pad, vertex_handle_t v, category_t c)
{
    if (!pad)
        return;
    plant::plant_t& plant = document.plant_;
    remove_links(document, pad, v, c);
    if (v != plant::find_root_node(plant))
        document.add_edge(pad, v, 0, plant::side_link_color_e, link_strategy(c));
    if (c == plant::user_group_e)
        plant::assign_unit_call_keys(document, v, plant.get_pad_owner(pad), false, link_strategy(c));
}

void add_link(document_t& document, vertex_handle_t root, vertex_handle_t v, category_t c)
{
    plant::plant_t& plant = document.plant_;
    link_to_pad(document, plant.find_pad(root, c), v, c);
    if (c == plant::user_visible_e)
        link_to_pad(document, plant.find_pad(root, plant::user_group_e), v, plant::user_group_e);
}

void remove_link(document_t& document, vertex_handle_t root, vertex_handle_t v, category_t c)
{
    plant::plant_t& plant = document.plant_;
    vertex_handle_t pad = plant.find_pad(root, c);
    vertex_handle_t cut = v;
    if (!pad && c == plant::selfact_e) {
        // The root is a group: the plate or camera stops being activated by it.
        pad = plant.find_pad(v, plant::selfact_e);
        cut = root;
    }
    if (debug_level() > 0)
        trace_line("Removing link from user_root = " + describe_vertex(plant, pad) + " to vertex " +
                   describe_vertex(plant, cut));
    exclude_from_pad(document, pad, cut, c);
    if (c == plant::user_group_e)
        exclude_from_pad(document, plant.find_pad(root, plant::user_visible_e), cut, plant::user_visible_e);
}

// ---- users' own index pads -------------------------------------------------------------------

const std::vector<std::wstring>& privacy_type_keys()
{
    static const std::vector<std::wstring> keys{L"user-ip", L"area", L"block-ip", L"sub-ip", L"users", L"brakka-loc"};
    return keys;
}

bool offers_unit_privacy(const plant::plant_t& plant, vertex_handle_t v)
{
    const std::wstring key = type_key_of(plant, v);
    const auto& keys = privacy_type_keys();
    return !key.empty() && std::find(keys.begin() + 1, keys.end(), key) != keys.end();
}

bool offers_visibility_rules(const plant::plant_t& plant, vertex_handle_t v)
{
    const std::wstring key = type_key_of(plant, v);
    const auto& keys = privacy_type_keys();
    return !key.empty() && std::find(keys.begin(), keys.end(), key) != keys.end();
}

vertex_handle_t add_visibility_pad(document_t& document, vertex_handle_t v)
{
    vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::user_visible_e, 16));
    document.add_edge(v, pad, 0, plant::own_pad_color_e, nullptr);
    if (type_key_of(document.plant_, v) == L"user-ip")
        document.add_edge(pad, v, 0, plant::attach_color_e, nullptr);
    return pad;
}

void set_privacy_recursive(document_t& document, vertex_handle_t v, bool on)
{
    plant::plant_t& plant = document.plant_;
    for_each_in_subtree(plant, v, [&](vertex_handle_t at) {
        if (type_key_of(plant, at) != L"user-ip")
            return;
        vertex_handle_t pad = plant.find_pad(at, plant::user_visible_e);
        if (pad && !on)
            document.delete_node(pad, true);
        else if (!pad && on)
            add_visibility_pad(document, at);
    });
}

void toggle_visibility_rules(document_t& document, vertex_handle_t v)
{
    if (vertex_handle_t pad = document.plant_.find_pad(v, plant::user_visible_e))
        document.delete_node(pad, true);
    else
        add_visibility_pad(document, v);
}

// ---- self-activation order -----------------------------------------------------------------

bool move_activation(document_t& document, const plant::selfact_list_t& list, vertex_handle_t v, bool up)
{
    const auto& members = list.chosen();
    auto at = std::find_if(members.begin(), members.end(), [v](const plant::group_member_t& m) { return m.vertex == v; });
    if (at == members.end())
        return false;
    const plant::group_member_t* neighbour = nullptr;
    if (up) {
        for (auto it = at; it != members.begin() && !neighbour;) {
            --it;
            if (it->color == plant::attach_color_e)
                neighbour = &*it;
        }
    } else {
        for (auto it = at + 1; it != members.end() && !neighbour; ++it)
            if (it->color == plant::attach_color_e)
                neighbour = &*it;
    }
    if (!neighbour) {
        status_msg_t(1) << translate_string(L"No device to swap.");
        return false;
    }
    return up ? swap_activation_order(document, *neighbour, *at, list.group())
              : swap_activation_order(document, *at, *neighbour, list.group());
}

namespace {

// The group lies under a Tarn block with no Plim-bus device between them.
bool under_tarn_block(const plant::plant_t& plant, vertex_handle_t group)
{
    std::size_t steps = plant.num_vertices() + 1;
    for (vertex_handle_t at = group; at && steps; --steps, at = containment_parent(plant, at)) {
        const device_type_info_t* type = plant.data(at).get_device_type_info();
        if (!type)
            return false;
        if (type->get_type_key() == L"block_tarn")
            return true;
        if (type->get_system_kind().test(kind_plim_e))
            return false;
    }
    return false;
}

} // namespace

bool swap_activation_order(document_t& document, const plant::group_member_t& a, const plant::group_member_t& b,
                           vertex_handle_t group)
{
    if (a.tarn != b.tarn) {
        msg_box_t(mb_ok_e) << translate_string(L"Cannot change self-activation order.") << L"\n"
                           << translate_string(L"Tarn devices comes always before Zefra ones.");
        return false;
    }
    if (!a.tarn && under_tarn_block(document.plant_, group)) {
        msg_box_t(mb_ok_e) << translate_string(L"Cannot change self-activation order for Zefra device on Tarn blocks.")
                           << L"\n" << translate_string(L"Self activation order is inherited from Zefra block");
        return false;
    }
    const std::int64_t d = std::int64_t(b.weight()) - a.weight();
    remap_activation_link(document, group, a, static_cast<std::int32_t>(d));
    remap_activation_link(document, group, b, d == 0 ? -1 : static_cast<std::int32_t>(-d));
    return true;
}

void remap_activation_link(document_t& document, vertex_handle_t group, const plant::group_member_t& member,
                           std::int32_t delta)
{
    plant::plant_t& plant = document.plant_;
    auto [u, v] = plant.get_edge_ends(member.link);
    vertex_handle_t pad = is_pad(plant, u) ? u : v;
    if (u == group || v == group)
        document.remove_edge(member.link, nullptr);
    if (debug_level() > 0)
        trace_line("Remapping edge from block " + describe_vertex(plant, group) + " to " +
                   describe_vertex(plant, plant.get_pad_owner(pad)));
    document.add_edge(pad, group, member.extra + delta, member.color, link_strategy(plant::selfact_e));
}

} // namespace doc
