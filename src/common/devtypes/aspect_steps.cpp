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

template <int IN, int OUT, int LEVEL, int FLAG>
void aspect_io_use_t<IN, OUT, LEVEL, FLAG>::program(net::programming_helper_t& helper, vertex_handle_t vertex,
                                                    net::prog_pool_t& pool)
{
    program_io_use(helper, vertex, io_use_values_t{door_status_, plate_active_, open_door_},
                   panel_services().collect_linked_io_nodes, pool);
}

template <int EVENTS>
void aspect_relays_t<EVENTS>::program(net::programming_helper_t& helper, vertex_handle_t vertex,
                                      net::prog_pool_t& pool)
{
    program_relays(helper, vertex, pool, EVENTS);
}

template class aspect_io_use_t<1, 0, 50, 1>;
template class aspect_relays_t<50>;

} // namespace plant
