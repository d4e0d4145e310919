#include "modular/zefra_programming.hpp"

#include <vector>

#include "modular/modular_panels.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "modular/program_values.hpp"
#include "modular/short_codes.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panel_catalogue/prefix_values.hpp"
#include "programming/prog_feedback_long.hpp"

namespace plant {

namespace {

constexpr std::uint16_t module_language_id = 74;
constexpr std::uint16_t short_code_id = 36;

const node_root_t* find_root(const plant_t& plant)
{
    const vertex_handle_t vertex = find_root_node(plant);
    return vertex ? dynamic_cast<const node_root_t*>(&plant.data(vertex)) : nullptr;
}

std::wstring child_key(const plant_t& plant, vertex_handle_t child)
{
    return doc::vertex_type_key(&plant.data(child));
}

// The first child whose type key is one of `keys`; null when none is.
vertex_handle_t first_child_of(const plant_t& plant, const vertex_list_t& children,
                               std::initializer_list<const wchar_t*> keys)
{
    for (vertex_handle_t child : children) {
        const std::wstring key = child_key(plant, child);
        for (const wchar_t* wanted : keys)
            if (key == wanted)
                return child;
    }
    return nullptr;
}

// The prefixes the panel's users take, as a keyboard module on the panel needs them.
void write_used_prefixes(const node_modular_zefra_t& panel, const plant_t& plant, vertex_handle_t vertex,
                         net::prog_pool_t& pool)
{
    const node_root_t* root = find_root(plant);
    if (!root)
        return;
    std::vector<short_code_t> entries;
    collect_plate_user_entries(plant, vertex, 1, entries);
    const text_pair_list_t used = select_used_prefixes(*root, entries);
    if (!used.empty())
        write_prefix_range_fields(*root, pool, used, panel.shortcode_size_ == 0);
}

void append_line(std::wstring& text, const std::wstring& line)
{
    if (line.empty())
        return;
    if (!text.empty())
        text += L'\n';
    text += line;
}

} // namespace

std::uint8_t zefra_flags_value(const node_modular_zefra_t& panel, const doc::document_t& document)
{
    const std::int32_t osd =
        panel.is_special_code_model() && !doc::document_offers_block_ossel(document) ? panel.osd_enabled_ : 0;
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(osd) << 1) | static_cast<std::uint32_t>(panel.alarm_type_));
}

std::wstring write_modular_zefra_values(node_modular_zefra_t& panel, net::programming_helper_t& helper,
                                        vertex_handle_t vertex, net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    std::wstring warning;
    const vertex_list_t children = get_child_nodes(plant, vertex, tree_categories());

    for (vertex_handle_t child : children) {
        const std::wstring key = child_key(plant, child);
        if (key == L"plate-mod-dy" || key == L"plate-mod-bf")
            pool.push_back(net::make_prog_value_u8(module_language_id, static_cast<std::uint8_t>(panel.language_)));
    }
    const node_root_t* root = find_root(plant);
    if (!(root && root->size_ == 8) && first_child_of(plant, children, {L"plate-mod-kb"}))
        write_used_prefixes(panel, plant, vertex, pool);

    pool.push_back(net::make_name_value(panel.get_name()));
    pool.push_back(net::make_prog_value_u16(6, static_cast<std::uint16_t>(panel.door_open_time_)));
    pool.push_back(net::make_prog_value_u8(49, zefra_flags_value(panel, helper.get_document())));
    // The image is sent whenever the panel has its display on, whatever value 49 says.
    if (panel.osd_enabled_ != 0 && !write_osd_image(panel.get_type_name(), panel.get_name(), pool))
        append_line(warning, osd_text_left_out_warning());

    program_aspects(panel, helper, vertex, pool);
    program_modular_items_pool(helper, vertex, pool);

    if (first_child_of(plant, children, {L"plate-mod-dy", L"plate-mod-kb", L"plate-mod-rfid"})) {
        std::vector<short_code_t> entries;
        append_line(warning, collect_short_codes(helper, panel, vertex, entries));
        pool.push_back(net::prog_value_t(static_cast<std::uint16_t>(0x4000 | short_code_id)));
        for (const short_code_t& entry : entries)
            pool.push_back(net::make_prog_value_short_codes(short_code_id, entry));
    }
    add_access_codes(helper, vertex, pool);
    add_mifare_settings(pool, plant, true);
    return warning;
}

bool program_modular_zefra_panel(node_modular_zefra_t& panel, net::programming_helper_t& helper,
                                 vertex_handle_t vertex)
{
    net::prog_pool_t pool;
    const std::wstring warning = write_modular_zefra_values(panel, helper, vertex, pool);
    net::prog_feedback_long_t feedback(helper, panel.get_name(), pool.values_.size());
    pool.send(helper, zefra_pool_packet_bytes, &feedback);
    if (!warning.empty())
        throw net::programming_warning_t(warning);
    return true;
}

} // namespace plant
