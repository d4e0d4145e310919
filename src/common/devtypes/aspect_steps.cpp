// The programming steps of the aspects that the shared panel steps implement.
#include "devtypes/aspect_chain.hpp"
#include "devtypes/prog_value.hpp"

namespace plant {

void aspect_ring_call_times_t::program(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u16(7, static_cast<std::uint16_t>(ring_time_ + 1)));
    pool.push_back(net::make_prog_value_u16(8, static_cast<std::uint16_t>(call_time_)));
}

template <int IN, int OUT, int LEVEL, int FLAG>
void aspect_io_use_t<IN, OUT, LEVEL, FLAG>::program(net::programming_helper_t&, vertex_handle_t,
                                                    net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u16(
        81, static_cast<std::uint16_t>(door_status_ | (plate_active_ << 4) | (open_door_ << 8))));
}

template <int EVENTS>
void aspect_relays_t<EVENTS>::program(net::programming_helper_t&, vertex_handle_t, net::prog_pool_t&)
{
}

template class aspect_io_use_t<1, 0, 50, 1>;
template class aspect_relays_t<50>;

} // namespace plant
