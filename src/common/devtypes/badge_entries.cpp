#include "devtypes/badge_entries.hpp"

#include "core/plant.hpp"
#include "shell/encryption.hpp"

namespace plant {

std::uint32_t find_bus_address_above(const plant_t& plant, vertex_handle_t vertex)
{
    // A walk longer than the plant has vertices would be a cycle: stop there.
    for (std::size_t steps = 0; vertex && steps <= plant.num_vertices(); ++steps) {
        if (auto* addressable = dynamic_cast<const node_addressable_t*>(&plant.data(vertex)))
            return addressable->get_address();
        vertex = find_parent_node(plant, vertex, tree_categories());
    }
    return 0;
}

node_entry_t make_badge_node_entry(const plant_t& plant, vertex_handle_t vertex, const badge_codes_t& stored,
                                   const std::wstring& user_name)
{
    node_entry_t entry;
    entry.flags_ = node_entry_t::always_e | node_entry_t::vertex_id_e;
    if (!stored.rfid_.empty())
        entry.flags_ |= node_entry_t::rfid_e;
    if (!stored.manual_.empty())
        entry.flags_ |= node_entry_t::manual_e;
    if (!stored.ircode_.empty())
        entry.flags_ |= node_entry_t::ir_e;
    entry.rfid_code_ = vfs::decrypt_text(stored.rfid_);
    entry.manual_code_ = vfs::decrypt_text(stored.manual_);
    entry.ir_code_ = vfs::decrypt_text(stored.ircode_);
    entry.bus_address_ = find_bus_address_above(plant, vertex);
    entry.user_name_ = user_name;
    entry.vertex_id_ = plant.get_vertex_id(vertex);
    return entry;
}

node_entry_t copy_with_visibility(const node_entry_t& entry, bool visible)
{
    node_entry_t copy = entry;
    if (!visible)
        copy.user_name_.clear();
    return copy;
}

} // namespace plant
