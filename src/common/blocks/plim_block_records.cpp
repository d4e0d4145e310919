#include "blocks/plim_block_records.hpp"

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <tuple>

#include "addressing/address_space.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/view.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/plant_password.hpp"
#include "shell/options.hpp"
#include "views/view_user_entries.hpp"

namespace plant {

namespace {

constexpr std::uint8_t no_parent_type = 255;
constexpr std::uint32_t no_door = 0xFFFFFFFF;

bool has_identifier(const node_physical_t& node) { return !node.get_identifier().empty(); }

const node_physical_t* physical_at(const plant_t& plant, vertex_handle_t vertex)
{
    return dynamic_cast<const node_physical_t*>(&plant.data(vertex));
}

} // namespace

std::uint32_t read_hex_identifier(const std::wstring& identifier)
{
    std::uint32_t value = 0;
    for (const wchar_t c : identifier) {
        if (!std::iswxdigit(static_cast<wint_t>(c)))
            break;
        const std::uint32_t digit = c <= L'9' ? c - L'0' : (std::towupper(static_cast<wint_t>(c)) - L'A' + 10);
        value = value << 4 | digit;
    }
    return value;
}

std::uint32_t plate_protocol_number(const plant_t& plant, vertex_handle_t vertex)
{
    const auto* panel = dynamic_cast<const node_plate_plim_t*>(&plant.data(vertex));
    return panel ? static_cast<std::uint32_t>(panel->video_input_count(plant, vertex)) : 0;
}

parent_link_t get_parent_link(std::uint8_t type, const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_handle_t parent = find_parent_node(plant, vertex, tree_categories());
    const std::uint32_t address = parent ? addresses::get_node_address(plant, parent) : 0;
    return {address, address != 0 ? type : no_parent_type};
}

int block_time_setting(const doc::document_t& document, vertex_handle_t vertex, int kind, int own_value)
{
    if (!doc::document_offers_block_ossel(document))
        return own_value;
    const auto inherited = find_inherited_setting(document.plant_, &document, vertex, kind);
    return inherited ? static_cast<int>(*inherited) : own_value;
}

std::uint32_t block_door_address(const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_handle_t pad = plant.find_pad(vertex, door_unlock_e);
    if (!pad)
        return no_door;
    for (typed_neighbour_iterator_t<node_addressable_t> door(plant, pad, attach_color_e); door; ++door)
        return addresses::get_node_address(plant, door.vertex());
    return no_door;
}

std::vector<plate_record_t> collect_block_plates(const plant_t& plant, vertex_handle_t vertex)
{
    std::vector<plate_record_t> plates;
    for (vertex_handle_t child : get_child_nodes(plant, vertex, make_mask({plimplate_e, video_in_e}))) {
        const auto* node = physical_at(plant, child);
        if (!node || !has_identifier(*node))
            continue;
        const std::uint32_t protocol = plate_protocol_number(plant, child);
        if (protocol == 0)
            continue;
        plates.push_back(plate_record_t{addresses::get_node_address(plant, child),
                                        read_hex_identifier(node->get_identifier()), protocol});
    }
    return plates;
}

std::vector<block_device_record_t> collect_block_devices(const plant_t& plant, vertex_handle_t vertex)
{
    std::vector<block_device_record_t> devices;
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        const auto* node = physical_at(plant, child);
        if (!node || !has_identifier(*node) || node->get_type_name() == L"plimgresk3")
            continue;
        const doc::device_type_info_t* type = node->get_device_type_info();
        if (type && type->get_system_kind().test(doc::kind_tarn_e))
            continue;
        devices.push_back(block_device_record_t{addresses::get_node_address(plant, child),
                                                read_hex_identifier(node->get_identifier()),
                                                static_cast<std::uint8_t>(type ? type->get_product_code() : 0)});
    }
    return devices;
}

void add_block_devices(net::prog_pool_t& pool, const std::vector<block_device_record_t>& devices, bool extended)
{
    if (!extended && devices.size() > devices_per_value)
        doc::throw_document_exception(translate(L"Too many plates/cameras on TL08"));
    if (extended)
        pool.push_back(net::prog_value_t(plim_block_ids::devices_extended));
    for (std::size_t first = 0; first < devices.size(); first += devices_per_value) {
        net::packet_ostream_t records;
        const std::size_t end = std::min(devices.size(), first + devices_per_value);
        for (std::size_t i = first; i < end; ++i)
            net::write_block_device_record(records, devices[i]);
        pool.push_back(net::prog_value_t(plim_block_ids::devices, records));
    }
}

