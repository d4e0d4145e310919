// The programming of the Plim block and the read-back of its settings.
//
// Programming: a probe of the panel table (46 40 00), whose reply chooses the extended
// tables (an empty reply) or the legacy ones (any bytes); then one pool in this order: name,
// door, ring and conversation times, parent link, the two aux records, porter, the
// self-activation table (not in a plant with an Ossel call server), the panels, the TL08
// inputs, the block devices, the password, the badge table (badges, badge-reader groups and
// aux entries, only under a parent without address or for an Ossel type 2), the plant
// backup. Everything that can be refused (too many panels or devices, a value over 255
// bytes) is refused while the pool is built, before any of it is sent. After the pool one
// empty packet, the lift-control check, and the "delay" wait. A backup that does not fit is
// left out and the run ends with a warning.
//
// Read-back: runs on the programming worker and reads into a copy; the GUI thread takes the
// settings read into the plant as one undoable step (the node update and the door link). A
// caller that reads into a copy of the node (not the plant's) gets the settings in the copy.
#include "blocks/block_nodes.hpp"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "addressing/address_space.hpp"
#include "base/text.hpp"
#include "blocks/plim_block_records.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "link/reply_codes.hpp"
#include "programming/plant_backup.hpp"
#include "programming/pool_sender.hpp"
#include "programming/prog_feedback_long.hpp"
#include "programming/programming_helper_imp.hpp"
#include "shell/options.hpp"
#include "views/view_user_entries.hpp"

namespace plant {

namespace {

namespace ids = plim_block_ids;

// The pause after the probe, the wait for its reply, and the largest packet of the pool.
constexpr std::uint32_t probe_pause_ms = 180;
constexpr std::uint32_t probe_reply_ms = 4096;
constexpr std::uint32_t block_packet_bytes = 48;
constexpr std::uint8_t ossel_audio_video_only = 2;
// The read-back: 32768 + n reads setting n or the next entry of table n, 49152 + n starts
// table n; at most this many entries a table.
constexpr std::uint16_t read_bit = 0x8000;
constexpr std::uint16_t table_start_bits = 0xC000;
constexpr std::uint32_t max_table_entries = 65535;
constexpr std::size_t selfact_addresses = 16;

// The settings a read-back got, each once read.
struct read_settings_t {
    std::optional<std::uint16_t> ring;
    std::optional<std::uint16_t> conversation;
    std::optional<aux_mode_t> aux1;
    std::optional<aux_mode_t> aux2;
    std::optional<std::uint32_t> door;

