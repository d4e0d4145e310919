#include "panel_catalogue/tarn_programming.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/programming_helper.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/panel_checks.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/tarn_call_keys.hpp"
#include "panel_catalogue/text_translation.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/tarn_bus.hpp"
#include "programming/tarn_transfer.hpp"

#include <algorithm>

namespace plant {

namespace {

constexpr std::uint32_t selection_timeout_ms = 5000;
constexpr int ring_time_setting = 7;
constexpr int call_time_setting = 8;
constexpr int job_chunk_wait_s = 16;
constexpr int job_repeats = 4;
constexpr std::uint8_t name_flag = short_code_t::name_e;

std::uint8_t clamp_byte(std::int64_t value)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

bool same_entry(const short_code_t& a, const short_code_t& b)
{
    return a.address == b.address && a.code == b.code;
}

} // namespace

void node_fastel_module_t::add_tarn_words(net::tarn_programming_data_t& job) const
{
    job.add_parameter(tarn_language_code, static_cast<std::uint16_t>(language_));
    const std::vector<std::wstring> lines = message_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        job.add_parameter(tarn_line_code, static_cast<std::uint16_t>(lines.size() * 256 + i));
        add_text_words(job, tarn_text_code, to_utf8(lines[i]));
    }
}

void send_tarn_command(net::programming_helper_t& helper, const tarn_command_t& command)
{
    auto out = helper.make_packet_out(net::tarn_programming_data_t::command_pause_ms);
    const std::uint8_t bytes[] = {net::tarn::broadcast, static_cast<std::uint8_t>(command.value >> 8),
                                  static_cast<std::uint8_t>(command.value), command.subaddr, command.code};
    out.append_bytes(bytes, sizeof bytes);
    out.flush();
}

namespace {

tarn_command_t ring_call_command(std::int64_t ring_time, std::int64_t call_time)
{
    return {tarn_ring_call_code, static_cast<std::uint16_t>((clamp_byte(ring_time) << 8) | clamp_byte(call_time))};
}

} // namespace

tarn_command_t make_tarn_ring_call_command(std::int32_t ring_time, std::int32_t call_time)
{
    return ring_call_command(ring_time, call_time);
}

tarn_command_t make_tarn_ring_call_command(const plant_t& plant, const doc::document_t* document,
                                           vertex_handle_t vertex, std::int32_t ring_time, std::int32_t call_time)
{
    const auto ring = find_inherited_setting(plant, document, vertex, ring_time_setting);
    const auto call = find_inherited_setting(plant, document, vertex, call_time_setting);
    return ring_call_command(ring ? std::int64_t(*ring) : ring_time, call ? std::int64_t(*call) : call_time);
}

std::vector<tarn_command_t> tarn_panel_commands(const plant_t& plant, const doc::document_t* document,
                                                vertex_handle_t vertex, const node_plate_tarn_t& panel)
{
    std::vector<tarn_command_t> commands;
    commands.push_back({tarn_address_code, static_cast<std::uint16_t>(panel.get_address() & 0xFFFF)});
    commands.push_back(make_tarn_ring_call_command(plant, document, vertex, panel.ring_time_, panel.call_time_));
    commands.push_back({tarn_door_open_code, static_cast<std::uint16_t>(panel.door_open_time_)});
    if (!is_corvane_panel(panel)) {
        // The time keeps to its 14 bits so that it never reads as one of the two flags.
        std::uint32_t alarm = std::min<std::uint32_t>(panel.alarm_time_, 0x3FFF);
        if (panel.alarm_type_ != 0)
            alarm |= 0x4000;
        if (panel.osd_enabled_ != 0)
            alarm |= 0x8000;
        commands.push_back({tarn_alarm_code, static_cast<std::uint16_t>(alarm)});
    }
    commands.push_back({tarn_tones_code, static_cast<std::uint16_t>(~panel.tunes_enabled_ & 0xFFFF)});
    return commands;
}

void add_tarn_panel_words(net::programming_helper_t& helper, vertex_handle_t vertex, const node_plate_tarn_t& panel,
                          net::tarn_programming_data_t& job)
{
    const plant_t& plant = helper.get_plant();
    if (!is_corvane_panel(panel) && has_nodes_of_categories(plant, vertex, make_mask({module_gorra_e, module_kb_e}))) {
        std::vector<short_code_t> entries;
        collect_plate_user_entries(plant, vertex, 1, entries);

        const std::uint32_t size = get_root_address(plant);
        if (size != 0 && size != 8) {
            std::wstring clash;
            find_duplicate_short_codes(clash, entries, size);
            if (!clash.empty())
                helper.log_line(format_t(translate(
                                    L"Cannot use short codes on %1 - (%2), because there are duplicates.\n(%3)")) %
                                panel.get_name() % panel.get_identifier() % clash);
        }

        std::stable_sort(entries.begin(), entries.end(), short_code_less);
        entries.erase(std::unique(entries.begin(), entries.end(), same_entry), entries.end());

        const vertex_list_t combo = get_child_nodes(plant, vertex, make_mask({module_combo_e}));
        if (!combo.empty()) {
            // The numbered call pads' users, each once.
            std::vector<short_code_t> numbered;
            collect_plate_user_entries(plant, vertex, 0, numbered);
            for (const short_code_t& entry : numbered)
                if (std::none_of(entries.begin(), entries.end(),
                                 [&](const short_code_t& e) { return same_entry(e, entry); }))
                    entries.push_back(entry);
            if (auto* fastel = dynamic_cast<const node_fastel_module_t*>(&plant.data(combo.front()))) {
                fastel->add_tarn_words(job);
                program_text_translation(plant, combo.front(), job);
            }
            std::stable_sort(entries.begin(), entries.end(), [](const short_code_t& a, const short_code_t& b) {
                return compare_natural_nocase(a.name, b.name) < 0;
            });
        } else {
            for (short_code_t& entry : entries)
                entry.flags = static_cast<std::uint8_t>(entry.flags & ~name_flag);
        }

        for (const short_code_t& entry : entries) {
            const auto address = static_cast<std::uint16_t>(entry.address & 0xFFFF);
            job.add_numeric_short_code(address, entry.code);
            job.add_short_code(entry.flags, address, entry.name);
        }
    }
    contribute(pool_step_e::tarn_access_codes, helper, vertex, job);
}

bool program_tarn_panel(node_plate_tarn_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();
    const doc::document_t* document = &helper.get_document();
    net::tarn_open_device(helper, parse_unsigned(panel.get_identifier(), 16), selection_timeout_ms);
    for (const tarn_command_t& command : tarn_panel_commands(plant, document, vertex, panel))
        send_tarn_command(helper, command);

    net::tarn_programming_data_t job;
    std::vector<std::uint32_t> cells;
    collect_button_cell_addresses(plant, vertex, cells);
    program_tarn_call_keys(helper, panel.get_type_name(), std::move(cells));

    add_tarn_panel_words(helper, vertex, panel, job);
    if (!job.empty())
        job.send(helper, job_chunk_wait_s, job_repeats);

    send_tarn_command(helper, {0, 0, net::tarn::stop_code}); // FF 00 00 05 00
    return true;
}

} // namespace plant
