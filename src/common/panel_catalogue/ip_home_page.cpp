#include "panel_catalogue/ip_home_page.hpp"

#include <cstddef>
#include <set>
#include <string>

#include "aspects/keypad_page.hpp"
#include "aspects/modules.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/graph_queries.hpp"
#include "core/root_node.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/panel_languages.hpp"

namespace plant {

namespace {

using net::panel_sql::homepage_functions_row_t;
using net::panel_sql::homepage_layout_row_t;
using net::panel_sql::homepage_search_button_layout_row_t;
using net::panel_sql::homepage_search_group_contact_row_t;
using net::panel_sql::homepage_search_group_row_t;
using net::panel_sql::keypad_button_row_t;
using net::panel_sql::plant_data_t;

// Layout types of the virtual-keyboard keys that the home page reads.
constexpr std::int32_t no_layout = -1;
constexpr std::int32_t block_search_layout = 1;
constexpr std::int32_t group_search_layout = 2;
constexpr std::int32_t keyboard_pages_layout = 3;
constexpr std::int32_t call_layout = 4;

const category_mask_t& key_pad_mask()
{
    static const category_mask_t mask = make_mask({user_key_e});
    return mask;
}

// The layout type of a key as the home page reads it. A "1-3" key that was never given a
// screen holds -1 and stands for the default of its position (the keypad page stores the same
// default once the key is edited); the plant itself is left as it is.
std::int32_t effective_layout_type(const pad_plate_key_t& key, int position)
{
    if (key.type_ == key_types::virtual_3_e && key.layout_type_ == no_layout)
        return gui::details::default_layout_type(position);
    return key.layout_type_;
}

// Whether a key of that type at that position has a home-page function: the smaller keys
// leave out the positions a larger key covers.
bool has_home_function(pad_plate_key_t::type_e type, int position)
{
    switch (static_cast<int>(type)) {
    case key_types::virtual_3_e:
        return true;
    case key_types::virtual_2_e:
        return position != 4;
    case key_types::virtual_1_e:
        return position != 3 && position != 5;
    case key_types::virtual_0_e:
        return position != 3 && position != 4 && position != 5;
    default:
        return false;
    }
}

std::string extension_description(const plant_data_t& data, std::int32_t extension_id)
{
    for (const auto& extension : data.extensions)
        if (extension.id == extension_id)
            return extension.description;
    return std::string();
}

// The function rows of one key at `position`: a Call key gives one row per keypad button that
// calls its address (with the button's extension), or one empty row when none does.
void add_home_functions(plant_data_t& data, const pad_plate_key_t& key, int position, std::int32_t layout)
{
    if (layout == call_layout) {
        bool matched = false;
        for (const keypad_button_row_t& button : data.keypad_buttons) {
            if (static_cast<std::uint32_t>(button.number) != key.address_)
                continue;
            data.homepage_functions.emplace_back(position, layout, extension_description(data, button.extension_id),
                                                 net::panel_sql::to_decimal(button.extension_id));
            matched = true;
        }
        if (matched)
            return;
    }
    data.homepage_functions.emplace_back(position, layout, std::string(), std::string());
}

// One search group per code prefix of the root (block search).
void add_prefix_groups(plant_data_t& data, const node_root_t* root)
{
    if (!root)
        return;
    for (const auto& [description, prefix] : root->prefixes_)
        data.search_groups.emplace_back(to_utf8(description), 0, to_utf8(prefix));
}

// The pages of a virtual keyboard: the keypads below it (a direct-call user hanging there is
// no page). The last page's model decides what the "pages" functions open; every page adds a
// search button per user on its keys.
void add_keyboard_pages(plant_data_t& data, vertex_handle_t keyboard)
{
    const plant_t& plant = data.plant;
    auto position = static_cast<std::int32_t>(data.search_buttons.size() + 1);
    for (vertex_handle_t child : get_child_nodes(plant, keyboard, tree_categories())) {
        const auto* page = dynamic_cast<const node_keyboard_t*>(&plant.data(child));
        if (!page)
            continue;
        const char* rawdata = page->model_ == keypad_model_page_5 ? "5-1" : "5-2";
        for (homepage_functions_row_t& row : data.homepage_functions)
            if (row.type == keyboard_pages_layout)
                row.rawdata = rawdata;
        for (vertex_handle_t user : get_child_nodes(plant, child, key_pad_mask())) {
            homepage_search_button_layout_row_t row;
            row.pos = position++;
            row.contact_id = static_cast<std::int32_t>(plant.get_vertex_id(user));
            data.search_buttons.push_back(row);
        }
    }
}

void collect_virtual_keyboard(plant_data_t& data, vertex_handle_t keyboard, vertex_handle_t root_vertex,
                              const node_root_t* root)
{
    const plant_t& plant = data.plant;
    bool has_pages = false;
    // The keys are the keyboard's first six pads, in key-number order: the count of edges is
    // the key's position. Positions 0 and 2 hold no home-page function.
    int position = 0;
    for (auto [it, end] = plant.incident_edges(keyboard); it != end; ++it, ++position) {
        if (plant.edge_color(*it) != own_pad_color_e || position == 0 || position == 2)
            continue;
        const auto* key = dynamic_cast<const pad_plate_key_t*>(&plant.data(plant.far_end(*it)));
        if (!key)
            continue;
        const std::int32_t layout = effective_layout_type(*key, position);
        if (layout == keyboard_pages_layout)
            has_pages = true;
        else if (layout == block_search_layout)
            add_prefix_groups(data, root);
        else if (layout == group_search_layout && root_vertex)
            collect_search_groups(plant, tree_categories(), root_vertex, key->search_group_level_, data.search_groups,
                                  data.search_group_contacts);
        if (position == 1 && layout != no_layout) {
            if (key->homepage_message_.empty())
                data.homepage_layouts.emplace_back(key->layout_config_);
            else
                data.homepage_layouts.emplace_back(key->layout_config_, key->homepage_message_);
        }
        if (has_home_function(key->type_, position))
            add_home_functions(data, *key, position, layout);
    }
    if (has_pages)
        add_keyboard_pages(data, keyboard);
}

} // namespace

void collect_kelvane_home_page(net::panel_sql::plant_data_t& data, vertex_handle_t panel_vertex)
{
    const plant_t& plant = data.plant;
    std::wstring code = language_code(data.panel.language_);
    if (code.empty())
        code = L"en";
    data.languages.emplace_back(code);

    const vertex_handle_t root_vertex = find_root_node(plant);
    const auto* root = root_vertex ? dynamic_cast<const node_root_t*>(&plant.data(root_vertex)) : nullptr;
    for (vertex_handle_t child : get_child_nodes(plant, panel_vertex, tree_categories())) {
        const auto* keyboard = dynamic_cast<const node_keyboard_t*>(&plant.data(child));
        if (keyboard && keyboard->model_ == keypad_model_lidra)
            collect_virtual_keyboard(data, child, root_vertex, root);
    }
}

namespace {

const std::wstring area_key = L"area";

bool is_group_at_level(const std::wstring& key, std::int32_t level)
{
    switch (level) {
    case 0:
        return key == area_key;
    case 1:
        return key == L"block-ip" || key == L"block_tarn" || key == L"block_plim";
    case 2:
        return key == L"sub-ip" || key == L"users";
    default:
        return false;
    }
}

// The walks follow the plant tree; `path` holds the vertices being descended, so that in a
// malformed plant whose tree pads loop back a vertex above is neither met again nor walked
// round for ever.
void walk_groups(const plant_t& plant, const category_mask_t& mask, vertex_handle_t vertex, std::int32_t level,
                 std::vector<homepage_search_group_row_t>& groups,
                 std::vector<homepage_search_group_contact_row_t>& contacts, std::set<vertex_handle_t>& path)
{
    path.insert(vertex);
    for (vertex_handle_t child : get_child_nodes(plant, vertex, mask)) {
        if (path.count(child) != 0)
            continue;
        if (is_group_at_level(get_type_key(plant, child), level)) {
            const auto id = static_cast<std::int32_t>(plant.get_vertex_id(child));
            if (collect_search_group_contacts(plant, mask, child, contacts, id, 0) != 0)
                groups.emplace_back(id, to_utf8(get_node_name(plant, child)));
        }
        walk_groups(plant, mask, child, level, groups, contacts, path);
    }
    path.erase(vertex);
}

std::int32_t walk_group_contacts(const plant_t& plant, const category_mask_t& mask, vertex_handle_t vertex,
                                 std::vector<homepage_search_group_contact_row_t>& contacts, std::int32_t group_id,
                                 std::int32_t count, std::set<vertex_handle_t>& path)
{
    path.insert(vertex);
    for (vertex_handle_t child : get_child_nodes(plant, vertex, mask)) {
        if (path.count(child) != 0)
            continue;
        const std::wstring key = get_type_key(plant, child);
        if (key == area_key)
            continue;
        if (doc::type_has(key, doc::capability_e::search_contact)) {
            homepage_search_group_contact_row_t row;
            row.search_group_id = group_id;
            row.contact_id = static_cast<std::int32_t>(plant.get_vertex_id(child));
            contacts.push_back(row);
            ++count;
        } else {
            count = walk_group_contacts(plant, mask, child, contacts, group_id, count, path);
        }
    }
    path.erase(vertex);
    return count;
}

} // namespace

void collect_search_groups(const plant_t& plant, const category_mask_t& mask, vertex_handle_t start, std::int32_t level,
                           std::vector<net::panel_sql::homepage_search_group_row_t>& groups,
                           std::vector<net::panel_sql::homepage_search_group_contact_row_t>& contacts)
{
    if (level < 0 || level > 2 || !start || !plant.contains(start))
        return;
    std::set<vertex_handle_t> path;
    walk_groups(plant, mask, start, level, groups, contacts, path);
}

std::int32_t collect_search_group_contacts(const plant_t& plant, const category_mask_t& mask, vertex_handle_t group,
                                           std::vector<net::panel_sql::homepage_search_group_contact_row_t>& contacts,
                                           std::int32_t group_id, std::int32_t count)
{
    if (!group || !plant.contains(group))
        return count;
    std::set<vertex_handle_t> path;
    return walk_group_contacts(plant, mask, group, contacts, group_id, count, path);
}

} // namespace plant
