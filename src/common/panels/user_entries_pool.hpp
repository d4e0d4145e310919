#pragma once
// The user entries of a panel as programming values: the collector that the programming of
// the Plim and Vrel panels hands to the user walk of the panel.
#include <cstdint>

#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"

namespace plant {

// Appends to the pool's values: a value 36 per short-code entry, a record tagged 28 (a user
// to add) per badge record.
class pool_entry_collector_t : public user_entry_collector_t {
public:
    static constexpr std::uint16_t short_code_id = 36;

    explicit pool_entry_collector_t(net::prog_pool_t& pool) : pool_(pool) {}
    void add_short_code(const short_code_t& entry, vertex_handle_t user) override;
    void add_badge_record(const node_entry_t& record, vertex_handle_t user) override;

private:
    net::prog_pool_t& pool_;
};

// The walk of the panel's users with the pool as the collector.
void collect_plate_user_entries(const plant_t& plant, vertex_handle_t plate, int mode, net::prog_pool_t& pool);

} // namespace plant
