#include "devtypes/user_entries.hpp"

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/settings.hpp"

#include <algorithm>
#include <array>

namespace plant {

namespace {

// The panels whose device entry does not cover the tree below them.
constexpr std::array<const wchar_t*, 5> user_entries_open_panels = {
    L"plate_ip_a", L"plate_ip_av", L"plate-modip-a", L"plate-modip-av", L"plate-kelvane"};

// The longest key A sent, in UTF-8 bytes before the NUL.
constexpr std::size_t user_entries_key_bytes = 12;
// The destination byte of a packed value.
constexpr std::uint8_t user_entries_packed_destination = 5;

vertex_list_t user_entries_children(const plant_t& plant, vertex_handle_t vertex)
{
    return get_child_nodes(plant, vertex, tree_categories());
}

// The listed node at the vertex, or null.
const node_addressable_t* user_entries_listed(const plant_t& plant, vertex_handle_t vertex)
{
    const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(vertex));
    return node != nullptr && node->check_address(plant, vertex) ? node : nullptr;
}

bool user_entries_owns_pad(const plant_t& plant, vertex_handle_t vertex, category_t category)
{
    return plant.find_pad(vertex, category) != nullptr;
}

void user_entries_put_text(net::packet_t& packet, const std::wstring& text, std::size_t max_bytes)
{
    packet.append_bytes(to_utf8_truncated(text, max_bytes));
    packet << net::u8_t(0);
}

} // namespace

// ---- device entries -------------------------------------------------------------------------

void collect_device_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, bool badge_readers)
{
    add_device_entry(pool, plant, vertex, badge_readers);
    collect_device_entries_below(pool, plant, vertex, badge_readers);
}

void collect_device_entries_below(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex,
                                  bool badge_readers)
{
    for (vertex_handle_t child : user_entries_children(plant, vertex))
        if (!add_device_entry(pool, plant, child, badge_readers))
            collect_device_entries_below(pool, plant, child, badge_readers);
}

bool add_device_entry(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, bool badge_readers)
{
    const node_addressable_t* node = user_entries_listed(plant, vertex);
    if (node == nullptr)
        return false;
    pool.push_back(net::make_device_entry_value(node->get_address_info(plant, vertex)));
    if (!badge_readers)
        return true;
    if (vertex_handle_t reader = plant.find_pad(vertex, badge_reader_e)) {
        std::set<vertex_handle_t> excluded;
        std::vector<vertex_handle_t> attached;
        for (auto [edge, end] = plant.incident_edges(reader); edge != end; ++edge) {
            const vertex_handle_t far = plant.far_end(*edge);
            if (plant.edge_color(*edge) == side_link_color_e)
                excluded.insert(far);
            else if (plant.edge_color(*edge) == attach_color_e)
                attached.push_back(far);
        }
        for (vertex_handle_t user : attached)
            if (dynamic_cast<const node_named_t*>(&plant.data(user)) != nullptr)
                add_badge_reader_entries(pool, plant, user, excluded);
    }
    const std::wstring key = doc::vertex_type_key(&plant.data(vertex));
    return std::none_of(user_entries_open_panels.begin(), user_entries_open_panels.end(),
                        [&](const wchar_t* open) { return key == open; });
}

void add_badge_reader_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex,
                              const std::set<vertex_handle_t>& excluded)
{
    const vertex_data_t& data = plant.data(vertex);
    if (data.get_device_type_info() == nullptr)
        return;
    if (data.attach_categories().test(badge_reader_e) && excluded.count(vertex) != 0)
        return;
    if (!user_entries_owns_pad(plant, vertex, badge_group_e)) {
        add_badge_reader_entries_below(pool, plant, vertex, excluded);
        return;
    }
    if (const auto* user = dynamic_cast<const node_user_marlo_t*>(&data)) {
        pool.push_back(net::make_prog_value_short_codes(value_ids::short_code, short_code_t(*user, true)));
        if (doc::vertex_type_key(&data) == L"user-ip")
            add_badge_reader_entries_below(pool, plant, vertex, excluded);
    } else if (const auto* node = dynamic_cast<const node_addressable_t*>(&data)) {
        pool.push_back(net::make_prog_value_short_codes(
            value_ids::short_code,
            short_code_t(short_code_t::address_e | short_code_t::name_e, node->get_address(), node->get_name(), {})));
    }
}

void add_badge_reader_entries_below(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex,
                                    const std::set<vertex_handle_t>& excluded)
{
    for (vertex_handle_t child : user_entries_children(plant, vertex))
        add_badge_reader_entries(pool, plant, child, excluded);
}

void collect_marlo_user_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex)
{
    if (const auto* user = dynamic_cast<const node_user_marlo_t*>(&plant.data(vertex)))
        pool.push_back(net::make_prog_value_short_codes(value_ids::short_code, short_code_t(*user, true)));
    for (vertex_handle_t child : user_entries_children(plant, vertex))
        collect_marlo_user_entries(pool, plant, child);
}

// ---- aux entries ----------------------------------------------------------------------------

void collect_aux_entries(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex)
{
    add_aux_entry(pool, plant, vertex);
    collect_aux_entries_below(pool, plant, vertex);
}

bool add_aux_entry(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex)
{
    const node_addressable_t* node = user_entries_listed(plant, vertex);
    if (node == nullptr)
        return false;
    const node_value_text_t record = node->get_address_info(plant, vertex);
    if (record.value != 0)
        pool.push_back(net::make_aux_entry_value(record));
    return true;
}