    bool any() const { return ring || conversation || aux1 || aux2 || door; }
    void store(node_blockplim_t& node) const
    {
        if (ring)
            node.ring_time_ = *ring;
        if (conversation)
            node.conversation_time_ = *conversation;
        if (aux1)
            node.aux1_ = *aux1;
        if (aux2)
            node.aux2_ = *aux2;
    }
};

// The vertex attached to the pad, if any.
vertex_handle_t attached_to(const plant_t& plant, vertex_handle_t pad, edge_handle_t& edge)
{
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.edge_color(*it) == attach_color_e) {
            edge = *it;
            return plant.far_end(*it);
        }
    return nullptr;
}

// On the GUI thread: the settings into the block with that vertex id, and its door link to
// the device at the door address, as one undoable step; nothing when all is as read.
void store_read_settings(doc::document_t& document, std::uint32_t id, const read_settings_t& read)
{
    const plant_t& plant = document.plant_;
    const vertex_handle_t vertex = plant.find_vertex(id);
    const auto* block = vertex ? dynamic_cast<const node_blockplim_t*>(&plant.data(vertex)) : nullptr;
    if (!block)
        return;
    auto copy = boost::shared_ptr<node_blockplim_t>(static_cast<node_blockplim_t*>(block->clone()));
    read.store(*copy);
    const bool node_changed = !copy->equals(*block);
    const vertex_handle_t pad = plant.find_pad(vertex, door_unlock_e);
    const vertex_handle_t door =
        read.door && *read.door != 0 ? find_vertex_by_address(plant, *read.door) : nullptr;
    edge_handle_t old_edge{};
    const vertex_handle_t old_door = pad ? attached_to(plant, pad, old_edge) : nullptr;
    const bool door_changed = pad && door && door != old_door;
    if (!node_changed && !door_changed)
        return;
    doc::transaction_t transaction(document);
    if (node_changed)
        document.update_vertex(vertex, copy);
    if (door_changed) {
        if (old_door)
            document.remove_edge(old_edge);
        document.add_edge(pad, door, 0, attach_color_e);
    }
}

// Keeps what the read-back got: through the GUI thread when the node is the plant's, else in
// the node (a copy the caller commits itself).
void keep_read_settings(node_blockplim_t& node, net::programming_helper_t& helper, vertex_handle_t vertex,
                        const read_settings_t& read)
{
    if (!read.any())
        return;
    const plant_t& plant = helper.get_plant();
    if (vertex && plant.contains(vertex) && &plant.data(vertex) == &node) {
        doc::document_t* document = &helper.get_document();
        helper.post_to_gui([document, id = plant.get_vertex_id(vertex), read] { store_read_settings(*document, id, read); });
    } else {
        read.store(node);
    }
}

// Reads table n (its start, then its entries until the device has none) and drops what it
// reads. False when the device refused the start or answered it with data; "No reply" when
// it did not answer the start.
bool read_table(net::prog_pool_step_t& step, std::uint16_t n)
{
    net::packet_istream_t started;
    if (!step.request_answered(static_cast<std::uint16_t>(table_start_bits | n), started) || !started.at_end())
        return false;
    try {
        for (std::uint32_t i = 0; i < max_table_entries; ++i) {
            net::packet_istream_t entry;
            if (!step.request(static_cast<std::uint16_t>(read_bit | n), entry))
                break;
            if (n == ids::badge) {
                node_entry_t user;
                entry >> user;
                continue;
            }
            std::uint32_t key_first = 0, key_mask = 0;
            entry.read_u32(key_first).read_u32(key_mask);
            const std::size_t slots = n == ids::badge_reader_group ? badge_group_slots : selfact_addresses;
            for (std::size_t slot = 0; slot < slots && !entry.at_end(); ++slot) {
                std::uint32_t address = 0;
                entry.read_u32(address);
                if (address == 0)
                    break;
            }
            if (n == ids::badge_reader_group) {
                std::string name;
                entry.read_cstring(name);
            }
        }
    } catch (const std::exception&) {
        // A table that cannot be read to its end is left there.
    }
    return true;
}

} // namespace

void node_blockplim_t::add_selfact_groups(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool) const
{
    group_address_map_t map;
    add_own_group(plant, vertex, map);
    collect_group_addresses(plant, selfact_e, map, 0);
    add_group_address_table(plant, vertex, map, pool);
}

void node_blockplim_t::add_plates(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool,
                                  bool extended) const
{
    const std::vector<plate_record_t> plates = collect_block_plates(plant, vertex);
    if (!extended) {
        if (plates.size() > legacy_plates)
            doc::throw_document_exception(format_t(translate(L"Device %1 supports at most 4 plates.")) % get_name());
        pool.push_back(net::make_prog_value_plates(plates));
        return;
    }
    for (std::size_t i = plates.size(); i-- > 0;) {
        net::packet_ostream_t record;
        net::write_plate_record(record, plates[i]) << net::u8_t(static_cast<std::uint32_t>(i));
        pool.push_back(net::prog_value_t(ids::plate_extended, record));
    }
}

void node_blockplim_t::add_badge_reader_groups(const plant_t& plant, net::prog_pool_t& pool) const
{
    group_address_map_t map;
    collect_group_addresses(plant, badge_reader_e, map, 0);
    prune_badge_reader_groups(map);
    for (const auto& [key, members] : map)
        if (!members.empty())
            pool.push_back(make_badge_reader_group_value(key, members, get_node_name(plant, key.vertex)));
}

void node_blockplim_t::check_lift_control(const net::prog_pool_t& pool) const
{
    for (const net::prog_value_t& reply : pool.replies_)
        if (reply.id() == net::reply_code::error && reply.length() >= 2
            && (reply.data()[0] | reply.data()[1] << 8) == ids::no_lift_control)
            doc::throw_document_exception(translate(L"Device does not support lift control."));
}

