#include "io/relay_events.hpp"

#include "io/io_graph.hpp"

#include <algorithm>

#include "aspects/link_candidates.hpp"
#include "base/msg_box.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/view.hpp"
#include "devtypes/io_nodes.hpp"
#include "gui/aspects.hpp"

namespace plant {

namespace {

const type_keys_t anonymous_door_keys = {L"users", L"block_plim", L"sub-ip", L"block-ip", L"area", L"sip_gw_blk"};

const type_keys_t door_keys = {
    L"camera",           L"plate_plim_a",     L"plate_plim_va",     L"hxt-08",          L"hxvt-08",
    L"plate_vrel_a",     L"plate_vrel_av",    L"plate_tarn_a",      L"plate_tarn_av",   L"hxt-01",
    L"hxvt-01",          L"module-ojw16e",    L"plate_ip_a",        L"plate_ip_av",     L"plate-modra-av",
    L"plate-modra-a",    L"plate-modra-lite", L"plate-modzefra-av", L"plate-modzefra-a", L"plate-pavrov",
    L"plate-pavroa",     L"plate-pavrov-plus", L"plate-modip-av",   L"plate-modip-a",   L"plate-kelvane",
    L"plate-can-rfid",   L"plate-na-can",
};

const type_keys_t input_keys = {L"digitalinput", L"codeinput", L"rfid-input"};

// The aux sources away from a Pavro or modular Tarn panel, after "users".
const type_keys_t aux_plant_keys = {L"devroot",    L"area",       L"block_plim", L"block-ip",  L"sub-ip",
                                    L"sip_ata",    L"sip_gw_dev", L"sip_gw_blk", L"server_sip", L"brakka-sip",
                                    L"porter_sip", L"porter_group"};

typename_pred_t make_type_pred(const type_keys_t& keys)
{
    typename_pred_t pred;
    for (const std::wstring& key : keys)
        pred.add(key);
    return pred;
}

const node_relay_event_t* event_node(const plant_t& plant, vertex_handle_t event)
{
    return event && plant.contains(event) ? dynamic_cast<const node_relay_event_t*>(&plant.data(event)) : nullptr;
}

// Every node of the plant, in vertex order, that the predicate accepts and that is linked to
// the root.
std::vector<named_vertex_t> plant_candidates(const plant_t& plant, const data_pred_t& pred)
{
    std::vector<named_vertex_t> nodes;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (pred(plant, vertex, data) && doc::is_linked_to_root(plant, vertex, &data))
            nodes.push_back(named_vertex_t{data.get_name(), vertex});
    });
    return nodes;
}

// The accepted nodes of the event's neighbourhood that the module chooser's search walks.
std::vector<named_vertex_t> scope_candidates(doc::document_t& document, vertex_handle_t event, const data_pred_t& pred)
{
    const plant_t& plant = document.plant_;
    {
        debug_line_t line;
        line.put('\t');
        line.put_ascii(doc::describe_vertex(plant, event).c_str());
    }
    pad_links_t links(plant, event, plimevent_target_e);
    const module_link_chooser_t::search_t search =
        module_link_chooser_t(document, links, typename_pred_t(), event).choose_search();
    std::vector<named_vertex_t> nodes;
    collect_link_candidates(
        plant,
        [&](const plant_t& p, vertex_handle_t vertex) {
            {
                debug_line_t line;
                line.put_ascii(doc::describe_vertex(p, vertex).c_str());
            }
            const vertex_data_t& data = p.data(vertex);
            if (pred(p, vertex, data) && doc::is_linked_to_root(p, vertex, &data))
                nodes.push_back(named_vertex_t{data.get_name(), vertex});
        },
        search.root, search.skipped, &search.keys);
    return nodes;
}

} // namespace

const type_keys_t& anonymous_door_source_keys() { return anonymous_door_keys; }
const type_keys_t& door_source_keys() { return door_keys; }
const type_keys_t& input_source_keys() { return input_keys; }

aux_tree_predicate_t make_aux_source_predicate(const plant_t& plant, vertex_handle_t event, bool& scoped)
{
    aux_tree_predicate_t pred(L"users", plant, event);
    const vertex_handle_t relay_parent = tree_parent(plant, tree_parent(plant, event));
    scoped = relay_parent && doc::type_has(get_type_key(plant, relay_parent), doc::capability_e::latch_panel);
    if (scoped) {
        pred.add(L"block_tarn").add(L"users");
    } else {
        for (const std::wstring& key : aux_plant_keys)
            pred.add(key);
    }
    return pred;
}

std::vector<named_vertex_t> event_source_candidates(doc::document_t& document, vertex_handle_t event)
{
    const plant_t& plant = document.plant_;
    const node_relay_event_t* node = event_node(plant, event);
    if (!node)
        return {};
    const int code = static_cast<int>(node->type_);
    switch (doc::relay_event_class(code)) {
    case doc::relay_event_class_e::door:
        if (code == 33)
            return scope_candidates(document, event, make_type_pred(anonymous_door_keys));
        return plant_candidates(plant, make_type_pred(door_keys));
    case doc::relay_event_class_e::input:
        return plant_candidates(plant, make_type_pred(input_keys));
    case doc::relay_event_class_e::aux: {
        bool scoped = false;
        const aux_tree_predicate_t pred = make_aux_source_predicate(plant, event, scoped);
        return scoped ? scope_candidates(document, event, pred) : plant_candidates(plant, pred);
    }
    case doc::relay_event_class_e::intercom:
    case doc::relay_event_class_e::none:
        break;
    }
    return {};
}

bool event_source_has_none(const plant_t& plant, vertex_handle_t event)
{
    const node_relay_event_t* node = event_node(plant, event);
    if (!node)
        return false;
    const doc::relay_event_class_e kind = doc::relay_event_class(static_cast<int>(node->type_));
    return kind == doc::relay_event_class_e::door || kind == doc::relay_event_class_e::aux;
}

// ---- the chooser -----------------------------------------------------------------------------------

event_source_chooser_t::event_source_chooser_t(doc::document_t& document, vertex_handle_t event)
    : document_(document), event_(event)
{
    if (const node_relay_event_t* node = event_node(document.plant_, event)) {
        code_ = node->type_;
        class_ = doc::relay_event_class(static_cast<int>(code_));
    }
}

bool event_source_chooser_t::has_choice() const
{
    return class_ != doc::relay_event_class_e::none && class_ != doc::relay_event_class_e::intercom;
}

void event_source_chooser_t::fill(gui::combo_t& combo) const
{
    const plant_t& plant = document_.plant_;
    pad_links_t links(plant, event_, plimevent_target_e);
    if (class_ == doc::relay_event_class_e::input) {
        combo.clear();
        link_chooser_t(document_, links, make_type_pred(input_keys), false).fill(combo);
        return;
    }
    if (!has_choice())
        return;
    fill_node_choices(combo, plant, event_source_candidates(document_, event_), links.current());
}

void event_source_chooser_t::apply(gui::combo_t& combo) const
{
    pad_links_t links(document_.plant_, event_, plimevent_target_e);
    if (class_ == doc::relay_event_class_e::input)
        link_chooser_t(document_, links, make_type_pred(input_keys), false).apply(combo);
    else if (has_choice())
        apply_node_choice(document_, links, combo);
}

} // namespace plant
