#include "io/module_programming.hpp"

#include <array>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "devtypes/io_module_programs.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "link/reply_codes.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/pool_sender.hpp"
#include "shell/options.hpp"

namespace net {

namespace {

using plant::vertex_handle_t;

constexpr std::size_t published_name_bytes = 31;

// The parents that keep their own inputs and relays: the climb stops at them.
constexpr std::array<const wchar_t*, 10> climb_stops = {
    L"plate_ip_a",       L"plate_ip_av",       L"plate-modip-a", L"plate-modip-av", L"plate-modzefra-a",
    L"plate-modzefra-av", L"plate-pavroa",      L"plate-pavrov",  L"plate-pavrov-plus", L"plate-kelvane"};
// The owners the gateways take inputs and relays of.
constexpr std::array<const wchar_t*, 11> qualifying_owners = {
    L"plimgresk3",   L"module-ojw16e",  L"plate-can-rfid", L"plate-na-can",     L"plate_ip_a",       L"plate_ip_av",
    L"plate-modip-a", L"plate-modip-av", L"plate-kelvane",  L"plate-modzefra-a", L"plate-modzefra-av"};

template <std::size_t N>
bool is_one_of(const std::wstring& key, const std::array<const wchar_t*, N>& keys)
{
    for (const wchar_t* k : keys)
        if (key == k)
            return true;
    return false;
}

void put_name(packet_t& bytes, const std::wstring& name)
{
    const std::string text = to_utf8_truncated(name, published_name_bytes);
    bytes.append_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
    bytes << u8_t(0);
}

// The owner whose address a published input or relay goes under; null when it has none or
// the owner does not qualify.
vertex_handle_t qualifying_owner(const plant::plant_t& plant, vertex_handle_t vertex)
{
    vertex_handle_t owner = plant::find_parent_node(plant, vertex, plant::tree_categories());
    if (!owner)
        return nullptr;
    if (!is_one_of(doc::vertex_type_key(&plant.data(owner)), climb_stops))
        owner = plant::find_parent_node(plant, owner, plant::tree_categories());
    if (!owner)
        return nullptr;
    const plant::vertex_data_t& data = plant.data(owner);
    if (!dynamic_cast<const plant::node_addressable_t*>(&data) || !is_one_of(doc::vertex_type_key(&data), qualifying_owners))
        return nullptr;
    return doc::is_linked_to_root(plant, owner, &data) ? owner : nullptr;
}

void add_published_node(const plant::plant_t& plant, vertex_handle_t vertex, std::uint32_t number,
                        std::uint32_t publish, bool input, prog_pool_t& pool)
{
    const vertex_handle_t owner = qualifying_owner(plant, vertex);
    if (!owner)
        return;
    const auto& owner_node = dynamic_cast<const plant::node_addressable_t&>(plant.data(owner));
    const std::uint8_t flags = static_cast<std::uint8_t>((input ? 0x01 : 0x00) | (publish != 1 ? 0x02 : 0x00));
    packet_t bytes;
    bytes << le32_t(owner_node.get_bus_address(plant, owner)) << le32_t(number) << u8_t(flags);
    put_name(bytes, dynamic_cast<const plant::node_named_t&>(plant.data(vertex)).get_name());
    pool.push_back(prog_value_t(io_published_node_id, bytes));
}

} // namespace

void add_io_module_packets(const plant::plant_t& plant, prog_pool_t& pool)
{
    pool.push_back(prog_value_t(io_clear_relay_info_id));
    pool.push_back(prog_value_t(io_clear_device_info_id));
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const plant::vertex_data_t& data = plant.data(vertex);
        const std::wstring key = doc::vertex_type_key(&data);
        if (key.empty())
            return;
        if (key == L"plimgresk3" || key == L"module-ojw16e") {
            const auto& module = dynamic_cast<const plant::node_addressable_t&>(data);
            packet_t bytes;
            bytes << le32_t(module.get_bus_address(plant, vertex));
            put_name(bytes, module.get_name());
            pool.push_back(prog_value_t(io_published_device_id, bytes));
        } else if (const auto* input = dynamic_cast<const plant::node_input_t*>(&data)) {
            if (input->publish_ != 0)
                add_published_node(plant, vertex, input->input_, input->publish_, true, pool);
        } else if (const auto* relay = dynamic_cast<const plant::node_relay_t*>(&data)) {
            if (relay->publish_ != 0)
                add_published_node(plant, vertex, relay->address_, relay->publish_, false, pool);
        }
    });
}

} // namespace net

