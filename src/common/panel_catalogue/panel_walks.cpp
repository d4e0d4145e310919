#include "panel_catalogue/panel_walks.hpp"

#include "aspects/modules.hpp"
#include "devtypes/aspect_base.hpp"
#include "devtypes/io_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "views/aspect_ip.hpp"

namespace plant {

namespace {

// Visits, depth first, the keypads linked at the node's pads of the category and, below
// each, the keypads linked at that keypad's own pads of the same category. The depth bound
// only guards against a damaged plant whose keypads link each other in a circle.
template <class Visit>
void walk_linked_keypads(const plant_t& plant, vertex_handle_t node, category_t category, const Visit& visit,
                         std::size_t depth = 0)
{
    if (depth > plant.num_vertices())
        return;
    for (vertex_handle_t child : get_child_nodes(plant, node, category_mask_t(category))) {
        auto* keypad = dynamic_cast<node_keyboard_t*>(&plant.data(child));
        if (!keypad)
            continue;
        visit(*keypad, child);
        walk_linked_keypads(plant, child, category, visit, depth + 1);
    }
}

} // namespace

const std::vector<category_t>& keypad_categories()
{
    static const std::vector<category_t> categories = {module_buttons_e, module_glm4_e, module_glm8_e,
                                                       module_hrn2_e, module_ch_e};
    return categories;
}

void collect_button_cell_addresses(const plant_t& plant, vertex_handle_t panel, std::vector<std::uint32_t>& out)
{
    std::vector<std::uint32_t> cells;
    for (category_t category : keypad_categories()) {
        const bool first_at_glm8 = category == module_glm8_e && cells.empty();
        walk_linked_keypads(plant, panel, category, [&](const node_keyboard_t&, vertex_handle_t keypad) {
            collect_cell_addresses(plant, keypad, cells);
        });
        // A first keypad at the GLM8 pad starts at button position 4.
        if (first_at_glm8 && !cells.empty())
            cells.insert(cells.begin(), 4, 0u);
    }
    out.insert(out.end(), cells.begin(), cells.end());
}

void collect_linked_key_pads(const plant_t& plant, vertex_handle_t panel, std::vector<pad_plate_key_t*>& out)
{
    for (category_t category : keypad_categories()) {
        walk_linked_keypads(plant, panel, category, [&](const node_keyboard_t& keypad, vertex_handle_t vertex) {
            gui::details::plate_button_list_t buttons;
            collect_key_buttons(keypad, plant, vertex, buttons);
            for (const gui::details::plate_button_t& button : buttons) {
                const vertex_handle_t pad = plant.find_vertex(button.pad);
                out.push_back(pad ? dynamic_cast<pad_plate_key_t*>(&plant.data(pad)) : nullptr);
            }
        });
    }
}

vertex_handle_t find_server_vertex_above(const plant_t& plant, vertex_handle_t vertex)
{
    const auto& is_server = catalogue_services().is_call_server;
    if (!is_server)
        return nullptr;
    for (std::size_t steps = 0; vertex && steps <= plant.num_vertices(); ++steps) {
        if (const auto* node = dynamic_cast<const node_t*>(&plant.data(vertex)); node && is_server(*node))
            return vertex;
        vertex = find_parent_node(plant, vertex, tree_categories());
    }
    return nullptr;
}

const node_t* find_server_above(const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_handle_t server = find_server_vertex_above(plant, vertex);
    return server ? dynamic_cast<const node_t*>(&plant.data(server)) : nullptr;
}

aspect_ip_t* find_master_ip_aspect(const plant_t& plant)
{
    const vertex_handle_t master = find_master_ip_panel(plant);
    return master ? dynamic_cast<aspect_ip_t*>(&plant.data(master)) : nullptr;
}

bool has_plate_camera(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex && find_child_node(plant, vertex, category_mask_t(plimplate_camera_e)) != nullptr;
}

std::pair<std::uint32_t, std::uint8_t> get_linked_input_number(const plant_t& plant, vertex_handle_t panel)
{
    const vertex_handle_t pad = panel ? plant.find_pad(panel, plimevent_target_e) : nullptr;
    if (!pad)
        return {0, 0};
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
        const std::int32_t color = plant.edge_color(*it);
        if (color == own_pad_color_e)
            continue;
        const auto* input = dynamic_cast<const node_input_t*>(&plant.data(plant.far_end(*it)));
        if (!input)
            return {0, 0};
        return {input->input_, static_cast<std::uint8_t>(color == attach_color_e ? 1 : 0)};
    }
    return {0, 0};
}

void install_panel_walks()
{
    panel_services().collect_linked_io_nodes = [](const plant_t& plant, vertex_handle_t plate,
                                                  std::vector<std::uint32_t>& entries) {
        collect_button_cell_addresses(plant, plate, entries);
    };
}

} // namespace plant