void collect_aux_entries_below(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex)
{
    for (vertex_handle_t child : user_entries_children(plant, vertex))
        if (!add_aux_entry(pool, plant, child))
            collect_aux_entries_below(pool, plant, child);
}

// ---- TL08 -----------------------------------------------------------------------------------

void collect_tl08_inputs(const plant_t& plant, vertex_handle_t vertex, std::vector<tl08_input_t>& out)
{
    for (vertex_handle_t child : user_entries_children(plant, vertex)) {
        const auto* camera = dynamic_cast<const node_camera_t*>(&plant.data(child));
        if (camera == nullptr) {
            collect_tl08_inputs(plant, child, out);
            continue;
        }
        for (auto [edge, end] = plant.incident_edges(child); edge != end; ++edge) {
            const vertex_handle_t far = plant.far_end(*edge);
            const vertex_data_t& pad = plant.data(far);
            if (pad.type() != pad_e || pad.category() != plimplate_camera_e)
                continue;
            const vertex_handle_t owner = plant.get_pad_owner(far);
            if (owner == nullptr)
                continue;
            if (const auto* panel = dynamic_cast<const node_physical_t*>(&plant.data(owner)))
                out.push_back({panel->get_address(), camera->get_address()});
        }
    }
}

void add_tl08_inputs(net::prog_pool_t& pool, const plant_t& plant, vertex_handle_t vertex, bool extended)
{
    std::vector<tl08_input_t> pairs;
    collect_tl08_inputs(plant, vertex, pairs);
    if (pairs.size() < tl08_pairs_per_value)
        pairs.resize(tl08_pairs_per_value);
    const std::size_t groups = (pairs.size() + tl08_pairs_per_value - 1) / tl08_pairs_per_value;
    if (extended)
        pool.push_back(net::prog_value_t(value_ids::tl08_extended));
    else if (groups > 1)
        doc::throw_document_exception(translate_string(L"Too many plates/cameras on TL08"));
    for (std::size_t first = 0; first < pairs.size(); first += tl08_pairs_per_value) {
        net::packet_ostream_t stream;
        const std::size_t last = std::min(first + tl08_pairs_per_value, pairs.size());
        for (std::size_t i = first; i < last; ++i)
            net::packet_put_tl08_input(stream, pairs[i]);
        pool.push_back(net::make_prog_value_stream(value_ids::tl08_inputs, stream));
    }
}

// ---- MIFARE ---------------------------------------------------------------------------------

std::wstring mifare_factory_key()
{
    return cfg::get_device_secret(mifare_factory_key_setting, mifare_transport_key);
}

namespace {

const node_root_t* user_entries_root(const plant_t& plant)
{
    const vertex_handle_t root = find_root_node(plant);
    return root == nullptr ? nullptr : dynamic_cast<const node_root_t*>(&plant.data(root));
}

} // namespace

bool is_encrypted_mifare_enabled(const plant_t& plant)
{
    const node_root_t* root = user_entries_root(plant);
    return root != nullptr && root->enable_encrypted_mifare_;
}

mifare_settings_t get_mifare_settings(const plant_t& plant)
{
    mifare_settings_t settings;
    const node_root_t* root = user_entries_root(plant);
    if (root != nullptr && root->enable_encrypted_mifare_) {
        settings.key = root->get_keya();
        settings.sector = static_cast<std::uint8_t>(root->sector_ & 0xFF);
    }
    if (settings.key.empty())
        settings.key = mifare_factory_key();
    return settings;
}

void add_mifare_settings(net::prog_pool_t& pool, const plant_t& plant, bool packed)
{
    const net::prog_value_t value = net::make_mifare_value(get_mifare_settings(plant));
    if (!packed) {
        pool.push_back(value);
        return;
    }
    net::packet_ostream_t stream;
    stream << net::u8_t(user_entries_packed_destination);
    net::prog_pool_t::append_item(stream, value);
    pool.push_back(net::make_prog_value_stream(value_ids::packed, stream));
}

} // namespace plant

namespace net {

packet_t& packet_put_tl08_input(packet_t& packet, const plant::tl08_input_t& input)
{
    return packet << le32_t(input.panel) << le32_t(input.camera);
}

prog_value_t make_name_value(const std::wstring& name)
{
    packet_ostream_t stream;
    plant::user_entries_put_text(stream, name, plant::device_name_bytes);
    return make_prog_value_stream(plant::value_ids::device_name, stream);
}

prog_value_t make_prog_value_stream(std::uint16_t id, const packet_t& stream) { return prog_value_t(id, stream); }

prog_value_t make_device_entry_value(const plant::node_value_text_t& record)
{
    packet_ostream_t stream;
    stream << le32_t(record.address) << u8_t(record.flags);
    plant::user_entries_put_text(stream, record.name, plant::device_name_bytes);
    return make_prog_value_stream(plant::value_ids::device_entry, stream);
}

prog_value_t make_aux_entry_value(const plant::node_value_text_t& record)
{
    packet_ostream_t stream;
    stream << le32_t(record.address) << u8_t(record.value);
    return make_prog_value_stream(plant::value_ids::aux_entry, stream);
}

prog_value_t make_mifare_value(const plant::mifare_settings_t& settings)
{
    packet_ostream_t stream;
    stream << u8_t(settings.sector);
    plant::user_entries_put_text(stream, settings.key, plant::user_entries_key_bytes);
    return make_prog_value_stream(plant::value_ids::mifare, stream);
}

} // namespace net