namespace plant {

namespace {

constexpr std::size_t tsn08_relay_entries = 10;
constexpr std::size_t gresk3_relay_entries = 10;
constexpr std::size_t gresk3_v2_relay_entries = 25;
constexpr std::uint16_t version_request = 0x8003;
constexpr std::uint32_t version_wait_ms = 3000;
constexpr std::uint16_t description_request = 0x8002;
constexpr std::uint16_t relay_time_request = 0x801A;
// The start of a list read is the list's id plus 0xC000, as for every other list read.
constexpr std::uint16_t relay_events_start_request = 0xC019;
constexpr std::uint16_t relay_event_request = 0x8019;
constexpr std::uint32_t gresk3_relays = 3;

// The node's own numbered pads, in their order.
std::vector<std::pair<vertex_handle_t, std::uint32_t>> numbered_pads(const plant_t& plant, vertex_handle_t node)
{
    std::vector<std::pair<vertex_handle_t, std::uint32_t>> pads;
    if (!node)
        return pads;
    for (typed_neighbour_iterator_t<pad_numbered_t> it(plant, node, own_pad_color_e); it; ++it)
        pads.emplace_back(it.vertex(), it->number_);
    return pads;
}

vertex_handle_t first_attached(const plant_t& plant, vertex_handle_t pad)
{
    for (typed_neighbour_iterator_t<node_t> it(plant, pad, attach_color_e); it; ++it)
        return it.vertex();
    return nullptr;
}

// The programmed number of the first input on the pad; 0 without one.
std::uint32_t input_number_on(const plant_t& plant, vertex_handle_t pad)
{
    if (!pad)
        return 0;
    for (typed_neighbour_iterator_t<node_input_t> it(plant, pad, attach_color_e); it; ++it)
        return it->get_number(plant, it.vertex());
    return 0;
}

// Values 57 and the event values of one relay.
void add_relay_values(const plant_t& plant, vertex_handle_t vertex, const node_relay_t& relay, net::prog_pool_t& pool,
                      std::size_t max_entries)
{
    pool.push_back(net::make_prog_value_u32(net::io_output_write_id, relay.publish_ != 0 ? relay.address_ : 0));
    relay.add_event_values(plant, vertex, pool, max_entries);
}

// Sends the pool in packets of at most that size, then the empty packet the module takes
// after its pool.
void send_module_pool(net::programming_helper_t& helper, net::prog_pool_t& pool, std::uint32_t packet_bytes)
{
    pool.send(helper, packet_bytes);
    helper.send(net::packet_t());
}

// Sends a request item with its payload and waits for the reply: false when the device
// answered with content (an empty reply and silence are taken alike).
bool request_empty_reply(net::programming_helper_t& helper, std::uint16_t code, const net::packet_t& payload)
{
    net::packet_t request;
    request << net::le16_t(code) << net::u8_t(payload.size());
    request.append(payload);
    helper.send(request);
    net::packet_t reply;
    if (!helper.wait_reply(reply, net::prog_pool_step_t::reply_timeout_ms))
        return true;
    return reply.size() == 0;
}

} // namespace

void add_jw16e_program_values(const plant_t& plant, vertex_handle_t vertex, std::uint32_t index, net::prog_pool_t& pool)
{
    const auto& module = dynamic_cast<const node_module_jw16e_t&>(plant.data(vertex));
    if (module.identifier_.empty())
        return;
    net::packet_t bind;
    bind << net::u8_t(index) << net::le32_t(module.get_bus_address(plant, vertex))
         << net::le24_t(parse_unsigned(module.identifier_, 10));
    pool.push_back(net::prog_value_t(net::io_keyboard_bind_id, bind));
    vertex_handle_t outputs_pad = nullptr, inputs_pad = nullptr;
    for (const auto& [pad, number] : numbered_pads(plant, vertex)) {
        if (number == 0 && !outputs_pad)
            outputs_pad = pad;
        else if (number == 1 && !inputs_pad)
            inputs_pad = pad;
    }
    if (!outputs_pad || !inputs_pad)
        return;
    const vertex_handle_t outputs = first_attached(plant, outputs_pad);
    const vertex_handle_t inputs = first_attached(plant, inputs_pad);
    if (!outputs || !inputs)
        return;
    const auto output_pads = numbered_pads(plant, outputs);
    std::size_t step = 0;
    for (const auto& [pad, number] : numbered_pads(plant, inputs)) {
        pool.push_back(net::make_prog_value_u8(net::io_relay_select_id, static_cast<std::uint8_t>(number)));
        pool.push_back(net::make_prog_value_u32(net::io_input_write_id, input_number_on(plant, pad)));
        if (step < output_pads.size()) {
            // One relay per position: the first one on the outputs' pad.
            for (typed_neighbour_iterator_t<node_relay_t> it(plant, output_pads[step].first, attach_color_e); it; ++it) {
                add_relay_values(plant, it.vertex(), *it, pool, tsn08_relay_entries);
                break;
            }
        }
        ++step;
    }
}

bool program_tsn08_module(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();
    net::prog_pool_t pool;
    pool.push_back(net::make_name_value(dynamic_cast<const node_named_t&>(plant.data(vertex)).get_name()));
    std::uint32_t index = 0;
    if (const vertex_handle_t pad = plant.find_pad(vertex, access_ctrl_jw16e_e)) {
        for (typed_neighbour_iterator_t<node_t> it(plant, pad, attach_color_e); it; ++it, ++index)
            if (dynamic_cast<const node_module_jw16e_t*>(&*it))
                add_jw16e_program_values(plant, it.vertex(), index, pool);
    }
    send_module_pool(helper, pool, net::tsn08_packet_bytes);
    return true;
}

std::wstring read_gresk3_version(net::programming_helper_t& helper)
{
    net::packet_t request;
    request << net::le16_t(version_request) << net::u8_t(0);
    helper.send(request);
    net::packet_t reply_bytes;
    if (!helper.wait_reply(reply_bytes, version_wait_ms))
        return {};
    net::packet_istream_t reply(reply_bytes);
    std::uint16_t code = 0;
    std::uint8_t length = 0;
    reply.read_u16(code).read_u8(length);
    if (code == net::reply_code::unrecognized)
        return {};
    std::wstring text;
    reply.read_fixed_text(text, length);
    return text;
}

bool program_gresk3_module(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const std::wstring version = read_gresk3_version(helper);
    const std::size_t max_entries =
        version.find(L"2.00.000") != std::wstring::npos ? gresk3_v2_relay_entries : gresk3_relay_entries;
    const plant_t& plant = helper.get_plant();
    net::prog_pool_t pool;
    pool.push_back(net::make_name_value(dynamic_cast<const node_named_t&>(plant.data(vertex)).get_name()));

    // The outputs hang on the pad numbered 0, the inputs on the other one (or, when none came
    // before it, on the pad that follows it).
    const auto pads = numbered_pads(plant, vertex);
    vertex_handle_t outputs_pad = nullptr, inputs_pad = nullptr;
    for (std::size_t i = 0; i < pads.size(); ++i) {
        if (pads[i].second != 0) {
            inputs_pad = pads[i].first;
            continue;
        }
        if (!first_attached(plant, pads[i].first))
            continue;
        outputs_pad = pads[i].first;
        if (!inputs_pad && i + 1 < pads.size())
            inputs_pad = pads[i + 1].first;
        break;
    }
    const vertex_handle_t outputs = outputs_pad ? first_attached(plant, outputs_pad) : nullptr;
    const vertex_handle_t inputs = inputs_pad ? first_attached(plant, inputs_pad) : nullptr;
    if (outputs) {
        const auto input_pads = numbered_pads(plant, inputs);
        std::size_t step = 0;
        for (const auto& [pad, number] : numbered_pads(plant, outputs)) {
            const vertex_handle_t input_pad = step < input_pads.size() ? input_pads[step].first : nullptr;
            for (typed_neighbour_iterator_t<node_relay_t> it(plant, pad, attach_color_e); it; ++it) {
                pool.push_back(net::make_prog_value_u8(net::io_relay_select_id, static_cast<std::uint8_t>(number)));
                pool.push_back(net::make_prog_value_u32(net::io_input_write_id, input_number_on(plant, input_pad)));
                add_relay_values(plant, it.vertex(), *it, pool, max_entries);
            }
            ++step;
        }
    }
    send_module_pool(helper, pool, net::gresk3_packet_bytes);
    helper.wait(static_cast<std::uint32_t>(std::max(0, opt::gresk3_delay.get())));
    return true;
}

bool read_gresk3_module(net::programming_helper_t& helper, vertex_handle_t)
{
    net::prog_pool_step_t step(helper);
    std::wstring description;
    if (!step.request_text(description_request, description))
        return false;
    for (std::uint32_t index = 0; index < gresk3_relays; ++index) {
        net::packet_t selection;
        selection << net::u8_t(index);
        if (!request_empty_reply(helper, net::io_relay_select_id, selection))
            return false;
        std::uint16_t time = 0;
        if (!step.request_u16(relay_time_request, time))
            return false;
        if (!request_empty_reply(helper, relay_events_start_request, net::packet_t()))
            return false;
        aux_entry_t entry;
        while (step.request_event(relay_event_request, entry)) {
        }
    }
    return true;
}

void install_io_module_programming()
{
    pool_contributors().add(pool_contributor::io_modules, [](const pool_request_t& request) {
        net::add_io_module_packets(request.plant, *request.pool);
    });
    auto& programs = io_module_programs();
    programs.program_tsn08 = [](node_module_tsn08_t&, net::programming_helper_t& helper, vertex_handle_t vertex) {
        return program_tsn08_module(helper, vertex);
    };
    programs.program_gresk3 = [](node_gresk3plim_t&, net::programming_helper_t& helper, vertex_handle_t vertex) {
        return program_gresk3_module(helper, vertex);
    };
    programs.read_gresk3 = [](node_gresk3plim_t&, net::programming_helper_t& helper, vertex_handle_t vertex) {
        return read_gresk3_module(helper, vertex);
    };
}

} // namespace plant
