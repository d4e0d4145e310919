#pragma once
// The contributors to a panel's programming: the families built after the catalogue (access
// codes, display modules, the aux table, relay-event rules, input/output modules) each add
// their values to the pool of a Plim, Zefra, Vrel or IP panel, or their words to the job of a
// Tarn panel. The catalogue declares every contributor by a stable id, in the order its
// programming runs them; each family registers its contributor at its install. A step of the
// programming runs its contributors in the declared order, whatever the order in which the
// families were installed; a contributor no family registered is noted as left out on the
// programming helper, where the panel has what it would add.
#include <functional>
#include <string_view>

#include "base/declared_registry.hpp"
#include "core/device_type.hpp"

namespace net {
class prog_pool_t;
class programming_helper_t;
class tarn_programming_data_t;
} // namespace net

namespace plant {

class plant_t;

// What a contributor adds to: the panel of the plant, and its pool (Plim, Zefra, Vrel and IP
// panels) or its Tarn job; the other target is null. `helper` is the programming run (display
// modules send through it); null where only the values are wanted.
struct pool_request_t {
    net::programming_helper_t* helper = nullptr;
    const plant_t& plant;
    vertex_handle_t panel = nullptr;
    net::prog_pool_t* pool = nullptr;
    net::tarn_programming_data_t* tarn_job = nullptr;
};

using pool_contributor_t = std::function<void(const pool_request_t& request)>;

// The declared contributors, in the order a step runs them.
namespace pool_contributor {
// The access codes and badges below the panel (pool).
inline constexpr std::string_view access_codes = "access_codes";
// The access entries below a Tarn panel, as words of its job.
inline constexpr std::string_view access_codes_tarn = "access_codes_tarn";
// Every display module of the panel (pool; a Plim panel's lines are sent at once).
inline constexpr std::string_view display_modules = "display_modules";
// A 0x4040 header and one value per aux entry below the panel (pool).
inline constexpr std::string_view aux_table = "aux_table";
// A 0x403C header and one value 60 per distinct relay-event rule (pool).
inline constexpr std::string_view event_rules = "event_rules";
// 0x403A, 0x403B and the values of every input/output module of the plant (pool).
inline constexpr std::string_view io_modules = "io_modules";
} // namespace pool_contributor

using pool_contributors_t = lz::declared_registry_t<pool_contributor_t>;

// The process-wide registry (each family registers at its install; tests replace entries).
lz::declared_registry_t<pool_contributor_t>& pool_contributors();

// The steps of a panel's programming that take contributions.
enum class pool_step_e {
    display_modules,   // a Plim-family panel with keypads or display modules
    access_codes,      // a panel's access codes
    tarn_access_codes, // a Tarn panel's access entries
    ip_first_pool,     // an IP panel's first pool: its aux table
    ip_panel_rules,    // the standard pool of an IP panel: its own event rules
    plant_io_modules,  // the plant's input/output modules (a serverless master, the call server)
    ip_plant_rules,    // then the event rules and the input/output modules
};

// Runs the contributors of the step on the panel's pool, in their declared order.
void contribute(pool_step_e step, net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool);
// Runs the contributors of the step on the Tarn panel's job, in their declared order.
void contribute(pool_step_e step, net::programming_helper_t& helper, vertex_handle_t panel,
                net::tarn_programming_data_t& job);

// Whether the access-code contributor would write something for the panel: a node on its
// code-input pad, or on the code-input or badge-input pad of one of its modules.
bool has_access_entries(const plant_t& plant, vertex_handle_t panel);
// Adds the panel's access codes to the pool (the access_codes step).
void add_access_codes(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool);

} // namespace plant
