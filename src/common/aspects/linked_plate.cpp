#include "aspects/linked_plate.hpp"

#include <algorithm>

#include "aspects/link_choosers.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/view.hpp"
#include "gui/aspects.hpp"

namespace plant {

namespace {

void trace_vertex(const plant_t& plant, const char* what, vertex_handle_t vertex)
{
    debug_line_t line;
    line.put_ascii(what);
    line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
}

} // namespace

vertex_handle_t find_linked_plate_anchor(const plant_t& plant, vertex_handle_t vertex)
{
    for (std::size_t steps = 0; vertex && steps <= plant.num_vertices(); ++steps) {
        const vertex_data_t& data = plant.data(vertex);
        if (doc::device_type_info_t* type = data.get_device_type_info())
            if (type->get_system_kind().test(doc::kind_ip_e) || type->get_type_key() == L"block_plim")
                return vertex;
        vertex = find_parent_node(plant, vertex, tree_categories());
    }
    return nullptr;
}

vertex_handle_t find_attached_vertex_of_category(const plant_t& plant, vertex_handle_t vertex, category_t category,
                                                 edge_handle_t& edge)
{
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != attach_color_e)
            continue;
        const vertex_handle_t far = plant.far_end(*it);
        const vertex_data_t& data = plant.data(far);
        if (data.type() == pad_e && data.category() == category) {
            edge = *it;
            return far;
        }
    }
    return nullptr;
}

bool pad_has_room(const plant_t& plant, vertex_handle_t pad)
{
    std::size_t attached = 0;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.edge_color(*it) != own_pad_color_e)
            ++attached;
    return attached < plant.data(pad).degree();
}

void collect_linked_plate_candidates(const plant_t& plant, vertex_handle_t start, category_t category,
                                     vertex_handle_t edited, gui::combo_t& combo, vertex_list_t& out)
{
    auto offer = [&](vertex_handle_t node) {
        const vertex_handle_t pad = plant.find_pad(node, category);
        if (!pad || !pad_has_room(plant, pad) || node == edited || is_attached_to_category(plant, node, category))
            return;
        trace_vertex(plant, "pad_handler_t adding ", node);
        combo.append(plant.data(node).get_name(), vertex_item_value(plant, pad));
        out.push_back(node);
    };
    if (!start)
        return;
    offer(start);
    for (vertex_handle_t child : get_child_nodes(plant, start, tree_categories())) {
        trace_vertex(plant, "NODE: ", child);
        offer(child);
    }
}

void fill_linked_plate_combo(const linked_plate_choice_t& choice, gui::combo_t& combo)
{
    const plant_t& plant = choice.document.plant_;
    vertex_list_t candidates;
    if (const vertex_handle_t anchor = find_linked_plate_anchor(plant, choice.vertex))
        collect_linked_plate_candidates(plant, anchor, choice.category, choice.vertex, combo, candidates);
    combo.append(translate(L"<None>"), 0);
    combo.select_value(0);

    edge_handle_t edge;
    const vertex_handle_t pad = find_attached_vertex_of_category(plant, choice.vertex, choice.category, edge);
    if (!pad)
        return;
    const vertex_handle_t plate = plant.get_pad_owner(pad);
    if (plate && std::find(candidates.begin(), candidates.end(), plate) == candidates.end())
        combo.append(plant.data(plate).get_name(), vertex_item_value(plant, pad));
    combo.select_value(vertex_item_value(plant, pad));
}

void store_linked_plate_choice(const linked_plate_choice_t& choice, gui::combo_t& combo)
{
    doc::document_t& document = choice.document;
    const plant_t& plant = document.plant_;
    if (combo.get_selected_index() < 0)
        return;
    const vertex_handle_t chosen = item_value_vertex(plant, combo.get_selected_value());
    edge_handle_t edge;
    const vertex_handle_t current = find_attached_vertex_of_category(plant, choice.vertex, choice.category, edge);
    if (chosen == current)
        return;
    trace_vertex(plant, "CURRENT: ", current);
    trace_vertex(plant, "V: ", chosen);
    trace_vertex(plant, "VERTEX: ", choice.vertex);
    // A link is given up only for one that can be made.
    if (chosen && !pad_has_room(plant, chosen))
        return;
    doc::update_strategy_t& strategy = doc::details::update_strategy_edge_vertex_t::instance();
    if (current)
        document.remove_edge(edge, &strategy);
    if (chosen)
        document.add_edge(choice.vertex, chosen, 0, attach_color_e, &strategy);
}

} // namespace plant
