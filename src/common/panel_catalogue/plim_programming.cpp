#include "panel_catalogue/plim_programming.hpp"

#include <algorithm>
#include <cwctype>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "panel_catalogue/button_grid.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/memory_writes.hpp"
#include "panel_catalogue/panel_checks.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/prefix_values.hpp"
#include "panel_catalogue/text_translation.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/panel_languages.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/panel_utils.hpp"
#include "panels/user_entries_pool.hpp"

namespace plant {

namespace {

constexpr std::uint32_t osd_window_size = 8192;

category_mask_t mask_of(std::initializer_list<category_t> categories)
{
    category_mask_t mask;
    for (category_t category : categories)
        mask.set(category);
    return mask;
}

bool has_nodes_at(const plant_t& plant, vertex_handle_t vertex, std::initializer_list<category_t> categories)
{
    return has_nodes_of_categories(plant, vertex, mask_of(categories));
}

const node_root_t* find_root(const plant_t& plant)
{
    const vertex_handle_t vertex = find_root_node(plant);
    return vertex ? dynamic_cast<const node_root_t*>(&plant.data(vertex)) : nullptr;
}

} // namespace

void write_linked_io_values(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, std::uint16_t id)
{
    pool.push_back(net::prog_value_t(clear_list(id)));
    std::vector<std::uint32_t> cells;
    collect_button_cell_addresses(plant, vertex, cells);
    for (std::size_t position = 0; position < cells.size(); ++position)
        pool.push_back(net::make_prog_value_u32_u16(id, {cells[position], static_cast<std::uint16_t>(position)}));
}

void write_key_table_values(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex,
                            const text_pair_list_t& prefixes, std::uint16_t id)
{
    std::vector<pad_plate_key_t*> pads;
    collect_linked_key_pads(plant, vertex, pads);
    write_key_list_values(pool, std::vector<const pad_plate_key_t*>(pads.begin(), pads.end()), prefixes, id);
}

void write_key_table_values(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, std::uint16_t id)
{
    write_key_table_values(pool, plant, vertex, panel_used_prefixes(plant, vertex, find_root(plant)), id);
}

namespace {

bool has_digit(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

} // namespace

void program_tradesman_window(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_list_t nodes = get_child_nodes(plant, vertex, mask_of({tradesman_e}));
    if (!nodes.empty())
        if (const auto* tradesman = dynamic_cast<const node_tradesman_t*>(&plant.data(nodes.front()))) {
            tradesman->add_week_values(pool);
            return;
        }
    pool.push_back(net::make_prog_value_5bytes(plim_tradesman_id, net::bytes5_t{0x7F, 0, 0, 0, 0}));
}

std::uint32_t linked_address(const plant_t& plant, vertex_handle_t panel, category_t category)
{
    const vertex_list_t nodes = get_child_nodes(plant, panel, mask_of({category}));
    if (nodes.empty())
        return 0;
    const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(nodes.front()));
    return node ? node->get_address() : 0;
}

std::uint32_t osd_window_end(const std::wstring& type_key)
{
    std::uint32_t end = 0x10000;
    if (type_key == L"plate_vrel_av")
        end += 0x40000;
    else if (type_key != L"plate-modzefra-a" && type_key != L"plate-modzefra-av")
        end += 0x20000;
    return end;
}

namespace {

bool has_tarn_kind(const node_plate_t& panel)
{
    const doc::device_type_info_t* type = panel.get_device_type_info();
    return type && type->get_system_kind().test(doc::kind_tarn_e);
}

} // namespace

bool write_osd_image(const std::wstring& type_key, const std::wstring& name, net::prog_pool_t& pool)
{
    const auto& make_image = catalogue_services().make_osd_text_image;
    if (!make_image)
        return false;
    const std::uint32_t end = osd_window_end(type_key);
    const std::uint32_t start = end - osd_window_size;
    net::packet_t window;
    window << net::le32_t(start) << net::le32_t(end);
    pool.push_back(net::prog_value_t(plim_osd_window_id, window));
    std::vector<std::uint8_t> image;
    make_image(image, name);
    net::push_memory_write_commands(pool, std::string(image.begin(), image.end()), start);
    return true;
}

void add_osd_name_image(const node_plate_plim_t& panel, net::prog_pool_t& pool)
{
    if (!has_tarn_kind(panel))
        write_osd_image(panel.get_type_name(), panel.get_name(), pool);
}

bool osd_text_left_out(const node_plate_t& panel, std::uint32_t osd)
{
    return osd != 0 && !has_tarn_kind(panel) && !catalogue_services().make_osd_text_image;
}

std::wstring osd_text_left_out_warning() { return translate(L"The on-screen display text was not programmed."); }

bool program_user_entries(const node_plate_plim_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                          int mode, net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    std::vector<short_code_t> entries;
    collect_plate_user_entries(plant, vertex, mode, entries);
    const node_root_t* root = find_root(plant);
    if (root && root->size_ != 0 && root->size_ != 8) {
        std::wstring clash;
        find_duplicate_short_codes(clash, entries, panel.shortcode_size_);
        if (!clash.empty())
            helper.log_line(format_t(translate(L"Cannot use short codes on %1 - (%2), because there are duplicates (%3)")) %
                            panel.get_name() % panel.get_identifier() % clash);
    }
    std::stable_sort(entries.begin(), entries.end(), short_code_less);
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const short_code_t& kept, const short_code_t& next) {
                                  return kept.address == next.address && kept.code == next.code;
                              }),
                  entries.end());
    const bool by_name = has_nodes_at(plant, vertex, {module_combo_e, module_dy_e});
    if (by_name)
        std::stable_sort(entries.begin(), entries.end(), short_code_name_less);
    pool.push_back(net::prog_value_t(clear_list(plim_call_list_id)));
    for (const short_code_t& entry : entries)
        pool.push_back(net::make_prog_value_short_codes(plim_call_list_id, entry));
    // A fixed pseudo-random order: the same users give the same order on every run.
    if (!by_name)
        pool.shuffle_items(plim_call_list_id);
    return std::any_of(entries.begin(), entries.end(), [](const short_code_t& e) { return has_digit(e.code); });
}

