// The programming steps of the aspects, on the shared panel steps.
#include "devtypes/aspect_chain.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"

namespace plant {

panel_services_t& panel_services()
{
    static panel_services_t services;
    return services;
}

void aspect_ring_call_times_t::program(net::programming_helper_t& helper, vertex_handle_t vertex,
                                       net::prog_pool_t& pool)
{
    program_ring_call_times(helper, vertex, ring_time_, call_time_, pool);
}

} // namespace plant
