// Programming and session of the Tarn block (tarn_block_program.hpp).
#include "blocks/tarn_block_program.hpp"

#include "addressing/address_bitmap.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_nodes.hpp"
#include "link/packet_istream.hpp"
#include "programming/plant_password.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/reply_check.hpp"
#include "programming/tarn_bus.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "users/block_wizards.hpp"

#include <algorithm>
#include <bit>
#include <tuple>

namespace plant {

namespace {

// Names carry the tarn_block prefix: the layer compiles its files in batches.
constexpr std::uint32_t tarn_block_open_timeout_ms = 10000;
constexpr std::uint32_t tarn_block_reply_timeout_ms = 4096;
constexpr std::uint32_t tarn_block_after_open_ms = 200;
constexpr std::uint8_t tarn_block_announcement = 0x67;
constexpr std::uint8_t tarn_block_query_code = 40;
constexpr std::uint8_t tarn_block_session_code = 39;
constexpr int tarn_block_job_retries = 4;
constexpr std::uint32_t tarn_block_max_byte = 255;
constexpr std::uint32_t tarn_block_max_pad_bits = 15;
constexpr std::uint32_t tarn_block_camera_inputs = 4;
constexpr const wchar_t* tarn_block_selector_key = L"qmb01";

// One bus command FF, value (16 bits, high byte first), sub-address, code, then the pause.
void send_tarn_block_command(net::programming_helper_t& helper, std::uint16_t value, std::uint8_t subaddr,
                             std::uint8_t code)
{
    auto out = helper.make_packet_out(net::tarn_programming_data_t::command_pause_ms);
    out << net::u8_t(net::tarn::broadcast) << net::be16_t(value) << net::u8_t(subaddr) << net::u8_t(code);
    out.flush();
}

void send_tarn_block_stop(net::programming_helper_t& helper)
{
    send_tarn_block_command(helper, 0, net::tarn::stop_code, 0);
}

const node_addressable_t* tarn_block_addressable(const plant_t& plant, vertex_handle_t vertex)
{
    return dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
}

// The vertices linked (colour 0) to the node's first own pad of the category, in link order.
vertex_list_t tarn_block_linked(const plant_t& plant, vertex_handle_t node, category_t category)
{
    vertex_list_t out;
    const vertex_handle_t pad = plant.find_pad(node, category);
    if (!pad)
        return out;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.edge_color(*it) == attach_color_e)
            out.push_back(plant.far_end(*it));
    return out;
}

// The cameras of a camera selector: the addressable nodes on its camera-input pad.
vertex_list_t tarn_block_cameras(const plant_t& plant, vertex_handle_t selector)
{
    vertex_list_t out;
    for (vertex_handle_t camera : tarn_block_linked(plant, selector, plimcamera_in_e))
        if (tarn_block_addressable(plant, camera))
            out.push_back(camera);
    return out;
}

std::uint8_t tarn_block_camera_input(std::uint32_t camera_address, std::uint32_t selector_address)
{
    return static_cast<std::uint8_t>((camera_address - selector_address) & 0xFF);
}

// The refusals of values the words cannot hold, before anything is sent.
void check_tarn_block_values(const plant_t& plant, vertex_handle_t vertex, const node_blocktarn_t& block)
{
    const auto above_byte = [](std::int32_t time) { return time > static_cast<std::int32_t>(tarn_block_max_byte); };
    if (above_byte(block.conversation_time_) || above_byte(block.ring_time_))
        doc::throw_document_exception(
            format_t(translate(L"Device %1: conversation and ring times above 255 s cannot be programmed.")) %
            block.get_name());
    if (get_address_pad_bits(plant, vertex) > tarn_block_max_pad_bits)
        doc::throw_document_exception(format_t(translate(L"Device %1: address range too large.")) % block.get_name());
    for (vertex_handle_t node : tarn_block_linked(plant, vertex, tarnplate_e)) {
        const node_addressable_t* selector = tarn_block_addressable(plant, node);
        if (!selector || get_type_key(plant, node) != tarn_block_selector_key)
            continue;
        for (vertex_handle_t camera : tarn_block_cameras(plant, node))
            if (tarn_block_camera_input(tarn_block_addressable(plant, camera)->get_address(), selector->get_address()) >=
                tarn_block_camera_inputs)
                doc::throw_document_exception(format_t(translate(L"Camera %1 is out of its selector's range.")) %
                                              get_node_name(plant, camera));
    }
}

// The password words: the plant password in the device form (12 bytes, cut or padded with
// FF), or the single byte FF in plants with an Ossel call server.
void add_tarn_block_password(doc::document_t& document, net::tarn_programming_data_t& job)
{
    job.add_text(tarn_block_password_code, doc::document_offers_block_ossel(document)
                                               ? std::string(1, '\xFF')
                                               : net::make_block_password_text(document, false));
}

} // namespace

