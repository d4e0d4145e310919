#include "modular/access_codes.hpp"

#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/categories.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/encryption.hpp"

namespace net {

namespace {

using plant::vertex_handle_t;

constexpr std::uint16_t access_code_id = 36;
constexpr std::uint32_t keypad_kind = 4;
constexpr std::uint32_t input_event_code = 34;

// The badge number of a badge input in clear (the caller wipes it).
std::wstring badge_number(const plant::node_input_code_t& input)
{
    return vfs::decrypt_text(input.get_code());
}

// The value 36 of one access input.
void add_access_value(const plant::node_input_code_t& input, prog_pool_t& pool)
{
    const std::uint32_t kind = input.access_kind();
    std::wstring code = kind == keypad_kind ? L"R" + input.get_code() : badge_number(input);
    plant::short_code_t entry(static_cast<std::uint8_t>(kind | plant::short_code_t::address_e), input.input_,
                              std::wstring(), std::move(code));
    pool.push_back(make_prog_value_short_codes(access_code_id, entry));
    vfs::wipe_text(entry.code);
}

// Every access input attached to the pad, in attachment order.
void add_pad_inputs(const plant::plant_t& plant, vertex_handle_t pad, prog_pool_t& pool)
{
    for (auto it = plant::typed_neighbour_iterator_t<plant::node_input_code_t>(plant, pad); it; ++it)
        add_access_value(*it, pool);
}

// The rule kind (0 to 2) and index of an event code.
std::pair<std::uint16_t, std::uint16_t> rule_of(std::uint32_t code)
{
    if (code >= 1 && code <= 15)
        return {1, static_cast<std::uint16_t>(code - 1)};
    if (code >= 48 && code <= 96)
        return {1, static_cast<std::uint16_t>(code - 33)};
    if (code >= 17 && code <= 31)
        return {2, static_cast<std::uint16_t>(code - 17)};
    return {0, 0}; // 32, 33 and every other code
}

// The number of the lowest set bit among bits 0-14 of the range; 15 when none is set.
std::uint16_t range_exponent(std::uint32_t range)
{
    for (std::uint16_t bit = 0; bit < 15; ++bit)
        if (range & (1u << bit))
            return bit;
    return 15;
}

// A badge number as the wide words of code 82: up to 8 digits 32 bits, exactly 10 digits
// 40 bits, any other length 64 bits.
void add_badge_words(const std::wstring& number, tarn_programming_data_t& job)
{
    const std::size_t digits = number.size();
    if (digits <= 8)
        job.add_parameter32(tarn_badge_code, parse_unsigned(number, 16));
    else if (digits == 10)
        job.add_parameter40(tarn_badge_code, parse_unsigned64(number, 16));
    else
        job.add_parameter64(tarn_badge_code, parse_unsigned64(number, 16));
}

// The input an input event is linked to: its keypad code (71) or badge number (82, 83).
void add_linked_input(const plant::plant_t& plant, vertex_handle_t event, tarn_programming_data_t& job)
{
    const vertex_handle_t target = plant::find_child_node(plant, event, plant::make_mask({plant::plimevent_target_e}));
    if (!target)
        return;
    const auto* input = dynamic_cast<const plant::node_input_code_t*>(&plant.data(target));
    if (!input)
        return; // a plain input has no code
    if (input->access_kind() == keypad_kind) {
        job.add_parameter(tarn_keypad_code, tarn_keypad_value(input->get_code()));
        return;
    }
    std::wstring number = badge_number(*input);
    add_badge_words(number, job);
    vfs::wipe_text(number);
}

void add_event_rules(const plant::plant_t& plant, vertex_handle_t vertex, const plant::node_relay_event_t& event,
                     tarn_programming_data_t& job)
{
    plant::aux_entry_list_t entries;
    event.collect_aux_entries(plant, vertex, entries);
    for (const plant::aux_entry_t& entry : entries) {
        if (plant::addresses::get_address_category(entry.value) != 0)
            continue;
        if (entry.kind == input_event_code) {
            add_linked_input(plant, vertex, job);
            continue;
        }
        const auto [kind, index] = rule_of(entry.kind);
        job.add_parameter(tarn_rule_code,
                          static_cast<std::uint16_t>(kind + range_exponent(entry.range) * 16 + index * 256));
        if (kind != 2)
            job.add_parameter(tarn_rule_address_code, static_cast<std::uint16_t>(entry.value & 0xFFFF));
    }
}

void walk_tarn_io(const plant::plant_t& plant, vertex_handle_t vertex, tarn_programming_data_t& job, bool code_inputs)
{
    const auto* named = dynamic_cast<const plant::node_named_t*>(&plant.data(vertex));
    if (!named)
        return;
    const std::wstring key = named->get_type_name();
    if (key == L"plate-mod-kb" || key == L"plate-mod-rfid")
        return;
    if (const auto* event = dynamic_cast<const plant::node_relay_event_t*>(named)) {
        add_event_rules(plant, vertex, *event, job);
        return;
    }
    if (const auto* input = dynamic_cast<const plant::node_input_code_t*>(named); input && code_inputs) {
        // A badge input gives nothing here: badges reach the panel through the input events
        // linked to them, and no word is ever made from a badge's cipher text.
        if (input->access_kind() == keypad_kind)
            job.add_parameter(tarn_keypad_code, tarn_keypad_value(input->get_code()));
        return;
    }
    if (const auto* relay = dynamic_cast<const plant::node_relay2_t*>(named))
        job.add_parameter(tarn_relay_code, tarn_relay_value(relay->number_, relay->time_));
    for (vertex_handle_t child : plant::get_child_nodes(plant, vertex, plant::tree_categories()))
        walk_tarn_io(plant, child, job, code_inputs);
}

} // namespace

std::uint16_t tarn_keypad_value(const std::wstring& code)
{
    std::wstring digits = code;
    for (wchar_t& c : digits)
        if (c == L'0')
            c = L'A';
    return static_cast<std::uint16_t>(parse_unsigned(digits, 16) & 0xFFFF);
}

std::uint16_t tarn_relay_value(std::uint32_t number, std::uint32_t time)
{
    return static_cast<std::uint16_t>((number & 0xF) | ((time & 0x1F) << 4) | (((number >> 4) & 1) << 9));
}

void add_access_code_packets(const plant::plant_t& plant, vertex_handle_t panel, prog_pool_t& pool)
{
    if (vertex_handle_t pad = plant.find_pad(panel, plant::code_input_e))
        add_pad_inputs(plant, pad, pool);
    const plant::category_mask_t modules = plant::make_mask(
        {plant::module_gorra_e, plant::module_combo_e, plant::module_rf_e, plant::module_kb_e, plant::numbered_e});
    for (vertex_handle_t module : plant::get_child_nodes(plant, panel, modules)) {
        vertex_handle_t pad = plant.find_pad(module, plant::code_input_e);
        if (!pad)
            pad = plant.find_pad(module, plant::rfid_input_e);
        if (pad)
            add_pad_inputs(plant, pad, pool);
    }
}

void add_tarn_io_parameters(const plant::plant_t& plant, vertex_handle_t vertex, tarn_programming_data_t& job)
{
    walk_tarn_io(plant, vertex, job, true);
}

void add_tarn_io_parameters_no_code_inputs(const plant::plant_t& plant, vertex_handle_t vertex,
                                           tarn_programming_data_t& job)
{
    walk_tarn_io(plant, vertex, job, false);
}

void install_access_code_writers()
{
    auto& contributors = plant::pool_contributors();
    contributors.add(plant::pool_contributor::access_codes, [](const plant::pool_request_t& request) {
        add_access_code_packets(request.plant, request.panel, *request.pool);
    });
    // The full walk.
    contributors.add(plant::pool_contributor::access_codes_tarn, [](const plant::pool_request_t& request) {
        add_tarn_io_parameters(request.plant, request.panel, *request.tarn_job);
    });
}

} // namespace net
