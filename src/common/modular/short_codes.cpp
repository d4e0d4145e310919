#include "modular/short_codes.hpp"

#include <algorithm>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "core/categories.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/panel_checks.hpp"

namespace plant {

namespace {

bool has_attached(const plant_t& plant, vertex_handle_t node, category_t category)
{
    return find_child_node(plant, node, make_mask({category})) != nullptr;
}

// The stored type name of a named node (a root without a registered type still has one).
std::wstring type_name_of(const plant_t& plant, vertex_handle_t vertex)
{
    auto* named = vertex ? dynamic_cast<const node_named_t*>(&plant.data(vertex)) : nullptr;
    return named ? named->get_type_name() : std::wstring();
}

bool contains(const vertex_list_t& list, vertex_handle_t vertex)
{
    return std::find(list.begin(), list.end(), vertex) != list.end();
}

struct builder_t {
    vertex_handle_t panel = nullptr;
    vertex_handle_t named = nullptr;
    std::uint32_t size = 0;
    bool multi_users = false;
};

// Steps 1 to 6 of every builder; the clash line (empty without one).
std::wstring build(net::programming_helper_t& helper, const builder_t& builder, std::vector<short_code_t>& out)
{
    const plant_t& plant = helper.get_plant();
    if (!builder.panel)
        return {};
    const int mode = has_attached(plant, builder.panel, module_dy_e)   ? 0
                     : has_attached(plant, builder.panel, module_kb_e) ? 1
                                                                       : 3;
    if (mode == 3)
        return {};
    collect_plate_user_entries(plant, builder.panel, mode, out);

    std::wstring line;
    const std::uint32_t plant_size = get_root_address(plant);
    if (plant_size != 0 && plant_size != 8) {
        std::wstring clash;
        find_duplicate_short_codes(clash, out, builder.size);
        if (!clash.empty()) {
            line = short_code_clash_line(plant, builder.named, clash);
            helper.log_line(line);
        }
    }
    sort_unique_short_codes(out);
    if (builder.multi_users)
        collect_multi_user_entries(plant, builder.panel, mode, out);
    return line;
}

} // namespace

std::wstring collect_short_codes(net::programming_helper_t& helper, const node_modular_display_t&,
                                 vertex_handle_t vertex, std::vector<short_code_t>& out)
{
    const plant_t& plant = helper.get_plant();
    builder_t builder;
    builder.panel = find_parent_node(plant, vertex, make_mask({module_kb_e}));
    if (!builder.panel)
        builder.panel = find_parent_node(plant, vertex, make_mask({module_dy_e}));
    builder.named = builder.panel;
    builder.size = get_root_address(plant);
    builder.multi_users = true;
    const std::wstring line = build(helper, builder, out);

    const vertex_handle_t parent = find_parent_node(plant, vertex, tree_categories());
    const std::wstring parent_key = type_name_of(plant, parent);
    if ((parent_key == L"plate-modra-av" || parent_key == L"plate-modra-a") &&
        type_name_of(plant, find_parent_node(plant, parent, tree_categories())) == L"devroot") {
        for (short_code_t& entry : out) {
            if (entry.flags == 1)
                entry.flags = 3;
            else if (entry.flags == 5)
                entry.flags = 7;
        }
    }
    sort_short_codes_by_name(out);
    return line;
}

namespace {

builder_t panel_builder(const plant_t& plant, vertex_handle_t vertex, std::uint32_t size)
{
    builder_t builder;
    builder.panel = vertex;
    builder.named = find_child_node(plant, vertex, make_mask({module_kb_e}));
    if (!builder.named)
        builder.named = find_child_node(plant, vertex, make_mask({module_dy_e}));
    builder.size = size;
    return builder;
}

} // namespace

std::wstring collect_short_codes(net::programming_helper_t& helper, const node_modular_tarn_t&,
                                 vertex_handle_t vertex, std::vector<short_code_t>& out)
{
    const plant_t& plant = helper.get_plant();
    const std::wstring line = build(helper, panel_builder(plant, vertex, get_root_address(plant)), out);
    sort_short_codes_by_name(out);
    return line;
}

std::wstring collect_short_codes(net::programming_helper_t& helper, const node_modular_zefra_t& panel,
                                 vertex_handle_t vertex, std::vector<short_code_t>& out)
{
    builder_t builder = panel_builder(helper.get_plant(), vertex, panel.shortcode_size_);
    builder.multi_users = true;
    const std::wstring line = build(helper, builder, out);
    sort_short_codes_by_name(out);
    return line;
}

void collect_multi_user_entries(const plant_t& plant, vertex_handle_t panel, int mode,
                                std::vector<short_code_t>& out)
{
    const vertex_list_t visible = get_child_nodes(plant, panel, make_mask({user_visible_e}));
    vertex_list_t visited;
    for (vertex_handle_t start : get_child_nodes(plant, panel, make_mask({mode == 2 ? badge_reader_e : user_group_e})))
        collect_multi_user_entries_below(plant, start, visible, visited, out);
}

void collect_multi_user_entries_below(const plant_t& plant, vertex_handle_t vertex, const vertex_list_t& visible,
                                      vertex_list_t& visited, std::vector<short_code_t>& out)
{
    if (contains(visited, vertex))
        return;
    visited.push_back(vertex);
    if (const auto* user = dynamic_cast<const node_user_marlo_t*>(&plant.data(vertex))) {
        const std::uint32_t address = user->get_address();
        for (vertex_handle_t multi : get_child_nodes(plant, vertex, make_mask({receiver_ip_e, tarnreceiver_e, badge_group_e}))) {
            const auto* node = dynamic_cast<const node_pilka_multi_user_t*>(&plant.data(multi));
            if (!node)
                continue;
            const std::wstring name = node->get_name();
            const bool listed = std::any_of(out.begin(), out.end(), [&](const short_code_t& entry) {
                return entry.name == name && entry.address == address;
            });
            if (!listed)
                out.emplace_back(static_cast<std::uint8_t>(contains(visible, multi) ? 3 : 1), address, name,
                                 std::wstring());
        }
    }
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories()))
        collect_multi_user_entries_below(plant, child, visible, visited, out);
}

} // namespace plant
