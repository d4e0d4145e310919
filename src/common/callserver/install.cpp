#include "callserver/install.hpp"

#include "callserver/duplicated_addresses.hpp"
#include "callserver/log_collector.hpp"
#include "callserver/probe_launcher.hpp"

namespace plant {

void install_callserver()
{
    net::install_duplicated_address_check();
    net::install_probe_launcher();
    net::install_log_collector();
}

} // namespace plant
