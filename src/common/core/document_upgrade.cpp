#include "core/document_upgrade.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/offered_types.hpp"
#include "core/tree_walker.hpp"

namespace doc {

using plant::category_t;
using plant::pad_address_t;
using plant::vertex_list_t;

namespace {

// ---- the address-pad table ---------------------------------------------------------------------

constexpr address_pad_spec_t none{0, 0};

const address_pad_entry_t addresses_0[] = {
    {L"devroot", {{0, 3}, {3, 5}, {8, 8}, {16, 8}}},
    {L"server_sip", {{16, 2}, none, none, none}},
    {L"brakka-sip", {{16, 2}, none, none, none}},
    {L"area", {{16, 1}, none, none, none}},
    {L"block_ossel", {{0, 3}, {3, 5}, {8, 8}, none}},
    {L"block_plim", {{0, 3}, {3, 5}, none, none}},
    {L"block_tarn", {{0, 3}, {3, 5}, none, none}},
    {L"users", {{0, 3}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t addresses_1[] = {
    {L"devroot", {{8, 8}, none, none, none}},
    {L"server_sip", {{0, 4}, {4, 2}, {6, 2}, none}},
    {L"area", {{0, 4}, {4, 3}, none, none}},
    {L"porter_group", {{0, 4}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t addresses_2[] = {
    {L"devroot", {{0, 8}, {8, 8}, none, none}},
    {L"server_sip", {{0, 8}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

// Categories 3, 5, 6, 11 and 12.
const address_pad_entry_t addresses_3[] = {
    {L"devroot", {{0, 8}, {8, 8}, none, none}},
    {L"server_sip", {{7, 1}, {8, 2}, none, none}},
    {L"brakka-sip", {{7, 1}, {8, 2}, none, none}},
    {L"area", {{7, 1}, none, none, none}},
    {L"block_plim", {{0, 2}, {2, 2}, {4, 3}, none}},
    {L"block_tarn", {{0, 2}, {2, 2}, none, none}},
    {L"users", {{0, 2}, none, none, none}},
    {L"block-ip", {{2, 5}, none, none, none}},
    {L"sub-ip", {{0, 2}, none, none, none}},
    {L"brakka-loc", {{0, 2}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

// Category 3's list without "brakka-sip".
const address_pad_entry_t addresses_4[] = {
    {L"devroot", {{0, 8}, {8, 8}, none, none}},
    {L"server_sip", {{7, 1}, {8, 2}, none, none}},
    {L"area", {{7, 1}, none, none, none}},
    {L"block_plim", {{0, 2}, {2, 2}, {4, 3}, none}},
    {L"block_tarn", {{0, 2}, {2, 2}, none, none}},
    {L"users", {{0, 2}, none, none, none}},
    {L"block-ip", {{2, 5}, none, none, none}},
    {L"sub-ip", {{0, 2}, none, none, none}},
    {L"brakka-loc", {{0, 2}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t addresses_7[] = {
    {L"devroot", {{6, 10}, none, none, none}},
    {L"server_sip", {{5, 1}, none, none, none}},
    {L"brakka-sip", {{5, 1}, none, none, none}},
    {L"area", {{0, 2}, {2, 3}, {5, 1}, none}},
    {L"block-ip", {{0, 2}, {2, 3}, none, none}},
    {L"sub-ip", {{0, 2}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t addresses_8[] = {
    {L"devroot", {{8, 8}, none, none, none}},
    {L"server_sip", {{0, 4}, {4, 4}, none, none}},
    {L"brakka-sip", {{0, 4}, {4, 4}, none, none}},
    {L"area", {{0, 4}, {4, 2}, none, none}},
    {L"block-ip", {{0, 4}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t addresses_9[] = {
    {L"devroot", {{8, 8}, none, none, none}},
    {L"server_sip", {{7, 1}, none, none, none}},
    {L"brakka-sip", {{7, 1}, none, none, none}},
    {L"area", {{7, 1}, none, none, none}},
    {L"sip_gw_blk", {{0, 4}, none, none, none}},
    {L"sip_gw_dev", {{4, 3}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t addresses_10[] = {
    {L"devroot", {{0, 8}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t addresses_13[] = {
    {L"devroot", {{0, 2}, {2, 2}, {4, 2}, {6, 10}}},
    {L"server_sip", {{0, 2}, {2, 2}, {4, 2}, none}},
    {L"brakka-sip", {{0, 2}, {2, 2}, {4, 2}, none}},
    {L"area", {{0, 2}, {2, 2}, {4, 1}, none}},
    {L"block-ip", {{0, 2}, {2, 2}, none, none}},
    {L"sub-ip", {{0, 2}, none, none, none}},
    {nullptr, {none, none, none, none}},
};

const address_pad_entry_t* const address_lists[plant::addresses::address_category_count] = {
    addresses_0, addresses_1, addresses_2, addresses_3, addresses_4, addresses_3, addresses_3,
    addresses_7, addresses_8, addresses_9, addresses_10, addresses_3, addresses_3, addresses_13,
};

// ---- the upgrade rules -------------------------------------------------------------------------

constexpr pad_rule_t no_pads{plant::none_e, 0};

const upgrade_rule_t rules[] = {
    {L"area", nullptr, {{plant::ext_gateway_e, 16}, no_pads}, nullptr},
    {L"block_ossel", fixup_block_ossel, {no_pads, no_pads}, nullptr},
    {L"block-ip", fixup_block_ip, {{plant::ext_gateway_e, 16}, no_pads}, nullptr},
    {L"block_plim", nullptr, {no_pads, no_pads}, nullptr},
    {L"block_tarn", nullptr, {no_pads, no_pads}, nullptr},
    {L"devroot", fixup_devroot, {no_pads, no_pads}, nullptr},
    {L"porter_sip", fixup_porter_sip, {no_pads, no_pads}, nullptr},
    {L"porter_group", nullptr, {no_pads, no_pads}, nullptr},
    {L"server_sip", fixup_server_sip, {no_pads, no_pads}, nullptr},
    {L"sip_gw_blk", nullptr, {no_pads, no_pads}, nullptr},
    {L"sip_gw_dev", nullptr, {no_pads, no_pads}, nullptr},
    {L"sub-ip", nullptr, {no_pads, no_pads}, nullptr},
    {L"users", fixup_users, {no_pads, no_pads}, nullptr},
    {L"user-ip", nullptr, {{plant::tarnusers_e, 1}, no_pads}, nullptr},
    {L"plate_vrel_a", nullptr, {{plant::tradesman_e, 1}, {plant::module_hrn2_e, 1}}, nullptr},
    {L"plate_vrel_av", nullptr, {{plant::tradesman_e, 1}, {plant::module_hrn2_e, 1}}, nullptr},
    {nullptr, nullptr, {no_pads, no_pads}, nullptr},
};

// ---- helpers ---------------------------------------------------------------------------------

// The plain strategy flags nothing: the structural repairs of the upgrade do not make
// devices due for programming on their own.
update_strategy_t* no_strategy() { return &update_strategy_t::instance(); }

void trace_node_line(const wchar_t* text, const plant::plant_t& plant, vertex_handle_t vertex)
{
    std::wstring line = text;
    line += from_utf8(describe_vertex(plant, vertex));
    line += L'\n';
    debug_trace(line.c_str(), line.size());
}

// The description's categories must strictly increase up to the terminator.
void check_description_order(const address_description_t* info)
{
    if (!(info->range == addr_range_last_e || info[0].range < info[1].range))
        stdext::assertion_failed(
            "info->range == pad_address_t::addr_range_last_e || info[0].range < info[1].range");
}

// Adds the description record's pads to the node, in the order the record lists them.
void create_address_pads(document_t& document, vertex_handle_t node, const address_description_t& record)
{
    const unsigned n = count_pad_specs(record);
    for (unsigned i = 0; i < n; ++i) {
        auto pad = boost::make_shared<pad_address_t>(record.pads[i].bits_per_block, record.pads[i].bits_per_level,
                                                     record.range);
        vertex_handle_t vertex = document.add_vertex(pad);
        document.add_edge(node, vertex, 0, plant::own_pad_color_e, no_strategy());
    }
}

// Adds a plain pad of the category and capacity to the node.
vertex_handle_t add_own_pad(document_t& document, vertex_handle_t node, category_t category, std::uint32_t degree)
{
    vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
    document.add_edge(node, pad, 0, plant::own_pad_color_e, no_strategy());
    return pad;
}

const plant::node_named_t* as_named(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return dynamic_cast<const plant::node_named_t*>(&plant.data(vertex));
}

void apply_rule(document_t& document, vertex_handle_t vertex, const upgrade_rule_t& rule)
{
    if (rule.fixup)
        rule.fixup(document, vertex);
    if (rule.address)
        clean_allocators(document, vertex, rule.address);
    if (rule.pads[0].category != plant::none_e)
        fix_pad_capacities(document, vertex, rule.pads);
}

void upgrade_subtree_of(document_t& document, vertex_handle_t vertex)
{
    auto data = document.plant_.get_vertex_data(vertex);
    LZ_ASSERT(data);
    device_type_info_t* type = data->get_device_type_info();
    if (!type)
        return;
    upgrade_rule_t rule{};
    if (find_upgrade_rule(type->get_type_key(), rule))
        apply_rule(document, vertex, rule);
    vertex_list_t children;
    plant::collect_child_nodes(document.plant_, vertex, plant::tree_categories(), children);
    for (vertex_handle_t child : children)
        upgrade_subtree_of(document, child);
}

} // namespace

// ---- tables ------------------------------------------------------------------------------------

const upgrade_rule_t* upgrade_rules() { return rules; }

const address_pad_entry_t* address_pad_table(unsigned category)
{
    return category < plant::addresses::address_category_count ? address_lists[category] : nullptr;
}

unsigned count_pad_specs(const address_description_t& record)
{
    unsigned n = 0;
    while (n < 4 && !record.pads[n].empty())
        ++n;
    return n;
}

upgrade_services_t& upgrade_services()
{
    static upgrade_services_t services;
    return services;
}

// ---- lookups -----------------------------------------------------------------------------------

const address_description_t* get_address_description(const std::wstring& key)
{
    // Filled once per key and kept until the process ends; the pointers handed out stay
    // valid because entries are never changed or removed.
    static std::map<std::wstring, std::vector<address_description_t>> cache;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    auto pos = cache.find(key);
    if (pos == cache.end()) {
        std::vector<address_description_t> description;
        for (unsigned category = 0; category < plant::addresses::address_category_count; ++category) {
            for (const address_pad_entry_t* entry = address_lists[category]; entry->key; ++entry) {
                if (key != entry->key)
                    continue;
                address_description_t record{category, {}};
                std::copy(std::begin(entry->pads), std::end(entry->pads), record.pads);
                description.push_back(record);
            }
        }
        if (!description.empty())
            description.push_back(address_description_t{addr_range_last_e, {none, none, none, none}});
        pos = cache.emplace(key, std::move(description)).first;
    }
    return pos->second.empty() ? nullptr : pos->second.data();
}

bool find_upgrade_rule(const std::wstring& key, upgrade_rule_t& out)
{
    out.fixup = nullptr;
    out.pads[0].category = plant::none_e;
    for (const upgrade_rule_t* rule = rules; rule->key; ++rule) {
        if (key == rule->key) {
            out = *rule;
            break;
        }
    }
    out.address = get_address_description(key);
    return out.address != nullptr || out.fixup != nullptr || out.pads[0].category != plant::none_e;
}

// ---- upgrade -----------------------------------------------------------------------------------

bool upgrade_plant(document_t& document)
{
    plant::plant_t& plant = document.plant_;
    vertex_handle_t root = plant::find_root_node(plant);
    if (!root)
        return false;
    upgrade_services().number_pad_levels(plant, root);

    struct match_t {
        vertex_handle_t vertex;
        upgrade_rule_t rule;
    };
    std::vector<match_t> matches;
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        auto data = plant.get_vertex_data(*it);
        LZ_ASSERT(data);
        device_type_info_t* type = data->get_device_type_info();
        if (!type)
            continue;
        upgrade_rule_t rule{};
        if (find_upgrade_rule(type->get_type_key(), rule) && is_linked_to_root(plant, *it, data.get()))
            matches.push_back(match_t{*it, rule});
    }

    bool changed = false;
    vertex_list_t reallocate;
    for (const match_t& match : matches) {
        if (match.rule.fixup && match.rule.fixup(document, match.vertex))
            changed = true;
        if (match.rule.address && clean_allocators(document, match.vertex, match.rule.address))
            reallocate.push_back(match.vertex);
        if (match.rule.pads[0].category != plant::none_e)
            fix_pad_capacities(document, match.vertex, match.rule.pads);
    }

    if (!reallocate.empty()) {
        plant::tree_walk_categories_t walker(plant::tree_categories());
        for (vertex_handle_t vertex : reallocate)
            upgrade_services().allocate_addresses(document, walker, vertex);
    }
    return changed;
}

void upgrade_node(document_t& document, vertex_handle_t node, const std::wstring& key)
{
    upgrade_rule_t rule{};
    find_upgrade_rule(key, rule);
    if (rule.address)
        clean_allocators(document, node, rule.address);
}

void upgrade_subtree(document_t& document, vertex_handle_t vertex) { upgrade_subtree_of(document, vertex); }

// ---- steps -------------------------------------------------------------------------------------

bool address_pad_order(const existing_pad_t& a, const existing_pad_t& b)
{
    if (a.range != b.range)
        return a.range < b.range;
    if (a.pad->bits_per_block_ != b.pad->bits_per_block_)
        return a.pad->bits_per_block_ < b.pad->bits_per_block_;
    return a.edges > b.edges;
}

bool same_address_block(const existing_pad_t& a, const existing_pad_t& b)
{
    return a.range == b.range && a.pad->bits_per_block_ == b.pad->bits_per_block_;
}

std::vector<existing_pad_t> collect_address_pads(const plant::plant_t& plant, vertex_handle_t node)
{
    std::vector<existing_pad_t> pads;
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it) {
        if (plant.edge_color(*it) != plant::own_pad_color_e)
            continue;
        vertex_handle_t vertex = plant.far_end(*it);
        if (auto* pad = dynamic_cast<const pad_address_t*>(&plant.data(vertex)))
            pads.push_back(existing_pad_t{pad, plant::addresses::get_address_category(pad->start_), vertex,
                                          plant.get_degree(vertex)});
    }
    std::stable_sort(pads.begin(), pads.end(), address_pad_order);
    return pads;
}

bool clean_allocators(document_t& document, vertex_handle_t node, const address_description_t* description)
{
    if (!description)
        return false;
    plant::plant_t& plant = document.plant_;

    // A root in a plant without Ossel blocks keeps at most three pads in its first category.
    std::vector<address_description_t> root_copy;
    const plant::node_named_t* named = as_named(plant, node);
    if (named && named->get_type_name() == L"devroot" && !document_offers_block_ossel(document)) {
        for (const address_description_t* record = description;; ++record) {
            root_copy.push_back(*record);
            if (record->range == addr_range_last_e)
                break;
        }
        root_copy.front().pads[3] = none;
        description = root_copy.data();
    }

    bool changed = false;
    std::vector<existing_pad_t> kept;
    vertex_list_t removed;
    for (const existing_pad_t& pad : collect_address_pads(plant, node)) {
        if (!kept.empty() && same_address_block(pad, kept.back())) {
            removed.push_back(pad.vertex);
            changed = true;
        } else {
            kept.push_back(pad);
        }
    }

    const address_description_t* d = description;
    std::size_t e = 0;
    while (e < kept.size() || d->range != addr_range_last_e) {
        const unsigned n = count_pad_specs(*d);
        const unsigned c = e < kept.size() ? kept[e].range : addr_range_last_e;
        if (c < d->range || n == 0) {
            removed.push_back(kept[e].vertex);
            changed = true;
            ++e;
        } else if (d->range < c) {
            create_address_pads(document, node, *d);
            changed = true;
            check_description_order(d);
            ++d;
        } else {
            std::size_t k = 0;
            while (e + k < kept.size() && kept[e + k].range == c)
                ++k;
            const existing_pad_t& first = kept[e];
            if (k != n || first.pad->bits_per_level_ + first.pad->bits_per_block_ < d->pads[0].size_bits()) {
                create_address_pads(document, node, *d);
                for (std::size_t i = 0; i < k; ++i)
                    removed.push_back(kept[e + i].vertex);
                changed = true;
            }
            e += k;
            check_description_order(d);
            ++d;
        }
    }

    if (!removed.empty()) {
        trace_node_line(L"Cleaning allocators for node ", plant, node);
        clean_addresses(document, removed);
    }
    return changed;
}

void clean_addresses(document_t& document, const vertex_list_t& pads)
{
    plant::plant_t& plant = document.plant_;
    for (vertex_handle_t pad : pads) {
        vertex_list_t attached;
        for (plant::typed_neighbour_iterator_t<plant::node_addressable_t> it(plant, pad, plant::attach_color_e); it;
             ++it)
            attached.push_back(it.vertex());
        for (vertex_handle_t vertex : attached) {
            trace_node_line(L"Cleaning address for node ", plant, vertex);
            auto& node = dynamic_cast<plant::node_addressable_t&>(plant.data(vertex));
            const std::uint32_t start = plant::addresses::get_range_start(node.get_address());
            auto command = std::make_shared<command_value_update_t<plant::node_addressable_t, std::uint32_t>>(
                vertex,
                [](plant::node_addressable_t& target, std::uint32_t address) {
                    const std::uint32_t previous = target.get_address();
                    target.set_address(address);
                    return previous;
                },
                start);
            document.run_command(command);
        }
        document.delete_node(pad, true);
    }
}

void clean_legacy_allocators(document_t& document, vertex_handle_t node, unsigned category)
{
    plant::plant_t& plant = document.plant_;
    const std::vector<existing_pad_t> pads = collect_address_pads(plant, node);
    for (const existing_pad_t& pad : pads)
        if (pad.range == category)
            return;
    trace_node_line(L"Cleaning legacy allocators for node ", plant, node);
    vertex_list_t vertices;
    for (const existing_pad_t& pad : pads)
        vertices.push_back(pad.vertex);
    clean_addresses(document, vertices);
}

void fix_pad_capacities(document_t& document, vertex_handle_t node, const pad_rule_t* rules_list)
{
    plant::plant_t& plant = document.plant_;
    for (const pad_rule_t* rule = rules_list; rule->category != plant::none_e; ++rule) {
        vertex_handle_t pad = plant.find_pad(node, rule->category);
        if (pad) {
            if (plant.data(pad).degree() != rule->capacity)
                document.update_vertex(pad, boost::make_shared<plant::pad_t>(rule->category, rule->capacity),
                                       no_strategy());
        } else {
            add_own_pad(document, node, rule->category, rule->capacity);
        }
    }
}

bool move_pad(document_t& document, vertex_handle_t from, vertex_handle_t to, category_t category)
{
    plant::plant_t& plant = document.plant_;
    vertex_handle_t pad = plant.find_pad(from, category);
    if (!pad)
        return false;
    plant::edge_handle_t edge;
    if (plant::find_edge(plant, from, pad, edge))
        document.remove_edge(edge, no_strategy());
    document.add_edge(to, pad, 0, plant::own_pad_color_e, no_strategy());
    return true;
}

// ---- fix-ups of the IP device types --------------------------------------------------------------

bool is_kit_plant(const document_t& document)
{
    // Told by the table itself, not by its rows (the LAN table offers the Ossel too).
    return document.get_device_types() != nullptr &&
           document.get_device_types() == offered_type_table(place_ossel_kit_e);
}

const pad_rule_t* kit_ossel_user_pads()
{
    // The rows the kit table draws under its Ossel: IP units (46; their receivers follow the
    // unit's own pad), Kestro units (75), the gateway's own Ethernet and Wi-Fi sides (73, 74;
    // one each, as a Kestro unit has), each side taking the receivers and mobile apps, and the
    // additional names (23).
    static const pad_rule_t pads[] = {{plant::user_ip_e, 128}, {plant::user_kestro_e, 16}, {plant::user_kestro_eth_e, 1}, {plant::user_kestro_wifi_e, 1}, {plant::badge_group_e, 16}, {plant::none_e, 0}};
    return pads;
}

bool fixup_block_ossel(document_t& document, vertex_handle_t node)
{
    plant::vertex_data_t& data = document.plant_.data(node);
    data.add_attach_category(plant::user_visible_e);
    data.add_attach_category(plant::user_group_e);
    data.add_attach_category(plant::selfact_e);
    data.add_attach_category(plant::badge_reader_e);
    // A kit plant saved before its gateway held users: the missing user pads are added; a pad
    // the gateway already owns keeps its capacity and what hangs on it.
    if (is_kit_plant(document))
        for (const pad_rule_t* rule = kit_ossel_user_pads(); rule->category != plant::none_e; ++rule)
            if (!document.plant_.find_pad(node, rule->category))
                add_own_pad(document, node, rule->category, rule->capacity);
    return false;
}

bool fixup_block_ip(document_t& document, vertex_handle_t node)
{
    document.plant_.data(node).add_attach_category(plant::ipplant_e);
    return false;
}

bool fixup_devroot(document_t& document, vertex_handle_t node)
{
    if (document_offers_block_ossel(document)) {
        const pad_rule_t server_pads[] = {{plant::server_sip_e, 8}, {plant::none_e, 0}};
        fix_pad_capacities(document, node, server_pads);
        clean_legacy_allocators(document, node, 10);
    }
    return false;
}

bool fixup_users(document_t& document, vertex_handle_t node)
{
    if (document.plant_.find_pad(node, plant::user_visible_e))
        return false;
    vertex_handle_t pad = add_own_pad(document, node, plant::user_visible_e, 64);
    document.add_edge(pad, node, 0, plant::attach_color_e, no_strategy());
    return false;
}

bool fixup_porter_sip(document_t& document, vertex_handle_t node)
{
    if (document.plant_.find_pad(node, plant::user_visible_e))
        return false;
    add_own_pad(document, node, plant::user_visible_e, 64);
    vertex_handle_t parent = plant::find_parent_node(document.plant_, node, plant::tree_categories());
    upgrade_services().link_porter_areas(document, node, parent);
    return false;
}

bool fixup_server_sip(document_t& document, vertex_handle_t node)
{
    plant::plant_t& plant = document.plant_;
    auto* server = dynamic_cast<plant::node_addressable_t*>(&plant.data(node));
    if (!server || plant::addresses::get_address_category(server->get_address()) != 10)
        throw_document_exception(translate(L"Internal address structure corrupted."));

    for (auto [it, end] = plant.incident_edges(node); it != end; ++it) {
        if (plant.edge_color(*it) != plant::attach_color_e)
            continue;
        auto* pad = dynamic_cast<const pad_address_t*>(&plant.data(plant.far_end(*it)));
        if (pad && plant::addresses::get_address_category(pad->start_) != 10) {
            document.remove_edge(*it, no_strategy());
            break;
        }
    }
    clean_legacy_allocators(document, node, 2);

    bool moved = false;
    if (!plant.find_pad(node, plant::ipplant_e)) {
        vertex_handle_t parent = plant::find_parent_node(plant, node, plant::tree_categories());
        if (parent) {
            moved = move_pad(document, parent, node, plant::ipplant_e);
            moved = move_pad(document, parent, node, plant::block_ip_e) || moved;
        }
    }
    return moved;
}

} // namespace doc
