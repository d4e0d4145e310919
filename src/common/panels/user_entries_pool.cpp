#include "panels/user_entries_pool.hpp"

#include "views/view_user_entries.hpp"

namespace plant {

void pool_entry_collector_t::add_short_code(const short_code_t& entry, vertex_handle_t)
{
    net::add_short_code_value(pool_, entry);
}

void pool_entry_collector_t::add_badge_record(const node_entry_t& record, vertex_handle_t)
{
    pool_.push_back(net::make_tagged_record(user_add_tag, record));
}

void collect_plate_user_entries(const plant_t& plant, vertex_handle_t plate, int mode, net::prog_pool_t& pool)
{
    pool_entry_collector_t collector(pool);
    collect_plate_user_entries(plant, plate, mode, collector);
}

} // namespace plant