std::uint32_t get_address_pad_bits(const plant_t& plant, vertex_handle_t block)
{
    std::uint32_t largest = 0;
    for (vertex_handle_t pad : plant.find_pads(block, address_alloc_e))
        if (const auto* address_pad = dynamic_cast<const pad_address_t*>(&plant.data(pad)))
            largest = std::max(largest, address_pad->block_size());
    return largest == 0 ? 0 : static_cast<std::uint32_t>(std::bit_width(largest) - 1);
}

std::uint16_t make_tarn_block_mode_word(const aux_mode_t& aux1, const aux_mode_t& aux2, std::uint32_t pad_bits,
                                        std::uint32_t intercom, std::uint8_t door_index)
{
    const auto nibble = [](const aux_mode_t& aux) {
        return ((aux.mode != 0 ? 1u : 0u) << 3) | std::min<std::uint32_t>(aux.time, 7);
    };
    const std::uint32_t high = (nibble(aux1) << 4) | nibble(aux2);
    return static_cast<std::uint16_t>((high << 8) | (pad_bits << 4) | (intercom << 3) | door_index);
}

void collect_tarn_badge_reader_groups(const plant_t& plant, vertex_handle_t block, badge_set_t& badges,
                                      group_address_map_t& map)
{
    for (vertex_handle_t panel : tarn_block_linked(plant, block, tarnplate_e)) {
        const auto* plate = dynamic_cast<const node_plate_t*>(&plant.data(panel));
        const vertex_handle_t pad = plate ? plant.find_pad(panel, badge_reader_e) : nullptr;
        if (!pad)
            continue;
        for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
            const std::int32_t color = plant.edge_color(*it);
            if (color == own_pad_color_e)
                continue;
            const vertex_handle_t target = plant.far_end(*it);
            const group_key_t key{addresses::get_reserved_range(plant, target, 0), target};
            map[key].push_back(
                group_member_t{panel, *it, plant.graph()[*it].extra, color, plate->get_address(), false});
            if (color == attach_color_e)
                collect_badges(plant, target, badges);
        }
    }
    inherit_group_members(map);
}

void node_blocktarn_t::open_and_read_plates(net::programming_helper_t& helper)
{
    const net::tarn_device_info_t info =
        net::tarn_open_device(helper, parse_unsigned(get_identifier(), 16), tarn_block_open_timeout_ms);
    const std::uint8_t mask = info.status;
    {
        debug_line_t line;
        line.put_ascii("Started tarn programming, plates mask = ");
        line.put_uint(mask, 10);
        line.end_line();
    }
    for (std::size_t i = 0; i < plate_ids_.size(); ++i) {
        plate_ids_[i] = 0;
        if ((mask & (1u << i)) == 0)
            continue;
        {
            debug_line_t line;
            line.put_ascii("Expecting plate ");
            line.put_uint(static_cast<std::uint32_t>(i), 10);
            line.end_line();
        }
        send_tarn_block_command(helper, 0, net::tarn::device_subaddr, tarn_block_query_code);
        net::packet_istream_t reply =
            cfg::get_legacy_dusko()
                ? net::receive_first(helper, tarn_block_reply_timeout_ms, tarn_block_reply_timeout_ms)
                : net::receive(helper, tarn_block_reply_timeout_ms);
        net::expect_byte(reply, tarn_block_announcement);
        reply.read_be32(plate_ids_[i]);
    }
}

void node_blocktarn_t::build_address_slots(const plant_t& plant, vertex_handle_t vertex)
{
    address_slots_.clear();
    for (vertex_handle_t node : tarn_block_linked(plant, vertex, tarnplate_e)) {
        const node_addressable_t* device = tarn_block_addressable(plant, node);
        if (!device)
            continue;
        const std::uint32_t identifier = parse_unsigned(device->get_identifier(), 16);
        const auto found = std::find(plate_ids_.begin(), plate_ids_.end(), identifier);
        if (identifier == 0 || found == plate_ids_.end())
            continue;
        const auto index = static_cast<std::uint8_t>(found - plate_ids_.begin());
        if (get_type_key(plant, node) == tarn_block_selector_key) {
            for (vertex_handle_t camera : tarn_block_cameras(plant, node)) {
                const std::uint32_t address = tarn_block_addressable(plant, camera)->get_address();
                address_slots_[address] = {index, tarn_block_camera_input(address, device->get_address())};
            }
        } else {
            address_slots_[device->get_address()] = {index, 0};
        }
    }
}

std::uint32_t node_blocktarn_t::slot_code(std::uint32_t address) const
{
    const auto found = address_slots_.find(address);
    if (found == address_slots_.end())
        return tarn_block_unknown_member;
    return (found->second.panel_index + 1u) | (std::uint32_t(found->second.camera_input) << 2);
}

std::uint8_t node_blocktarn_t::door_plate_index(const plant_t& plant, vertex_handle_t vertex) const
{
    for (vertex_handle_t node : tarn_block_linked(plant, vertex, door_unlock_e)) {
        const node_addressable_t* door = tarn_block_addressable(plant, node);
        if (!door)
            continue;
        const std::uint32_t identifier = door->get_identifier().empty() ? 0 : parse_unsigned(door->get_identifier(), 16);
        const auto found = std::find(plate_ids_.begin(), plate_ids_.end(), identifier);
        if (identifier == 0 || found == plate_ids_.end())
            return tarn_block_unknown_door;
        return static_cast<std::uint8_t>(found - plate_ids_.begin());
    }
    return tarn_block_unknown_door;
}

