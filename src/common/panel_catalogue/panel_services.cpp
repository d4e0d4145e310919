#include "panel_catalogue/panel_services.hpp"

#include "core/plant.hpp"

namespace plant {

std::wstring get_plate_ip_address(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex)
        return std::wstring();
    if (const auto* panel = dynamic_cast<const node_plate_ip_t*>(&plant.data(vertex)))
        return panel->get_panel_text();
    return std::wstring();
}

void get_call_entry(node_value_text_t& entry, const plant_t& plant, vertex_handle_t panel)
{
    const auto& node = dynamic_cast<const node_plate_t&>(plant.data(panel));
    entry = node.get_address_info(plant, panel);
}

bool has_pad_of_category(const plant_t& plant, vertex_handle_t vertex, category_t category)
{
    if (!vertex)
        return false;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        if (plant.edge_color(*it) != own_pad_color_e)
            continue;
        const vertex_data_t& data = plant.data(plant.far_end(*it));
        if (data.type() == pad_e && data.category() == category)
            return true;
    }
    return false;
}

} // namespace plant
