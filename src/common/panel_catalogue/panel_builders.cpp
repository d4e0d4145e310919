#include "panel_catalogue/panel_builders.hpp"

#include <initializer_list>
#include <type_traits>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/make_shared.hpp>

#include "core/address_ranges.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "panels/builtin_parts.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/panel_wizards.hpp"

namespace plant {

namespace {

using part_list_t = std::vector<builtin_part_t>;

// An own pad of the panel, empty.
constexpr builtin_part_t pad(category_t category, std::uint32_t degree)
{
    return {category, degree, false, nullptr, nullptr, 0, -1};
}

// The built-in keypad: a pad of category 17 holding a "keyboard" of the model.
constexpr builtin_part_t builtin_keypad(int model)
{
    return {module_buttons_e, 1, false, doc::typeinfo::keyboard, L"Module", model, -1};
}

void append(part_list_t& parts, std::span<const builtin_part_t> more)
{
    parts.insert(parts.end(), more.begin(), more.end());
}

// The common steps of every builder: the node of class Node from the record, its attach
// categories in order, the IP families' address and master rule (decided before the node is
// in the graph), the vertex, then the pads and built-in parts in order.
template <class Node>
vertex_handle_t build_panel(doc::document_t& document, doc::device_type_info_t& type, const doc::node_init_t& init,
                            const std::vector<category_t>& attach_categories, const part_list_t& parts)
{
    auto node = boost::make_shared<Node>(init.name, &type, init.identifier);
    for (category_t category : attach_categories)
        node->add_attach_category(category);
    if constexpr (std::is_base_of_v<node_plate_ip_t, Node>) {
        node->set_address(addresses::get_category_start(ip_panel_address_category));
        if (!doc::document_offers_block_ossel(document) && !has_master_ip_panel(document.plant_))
            node->master_ = 1;
    }
    vertex_handle_t panel = document.add_vertex(node);
    add_builtin_parts(document, panel, parts);
    return panel;
}

// The attach categories of the eight-button bus panels (Plim, Vrel, door Plim): 3, 14, 33,
// 39, 15, and 32 for a panel with video.
std::vector<category_t> bus_panel_categories(bool audio_only)
{
    std::vector<category_t> categories{plimplate_e, address_alloc_e, osselchild_e, user_visible_e, inclusion_e};
    if (!audio_only)
        categories.push_back(video_in_e);
    return categories;
}

// The camera pads that end the part list of an audio-only eight-button bus panel.
void append_camera_pads(part_list_t& parts, bool audio_only)
{
    if (audio_only) {
        parts.push_back(pad(plimplate_camera_e, 1));
        parts.push_back(pad(plimcamera_in_e, 1));
    }
}

const std::vector<category_t> tarn_categories{tarnplate_e, address_alloc_e, inclusion_e};
const std::vector<category_t> ip_categories{user_ip_e, block_ip_e, sub_block_ip, address_alloc_e, user_visible_e,
                                            inclusion_e};

// The IP, Kelvane and modular IP panels: the pads before the family's built-in parts, the
// parts, then the pads every IP panel ends with. Only "plate-modip-a" gets a camera pad (69).
template <class Node>
vertex_handle_t build_ip_family_panel(doc::document_t& document, doc::device_type_info_t& type,
                                      const doc::node_init_t& init, part_list_t parts,
                                      std::span<const builtin_part_t> builtin)
{
    if (type.get_type_key() == doc::typeinfo::plate_modip_a)
        parts.push_back(pad(ip_camera_e, 1));
    append(parts, builtin);
    for (builtin_part_t last : {pad(inclusion_e, 1), pad(plimaccessories_e, 64), pad(plate_jw16e_e, 2),
                                pad(plimevent_target_e, 1)})
        parts.push_back(last);
    return build_panel<Node>(document, type, init, ip_categories, parts);
}

} // namespace

vertex_handle_t build_plim_panel(doc::document_t& document, doc::device_type_info_t& type,
                                 const doc::node_init_t& init, bool audio_only)
{
    part_list_t parts{pad(user_group_e, 64),  pad(selfact_e, 16),    pad(user_visible_e, 1024),
                      pad(badge_reader_e, 1024), builtin_keypad(0), pad(module_rfid_e, 1),
                      pad(module_gorra_e, 1),  pad(plate_jw16e_e, 2), pad(module_combo_e, 1),
                      pad(plimevent_target_e, 1)};
    append_camera_pads(parts, audio_only);
    return build_panel<node_plate_plim_t>(document, type, init, bus_panel_categories(audio_only), parts);
}

vertex_handle_t build_vrel_panel(doc::document_t& document, doc::device_type_info_t& type,
                                 const doc::node_init_t& init, bool audio_only)
{
    part_list_t parts{pad(user_visible_e, 1024), pad(user_group_e, 1024), pad(badge_reader_e, 1024),
                      pad(selfact_e, 64),        pad(porter_call_e, 1),   pad(module_rfid_e, 1),
                      pad(code_input_e, 5),      pad(plimevent_target_e, 1), pad(plate_jw16e_e, 2),
                      pad(tradesman_e, 1),       pad(module_hrn2_e, 1)};
    append_camera_pads(parts, audio_only);
    return build_panel<node_plate_vrel_t>(document, type, init, bus_panel_categories(audio_only), parts);
}

vertex_handle_t build_door_plim_panel(doc::document_t& document, doc::device_type_info_t& type,
                                      const doc::node_init_t& init, bool audio_only)
{
    part_list_t parts{pad(user_visible_e, 1024), pad(user_group_e, 1024), pad(badge_reader_e, 1024),
                      pad(selfact_e, 64),        pad(porter_call_e, 1),   pad(module_rfid_e, 1),
                      pad(module_gorra_e, 1),    pad(plimevent_target_e, 1), pad(plate_jw16e_e, 2),
                      pad(module_glm8_e, 1)};
    append(parts, push_button_module_parts());
    append_camera_pads(parts, audio_only);
    return build_panel<node_plate_plim_t>(document, type, init, bus_panel_categories(audio_only), parts);
}

vertex_handle_t build_tarn_panel(doc::document_t& document, doc::device_type_info_t& type,
                                 const doc::node_init_t& init)
{
    const part_list_t parts{pad(user_group_e, 64),   pad(selfact_e, 12),      pad(badge_reader_e, 64),
                            builtin_keypad(0),       pad(module_rfid_e, 1),   pad(module_gorra_e, 1),
                            pad(relay_gresk2_e, 32), pad(module_combo_e, 1)};
    return build_panel<node_plate_tarn_t>(document, type, init, tarn_categories, parts);
}

vertex_handle_t build_corvane_panel(doc::document_t& document, doc::device_type_info_t& type,
                                    const doc::node_init_t& init, int keypad_model)
{
    const part_list_t parts{pad(user_group_e, 64), pad(selfact_e, 12), builtin_keypad(keypad_model)};
    return build_panel<node_plate_tarn_t>(document, type, init, tarn_categories, parts);
}

vertex_handle_t build_door_tarn_panel(doc::document_t& document, doc::device_type_info_t& type,
                                      const doc::node_init_t& init)
{
    part_list_t parts{pad(user_group_e, 64), pad(selfact_e, 12), pad(user_visible_e, 1024), pad(badge_reader_e, 64)};
    append(parts, push_button_module_parts());
    for (builtin_part_t last : {pad(module_glm8_e, 1), pad(module_rfid_e, 1), pad(module_gorra_e, 1)})
        parts.push_back(last);
    const std::vector<category_t> categories{tarnplate_e, address_alloc_e, inclusion_e, user_visible_e};
    return build_panel<node_plate_tarn_t>(document, type, init, categories, parts);
}

vertex_handle_t build_ip_panel(doc::document_t& document, doc::device_type_info_t& type,
                               const doc::node_init_t& init)
{
    // "plate_ip_a" and "plate_ip_av" carry the same parts.
    return build_ip_family_panel<node_plate_ip_t>(
        document, type, init,
        {pad(user_group_e, 64), pad(selfact_e, 16), pad(user_visible_e, 1024), pad(badge_reader_e, 1024)},
        ip_builtin_parts());
}

vertex_handle_t build_kelvane_panel(doc::document_t& document, doc::device_type_info_t& type,
                                    const doc::node_init_t& init)
{
    return build_ip_family_panel<node_plate_kelvane_t>(
        document, type, init,
        {pad(user_group_e, 64), pad(selfact_e, 16), pad(badge_reader_e, 1024), pad(user_visible_e, 64)},
        kelvane_builtin_parts());
}

vertex_handle_t build_modular_ip_panel(doc::document_t& document, doc::device_type_info_t& type,
                                       const doc::node_init_t& init)
{
    return build_ip_family_panel<node_plate_modular_ip_t>(
        document, type, init, {pad(user_group_e, 64), pad(selfact_e, 16), pad(badge_reader_e, 1024)},
        modular_ip_builtin_parts());
}

bool has_master_ip_panel(const plant_t& plant)
{
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        const vertex_data_t& data = plant.data(*it);
        const auto* panel = dynamic_cast<const node_plate_ip_t*>(&data);
        if (panel && panel->master_ != 0 && doc::is_linked_to_root(plant, *it, &data))
            return true;
    }
    return false;
}

} // namespace plant
