#include "modular/display_module.hpp"

#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/aspect_base.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "link/packet.hpp"
#include "modular/display_page.hpp"
#include "modular/modules.hpp"
#include "modular/program_values.hpp"
#include "modular/short_codes.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/text_translation.hpp"
#include "programming/tarn_transfer.hpp"

namespace plant {

namespace {

constexpr std::uint8_t line_index_code = 76;
constexpr std::uint8_t line_text_code = 77;
constexpr std::uint8_t flags_code = 85;
constexpr std::uint8_t search_code = 86;
constexpr std::uint8_t entries_end_code = 73;
constexpr std::uint16_t line_value_id = 75;
constexpr std::uint16_t settings_value_id = 79;
constexpr std::uint16_t wrapped_value_id = 77;

std::uint32_t display_flags(const node_modular_display_t& module)
{
    return module.color_ | module.intensity_ << 1 | (module.standby_ ? 16u : 0u) | module.standby_dimmer_ << 5 |
           (module.alphanumeric_search_ ? 1u : 0u) << 6;
}

bool is_display(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex && dynamic_cast<const node_modular_display_t*>(&plant.data(vertex)) != nullptr;
}

// The vertex whose translation the module sends: the first node on the vertex's display pad
// when it is a display module, else the vertex itself when it is one; null otherwise.
vertex_handle_t translation_start(const plant_t& plant, vertex_handle_t vertex)
{
    category_mask_t mask;
    mask.set(module_dy_e);
    const vertex_handle_t first = find_child_node(plant, vertex, mask);
    if (is_display(plant, first))
        return first;
    return is_display(plant, vertex) ? vertex : nullptr;
}

} // namespace

std::vector<net::tarn_programming_data_t> make_display_line_jobs(const node_modular_display_t& module)
{
    const std::vector<std::wstring> lines = split_display_lines(module.message_);
    const std::size_t count = lines.size();
    std::vector<net::tarn_programming_data_t> jobs;
    for (std::size_t i = 0; i < count; ++i) {
        if (lines[i].empty())
            continue;
        net::tarn_programming_data_t& line_job = jobs.emplace_back();
        line_job.add_parameter(line_index_code, static_cast<std::uint16_t>((count << 8) + i));
        add_text_words(line_job, line_text_code, to_utf8(lines[i]));
    }
    return jobs;
}

void program_display_tarn_job(node_modular_display_t& module, net::programming_helper_t& helper,
                              vertex_handle_t vertex, net::tarn_programming_data_t& job)
{
    for (net::tarn_programming_data_t& line_job : make_display_line_jobs(module))
        line_job.send(helper, 16, 4);
    job.add_parameter(flags_code, static_cast<std::uint16_t>(display_flags(module)));
    job.add_parameter(search_code,
                      static_cast<std::uint16_t>(module.plain_list_limit_ << 8 | module.src_division_steps_));

    std::vector<short_code_t> entries;
    collect_short_codes(helper, module, vertex, entries);
    for (const short_code_t& entry : entries)
        job.add_short_code(entry.flags, static_cast<std::uint16_t>(entry.address), entry.name);
    if (!entries.empty())
        job.add_parameter(entries_end_code, 0);

    const plant_t& plant = helper.get_plant();
    const vertex_handle_t start = translation_start(plant, vertex);
    program_text_translation(plant, start ? start : vertex, job);
}

void program_display_pool(node_modular_display_t& module, net::programming_helper_t& helper, vertex_handle_t vertex,
                          net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    const bool ip_panel = doc::type_has(get_type_key(plant, vertex), doc::capability_e::ip_panel);
    const std::vector<std::wstring> lines = split_display_lines(module.message_);
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (lines[i].empty())
            continue;
        net::packet_t bytes;
        bytes.reserve(128);
        bytes << net::u8_t(static_cast<std::uint8_t>(count)) << net::u8_t(static_cast<std::uint8_t>(i));
        bytes.append_bytes(to_utf8(lines[i]));
        bytes << net::u8_t(0);
        pool.push_back(net::prog_value_t(line_value_id, bytes));
        if (!ip_panel) {
            pool.send(helper, display_line_packet_bytes);
            pool.clear();
        }
    }
    if (const vertex_handle_t start = translation_start(plant, vertex))
        program_text_translation_pool(plant, start, pool);

    const net::prog_value_t settings =
        net::make_prog_value_flag_bytes(settings_value_id, module.color_, module.intensity_, module.standby_ ? 1 : 0,
                                        module.standby_dimmer_, module.src_division_steps_, module.plain_list_limit_,
                                        module.alphanumeric_search_ ? 1 : 0);
    pool.push_back(settings);
    net::packet_ostream_t wrapped;
    wrapped << net::u8_t(6);
    net::prog_pool_t::append_item(wrapped, settings);
    pool.push_back(net::make_prog_value_stream(wrapped_value_id, wrapped));
}

void install_display_module_programming()
{
    pool_contributors().add(pool_contributor::display_modules, [](const pool_request_t& request) {
        program_display_modules(*request.helper, request.panel, *request.pool);
    });
    panel_services().program_display_module = [](net::programming_helper_t& helper, vertex_handle_t module,
                                                 vertex_handle_t plate, net::prog_pool_t& pool) {
        if (auto* display = dynamic_cast<node_modular_display_t*>(&helper.get_plant().data(module)))
            display->program_pool(helper, plate, pool);
    };
}

} // namespace plant
