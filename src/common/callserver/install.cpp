#include "callserver/install.hpp"

#include "callserver/log_collector.hpp"

namespace plant {

void install_callserver()
{
    net::install_log_collector();
}

} // namespace plant
