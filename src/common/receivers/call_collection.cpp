// Call-forward pairs, intercom labels and distributor units (call_collection.hpp).
#include "receivers/call_collection.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/graph_queries.hpp"
#include "core/view.hpp"
#include "devtypes/user_nodes.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_queries.hpp"
#include "receivers/switchboard_file.hpp"

namespace plant {

namespace {

const type_keys_t& label_area_keys()
{
    static const type_keys_t keys{L"nuvelmulti", L"nuvelmono", L"block_tarn"};
    return keys;
}

// The intercom number of an intercom receiver (with or without labels); none for any other
// node.
const std::uint32_t* intercom_number_of(const vertex_data_t& data)
{
    if (const auto* intercom = dynamic_cast<const node_receiver_intercom_t*>(&data))
        return &intercom->intercom_;
    return nullptr;
}

} // namespace

void collect_call_programming(const plant_t& plant, vertex_handle_t vertex,
                              std::vector<call_programming_entry_t>& entries)
{
    debug_trace(from_utf8("Collecting call prog for " + doc::describe_vertex(plant, vertex)).c_str());
    const vertex_handle_t pad = plant.find_pad(vertex, callprog_e);
    if (pad && plant.get_degree(pad) > 1) {
        const std::uint16_t code = call_forward_code(get_vertex_address(plant, vertex));
        for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
            const vertex_handle_t other = plant.far_end(*it);
            if (other != vertex)
                entries.emplace_back(code, get_vertex_address(plant, other));
        }
        return;
    }
    for (const vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories()))
        collect_call_programming(plant, child, entries);
}

void collect_intercom_labels(const plant_t& plant, vertex_handle_t vertex, const std::wstring& inherited,
                             intercom_label_map_t& labels)
{
    const vertex_data_t& data = plant.data(vertex);
    if (dynamic_cast<const node_receiver_simple_t*>(&data)) {
        if (const std::uint32_t* number = intercom_number_of(data))
            labels[*number + 1] = inherited.empty() ? get_node_name(plant, vertex) : inherited;
        return;
    }
    const auto* user = dynamic_cast<const node_user_marlo_t*>(&data);
    const std::wstring label = user ? user->get_name() : inherited;
    for (const vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories()))
        collect_intercom_labels(plant, child, label, labels);
}

void append_label_lines(const intercom_label_map_t& labels, net::packet_t& packet)
{
    for (const auto& [number, label] : labels)
        packet.append_bytes(std::to_string(number) + '\t' + line_field_utf8(label) + '\n');
}

void node_receiver_interc_labels_t::make_label_list(const plant_t& plant, vertex_handle_t vertex,
                                                    net::packet_t& packet) const
{
    const vertex_handle_t area = find_self_or_ancestor_of_types(plant, vertex, label_area_keys());
    if (!area)
        return;
    intercom_label_map_t labels;
    collect_intercom_labels(plant, area, std::wstring(), labels);
    append_label_lines(labels, packet);
}

void node_nuvel_t::collect_intercom_units(const plant_t& plant, vertex_handle_t vertex,
                                          std::vector<std::uint32_t>& addresses, std::vector<std::uint32_t>& numbers)
{
    for (const vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        const vertex_data_t& data = plant.data(child);
        if (const std::uint32_t* number = intercom_number_of(data)) {
            addresses.push_back(get_vertex_address(plant, child));
            numbers.push_back(*number + 1);
        } else if (dynamic_cast<const node_user_marlo_t*>(&data)) {
            addresses.push_back(get_vertex_address(plant, child));
        }
        collect_intercom_units(plant, child, addresses, numbers);
    }
}

} // namespace plant