bool badge_order_t::operator()(const node_entry_t& a, const node_entry_t& b) const
{
    if (a.bus_address_ != b.bus_address_)
        return a.bus_address_ < b.bus_address_;
    if (a.rfid_code_ != b.rfid_code_)
        return a.rfid_code_ < b.rfid_code_;
    if (a.manual_code_ != b.manual_code_)
        return a.manual_code_ < b.manual_code_;
    return a.ir_code_ < b.ir_code_;
}

void collect_badges(const plant_t& plant, vertex_handle_t vertex, badge_set_t& badges)
{
    if (!vertex)
        return;
    if (opt::debug_level.get() > 1) {
        debug_line_t line;
        line.put_string(L"Collecting badges of ");
        line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
        line.end_line();
    }
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        const auto* badge = dynamic_cast<const node_badge_user_t*>(&plant.data(child));
        if (badge && badge->get_type_name() == doc::typeinfo::badge_user)
            badges.insert(make_badge_node_entry(plant, child, badge_codes_t{badge->rfid_, badge->manual_, badge->ircode_},
                                                badge->get_name()));
        else
            collect_badges(plant, child, badges);
    }
}

node_entry_t make_badge_record(const node_entry_t& entry)
{
    node_entry_t record = entry;
    record.flags_ &= ~std::uint32_t(node_entry_t::vertex_id_e);
    record.user_name_ = std::to_wstring(entry.vertex_id_);
    return record;
}

void prune_badge_reader_groups(group_address_map_t& map)
{
    for (auto& [key, members] : map)
        std::erase_if(members, [](const group_member_t& member) { return member.tarn; });
    for (auto group = map.begin(); group != map.end();) {
        auto wider = std::next(group);
        while (wider != map.end() && !addresses::range_contains(wider->first.range, group->first.range))
            ++wider;
        if (wider != map.end() && wider->second == group->second)
            group = map.erase(group);
        else
            ++group;
    }
}

net::prog_value_t make_badge_reader_group_value(const group_key_t& key, const group_members_t& members,
                                                const std::wstring& name)
{
    net::packet_ostream_t out;
    net::write_group_key(out, key);
    std::size_t slots = 0;
    for (const group_member_t& member : members) {
        if (member.color != attach_color_e)
            continue;
        out << net::le32_t(member.address);
        ++slots;
    }
    for (; slots < badge_group_slots; ++slots)
        out << net::le32_t(0);
    out.append_bytes(to_utf8_truncated(name, badge_group_name_bytes));
    return net::prog_value_t(plim_block_ids::badge_reader_group, out);
}

} // namespace plant

namespace net {

packet_t& write_plate_record(packet_t& packet, const plant::plate_record_t& record)
{
    return packet << le32_t(record.address) << le32_t(record.identifier) << le32_t(record.protocol);
}

packet_t& write_block_device_record(packet_t& packet, const plant::block_device_record_t& record)
{
    return packet << le32_t(record.address) << le24_t(record.identifier) << u8_t(record.product);
}

packet_t& write_aux_mode(packet_t& packet, const plant::aux_mode_t& aux)
{
    return packet << u8_t(aux.mode) << le16_t(aux.time);
}

packet_t& write_u32_u8(packet_t& packet, std::uint32_t number, std::uint8_t byte)
{
    return packet << le32_t(number) << u8_t(byte);
}

prog_value_t make_prog_value_plates(const std::vector<plant::plate_record_t>& plates)
{
    if (plates.size() > plant::legacy_plates)
        throw std::length_error("more than four panels in the legacy panel table");
    packet_ostream_t out;
    for (const auto& plate : plates)
        write_plate_record(out, plate);
    for (std::size_t i = plates.size(); i < plant::legacy_plates; ++i)
        write_plate_record(out, plant::plate_record_t{});
    return prog_value_t(plant::plim_block_ids::plates, out);
}

std::string make_block_password_text(doc::document_t& document, bool long_form)
{
    if (doc::document_offers_block_ossel(document))
        return {};
    return get_plant_password(document, nullptr, long_form);
}

} // namespace net