bool node_blockplim_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    doc::document_t& document = helper.get_document();
    const plant_t& plant = helper.get_plant();

    auto probe = helper.make_packet_out(probe_pause_ms);
    probe << net::le16_t(ids::probe) << net::u8_t(0);
    probe.flush();
    const bool extended = net::receive(helper, probe_reply_ms).size() == 0;

    const bool ossel = doc::document_offers_block_ossel(document);
    const parent_link_t parent = get_parent_link(static_cast<std::uint8_t>(ossel_type_), plant, vertex);
    const auto ring = static_cast<std::uint16_t>(block_time_setting(document, vertex, 7, ring_time_));
    const auto conversation = static_cast<std::uint16_t>(block_time_setting(document, vertex, 8, conversation_time_));

    net::prog_pool_t pool;
    pool.push_back(net::make_name_value(get_name()));
    pool.push_back(net::make_prog_value_u32(ids::door, block_door_address(plant, vertex)));
    pool.push_back(net::make_prog_value_u16(ids::ring_time, ring));
    pool.push_back(net::make_prog_value_u16(ids::conversation_time, conversation));
    net::packet_ostream_t link;
    pool.push_back(net::prog_value_t(ids::parent_link, net::write_u32_u8(link, parent.address, parent.type)));
    net::packet_ostream_t aux1, aux2;
    pool.push_back(net::prog_value_t(ids::aux1, net::write_aux_mode(aux1, aux1_)));
    pool.push_back(net::prog_value_t(ids::aux2, net::write_aux_mode(aux2, aux2_)));
    pool.push_back(net::make_prog_value_u32(ids::porter, find_porter(plant, vertex).address));
    if (!ossel)
        add_selfact_groups(plant, vertex, pool);
    add_plates(plant, vertex, pool, extended);
    add_tl08_inputs(pool, plant, vertex, extended);
    add_block_devices(pool, collect_block_devices(plant, vertex), extended);
    {
        const std::string password = net::make_block_password_text(document, true);
        pool.push_back(net::prog_value_t(ids::password, password.data(), password.size()));
    }
    pool.push_back(net::prog_value_t(ids::badge_table));
    if (parent.address == 0 || ossel_type_ == ossel_audio_video_only) {
        badge_set_t badges;
        collect_badges(plant, find_parent_node(plant, vertex, tree_categories()), badges);
        for (const node_entry_t& badge : badges)
            pool.push_back(net::make_tagged_record(ids::badge, make_badge_record(badge)));
        pool.shuffle_items(ids::badge);
        add_badge_reader_groups(plant, pool);
        collect_aux_entries(pool, plant, vertex);
    }
    const bool backup_stored = net::add_plant_backup(document, pool);

    net::prog_feedback_long_t feedback(helper, get_name(), pool.values_.size());
    pool.send(helper, block_packet_bytes, &feedback);
    helper.send(net::packet_t());
    // The refusal of lift control has a text of its own; any other refusal fails the block
    // through the programming engine, naming the item.
    helper.refusals().mark_reported(net::reply_code::error, ids::no_lift_control);
    check_lift_control(pool);
    helper.wait(static_cast<std::uint32_t>(std::max(0, opt::delay.get())));
    if (!backup_stored)
        throw net::programming_warning_t(translate(L"Plant too large for the backup on the device; no backup stored"));
    return true;
}

bool node_blockplim_t::after_programming(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    net::prog_pool_step_t step(helper);
    read_settings_t read;
    // Each setting: false when the device refused it; a device that does not answer is "No
    // reply".
    const auto request = [&](std::uint16_t id, const std::function<void(net::packet_istream_t&)>& take) {
        net::packet_istream_t reply;
        if (!step.request_answered(static_cast<std::uint16_t>(read_bit | id), reply))
            return false;
        take(reply);
        return true;
    };
    const auto time_into = [](std::optional<std::uint16_t>& into) {
        return [&into](net::packet_istream_t& reply) {
            std::uint16_t value = 0;
            reply.read_u16(value);
            into = value;
        };
    };
    const auto aux_into = [](std::optional<aux_mode_t>& into) {
        return [&into](net::packet_istream_t& reply) {
            aux_mode_t aux;
            reply.read_u8(aux.mode).read_u16(aux.time);
            into = aux;
        };
    };
    bool complete = false;
    try {
        complete = request(ids::ring_time, time_into(read.ring))
                   && request(ids::conversation_time, time_into(read.conversation))
                   && request(ids::aux1, aux_into(read.aux1)) && request(ids::aux2, aux_into(read.aux2))
                   && request(ids::door, [&](net::packet_istream_t& reply) {
                          std::uint32_t door = 0;
                          reply.read_u32(door);
                          read.door = door;
                      });
    } catch (...) {
        keep_read_settings(*this, helper, vertex, read);
        throw;
    }
    keep_read_settings(*this, helper, vertex, read);
    if (!complete)
        return false;
    return read_table(step, ids::badge) && read_table(step, ids::badge_reader_group)
           && read_table(step, ids::selfact_group);
}

} // namespace plant
