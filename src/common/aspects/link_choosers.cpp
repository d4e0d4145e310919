#include "aspects/link_choosers.hpp"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "aspects/link_candidates.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/view.hpp"
#include "devtypes/io_nodes.hpp"
#include "gui/aspects.hpp"

namespace plant {

namespace {

// The plain chooser packs the edge colour into the low bits of its item values.
constexpr int colour_bits = 2;
constexpr int colour_mask = (1 << colour_bits) - 1;

bool key_in(const plant_t& plant, vertex_handle_t vertex, const type_keys_t& keys)
{
    return vertex && std::find(keys.begin(), keys.end(), get_type_key(plant, vertex)) != keys.end();
}

vertex_handle_t parent_of(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? find_parent_node(plant, vertex, tree_categories()) : nullptr;
}

const type_keys_t ip_panel_keys = {L"plate_ip_a", L"plate_ip_av", L"plate-modip-a", L"plate-modip-av",
                                   L"plate-kelvane"};

void trace_edited(const plant_t& plant, vertex_handle_t vertex)
{
    debug_line_t line;
    line.put('\t');
    line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
}

// The value of the selected item; false when nothing is selected.
bool selected_value(gui::combo_t& combo, int& value)
{
    if (combo.get_selected_index() < 0)
        return false;
    value = combo.get_selected_value();
    return true;
}

} // namespace

// ---- pad links ---------------------------------------------------------------------------------

pad_links_t::pad_links_t(const plant_t& plant, vertex_handle_t node, category_t category)
    : plant_(&plant), node_(node)
{
    pad_ = node ? plant.find_pad(node, category) : nullptr;
    if (!pad_)
        return;
    for (auto [it, end] = plant.incident_edges(pad_); it != end; ++it) {
        if (plant.edge_color(*it) == own_pad_color_e)
            continue;
        vertices_.push_back(plant.far_end(*it));
        edges_.push_back(*it);
    }
}

vertex_handle_t pad_links_t::at(std::size_t index) const
{
    return index < vertices_.size() ? vertices_[index] : nullptr;
}

bool is_pad_59_connected(const plant_t& plant, vertex_handle_t node)
{
    const vertex_handle_t pad = node ? plant.find_pad(node, plate_jw16e_e) : nullptr;
    if (!pad)
        return false;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.edge_color(*it) == attach_color_e)
            return true;
    return false;
}

// ---- predicates ------------------------------------------------------------------------------------

data_pred_t::~data_pred_t() = default;

bool data_pred_t::test(const vertex_data_t&) const { return false; }

typename_pred_t& typename_pred_t::add(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    if (doc::find_device_type(key, factory) && factory)
        if (doc::device_type_info_t* type = factory())
            types_.push_back(type);
    return *this;
}

bool typename_pred_t::test(const vertex_data_t& data) const
{
    doc::device_type_info_t* type = data.get_device_type_info();
    return type && std::find(types_.begin(), types_.end(), type) != types_.end();
}

// ---- item values -------------------------------------------------------------------------------------

int vertex_item_value(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? static_cast<int>(plant.get_vertex_id(vertex)) : 0;
}

vertex_handle_t item_value_vertex(const plant_t& plant, int value)
{
    return value > 0 ? plant.find_vertex(static_cast<std::uint32_t>(value)) : nullptr;
}

// ---- the plain chooser ------------------------------------------------------------------------------

int link_chooser_t::current_value() const
{
    const vertex_handle_t current = links_.current();
    if (!current)
        return 0;
    const plant_t& plant = document_.plant_;
    return (vertex_item_value(plant, current) << colour_bits) | (plant.edge_color(links_.current_edge()) & colour_mask);
}

void link_chooser_t::fill(gui::combo_t& combo) const
{
    const plant_t& plant = document_.plant_;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (!pred_(plant, vertex, data) || !doc::is_linked_to_root(plant, vertex, &data))
            return;
        const int value = vertex_item_value(plant, vertex) << colour_bits;
        if (!contact_state_) {
            combo.append(data.get_name(), value);
            return;
        }
        combo.append(data.get_name() + L" - " + translate(L"open"), value | attach_color_e);
        combo.append(data.get_name() + L" - " + translate(L"closed"), value | side_link_color_e);
    });
    if (contact_state_)
        combo.append(translate(L"<None>"), 0);
    combo.select_value(current_value());
}

void link_chooser_t::apply(gui::combo_t& combo) const
{
    int chosen = 0;
    if (!selected_value(combo, chosen) || chosen == current_value())
        return;
    doc::update_strategy_t& strategy = doc::details::update_strategy_pad_owners_t::instance();
    if (links_.current())
        document_.remove_edge(links_.current_edge(), &strategy);
    const vertex_handle_t vertex = item_value_vertex(document_.plant_, chosen >> colour_bits);
    if (!vertex || !links_.pad_)
        return;
    document_.add_edge(links_.pad_, vertex, 0, chosen & colour_mask, &strategy);
    if (!contact_state_)
        publish_linked_input(document_, vertex);
}

void publish_linked_input(doc::document_t& document, vertex_handle_t vertex)
{
    auto* input = vertex ? dynamic_cast<node_input_t*>(&document.plant_.data(vertex)) : nullptr;
    if (!input || input->publish_ != 0)
        return;
    constexpr std::uint32_t notify_only_to_gateways = 4;
    doc::update_input_value(document, vertex, &node_input_t::set_publish, notify_only_to_gateways);
}

// ---- the module chooser -----------------------------------------------------------------------------

