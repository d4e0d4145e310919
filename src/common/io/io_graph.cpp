#include "io/io_graph.hpp"

#include <unordered_set>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/plant.hpp"
#include "core/view.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/validation.hpp"
#include "link/packet.hpp"

namespace plant {

namespace {

void trace_vertex(const plant_t& plant, vertex_handle_t vertex)
{
    debug_line_t line;
    line.put_string(from_utf8(doc::describe_vertex(plant, vertex)).c_str());
}

} // namespace

std::wstring find_duplicate_code_input(const plant_t& plant, vertex_handle_t own, vertex_handle_t scope,
                                       const std::wstring& text, code_text_getter_t getter)
{
    doc::duplicate_validator_t duplicate;
    duplicate.plant_ = &plant;
    duplicate.vertex_ = own;
    duplicate.parent_ = scope;
    duplicate.filter_ = [](const node_named_t& node) { return dynamic_cast<const node_input_code_t*>(&node) != nullptr; };
    duplicate.getter_ = [getter = std::move(getter)](const node_named_t& node) {
        const auto& input = static_cast<const node_input_code_t&>(node);
        return getter ? getter(input) : input.get_code();
    };
    return duplicate(text);
}

identifier_search_t find_duplicate_identifier(const plant_t& plant, vertex_handle_t own,
                                              const std::wstring& identifier)
{
    identifier_search_t result;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (!result.unique)
            return;
        const vertex_data_t& data = plant.data(vertex);
        const std::wstring held = data.get_identifier();
        if (held.empty() || vertex == own || held != identifier)
            return;
        if (doc::is_linked_to_root(plant, vertex, &data))
            result.unique = false;
        else
            result.unlinked = vertex;
    });
    return result;
}

void offer_candidate(const plant_t& plant, vertex_handle_t vertex, const data_pred_t& pred,
                     std::vector<named_vertex_t>& list, bool traced)
{
    if (traced)
        trace_vertex(plant, vertex);
    const vertex_data_t& data = plant.data(vertex);
    if (!pred(plant, vertex, data) || !doc::is_linked_to_root(plant, vertex, &data))
        return;
    auto* named = dynamic_cast<const node_named_t*>(&data);
    list.push_back({named ? named->get_name() : std::wstring(), vertex});
}

std::vector<named_vertex_t> collect_candidates(const plant_t& plant, const data_pred_t& pred)
{
    std::vector<named_vertex_t> list;
    for_each_vertex(plant, [&](vertex_handle_t vertex) { offer_candidate(plant, vertex, pred, list); });
    return list;
}

void add_module_values(const plant_t& plant, net::prog_pool_t& pool, const module_value_builders_t& builders)
{
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const doc::device_type_info_t* type = plant.data(vertex).get_device_type_info();
        if (!type)
            return;
        const std::wstring key = type->get_type_key();
        if (key == L"plimgresk3" || key == L"module-ojw16e") {
            if (builders.module)
                builders.module(plant, vertex, pool);
            return;
        }
        if (builders.input && builders.input(plant, vertex, pool))
            return;
        if (builders.relay)
            builders.relay(plant, vertex, pool);
    });
}

vertex_handle_t tree_parent(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? find_parent_node(plant, vertex, tree_categories()) : nullptr;
}

namespace {

// The pairs of one input event E below M, appended to `rules`.
void add_event_rules(const plant_t& plant, vertex_handle_t event, vertex_handle_t programmed,
                     std::vector<input_rule_t>& rules)
{
    std::uint32_t address = 0;
    std::unordered_set<vertex_handle_t> branch;
    // A containment tree has no cycles; the bound keeps a damaged plant from looping.
    const std::size_t steps = plant.num_vertices();
    vertex_handle_t at = event;
    for (std::size_t step = 0; at && at != programmed && step <= steps; at = tree_parent(plant, at), ++step) {
        if (address == 0)
            if (auto* addressable = dynamic_cast<const node_addressable_t*>(&plant.data(at)))
                address = addressable->get_address();
        branch.insert(at);
    }
    if (at != programmed)
        return;
    const vertex_handle_t pad = plant.find_pad(event, plimevent_target_e);
    if (!pad)
        return;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        const vertex_handle_t input = plant.far_end(*it);
        auto* node = dynamic_cast<const node_input_t*>(&plant.data(input));
        if (!node)
            continue;
        std::size_t step = 0;
        for (vertex_handle_t up = input; up && step <= steps; up = tree_parent(plant, up), ++step)
            if (branch.count(up))
                return;
        rules.emplace_back(address, node->input_);
    }
}

} // namespace

std::vector<input_rule_t> collect_input_rules(const plant_t& plant, vertex_handle_t programmed)
{
    std::vector<input_rule_t> rules;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (dynamic_cast<const node_relay_event_input_t*>(&plant.data(vertex)))
            add_event_rules(plant, vertex, programmed, rules);
    });
    return rules;
}


namespace {

// The root upgrade of the layers before, then the relays read without a number.
struct settle_after_root_upgrade_t {
    std::function<void(doc::document_t& document)> root_upgrade;

    void operator()(doc::document_t& document) const
    {
        if (root_upgrade)
            root_upgrade(document);
        settle_loaded_relays(document);
    }
};

} // namespace

void install_io_node_services()
{
    auto& upgrade = doc::document_file_services().upgrade_root;
    if (!upgrade.function().target<settle_after_root_upgrade_t>())
        upgrade = settle_after_root_upgrade_t{upgrade.function()};
}

} // namespace plant

namespace net {

void add_aux_table_values(prog_pool_t& pool, std::uint16_t table, const plant::aux_entry_list_t& entries)
{
    pool.push_back(prog_value_t(static_cast<std::uint16_t>(table | 0x4000)));
    for (const plant::aux_entry_t& entry : entries) {
        packet_ostream_t bytes;
        bytes << u8_t(entry.kind) << le32_t(entry.value) << le32_t(entry.range);
        pool.push_back(prog_value_t(table, bytes));
    }
}

} // namespace net