void add_common_values(node_plate_plim_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                       net::prog_pool_t& pool, std::uint32_t osd)
{
    const plant_t& plant = helper.get_plant();
    pool.push_back(net::make_name_value(panel.get_name()));
    pool.push_back(net::make_prog_value_u16(plim_door_open_time_id, static_cast<std::uint16_t>(panel.door_open_time_)));
    const auto [input, flag] = get_linked_input_number(plant, vertex);
    net::packet_t dusk;
    dusk << net::le32_t(input) << net::u8_t(flag);
    pool.push_back(net::prog_value_t(plim_dusk_input_id, dusk));
    program_ring_call_times(plant, &helper.get_document(), vertex, 0, 0, pool);
    pool.push_back(net::make_prog_value_u16(plim_alarm_time_id, static_cast<std::uint16_t>(panel.alarm_time_)));
    pool.push_back(net::make_prog_value_u8(plim_tones_id, static_cast<std::uint8_t>(~panel.tunes_enabled_)));
    if (osd)
        add_osd_name_image(panel, pool);
    const bool call_list = panel.write_module_values(helper, vertex, pool);
    const auto* io_use = dynamic_cast<const AbstractStandByLidraClass*>(&panel);
    const bool standby = io_use && io_use->get_standby();
    const bool bit2 = panel.get_type_name() == L"plate-kelvane" ? standby : call_list;
    const auto flags = static_cast<std::uint8_t>(panel.alarm_type_ | (osd ? 2u : 0u) | (bit2 ? 4u : 0u));
    pool.push_back(net::make_prog_value_u8(plim_flags_id, flags));
    pool.push_back(net::make_prog_value_u8(plim_notify_id, static_cast<std::uint8_t>(panel.notify_)));
}

bool add_plim_call_values(node_plate_plim_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                          net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    const std::wstring key = panel.get_type_name();
    const node_root_t* root = find_root(plant);
    const text_pair_list_t prefixes = panel_used_prefixes(plant, vertex, root);

    if (key != L"plate-kelvane")
        write_linked_io_values(pool, plant, vertex, plim_button_cell_id);
    write_key_table_values(pool, plant, vertex, prefixes);
    if (root && !prefixes.empty())
        write_prefix_range_fields(*root, pool, prefixes, panel.shortcode_size_ == 0);

    int mode = 3;
    bool call_list = false;
    if (has_nodes_at(plant, vertex, {module_gorra_e, module_kb_e, module_dy_e})) {
        if (key != L"plate_ip_a" && key != L"plate_ip_av")
            mode = 1;
        const vertex_list_t combo = get_child_nodes(plant, vertex, mask_of({module_combo_e}));
        if (!combo.empty()) {
            if (const auto* fastel = dynamic_cast<const node_fastel_module_t*>(&plant.data(combo.front()))) {
                fastel->add_plim_values(pool);
                program_text_translation_pool(plant, combo.front(), pool);
            }
            mode = 0;
        } else if (has_nodes_at(plant, vertex, {module_dy_e})) {
            mode = 0;
        }
        contribute(pool_step_e::display_modules, helper, vertex, pool);
        if (mode != 3) {
            call_list = program_user_entries(panel, helper, vertex, mode, pool);
            collect_plate_user_entries(plant, vertex, 2, pool);
        }
        add_access_codes(helper, vertex, pool);
    }
    if (mode == 3)
        pool.push_back(net::prog_value_t(clear_list(plim_call_list_id)));
    return call_list;
}

bool add_vrel_call_values(node_plate_vrel_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                          net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    pool.push_back(net::make_prog_value_u8(plim_clock_id, static_cast<std::uint8_t>(panel.date_enabled_)));
    pool.push_back(net::make_prog_value_u8(plim_text_language_id, static_cast<std::uint8_t>(windows_language_id(panel.text_lang_))));
    pool.push_back(net::make_prog_value_u8(plim_audio_language_id, static_cast<std::uint8_t>(windows_language_id(panel.vocal_lang_))));
    pool.push_back(net::make_prog_value_u32(plim_porter_id, linked_address(plant, vertex, porter_call_e)));
    pool.push_back(net::prog_value_t(clear_list(plim_access_user_id)));
    const bool call_list = program_user_entries(panel, helper, vertex, 0, pool);
    if (panel.hide_users_ == 0)
        collect_plate_user_entries(plant, vertex, 2, pool);
    // A Vrel panel keeps its access-control users itself: none is sent.
    pool.remove_items(plim_access_user_id);
    add_access_codes(helper, vertex, pool);
    program_tradesman_window(pool, plant, vertex);
    add_root_prefix_values(pool, plant);
    write_linked_io_values(pool, plant, vertex, plim_buttons_data_id);
    return call_list;
}

text_pair_list_t panel_used_prefixes(const plant_t& plant, vertex_handle_t vertex, const node_root_t* root)
{
    if (!root)
        return {};
    std::vector<short_code_t> entries;
    collect_plate_user_entries(plant, vertex, 1, entries);
    return select_used_prefixes(*root, entries);
}

void install_plim_programming()
{
    // A keypad's prefix choice offers the prefixes its panel's user entries use.
    gui::details::grid_used_prefixes() = [](const plant_t& plant, vertex_handle_t panel) {
        return panel_used_prefixes(plant, panel, find_root(plant));
    };
}

} // namespace plant