void node_blocktarn_t::add_selfact_groups(const doc::document_t& document, vertex_handle_t vertex,
                                          net::tarn_programming_data_t& job) const
{
    const plant_t& plant = document.plant_;
    group_address_map_t map;
    add_own_group(plant, vertex, map);
    collect_group_addresses(plant, selfact_e, map, 0);
    const addresses::addr_range_t range = addresses::get_reserved_range(plant, vertex, 0);
    const bool stop_at_unknown = doc::is_device_type_allowed(document, doc::typeinfo::block_plim);

    bool written = false;
    std::uint32_t last_code = 0;
    for (const auto& [key, members] : map) {
        if (!addresses::range_contains(range, key.range))
            continue;
        const std::uint32_t lowest = key.range.second == 0 ? 0 : std::countr_zero(key.range.second);
        job.add_parameter(tarn_block_selfact_key_code,
                          static_cast<std::uint16_t>(lowest | ((key.range.first & 0x3FFC) << 2)));
        std::vector<std::uint32_t> codes;
        for (const group_member_t& member : members) {
            if (member.color != attach_color_e)
                continue;
            codes.push_back(slot_code(member.address));
            if (stop_at_unknown && codes.back() == tarn_block_unknown_member)
                break;
        }
        while (codes.empty() || codes.size() % 4 != 0)
            codes.push_back(0);
        for (std::size_t at = 0; at < codes.size(); at += 4)
            job.add_parameter(tarn_block_selfact_members_code,
                              static_cast<std::uint16_t>((codes[at] << 12) | (codes[at + 1] << 8) |
                                                         (codes[at + 2] << 4) | codes[at + 3]));
        last_code = codes.back();
        written = true;
    }
    if (written && last_code != 0)
        job.add_parameter(tarn_block_selfact_members_code, 0);
}

void node_blocktarn_t::add_badge_data(const plant_t& plant, vertex_handle_t vertex,
                                      net::tarn_programming_data_t& job) const
{
    badge_set_t badges;
    group_address_map_t map;
    collect_tarn_badge_reader_groups(plant, vertex, badges, map);
    if (badges.empty())
        return;
    for (const auto& [key, members] : map) {
        std::uint32_t mask = 0;
        for (const group_member_t& member : members) {
            if (member.color != attach_color_e)
                continue;
            const auto found = address_slots_.find(member.address);
            if (found != address_slots_.end())
                mask |= 1u << found->second.panel_index;
        }
        const auto size_bits = static_cast<std::uint32_t>(std::popcount(~key.range.second & 0xFFFFu));
        job.add_parameter(tarn_block_group_address_code, static_cast<std::uint16_t>(key.range.first & 0xFFFF));
        job.add_parameter(tarn_block_badge_group_code, static_cast<std::uint16_t>((size_bits << 8) | (mask & 0xFF)));
    }
    for (const node_entry_t& badge : badges)
        job.add_badge(net::tarn_badge_t{static_cast<std::uint16_t>(badge.bus_address_ & 0xFFFF), badge.rfid_code_,
                                        badge.manual_code_});
}

bool node_blocktarn_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    doc::document_t& document = helper.get_document();
    const plant_t& plant = helper.get_plant();
    check_tarn_block_values(plant, vertex, *this);

    open_and_read_plates(helper);
    helper.wait(tarn_block_after_open_ms);
    build_address_slots(plant, vertex);

    net::tarn_programming_data_t job;
    add_tarn_block_password(document, job);
    job.add_parameter(tarn_block_address_code, static_cast<std::uint16_t>(get_address()));
    job.add_parameter(tarn_block_mode_code,
                      make_tarn_block_mode_word(aux1_, aux2_, get_address_pad_bits(plant, vertex), intercom_enabled_,
                                                door_plate_index(plant, vertex)));
    job.add_parameter(tarn_block_times_code, static_cast<std::uint16_t>((ring_time_ << 8) | conversation_time_));
    job.add_parameter(tarn_block_porter_code, static_cast<std::uint16_t>(find_porter(plant, vertex).address));
    job.add_parameter(tarn_block_ossel_code, doc::document_offers_block_ossel(document) ? 1 : 0);
    add_selfact_groups(document, vertex, job);
    add_badge_data(plant, vertex, job);
    job.send(helper, tarn_block_job_retries);

    send_tarn_block_stop(helper);
    helper.wait(static_cast<std::uint32_t>(std::max(0, opt::delay.get())));
    return true;
}

bool node_blocktarn_t::run_session_sequence(net::programming_helper_t& helper)
{
    open_and_read_plates(helper);
    send_tarn_block_command(helper, static_cast<std::uint16_t>(get_address()), net::tarn::device_subaddr,
                            tarn_block_session_code);
    send_tarn_block_stop(helper);
    return true;
}

} // namespace plant