module_link_chooser_t make_module_link_chooser(doc::document_t& document, pad_links_t& links,
                                               const typename_pred_t& pred, vertex_handle_t node)
{
    return module_link_chooser_t(document, links, pred, node);
}

void link_candidate_collector_t::visit(const plant_t& plant, vertex_handle_t vertex)
{
    {
        debug_line_t line;
        line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
    }
    const vertex_data_t& data = plant.data(vertex);
    if (pred_(plant, vertex, data) && doc::is_linked_to_root(plant, vertex, &data))
        kept_.push_back(named_vertex_t{data.get_name(), vertex});
}

module_link_chooser_t::search_t module_link_chooser_t::choose_search() const
{
    const plant_t& plant = document_.plant_;
    const vertex_handle_t e = node_;
    search_t search;
    const vertex_handle_t g =
        find_ancestor_by_type(plant, e, {L"gresk2relay", L"plimgresk3", L"gresk3inputs", L"gresk3outputs"});
    if (g) {
        if (key_in(plant, g, {L"gresk2relay"})) {
            const vertex_handle_t p = parent_of(plant, g);
            const vertex_handle_t block = parent_of(plant, p);
            if (p && doc::type_has(get_type_key(plant, p), doc::capability_e::latch_panel) &&
                key_in(plant, block, {L"block_tarn"})) {
                search.root = block;
                search.skipped = e;
            } else {
                search.root = p;
                search.skipped = g;
            }
        } else if (key_in(plant, g, {L"plimgresk3"})) {
            search.root = parent_of(plant, g);
            search.skipped = g;
        } else if (const vertex_handle_t c = find_ancestor_by_type(
                       plant, e, {L"gresk2relay", L"plimgresk3", L"plate-can-rfid", L"plate-na-can"})) {
            if (const vertex_handle_t w = find_ancestor_by_type(plant, c, {L"block_plim"})) {
                const vertex_handle_t ossel = find_parent_by_type(plant, w, {L"block_ossel"});
                search.root = ossel ? ossel : w;
            } else {
                const vertex_handle_t ossel = find_ancestor_by_type(plant, c, {L"block_ossel"});
                search.root = ossel ? ossel : parent_of(plant, c);
            }
            search.skipped = c;
            search.keys = {L"plate-na-can", L"plate-can-rfid"};
        } else if (find_ancestor_by_type(plant, e, {L"module-ojw16e"})) {
            // Without a "module-tsn08" ancestor there is nothing to search.
            if (const vertex_handle_t m = find_ancestor_by_type(plant, e, {L"module-tsn08"})) {
                vertex_handle_t t = find_parent_by_type(plant, m, ip_panel_keys);
                if (!t)
                    t = find_ancestor_by_type(plant, m, {L"block_ossel"});
                search.root = t ? t : parent_of(plant, m);
            }
        } else {
            search.root = parent_of(plant, g);
            search.skipped = e;
        }
        return search;
    }

    const vertex_handle_t q = parent_of(plant, parent_of(plant, e));
    if (!q)
        return search;
    search.skipped = e;
    if (key_in(plant, q, ip_panel_keys)) {
        search.root = q;
    } else if (const vertex_handle_t u = parent_of(plant, q)) {
        const vertex_handle_t ossel =
            key_in(plant, u, {L"block_plim"}) ? find_parent_by_type(plant, u, {L"block_ossel"}) : nullptr;
        search.root = ossel ? ossel : u;
    } else {
        const vertex_handle_t ossel = find_ancestor_by_type(plant, q, {L"block_ossel"});
        search.root = ossel ? ossel : q;
    }
    return search;
}

void module_link_chooser_t::fill(gui::combo_t& combo) const
{
    const plant_t& plant = document_.plant_;
    trace_edited(plant, node_);
    const search_t search = choose_search();
    link_candidate_collector_t collector(pred_);
    if (search.root)
        collect_link_candidates(
            plant, [&](const plant_t& p, vertex_handle_t v) { collector.visit(p, v); }, search.root,
            search.skipped, &search.keys);
    fill_node_choices(combo, plant, collector.kept_, links_.current());
}

void module_link_chooser_t::apply(gui::combo_t& combo) const
{
    apply_node_choice(document_, links_, combo);
}

void fill_node_choices(gui::combo_t& combo, const plant_t& plant, const std::vector<named_vertex_t>& nodes,
                       vertex_handle_t current)
{
    std::vector<gui::textlist_item_t> items;
    for (const named_vertex_t& entry : nodes)
        items.push_back({entry.name, reinterpret_cast<void*>(static_cast<std::intptr_t>(
                                         vertex_item_value(plant, entry.vertex)))});
    items.push_back({translate(L"<None>"), nullptr});
    combo.set_items(items);
    combo.select_value(vertex_item_value(plant, current));
}

void apply_node_choice(doc::document_t& document, const pad_links_t& links, gui::combo_t& combo)
{
    const plant_t& plant = document.plant_;
    int chosen_value = 0;
    if (!selected_value(combo, chosen_value))
        return;
    replace_pad_attachment(document, links, item_value_vertex(plant, chosen_value));
}

void replace_pad_attachment(doc::document_t& document, const pad_links_t& links, vertex_handle_t chosen)
{
    if (chosen == links.current())
        return;
    doc::update_strategy_t& strategy = doc::details::update_strategy_pad_owner_t::instance();
    if (links.current())
        document.remove_edge(links.current_edge(), &strategy);
    if (chosen && links.pad_)
        document.add_edge(links.pad_, chosen, 0, attach_color_e, &strategy);
}

} // namespace plant
